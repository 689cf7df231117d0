// Paths as UTF-8 text, the one form in which the program shows and passes
// them, whatever the platform keeps them in (bytes on Linux, UTF-16 on Windows).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ruvuvov1 {

inline std::string PathText(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::filesystem::path PathFromText(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace ruvuvov1
