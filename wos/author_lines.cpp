#include "wos/author_lines.h"

#include "text/scan.h"

#include <algorithm>
#include <vector>

namespace ruvuvov1::AuthorLines {

namespace {

constexpr int kMissesBeforeStop = 10;
constexpr long long kLargestMarker = 1'000'000'000'000LL;  // markers past this are never reached

Text Marker(long long number) { return u" (" + DecimalText(number) + u")"; }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A " (n)" marker in the author text: where it starts, its length and number.
struct Occurrence {
    std::size_t at, size;
    long long number;
};

// Every " (digits)" with a number written without leading zeros.
std::vector<Occurrence> FindMarkers(TextView text) {
    std::vector<Occurrence> found;
    for (std::size_t open = scan::FindUnit(text, u'('); open != TextView::npos; open = scan::FindUnit(text, u'(', open + 1)) {
        if (open == 0 || text[open - 1] != u' ') continue;
        std::size_t i = open - 1, j = open + 1;
        long long number = 0;
        while (j < text.size() && IsDigit(text[j]) && number <= kLargestMarker) number = number * 10 + (text[j++] - u'0');
        bool canonical = j > i + 2 && text[i + 2] != u'0';
        if (canonical && j < text.size() && text[j] == u')' && number <= kLargestMarker)
            found.push_back({i, j + 1 - i, number});
    }
    return found;
}

// Removing a marker joins the text before and after it. Where the text after
// it could complete a marker begun before it, or the text starts with a
// marker, later searches see text the one-pass removal would not.
bool OnePassIsExact(TextView text, const std::vector<Occurrence>& markers) {
    for (const Occurrence& m : markers) {
        if (m.at == 0) return false;
        std::size_t after = m.at + m.size;
        if (after < text.size() && (text[after] == u'(' || text[after] == u')' || IsDigit(text[after]))) return false;
    }
    return true;
}

void AppendGroup(const std::vector<TextView>& pieces, TextView cleaned, TextView tag, TextView zero,
                 OutputLines& out) {
    Text scratch;
    auto withoutZero = [&](TextView p) -> TextView {
        p = TrimSpaces(p);
        if (Find(p, zero) <= 1) return p;
        scratch = ReplaceAll(p, zero, u"");
        return TrimSpaces(scratch);
    };
    if (!pieces.empty()) {
        for (std::size_t i = 0; i < pieces.size(); ++i) out.Add(i == 0 ? tag : TextView(u"   "), withoutZero(pieces[i]));
    } else if (!cleaned.empty()) {
        if (Find(cleaned, zero) <= 1) {
            out.Add(tag, TrimSpaces(cleaned));
        } else {
            scratch = ReplaceAll(cleaned, zero, u"");
            out.Add(tag, TrimSpaces(scratch));
        }
    }
}

}  // namespace

Text RemoveMarkersOneByOne(TextView authors) {
    Text a(authors);
    int misses = 0;
    for (long long m = 1; misses < kMissesBeforeStop; ++m) {
        Text marker = Marker(m);
        if (Find(a, marker) > 1) a = ReplaceAll(a, marker, u"");
        else ++misses;
    }
    return a;
}

Text RemoveMarkers(TextView authors) {
    std::vector<Occurrence> markers = FindMarkers(authors);
    if (markers.empty()) return Text(authors);
    if (!OnePassIsExact(authors, markers)) return RemoveMarkersOneByOne(authors);

    std::vector<long long> present;
    present.reserve(markers.size());
    for (const Occurrence& m : markers) present.push_back(m.number);
    std::sort(present.begin(), present.end());
    long long reached = 0;  // numbers 1..reached-1 were tried
    int misses = 0;
    for (long long m = 1; misses < kMissesBeforeStop; ++m, reached = m)
        if (!std::binary_search(present.begin(), present.end(), m)) ++misses;

    Text out;
    out.reserve(authors.size());
    std::size_t from = 0;
    for (const Occurrence& m : markers) {
        if (m.number >= reached) continue;
        out.append(authors.substr(from, m.at - from));
        from = m.at + m.size;
    }
    out.append(authors.substr(from));
    return out;
}

void Append(TextView authors, OutputLines& out) {
    Text cleaned = RemoveMarkers(authors);
    std::vector<TextView> pieces;
    if (Find(cleaned, u"; ") > 1) pieces = SplitAll(cleaned, u"; ");
    AppendGroup(pieces, cleaned, u"AU ", u" (0)", out);
    AppendGroup(pieces, cleaned, u"AF ", u"(0)", out);
}

}  // namespace ruvuvov1::AuthorLines
