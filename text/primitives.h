// Text primitives shared by the record reader and both exports.
//
// Text is a sequence of UTF-16 code units. Positions are 1-based and a search
// that finds nothing gives 0, so that the cutting and gluing of field values
// reads like the rules it implements. Every operation accepts any argument:
// positions and counts outside the text give a defined result.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ruvuvov1 {

using Text = std::u16string;
using TextView = std::u16string_view;
using Pos = std::ptrdiff_t;

// Whether every unit is ASCII, and ASCII letters in the other case; others stay.
inline bool IsAscii(TextView text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}
inline char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
inline char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Smallest position of pattern in text; 0 when absent or when either is empty.
Pos Find(TextView text, TextView pattern);

// Largest position p of an occurrence that lies wholly inside the first
// `end` code units (p + length(pattern) - 1 <= end); 0 when there is none,
// also for an end below 1.
Pos FindLast(TextView text, TextView pattern, Pos end);

// Whether the units `inner` views lie within those `outer` views: the same
// memory, not equal text. Nothing lies within an empty view, nor is an empty one within.
inline bool LiesWithin(TextView outer, TextView inner) {
    std::less_equal<const char16_t*> notAfter;
    return !outer.empty() && !inner.empty() && notAfter(outer.data(), inner.data()) &&
           notAfter(inner.data() + inner.size(), outer.data() + outer.size());
}

// Views into `text`: the caller keeps `text` alive.
TextView LeftPart(TextView text, Pos count);
TextView RightPart(TextView text, Pos count);
// From position `start` on, at most `count` code units. A start below 1 counts
// from position 1 (the units before the text are nothing); a negative count
// gives the empty text.
TextView MidPart(TextView text, Pos start, Pos count);

// Every occurrence replaced, left to right without overlap; a replacement is
// never searched again. An empty pattern leaves the text as it is.
Text ReplaceAll(TextView text, TextView pattern, TextView replacement);
// Appends the result to `out` instead of returning it.
void AppendReplaced(Text& out, TextView text, TextView pattern, TextView replacement);

// Pieces between delimiters, as views into `text`. Empty text: no pieces.
// An empty delimiter gives the whole text as the one piece.
std::vector<TextView> SplitAll(TextView text, TextView delimiter);

// Without leading and trailing U+0020; other white space stays.
TextView TrimSpaces(TextView text);

// Whether the text holds a letter or a digit of any script: punctuation,
// signs and spaces alone («.», «—», «、») name nothing.
bool HoldsLetterOrDigit(TextView text);

// a-z to A-Z, other letters by Unicode's simple case mapping, one code point
// for one and so the same length.
Text UpperCase(TextView text);

// Unicode's full case folding, for comparing texts without regard to case.
Text FoldCase(TextView text);

// An optional sign, digits with an optional decimal point and fraction, an
// optional exponent; leading and trailing spaces are ignored. Values beyond
// the range of a double are not numbers, as they are not for the platform's
// own numeric conversion.
bool IsNumericText(TextView text);

// The number rounded to a whole number (halves away from zero), its absolute
// value padded with zeros to at least 8 digits, "-" before the last four, and
// a leading "-" for a negative result. Text that is not numeric is returned
// unchanged.
Text FormatIssn(TextView numericText);

// ASCII helpers for the code that builds markers and file names.
Text FromAscii(std::string_view ascii);
Text DecimalText(long long number);

}  // namespace ruvuvov1
