// Which reader each record of a file goes to: the Detailed record's field
// lines, or the Citation and Abstract forms' (ei/brief_forms.h). Decided
// record by record from the decoded lines, at the record's first line: a
// file may be re-saved in any code page or line ends, or joined from
// exports in several forms.
#pragma once

#include "ei/brief_forms.h"
#include "ei/record_builder.h"
#include "text/primitives.h"

namespace ruvuvov1::EiExportReader {

class RecordForms {
public:
    RecordForms(RecordBuilder& builder, UnknownLabels& labels) : builder_(builder), labels_(labels), brief_(builder, labels) {}

    // A line of the file, as the line cutter hands it on (see ReadFieldLine()).
    void Line(TextView line, bool mayHoldReferences = true, bool mayHoldBreaks = true);
    // The file ends: its last record is read.
    void EndFile();

private:
    enum class Form { kUndecided, kDetailed, kBrief };
    void Decide(TextView firstLine);
    void EndRecord();

    RecordBuilder& builder_;
    UnknownLabels& labels_;
    BriefRecords brief_;
    Form form_ = Form::kUndecided;
    bool started_ = false;  // a record start line came, and the record's form is not known yet
};

}  // namespace ruvuvov1::EiExportReader
