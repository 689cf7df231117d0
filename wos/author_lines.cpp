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

void Append(TextView authors, TextView editors, OutputLines& out) {
    std::size_t from = out.text.size();
    long long handedOn = out.handedOn;
    AppendNames(u"AU ", authors, out);
    std::size_t to = out.text.size();
    AppendNames(u"BE ", editors, out);
    // The AU lines are copied unless a long group was handed on meanwhile.
    if (out.handedOn == handedOn) out.AppendAgain(from, to, u"AF ");
    else AppendNames(u"AF ", authors, out);
}

}  // namespace ruvuvov1::AuthorLines
