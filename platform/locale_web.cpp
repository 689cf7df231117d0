// The web page's side of the user's locale: a page knows the browser's
// language (which the page hands on as LANG), not the code page of the
// system the exports were saved on; that is taken as the Windows code page
// of the language, where most such files are re-saved.
#include "platform/locale.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace ruvuvov1 {

namespace {

struct LanguageCodePage {
    std::string_view language;  // a BCP 47 tag's start, lower case
    const char* codePage;
};

// The longer tags first where one begins another.
constexpr std::array<LanguageCodePage, 25> kCodePages{{
    {"zh-tw", "Big5"}, {"zh-hk", "Big5"}, {"zh-mo", "Big5"}, {"zh-hant", "Big5"}, {"zh", "GBK"},
    {"ja", "Shift_JIS"}, {"ko", "windows-949"}, {"th", "windows-874"}, {"vi", "windows-1258"},
    {"ru", "windows-1251"}, {"uk", "windows-1251"}, {"bg", "windows-1251"}, {"sr", "windows-1251"},
    {"pl", "windows-1250"}, {"cs", "windows-1250"}, {"sk", "windows-1250"}, {"hu", "windows-1250"},
    {"ro", "windows-1250"}, {"hr", "windows-1250"}, {"sl", "windows-1250"}, {"el", "windows-1253"},
    {"tr", "windows-1254"}, {"he", "windows-1255"}, {"ar", "windows-1256"}, {"lt", "windows-1257"},
}};

std::string_view BrowserLanguage() {
    const char* value = std::getenv("LANG");
    return value ? std::string_view(value) : std::string_view();
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != start[i]) return false;
    }
    // A whole subtag: «zh» begins «zh-CN», not «zhx».
    return text.size() == start.size() || text[start.size()] == '-' || text[start.size()] == '_';
}

}  // namespace

AnsiCodec SystemCodePage() {
    std::string_view language = BrowserLanguage();
    for (const LanguageCodePage& entry : kCodePages)
        if (StartsWithIgnoringCase(language, entry.language)) return AnsiCodec::ForCodeset(entry.codePage);
    return AnsiCodec::ForCodeset("windows-1252");
}

Language UserLanguage() { return LanguageOfLocale(BrowserLanguage()); }

}  // namespace ruvuvov1
