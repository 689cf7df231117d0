#include "text/messages.h"

#include <exception>
#include <new>

namespace ruvuvov1 {

namespace {

std::string Counted(long long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string Notes(const ExportResult& result) {
    std::string notes = Counted(result.records, "record was", "records were") + " converted.";
    if (!result.skippedFiles.empty()) {
        notes += "\n\nThese files could not be read and were left out:";
        for (const Error& error : result.skippedFiles) notes += "\n" + Message(error);
    }
    for (const CharacterCount& file : result.undecodable)
        notes += "\n\n" + Counted(file.characters, "character", "characters") + " of " + file.file.string() +
                 " could not be decoded and " + (file.characters == 1 ? "is" : "are") + " shown as \uFFFD.";
    if (result.inexact > 0)
        notes += "\n\n" + Counted(result.inexact, "character", "characters") + " could not be written exactly in " +
                 result.outputCodePage + ": letters without their accents where it has the letter, \"?\" otherwise.";
    if (result.cutCells > 0)
        notes += "\n\n" + Counted(result.cutCells, "value was", "values were") + " longer than a cell holds (32767 "
                 "characters) and " + (result.cutCells == 1 ? "was" : "were") + " cut to fit.";
    return notes;
}

std::string EndMessage(const ExportResult& result) {
    return std::string(kEndMessage) + result.written.string() + "\n\n" + Notes(result);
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
