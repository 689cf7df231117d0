// Author lists as EI writes them (Authors, Editors, Inventors): entries
// between "; ", each a name and the numbers of the affiliations it carries,
// «Lin, Jianhua (1, 2)», «(1,2)» or «(1) (2)», or none.
#pragma once

#include "text/primitives.h"

#include <vector>

namespace ruvuvov1::AuthorList {

struct Authors {
    std::vector<TextView> names;  // views into the list, without markers and outer spaces
    // Which author carries which affiliation number, in the authors' order.
    struct Carried {
        long long number;
        std::size_t author;
    };
    std::vector<Carried> carried;

    // The first affiliation number the author carries, or 0.
    long long FirstNumber(std::size_t author) const;
};

// Whether the ";" at `at` ends something written like a character
// reference ("&2158;"): one left as written, as it was no reference known.
bool EndsCharacterReference(TextView text, std::size_t at);

// The entries of a list separated by `separator`. A ";" that ends a
// character reference left as written ("&2158;") separates nothing.
std::vector<TextView> Entries(TextView list, TextView separator = u"; ");

// The list's authors; entries with no name are left out. Linear in the
// list's length, whatever it holds.
Authors Parse(TextView list);

// One entry's name and numbers: markers are taken off its end only.
TextView NameOf(TextView entry, std::vector<long long>* numbers = nullptr);

}  // namespace ruvuvov1::AuthorList
