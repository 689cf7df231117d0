#include "pairing/style_learner.h"

#include "export/text_export.h"
#include "test_folder.h"
#include "wos/address_abbreviation_table.h"
#include "wos_files.h"

#include <gtest/gtest.h>

#include <list>

namespace ruvuvov1 {
namespace {

using testing::CrLfLines;
using testing::S;
using testing::SplitCrLf;
using testing::T;
using testing::TestFolder;
using Lines = std::vector<std::string>;

TEST(WosStyle, TheMostFrequentSpellingThenTheFirst) {
    std::list<Text> texts;  // the papers' views point into them
    auto paper = [&](const char* c1, const char* c3) {
        WosReference::Paper p;
        p.addresses.push_back({{}, texts.emplace_back(T(c1))});
        p.c3.push_back(T(c3));
        return p;
    };
    WosStyle::Learner learner;
    learner.NotePaper(paper("Tsinghua Univ, Beijing, Peoples R China.", "Tsinghua University"));
    learner.NotePaper(paper("TSINGHUA UNIV, Beijing, Peoples R China.", "Tsinghua Univ"));
    learner.NotePaper(paper("TSINGHUA UNIV, Beijing, Peoples R China.", "Tsinghua University"));
    learner.NotePaper(paper("Peking Univ, Beijing, Peoples R China.", "Peking University"));
    learner.NotePaper(paper("Peking Univ., Beijing, Peoples R China.", "Peking Univ"));
    WosStyle::Style style = learner.Finish();
    const WosStyle::Organisation* tsinghua = WosStyle::OrganisationOf(style, u"Tsinghua University", u"");
    ASSERT_TRUE(tsinghua);
    EXPECT_EQ(S(tsinghua->spelling), "TSINGHUA UNIV");
    EXPECT_EQ(S(tsinghua->c3), "Tsinghua University");
    const WosStyle::Organisation* peking = WosStyle::OrganisationOf(style, u"Peking University", u"");
    ASSERT_TRUE(peking);
    EXPECT_EQ(S(peking->spelling), "Peking Univ");
    EXPECT_EQ(S(peking->c3), "Peking University");
    EXPECT_FALSE(WosStyle::OrganisationOf(style, u"Fudan University", u""));
}

}  // namespace
}  // namespace ruvuvov1
