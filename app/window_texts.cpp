#include "app/window_texts.h"

#include "ruvuvov1_release.h"
#include "text/error.h"

#include <algorithm>

namespace ruvuvov1::WindowTexts {

namespace {

constexpr Bilingual kReadingFile{"%1 (file %2 of %3)", "%1（第 %2 个文件，共 %3 个）"};
constexpr Bilingual kWriting{"Writing the file…", "正在写出文件…"};
constexpr Bilingual kRecordsRead{"%1 records read", "已读取 %1 条记录"};
constexpr Bilingual kOneRecordRead{"%1 record read", "已读取 %1 条记录"};

constexpr const char* kHelp =
    "说明：1.将从EI中按Detailed record和Plain text格式导出的系列txt文件与本程序置于同一文件夹下。"
    "2.点击按钮【导出xls】可导出为Excel文件；点击按钮【导出txt】可导出为txt文件，该文件可导入TDA（选择WOS Filter）"
    "或CiteSpace中使用。";
constexpr const char* kSuggestionsTo = "欢迎使用建议反馈至%1。";

}  // namespace

std::string HelpText(std::string_view contact) {
    std::string text = kHelp;
    if (!contact.empty()) text += Fill(kSuggestionsTo, std::string(contact), {});
    return text;
}

std::string HelpText() { return HelpText(RUVUVOV1_CONTACT); }

ProgressText ProgressLines(const EiExportReader::Progress& progress, Language language) {
    ProgressText text;
    if (progress.writing) {
        text.file = kWriting.In(language);
    } else {
        text.file = Fill(kReadingFile.In(language), {progress.file, std::to_string(std::min(progress.filesDone + 1, progress.files)),
                                                     std::to_string(progress.files)});
    }
    const Bilingual& records = progress.records == 1 ? kOneRecordRead : kRecordsRead;
    text.records = Fill(records.In(language), std::to_string(progress.records), {});
    return text;
}

int ProgressStep(const EiExportReader::Progress& progress) {
    if (progress.writing) return kProgressSteps;
    if (progress.bytes == 0) return 0;
    return static_cast<int>(std::min(progress.bytesDone, progress.bytes) * kProgressSteps / progress.bytes);
}

}  // namespace ruvuvov1::WindowTexts
