#include "wos/author_lines.h"

namespace ruvuvov1::AuthorLines {

void AppendNames(TextView tag, const std::vector<TextView>& names, OutputLines& out) {
    for (std::size_t i = 0; i < names.size(); ++i) out.Add(i == 0 ? tag : TextView(u"   "), names[i]);
}

void Append(const AuthorList::Authors& authors, OutputLines& out) {
    AppendNames(u"AU ", authors.names, out);
    AppendNames(u"AF ", authors.names, out);
}

}  // namespace ruvuvov1::AuthorLines
