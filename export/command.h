// The flow both export commands share, the way a caller shows it: start
// message, export, end message or error.
#pragma once

#include "export/result.h"
#include "text/language.h"

#include <filesystem>
#include <functional>
#include <string>

namespace ruvuvov1 {

// Each callback shows one message and returns when the user has seen it.
struct CommandMessages {
    std::function<void(const std::string&)> started;
    std::function<void(const std::string&)> finished;
    std::function<void(const std::string&)> failed;
    Language language = Language::kEnglish;  // of the errors and notes
    bool encodingOption = false;  // the notes may tell of the tool's --encoding
};

// Runs an export; one that runs out of memory or meets a system failure
// ends with an error too.
ExportResult RunGuarded(const std::filesystem::path& folder, const std::function<ExportResult()>& runExport);

// Shows the start message, runs the export on `folder`, then shows the end
// message or the error. True when the file was written.
bool RunCommand(const CommandMessages& messages, const std::filesystem::path& folder,
                const std::function<ExportResult()>& runExport);

}  // namespace ruvuvov1
