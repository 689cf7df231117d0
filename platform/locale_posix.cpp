#include "platform/locale.h"

#include <langinfo.h>

#include <cstdlib>

namespace ruvuvov1 {

// ICU's own default code page is UTF-8 on Debian whatever the locale says,
// so the locale's codeset comes from the C library.
AnsiCodec SystemCodePage() { return AnsiCodec::ForCodeset(nl_langinfo(CODESET)); }

Language UserLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return LanguageOfLocale(value);
    }
    return Language::kEnglish;
}

}  // namespace ruvuvov1
