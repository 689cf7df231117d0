// The command line's side of the platform: its arguments and its two output
// streams. The program passes UTF-8 text; the terminal gets its own code page.
#pragma once

#include <string>
#include <vector>

namespace ruvuvov1::Console {

enum class Stream { kOutput, kError };

// Called once at the start: a reader that closes the pipe must not end the
// program before it has finished its file.
void Prepare();

// The arguments after the program's name.
std::vector<std::string> Arguments(int argc, char** argv);

// Writes all of `text`; false when the stream cannot take it (closed or full).
bool Print(Stream stream, const std::string& text);

}  // namespace ruvuvov1::Console
