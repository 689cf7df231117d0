#include "ei/record_forms.h"

#include "ei/field_lines.h"

namespace ruvuvov1::EiExportReader {

namespace {

bool IsBlank(TextView line) {
    return line.find_first_not_of(u" \t") == TextView::npos;
}

}  // namespace

void RecordForms::Line(TextView line, bool mayHoldReferences, bool mayHoldBreaks) {
    // Two exports joined into one file bring the second one's byte-order mark along.
    if (!line.empty() && line[0] == u'\uFEFF') line.remove_prefix(1);
    if (line.starts_with(u"<RECORD")) {
        EndRecord();
        started_ = true;
        // What follows the record start on its line («<RECORD 1> Abstract:…») is a line of its own.
        std::size_t end = line.find(u'>');
        if (end == TextView::npos) return;
        line.remove_prefix(end + 1);
    }
    if (form_ == Form::kUndecided) {
        if (IsBlank(line)) return;
        Decide(line);
    }
    if (form_ == Form::kDetailed) ReadFieldLine(line, builder_, labels_, mayHoldReferences, mayHoldBreaks);
    else brief_.Line(line);
}

void RecordForms::EndFile() { EndRecord(); }

// A record start line begins a record of either form, and a file's first
// lines one without it (a download of a single record).
void RecordForms::Decide(TextView firstLine) {
    if (BeginsDetailedRecord(firstLine)) {
        form_ = Form::kDetailed;
        if (started_) builder_.StartRecord();
    } else {
        form_ = Form::kBrief;
        brief_.StartRecord(started_);
    }
    started_ = false;
}

// The record being read ends; a record start with no line after it is an empty record.
void RecordForms::EndRecord() {
    if (form_ == Form::kBrief) brief_.EndRecord();
    if (started_) builder_.StartRecord();
    form_ = Form::kUndecided;
    started_ = false;
}

}  // namespace ruvuvov1::EiExportReader
