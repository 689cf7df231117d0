/*
 * Chooses between Chinese and English from the first two characters of a locale name, or on
 * Windows from the user's display language.
 */
#include "text/language.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace ruvuvov1 {

Language LanguageOfLocale(std::string_view localeName) {
    return localeName.substr(0, 2) == "zh" ? Language::kChinese : Language::kEnglish;
}

Language UserLanguage() {
#ifdef _WIN32
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::kChinese : Language::kEnglish;
#else
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset, so the next one decides.
        if (value && *value) return LanguageOfLocale(value);
    }
    return Language::kEnglish;
#endif
}

}  // namespace ruvuvov1
