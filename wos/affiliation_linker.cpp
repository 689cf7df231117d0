#include "wos/affiliation_linker.h"

#include "wos/address_form.h"

#include <algorithm>

namespace ruvuvov1::AffiliationLinker {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The number of a marker "(n)" that `entry` begins with, and where its text begins.
bool MarkerAtStart(TextView entry, long long& number, std::size_t& textAt) {
    std::size_t i = entry.find_first_not_of(u' ');
    if (i == TextView::npos || entry[i] != u'(') return false;
    std::size_t j = i + 1;
    number = 0;
    while (j < entry.size() && IsDigit(entry[j]) && j - i <= 6) number = number * 10 + (entry[j++] - u'0');
    if (j == i + 1 || j >= entry.size() || entry[j] != u')') return false;
    textAt = j + 1;
    while (textAt < entry.size() && entry[textAt] == u' ') ++textAt;
    return true;
}

}  // namespace

std::vector<Affiliation> Parse(TextView affiliations) {
    std::vector<Affiliation> found;
    std::size_t start = 0, end = 0;  // the current affiliation's text in `affiliations`
    bool open = false;
    auto close = [&] {
        if (open) found.back().text = TrimSpaces(affiliations.substr(start, end - start));
    };
    for (TextView entry : AuthorList::Entries(affiliations)) {
        auto at = static_cast<std::size_t>(entry.data() - affiliations.data());
        long long number = 0;
        std::size_t textAt = 0;
        if (MarkerAtStart(entry, number, textAt)) {
            close();
            found.push_back({number, {}});
            start = at + textAt;
            open = true;
        } else if (!open) {
            found.push_back({0, {}});
            start = at;
            open = true;
        }
        end = at + entry.size();  // an entry without a marker goes on the affiliation before it ("Beijing; 100084, China")
    }
    close();
    std::erase_if(found, [](const Affiliation& a) { return a.text.empty(); });
    return found;
}

const Affiliation* Find(const std::vector<Affiliation>& affiliations, long long number) {
    for (const Affiliation& a : affiliations)
        if (a.number == number && number != 0) return &a;
    return nullptr;
}

std::optional<std::vector<Text>> LinkedAddresses(const AuthorList::Authors& authors,
                                                 const std::vector<Affiliation>& affiliations) {
    // The authors of each number, in the authors' order, each once.
    std::vector<AuthorList::Authors::Carried> byNumber = authors.carried;
    std::stable_sort(byNumber.begin(), byNumber.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    byNumber.erase(std::unique(byNumber.begin(), byNumber.end(),
                               [](const auto& a, const auto& b) { return a.number == b.number && a.author == b.author; }),
                   byNumber.end());

    std::vector<Text> lines;
    std::size_t total = 0;
    for (const Affiliation& affiliation : affiliations) {
        Text line;
        auto first = std::lower_bound(byNumber.begin(), byNumber.end(), affiliation.number,
                                      [](const auto& c, long long n) { return c.number < n; });
        for (auto it = first; affiliation.number != 0 && it != byNumber.end() && it->number == affiliation.number; ++it) {
            line += it == first ? u"[" : u"; ";
            line += authors.names[it->author];
            if (total + line.size() > kLongestLinkedText) return std::nullopt;
        }
        if (!line.empty()) line += u"] ";
        line += AddressForm::Wos(affiliation.text);
        total += line.size();
        if (total > kLongestLinkedText) return std::nullopt;
        lines.push_back(std::move(line));
    }
    return lines;
}

void AppendC1Lines(const std::vector<Text>& addresses, OutputLines& out) {
    for (std::size_t i = 0; i < addresses.size(); ++i) out.Add(i == 0 ? u"C1 " : u"   ", addresses[i]);
}

}  // namespace ruvuvov1::AffiliationLinker
