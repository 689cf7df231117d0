#include "wos/corresponding_author.h"

#include "wos/address_form.h"
#include "wos/affiliation_linker.h"
#include "wos/author_list.h"
#include "wos/wos_style.h"

#include <algorithm>

namespace ruvuvov1::CorrespondingAuthor {

namespace {

// Past this, a value is no export's: it is written as it stands.
constexpr std::size_t kLongestValue = 1 << 16;

bool IsSeparator(char16_t c) { return c == u' ' || c == u';' || c == u','; }

// A ";" that ends a reference left as written («Zed &2158;») is the name's own.
TextView TrimSeparators(TextView text) {
    std::size_t first = 0, last = text.size();
    while (first < last && IsSeparator(text[first])) ++first;
    while (last > first && IsSeparator(text[last - 1]) &&
           !(text[last - 1] == u';' && AuthorList::EndsCharacterReference(text, last - 1)))
        --last;
    return text.substr(first, last - first);
}

// An affiliation of punctuation alone («Corr. author affiliation:.», «—») is none.
bool NamesAPlace(TextView place) { return HoldsLetterOrDigit(place); }

// An address's organisation in its WOS form, in `out`; false where it names none.
bool OrganisationNameOf(TextView address, OutputLines& out, Text& scratch) {
    out.text.clear();
    std::optional<TextView> organisation = AddressForm::OrganisationOf(address, &scratch);
    if (organisation) AddressForm::AppendWosName(*organisation, out);
    return organisation.has_value();
}

bool SameInAnyCase(TextView a, TextView b) {
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

// Whether `place` names an organisation, and the addresses `numbers` stand
// for name others, none of them that one.
bool NamesAnotherOrganisation(TextView place, TextView affiliations, const std::vector<long long>& numbers,
                              Scratch& scratch) {
    OutputLines &placed = scratch.placed, &own = scratch.own;
    if (!OrganisationNameOf(place, placed, scratch.address)) return false;
    bool named = false, same = false;
    for (long long number : numbers) {
        std::optional<TextView> text = AffiliationLinker::TextOf(affiliations, number);
        if (!text) continue;
        AddressForm::ForEachAddress(*text, [&](TextView address) {
            if (!OrganisationNameOf(address, own, scratch.address)) return;
            named = true;
            same = same || SameInAnyCase(own.text, placed.text);
        }, &scratch.address);
    }
    return named && !same;
}

// The text as a run of the record's author names, each maybe followed by
// separators («Deng, ZhenXu, Wei» → «Deng, Zhen», «Xu, Wei»); nothing when
// it is no such run.
void AsAuthorNames(TextView text, const std::vector<TextView>& authors, Scratch& scratch) {
    std::vector<TextView>& names = scratch.names;
    names.clear();
    constexpr std::size_t kLongestSearch = 4096;
    // Leaving `names` empty makes SplitInto keep the whole text as one name. The limit on length
    // matters because the search below may try every author at every reached position.
    if (text.empty() || text.size() > kLongestSearch || authors.empty()) return;
    // Mostly the text is one author's name: the run of one name the search would find first.
    for (TextView name : authors)
        if (name == text) {
            names.push_back(name);
            return;
        }
    // reach[i]: the name that ends a run of names at i (its index + 1), 0 when none does.
    std::vector<std::size_t>& reach = scratch.reach;
    std::vector<std::size_t>& from = scratch.from;
    std::vector<bool>& reached = scratch.reached;
    reach.assign(text.size() + 1, 0);
    from.assign(text.size() + 1, 0);
    reached.assign(text.size() + 1, false);
    reached[0] = true;
    // Every position where a run can end is followed, not just the longest match. With the authors
    // «Li, Wei», «Li, Weiming» and «Xu, Wei», the text «Li, WeimingXu, Wei» reaches 7 and 11 from
    // 0; nothing continues at 7, but «Xu, Wei» leads from 11 to the end at 18.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!reached[i]) continue;
        std::size_t at = i;
        while (at < text.size() && IsSeparator(text[at])) ++at;
        for (std::size_t a = 0; a < authors.size(); ++a) {
            TextView name = authors[a];
            if (name.empty() || text.compare(at, name.size(), name) != 0) continue;
            std::size_t end = at + name.size();
            while (end < text.size() && IsSeparator(text[end])) ++end;
            // The first way found to reach a position is kept, so where several runs fit, the
            // earlier start and then the earlier author in the list decide.
            if (!reached[end]) {
                reached[end] = true;
                reach[end] = a + 1;
                from[end] = i;
            }
        }
    }
    if (!reached[text.size()]) return;
    // The run is read backwards from the end and turned round afterwards. Each from[end] is
    // smaller than end, as a name is never empty, so the walk stops at 0.
    for (std::size_t end = text.size(); end > 0; end = from[end]) {
        if (reach[end] == 0) {
            names.clear();
            return;
        }
        names.push_back(authors[reach[end] - 1]);
    }
    std::reverse(names.begin(), names.end());
}

// Walks the value: its names parts, and the e-mail addresses of its brackets
// (two mashed into one cut at the "email" between them).
template <typename NamesPart, typename Email>
void Walk(TextView value, NamesPart namesPart, Email email) {
    auto emails = [&](TextView inside) {
        std::size_t from = 0;
        for (std::size_t at = inside.find(u"email"); at != TextView::npos; at = inside.find(u"email", at + 1)) {
            TextView before = inside.substr(from, at - from), after = inside.substr(at + 5);
            std::size_t next = after.find(u"email");
            if (before.find(u'@') != TextView::npos && after.substr(0, next).find(u'@') != TextView::npos) {
                if (TextView address = TrimSpaces(before); !address.empty()) email(address);
                from = at + 5;
            }
        }
        if (TextView address = TrimSpaces(inside.substr(from)); !address.empty()) email(address);
    };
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
            namesPart(value.substr(nameFrom, open - nameFrom));
            emails(inside);
            nameFrom = next + 1;
        }
        open = value.find(u'(', next + 1);
    }
    namesPart(value.substr(nameFrom));
}

template <typename List, typename Item>
void AddOnce(List& list, Item item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}


// Split() into the scratch's parts.
void SplitInto(TextView value, const std::vector<TextView>& authors, Scratch& scratch) {
    Parts& parts = scratch.parts;
    parts.names.clear();
    parts.emails.clear();
    Walk(
        value,
        [&](TextView part) {
            TextView text = TrimSeparators(part);
            if (text.empty()) return;
            AsAuthorNames(text, authors, scratch);
            if (scratch.names.empty()) scratch.names.push_back(TrimSpaces(text));
            for (TextView name : scratch.names) AddOnce(parts.names, name);
        },
        [&](TextView email) { AddOnce(parts.emails, email); });
}

}  // namespace

Parts Split(TextView value, const std::vector<TextView>& authors) {
    Scratch scratch;
    SplitInto(value, authors, scratch);
    return scratch.parts;
}

void Append(TextView correspondingAuthor, TextView affiliation, TextView authors, TextView affiliations,
            OutputLines& out) {
    std::vector<TextView> names = AuthorList::ReadList(authors, AuthorList::kMostNamesHeld, false).names;
    Append(correspondingAuthor, affiliation, authors, names, affiliations, out);
}

void Append(TextView correspondingAuthor, TextView affiliation, TextView authors,
            const std::vector<TextView>& authorNames, TextView affiliations, OutputLines& out, Scratch* given,
            const WosStyle::Style* style) {
    Scratch own;
    Scratch& scratch = given ? *given : own;
    TextView place = NamesAPlace(affiliation) ? TrimSpaces(affiliation) : TextView();
    // `several`: more corresponding authors than one share the affiliation.
    auto appendName = [&](bool first, TextView name, bool several) {
        out.Append(first ? TextView() : TextView(u"; "));
        if (style) out.Append(WosStyle::AuOf(*style, name));
        else out.Append(name);
        out.Append(u" (corresponding author)");
        // The corresponding authors' affiliation, one for them all, unless it
        // names another organisation than every address of this author's own
        // does: then the author's own first address.
        std::optional<TextView> at = std::optional<TextView>(place);
        if (place.empty() || several) {
            AuthorList::NumbersOf(authors, name, scratch.numbers);
            std::optional<TextView> own =
                scratch.numbers.empty() ? std::nullopt : AffiliationLinker::TextOf(affiliations, scratch.numbers.front());
            if (place.empty() || (own && NamesAnotherOrganisation(place, affiliations, scratch.numbers, scratch))) at = own;
        }
        if (at && NamesAPlace(*at)) {
            out.Append(u", ");
            AddressForm::AppendWos(*at, out, nullptr, &scratch.address, style);
        }
    };
    if (correspondingAuthor.size() > kLongestValue) {  // as it stands, in pieces
        bool first = true;
        Walk(correspondingAuthor, [&](TextView part) {
            TextView name = TrimSeparators(part);
            if (name.empty()) return;
            if (first) out.Begin(u"RP ");
            appendName(first, name, false);
            first = false;
        }, [](TextView) {});
        if (!first) out.End();
        first = true;
        Walk(correspondingAuthor, [](TextView) {}, [&](TextView email) {
            if (first) out.Begin(u"EM ");
            else out.Append(u"; ");
            out.Append(email);
            first = false;
        });
        if (!first) out.End();
        return;
    }
    SplitInto(correspondingAuthor, authorNames, scratch);
    const Parts& parts = scratch.parts;
    if (!parts.names.empty()) {
        out.Begin(u"RP ");
        for (std::size_t i = 0; i < parts.names.size(); ++i) appendName(i == 0, parts.names[i], parts.names.size() > 1);
        out.End();
    }
    if (!parts.emails.empty()) {
        out.Begin(u"EM ");
        for (std::size_t i = 0; i < parts.emails.size(); ++i) {
            if (i > 0) out.Append(u"; ");
            out.Append(parts.emails[i]);
        }
        out.End();
    }
}

}  // namespace ruvuvov1::CorrespondingAuthor
