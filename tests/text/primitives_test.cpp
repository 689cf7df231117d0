/*
 * Pins down the small text functions on UTF-16 views: searching, cutting, replacing, splitting,
 * trimming, upper case and the reading of numbers. Positions count from 1 and 0 means not found,
 * so the tests dwell on the edges where such counting goes wrong. Odd arguments, such as negative
 * lengths or empty patterns, must give a defined result instead of an error. Results are mostly
 * turned into UTF-8 by S so that a failure prints readable text.
 */
#include "text/primitives.h"

#include "test_folder.h"

#include <gtest/gtest.h>

namespace ruvuvov1 {
namespace {

using testing::S;
using testing::T;

TEST(Find, PositionsAreOneBasedAndExact) {
    EXPECT_EQ(Find(u"", u"a"), 0);
    EXPECT_EQ(Find(u"abc", u"a"), 1);
    EXPECT_EQ(Find(u"abcabc", u"c"), 3);
    EXPECT_EQ(Find(u"Title:", u"title:"), 0);
    EXPECT_EQ(Find(u"abc", u""), 0);
    EXPECT_EQ(Find(u"ab", u"abc"), 0);
    EXPECT_EQ(Find(u"aab", u"ab"), 2);
    // Twelve letters and eleven spaces take 23 units, so the match starts at 24. In the next line
    // only two of the pattern's four units are left at the end, which must not count as a match.
    EXPECT_EQ(Find(u"a a a a a a a a a a a a (1)", u" (1)"), 24);  // past the first vector of units
    EXPECT_EQ(Find(u"a a a a a a a a a a a a (", u" (1)"), 0);
}

// The limit applies to the end of the match, not its start. The three units at 14 end at 16, so a
// limit of 16 finds them and 15 falls back to 6; the match at 6 ends at 8, so 7 finds nothing.
TEST(FindLast, OccurrenceMustEndWithinTheFirstUnits) {
    TextView text = u"Li (1); Wu (2); Xu (1)";  // "); " at 6 and 14
    EXPECT_EQ(FindLast(text, u"); ", 15), 6);
    EXPECT_EQ(FindLast(text, u"); ", 16), 14);
    EXPECT_EQ(FindLast(text, u"); ", 1000), 14);
    EXPECT_EQ(FindLast(text, u"); ", 7), 0);
    EXPECT_EQ(FindLast(text, u"); ", 0), 0);
    EXPECT_EQ(FindLast(text, u"); ", -5), 0);
}

TEST(Parts, CutAtTheirBoundsAndClampOutOfRangeArguments) {
    struct Case {
        TextView got, want;
    };
    // A start before the text uses up part of the length: MidPart from 0 for 2 covers places 0 and
    // 1, and only "H" exists there. From -10 for 3 the range ends before the text begins.
    const Case cases[] = {
        {LeftPart(u"Hello", 0), u""},      {LeftPart(u"Hello", 2), u"He"},
        {LeftPart(u"Hello", 99), u"Hello"}, {LeftPart(u"Hello", -1), u""},
        {RightPart(u"Hello", 5), u"Hello"}, {RightPart(u"Hello", 2), u"lo"},
        {RightPart(u"Hello", -3), u""},     {MidPart(u"Hello", 4, 5), u"lo"},
        {MidPart(u"Hello", 1, 0), u""},     {MidPart(u"Hello", 6, 1), u""},
        {MidPart(u"Hello", 2, -1), u""},    {MidPart(u"Hello", 0, 2), u"H"},
        {MidPart(u"Hello", -10, 3), u""},
    };
    for (const Case& c : cases) EXPECT_EQ(S(c.got), S(c.want));
}

TEST(ReplaceAll, ScansLeftToRightWithoutRescanningReplacements) {
    EXPECT_EQ(S(ReplaceAll(u"(1) Univ A; (2) Univ B; (1) Lab", u"(1)", u"[Li]")),
              "[Li] Univ A; (2) Univ B; [Li] Lab");
    // The first two letters are replaced and the third has no partner left. In the next line the
    // new "aa" is not searched again, or the replacing would never end.
    EXPECT_EQ(S(ReplaceAll(u"aaa", u"aa", u"b")), "ba");
    EXPECT_EQ(S(ReplaceAll(u"ab", u"a", u"aa")), "aab");
    EXPECT_EQ(S(ReplaceAll(u"Title", u"title", u"x")), "Title");
    EXPECT_EQ(S(ReplaceAll(u"abc", u"", u"x")), "abc");
}

// Text with n delimiters gives n + 1 pieces, so "; ; " gives three empty ones. Empty text is the
// exception and gives none.
TEST(SplitAll, KeepsEmptyPiecesButNotForEmptyText) {
    auto pieces = [](TextView text, TextView delimiter) {
        std::vector<std::string> out;
        for (TextView p : SplitAll(text, delimiter)) out.push_back(S(p));
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(pieces(u"A; B; C", u"; "), (V{"A", "B", "C"}));
    EXPECT_EQ(pieces(u"A; ", u"; "), (V{"A", ""}));
    EXPECT_EQ(pieces(u"; ; ", u"; "), (V{"", "", ""}));
    EXPECT_EQ(pieces(u"", u"; "), V{});
    EXPECT_EQ(pieces(u"A", u"; "), V{"A"});
}

TEST(TrimSpaces, RemovesOnlyOuterSpaces) {
    EXPECT_EQ(S(TrimSpaces(u"  Li, M. ")), "Li, M.");
    // The tab is not a space here, so it stays, and it would also shield spaces behind it.
    EXPECT_EQ(S(TrimSpaces(u"\tLi ")), "\tLi");
    EXPECT_EQ(S(TrimSpaces(u"   ")), "");
}

// The result has as many units as the input, so ß stays instead of growing to SS. 𐐨 is a surrogate
// pair and has to be mapped as one letter, while half a pair passes through unchanged.
TEST(UpperCase, MapsLettersOneForOne) {
    EXPECT_EQ(S(UpperCase(T("Journal of Testing"))), "JOURNAL OF TESTING");
    EXPECT_EQ(S(UpperCase(T("Zeitschrift für Physik ß"))), "ZEITSCHRIFT FÜR PHYSIK ß");
    EXPECT_EQ(S(UpperCase(T("αβγ 中文 ǆ"))), "ΑΒΓ 中文 Ǆ");
    EXPECT_EQ(S(UpperCase(T("𐐨x"))), "𐐀X");  // a letter outside the basic plane
    Text lone = u"a\xD801";
    EXPECT_EQ(UpperCase(lone), Text(u"A\xD801"));
}

TEST(IsNumericText, AcceptsSignedDecimalsWithExponent) {
    struct Case {
        const char16_t* text;
        bool numeric;
    };
    // Spaces may surround the number but not split it, and a tab is not accepted. 1e308 fits a
    // double and 1e400 does not, so the second is refused although its form is right. The last row
    // is a full-width digit.
    const Case cases[] = {
        {u"10009345", true}, {u" 10009345 ", true}, {u"00123456", true}, {u"-12.5", true},
        {u"+3", true},       {u"1e5", true},        {u"1.5E-3", true},   {u".5", true},
        {u"5.", true},       {u"1e308", true},      {u"0012345X", false}, {u"1234-5678", false},
        {u"", false},        {u" ", false},         {u"1e", false},      {u"e5", false},
        {u"\t5", false},     {u"1e400", false},     {u"-", false},       {u"1 2", false},
        {u"\uFF11", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsNumericText(c.text), c.numeric) << S(c.text);
}

TEST(FormatIssn, PadsAndSplitsTheRoundedNumber) {
    struct Case {
        const char16_t* text;
        const char* issn;
    };
    // The dash stands before the last four digits and the front is padded to four, but longer
    // fronts are kept whole. 12.5 gives 13, so a half is not rounded to the even number. Rounding
    // can add a digit: 99999999.5 becomes 100000000. A value that rounds to zero loses its minus
    // sign, and the 24-digit row needs more digits than a double holds exactly.
    const Case cases[] = {
        {u"10009345", "1000-9345"},  {u"00123456", "0012-3456"}, {u"123", "0000-0123"},
        {u"123456789", "12345-6789"}, {u" 10009345 ", "1000-9345"}, {u"-123", "-0000-0123"},
        {u"12.5", "0000-0013"},      {u"12.4999", "0000-0012"}, {u"1.2e3", "0000-1200"},
        {u"99999999.5", "10000-0000"}, {u"-0.2", "0000-0000"},  {u"0", "0000-0000"},
        {u"123456789012345678901234", "12345678901234567890-1234"},
        {u"5e-400", "0000-0000"},
    };
    for (const Case& c : cases) EXPECT_EQ(S(FormatIssn(c.text)), c.issn) << S(c.text);
}

}  // namespace
}  // namespace ruvuvov1
