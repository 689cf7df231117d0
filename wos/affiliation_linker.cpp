#include "wos/affiliation_linker.h"

#include <unordered_map>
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
    for (std::size_t i = text.find(u'('); i != TextView::npos; i = text.find(u'(', i + 1))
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
    Text out;
    for (TextView piece : SplitAll(names, u";")) {
        Text name = WithoutMarkers(piece);
        TextView trimmed = TrimSpaces(name);
        if (trimmed.empty()) continue;
        if (!out.empty()) out += u"; ";
        out.append(trimmed);
    }
    return out;
}

Text LinkedText(TextView authors, TextView affiliations) {
    std::vector<Marker> inAffiliations = FindMarkers(affiliations);
    if (inAffiliations.empty()) return Text(affiliations);

    std::unordered_map<long long, std::vector<std::size_t>> authorPlaces;
    for (const Marker& m : FindMarkers(authors)) authorPlaces[m.number].push_back(m.at);

    // Numbering runs from 1 up to the first number the affiliations lack.
    std::unordered_map<long long, bool> inText;
    for (const Marker& m : inAffiliations) inText[m.number] = true;
    long long last = 0;
    while (inText.count(last + 1)) ++last;

    // Replacements hold no markers, so every marker to replace is one of the
    // affiliation text as it came.
    std::unordered_map<long long, Text> bracketed;
    Text out;
    out.reserve(affiliations.size() * 2);
    std::size_t from = 0;
    for (const Marker& m : inAffiliations) {
        if (m.number > last || m.at < from) continue;
        auto [entry, isNew] = bracketed.try_emplace(m.number);
        if (isNew) {
            auto places = authorPlaces.find(m.number);
            Text names = places == authorPlaces.end() ? Text() : NamesFor(authors, places->second, m.size);
            entry->second = u"[" + CleanNames(names) + u"]";
        }
        out.append(affiliations.substr(from, m.at - from));
        out.append(entry->second);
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
