#include "app/console.h"

#include <csignal>
#include <cstdio>

namespace ruvuvov1::Console {

void Prepare() { std::signal(SIGPIPE, SIG_IGN); }

std::vector<std::string> Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

bool Print(Stream stream, const std::string& text) {
    std::FILE* file = stream == Stream::kOutput ? stdout : stderr;
    return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

}  // namespace ruvuvov1::Console
