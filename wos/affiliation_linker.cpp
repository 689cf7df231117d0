#include "wos/affiliation_linker.h"

#include "wos/address_form.h"
#include "wos/author_list.h"
#include "wos/wos_style.h"

#include <algorithm>
#include <unordered_set>

namespace ruvuvov1::AffiliationLinker {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The number of a marker "(n)" that `entry` begins with, and where its text begins.
bool MarkerAtStart(TextView entry, long long& number, std::size_t& textAt) {
    std::size_t i = entry.find_first_not_of(u' ');
    if (i == TextView::npos || entry[i] != u'(') return false;
    std::size_t j = i + 1;
    // Six digits are read at most, so the number can't overflow; a seventh stands where ")" must
    // be, and the entry counts as unmarked. "(12) Beijing" gives 12 and textAt 5.
    number = 0;
    while (j < entry.size() && IsDigit(entry[j]) && j - i <= 6) number = number * 10 + (entry[j++] - u'0');
    if (j == i + 1 || j >= entry.size() || entry[j] != u')') return false;
    textAt = j + 1;
    while (textAt < entry.size() && entry[textAt] == u' ') ++textAt;
    return true;
}

using Carried = AuthorList::Carried;

// Whether the C1 group stays within kLongestLinkedText, before any of it is
// written. Each affiliation takes at most its text, 8 units and the names
// of all who carry a number: where that bound is short, nothing is counted.
template <typename Carriers>
bool FitsTheLongestGroup(TextView affiliations, const std::vector<Carried>& byNumber, Carriers carriers) {
    std::size_t names = 0;
    for (const Carried& c : byNumber) names += c.nameSize + 2;
    constexpr std::size_t kFar = std::size_t{1} << 20;
    // Each affiliation has at least one unit of text, so there are no more of them than units,
    // which gives size * (names + 9) as the bound: 1000 units and 91 for names make 100,000. The
    // kFar limits keep the product from overflowing.
    if (affiliations.size() < kFar && names < kFar && affiliations.size() * (names + 9) <= kLongestLinkedText)
        return true;
    std::size_t total = 0;
    ForEachAffiliation(affiliations, [&](const Affiliation& a) {
        total += a.text.size() + 8;
        auto [first, last] = carriers(a.number);
        // Stops at the limit, so that many affiliations sharing many authors don't cost a full
        // count.
        for (auto it = first; it != last && total <= kLongestLinkedText; ++it)
            total += it->nameSize + 2;
        return total <= kLongestLinkedText;
    });
    return total <= kLongestLinkedText;
}

}  // namespace

void ForEachAffiliation(TextView affiliations, FunctionRef<bool(const Affiliation&)> visit) {
    std::size_t start = 0, end = 0;  // the current affiliation's text in `affiliations`
    long long number = 0;
    bool open = false, going = true;
    auto close = [&] {
        if (!open || !going) return;
        TextView text = TrimSpaces(affiliations.substr(start, end - start));
        if (HoldsLetterOrDigit(text)) going = visit({number, text});  // «(2) .» names no place
    };
    AuthorList::ForEachEntry(affiliations, [&](TextView entry) {
        if (!going) return;
        auto at = static_cast<std::size_t>(entry.data() - affiliations.data());
        long long marked = 0;
        std::size_t textAt = 0;
        if (MarkerAtStart(entry, marked, textAt)) {
            close();
            number = marked;
            start = at + textAt;
            open = true;
        } else if (!open) {
            number = 0;
            start = at;
            open = true;
        }
        end = at + entry.size();  // an entry without a marker goes on the affiliation before it ("Beijing; 100084, China")
    });
    close();
}

std::vector<Affiliation> Parse(TextView affiliations) {
    std::vector<Affiliation> found;
    ForEachAffiliation(affiliations, [&](const Affiliation& a) {
        found.push_back(a);
        return true;
    });
    return found;
}

std::optional<TextView> TextOf(TextView affiliations, long long number) {
    std::optional<TextView> text;
    // 0 stands for unmarked text, so it can't be looked up. Where a number occurs twice, the first
    // affiliation wins.
    if (number == 0) return text;
    ForEachAffiliation(affiliations, [&](const Affiliation& a) {
        if (a.number == number) text = a.text;
        return !text;
    });
    return text;
}

void AppendC3Line(TextView affiliations, OutputLines& out) {
    std::vector<NamedOrganisation> organisations;
    ForEachAffiliation(affiliations, [&](const Affiliation& a) {
        AddressForm::ForEachAddress(a.text, [&](TextView address) {
            if (std::optional<TextView> organisation = AddressForm::OrganisationOf(address))
                organisations.push_back({*organisation});
        });
        return true;
    });
    AppendC3Line(organisations, out);
}

namespace {

bool SameInAnyCase(TextView a, TextView b) {
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

}  // namespace

void AppendC3Line(const std::vector<NamedOrganisation>& organisations, OutputLines& out, C3Scratch* given) {
    C3Scratch own;
    C3Scratch& scratch = given ? *given : own;
    scratch.names.text.clear();
    scratch.ends.clear();
    for (const NamedOrganisation& organisation : organisations) {
        if (organisation.known && !organisation.known->c3.empty()) scratch.names.Append(organisation.known->c3);
        else AddressForm::AppendWosName(organisation.name, scratch.names);
        scratch.ends.push_back(scratch.names.text.size());
    }
    auto name = [&](std::size_t i) {
        std::size_t from = i == 0 ? 0 : scratch.ends[i - 1];
        return TextView(scratch.names.text).substr(from, scratch.ends[i] - from);
    };
    // Each once; most records name a few, and a record that names thousands is compared as EI spelt them.
    constexpr std::size_t kComparedAll = 256;
    std::unordered_set<TextView> seen;
    bool first = true;
    for (std::size_t i = 0; i < scratch.ends.size(); ++i) {
        TextView current = name(i);
        if (current.empty()) continue;
        bool before = false;
        if (scratch.ends.size() <= kComparedAll)
            for (std::size_t k = 0; k < i && !before; ++k) before = SameInAnyCase(name(k), current);
        else
            before = !seen.insert(current).second;
        if (before) continue;
        out.Begin(first ? u"C3 " : u"; ");
        out.Append(current);
        first = false;
    }
    if (!first) out.End();
}

bool AppendC1Lines(TextView authors, TextView affiliations, OutputLines& out) {
    if (affiliations.empty()) return true;
    std::vector<Carried> carried = AuthorList::CarriedNumbers(authors);
    return AppendC1Lines(authors, carried, affiliations, out);
}

bool AppendC1Lines(TextView authors, std::vector<Carried>& byNumber, TextView affiliations, OutputLines& out,
                   std::vector<NamedOrganisation>* organisations, Text* scratch, const WosStyle::Style* style) {
    if (affiliations.empty()) return true;
    // The authors of each number, in the authors' order (where their names stand), each once.
    std::sort(byNumber.begin(), byNumber.end(), [](const Carried& a, const Carried& b) {
        return a.number != b.number ? a.number < b.number : a.nameAt < b.nameAt;
    });
    byNumber.erase(std::unique(byNumber.begin(), byNumber.end(),
                               [](const Carried& a, const Carried& b) { return a.number == b.number && a.nameAt == b.nameAt; }),
                   byNumber.end());
    auto carriers = [&](long long number) {
        auto first = std::lower_bound(byNumber.begin(), byNumber.end(), number,
                                      [](const Carried& c, long long n) { return c.number < n; });
        auto last = first;
        while (number != 0 && last != byNumber.end() && last->number == number) ++last;
        return std::pair{first, last};
    };

    if (!FitsTheLongestGroup(affiliations, byNumber, carriers)) return false;

    bool firstLine = true;
    ForEachAffiliation(affiliations, [&](const Affiliation& a) {
        // An affiliation that holds two addresses gives a line for each, as WOS writes them.
        AddressForm::ForEachAddress(a.text, [&](TextView address) {
            out.Begin(firstLine ? u"C1 " : u"   ");
            firstLine = false;
            auto [first, last] = carriers(a.number);
            for (auto it = first; it != last; ++it) {
                out.Append(it == first ? u"[" : u"; ");
                out.Append(style ? WosStyle::AfOf(*style, it->NameIn(authors)) : it->NameIn(authors));
            }
            if (first != last) out.Append(u"] ");
            std::optional<TextView> organisation;
            const WosStyle::Organisation* known = nullptr;
            AddressForm::AppendWos(address, out, organisations ? &organisation : nullptr, scratch, style, &known);
            if (organisation) organisations->push_back({*organisation, known});
            out.End();
        }, scratch);
        return true;
    });
    return true;
}

}  // namespace ruvuvov1::AffiliationLinker
