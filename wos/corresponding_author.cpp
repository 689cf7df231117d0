#include "wos/corresponding_author.h"

#include "wos/address_form.h"

#include <algorithm>

namespace ruvuvov1::CorrespondingAuthor {

namespace {

bool IsSeparator(char16_t c) { return c == u' ' || c == u';' || c == u','; }

TextView TrimSeparators(TextView text) {
    std::size_t first = 0, last = text.size();
    while (first < last && IsSeparator(text[first])) ++first;
    while (last > first && IsSeparator(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// The text as a run of the record's author names, each maybe followed by
// separators («Deng, ZhenXu, Wei» → «Deng, Zhen», «Xu, Wei»); nothing when
// it is no such run.
std::vector<TextView> AsAuthorNames(TextView text, const AuthorList::Authors& authors) {
    constexpr std::size_t kLongestSearch = 4096;
    if (text.empty() || text.size() > kLongestSearch || authors.names.empty()) return {};
    // reach[i]: the name that ends a run of names at i (its index + 1), 0 when none does.
    std::vector<std::size_t> reach(text.size() + 1, 0), from(text.size() + 1, 0);
    std::vector<bool> reached(text.size() + 1, false);
    reached[0] = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!reached[i]) continue;
        std::size_t at = i;
        while (at < text.size() && IsSeparator(text[at])) ++at;
        for (std::size_t a = 0; a < authors.names.size(); ++a) {
            TextView name = authors.names[a];
            if (name.empty() || text.compare(at, name.size(), name) != 0) continue;
            std::size_t end = at + name.size();
            while (end < text.size() && IsSeparator(text[end])) ++end;
            if (!reached[end]) {
                reached[end] = true;
                reach[end] = a + 1;
                from[end] = i;
            }
        }
    }
    if (!reached[text.size()] || text.empty()) return {};
    std::vector<TextView> names;
    for (std::size_t end = text.size(); end > 0; end = from[end]) {
        if (reach[end] == 0) return {};
        names.push_back(authors.names[reach[end] - 1]);
    }
    std::reverse(names.begin(), names.end());
    return names;
}

void AddNames(TextView part, const AuthorList::Authors& authors, Parts& parts) {
    TextView text = TrimSeparators(part);
    if (text.empty()) return;
    std::vector<TextView> names = AsAuthorNames(text, authors);
    if (names.empty()) names.push_back(TrimSpaces(text));
    for (TextView name : names)
        if (std::find(parts.names.begin(), parts.names.end(), name) == parts.names.end()) parts.names.emplace_back(name);
}

// The addresses of one bracket: two mashed into one are cut at the "email"
// between them.
void AddEmails(TextView inside, Parts& parts) {
    std::vector<TextView> pieces;
    std::size_t from = 0;
    for (std::size_t at = inside.find(u"email"); at != TextView::npos; at = inside.find(u"email", at + 1)) {
        TextView before = inside.substr(from, at - from), after = inside.substr(at + 5);
        std::size_t next = after.find(u"email");
        if (before.find(u'@') != TextView::npos && after.substr(0, next).find(u'@') != TextView::npos) {
            pieces.push_back(before);
            from = at + 5;
        }
    }
    pieces.push_back(inside.substr(from));
    for (TextView piece : pieces) {
        TextView address = TrimSpaces(piece);
        if (!address.empty() && std::find(parts.emails.begin(), parts.emails.end(), address) == parts.emails.end())
            parts.emails.emplace_back(address);
    }
}

}  // namespace

Parts Split(TextView value, const AuthorList::Authors& authors) {
    Parts parts;
    std::size_t nameFrom = 0;
    std::size_t open = value.find(u'(');
    while (open != TextView::npos) {
        std::size_t next = value.find_first_of(u"()", open + 1);
        if (next == TextView::npos) break;
        if (value[next] == u'(') {  // only the innermost part counts
            open = next;
            continue;
        }
        TextView inside = value.substr(open + 1, next - open - 1);
        if (inside.find(u'@') != TextView::npos) {
            AddNames(value.substr(nameFrom, open - nameFrom), authors, parts);
            AddEmails(inside, parts);
            nameFrom = next + 1;
        }
        open = value.find(u'(', next + 1);
    }
    AddNames(value.substr(nameFrom), authors, parts);
    return parts;
}

void Append(TextView correspondingAuthor, TextView affiliation, const AuthorList::Authors& authors,
            const std::vector<AffiliationLinker::Affiliation>& affiliations, OutputLines& out) {
    Parts parts = Split(correspondingAuthor, authors);
    Text line;
    for (const Text& name : parts.names) {
        if (!line.empty()) line += u"; ";
        line += name;
        line += u" (corresponding author)";
        TextView place = TrimSpaces(affiliation);
        if (place.empty()) {
            auto author = std::find(authors.names.begin(), authors.names.end(), name);
            if (author != authors.names.end())
                if (const auto* own = AffiliationLinker::Find(
                        affiliations, authors.FirstNumber(static_cast<std::size_t>(author - authors.names.begin()))))
                    place = own->text;
        }
        if (!place.empty()) {
            line += u", ";
            line += AddressForm::Wos(place);
        }
    }
    if (!line.empty()) out.Add(u"RP ", line);
    if (!parts.emails.empty()) {
        Text emails;
        for (const Text& email : parts.emails) {
            if (!emails.empty()) emails += u"; ";
            emails += email;
        }
        out.Add(u"EM ", emails);
    }
}

}  // namespace ruvuvov1::CorrespondingAuthor
