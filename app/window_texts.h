// What both windows say beside the system's own texts, in both of the user's
// languages: one table, so that the two windows say the same.
#pragma once

#include "ei/export_reader.h"
#include "text/language.h"

#include <functional>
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

// The start message as a box shows it: broken after its last comma, where a
// box too narrow for it would otherwise leave its last character alone on a line.
std::string StartBoxText();

// Whether a line's text fits its control, as the toolkit measures it.
using Fits = std::function<bool(const std::string&)>;

// `text` shortened to fit: what stands in [begin, end) loses characters in
// its middle, marked by «…», so that its start and its end still show and
// what comes after it shows whole; only where that alone does not fit is what
// comes after it shortened too. A line that fits is returned as it is.
std::string Shortened(std::string_view text, std::size_t begin, std::size_t end, const Fits& fits);

// The folder line: the label and the folder's own name whole, the folders above it shortened.
std::string FolderLine(const std::string& folder, Language language, const Fits& fits);

// The progress dialog's two lines: the file being read, then the records read
// so far. A long file name is shortened in its middle, before its extension.
struct ProgressText {
    std::string file, records;
    std::size_t nameBegin = 0, nameEnd = 0;  // the part of `file` that may be shortened
};
ProgressText ProgressLines(const EiExportReader::Progress& progress, Language language);

// How far the bar stands, from 0 to kProgressSteps: the bytes read of the export files.
inline constexpr int kProgressSteps = 1000;
int ProgressStep(const EiExportReader::Progress& progress);

}  // namespace ruvuvov1::WindowTexts
