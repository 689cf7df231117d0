// The lines of the text export as they are built: each one ended by CR LF,
// and never broken by a line break inside a value.
#pragma once

#include "text/primitives.h"

namespace ruvuvov1 {

struct OutputLines {
    Text text;  // lines not yet written out

    // tag + value as one line; a CR or LF inside the value becomes a space.
    void Add(TextView tag, TextView value = {});
};

// The lines of `text` (CR LF separated, a final CR LF optional), for tests and tools.
std::vector<Text> LinesOf(TextView text);

}  // namespace ruvuvov1
