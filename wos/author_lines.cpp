#include "wos/author_lines.h"

#include "wos/wos_style.h"

namespace ruvuvov1::AuthorLines {

namespace {

// Each name of the list under `tag` in `form`: the names as the list was
// read, or from the list itself where it held more.
template <typename Form>
void AppendRead(TextView tag, const AuthorList::Read& read, TextView authors, OutputLines& out, Form form) {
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
}

TextView AsItStands(TextView name) { return name; }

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
    AppendRead(u"AU ", read, authors, out, AsItStands);
    std::size_t to = out.text.size();
    AppendNames(u"BE ", editors, out);
    // The AU lines are copied unless a long group was handed on meanwhile.
    if (out.handedOn == handedOn) out.AppendAgain(from, to, u"AF ");
    else AppendRead(u"AF ", read, authors, out, AsItStands);
}

void Append(TextView authors, TextView editors, OutputLines& out) {
    Append(AuthorList::ReadList(authors, AuthorList::kMostNamesHeld, false), authors, editors, out);
}

void AppendInStyle(const AuthorList::Read& read, TextView authors, TextView editors, const WosStyle::Style& style,
                   OutputLines& out) {
    AppendRead(u"AU ", read, authors, out, [&](TextView name) { return WosStyle::AuOf(style, name); });
    AppendNames(u"BE ", editors, out);
    AppendRead(u"AF ", read, authors, out, [&](TextView name) { return WosStyle::AfOf(style, name); });
}

}  // namespace ruvuvov1::AuthorLines
