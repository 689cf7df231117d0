// The language the program speaks to the user in: Chinese where the user's
// locale is Chinese, English otherwise.
#pragma once

#include <string_view>

namespace ruvuvov1 {

enum class Language { kEnglish, kChinese };

// The language a locale name such as "zh_CN.UTF-8" or "en_US" stands for.
Language LanguageOfLocale(std::string_view localeName);


// One text in both languages, the one for `language`.
struct Bilingual {
    const char* english;
    const char* chinese;
    const char* In(Language language) const { return language == Language::kChinese ? chinese : english; }
};

}  // namespace ruvuvov1
