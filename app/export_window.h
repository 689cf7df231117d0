// How a window runs an export, the same for every window of the program:
// the export on a worker thread from the moment the start message shows,
// its progress, Cancel, and what the end message says.
#pragma once

#include "ei/export_reader.h"
#include "export/messages.h"
#include "text/language.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace ruvuvov1 {

enum class Output { kWorkbook, kText };

// Runs the export of `output` in `folder` on the calling (worker) thread,
// in the system's code page. `progress` hears how far it has come; setting
// `cancelled` stops it at the next step, and the earlier output stays.
ExportResult RunWindowExport(Output output, const std::filesystem::path& folder, const std::atomic<bool>& cancelled,
                             const std::function<void(const EiExportReader::Progress&)>& progress);

// What the end message box says: the end message, and for the text file
// how to take it to CiteSpace; or the error. Lists of files are cut so that
// the box fits a screen of `screenLines` lines of its text.
std::string EndBoxText(Output output, const ExportResult& result, Language language, int screenLines = 0);

// How many files a list in the end box names on a screen of `screenLines` lines (0: all).
std::size_t FilesPerList(int screenLines);

// What kind of box tells the user how it ended.
enum class EndBoxKind { kDone, kCancelled, kFailed };
EndBoxKind EndBoxKindOf(const ExportResult& result);

// The newest progress of a worker, for a window to show. The worker leaves
// each here and tells the window only when it is not told already; the
// window takes the newest when it gets to it. A window that is slower than
// the worker so never falls behind (nor does Cancel, waiting behind a queue
// of stale counts).
class ProgressMailbox {
public:
    // Keeps `progress`; true when the window is to be told.
    bool Leave(const EiExportReader::Progress& progress);
    EiExportReader::Progress Take();

private:
    std::mutex mutex_;
    EiExportReader::Progress latest_;
    bool told_ = false;
};

// The state of one export in a window. The start message box shows while
// the export runs; the progress dialog only once that box is closed, and the
// end box only then, whichever comes first.
struct ExportInWindow {
    bool startBoxOpen = false;
    bool finished = false;
    bool cancelling = false;
};

}  // namespace ruvuvov1
