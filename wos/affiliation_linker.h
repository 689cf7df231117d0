// Affiliation linking: each affiliation's marker "(n)" replaced by the names
// of the authors that carry it, then the result cut into the C1 group.
#pragma once

#include "text/primitives.h"
#include "wos/output_lines.h"

#include <optional>

namespace ruvuvov1::AffiliationLinker {

// The longest linked text a record may have: far past any real record, and
// short enough that a text repeating one marker thousands of times beside a
// long author list cannot exhaust memory.
inline constexpr std::size_t kLongestLinkedText = 1 << 24;

// The affiliation text with "(1)", "(2)", ... each replaced by
// "[Name; Name]", numbering up to the first number it does not hold; nothing
// when the result would be longer than kLongestLinkedText.
std::optional<Text> LinkedText(TextView authors, TextView affiliations);

// The collected names cut at ";", each without "(digits)" markers and outer
// spaces, empty ones dropped, joined by "; ".
Text CleanNames(TextView names);

// Stores the C1 group of a linked affiliation text.
void AppendC1Lines(TextView linked, OutputLines& out);

}  // namespace ruvuvov1::AffiliationLinker
