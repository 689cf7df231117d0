#include "text/messages.h"

#include <exception>
#include <new>

namespace ruvuvov1 {

std::string EndMessage(const ExportResult& result) {
    std::string message = std::string(kEndMessage) + result.written.string();
    if (!result.notes.empty()) message += "\n\n" + result.notes;
    return message;
}

bool RunCommand(const CommandMessages& messages, const std::filesystem::path& folder,
                const std::function<ExportResult()>& runExport) {
    if (messages.started) messages.started(kStartMessage);
    ExportResult result;
    try {
        result = runExport();
    } catch (const std::bad_alloc&) {
        result = Failure({ErrorCode::kStopped, folder.string(), "there is not enough memory"});
    } catch (const std::exception& e) {
        result = Failure({ErrorCode::kStopped, folder.string(), e.what()});
    }
    if (result.error) {
        if (messages.failed) messages.failed(Message(result.error));
        return false;
    }
    if (messages.finished) messages.finished(EndMessage(result));
    return true;
}

}  // namespace ruvuvov1
