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
        const WosReference::Paper* paper = pairer ? pairer->Pair(record) : nullptr;
        RowCells(record, columns, paper ? &paper->ut : nullptr, cells, joined);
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

    ExportResult result = ResultOf(read);
    result.written = folder.CurrentPath() / kOutputName;
    result.cutCells = sheet.CutCells();
    result.labelsWithoutColumn = columns.WithoutColumn();
    if (matching) AddMatchNote(result, WosMatching::NoteOf(*matching, false, true));
    return result;
}

bool Run(const fs::path& folder, const AnsiCodec& codec, const CommandMessages& messages) {
    return RunCommand(messages, folder, [&] { return Export(folder, codec); });
}

}  // namespace ruvuvov1::ExcelExport
