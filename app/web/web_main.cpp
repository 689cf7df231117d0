// The web page's program: the worker hands it the user's files in a folder
// of Emscripten's file system and calls ruvuvov1_convert(), which runs the
// export as the window does and says what the window's end box says.
#include "app/export_window.h"
#include "app/window_texts.h"
#include "platform/locale.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace ruvuvov1;

namespace {

// The progress, to the page, as the window's progress dialog shows it.
EM_JS(void, PostProgress, (int step, const char* file, const char* records), {
    postMessage({kind: "progress", step: step, file: UTF8ToString(file), records: UTF8ToString(records)});
});

// A copy the page frees.
char* ForThePage(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

Output OutputOf(int text) { return text ? Output::kText : Output::kWorkbook; }

}  // namespace

extern "C" {

// The help text, in the window's words.
EMSCRIPTEN_KEEPALIVE char* ruvuvov1_help() { return ForThePage(WindowTexts::HelpText()); }

// The message the window shows when a conversion starts.
EMSCRIPTEN_KEEPALIVE char* ruvuvov1_start_text() { return ForThePage(WindowTexts::StartBoxText()); }

// Converts the files of `folder` to EI.txt (`text`) or EI.xlsx there. The
// answer is the end box's kind («done», «failed»), a line break, and its
// text. Cancel ends the worker: nothing is handed back.
EMSCRIPTEN_KEEPALIVE char* ruvuvov1_convert(int text, const char* folder) {
    // Emscripten's file system starts with a mask of 0777, which would leave
    // the files made unreadable, to the read-back check too: a system's usual mask.
    umask(022);
    const Language language = UserLanguage();
    std::atomic<bool> cancelled = false;
    ExportResult result =
        RunWindowExport(OutputOf(text), folder, cancelled, [language](const EiExportReader::Progress& p) {
            WindowTexts::ProgressText lines = WindowTexts::ProgressLines(p, language);
            PostProgress(WindowTexts::ProgressStep(p), lines.file.c_str(), lines.records.c_str());
        });
    const char* kind = EndBoxKindOf(result) == EndBoxKind::kDone ? "done" : "failed";
    return ForThePage(std::string(kind) + "\n" + EndBoxText(OutputOf(text), result, language));
}

// What the end box says of a conversion the user cancelled (the page ends its worker).
EMSCRIPTEN_KEEPALIVE char* ruvuvov1_cancelled_text(int text, const char* folder) {
    return ForThePage(EndBoxText(OutputOf(text), Failure({ErrorCode::kCancelled, folder}), UserLanguage()));
}

}  // extern "C"
