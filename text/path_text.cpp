/*
 * Gives a path as UTF-8: pure ASCII bytes pass unchanged, since they need no decoding, while
 * others are decoded by the system codec and encoded again.
 */
#include "text/path_text.h"

#include "text/ansi_codec.h"

namespace ruvuvov1 {

std::string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    const std::string& bytes = path.native();
    bool ascii = true;
    for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return bytes;
    return AnsiCodec::EncodeUtf8(AnsiCodec::ForSystem().Decode(bytes));
#endif
}

}  // namespace ruvuvov1
