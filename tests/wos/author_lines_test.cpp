/*
 * Checks how an author list is split at its semicolons into names and the affiliation numbers they
 * carry. AuthorList gives the names and numbers themselves, while AuthorLines::Append writes the
 * names without their markers, once under AU and once under AF. The last test repeats both on
 * lists of thousands of entries.
 */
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
    AuthorLines::Append(T(authors), {}, out);
    return testing::Utf8Lines(out.text);
}

TEST(AuthorLines, OneAuthorALineUnderEachTagWithoutMarkers) {
    struct Case {
        const char* authors;
        Lines lines;
    };
    // Only a closing bracket of numbers counts as a marker, so "(Tom)", "(x)" and "(1x)" stay in
    // the name, and so does the seven-digit "(1234567)". Several markers in a row all go, as does
    // "(0)". An entry that is empty, or nothing but a marker, gives no author.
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
    TextView list = u"Lin, J. (1, 2); Wu, B.; Kim, J. (3) (1)";
    std::vector<TextView> names = AuthorList::Names(list);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(S(names[2]), "Kim, J.");
    // The second argument limits how many names are returned: two of the three here.
    EXPECT_EQ(AuthorList::Names(list, 2).size(), 2u);
    std::vector<std::pair<std::uint32_t, std::string>> carried;
    // NameIn must be given the same list that CarriedNumbers read.
    for (const auto& c : AuthorList::CarriedNumbers(list)) carried.emplace_back(c.number, S(c.NameIn(list)));
    EXPECT_EQ(carried, (std::vector<std::pair<std::uint32_t, std::string>>{
                           {1, "Lin, J."}, {2, "Lin, J."}, {3, "Kim, J."}, {1, "Kim, J."}}));
    EXPECT_EQ(AuthorList::FirstNumberOf(list, u"Lin, J."), 1);
    EXPECT_EQ(AuthorList::FirstNumberOf(list, u"Wu, B."), 0);
    // Kim, J. carries (3) and then (1): the first as written counts, not the smallest. A result of
    // 0 stands both for an author without a number and for a name not in the list.
    EXPECT_EQ(AuthorList::FirstNumberOf(list, u"Kim, J."), 3);
    EXPECT_EQ(AuthorList::FirstNumberOf(list, u"Nobody"), 0);
}

// Shapes that once made marker removal quadratic, and ordinary lists, at scale.
TEST(AuthorList, ThousandsOfAuthorsInAnyShape) {
    // Only a marker at an entry's end carries a number.
    const std::pair<const char16_t*, std::size_t> shapes[] = {
        {u"Author, A. (1)", 20000}, {u"(1)(x)", 0}, {u"(1) Author", 0}, {u"A (1)2", 0}};
    for (auto [entry, carried] : shapes) {
        Text authors;
        for (int i = 1; i <= 20000; ++i) authors += (i > 1 ? u"; " : u"") + Text(entry);
        // Each entry still counts as a name when its bracket is not a marker.
        EXPECT_EQ(AuthorList::Names(authors).size(), 20000u) << S(entry);
        EXPECT_EQ(AuthorList::CarriedNumbers(authors).size(), carried) << S(entry);
    }
    OutputLines out;
    Text authors;
    for (int i = 1; i <= 10000; ++i) authors += (i > 1 ? u"; " : u"") + (u"Author" + DecimalText(i) + u", A. (1)");
    AuthorLines::Append(authors, {}, out);
    // 10000 authors, each on one line under AU and one under AF.
    EXPECT_EQ(testing::Utf8Lines(out.text).size(), 20000u);
}

}  // namespace
}  // namespace ruvuvov1
