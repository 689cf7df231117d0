#include "wos/author_lines.h"

#include "wos/author_list.h"

#include "test_folder.h"

#include <gtest/gtest.h>

namespace ruvuvov1 {
namespace {

using testing::S;
using testing::T;
using Lines = std::vector<std::string>;

Lines AuthorGroups(const std::string& authors) {
    OutputLines out;
    AuthorLines::Append(AuthorList::Parse(T(authors)), out);
    return testing::Utf8Lines(out.text);
}

TEST(AuthorLines, OneAuthorALineUnderEachTagWithoutMarkers) {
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
        {"Lin, Jianhua (1, 2); Wu, Bo (1,2); Kim, J. (1) (3) ", {"AU Lin, Jianhua", "   Wu, Bo", "   Kim, J.",
                                                                  "AF Lin, Jianhua", "   Wu, Bo", "   Kim, J."}},
        {"A (1); B (12)", {"AU A", "   B", "AF A", "   B"}},
        {"Chen, Li (0); Kim, J. (2)(0)", {"AU Chen, Li", "   Kim, J.", "AF Chen, Li", "   Kim, J."}},
        {"", {}},
        {"; Li", {"AU Li", "AF Li"}},
        {"A (1); ; B (2); (3)", {"AU A", "   B", "AF A", "   B"}},
        {"Li, (Tom) M. (1); Wang (x)", {"AU Li, (Tom) M.", "   Wang (x)", "AF Li, (Tom) M.", "   Wang (x)"}},
        {"Micha&2158; (4); Lee, K.", {"AU Micha&2158;", "   Lee, K.", "AF Micha&2158;", "   Lee, K."}},
        {"A (1234567); B (1x)", {"AU A (1234567)", "   B (1x)", "AF A (1234567)", "   B (1x)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(AuthorGroups(c.authors), c.lines) << c.authors;
}

TEST(AuthorList, EachAuthorCarriesItsNumbers) {
    AuthorList::Authors authors = AuthorList::Parse(u"Lin, J. (1, 2); Wu, B.; Kim, J. (3) (1)");
    ASSERT_EQ(authors.names.size(), 3u);
    EXPECT_EQ(S(authors.names[2]), "Kim, J.");
    std::vector<std::pair<long long, std::size_t>> carried;
    for (const auto& c : authors.carried) carried.emplace_back(c.number, c.author);
    EXPECT_EQ(carried, (std::vector<std::pair<long long, std::size_t>>{{1, 0}, {2, 0}, {3, 2}, {1, 2}}));
    EXPECT_EQ(authors.FirstNumber(0), 1);
    EXPECT_EQ(authors.FirstNumber(1), 0);
    EXPECT_EQ(authors.FirstNumber(2), 3);
}

// Shapes that once made marker removal quadratic, and ordinary lists, at scale.
TEST(AuthorList, ThousandsOfAuthorsInAnyShape) {
    for (const char16_t* entry : {u"Author, A. (1)", u"(1)(x)", u"(1) Author", u"A (1)2"}) {
        Text authors;
        for (int i = 1; i <= 20000; ++i) authors += (i > 1 ? u"; " : u"") + Text(entry);
        AuthorList::Authors parsed = AuthorList::Parse(authors);
        EXPECT_EQ(parsed.names.size(), 20000u) << S(entry);
    }
    OutputLines out;
    Text authors;
    for (int i = 1; i <= 10000; ++i) authors += (i > 1 ? u"; " : u"") + (u"Author" + DecimalText(i) + u", A. (1)");
    AuthorLines::Append(AuthorList::Parse(authors), out);
    EXPECT_EQ(testing::Utf8Lines(out.text).size(), 20000u);
}

}  // namespace
}  // namespace ruvuvov1
