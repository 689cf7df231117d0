// What an export file's own bytes say of the form they are in: a byte-order
// mark, or the NUL bytes of UTF-16 saved without one.
#pragma once

#include "text/ansi_codec.h"

#include <cstddef>
#include <string_view>

namespace ruvuvov1::EiExportReader {

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The code page the bytes name, and the length of their mark; none for a file that names none.
struct Marked {
    const char* codePage = nullptr;
    std::size_t markBytes = 0;
};

Marked ByteOrderMark(std::string_view bytes);

// UTF-16 saved without a byte-order mark: an export's ASCII text then has
// a NUL byte beside every other byte, on one side: a quarter of the pairs
// or more, and at most one in eight of those on the other side (a Chinese
// character whose low byte is 0). The first `lookAt` bytes tell.
Marked Utf16WithoutMark(std::string_view bytes, std::size_t lookAt);

// One of the code pages above, which ICU always has.
AnsiCodec NamedCodec(const char* name);

}  // namespace ruvuvov1::EiExportReader
