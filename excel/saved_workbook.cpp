/*
 * Checks the workbook at two points of an export. The library's package is inflated part by part,
 * its XML parsed on the way, and the worksheet's text is collected for the caller to split. The
 * finished file is then read back and held against what its writer recorded, on the compressed
 * bytes, so nothing is inflated a second time.
 */
#include "excel/saved_workbook.h"

#include <expat.h>
#include <zlib.h>

#include <memory>

namespace ruvuvov1 {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlock = 1 << 20;

bool IsXml(const std::string& name) { return name.ends_with(".xml") || name.ends_with(".rels"); }

// A part's XML, parsed as it is inflated.
class XmlCheck {
public:
    // If expat cannot create a parser, the pointer stays null and WellFormed answers false.
    XmlCheck() : parser_(XML_ParserCreate(nullptr), XML_ParserFree) {}
    void Take(std::string_view bytes) {
        if (ok_ && parser_ && XML_Parse(parser_.get(), bytes.data(), static_cast<int>(bytes.size()), XML_FALSE) != XML_STATUS_OK)
            ok_ = false;
    }
    // The empty last call tells expat that the input has ended, which is what exposes a part that
    // is empty or cut short. Call it once, after the last Take.
    bool WellFormed() {
        return ok_ && parser_ && XML_Parse(parser_.get(), nullptr, 0, XML_TRUE) == XML_STATUS_OK;
    }

private:
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser_;
    bool ok_ = true;
};

}  // namespace

Error CheckPackage(InputFile& package, const fs::path& shown, std::vector<Zip::Entry>& entries, std::string& sheet) {
    Zip::Reader archive(package, shown);
    if (Error error = archive.Entries(entries)) return error;
    bool sheetSeen = false;
    for (const Zip::Entry& e : entries) {
        XmlCheck xml;
        bool isSheet = e.name == kSheetPart;
        if (Error error = archive.Inflate(e, [&](std::string_view bytes) {
                if (IsXml(e.name)) xml.Take(bytes);
                // Appended piece by piece and never cleared here, so the caller passes an empty
                // string.
                if (isSheet) sheet.append(bytes);
            }))
            return error;
        if (IsXml(e.name) && !xml.WellFormed()) return archive.Broken(e.name + " is not well-formed XML");
        sheetSeen = sheetSeen || isSheet;
    }
    if (!sheetSeen) return archive.Broken("it has no worksheet");
    return {};
}

Error CheckSavedWorkbook(InputFile& saved, const fs::path& shown, const Zip::Writer& written) {
    Zip::Reader archive(saved, shown);
    std::vector<Zip::Entry> entries;
    if (Error error = archive.Entries(entries)) return error;
    const std::vector<Zip::Entry>& parts = written.Written();
    if (entries.size() != parts.size()) return archive.Broken("its directory is damaged");
    std::string block;
    // Equal counts let one index serve both lists, so order matters too.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Zip::Entry& e = entries[i];
        if (e.name != parts[i].name || e.crc != parts[i].crc || e.size != parts[i].size ||
            e.compressed != parts[i].compressed || e.localHeader != parts[i].localHeader)
            return archive.Broken("its directory is damaged");
        std::uint64_t at = 0;
        if (Error error = archive.DataAt(e, at)) return error;
        uLong crc = crc32(0, nullptr, 0);
        // 2.5 MiB is read as 1, 1 and 0.5 MiB; an empty part keeps the starting checksum.
        for (std::uint64_t left = e.compressed; left > 0;) {
            std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlock));
            if (Error error = archive.Read(at, take, block)) return error;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(take));
            at += take;
            left -= take;
        }
        // This checksum covers the bytes as stored, unlike e.crc, which covers the inflated
        // content.
        if (crc != written.DataChecksums()[i]) return archive.Broken(e.name + " is damaged");
    }
    return {};
}

}  // namespace ruvuvov1
