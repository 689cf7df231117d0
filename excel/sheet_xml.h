// The worksheet's rows as XML, written by the program itself exactly as the
// workbook library writes them in its constant-memory mode: inline string
// cells, "_xHHHH_" for control characters.
#pragma once

#include "text/primitives.h"

#include <string>
#include <vector>

namespace ruvuvov1::SheetXml {

inline constexpr long long kWorksheetRows = 1048576;
inline constexpr int kWorksheetColumns = 16384;
inline constexpr std::size_t kCellCharacters = 32767;

struct Cell {
    int column;  // from 1
    TextView text;
};

// The cell's text as the workbook stores it, cut to a cell's limit: NUL,
// U+FFFE and U+FFFF (which no cell holds) as U+FFFD, text that reads like
// an "_xHHHH_" escape with its "_" escaped, so that it comes back as
// written. The limit counts the stored form, escapes included, and a cut
// never splits an escape or a character; `cut` tells whether it cut.
Text CellText(TextView value, bool& cut);

// "A", "B", … "Z", "AA", …: a column's letters.
std::string ColumnName(int column);

// Appends <row r="row"> and its cells in column order; `cut` counts the
// values cut to fit a cell. A row with no text at all is not written: false.
bool AppendRow(long long row, const std::vector<Cell>& cells, std::string& xml, long long& cut);

}  // namespace ruvuvov1::SheetXml
