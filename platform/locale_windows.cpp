#include "platform/locale.h"

#include <windows.h>

#include <string>

namespace ruvuvov1 {

// The system's ANSI code page, as Windows programs have it.
AnsiCodec SystemCodePage() {
    UINT codePage = GetACP();
    return AnsiCodec::ForCodeset(codePage == CP_UTF8 ? "UTF-8" : "windows-" + std::to_string(codePage));
}

Language UserLanguage() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::kChinese : Language::kEnglish;
}

}  // namespace ruvuvov1
