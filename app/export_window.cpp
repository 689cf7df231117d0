#include "app/export_window.h"

#include "platform/locale.h"

#include "export/text_export.h"
#include "export/workbook_export.h"
#include "text/ansi_codec.h"

#include <algorithm>

namespace ruvuvov1 {

namespace {

constexpr Bilingual kCiteSpace{"To import it into CiteSpace, copy it as download_EI.txt.",
                               "导入CiteSpace时，请将其复制为 download_EI.txt。"};

}  // namespace

ExportResult RunWindowExport(Output output, const std::filesystem::path& folder, const std::atomic<bool>& cancelled,
                             const std::function<void(const EiExportReader::Progress&)>& progress) {
    EiExportReader::Options options;
    options.progress = [&](const EiExportReader::Progress& p) {
        if (progress) progress(p);
        return !cancelled.load();
    };
    AnsiCodec codec = SystemCodePage();
    return RunGuarded(folder, [&] {
        return output == Output::kText ? WosExport::Export(folder, codec, options)
                                       : ExcelExport::Export(folder, codec, options);
    });
}

std::size_t FilesPerList(int screenLines) {
    if (screenLines <= 0) return kAllFiles;
    // Half the screen for the lists, among the few a result has at once; three files each at least.
    constexpr int kLists = 4;
    // 60 lines give 60 / 2 / 4 = 7 files per list; 20 would give 2, so 3 is used.
    return static_cast<std::size_t>(std::max(3, screenLines / 2 / kLists));
}

std::string EndBoxText(Output output, const ExportResult& result, Language language, int screenLines) {
    if (result.error) return Message(result.error, language);
    std::string text = EndMessage(result, language, FilesPerList(screenLines));
    if (output == Output::kText) text += std::string("\n\n") + kCiteSpace.In(language);
    return text;
}

bool ProgressMailbox::Leave(const EiExportReader::Progress& progress) {
    std::lock_guard lock(mutex_);
    latest_ = progress;
    // Three reports before one Take return true, false, false, and Take gives the third.
    bool tell = !told_;
    told_ = true;
    return tell;
}

EiExportReader::Progress ProgressMailbox::Take() {
    std::lock_guard lock(mutex_);
    // Cleared under the same lock as the read, so a report left afterwards brings a new notice.
    told_ = false;
    return latest_;
}

EndBoxKind EndBoxKindOf(const ExportResult& result) {
    if (!result.error) return EndBoxKind::kDone;
    return result.error.code == ErrorCode::kCancelled ? EndBoxKind::kCancelled : EndBoxKind::kFailed;
}

}  // namespace ruvuvov1
