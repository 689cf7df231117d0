#include "platform/console.h"
#include "platform/locale.h"

#include "text/ansi_codec.h"

#include <csignal>
#include <cstdio>

namespace ruvuvov1::Console {

void Prepare() { std::signal(SIGPIPE, SIG_IGN); }

std::vector<std::string> Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

// The text in the terminal's code page, the locale's (UTF-8 where that is plain ASCII).
bool Print(Stream stream, const std::string& text) {
    AnsiCodec terminal = SystemCodePage();
    std::string bytes = terminal.Name() == "UTF-8" ? text : terminal.Encode(AnsiCodec::DecodeUtf8(text));
    std::FILE* file = stream == Stream::kOutput ? stdout : stderr;
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
}

}  // namespace ruvuvov1::Console
