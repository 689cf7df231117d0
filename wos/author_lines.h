// The AU, AF and BE groups: one name a line, the first after its tag, the
// rest on continuation lines.
#pragma once

#include "text/primitives.h"
#include "wos/author_list.h"
#include "wos/output_lines.h"

namespace ruvuvov1::WosStyle {
struct Style;
}

namespace ruvuvov1::AuthorLines {

// The names of the author list under `tag`; nothing for no names.
void AppendNames(TextView tag, TextView list, OutputLines& out);

// Stores the AU group, the BE group of the editors, then the AF group: AU
// and AF list the same names, so the AF lines are the AU lines again.
// `read` is the author list `authors` read once.
void Append(const AuthorList::Read& read, TextView authors, TextView editors, OutputLines& out);
void Append(TextView authors, TextView editors, OutputLines& out);
// The same with the names as the folder's Web of Science files write them:
// AU surname and initials, AF the full name (wos/wos_style.h).
void AppendInStyle(const AuthorList::Read& read, TextView authors, TextView editors, const WosStyle::Style& style,
                   OutputLines& out);

}  // namespace ruvuvov1::AuthorLines
