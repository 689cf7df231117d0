// What a WOS field-tagged file holds around its records: the two lines it
// begins with, and the end marker.
#pragma once

#include "wos/output_lines.h"

namespace ruvuvov1::WosExport {

// «FN Thomson Reuters Web of Knowledge» and «VR 1.0»; a UTF-8 file begins
// with its byte-order mark, as Web of Science's own files do.
inline void AppendFileHeader(OutputLines& out, bool byteOrderMark) {
    out.Add(byteOrderMark ? u"\uFEFFFN Thomson Reuters Web of Knowledge" : u"FN Thomson Reuters Web of Knowledge");
    out.Add(u"VR 1.0");
}

// The end marker, which has no line break after it.
inline void AppendFileEnd(OutputLines& out) { out.text += u"EF"; }

}  // namespace ruvuvov1::WosExport
