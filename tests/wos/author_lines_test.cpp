#include "wos/author_lines.h"

#include "test_folder.h"

#include <gtest/gtest.h>

#include <random>

namespace ruvuvov1 {
namespace {

using testing::S;
using testing::T;
using Lines = std::vector<std::string>;

Lines AuthorGroups(const std::string& authors) {
    OutputLines out;
    AuthorLines::Append(T(authors), out);
    return testing::Utf8Lines(out.text);
}

TEST(AuthorLines, OneAuthorALineUnderEachTag) {
    struct Case {
        const char* authors;
        Lines lines;
    };
    const Case cases[] = {
        {"Zhang, Wei (1); Li, Ming (2); Wang, Fang (1)",
         {"AU Zhang, Wei", "   Li, Ming", "   Wang, Fang", "AF Zhang, Wei", "   Li, Ming", "   Wang, Fang"}},
        {"Solo, Sam (1)", {"AU Solo, Sam", "AF Solo, Sam"}},
        {"Solo, Sam", {"AU Solo, Sam", "AF Solo, Sam"}},
        {"Ma, X.; Yu, Y.", {"AU Ma, X.", "   Yu, Y.", "AF Ma, X.", "   Yu, Y."}},
        {"Chen, Li (0); Wu, Bo (1)", {"AU Chen, Li", "   Wu, Bo", "AF Chen, Li", "   Wu, Bo"}},
        {"A (1); B (12)", {"AU A", "   B (12)", "AF A", "   B (12)"}},
        {"A (1); B (3); C (14)", {"AU A", "   B", "   C (14)", "AF A", "   B", "   C (14)"}},
        {"Kim, J. (2)(0); Lee, K.(0)", {"AU Kim, J.(0)", "   Lee, K.(0)", "AF Kim, J.", "   Lee, K."}},
        {"", {}},
        {"; Li", {"AU ; Li", "AF ; Li"}},
        {" Li, Ming (1) ", {"AU Li, Ming", "AF Li, Ming"}},
        {"Solo (0)", {"AU Solo", "AF Solo"}},
        {"A (1); ; B (2)", {"AU A", "   ", "   B", "AF A", "   ", "   B"}},
    };
    for (const Case& c : cases) EXPECT_EQ(AuthorGroups(c.authors), c.lines) << c.authors;
}

TEST(AuthorLines, MarkerAtTheVeryStartIsNotRemoved) {
    EXPECT_EQ(S(AuthorLines::RemoveMarkers(u" (1) A (1); B (2)")), " (1) A (1); B");
    EXPECT_EQ(S(AuthorLines::RemoveMarkers(u"A (2) (1)")), "A");
    EXPECT_EQ(S(AuthorLines::RemoveMarkers(u" (2) (1)")), " (2)");  // removing (1) brings (2) to the start
}

TEST(AuthorLines, RemovalThatJoinsAMarkerIsSeenByLaterNumbers) {
    // Removing " (1)" joins " (" and "2)" into " (2)", which number 2 then removes.
    EXPECT_EQ(S(AuthorLines::RemoveMarkers(u"A ( (1)2); B (3)")), "A; B");
}

// The one-pass removal must agree with the rule applied number by number on any text.
TEST(AuthorLines, OnePassRemovalAgreesWithTheRule) {
    const char16_t alphabet[] = u" ()0123;A";
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        Text text;
        std::size_t length = random() % 24;
        for (std::size_t i = 0; i < length; ++i) text.push_back(alphabet[random() % 9]);
        ASSERT_EQ(S(AuthorLines::RemoveMarkers(text)), S(AuthorLines::RemoveMarkersOneByOne(text))) << S(text);
    }
}

TEST(AuthorLines, ThousandsOfAuthorsAndMarkers) {
    Text authors;
    for (int i = 1; i <= 10000; ++i) {
        if (i > 1) authors += u"; ";
        authors += u"Author" + DecimalText(i) + u", A. (" + DecimalText((i + 1) / 2) + u")";
    }
    Text cleaned = AuthorLines::RemoveMarkers(authors);
    EXPECT_EQ(cleaned.find(u'('), Text::npos);
    OutputLines out;
    AuthorLines::Append(authors, out);
    EXPECT_EQ(testing::Utf8Lines(out.text).size(), 20000u);
}

}  // namespace
}  // namespace ruvuvov1
