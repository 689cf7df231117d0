#include "platform/locale.h"
#include "text/ansi_codec.h"

#include "test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ruvuvov1 {
namespace {

using testing::S;
using testing::T;

AnsiCodec Codec(const std::string& name) {
    Error error;
    auto codec = AnsiCodec::Named(name, error);
    EXPECT_TRUE(codec.has_value()) << Message(error);
    return *codec;
}

// The byte D6 begins 中 in GBK but is Ö by itself in windows-1252, so a mix-up of the two tables
// shows at once.
TEST(AnsiCodec, RoundTripsEachCodePage) {
    EXPECT_EQ(Codec("GBK").Encode(T("中文 abc")), "\xD6\xD0\xCE\xC4 abc");
    EXPECT_EQ(S(Codec("GBK").Decode("\xD6\xD0\xCE\xC4 abc")), "中文 abc");
    EXPECT_EQ(Codec("windows-1252").Encode(T("Özsu")), "\xD6zsu");
    EXPECT_EQ(S(Codec("windows-1252").Decode("\xD6zsu\x80")), "Özsu€");
    EXPECT_EQ(S(Codec("UTF-8").Decode("\xC3\x96zsu")), "Özsu");
}

TEST(AnsiCodec, InvalidBytesBecomeReplacementCharacters) {
    // The literal is split because "b" would otherwise be read as a further hex digit. The closing
    // C3 starts a sequence that never ends, and it must give one replacement, not vanish.
    EXPECT_EQ(S(Codec("UTF-8").Decode("a\xFF" "b\xC3")), "a\uFFFD" "b\uFFFD");
    // 81 opens a two-byte character that 20 cannot complete. The checks leave open whether the
    // space survives, but the bad pair must show as U+FFFD, not as the control character U+001A,
    // and the "z" after it must be kept.
    Text gbk = Codec("GBK").Decode("a\x81\x20z");
    EXPECT_EQ(gbk.front(), u'a');
    EXPECT_EQ(gbk.back(), u'z');
    EXPECT_NE(gbk.find(u'\uFFFD'), Text::npos);
    EXPECT_EQ(gbk.find(u'\x1A'), Text::npos);
}

TEST(AnsiCodec, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(Codec("windows-1252").Encode(T("a中b")), "a?b");
    EXPECT_EQ(Codec("GBK").Encode(T("x😀y")), "x?y");
    // Half of a surrogate pair is no character, so even UTF-8 has no bytes for it.
    EXPECT_EQ(Codec("UTF-8").Encode(Text(u"a\xD800z")), "a?z");
}

TEST(AnsiCodec, LettersTheCodePageLacksLoseOnlyTheirAccents) {
    struct Case {
        const char* codePage;
        const char* text;
        const char* written;  // in UTF-8
        long long inexact;
    };
    // The last number counts characters, not accents: ř and ễ give 2 in windows-1252 although ễ
    // carries two marks. GBK has í, so García stays exact there. The stroke of Ł and ø is not a
    // separable accent, so these become question marks.
    const Case cases[] = {
        {"GBK", "Özsu, Škoda, García", "Ozsu, Skoda, García", 2},
        {"GBK", "Łukasz ø 😀", "?ukasz ? ?", 3},
        {"windows-1252", "Özsu, Škoda, Dvořák, Nguyễn", "Özsu, Škoda, Dvorák, Nguyen", 2},
        {"UTF-8", "Özsu 中", "Özsu 中", 0},
    };
    for (const Case& c : cases) {
        AnsiCodec codec = Codec(c.codePage);
        std::string out;
        long long inexact = 0;
        codec.EncodeAppend(T(c.text), out, &inexact);
        EXPECT_EQ(S(codec.Decode(out)), c.written) << c.codePage << " " << c.text;
        EXPECT_EQ(inexact, c.inexact) << c.codePage << " " << c.text;
    }
}

TEST(AnsiCodec, DecoderCountsWhatItReplaced) {
    struct Case {
        const char* codePage;
        std::string first, second;  // 中 is cut between the two
    };
    // In UTF-8, 中 is E4 B8 AD, cut before AD; in GBK it is D6 D0, cut in the middle. Each row also
    // holds one bad spot in the first block and one unfinished or invalid byte at the very end,
    // hence the count of 2.
    const Case cases[] = {{"UTF-8", "a\xFF" "b\xE4\xB8", "\xADz\xFF"}, {"GBK", "a\x81\x20" "b\xD6", "\xD0z\x81"}};
    for (const Case& c : cases) {
        AnsiCodec::Decoder decoder = Codec(c.codePage).NewDecoder();
        Text out;
        // False says that more bytes follow, so the cut character must wait for the next block
        // instead of being replaced. True on the second call ends the input.
        decoder.DecodeAppend(c.first, false, out);
        decoder.DecodeAppend(c.second, true, out);
        Text whole = Codec(c.codePage).Decode(c.first + c.second);
        EXPECT_EQ(out, whole) << c.codePage;
        EXPECT_NE(out.find(u"b中z"), Text::npos) << c.codePage;
        EXPECT_EQ(decoder.Replaced(), std::count(whole.begin(), whole.end(), u'\uFFFD')) << c.codePage;
        EXPECT_EQ(decoder.Replaced(), 2) << c.codePage;
    }
}

TEST(AnsiCodec, SystemCodePageFollowsTheLocalesCodeset) {
    EXPECT_EQ(AnsiCodec::ForCodeset("GBK").Name(), "GBK");
    // This is the formal name of plain ASCII, which glibc reports for the C locale. It must turn
    // into UTF-8, which reads the same bytes alike and can hold every other character too.
    EXPECT_EQ(AnsiCodec::ForCodeset("ANSI_X3.4-1968").Name(), "UTF-8");
    EXPECT_EQ(AnsiCodec::ForCodeset("").Name(), "UTF-8");
}

// The mark comes out as the character U+FEFF, so a caller that does not want it in the text has to
// drop it.
TEST(AnsiCodec, ByteOrderMarkIsNotSpecial) {
    EXPECT_EQ(Codec("UTF-8").Decode("\xEF\xBB\xBFx"), Text(u"\uFEFFx"));
}

TEST(AnsiCodec, UnknownNameIsAnError) {
    Error error;
    EXPECT_FALSE(AnsiCodec::Named("no-such-code-page", error).has_value());
    EXPECT_EQ(Message(error), "Unknown code page \"no-such-code-page\". Names that work include GBK, GB18030, UTF-8, "
                              "Big5, Shift_JIS and windows-1252.");
    EXPECT_EQ(Message(error, Language::kChinese),
              "不认识编码“no-such-code-page”。可以使用的编码名称有 GBK、GB18030、UTF-8、Big5、Shift_JIS、windows-1252 等。");
}

// Only code pages that keep ASCII bytes as ASCII may be searched for them,
// and only they can hold a WOS file's tags.
TEST(AnsiCodec, KnowsWhetherItKeepsAscii) {
    // UTF-16 and UTF-32 widen ASCII to several bytes, ibm-037 puts letters at other values, and
    // ISO-2022-JP, UTF-7 and HZ spell other characters with ASCII bytes. True does not promise
    // that a byte in the ASCII range stands alone: the second byte of a GBK, Big5 or Shift_JIS
    // character can lie there.
    const std::pair<const char*, bool> cases[] = {
        {"UTF-8", true},     {"GBK", true},       {"GB18030", true},     {"Big5", true},
        {"Shift_JIS", true}, {"EUC-KR", true},    {"windows-1252", true}, {"UTF-16LE", false},
        {"UTF-16BE", false}, {"UTF-16", false},   {"UTF-32LE", false},   {"ISO-2022-JP", false},
        {"UTF-7", false},    {"ibm-037", false},  {"HZ", false},
    };
    for (const auto& [name, keeps] : cases) EXPECT_EQ(Codec(name).KeepsAscii(), keeps) << name;
}

TEST(AnsiCodec, KnowsWhetherTheUserNamedIt) {
    EXPECT_TRUE(Codec("GBK").WasNamed());
    EXPECT_FALSE(AnsiCodec::ForCodeset("GBK").WasNamed());
    EXPECT_FALSE(AnsiCodec::ForCodeset("ANSI_X3.4-1968").WasNamed());
    EXPECT_FALSE(SystemCodePage().WasNamed());
}

TEST(AnsiCodec, SystemCodePageIsNeverPlainAscii) {
    EXPECT_NE(SystemCodePage().Name(), "US-ASCII");
}

}  // namespace
}  // namespace ruvuvov1
