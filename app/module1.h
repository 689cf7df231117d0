// Start-up: shows the main window for the folder of exports.
#pragma once

#include "app/form1.h"

#include <filesystem>
#include <memory>

namespace ruvuvov1::Module1 {

// The folder the program works in: the one that holds it, as when it was
// copied beside the exports; for an installed copy, which sits among other
// programs, the folder it was started from.
std::filesystem::path WorkingFolder(const std::filesystem::path& programFolder,
                                    const std::filesystem::path& installedFolder,
                                    const std::filesystem::path& startedFrom);

// Shows Form1 without owner and returns it; the caller runs the event loop.
std::unique_ptr<Form1> Main();

}  // namespace ruvuvov1::Module1
