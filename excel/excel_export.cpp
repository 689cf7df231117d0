#include "excel/excel_export.h"

#include "ei/export_reader.h"
#include "ei/field_table.h"
#include "excel/workbook.h"
#include "text/files.h"

#include <unicode/utf16.h>

namespace ruvuvov1::ExcelExport {

namespace fs = std::filesystem;

namespace {

// The longest start of `value` that fits a cell, without splitting a character.
TextView FitToCell(TextView value) {
    if (value.size() <= kCellCharacters) return value;
    std::size_t size = kCellCharacters;
    if (U16_IS_LEAD(value[size - 1])) --size;
    return value.substr(0, size);
}

Error WriteHeaderRow(ExcelHandles& sheet) {
    for (int c = 1; c <= kFieldCount; ++c)
        if (Error error = SetTextCell(sheet, 1, c, ReplaceAll(FieldLabel(c), u":", u""))) return error;
    return {};
}

}  // namespace

ExportResult Export(const fs::path& folder, const AnsiCodec& codec, const EiExportReader::Options& options) {
    Error error;
    fs::path resolved = ResolveFolder(folder, error);
    if (error) return Failure(error);
    fs::path target = InFolder(resolved, kOutputName);
    ReplacementFile file;
    if ((error = file.Open(target))) return Failure(error);
    file.CloseForOtherWriter();  // the workbook library writes the file by its path

    ExcelHandlesPtr sheet = NewWorkbook(file.TemporaryPath(), resolved, error);
    if (!sheet) return Failure({error.code, target.string(), error.detail});
    if ((error = WriteHeaderRow(*sheet))) return Failure(error);

    long long cutCells = 0;
    Error cellError;
    auto putCell = [&](long long row, int column, TextView value) {
        if (cellError) return;
        if (row > kWorksheetRows) {  // the message counts records from 1, as the user does
            cellError = {ErrorCode::kWorkbookRowLimit, target.string(), std::to_string(row - 1)};
            return;
        }
        TextView fitted = FitToCell(value);
        if (fitted.size() < value.size()) ++cutCells;
        cellError = SetTextCell(*sheet, row, column, fitted);
    };
    EiExportReader::Options reading = options;
    reading.onUnreadable = EiExportReader::OnUnreadableFile::kSkip;
    EiExportReader::Outcome read = EiExportReader::Read(resolved, codec, putCell, reading);
    if (read.failure) return Failure(read.failure);
    if (cellError) return Failure({cellError.code, target.string(), cellError.detail});
    if (read.Records() == 0) return Failure({ErrorCode::kNoRecords, resolved.string(), ""});

    if ((error = SaveWorkbook(std::move(sheet)))) return Failure({error.code, target.string(), error.detail});
    if ((error = file.Commit())) return Failure(error);
    ExportResult result;
    result.written = target;
    result.records = read.Records();
    result.skippedFiles = read.skippedFiles;
    for (const auto& file : read.undecodable) result.undecodable.push_back({file.file, file.characters});
    result.cutCells = cutCells;
    return result;
}

bool Run(const fs::path& folder, const AnsiCodec& codec, const CommandMessages& messages) {
    return RunCommand(messages, folder, [&] { return Export(folder, codec); });
}

}  // namespace ruvuvov1::ExcelExport
