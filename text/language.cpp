#include "text/language.h"

#include <cstdlib>

namespace ruvuvov1 {

Language LanguageOfLocale(std::string_view localeName) {
    return localeName.substr(0, 2) == "zh" ? Language::kChinese : Language::kEnglish;
}

Language UserLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return LanguageOfLocale(value);
    }
    return Language::kEnglish;
}

}  // namespace ruvuvov1
