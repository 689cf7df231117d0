#include "excel/saved_workbook.h"

#include "text/files.h"
#include "text/path_text.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ruvuvov1 {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSheet = "xl/worksheets/sheet1.xml";
constexpr std::uint32_t kEndOfDirectory = 0x06054b50, kZip64Locator = 0x07064b50, kZip64End = 0x06064b50,
                        kDirectoryEntry = 0x02014b50, kLocalHeader = 0x04034b50;
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;
constexpr std::size_t kBlock = 1 << 20;

std::uint64_t Little(std::string_view bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

struct Entry {
    std::string name;
    std::uint64_t compressed = 0, size = 0, localHeader = 0;
    std::uint32_t crc = 0;
    int method = 0;
};

// The archive as far as this check reads it.
class Archive {
public:
    explicit Archive(const fs::path& path) : path_(path) {}

    Error Open() {
        if (Error error = file_.Open(path_)) return error;
        std::error_code ec;
        size_ = fs::file_size(path_, ec);
        if (ec) return Broken("it has no size");
        return {};
    }

    Error Read(std::uint64_t at, std::size_t count, std::string& bytes) {
        if (Error error = file_.ReadAt(at, count, bytes)) return error;
        if (bytes.size() != count) return Broken("it ends early");
        return {};
    }

    // The central directory's entries.
    Error Entries(std::vector<Entry>& entries) {
        std::string tail;
        std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(size_, 22 + 65535 + 20));
        if (tailSize < 22) return Broken("it is too short");
        if (Error error = Read(size_ - tailSize, tailSize, tail)) return error;
        std::size_t end = tail.size() - 22;
        while (Little(tail, end, 4) != kEndOfDirectory)
            if (end-- == 0) return Broken("it has no end record");
        std::uint64_t count = Little(tail, end + 10, 2), directorySize = Little(tail, end + 12, 4),
                      directoryAt = Little(tail, end + 16, 4);
        if (end >= 20 && Little(tail, end - 20, 4) == kZip64Locator) {
            std::string record;
            if (Error error = Read(Little(tail, end - 12, 8), 56, record)) return error;
            if (Little(record, 0, 4) != kZip64End) return Broken("its zip64 end record is missing");
            count = Little(record, 32, 8);
            directorySize = Little(record, 40, 8);
            directoryAt = Little(record, 48, 8);
        }
        std::string directory;
        if (directorySize > size_) return Broken("its directory is larger than the file");
        if (Error error = Read(directoryAt, static_cast<std::size_t>(directorySize), directory)) return error;
        for (std::size_t at = 0; entries.size() < count; ) {
            if (at + 46 > directory.size() || Little(directory, at, 4) != kDirectoryEntry) return Broken("its directory is damaged");
            Entry e;
            e.method = static_cast<int>(Little(directory, at + 10, 2));
            e.crc = static_cast<std::uint32_t>(Little(directory, at + 16, 4));
            e.compressed = Little(directory, at + 20, 4);
            e.size = Little(directory, at + 24, 4);
            e.localHeader = Little(directory, at + 42, 4);
            std::size_t nameSize = Little(directory, at + 28, 2), extraSize = Little(directory, at + 30, 2),
                        commentSize = Little(directory, at + 32, 2);
            if (at + 46 + nameSize + extraSize > directory.size()) return Broken("its directory is damaged");
            e.name = directory.substr(at + 46, nameSize);
            ReadZip64Sizes(std::string_view(directory).substr(at + 46 + nameSize, extraSize), e);
            entries.push_back(std::move(e));
            at += 46 + nameSize + extraSize + commentSize;
        }
        return {};
    }

    // Inflates one entry, checks its size and checksum, and hands its bytes on in blocks.
    template <typename Consume>
    Error Inflate(const Entry& e, Consume consume) {
        std::string header;
        if (Error error = Read(e.localHeader, 30, header)) return error;
        if (Little(header, 0, 4) != kLocalHeader) return Broken(e.name + " has no header");
        std::uint64_t at = e.localHeader + 30 + Little(header, 26, 2) + Little(header, 28, 2);
        if (e.method != Z_DEFLATED) return Broken(e.name + " is not deflated");

        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return Broken("zlib cannot start");
        std::string in, out(kBlock, '\0');
        std::uint64_t left = e.compressed, produced = 0;
        uLong crc = crc32(0, nullptr, 0);
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            if (stream.avail_in == 0) {
                if (left == 0) break;
                std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlock));
                if (Error error = Read(at, take, in)) {
                    inflateEnd(&stream);
                    return error;
                }
                at += take;
                left -= take;
                stream.next_in = reinterpret_cast<Bytef*>(in.data());
                stream.avail_in = static_cast<uInt>(take);
            }
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) break;
            std::size_t got = out.size() - stream.avail_out;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(got));
            produced += got;
            consume(std::string_view(out.data(), got));
        }
        inflateEnd(&stream);
        if (status != Z_STREAM_END || produced != e.size || crc != e.crc) return Broken(e.name + " is damaged");
        return {};
    }

    Error Broken(const std::string& why) const {
        return {ErrorCode::kIncompleteWorkbook, PathText(path_), why};
    }

private:
    static void ReadZip64Sizes(std::string_view extra, Entry& e) {
        for (std::size_t at = 0; at + 4 <= extra.size();) {
            std::size_t id = Little(extra, at, 2), size = Little(extra, at + 2, 2), field = at + 4;
            if (id == 0x0001) {
                for (std::uint64_t* value : {&e.size, &e.compressed, &e.localHeader})
                    if (*value == kZip64Marker && field + 8 <= at + 4 + size && field + 8 <= extra.size()) {
                        *value = Little(extra, field, 8);
                        field += 8;
                    }
            }
            at += 4 + size;
        }
    }

    fs::path path_;
    InputFile file_;
    std::uint64_t size_ = 0;
};

// The last bytes of an XML part and, for the worksheet, its rows.
struct XmlWatch {
    static constexpr std::string_view kRow = "<row ";
    std::string last;  // the part's last bytes
    long long rows = 0;
    bool countRows = false;

    void operator()(std::string_view bytes) {
        if (countRows) {
            // A row tag that the block end cuts: it begins in the last bytes before.
            std::size_t carried = std::min(last.size(), kRow.size() - 1);
            std::string across = last.substr(last.size() - carried) + std::string(bytes.substr(0, kRow.size() - 1));
            for (std::size_t at = across.find(kRow); at != std::string::npos && at < carried; at = across.find(kRow, at + 1))
                ++rows;
            for (std::size_t at = bytes.find(kRow); at != std::string_view::npos; at = bytes.find(kRow, at + 1)) ++rows;
        }
        last += bytes.substr(bytes.size() > 32 ? bytes.size() - 32 : 0);
        if (last.size() > 32) last.erase(0, last.size() - 32);
    }

    bool EndsWith(std::string_view end) const {
        std::string_view tail = last;
        while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' ')) tail.remove_suffix(1);
        return tail.ends_with(end);
    }
};

}  // namespace

Error CheckSavedWorkbook(const fs::path& path, long long rows) {
    Archive archive(path);
    std::vector<Entry> entries;
    if (Error error = archive.Open()) return error;
    if (Error error = archive.Entries(entries)) return error;
    bool sheetSeen = false;
    for (const Entry& e : entries) {
        XmlWatch watch;
        watch.countRows = e.name == kSheet;
        if (Error error = archive.Inflate(e, [&watch](std::string_view bytes) { watch(bytes); })) return error;
        bool xml = e.name.size() > 4 && (e.name.ends_with(".xml") || e.name.ends_with(".rels"));
        if (xml && !watch.EndsWith(">")) return archive.Broken(e.name + " ends early");
        if (!watch.countRows) continue;
        sheetSeen = true;
        if (!watch.EndsWith("</worksheet>")) return archive.Broken("the worksheet ends early");
        if (watch.rows != rows)
            return archive.Broken("the worksheet holds " + std::to_string(watch.rows) + " of " + std::to_string(rows) +
                                  " rows");
    }
    if (!sheetSeen) return archive.Broken("it has no worksheet");
    return {};
}

}  // namespace ruvuvov1
