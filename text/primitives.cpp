#include "text/primitives.h"

#include "text/scan.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace ruvuvov1 {

namespace {

// Signed, so that it can be compared with counts and positions that may be negative.
Pos Length(TextView text) { return static_cast<Pos>(text.size()); }

// Full-width and other Unicode digits are refused, which keeps the later narrowing to `char`
// lossless.
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The parts of a numeric text; `valid` is false when the text is not of the
// form the primitives accept.
struct NumberParts {
    bool valid = false;
    bool negative = false;
    std::string digits;      // integer and fraction digits, as written
    // For "12.5E1" the digits are "125" and this is 2 + 1 = 3, so the value is 125; it may be
    // negative or exceed the digit count.
    long long pointAt = 0;   // number of digits of `digits` before the decimal point,
                             // after applying the exponent
};

constexpr long long kExponentCap = 1'000'000;  // far past any double; avoids overflow

NumberParts ParseNumber(TextView text) {
    NumberParts parts;
    TextView t = TrimSpaces(text);
    std::size_t i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        parts.negative = t[i] == u'-';
        ++i;
    }
    std::size_t intDigits = 0, fracDigits = 0;
    for (; i < t.size() && IsAsciiDigit(t[i]); ++i, ++intDigits) parts.digits.push_back(static_cast<char>(t[i]));
    if (i < t.size() && t[i] == u'.') {
        ++i;
        for (; i < t.size() && IsAsciiDigit(t[i]); ++i, ++fracDigits) parts.digits.push_back(static_cast<char>(t[i]));
    }
    // A sign or a point alone is no number, but "5." and ".5" are. Past this check `digits` holds
    // at least one character, which RoundedDigits relies on when it reads `d[0]`.
    if (intDigits + fracDigits == 0) return parts;
    long long exponent = 0;
    if (i < t.size() && (t[i] == u'E' || t[i] == u'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
            negativeExponent = t[i] == u'-';
            ++i;
        }
        std::size_t expDigits = 0;
        for (; i < t.size() && IsAsciiDigit(t[i]); ++i, ++expDigits)
            exponent = std::min(kExponentCap, exponent * 10 + (t[i] - u'0'));
        // An exponent mark needs digits after it, so "1E" and "1E+" stay invalid.
        if (expDigits == 0) return parts;
        if (negativeExponent) exponent = -exponent;
    }
    // Anything left over, such as a letter, an inner space or a tab, makes the whole text invalid.
    if (i != t.size()) return parts;
    parts.pointAt = static_cast<long long>(intDigits) + exponent;
    parts.valid = true;
    return parts;
}

// True when the value's magnitude fits in a double.
bool FitsDouble(const NumberParts& parts) {
    auto first = parts.digits.find_first_not_of('0');
    if (first == std::string::npos) return true;
    long long magnitude = parts.pointAt - static_cast<long long>(first);  // digits before the point
    if (magnitude < 309) return true;
    if (magnitude > 309) return false;
    // 309 digits before the point: the value rounds to the largest double
    // below 2^1024 - 2^970, halfway to the next power of two, and overflows from it on.
    constexpr std::string_view kOverflowsFrom =
        "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286"
        "416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571"
        "366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792";
    std::string digits = parts.digits.substr(first);
    digits.resize(std::max(digits.size(), kOverflowsFrom.size()), '0');
    return std::string_view(digits).substr(0, kOverflowsFrom.size()) < kOverflowsFrom;
}

// The rounded absolute value as decimal digits without leading zeros ("0" for zero).
std::string RoundedDigits(const NumberParts& parts) {
    const std::string& d = parts.digits;
    const long long size = static_cast<long long>(d.size());
    std::string whole;
    bool roundUp = false;
    if (parts.pointAt <= 0) {
        // With pointAt 0 the first digit is the tenths, so ".5" rounds up to 1; with a negative
        // pointAt the value is below 0.1 and rounds to 0.
        roundUp = parts.pointAt == 0 && d[0] >= '5';
    } else if (parts.pointAt >= size) {
        whole = d;
        whole.append(static_cast<std::size_t>(parts.pointAt - size), '0');
    } else {
        whole = d.substr(0, static_cast<std::size_t>(parts.pointAt));
        roundUp = d[static_cast<std::size_t>(parts.pointAt)] >= '5';
    }
    if (roundUp) {
        // The carry runs left over nines: "99.5" has whole "99", which becomes "00" and then
        // "100". An empty whole part becomes "1".
        std::size_t i = whole.size();
        while (i > 0 && whole[i - 1] == '9') whole[--i] = '0';
        if (i == 0) whole.insert(whole.begin(), '1');
        else ++whole[i - 1];
    }
    // When there are only zeros the search gives npos, and the minimum turns that into erasing
    // everything.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    return whole.empty() ? std::string("0") : whole;
}

}  // namespace

Pos Find(TextView text, TextView pattern) {
    // The empty pattern must be caught here, because scan::FindText reports it as found at the
    // start.
    if (text.empty() || pattern.empty()) return 0;
    auto at = scan::FindText(text, pattern);
    return at == TextView::npos ? 0 : static_cast<Pos>(at) + 1;
}

Pos FindLast(TextView text, TextView pattern, Pos end) {
    if (end < 1 || pattern.empty()) return 0;
    // Cutting the text first keeps a match from reaching past `end`: "ab" in "abab" with end 3 is
    // sought in "aba" and gives 1, not 3.
    TextView head = LeftPart(text, end);
    auto at = head.rfind(pattern);
    return at == TextView::npos ? 0 : static_cast<Pos>(at) + 1;
}

TextView LeftPart(TextView text, Pos count) {
    if (count <= 0) return {};
    return text.substr(0, static_cast<std::size_t>(std::min(count, Length(text))));
}

TextView RightPart(TextView text, Pos count) {
    if (count <= 0) return {};
    Pos n = std::min(count, Length(text));
    return text.substr(static_cast<std::size_t>(Length(text) - n));
}

// Start -1 with count 5 covers positions -1 to 3 and so gives the first three units. The count is
// compared with what remains after `start`, so a huge count cannot overflow a sum.
TextView MidPart(TextView text, Pos start, Pos count) {
    if (count <= 0) return {};
    if (start < 1) {
        // The units before position 1 do not exist; they still use up the count.
        count -= 1 - start;
        start = 1;
        if (count <= 0) return {};
    }
    if (start > Length(text)) return {};
    return text.substr(static_cast<std::size_t>(start - 1),
                       static_cast<std::size_t>(std::min(count, Length(text) - start + 1)));
}

// `text` and `replacement` must not view `out`, whose buffer may move as it grows. The search
// resumes after each match, so replacing "aa" in "aaa" leaves the last "a".
void AppendReplaced(Text& out, TextView text, TextView pattern, TextView replacement) {
    if (pattern.empty()) {
        out.append(text);
        return;
    }
    std::size_t from = 0;
    for (auto at = scan::FindText(text, pattern); at != TextView::npos; at = scan::FindText(text, pattern, from)) {
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + pattern.size();
    }
    out.append(text.substr(from));
}

Text ReplaceAll(TextView text, TextView pattern, TextView replacement) {
    Text out;
    out.reserve(text.size());
    AppendReplaced(out, text, pattern, replacement);
    return out;
}

std::vector<TextView> SplitAll(TextView text, TextView delimiter) {
    std::vector<TextView> pieces;
    if (text.empty()) return pieces;
    if (delimiter.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t from = 0;
    for (auto at = scan::FindText(text, delimiter); at != TextView::npos; at = scan::FindText(text, delimiter, from)) {
        pieces.push_back(text.substr(from, at - from));
        from = at + delimiter.size();
    }
    // The piece after the last delimiter is kept even when empty: "a,,b," split at "," gives "a",
    // "", "b" and "".
    pieces.push_back(text.substr(from));
    return pieces;
}

TextView TrimSpaces(TextView text) {
    auto first = text.find_first_not_of(u' ');
    if (first == TextView::npos) return {};
    auto last = text.find_last_not_of(u' ');
    return text.substr(first, last - first + 1);
}

bool HoldsLetterOrDigit(TextView text) {
    for (std::size_t i = 0; i < text.size();) {
        char16_t unit = text[i];
        if (unit < 0x80) {
            if ((unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'))
                return true;
            ++i;
            continue;
        }
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        if (u_isalnum(c)) return true;
    }
    return false;
}

Text UpperCase(TextView text) {
    Text out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        char16_t c = out[i];
        if (c >= u'a' && c <= u'z') {
            out[i] = static_cast<char16_t>(c - u'a' + u'A');
        } else if (c < 0x80) {
            continue;
        } else if (U16_IS_LEAD(c) && i + 1 < out.size() && U16_IS_TRAIL(out[i + 1])) {
            UChar32 upper = u_toupper(U16_GET_SUPPLEMENTARY(c, out[i + 1]));
            // A pair is rewritten only by another pair, so the length cannot change.
            if (U_IS_SUPPLEMENTARY(upper)) {
                out[i] = U16_LEAD(upper);
                out[i + 1] = U16_TRAIL(upper);
            }
            // Steps over the trail unit, which has been handled with its lead; unpaired surrogates
            // stay as they are.
            ++i;
        } else if (!U16_IS_SURROGATE(c)) {
            UChar32 upper = u_toupper(c);
            if (U_IS_BMP(upper) && !U16_IS_SURROGATE(upper)) out[i] = static_cast<char16_t>(upper);
        }
    }
    return out;
}

Text FoldCase(TextView text) {
    // Folding can lengthen the text, as "ß" becomes "ss", so the buffer starts with some room to
    // spare. If that is too little, ICU reports the length needed and the second pass uses it.
    Text out(text.size() + 8, u'\0');
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                       reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                                       U_FOLD_CASE_DEFAULT, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(length));
            continue;
        }
        out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
        // On any other ICU error the text comes back unfolded, so comparisons then depend on case.
        if (U_FAILURE(status)) out = text;
        return out;
    }
}

bool IsNumericText(TextView text) {
    NumberParts parts = ParseNumber(text);
    return parts.valid && FitsDouble(parts);
}

Text FormatIssn(TextView numericText) {
    NumberParts parts = ParseNumber(numericText);
    if (!parts.valid || !FitsDouble(parts)) return Text(numericText);
    std::string digits = RoundedDigits(parts);
    // "378.5" rounds to "379", is padded to "00000379" and becomes "0000-0379". Padding comes
    // first, so there are at least four digits on either side of the hyphen; longer numbers grow
    // on the left.
    if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
    digits.insert(digits.size() - 4, 1, '-');
    // The sign is dropped when rounding leaves only zeros: "-0.4" gives "0000-0000".
    if (parts.negative && digits.find_first_not_of("0-") != std::string::npos) digits.insert(0, 1, '-');
    return FromAscii(digits);
}

// Each char is widened as it is, with no decoding, so the input must be ASCII.
Text FromAscii(std::string_view ascii) { return Text(ascii.begin(), ascii.end()); }

Text DecimalText(long long number) { return FromAscii(std::to_string(number)); }

}  // namespace ruvuvov1
