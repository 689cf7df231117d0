// The narrow workbook layer: what the workbook export asks of the library
// that writes .xlsx files, and nothing more.
#pragma once

#include "text/error.h"
#include "text/primitives.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace ruvuvov1 {

// The workbook being written and its one worksheet.
struct ExcelHandles;

struct ExcelHandlesCloser {
    void operator()(ExcelHandles* handles) const;
};
using ExcelHandlesPtr = std::unique_ptr<ExcelHandles, ExcelHandlesCloser>;

inline constexpr long long kWorksheetRows = 1048576;
inline constexpr std::size_t kCellCharacters = 32767;

// A new workbook with one worksheet, to be saved under `path`, its columns
// as wide as `columnWidths` (in characters) and its first row frozen. Rows
// must be filled in rising order, which keeps memory flat for any number of
// rows; the library keeps them in scratch files in `scratchFolder` meanwhile.
// Both paths are UTF-8, as the library takes them.
ExcelHandlesPtr NewWorkbook(const std::string& path, const std::string& scratchFolder,
                            const std::vector<double>& columnWidths, Error& error);

// A bold text cell in the header row.
Error SetHeaderCell(ExcelHandles& handles, int column, TextView value);

// A text cell at 1-based (row, column); never a number, date or formula.
// A value longer than a cell holds is cut to fit, and `cut` says so.
Error SetTextCell(ExcelHandles& handles, long long row, int column, TextView value, bool* cut = nullptr);

// An autofilter over the header row and the rows below it up to `lastRow`.
Error SetFilter(ExcelHandles& handles, long long lastRow, int lastColumn);

// Writes the workbook to its path and releases it, then reads the file back:
// an error unless it is whole and its worksheet holds `rows` rows (those with cells).
Error SaveWorkbook(ExcelHandlesPtr handles, long long rows);

}  // namespace ruvuvov1
