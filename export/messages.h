// The messages both export commands show: the start message, and the end
// message with its notes.
#pragma once

#include "export/result.h"
#include "text/language.h"

#include <cstddef>
#include <string>

namespace ruvuvov1 {

inline constexpr const char* kStartMessage = "转换开始，请先去干点别的吧，转换完毕后会提醒您";
inline constexpr const char* kEndMessage = "转换完毕，文件所在位置：";

// What the user should know beyond the path: the record count, then
// anything that did not come through as it was. Each list of files names
// `filesPerList` at most, then how many more there are («以及另外 N 个文件»),
// so that a window's box fits its screen.
inline constexpr std::size_t kAllFiles = static_cast<std::size_t>(-1);
std::string Notes(const ExportResult& result, Language language = Language::kEnglish, std::size_t filesPerList = kAllFiles);

// The end message for a result without error.
std::string EndMessage(const ExportResult& result, Language language = Language::kEnglish,
                       std::size_t filesPerList = kAllFiles);

}  // namespace ruvuvov1
