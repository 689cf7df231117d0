#include "ei/field_lines.h"

#include "ei/field_table.h"
#include "text/scan.h"

#include <array>

namespace ruvuvov1::EiExportReader {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The copyright line that ends each record is EI's, not the record's: no field, no value.
constexpr std::array<TextView, 2> kCopyrightStarts{u"Compilation and indexing terms, Copyright ", u"Copyright "};

bool IsCopyrightLine(TextView line) {
    for (TextView start : kCopyrightStarts)
        if (line.starts_with(start) && line.size() > start.size() && IsDigit(line[start.size()])) return true;
    return false;
}

// Who the copyright text names at its end: where a value ends so, the text
// may have run on after the value without a line end («IPC Code:G06N3/08;
// G06T7/11Copyright 2018, The Institution of Engineering and Technology»).
constexpr std::array<TextView, 3> kCopyrightHolders{u"The Institution of Engineering and Technology", u"Elsevier Inc.",
                                                    u"Elsevier B.V."};

// Where copyright text glued onto the end of a value begins, or npos.
std::size_t GluedCopyrightAt(TextView value) {
    constexpr std::size_t kLongestYears = 16;  // «2018, » and the like between the start and the holder
    if (value.empty() || (value.back() != u'y' && value.back() != u'.')) return TextView::npos;  // as every holder ends
    for (TextView holder : kCopyrightHolders) {
        if (!value.ends_with(holder)) continue;
        for (TextView start : kCopyrightStarts) {
            std::size_t before = value.size() - holder.size();
            std::size_t at = value.find(start, before - std::min(before, start.size() + kLongestYears));
            if (at == TextView::npos || at + start.size() >= value.size() || !IsDigit(value[at + start.size()])) continue;
            if (at > 0 && value[at - 1] != u' ') return at;
        }
    }
    return TextView::npos;
}

// Where a label glued onto the end of a copyright line begins
// ("…Elsevier Inc.Patent issue date:June 12, 2019"), or npos.
std::size_t GluedLabelAt(TextView line) {
    for (std::size_t at = scan::FindUnit(line, u'.'); at != TextView::npos; at = scan::FindUnit(line, u'.', at + 1))
        if (at + 1 < line.size() && line[at + 1] >= u'A' && line[at + 1] <= u'Z' && LabelFormAt(line.substr(at + 1)) > 0)
            return at + 1;
    return TextView::npos;
}

// The older download form glues the next field onto a number
// («Accession number:20225000228978Title:Study on X»), also after a space
// or, on each record of a file whose first record is in press, after
// « Article in Press», which says nothing of the record itself. Where the
// digits end and the glued label begins, or none.
struct GluedLabel {
    std::size_t digitsEnd = TextView::npos, labelAt = TextView::npos;
};

constexpr TextView kInPressMark = u" Article in Press";

GluedLabel LabelAfterDigits(TextView value) {
    std::size_t digits = value.find_first_not_of(u' ');
    if (digits == TextView::npos || !IsDigit(value[digits])) return {};
    while (digits < value.size() && IsDigit(value[digits])) ++digits;
    TextView rest = value.substr(digits);
    if (KnownLabelAt(rest)) return {digits, digits};
    // Behind a space, only a label glued to its own value in turn: «Abstract:2019 Source: a report» stays.
    std::size_t at = rest.starts_with(kInPressMark) ? kInPressMark.size() : rest.find_first_not_of(u' ');
    if (at == 0 || at == TextView::npos) return {};
    const FieldLabel* label = KnownLabelAt(rest.substr(at));
    if (!label || rest.size() <= at + label->label.size() || rest[at + label->label.size()] == u' ') return {};
    return {digits, digits + at};
}

void PutField(int field, TextView value, RecordBuilder& builder, UnknownLabels& labels, bool mayHoldReferences,
              bool mayHoldBreaks) {
    // Spaces after the copyright text hide it no more than a line end does.
    TextView ending = value;
    while (!ending.empty() && (ending.back() == u' ' || ending.back() == u'\t' || ending.back() == u'\r'))
        ending.remove_suffix(1);
    if (std::size_t copyright = GluedCopyrightAt(ending); copyright != TextView::npos) value = value.substr(0, copyright);
    if (GluedLabel glued = LabelAfterDigits(value); glued.labelAt != TextView::npos) {
        builder.Put(field, value.substr(0, glued.digitsEnd), false, false);
        ReadFieldLine(value.substr(glued.labelAt), builder, labels, mayHoldReferences, mayHoldBreaks);
        return;
    }
    builder.Put(field, value, mayHoldReferences, mayHoldBreaks);
}

// A line of the lines after an abstract's first: a field where it begins
// with a known label and its value (or a numbered one of the service's),
// or a copyright line; else the abstract's text.
void ReadAbstractLine(TextView line, RecordBuilder& builder, UnknownLabels& labels, bool mayHoldReferences,
                      bool mayHoldBreaks) {
    const FieldLabel* known = KnownLabelAt(line);
    std::size_t end = 0;
    if (!known && (known = KnownLabelInAnyCaseAt(line, end)) && end != known->label.size()) known = nullptr;
    if (known) {
        PutField(known->field, line.substr(known->label.size()), builder, labels, mayHoldReferences, mayHoldBreaks);
    } else if (std::size_t numbered = NumberedLabelAt(line)) {
        PutField(labels.FieldOf(line.substr(0, numbered)), line.substr(numbered), builder, labels, mayHoldReferences,
                 mayHoldBreaks);
    } else if (IsCopyrightLine(line)) {
        if (std::size_t glued = GluedLabelAt(line); glued != TextView::npos)
            ReadFieldLine(line.substr(glued), builder, labels, mayHoldReferences, mayHoldBreaks);
    } else {
        builder.Continue(line, mayHoldReferences);
    }
}

}  // namespace

void ReadFieldLine(TextView line, RecordBuilder& builder, UnknownLabels& labels, bool mayHoldReferences,
                   bool mayHoldBreaks) {
    // Two exports joined into one file bring the second one's byte-order mark along.
    if (!line.empty() && line[0] == u'\uFEFF') line.remove_prefix(1);
    if (line.starts_with(u"<RECORD")) {
        builder.StartRecord();
        // What follows the record start on its line («<RECORD 1> Abstract:…») is a line of its own.
        if (std::size_t end = line.find(u'>'); end != TextView::npos)
            ReadFieldLine(line.substr(end + 1), builder, labels, mayHoldReferences, mayHoldBreaks);
        return;
    }
    if (line.find_first_not_of(u' ') == TextView::npos) return;
    // The running text of an abstract is prose, whose colons begin no field
    // («Nd:YAG lasers», «Molar ratio 1:2»): only a label of the table does, at the line's start.
    if (builder.OpenField() == kAbstract) return ReadAbstractLine(line, builder, labels, mayHoldReferences, mayHoldBreaks);
    if (const FieldLabel* known = KnownLabelAt(line)) {
        PutField(known->field, line.substr(known->label.size()), builder, labels, mayHoldReferences, mayHoldBreaks);
    } else if (std::size_t at = 0; (known = KnownLabelInAnyCaseAt(line, at))) {
        PutField(known->field, line.substr(at), builder, labels, mayHoldReferences, mayHoldBreaks);
    } else if (std::size_t label = LabelFormAt(line)) {
        PutField(labels.FieldOf(line.substr(0, label)), line.substr(label), builder, labels, mayHoldReferences,
                 mayHoldBreaks);
    } else if (IsCopyrightLine(line)) {
        if (std::size_t glued = GluedLabelAt(line); glued != TextView::npos)
            ReadFieldLine(line.substr(glued), builder, labels, mayHoldReferences, mayHoldBreaks);
    } else if (!builder.Continue(line, mayHoldReferences)) {
        builder.LeaveOut();
    }
}

}  // namespace ruvuvov1::EiExportReader
