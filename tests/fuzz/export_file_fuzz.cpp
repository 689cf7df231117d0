// One export file's bytes through the reader, the text export's record
// blocks and the workbook's rows, all in memory: read in blocks of any
// size, the same records come out, the code page is judged the same, and
// every row's XML is well formed.
#include "ei/export_reader.h"
#include "excel/sheet_xml.h"
#include "export/text_export.h"
#include "text/code_page_judge.h"
#include "wos/output_lines.h"
#include "wos/record_block.h"

#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace ruvuvov1;

namespace {

using Records = std::vector<std::vector<std::pair<int, Text>>>;

Records ReadAll(std::string_view bytes, const AnsiCodec& codec, const CodePageCandidates& candidates,
                std::size_t blockBytes, std::string* blocks, std::string* rows) {
    Records records;
    EiExportReader::Options options;
    options.blockBytes = blockBytes;
    options.candidates = &candidates;
    EiExportReader::ReadBytes(
        bytes, codec,
        [&](const Record& record) {
            records.emplace_back();
            std::vector<SheetXml::Cell> cells;
            for (const Record::Value& v : record.values) {
                records.back().emplace_back(v.field, Text(v.text));
                cells.push_back({v.field < kFieldCount ? v.field : kFieldCount + static_cast<int>(cells.size()) + 1, v.text});
            }
            if (!blocks || records.size() > 2000) return;
            OutputLines out;
            WosExport::AppendRecordBlock(record, out);
            *blocks += codec.Encode(out.text);
            long long cut = 0;
            std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.column < b.column; });
            cells.erase(std::unique(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.column == b.column; }),
                        cells.end());
            SheetXml::AppendRow(record.number + 1, cells, *rows, cut);
        },
        options);
    return records;
}

// The judge's verdict on the bytes, fed in blocks of `blockBytes`.
CodePageVerdict Judged(const CodePageCandidates& candidates, std::string_view bytes, std::size_t blockBytes) {
    CodePageJudge judge(candidates, 0, ' ');
    for (std::size_t at = 0;; at += blockBytes) {
        bool last = at + blockBytes >= bytes.size();
        judge.Take(bytes.substr(std::min(at, bytes.size()), blockBytes), last);
        if (last) return judge.Verdict();
    }
}

bool SameVerdict(const CodePageVerdict& a, const CodePageVerdict& b) {
    if (a.chosen != b.chosen || a.runnerUp != b.runnerUp || a.margin != b.margin || a.unlikely != b.unlikely ||
        a.parts.size() != b.parts.size())
        return false;
    for (std::size_t i = 0; i < a.parts.size(); ++i)
        if (a.parts[i].offset != b.parts[i].offset || a.parts[i].candidate != b.parts[i].candidate) return false;
    return true;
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
    const int pick = size > 0 ? data[size - 1] % 3 : 0;
    const AnsiCodec& codec = pick == 0 ? utf8 : pick == 1 ? localeGbk : namedGbk;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::string blocks, rows = "<sheetData>";
    // Each code page's candidates made once, for every input.
    static const CodePageCandidates utf8Candidates(utf8), gbkCandidates(localeGbk);
    const CodePageCandidates& readingCandidates = pick == 0 ? utf8Candidates : gbkCandidates;
    Records whole = ReadAll(bytes, codec, readingCandidates, 1 << 20, &blocks, &rows);
    if (ReadAll(bytes, codec, readingCandidates, size > 0 ? 1 + data[0] % 16 : 1, nullptr, nullptr) != whole)
        __builtin_trap();
    const CodePageCandidates& candidates = gbkCandidates;
    if (!SameVerdict(Judged(candidates, bytes, 1 << 20), Judged(candidates, bytes, size > 0 ? 1 + data[0] % 16 : 1)))
        __builtin_trap();
    rows += "</sheetData>";
    XML_Parser parser = XML_ParserCreate(nullptr);
    bool wellFormed = XML_Parse(parser, rows.data(), static_cast<int>(rows.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!wellFormed) __builtin_trap();
    return 0;
}
