#include "excel/excel_export.h"

#include "ei/export_reader.h"
#include "ei/field_table.h"
#include "excel/saved_workbook.h"
#include "excel/sheet_stream.h"
#include "excel/workbook.h"
#include "excel/zip_archive.h"
#include "text/files.h"
#include "text/ordered_work.h"
#include "text/path_text.h"
#include "wos/wos_matching.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace ruvuvov1::ExcelExport {

namespace fs = std::filesystem;

namespace {

// Each column as wide as its typical value, in characters: the 14 digits of
// an accession number whole, short fields narrow, long text near 60.
constexpr std::array<double, kFieldCount> kColumnWidths{
    17,  // Accession number
    60,  // Title
    60,  // Authors
    60,  // Author affiliation
    30,  // Corresponding author
    60,  // Corr. author affiliation
    40,  // Source title
    25,  // Abbreviated source title
    8,   // Volume
    40,  // Monograph title
    8,   // Issue
    16,  // Issue date
    8,   // Publication year
    10,  // Pages
    12,  // Article number
    10,  // Language
    11,  // ISSN
    11,  // E-ISSN
    8,   // CODEN
    13,  // ISBN-10
    16,  // ISBN-13
    22,  // Document type
    40,  // Conference name
    24,  // Conference date
    30,  // Conference location
    10,  // Conference code
    30,  // Publisher
    60,  // Abstract
    8,   // Number of references
    30,  // Main heading
    60,  // Controlled terms
    60,  // Uncontrolled terms
    40,  // Classification code
    28,  // DOI
    12,  // Database
};
constexpr double kLaterColumnWidth = 30;

// The workbook library works on the temporary file; the user knows the target.
Error About(const fs::path& target, Error error) {
    error.subject = PathText(target);
    return error;
}

// The workbook's columns: the 35 fields first, then, where the folder holds
// Web of Science files, the UT of each record's paper in them, then every
// other field in the order the records first show it, as many as a worksheet holds.
class Columns {
public:
    explicit Columns(bool wosUt) : wosUt_(wosUt) {}

    // The column of the Web of Science UT, 0 for none.
    int WosUt() const { return wosUt_ ? kFieldCount + 1 : 0; }

    // 0 for a field that found no column left.
    int Of(int field) {
        if (field <= kFieldCount) return field;
        auto index = static_cast<std::size_t>(field);
        if (index >= column_.size()) column_.resize(index + 1, 0);
        if (column_[index] == 0) {
            int first = kFieldCount + (wosUt_ ? 1 : 0);
            if (first + static_cast<int>(later_.size()) < SheetXml::kWorksheetColumns) {
                later_.push_back(field);
                column_[index] = first + static_cast<int>(later_.size());
            } else {
                column_[index] = kNoColumn;
                ++withoutColumn_;
            }
        }
        return column_[index] == kNoColumn ? 0 : column_[index];
    }

    long long WithoutColumn() const { return withoutColumn_; }

    SheetLayout Layout(const EiExportReader::Outcome& read, long long lastRow) const {
        SheetLayout layout;
        for (int field = 1; field <= kFieldCount; ++field) layout.headers.push_back(read.HeaderOf(field));
        layout.widths.assign(kColumnWidths.begin(), kColumnWidths.end());
        if (wosUt_) {
            layout.headers.push_back(u"WOS UT");
            layout.widths.push_back(kWosUtWidth);
        }
        for (int field : later_) {
            layout.headers.push_back(read.HeaderOf(field));
            layout.widths.push_back(kLaterColumnWidth);
        }
        layout.lastRow = lastRow;
        return layout;
    }

private:
    static constexpr int kNoColumn = -1;
    static constexpr double kWosUtWidth = 22;  // «WOS:000375246500001»
    bool wosUt_;
    std::vector<int> column_;  // by field, 0 for none yet
    std::vector<int> later_;   // the fields past the 35, in the order of their columns
    long long withoutColumn_ = 0;
};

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

// The workbook: the library's package, its worksheet given the deflated
// rows between its header row and what follows them.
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

// A field given twice in a record is one cell: its values in their order,
// "; " between them. `cells` are in column order; `joined` holds the texts.
void JoinRepeatedFields(std::vector<SheetXml::Cell>& cells, std::vector<Text>& joined) {
    joined.clear();
    joined.reserve(cells.size());  // the cells view them: they must not move
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cells.size();) {
        std::size_t end = i + 1;
        while (end < cells.size() && cells[end].column == cells[i].column) ++end;
        if (end - i > 1) {
            Text& text = joined.emplace_back(cells[i].text);
            for (std::size_t k = i + 1; k < end; ++k) text.append(u"; ").append(cells[k].text);
            cells[i].text = text;
        }
        cells[kept++] = cells[i];
        i = end;
    }
    cells.resize(kept);
}

}  // namespace

ExportResult Export(const fs::path& path, const AnsiCodec& codec, const EiExportReader::Options& options) {
    Folder folder;
    Error error;
    if ((error = folder.Open(path))) return Failure(error);
    fs::path target = folder.PathOf(kOutputName);
    // The workbook, the deflated rows and the library's package, all in the
    // run's scratch folder beside the workbook, where the space it needs is.
    ScratchFolder scratch;
    if ((error = scratch.Open(folder, kOutputName, EiExportReader::kOutputNames))) return Failure(error);
    ReplacementFile output, rows, package;
    if ((error = output.Open(scratch, kOutputName))) return Failure(error);
    output.WriteBehind();
    if ((error = rows.Open(scratch, kOutputName))) return Failure(error);

    EiExportReader::Options reading = options;
    reading.onUnreadable = EiExportReader::OnUnreadableFile::kSkip;
    unsigned threads = options.threads ? options.threads : MachineThreads();
    // Where the folder holds Web of Science files, each record's row names the paper it is.
    WosReference::FolderFiles files = WosReference::FindFiles(folder, error);
    if (error) return Failure(error);
    std::unique_ptr<WosMatching::Matching> matching;
    std::optional<WosMatching::Pairer> pairer;
    if (!files.wos.empty()) {
        matching = std::make_unique<WosMatching::Matching>();
        if ((error = WosReference::Read(folder, files.wos, matching->reference, threads))) return Failure(error);
        if (!matching->reference.Empty())
            pairer.emplace(*matching, folder.Path(), threads, WosMatching::Pairer::Learning::kNothing);
    }

    SheetStream sheet(rows, threads);
    Columns columns(pairer.has_value());
    std::vector<SheetXml::Cell> cells;
    std::vector<Text> joined;
    Error rowError;
    auto putRecord = [&](const Record& record) {
        if (rowError) return;
        long long row = record.number + 1;  // under the header row
        if (row > SheetXml::kWorksheetRows) {
            rowError = {ErrorCode::kWorkbookRowLimit, PathText(target), std::to_string(record.number)};
            return;
        }
        cells.clear();
        for (const Record::Value& value : record.values)
            if (int column = columns.Of(value.field)) cells.push_back({column, value.text});
        if (pairer)
            if (const WosReference::Paper* paper = pairer->Pair(record)) cells.push_back({columns.WosUt(), paper->ut});
        std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.column < b.column; });
        JoinRepeatedFields(cells, joined);
        rowError = sheet.Add(row, cells);
    };
    EiExportReader::Outcome read = EiExportReader::Read(folder, codec, putRecord, reading);
    if (read.failure) return Failure(read.failure);
    if (rowError) return Failure(About(target, rowError));
    if (read.Records() == 0) return Failure(EiExportReader::NoRecords(folder.Path(), read));
    if ((error = sheet.Finish())) return Failure(About(target, error));
    if (!EiExportReader::StillWanted(reading, read)) return Failure({ErrorCode::kCancelled, PathText(folder.Path())});

    SheetLayout layout = columns.Layout(read, sheet.LastRow());
    if ((error = package.Open(scratch, kOutputName))) return Failure(error);
    package.LeaveToOtherWriter();  // the workbook library writes it by its path
    // The library's own scratch files go into the run's folder too, which the run removes.
    if ((error = WritePackage(package.LibraryPath(), scratch.LibraryPath(), layout))) return Failure(About(target, error));
    auto wanted = [&] { return EiExportReader::StillWanted(reading, read); };
    if ((error = Assemble(folder, package, rows, sheet, layout, output, target, wanted))) {
        if (error.code == ErrorCode::kCancelled) return Failure({ErrorCode::kCancelled, PathText(folder.Path())});
        return Failure(About(target, error));
    }
    if (!wanted()) return Failure({ErrorCode::kCancelled, PathText(folder.Path())});
    if ((error = output.Commit())) return Failure(error);

    ExportResult result = EiExportReader::ResultOf(read);
    result.written = folder.CurrentPath() / kOutputName;
    result.cutCells = sheet.CutCells();
    result.labelsWithoutColumn = columns.WithoutColumn();
    if (matching) WosMatching::Describe(*matching, false, true, result);
    return result;
}

bool Run(const fs::path& folder, const AnsiCodec& codec, const CommandMessages& messages) {
    return RunCommand(messages, folder, [&] { return Export(folder, codec); });
}

}  // namespace ruvuvov1::ExcelExport
