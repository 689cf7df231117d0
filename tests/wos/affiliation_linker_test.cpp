#include "wos/affiliation_linker.h"

#include "test_folder.h"

#include <gtest/gtest.h>

namespace ruvuvov1 {
namespace {

using testing::S;
using testing::T;
using Lines = std::vector<std::string>;

Lines C1Lines(const std::string& authors, const std::string& affiliations) {
    OutputLines out;
    AffiliationLinker::AppendC1Lines(*AffiliationLinker::LinkedAddresses(T(authors), T(affiliations)), out);
    return testing::Utf8Lines(out.text);
}

TEST(AffiliationLinker, AffiliationsCarryTheNamesOfTheirAuthors) {
    struct Case {
        const char* authors;
        const char* affiliations;
        Lines lines;
    };
    const Case cases[] = {
        {"Zhang, Wei (1); Li, Ming (2); Wang, Fang (1)", "(1) School A, China; (2) School B, China",
         {"C1 [Zhang, Wei; Wang, Fang] School A, China", "   [Li, Ming] School B, China"}},
        {"Liu, Yang (1); Zhou, Qin (2); Sun, Hao (2)", "(1) Dept. of Physics, Univ. A; (2) Dept. of Chemistry, Univ. B",
         {"C1 [Liu, Yang] Dept. of Physics, Univ. A", "   [Zhou, Qin; Sun, Hao] Dept. of Chemistry, Univ. B"}},
        {"A (1); B (2); C (1); D (2)", "(1) X; (2) Y", {"C1 [A; C] X", "   [B; D] Y"}},
        {"A (1); B (1)", "(1) X", {"C1 [A; B] X"}},
        {"A (1); B (2)", "(1) X; (2) Y; (3) Z", {"C1 [A] X", "   [B] Y", "   Z"}},
        {"A (1); B (3)", "(1) X; (2) Y; (3) Z", {"C1 [A] X", "   Y", "   [B] Z"}},
        {"A (1)", "(1) X (1) Y", {"C1 [A] X [A] Y"}},
        {"Solo, S.", "Lab of Things, Town", {"C1 Lab of Things, Town"}},
        {"Solo, S. (1)", "", {}},
        {"", "(1) X", {"C1 X"}},
        {"", "(1) X; (2) Y", {"C1 X", "   Y"}},
        {"A (1)", "(2) X", {"C1 (2) X"}},
        {"Gale, Gus (1); Hale, Hal; Ivy, Ian (1)", "(1) Central Lab, Ctown",
         {"C1 [Gale, Gus; Ivy, Ian] Central Lab, Ctown"}},
        {"Gale, Gus (1); Hale, Hal; Ivy, Ian (2)", "(1) Lab One, A; (2) Lab Two, B",
         {"C1 [Gale, Gus] Lab One, A", "   [Ivy, Ian] Lab Two, B"}},
        {"Kim, J. (1) (1); Lee, K. (1)", "(1) X", {"C1 [Kim, J.; Lee, K.] X"}},
        {"Wren, Wim (1) (2); Yew, Yaz (2)", "(1) Lab One, Wtown; (2) Lab Two, Ytown",
         {"C1 [Wren, Wim] Lab One, Wtown", "   [Wren, Wim; Yew, Yaz] Lab Two, Ytown"}},
        {"A (1)", "(1) Lab A ; Town", {"C1 [A] Lab A ; Town"}},
        {"Zinc, Zed (1); Q(1)", "(1) X", {"C1 [Zinc, Zed; Q] X"}},
        {"A (1); B (2)", "; [x] (1) Y", {"C1 ; [x] [A] Y"}},
        {"A (12); B (1)", "(1) X; (12) Y", {"C1 [B] X; (12) Y"}},
        {"A(1); B (1)", "(1) X", {"C1 [A; B] X"}},
    };
    for (const Case& c : cases) EXPECT_EQ(C1Lines(c.authors, c.affiliations), c.lines) << c.authors;
}

TEST(AffiliationLinker, NamesAreWrittenClean) {
    struct Case {
        const char16_t* entry;
        const char* name;
    };
    const Case cases[] = {{u" Wang (1) ", "Wang"}, {u"Sun, Hao (2)(3)", "Sun, Hao"}, {u"A ((1)2) (007)", "A"},
                          {u"  ", ""}, {u"Li, (Tom) M.", "Li, (Tom) M."}};
    for (const Case& c : cases) EXPECT_EQ(S(AffiliationLinker::CleanName(c.entry)), c.name);
}

TEST(AffiliationLinker, HundredsOfAuthorsAndManyAffiliations) {
    Text authors, affiliations;
    for (int i = 1; i <= 5000; ++i) {
        if (i > 1) authors += u"; ";
        authors += u"Author" + DecimalText(i) + u", A. (" + DecimalText((i + 1) / 2) + u")";
    }
    for (int n = 1; n <= 2500; ++n) affiliations += (n > 1 ? u"; (" : u"(") + DecimalText(n) + u") Lab " + DecimalText(n);
    std::vector<Text> addresses = *AffiliationLinker::LinkedAddresses(authors, affiliations);
    ASSERT_EQ(addresses.size(), 2500u);
    EXPECT_EQ(S(addresses.front()), "[Author1, A.; Author2, A.] Lab 1");
    EXPECT_EQ(S(addresses.back()), "[Author4999, A.; Author5000, A.] Lab 2500");
}

}  // namespace
}  // namespace ruvuvov1
