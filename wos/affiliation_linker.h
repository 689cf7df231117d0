// Affiliation linking: each affiliation's marker "(n)" replaced by the names
// of the authors that carry it, then the result cut into the C1 group.
#pragma once

#include "text/primitives.h"
#include "wos/output_lines.h"

#include <optional>
#include <vector>

namespace ruvuvov1::AffiliationLinker {

// The longest linked text a record may have: far past any real record, and
// short enough that a text repeating one marker thousands of times beside a
// long author list cannot exhaust memory.
inline constexpr std::size_t kLongestLinkedText = 1 << 24;

// The addresses of the affiliation text, one for each C1 line: each marker
// "(n)" (n from 1 up to the first number the text lacks) replaced by
// "[Name; Name]", the names of the authors that carry "(n)" themselves, or
// removed where no author carries it. An address starts at a marker that
// follows "; ". Nothing when the result would be longer than kLongestLinkedText.
std::optional<std::vector<Text>> LinkedAddresses(TextView authors, TextView affiliations);

// An author entry's name: without "(digits)" markers and outer spaces.
Text CleanName(TextView entry);

// Stores the C1 group of the linked addresses.
void AppendC1Lines(const std::vector<Text>& addresses, OutputLines& out);

}  // namespace ruvuvov1::AffiliationLinker
