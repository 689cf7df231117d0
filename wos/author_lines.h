// The AU and AF groups: one author a line, affiliation markers removed.
#pragma once

#include "text/primitives.h"
#include "wos/output_lines.h"

namespace ruvuvov1::AuthorLines {

// The author text without its " (n)" markers: numbers from 1 up, until ten
// numbers were not found.
Text RemoveMarkers(TextView authors);

// The same, one marker number at a time, exactly as the rule reads; the
// fast path above falls back to it where the two could differ.
Text RemoveMarkersOneByOne(TextView authors);

// Stores the AU group, then the AF group.
void Append(TextView authors, OutputLines& out);

}  // namespace ruvuvov1::AuthorLines
