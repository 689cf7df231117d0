#include "export/command.h"

#include "export/messages.h"
#include "platform/path_text.h"

#include <exception>
#include <new>
#include <system_error>

namespace ruvuvov1 {

ExportResult RunGuarded(const std::filesystem::path& folder, const std::function<ExportResult()>& runExport) {
    try {
        return runExport();
    } catch (const std::bad_alloc&) {
        return Failure({ErrorCode::kOutOfMemory, PathText(folder)});
    } catch (const std::system_error& e) {
        return Failure(SystemError(ErrorCode::kStopped, PathText(folder), e.code().value()));
    } catch (const std::exception& e) {
        return Failure({ErrorCode::kStopped, PathText(folder), e.what()});
    }
}

bool RunCommand(const CommandMessages& messages, const std::filesystem::path& folder,
                const std::function<ExportResult()>& runExport) {
    if (messages.started) messages.started(kStartMessage);
    ExportResult result = RunGuarded(folder, runExport);
    if (result.error) {
        if (messages.failed) messages.failed(Message(result.error, messages.language));
        return false;
    }
    result.encodingOption = messages.encodingOption;
    if (messages.finished) messages.finished(EndMessage(result, messages.language));
    return true;
}

}  // namespace ruvuvov1
