// Paths as UTF-8 text, the one form in which the program shows them: Windows
// keeps them in UTF-16, Linux as bytes in the locale's encoding, and a name
// there may hold bytes that are no text in it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ruvuvov1 {

// The path as UTF-8, decoded from the locale's encoding on POSIX systems,
// with U+FFFD for bytes that are no character in it.
std::string PathText(const std::filesystem::path& path);

// A path from text the program made or was given: UTF-8 on Windows, the
// system's own bytes on POSIX systems.
inline std::filesystem::path PathFromText(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace ruvuvov1
