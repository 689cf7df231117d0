// The RP and EM lines. EI writes corresponding authors as
// «Name(e-mail)Name(e-mail)», names without an e-mail run together
// («Deng, ZhenXu, Wei»), and two addresses mashed into each bracket
// («a@x.cnemailb@y.cn»); their affiliation, where it has one, on a line of
// its own.
#pragma once

#include "text/primitives.h"
#include "wos/output_lines.h"

#include <vector>

namespace ruvuvov1::WosStyle {
struct Style;
}

namespace ruvuvov1::CorrespondingAuthor {

struct Parts {
    std::vector<TextView> names;
    std::vector<TextView> emails;  // each address once
};

// Room for the lines of one record after another, used again.
struct Scratch {
    Parts parts;
    std::vector<TextView> names;            // one part's run of authors' names
    std::vector<std::size_t> reach, from;   // the search for that run
    std::vector<bool> reached;
    std::vector<long long> numbers;         // one author's numbers
    Text address;                           // the address form's comparisons
    OutputLines placed, own;                // organisations' names as they are compared
};

// The names are found by matching the text against the authors' names;
// text that matches none is one name.
Parts Split(TextView correspondingAuthor, const std::vector<TextView>& authors);

// Stores the RP line («Name (corresponding author), address» for each,
// joined by "; "; the address is the corresponding author's affiliation,
// else the one of the author's first number, in WOS form), then the EM line.
// A value longer than any real one (an attack, not an export) is taken as it
// is written: its names not matched, its addresses not made distinct.
void Append(TextView correspondingAuthor, TextView affiliation, TextView authors, TextView affiliations,
            OutputLines& out);
// The same, with the authors' names as the list was read.
void Append(TextView correspondingAuthor, TextView affiliation, TextView authors,
            const std::vector<TextView>& authorNames, TextView affiliations, OutputLines& out,
            Scratch* scratch = nullptr, const WosStyle::Style* style = nullptr);

}  // namespace ruvuvov1::CorrespondingAuthor
