#include "wos/affiliation_linker.h"

#include "text/scan.h"

#include <algorithm>

namespace ruvuvov1::AffiliationLinker {

namespace {

constexpr long long kLargestMarker = 1'000'000'000'000LL;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A "(digits)" marker without leading zeros at `at`, its length and number.
struct Marker {
    std::size_t at = 0, size = 0;
    long long number = 0;
};

// The marker that starts at text[i], if one does.
bool MarkerAt(TextView text, std::size_t i, Marker& marker) {
    if (text[i] != u'(' || i + 2 >= text.size() || !IsDigit(text[i + 1]) || text[i + 1] == u'0') return false;
    std::size_t j = i + 1;
    long long number = 0;
    while (j < text.size() && IsDigit(text[j])) {
        if (number > kLargestMarker) return false;
        number = number * 10 + (text[j++] - u'0');
    }
    if (j >= text.size() || text[j] != u')') return false;
    marker = {i, j + 1 - i, number};
    return true;
}

std::vector<Marker> FindMarkers(TextView text) {
    std::vector<Marker> found;
    Marker m;
    for (std::size_t i = scan::FindUnit(text, u'('); i != TextView::npos; i = scan::FindUnit(text, u'(', i + 1))
        if (MarkerAt(text, i, m)) found.push_back(m);
    return found;
}

// The text without any "(digits)" marker, also none that removing another
// would bring together.
Text WithoutMarkers(TextView text) {
    Text out;
    out.reserve(text.size());
    for (char16_t c : text) {
        out.push_back(c);
        if (c != u')') continue;
        std::size_t close = out.size() - 1, digits = close;
        while (digits > 0 && IsDigit(out[digits - 1])) --digits;
        if (digits < close && digits > 0 && out[digits - 1] == u'(') out.erase(digits - 1);
    }
    return out;
}

// The highest n such that the affiliation text holds every marker 1..n.
long long LastNumber(const std::vector<Marker>& markers) {
    std::vector<long long> numbers;
    numbers.reserve(markers.size());
    for (const Marker& m : markers) numbers.push_back(m.number);
    std::sort(numbers.begin(), numbers.end());
    long long last = 0;
    for (long long n : numbers) {
        if (n == last + 1) ++last;
        else if (n > last + 1) break;
    }
    return last;
}

// For each marker number up to `last`, the bracketed names of the author
// entries (the parts of the author text between ";") that carry it.
std::vector<Text> BracketsByNumber(TextView authors, long long last) {
    std::vector<std::pair<long long, std::size_t>> carried;  // (number, entry)
    std::vector<Text> names;
    for (TextView entry : SplitAll(authors, u";")) {
        std::vector<Marker> markers = FindMarkers(entry);
        bool carries = false;
        for (const Marker& m : markers) carries = carries || m.number <= last;
        if (!carries) continue;
        Text name = CleanName(entry);
        if (name.empty()) continue;
        for (const Marker& m : markers)
            if (m.number <= last) carried.emplace_back(m.number, names.size());
        names.push_back(std::move(name));
    }
    std::sort(carried.begin(), carried.end());
    carried.erase(std::unique(carried.begin(), carried.end()), carried.end());

    std::vector<Text> brackets(static_cast<std::size_t>(last) + 1);
    for (std::size_t i = 0; i < carried.size(); ++i) {
        Text& bracket = brackets[static_cast<std::size_t>(carried[i].first)];
        bracket += bracket.empty() ? u"[" : u"; ";
        bracket += names[carried[i].second];
        if (i + 1 == carried.size() || carried[i + 1].first != carried[i].first) bracket += u"]";
    }
    return brackets;
}

bool FollowsSeparator(TextView text, const Marker& m) {
    return m.at >= 3 && text[m.at - 2] == u';' && text[m.at - 1] == u' ';
}

}  // namespace

Text CleanName(TextView entry) {
    if (entry.find(u')') == TextView::npos) return Text(TrimSpaces(entry));
    Text unmarked = WithoutMarkers(entry);
    return Text(TrimSpaces(unmarked));
}

std::optional<std::vector<Text>> LinkedAddresses(TextView authors, TextView affiliations) {
    if (affiliations.empty()) return std::vector<Text>{};
    std::vector<Marker> markers = FindMarkers(affiliations);
    long long last = LastNumber(markers);
    if (last == 0) return std::vector<Text>{Text(affiliations)};
    std::vector<Text> brackets = BracketsByNumber(authors, last);

    std::vector<Text> addresses(1);
    std::size_t from = 0, total = 0;
    for (const Marker& m : markers) {
        if (m.number > last) continue;
        TextView before = affiliations.substr(from, m.at - from);
        if (FollowsSeparator(affiliations, m)) {
            addresses.back().append(before.substr(0, before.size() - 2));
            addresses.emplace_back();
        } else {
            addresses.back().append(before);
        }
        const Text& bracket = brackets[static_cast<std::size_t>(m.number)];
        total += before.size() + bracket.size();
        if (total > kLongestLinkedText) return std::nullopt;
        addresses.back().append(bracket);
        from = m.at + m.size;
        // A marker that no author carries goes with the spaces behind it.
        if (bracket.empty())
            while (from < affiliations.size() && affiliations[from] == u' ') ++from;
    }
    addresses.back().append(affiliations.substr(from));
    std::erase_if(addresses, [](const Text& address) { return address.empty(); });
    return addresses;
}

void AppendC1Lines(const std::vector<Text>& addresses, OutputLines& out) {
    for (std::size_t i = 0; i < addresses.size(); ++i) out.Add(i == 0 ? u"C1 " : u"   ", addresses[i]);
}

}  // namespace ruvuvov1::AffiliationLinker
