/*
 * Tells an export's encoding from its first bytes, by a byte-order mark or by the side on which
 * zero bytes fall.
 */
#include "ei/encoding_marks.h"

#include <algorithm>

namespace ruvuvov1::EiExportReader {

Marked ByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Mark)) return {"UTF-8", 3};
    if (bytes.starts_with("\xFF\xFE")) return {"UTF-16LE", 2};
    if (bytes.starts_with("\xFE\xFF")) return {"UTF-16BE", 2};
    return {};
}

Marked Utf16WithoutMark(std::string_view bytes, std::size_t lookAt) {
    std::size_t pairs = std::min(bytes.size(), lookAt) / 2, low = 0, high = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        bool first = bytes[2 * i] == 0, second = bytes[2 * i + 1] == 0;
        low += second && !first;
        high += first && !second;
    }
    if (pairs < 4) return {};
    // At least three quarters of the pairs must agree and none may contradict: of 8 pairs, 6 with
    // only the second byte zero give UTF-16LE, unless one has only its first byte zero.
    if (low * 4 >= pairs * 3 && high == 0) return {"UTF-16LE", 0};
    if (high * 4 >= pairs * 3 && low == 0) return {"UTF-16BE", 0};
    return {};
}

AnsiCodec NamedCodec(const char* name) {
    Error ignored;
    return *AnsiCodec::Named(name, ignored);
}

}  // namespace ruvuvov1::EiExportReader
