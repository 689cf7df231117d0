// A record as a row of the workbook: which column each field has, and the
// row's cells.
#pragma once

#include "ei/export_reader.h"
#include "ei/record.h"
#include "excel/sheet_xml.h"
#include "excel/workbook.h"
#include "text/primitives.h"

#include <vector>

namespace ruvuvov1 {

// The workbook's columns: the 35 fields first, then, where the folder holds
// Web of Science files, the UT of each record's paper in them, then every
// other field in the order the records first show it, as many as a worksheet holds.
class Columns {
public:
    explicit Columns(bool wosUt) : wosUt_(wosUt) {}

    // The column of the Web of Science UT, 0 for none.
    int WosUt() const { return wosUt_ ? kFieldCount + 1 : 0; }
    // 0 for a field that found no column left.
    int Of(int field);
    // Fields past the worksheet's last column.
    long long WithoutColumn() const { return withoutColumn_; }
    // The header row's names and the widths of every column given so far.
    SheetLayout Layout(const EiExportReader::Outcome& read, long long lastRow) const;

private:
    static constexpr int kNoColumn = -1;
    bool wosUt_;
    std::vector<int> column_;  // by field, 0 for none yet
    std::vector<int> later_;   // the fields past the 35, in the order of their columns
    long long withoutColumn_ = 0;
};

// The record's cells in column order, with the UT of its Web of Science
// paper where it has one (`wosUt`, else null); a field given twice in a record is one
// cell: its values in their order, "; " between them. `joined` holds the
// texts of those, which the cells view.
void RowCells(const Record& record, Columns& columns, const TextView* wosUt, std::vector<SheetXml::Cell>& cells,
              std::vector<Text>& joined);

}  // namespace ruvuvov1
