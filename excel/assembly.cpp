#include "excel/assembly.h"

#include "excel/saved_workbook.h"
#include "excel/sheet_xml.h"
#include "excel/zip_archive.h"
#include "platform/path_text.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace ruvuvov1 {

namespace fs = std::filesystem;

namespace {

std::uint32_t CombineCrc(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength) {
    constexpr std::uint64_t kStep = std::uint64_t{1} << 30;  // what zlib's length type holds everywhere
    for (; secondLength > kStep; secondLength -= kStep) first = static_cast<std::uint32_t>(crc32_combine(first, 0, kStep));
    return static_cast<std::uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(secondLength)));
}

std::uint32_t CrcOf(std::string_view bytes) {
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Copies compressed bytes into the workbook; a cancel stops it within a block.
Error Copy(InputFile& from, std::uint64_t at, std::uint64_t count, Zip::Writer& to, const fs::path& shown,
           const std::function<bool()>& wanted) {
    constexpr std::size_t kBlock = 1 << 20;
    std::string block;
    for (std::uint64_t left = count; left > 0;) {
        if (!wanted()) return {ErrorCode::kCancelled, PathText(shown.parent_path())};
        std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlock));
        if (Error error = from.ReadAt(at, take, block)) return error;
        if (block.size() != take) return {ErrorCode::kIncompleteWorkbook, PathText(shown), "a scratch file ends early"};
        if (Error error = to.Data(block)) return error;
        at += take;
        left -= take;
    }
    return {};
}

// The worksheet's XML before its rows, with the dimension of all of them.
std::string HeadWithDimension(std::string_view head, const SheetLayout& layout) {
    std::string out(head);
    std::size_t at = out.find("<dimension ref=\"");
    if (at == std::string::npos) return out;
    at += 16;
    std::size_t end = out.find('"', at);
    out.replace(at, end - at,
                "A1:" + SheetXml::ColumnName(static_cast<int>(layout.headers.size())) + std::to_string(layout.lastRow));
    return out;
}

}  // namespace

Error Assemble(const Folder& folder, const ReplacementFile& package, const ReplacementFile& rows,
               const SheetStream& sheet, const SheetLayout& layout, ReplacementFile& output, const fs::path& target,
               const std::function<bool()>& wanted) {
    InputFile packageFile, rowsFile, saved;
    std::vector<Zip::Entry> entries;
    std::string sheetXml;
    if (Error error = packageFile.Open(folder, package.TemporaryName())) return error;
    if (Error error = CheckPackage(packageFile, target, entries, sheetXml)) return error;
    std::size_t rowsAt = sheetXml.find("</sheetData>");
    if (rowsAt == std::string::npos) return {ErrorCode::kIncompleteWorkbook, PathText(target), "its worksheet has no rows"};
    std::string head = HeadWithDimension(std::string_view(sheetXml).substr(0, rowsAt), layout);
    std::string_view tail = std::string_view(sheetXml).substr(rowsAt);
    std::string headDeflated = DeflatePiece(head, {}, false), tailDeflated = DeflatePiece(tail, {}, true);
    std::uint32_t crc = CombineCrc(CombineCrc(CrcOf(head), sheet.Crc(), sheet.Size()), CrcOf(tail), tail.size());

    if (Error error = rowsFile.Open(folder, rows.TemporaryName())) return error;
    Zip::Reader parts(packageFile, target);
    Zip::Writer zip(output);
    for (const Zip::Entry& e : entries) {
        if (e.name == kSheetPart) {
            if (Error error = zip.Begin(e.name, crc, headDeflated.size() + sheet.Compressed() + tailDeflated.size(),
                                        head.size() + sheet.Size() + tail.size()))
                return error;
            if (Error error = zip.Data(headDeflated)) return error;
            if (Error error = Copy(rowsFile, 0, sheet.Compressed(), zip, target, wanted)) return error;
            if (Error error = zip.Data(tailDeflated)) return error;
            continue;
        }
        std::uint64_t at = 0;
        if (Error error = parts.DataAt(e, at)) return error;
        if (Error error = zip.Begin(e.name, e.crc, e.compressed, e.size)) return error;
        if (Error error = Copy(packageFile, at, e.compressed, zip, target, wanted)) return error;
    }
    if (Error error = zip.Finish()) return error;
    if (Error error = saved.Open(folder, output.TemporaryName())) return error;
    return CheckSavedWorkbook(saved, target, zip);
}

}  // namespace ruvuvov1
