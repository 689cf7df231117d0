#include "export/workbook_export.h"

#include "ei/export_reader.h"
#include "ei/field_table.h"
#include "excel/assembly.h"
#include "excel/sheet_stream.h"
#include "excel/workbook.h"
#include "excel/workbook_row.h"
#include "pairing/wos_matching.h"
#include "platform/files.h"
#include "platform/ordered_work.h"
#include "platform/path_text.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace ruvuvov1::ExcelExport {

namespace fs = std::filesystem;

namespace {

// The workbook library works on the temporary file; the user knows the target.
Error About(const fs::path& target, Error error) {
    error.subject = PathText(target);
    return error;
}

// The run's files, all in its scratch folder beside the workbook, where the
// space it needs is: the workbook, the deflated rows and the library's package.
struct ScratchFiles {
    ScratchFolder folder;
    ReplacementFile output, rows, package;
};
Error OpenScratchFiles(const Folder& folder, ScratchFiles& files) {
    if (Error error = files.folder.Open(folder, kOutputName, EiExportReader::kOutputNames)) return error;
    if (Error error = files.output.Open(files.folder, kOutputName)) return error;
    files.output.WriteBehind();
    return files.rows.Open(files.folder, kOutputName);
}

// Where the folder holds Web of Science files, each record's row names the paper it is.
struct Reference {
    std::unique_ptr<WosMatching::Matching> matching;
    std::optional<WosMatching::Pairer> pairer;
};
Error ReadReference(const Folder& folder, unsigned threads, Reference& reference) {
    Error error;
    WosReference::FolderFiles files = WosReference::FindFiles(folder, error);
    if (error || files.wos.empty()) return error;
    reference.matching = std::make_unique<WosMatching::Matching>();
    if ((error = WosReference::Read(folder, files.wos, reference.matching->reference, threads))) return error;
    if (!reference.matching->reference.Empty())
        reference.pairer.emplace(*reference.matching, folder.Path(), threads, WosMatching::Pairer::Learning::kNothing);
    return {};
}

// Each record a row under the header row, in the order they come.
class RowWriter {
public:
    RowWriter(ReplacementFile& rows, unsigned threads, Reference& reference, fs::path target)
        : sheet_(rows, threads), columns_(reference.pairer.has_value()), reference_(reference), target_(std::move(target)) {}

    void Put(const Record& record) {
        if (error_) return;
        long long row = record.number + 1;
        if (row > SheetXml::kWorksheetRows) {
            error_ = {ErrorCode::kWorkbookRowLimit, PathText(target_), std::to_string(record.number)};
            return;
        }
        const WosReference::Paper* paper = reference_.pairer ? reference_.pairer->Pair(record) : nullptr;
        RowCells(record, columns_, paper ? &paper->ut : nullptr, cells_, joined_);
        error_ = sheet_.Add(row, cells_);
    }

    const Error& Failure() const { return error_; }
    SheetStream& Sheet() { return sheet_; }
    const Columns& ColumnsGiven() const { return columns_; }

private:
    SheetStream sheet_;
    Columns columns_;
    Reference& reference_;
    fs::path target_;
    std::vector<SheetXml::Cell> cells_;  // used again, row after row
    std::vector<Text> joined_;
    Error error_;
};

// The library's package around the rows, then the workbook from both.
Error WriteWorkbook(const Folder& folder, ScratchFiles& files, const SheetStream& sheet, const SheetLayout& layout,
                    const fs::path& target, const std::function<bool()>& wanted) {
    if (Error error = files.package.Open(files.folder, kOutputName)) return error;
    files.package.LeaveToOtherWriter();  // the workbook library writes it by its path
    // The library's own scratch files go into the run's folder too, which the run removes.
    if (Error error = WritePackage(files.package.LibraryPath(), files.folder.LibraryPath(), layout))
        return About(target, error);
    if (Error error = Assemble(folder, files.package, files.rows, sheet, layout, files.output, target, wanted)) {
        if (error.code == ErrorCode::kCancelled) return {ErrorCode::kCancelled, PathText(folder.Path())};
        return About(target, error);
    }
    return {};
}

}  // namespace

ExportResult Export(const fs::path& path, const AnsiCodec& codec, const EiExportReader::Options& options) {
    Folder folder;
    Error error;
    if ((error = folder.Open(path))) return Failure(error);
    fs::path target = folder.PathOf(kOutputName);
    ScratchFiles files;
    if ((error = OpenScratchFiles(folder, files))) return Failure(error);
    unsigned threads = options.threads ? options.threads : MachineThreads();
    Reference reference;
    if ((error = ReadReference(folder, threads, reference))) return Failure(error);

    EiExportReader::Options reading = options;
    reading.onUnreadable = EiExportReader::OnUnreadableFile::kSkip;
    // Each row is made on this thread as its record comes, and deflated on
    // the others: one thread reads, as fast as the rows are made, and holds
    // no copy of the records.
    reading.threads = 1;
    RowWriter rows(files.rows, threads, reference, target);
    EiExportReader::Outcome read = EiExportReader::Read(folder, codec, [&](const Record& r) { rows.Put(r); }, reading);
    if (read.failure) return Failure(read.failure);
    if (rows.Failure()) return Failure(About(target, rows.Failure()));
    if (read.Records() == 0) return Failure(EiExportReader::NoRecords(folder.Path(), read));
    SheetStream& sheet = rows.Sheet();
    if ((error = sheet.Finish())) return Failure(About(target, error));
    auto wanted = [&] { return EiExportReader::StillWanted(reading, read); };
    if (!wanted()) return Failure({ErrorCode::kCancelled, PathText(folder.Path())});

    SheetLayout layout = rows.ColumnsGiven().Layout(read, sheet.LastRow());
    if ((error = WriteWorkbook(folder, files, sheet, layout, target, wanted))) return Failure(error);
    if (!wanted()) return Failure({ErrorCode::kCancelled, PathText(folder.Path())});
    if ((error = files.output.Commit())) return Failure(error);

    ExportResult result = ResultOf(read);
    result.written = folder.CurrentPath() / kOutputName;
    result.cutCells = sheet.CutCells();
    result.labelsWithoutColumn = rows.ColumnsGiven().WithoutColumn();
    if (reference.matching) AddMatchNote(result, WosMatching::NoteOf(*reference.matching, false, true));
    return result;
}

bool Run(const fs::path& folder, const AnsiCodec& codec, const CommandMessages& messages) {
    return RunCommand(messages, folder, [&] { return Export(folder, codec); });
}

}  // namespace ruvuvov1::ExcelExport
