#include "wos/author_lines.h"

#include "wos/wos_style.h"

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

void AppendInStyle(const AuthorList::Read& read, TextView authors, TextView editors, const WosStyle::Style& style,
                   OutputLines& out) {
    auto each = [&](TextView tag, auto form) {
        bool first = true;
        auto add = [&](TextView name) {
            if (name.empty()) return;
            out.Add(first ? tag : TextView(u"   "), form(name));
            first = false;
        };
        if (read.allNames) {
            for (TextView name : read.names) add(name);
        } else {
            AuthorList::ForEachEntry(authors, [&](TextView entry) { add(AuthorList::NameOf(entry)); });
        }
    };
    each(u"AU ", [&](TextView name) { return WosStyle::AuOf(style, name); });
    AppendNames(u"BE ", editors, out);
    each(u"AF ", [&](TextView name) { return Text(WosStyle::AfOf(style, name)); });
}

}  // namespace ruvuvov1::AuthorLines
