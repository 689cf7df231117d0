// Which folder the window works in: the rules that are not toolkit code, the
// same for every window of the program.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace ruvuvov1 {

// True when the program sits in an installed layout, with its desktop entry
// in ../share/applications beside the folder that holds it.
bool IsInstalled(const std::filesystem::path& programFolder);

// The folder the window starts in, or nothing when it is to ask the user:
// the folder named on the command line (the folder of a .txt file named
// there); for a copy that is not installed its
// own folder, as when it was copied beside the exports; for an installed copy,
// which sits among other programs, the folder used last, if it is still there.
std::optional<std::filesystem::path> StartFolder(const std::optional<std::filesystem::path>& argument,
                                                 const std::filesystem::path& programFolder,
                                                 const std::optional<std::filesystem::path>& lastUsed);

// What the command line names for the window to start in: of several paths
// (files dropped on the program's icon or menu entry), the first folder, or
// the folder of the first .txt file; otherwise the first path; nothing when
// there is none.
std::optional<std::filesystem::path> GivenPath(const std::vector<std::filesystem::path>& arguments);

// The folder that dropped paths name: a folder itself, or the folder of
// .txt files; nothing when they name neither.
std::optional<std::filesystem::path> DroppedFolder(const std::vector<std::filesystem::path>& paths);

}  // namespace ruvuvov1
