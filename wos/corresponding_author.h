// The RP and EM lines: EI writes corresponding authors as
// "Name(e-mail)Name(e-mail)" with the affiliation on a line of its own.
#pragma once

#include "text/primitives.h"
#include "wos/output_lines.h"

#include <vector>

namespace ruvuvov1::CorrespondingAuthor {

struct Parts {
    std::vector<Text> names;
    std::vector<Text> emails;
};

// Every innermost parenthesised part that holds "@" is an address; the text
// around them, cut at each, gives the names.
Parts Split(TextView correspondingAuthor);

// Stores the RP line, then the EM line, each only when it has content.
void Append(TextView correspondingAuthor, TextView affiliation, OutputLines& out);

}  // namespace ruvuvov1::CorrespondingAuthor
