// The CSV download's records: a header row of the record's labels, then a
// record a line, its cells in the header's order. The service quotes every
// cell but a few raw ones, writes a «"» in a value as «'», leaves some empty
// cells bare, has decoded the values' entities and stripped their markup,
// and separates affiliations by their markers alone: each value is handed
// on in the form the plain text's has.
#pragma once

#include "ei/record.h"
#include "ei/record_builder.h"
#include "text/primitives.h"

#include <vector>

namespace ruvuvov1::EiExportReader {

// The field a column of the header names: a label of the field table
// without its colon, in any case, or one of the CSV's own names; 0 for none.
int FieldOfColumn(TextView name);

class CsvRecords {
public:
    CsvRecords(RecordBuilder& builder, UnknownLabels& labels) : builder_(builder), labels_(labels) {}

    // The file's next line: its header row first.
    void Line(TextView line);
    void EndFile();

private:
    // How a column's cells are written: quoted, or raw (never quoted), with
    // commas of their own followed by a space, or with none.
    enum class Cell { kQuoted, kRaw, kRawWithCommas };
    struct Column {
        int field;
        Cell cell;
    };
    void ReadHeader(TextView line);
    void ReadRecord(TextView line);

    RecordBuilder& builder_;
    UnknownLabels& labels_;
    std::vector<Column> columns_;
    RecordForm form_ = RecordForm::kDetailed;
    Text value_;  // a cell's value as the plain text would hold it
};

// Affiliations «(1) A (2) B» as the plain text writes them, «(1) A; (2) B»:
// a marker is the next number in its parentheses, with a space before and after.
Text AffiliationsWithSeparators(TextView affiliations);

}  // namespace ruvuvov1::EiExportReader
