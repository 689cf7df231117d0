// Affiliation linking: each affiliation preceded by the names of the
// authors that carry its number, in WOS form, one a C1 line.
#pragma once

#include "text/primitives.h"
#include "wos/author_list.h"
#include "wos/output_lines.h"

#include <optional>
#include <vector>

namespace ruvuvov1::AffiliationLinker {

// The longest linked text a record may have: far past any real record, and
// short enough that thousands of affiliations of one number beside a long
// author list cannot exhaust memory.
inline constexpr std::size_t kLongestLinkedText = 1 << 24;

// One affiliation of an "Author affiliation:" value: «(1) text; (2) text».
struct Affiliation {
    long long number;  // 0 for text before any number
    TextView text;     // «Tsinghua University, Beijing; 100084, China»
};

// The affiliations: each begins at a marker "(n)" at the start of the value
// or after "; "; what comes before the first marker is one without a number.
std::vector<Affiliation> Parse(TextView affiliations);

// The affiliation with `number`, if any.
const Affiliation* Find(const std::vector<Affiliation>& affiliations, long long number);

// One C1 line's text for each affiliation: "[Name; Name] address" with the
// names of the authors that carry its number, or the address alone where no
// author does; the address in WOS form. Nothing when the lines would be
// longer than kLongestLinkedText in all.
std::optional<std::vector<Text>> LinkedAddresses(const AuthorList::Authors& authors,
                                                 const std::vector<Affiliation>& affiliations);

// Stores the C1 group of the linked addresses.
void AppendC1Lines(const std::vector<Text>& addresses, OutputLines& out);

}  // namespace ruvuvov1::AffiliationLinker
