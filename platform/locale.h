// The user's side of the platform: the code page their programs write text
// in, and the language they read.
#pragma once

#include "text/ansi_codec.h"
#include "text/language.h"

namespace ruvuvov1 {

// The code page of the user's locale as the system reports it (on POSIX call
// setlocale(LC_ALL, "") first; on Windows the ANSI code page); UTF-8 where
// the locale's is plain ASCII.
AnsiCodec SystemCodePage();

// The user's language, from the locale the environment names for messages
// (LC_ALL, then LC_MESSAGES, then LANG); on Windows the user's display language.
Language UserLanguage();

}  // namespace ruvuvov1
