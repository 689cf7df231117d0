// One export file's bytes through the reader, the text export's record
// blocks and the workbook's rows: read in blocks of any size, the same
// records come out, and every row's XML is well formed.
#include "ei/export_reader.h"
#include "excel/sheet_xml.h"
#include "wos/wos_export.h"

#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ruvuvov1;

namespace {

using Records = std::vector<std::vector<std::pair<int, Text>>>;

// Collects each record's field numbers and texts, so two reads can be compared value by value.
// blocks and rows go together: a null blocks skips all formatting, and a non-null one needs rows
// to be valid as well.
Records ReadAll(const std::filesystem::path& folder, const AnsiCodec& codec, std::size_t blockBytes,
                std::string* blocks, std::string* rows) {
    Records records;
    EiExportReader::Options options;
    options.blockBytes = blockBytes;
    EiExportReader::Read(
        folder, codec,
        [&](const Record& record) {
            records.emplace_back();
            std::vector<SheetXml::Cell> cells;
            for (const Record::Value& v : record.values) {
                records.back().emplace_back(v.field, Text(v.text));
                // A field number at or past kFieldCount gets a column by its position: with two
                // cells already present it is kFieldCount + 3, so such values never share a
                // column.
                cells.push_back({v.field < kFieldCount ? v.field : kFieldCount + static_cast<int>(cells.size()) + 1, v.text});
            }
            // Records after the 2000th are still collected for the comparison but no longer
            // formatted, which bounds the work on large inputs.
            if (!blocks || records.size() > 2000) return;
            OutputLines out;
            WosExport::AppendRecordBlock(record, out);
            *blocks += codec.Encode(out.text);
            long long cut = 0;
            // std::unique drops only neighbouring duplicates, so the sort must come first; a field
            // that occurs twice then yields one cell in the row.
            std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.column < b.column; });
            cells.erase(std::unique(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.column == b.column; }),
                        cells.end());
            SheetXml::AppendRow(record.number + 1, cells, *rows, cut);
        },
        options);
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const AnsiCodec utf8 = [] {
        Error error;
        return *AnsiCodec::Named("UTF-8", error);
    }();
    // GBK as the locale's code page, which each file's bytes are judged against, and as a named one.
    static const AnsiCodec localeGbk = AnsiCodec::ForCodeset("GBK");
    static const AnsiCodec namedGbk = [] {
        Error error;
        return *AnsiCodec::Named("GBK", error);
    }();
    static const std::filesystem::path folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "ruvuvov1-fuzz-XXXXXX").string();
        if (!mkdtemp(name.data())) std::abort();
        return std::filesystem::path(name);
    }();
    // The last byte picks the codec and stays part of the file: a final line feed, 10, gives 10 %
    // 3 = 1, the locale's GBK.
    const int pick = size > 0 ? data[size - 1] % 3 : 0;
    const AnsiCodec& codec = pick == 0 ? utf8 : pick == 1 ? localeGbk : namedGbk;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ReadAll opens it.
    std::ofstream(folder / "a.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    // The rows need one enclosing element, since Expat accepts only a single root.
    std::string blocks, rows = "<sheetData>";
    Records whole = ReadAll(folder, codec, 1 << 20, &blocks, &rows);
    // The first byte sets a block size from 1 to 16 bytes, 35 giving 35 % 16 + 1 = 4, so block
    // ends can fall inside labels, line ends and multi-byte characters.
    if (ReadAll(folder, codec, size > 0 ? 1 + data[0] % 16 : 1, nullptr, nullptr) != whole) __builtin_trap();
    rows += "</sheetData>";
    XML_Parser parser = XML_ParserCreate(nullptr);
    bool wellFormed = XML_Parse(parser, rows.data(), static_cast<int>(rows.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!wellFormed) __builtin_trap();
    return 0;
}
