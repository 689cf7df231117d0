// What both windows say beside the system's own texts, in both of the user's
// languages: one table, so that the two windows say the same.
#pragma once

#include "ei/export_reader.h"
#include "text/language.h"

#include <string>
#include <string_view>

namespace ruvuvov1::WindowTexts {

// The help text; it ends with where to send suggestions where the release names a place.
std::string HelpText(std::string_view contact);
std::string HelpText();  // with the release's own contact

inline constexpr Bilingual kChooseFolder{"Choose folder…", "选择文件夹…"};
inline constexpr Bilingual kFolderLine{"Folder: %1", "文件夹：%1"};
inline constexpr Bilingual kNoFolder{"No folder chosen yet", "尚未选择文件夹"};
inline constexpr Bilingual kChooseTitle{"Choose the folder that holds the EI exports", "选择存放EI导出文件的文件夹"};
inline constexpr Bilingual kCancel{"Cancel", "取消"};
inline constexpr Bilingual kCancelling{"Cancelling…", "正在取消…"};
inline constexpr Bilingual kOpenFolder{"Open folder", "打开文件夹"};
inline constexpr Bilingual kCannotOpenFolder{"The folder could not be shown in a file manager. It is: %1",
                                             "无法用文件管理器打开这个文件夹，请自己打开它：%1"};

// The progress dialog's two lines: the file being read, then the records read so far.
struct ProgressText {
    std::string file, records;
};
ProgressText ProgressLines(const EiExportReader::Progress& progress, Language language);

// How far the bar stands, from 0 to kProgressSteps: the bytes read of the export files.
inline constexpr int kProgressSteps = 1000;
int ProgressStep(const EiExportReader::Progress& progress);

}  // namespace ruvuvov1::WindowTexts
