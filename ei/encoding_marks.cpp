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
    // Which side of each pair holds a NUL byte: ASCII puts it on one side,
    // throughout; a character such as «一» (U+4E00) on the other, now and then.
    std::size_t pairs = std::min(bytes.size(), lookAt) / 2, low = 0, high = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        bool first = bytes[2 * i] == 0, second = bytes[2 * i + 1] == 0;
        low += second && !first;
        high += first && !second;
    }
    if (pairs < 4) return {};
    auto mostlyOneSide = [&](std::size_t side, std::size_t other) { return side * 4 >= pairs && other * 8 <= side; };
    if (mostlyOneSide(low, high)) return {"UTF-16LE", 0};
    if (mostlyOneSide(high, low)) return {"UTF-16BE", 0};
    return {};
}

AnsiCodec NamedCodec(const char* name) {
    Error ignored;
    return *AnsiCodec::Named(name, ignored);
}

}  // namespace ruvuvov1::EiExportReader
