// The keys that tell the same paper in EI and in Web of Science, as the
// tools that read both compare them: bibliometrix drops a paper found twice
// by its DOI, then by its title and year.
#pragma once

#include "text/primitives.h"

namespace ruvuvov1::PaperKeys {

// A DOI as both sides are compared: trimmed, in lower case (DOIs ignore
// ASCII case), without a leading «doi:», «https://doi.org/» or
// «http://dx.doi.org/»; empty for none.
Text DoiKey(TextView doi);

// A title as bibliometrix compares titles: in upper case, every character
// that is no letter, digit or space left out, spaces single, none at the ends.
Text TitleKey(TextView title);

// An author's family name (before the comma of «Family, Given») as both
// sides are compared: without accents, in upper case, letters alone.
Text SurnameKey(TextView name);

// The key of the second rule: the title's key, the year, the first
// author's family name and the first page or article number, together;
// empty where any of them is missing.
Text TitleYearAuthorPageKey(TextView title, TextView year, TextView firstAuthor, TextView page);

}  // namespace ruvuvov1::PaperKeys
