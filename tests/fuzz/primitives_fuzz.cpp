// The text primitives on arbitrary texts, positions and counts.
#include "text/primitives.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace ruvuvov1;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    std::int16_t numbers[4];
    std::memcpy(numbers, data, sizeof numbers);
    data += 8;
    size -= 8;
    // An odd last byte is dropped: 13 input bytes leave 5 after the numbers, which make 2 code
    // units.
    Text all(size / 2, u'\0');
    std::memcpy(all.data(), data, all.size() * 2);
    // The text and the pattern are separated by the first U+0000.
    std::size_t cut = all.find(u'\0');
    // Without a U+0000, cut is npos: text takes everything and the pattern is empty.
    TextView text = TextView(all).substr(0, cut);
    TextView pattern = cut == Text::npos ? TextView() : TextView(all).substr(cut + 1);
    Pos a = numbers[0], b = numbers[1];

    Pos found = Find(text, pattern);
    std::size_t expected = text.empty() || pattern.empty() ? TextView::npos : text.find(pattern);
    // Positions count from 1 and 0 means not found: "c" in "abc" gives 3. An empty pattern must
    // give 0, although std's find would report a match at index 0.
    if (found != (expected == TextView::npos ? 0 : static_cast<Pos>(expected) + 1)) __builtin_trap();
    Pos last = FindLast(text, pattern, a);
    // A match must end at or before position a: one at 3 with two characters needs a to be at
    // least 4.
    if (last > 0 && last + static_cast<Pos>(pattern.size()) - 1 > a) __builtin_trap();
    if (LeftPart(text, a).size() > text.size() || RightPart(text, a).size() > text.size()) __builtin_trap();
    // A negative count must give an empty part; cast directly, it would become a huge limit.
    if (MidPart(text, a, b).size() > static_cast<std::size_t>(b < 0 ? 0 : b)) __builtin_trap();
    Text replaced = ReplaceAll(text, pattern, u"<>");
    auto pieces = SplitAll(text, pattern);
    if (!pattern.empty() && !text.empty() && pieces.empty()) __builtin_trap();
    TrimSpaces(text);
    if (UpperCase(text).size() != text.size()) __builtin_trap();
    if (IsNumericText(text)) {
        Text issn = FormatIssn(text);
        if (issn.find(u'-') == Text::npos) __builtin_trap();
    }
    return 0;
}
