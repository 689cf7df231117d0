// The narrow workbook layer: what the workbook export asks of the library
// that writes .xlsx files, and nothing more. The library writes the package
// around the rows: the workbook, its styles, and a worksheet with the bold,
// frozen header row, the column widths and the filter; the program writes
// the rows below the header itself (sheet_stream.h) and joins the two
// (excel_export.cpp).
#pragma once

#include "text/error.h"
#include "text/primitives.h"

#include <string>
#include <vector>

namespace ruvuvov1 {

struct SheetLayout {
    std::vector<Text> headers;   // one for each column, from column 1
    std::vector<double> widths;  // in characters, one for each column
    long long lastRow = 1;       // the filter covers the rows down to this one
};

// Writes the package to `path`, its scratch files in `scratchFolder` (both
// UTF-8, as the library takes them).
Error WritePackage(const std::string& path, const std::string& scratchFolder, const SheetLayout& layout);

}  // namespace ruvuvov1
