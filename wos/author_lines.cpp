#include "wos/author_lines.h"

#include "wos/author_list.h"

namespace ruvuvov1::AuthorLines {

void AppendNames(TextView tag, TextView list, OutputLines& out) {
    bool first = true;
    AuthorList::ForEachEntry(list, [&](TextView entry) {
        TextView name = AuthorList::NameOf(entry);
        if (name.empty()) return;
        out.Add(first ? tag : TextView(u"   "), name);
        first = false;
    });
}

void Append(TextView authors, OutputLines& out) {
    AppendNames(u"AU ", authors, out);
    AppendNames(u"AF ", authors, out);
}

}  // namespace ruvuvov1::AuthorLines
