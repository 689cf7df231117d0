#include "wos/author_lines.h"

namespace ruvuvov1::AuthorLines {

namespace {

void AppendEach(TextView tag, const std::vector<TextView>& names, OutputLines& out) {
    for (std::size_t i = 0; i < names.size(); ++i) out.Add(i == 0 ? tag : TextView(u"   "), names[i]);
}

// The names as the list was read, or from the list itself where it held more.
void AppendRead(TextView tag, const AuthorList::Read& read, TextView authors, OutputLines& out) {
    if (read.allNames) AppendEach(tag, read.names, out);
    else AppendNames(tag, authors, out);
}

}  // namespace

void AppendNames(TextView tag, TextView list, OutputLines& out) {
    bool first = true;
    AuthorList::ForEachEntry(list, [&](TextView entry) {
        TextView name = AuthorList::NameOf(entry);
        if (name.empty()) return;
        out.Add(first ? tag : TextView(u"   "), name);
        first = false;
    });
}

void Append(const AuthorList::Read& read, TextView authors, TextView editors, OutputLines& out) {
    std::size_t from = out.text.size();
    long long handedOn = out.handedOn;
    AppendRead(u"AU ", read, authors, out);
    std::size_t to = out.text.size();
    AppendNames(u"BE ", editors, out);
    // The AU lines are copied unless a long group was handed on meanwhile.
    if (out.handedOn == handedOn) out.AppendAgain(from, to, u"AF ");
    else AppendRead(u"AF ", read, authors, out);
}

void Append(TextView authors, TextView editors, OutputLines& out) {
    Append(AuthorList::ReadList(authors, AuthorList::kMostNamesHeld, false), authors, editors, out);
}

}  // namespace ruvuvov1::AuthorLines
