#include "app/start_folder.h"

#include <algorithm>
#include <cctype>

namespace ruvuvov1 {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool IsTxtFile(const fs::path& path) {
    std::string extension = path.extension().string();
    // Case is ignored, so "A.TXT" passes; the unsigned char parameter keeps bytes above 127 valid
    // for tolower.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::error_code ec;
    return extension == ".txt" && fs::is_regular_file(path, ec);
}

}  // namespace

bool IsInstalled(const fs::path& programFolder) {
    std::error_code ec;
    return fs::is_regular_file(programFolder / ".." / "share" / "applications" / "ruvuvov1.desktop", ec);
}

std::optional<fs::path> StartFolder(const std::optional<fs::path>& argument, const fs::path& programFolder,
                                    const std::optional<fs::path>& lastUsed) {
    // A .txt file given to the program (dropped on its icon, "Open with") stands for its folder.
    if (argument) return fs::absolute(IsTxtFile(*argument) ? argument->parent_path() : *argument);
    if (!IsInstalled(programFolder)) return programFolder;
    // A remembered folder that has since gone falls through to nullopt.
    if (lastUsed && IsFolder(*lastUsed)) return lastUsed;
    return std::nullopt;
}

std::optional<fs::path> GivenPath(const std::vector<fs::path>& arguments) {
    if (arguments.empty()) return std::nullopt;
    return DroppedFolder(arguments).value_or(arguments.front());
}

std::optional<fs::path> DroppedFolder(const std::vector<fs::path>& paths) {
    // The first match wins: a.pdf, /x/b.txt, /y gives /x.
    for (const fs::path& path : paths) {
        if (IsFolder(path)) return path;
        if (IsTxtFile(path)) return path.parent_path();
    }
    return std::nullopt;
}

}  // namespace ruvuvov1
