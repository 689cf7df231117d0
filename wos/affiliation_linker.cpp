#include "wos/affiliation_linker.h"

#include "text/scan.h"

#include <algorithm>
#include <vector>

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

// The names that carry marker number n, gathered as the author text is walked
// forward from one occurrence of the marker to the next. `places` are the
// starts of "(n)" in the author text, ascending.
Text NamesFor(TextView authors, const std::vector<std::size_t>& places, std::size_t markerSize) {
    Text names;
    std::size_t start = 0;  // the part of the author text still to be searched begins here
    for (std::size_t place : places) {
        if (place < start) continue;
        TextView au = authors.substr(start);
        Pos pos = static_cast<Pos>(place - start) + 1;
        if (pos <= 1) break;  // a marker at the very start ends the search
        // The marker belongs to the first author of `au` when the first " ("
        // of `au` is the one just before it.
        bool firstAuthor = Find(LeftPart(au, pos), u" (") == pos - 1;
        Pos nameStart = 1;
        if (!firstAuthor) {
            Pos previous = FindLast(au, u"); ", pos - 2);
            if (previous > 0) nameStart = previous + 3;
        }
        if (!names.empty()) names += u"; ";
        names.append(MidPart(au, nameStart, pos - nameStart));
        Pos rest = static_cast<Pos>(au.size()) - pos - static_cast<Pos>(markerSize);
        if (rest - 2 <= 0) break;
        start += static_cast<std::size_t>(pos - 1) + markerSize + 2;
    }
    return names;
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

}  // namespace

Text CleanNames(TextView names) {
    Text out, name;
    for (TextView piece : SplitAll(names, u";")) {
        TextView unmarked = piece;
        if (piece.find(u')') != TextView::npos) {
            name = WithoutMarkers(piece);
            unmarked = name;
        }
        TextView trimmed = TrimSpaces(unmarked);
        if (trimmed.empty()) continue;
        if (!out.empty()) out += u"; ";
        out.append(trimmed);
    }
    return out;
}

std::optional<Text> LinkedText(TextView authors, TextView affiliations) {
    std::vector<Marker> inAffiliations = FindMarkers(affiliations);
    if (inAffiliations.empty()) return Text(affiliations);

    // Numbering runs from 1 up to the first number the affiliations lack.
    std::vector<long long> numbers;
    numbers.reserve(inAffiliations.size());
    for (const Marker& m : inAffiliations) numbers.push_back(m.number);
    std::sort(numbers.begin(), numbers.end());
    long long last = 0;
    for (long long n : numbers)
        if (n == last + 1) ++last;
        else if (n > last + 1) break;
    if (last == 0) return Text(affiliations);

    // The author markers by number, each number's places in text order.
    std::vector<Marker> inAuthors = FindMarkers(authors);
    std::stable_sort(inAuthors.begin(), inAuthors.end(),
                     [](const Marker& a, const Marker& b) { return a.number < b.number; });
    auto namesFor = [&](long long number, std::size_t markerSize) {
        auto [first, end] = std::equal_range(inAuthors.begin(), inAuthors.end(), Marker{0, 0, number},
                                             [](const Marker& a, const Marker& b) { return a.number < b.number; });
        std::vector<std::size_t> places;
        for (auto it = first; it != end; ++it) places.push_back(it->at);
        return Text(u"[") + CleanNames(NamesFor(authors, places, markerSize)) + u"]";
    };

    // Replacements hold no markers, so every marker to replace is one of the
    // affiliation text as it came.
    std::vector<std::pair<long long, Text>> bracketed;  // by number, as first met
    Text out;
    out.reserve(affiliations.size() * 2);
    std::size_t from = 0;
    for (const Marker& m : inAffiliations) {
        if (m.number > last) continue;
        auto known = std::find_if(bracketed.begin(), bracketed.end(), [&](const auto& b) { return b.first == m.number; });
        if (known == bracketed.end()) {
            bracketed.emplace_back(m.number, namesFor(m.number, m.size));
            known = bracketed.end() - 1;
        }
        if (out.size() + (m.at - from) + known->second.size() > kLongestLinkedText) return std::nullopt;
        out.append(affiliations.substr(from, m.at - from));
        out.append(known->second);
        from = m.at + m.size;
    }
    out.append(affiliations.substr(from));
    return out;
}

void AppendC1Lines(TextView linked, OutputLines& out) {
    if (Find(linked, u"; [") > 1) {
        std::vector<TextView> pieces = SplitAll(linked, u"; [");
        out.Add(u"C1 ", pieces[0]);
        for (std::size_t i = 1; i < pieces.size(); ++i) out.Add(u"   [", pieces[i]);
    } else if (!linked.empty()) {
        out.Add(u"C1 ", linked);
    }
}

}  // namespace ruvuvov1::AffiliationLinker
