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

std::string Notes(const std::vector<Error>& skipped, long long cutCells) {
    std::string notes;
    if (!skipped.empty()) {
        notes += "These files could not be read and were left out:";
        for (const Error& error : skipped) notes += "\n" + Message(error);
    }
    if (cutCells > 0) {
        if (!notes.empty()) notes += "\n\n";
        notes += std::to_string(cutCells) + (cutCells == 1 ? " value was" : " values were") +
                 " longer than a cell holds (32767 characters) and " + (cutCells == 1 ? "was" : "were") +
                 " cut to fit.";
    }
    return notes;
}

}  // namespace

ExportResult Export(const fs::path& folder, const AnsiCodec& codec) {
    fs::path target = InFolder(fs::absolute(folder).lexically_normal(), kOutputName);
    ReplacementFile file;
    if (Error error = file.Open(target)) return Failure(error);
    file.CloseForOtherWriter();  // the workbook library writes the file by its path

    Error error;
    ExcelHandlesPtr sheet = NewWorkbook(file.TemporaryPath(), error);
    if (!sheet) return Failure({error.code, target.string(), error.detail});
    if ((error = WriteHeaderRow(*sheet))) return Failure(error);

    long long cutCells = 0;
    Error cellError;
    auto putCell = [&](long long row, int column, TextView value) {
        if (cellError) return;
        if (row > kWorksheetRows) {
            cellError = {ErrorCode::kWorkbookRowLimit, target.string(), std::to_string(row)};
            return;
        }
        TextView fitted = FitToCell(value);
        if (fitted.size() < value.size()) ++cutCells;
        cellError = SetTextCell(*sheet, row, column, fitted);
    };
    EiExportReader::Outcome read =
        EiExportReader::Read(folder, codec, putCell, EiExportReader::OnUnreadableFile::kSkip);
    if (read.failure) return Failure(read.failure);
    if (cellError) return Failure({cellError.code, target.string(), cellError.detail});

    if ((error = SaveWorkbook(std::move(sheet)))) return Failure({error.code, target.string(), error.detail});
    if ((error = file.Commit())) return Failure(error);
    return {{}, target, Notes(read.skippedFiles, cutCells)};
}

bool Run(const fs::path& folder, const AnsiCodec& codec, const CommandMessages& messages) {
    return RunCommand(messages, folder, [&] { return Export(folder, codec); });
}

}  // namespace ruvuvov1::ExcelExport
