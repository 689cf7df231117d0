#include "text/language.h"

namespace ruvuvov1 {

Language LanguageOfLocale(std::string_view localeName) {
    return localeName.substr(0, 2) == "zh" ? Language::kChinese : Language::kEnglish;
}

}  // namespace ruvuvov1
