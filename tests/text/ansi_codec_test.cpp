#include "text/ansi_codec.h"

#include "test_folder.h"

#include <gtest/gtest.h>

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

TEST(AnsiCodec, RoundTripsEachCodePage) {
    EXPECT_EQ(Codec("GBK").Encode(T("中文 abc")), "\xD6\xD0\xCE\xC4 abc");
    EXPECT_EQ(S(Codec("GBK").Decode("\xD6\xD0\xCE\xC4 abc")), "中文 abc");
    EXPECT_EQ(Codec("windows-1252").Encode(T("Özsu")), "\xD6zsu");
    EXPECT_EQ(S(Codec("windows-1252").Decode("\xD6zsu\x80")), "Özsu€");
    EXPECT_EQ(S(Codec("UTF-8").Decode("\xC3\x96zsu")), "Özsu");
}

TEST(AnsiCodec, InvalidBytesBecomeReplacementCharacters) {
    EXPECT_EQ(S(Codec("UTF-8").Decode("a\xFF" "b\xC3")), "a\uFFFD" "b\uFFFD");
    Text gbk = Codec("GBK").Decode("a\x81\x20z");
    EXPECT_EQ(gbk.front(), u'a');
    EXPECT_EQ(gbk.back(), u'z');
    EXPECT_NE(gbk.find(u'\uFFFD'), Text::npos);
    EXPECT_EQ(gbk.find(u'\x1A'), Text::npos);
}

TEST(AnsiCodec, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(Codec("windows-1252").Encode(T("a中b")), "a?b");
    EXPECT_EQ(Codec("GBK").Encode(T("x😀y")), "x?y");
    EXPECT_EQ(Codec("UTF-8").Encode(Text(u"a\xD800z")), "a?z");
}

TEST(AnsiCodec, ByteOrderMarkIsNotSpecial) {
    EXPECT_EQ(Codec("UTF-8").Decode("\xEF\xBB\xBFx"), Text(u"\uFEFFx"));
}

TEST(AnsiCodec, UnknownNameIsAnError) {
    Error error;
    EXPECT_FALSE(AnsiCodec::Named("no-such-code-page", error).has_value());
    EXPECT_EQ(Message(error), "Unknown encoding no-such-code-page: U_FILE_ACCESS_ERROR");
}

TEST(AnsiCodec, SystemCodePageIsNeverPlainAscii) {
    EXPECT_NE(AnsiCodec::ForSystem().Name(), "US-ASCII");
}

}  // namespace
}  // namespace ruvuvov1
