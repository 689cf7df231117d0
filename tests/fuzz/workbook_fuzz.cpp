// The workbook's rows of one arbitrary export file, in memory: each record a
// row of cells in rising columns, within the worksheet's, its XML well
// formed, and a header and a width for every column given.
#include "ei/export_reader.h"
#include "excel/sheet_xml.h"
#include "excel/workbook_row.h"

#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace ruvuvov1;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const AnsiCodec codec = AnsiCodec::ForCodeset("GBK");  // the locale's, which each file's bytes are judged against
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Where the bytes say so, every row names a Web of Science paper too.
    const bool wosUt = size > 0 && data[0] % 2 == 1;
    const TextView ut = u"WOS:000375246500001";
    Columns columns(wosUt);
    std::vector<SheetXml::Cell> cells;
    std::vector<Text> joined;
    std::string rows = "<sheetData>";
    long long cut = 0;
    static const CodePageCandidates candidates(codec);
    EiExportReader::Options options;
    options.candidates = &candidates;
    EiExportReader::Outcome read = EiExportReader::ReadBytes(bytes, codec, [&](const Record& record) {
        RowCells(record, columns, wosUt ? &ut : nullptr, cells, joined);
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (cells[i].column < 1 || cells[i].column > SheetXml::kWorksheetColumns ||
                (i > 0 && cells[i].column <= cells[i - 1].column))
                __builtin_trap();
        if (rows.size() < (1u << 24)) SheetXml::AppendRow(record.number + 1, cells, rows, cut);
    }, options);
    rows += "</sheetData>";
    XML_Parser parser = XML_ParserCreate(nullptr);
    bool wellFormed = XML_Parse(parser, rows.data(), static_cast<int>(rows.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!wellFormed) __builtin_trap();
    SheetLayout layout = columns.Layout(read, read.Records() + 1);
    if (layout.headers.size() != layout.widths.size() ||
        layout.headers.size() > static_cast<std::size_t>(SheetXml::kWorksheetColumns))
        __builtin_trap();
    return 0;
}
