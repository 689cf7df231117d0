#include "ei/line_cutter.h"

#include "ei/field_table.h"

namespace ruvuvov1::EiExportReader {

// In a file with CR LF line ends, a lone LF ends a line only where a new line
// plainly begins behind it: a record start, a field label, another line end
// or the end of the file. Any other stays in its value, as a line break of an
// abstract does. Undecided while the text behind it is too short to tell.
LoneLf ClassifyLoneLf(TextView after, bool final) {
    if (after.empty()) return final ? LoneLf::kEndsLine : LoneLf::kUndecided;
    bool couldBegin = false;
    auto begins = [&](TextView start) {
        if (after.size() >= start.size()) return after.compare(0, start.size(), start) == 0;
        if (start.compare(0, after.size(), after) == 0) couldBegin = true;
        return false;
    };
    if (begins(u"\r\n") || begins(u"\n") || begins(u"<RECORD")) return LoneLf::kEndsLine;
    for (const FieldLabel& entry : EiFieldTable)
        if (begins(entry.label)) return LoneLf::kEndsLine;
    return couldBegin && !final ? LoneLf::kUndecided : LoneLf::kInValue;
}

}  // namespace ruvuvov1::EiExportReader
