#include "ei/field_lines.h"

#include "ei/field_table.h"
#include "text/scan.h"

namespace ruvuvov1::EiExportReader {

namespace {

// Where a label glued onto the end of an unlabelled line begins
// ("…Elsevier Inc.Patent issue date:June 12, 2019"), or npos.
std::size_t GluedLabelAt(TextView line) {
    for (std::size_t at = scan::FindUnit(line, u'.'); at != TextView::npos; at = scan::FindUnit(line, u'.', at + 1))
        if (at + 1 < line.size() && line[at + 1] >= u'A' && line[at + 1] <= u'Z' && LabelFormAt(line.substr(at + 1)) > 0)
            return at + 1;
    return TextView::npos;
}

}  // namespace

void ReadFieldLine(TextView line, RecordBuilder& builder, UnknownLabels& labels, bool mayHoldReferences,
                   bool mayHoldBreaks) {
    // Two exports joined into one file bring the second one's byte-order mark along.
    if (!line.empty() && line[0] == u'\uFEFF') line.remove_prefix(1);
    if (line.starts_with(u"<RECORD")) {
        builder.StartRecord();
        return;
    }
    if (line.empty()) return;
    if (const FieldLabel* known = KnownLabelAt(line)) {
        builder.Put(known->field, line.substr(known->label.size()), mayHoldReferences, mayHoldBreaks);
    } else if (std::size_t label = LabelFormAt(line)) {
        builder.Put(labels.FieldOf(line.substr(0, label)), line.substr(label), mayHoldReferences, mayHoldBreaks);
    } else if (std::size_t glued = GluedLabelAt(line); glued != TextView::npos) {
        ReadFieldLine(line.substr(glued), builder, labels, mayHoldReferences, mayHoldBreaks);
    }
}

}  // namespace ruvuvov1::EiExportReader
