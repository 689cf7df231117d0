#include "excel/excel_export.h"

#include "ei/export_reader.h"
#include "ei/field_table.h"
#include "excel/workbook.h"
#include "text/files.h"
#include "text/path_text.h"

#include <array>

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

// The workbook library works on the temporary file; the user knows the target.
Error About(const fs::path& target, Error error) {
    error.subject = PathText(target);
    return error;
}

// No record at all: where files could not be read, they may be why.
Error NoRecords(const Folder& folder, const EiExportReader::Outcome& read) {
    Error error(read.skippedFiles.empty() ? ErrorCode::kNoRecords : ErrorCode::kNoRecordsUnreadable,
                PathText(folder.Path()));
    error.causes = read.skippedFiles;
    return error;
}

Error WriteHeaderRow(ExcelHandles& sheet) {
    for (int c = 1; c <= kFieldCount; ++c)
        if (Error error = SetHeaderCell(sheet, c, ReplaceAll(FieldLabel(c), u":", u""))) return error;
    return {};
}

}  // namespace

ExportResult Export(const fs::path& path, const AnsiCodec& codec, const EiExportReader::Options& options) {
    Folder folder;
    Error error;
    if ((error = folder.Open(path))) return Failure(error);
    fs::path target = folder.PathOf(kOutputName);
    ReplacementFile file;
    if ((error = file.Open(folder, kOutputName, EiExportReader::kOutputNames))) return Failure(error);
    file.LeaveToOtherWriter();  // the workbook library writes the temporary file by its path
    // Its scratch files go beside the workbook, where the space it needs is,
    // not to a temporary folder that may be small.
    ExcelHandlesPtr sheet = NewWorkbook(file.LibraryPath(), folder.LibraryPath(),
                                        {kColumnWidths.begin(), kColumnWidths.end()}, error);
    if (!sheet) return Failure(About(target, error));
    if ((error = WriteHeaderRow(*sheet))) return Failure(error);

    long long cutCells = 0, rowsWritten = 1, lastRow = 1;  // the header row is written
    Error cellError;
    auto putCell = [&](long long row, int column, TextView value) {
        if (cellError || value.empty()) return;  // an empty value leaves its cell empty
        if (row != lastRow) ++rowsWritten;  // a record without values has no row in the file
        lastRow = row;
        if (row > kWorksheetRows) {  // the message counts records from 1, as the user does
            cellError = {ErrorCode::kWorkbookRowLimit, PathText(target), std::to_string(row - 1)};
            return;
        }
        bool cut = false;
        cellError = SetTextCell(*sheet, row, column, value, &cut);
        if (cut) ++cutCells;
    };
    EiExportReader::Options reading = options;
    reading.onUnreadable = EiExportReader::OnUnreadableFile::kSkip;
    EiExportReader::Outcome read = EiExportReader::Read(folder, codec, putCell, reading);
    if (read.failure) return Failure(read.failure);
    if (cellError) return Failure(About(target, cellError));
    if (read.Records() == 0) return Failure(NoRecords(folder, read));

    if (!EiExportReader::StillWanted(reading, read)) return Failure({ErrorCode::kCancelled, PathText(folder.Path())});
    if ((error = SetFilter(*sheet, lastRow, kFieldCount))) return Failure(About(target, error));
    if ((error = SaveWorkbook(std::move(sheet), rowsWritten))) return Failure(About(target, error));
    // Saving takes a while; a cancel meanwhile still leaves the earlier workbook.
    if (!EiExportReader::StillWanted(reading, read)) return Failure({ErrorCode::kCancelled, PathText(folder.Path())});
    if ((error = file.Commit())) return Failure(error);
    ExportResult result;
    result.written = target;
    result.records = read.Records();
    result.skippedFiles = read.skippedFiles;
    result.undecodable = read.undecodable;
    result.cutCells = cutCells;
    return result;
}

bool Run(const fs::path& folder, const AnsiCodec& codec, const CommandMessages& messages) {
    return RunCommand(messages, folder, [&] { return Export(folder, codec); });
}

}  // namespace ruvuvov1::ExcelExport
