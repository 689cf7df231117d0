// The AU, AF and BE groups: one name a line, the first after its tag, the
// rest on continuation lines.
#pragma once

#include "text/primitives.h"
#include "wos/author_list.h"
#include "wos/output_lines.h"

#include <vector>

namespace ruvuvov1::AuthorLines {

// The names under `tag`; nothing for no names.
void AppendNames(TextView tag, const std::vector<TextView>& names, OutputLines& out);

// Stores the AU group, then the AF group: both list the authors' names.
void Append(const AuthorList::Authors& authors, OutputLines& out);

}  // namespace ruvuvov1::AuthorLines
