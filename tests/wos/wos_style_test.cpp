#include "pairing/style_learner.h"
#include "wos/wos_style.h"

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

TEST(WosStyle, ShortNamesAsWosWritesThem) {
    const std::pair<std::string, std::string> cases[] = {
        {"García, José Luis", "Garcia, JL"},
        {"Wang, Xiaoming", "Wang, XM"},
        {"Li, Ming", "Li, M"},
        {"Lin, Jianhua", "Lin, JH"},
        {"Wang, Xiao-Ming", "Wang, XM"},
        {"Zhang, XiaoMing", "Zhang, XM"},
        {"Ouyang, Zhiwei", "Ouyang, ZW"},
        {"Chen, Xian", "Chen, X"},          // one syllable, not xi-an
        {"Zhou, Yuanan", "Zhou, YA"},       // the fewest syllables
        {"Owen-Smith, Jason", "Owen-Smith, J"},
        {"Müller, Anna Maria", "Muller, AM"},
        {"Nguyễn, Văn Thịnh", "Nguyen, VT"},
        {"Ito, Kenichi", "Ito, K"},         // no pinyin surname: no syllables
        {"Chen, J. L.", "Chen, JL"},
        {"Micha&lstrok;", "Micha&lstrok;"}, // no comma: the name as it is
        {"Michał", "Michal"},
        {"Kowalski, Michał", "Kowalski, M"},
        {"Dupont, élise", "Dupont, E"},
        {"Smith, (Jr)", "Smith"},         // no letter to take an initial from
    };
    for (const auto& [name, shortName] : cases) EXPECT_EQ(S(WosStyle::ShortName(T(name))), shortName) << name;
}

TEST(WosStyle, AddressWordsInWosAbbreviations) {
    const std::pair<std::string, std::string> cases[] = {
        {"Dept of Physics", "Dept Phys"},
        {"School of Materials Science and Engineering", "Sch Mat Sci & Engn"},
        {"The Hong Kong Polytechnic University", "Hong Kong Polytech Univ"},
        {"Institute of Applied Physics", "Inst Appl Phys"},
        {"Beijing 100084", "Beijing 100084"},
        {"of the", "of the"},  // nothing but left-out words: as it is
        {"Universität Stuttgart", "Universität Stuttgart"},
    };
    for (const auto& [part, abbreviated] : cases) EXPECT_EQ(S(WosStyle::Abbreviated(T(part))), abbreviated) << part;
    EXPECT_EQ(S(WosStyle::OrganisationKey(T("Tsinghua Univ."))), "TSINGHUA UNIV");
    EXPECT_EQ(S(WosStyle::OrganisationKey(T("Tsinghua  University"))), "TSINGHUA UNIV");

    // Every word of the table is found, in any case; a word beside it is not.
    for (const WosStyle::AddressAbbreviation& entry : WosStyle::kAddressAbbreviations) {
        if (entry.form.empty()) continue;
        Text upper(entry.word);
        for (char16_t& c : upper) c = AsciiUpper(c);
        EXPECT_EQ(WosStyle::Abbreviated(entry.word), entry.form) << S(entry.word);
        EXPECT_EQ(WosStyle::Abbreviated(upper), entry.form) << S(upper);
        EXPECT_EQ(WosStyle::Abbreviated(Text(entry.word) + u"x"), Text(entry.word) + u"x") << S(entry.word);
    }
}

// Where the files disagree, the spelling most of them give, then the first.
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
    const WosStyle::Organisation* tsinghua = WosStyle::OrganisationOf(style, u"Tsinghua University");
    ASSERT_TRUE(tsinghua);
    EXPECT_EQ(S(tsinghua->spelling), "TSINGHUA UNIV");
    EXPECT_EQ(S(tsinghua->c3), "Tsinghua University");
    const WosStyle::Organisation* peking = WosStyle::OrganisationOf(style, u"Peking University");
    ASSERT_TRUE(peking);
    EXPECT_EQ(S(peking->spelling), "Peking Univ");
    EXPECT_EQ(S(peking->c3), "Peking University");
    EXPECT_FALSE(WosStyle::OrganisationOf(style, u"Fudan University"));
}

// A paper both sides hold: the EI name of a WOS organisation, learnt where they differ.
const std::string kKitArticle =
    "Accession number:20221234567001\r\n"
    "Title:Lasers in the visible\r\n"
    "Authors:Schmidt, Hans (1)\r\n"
    "Author affiliation:(1) Karlsruher Institut f&uuml;r Technologie (KIT), Karlsruhe; 76131, Germany \r\n"
    "Publication year:2022\r\n"
    "DOI:10.1000/KIT.1\r\n"
    "Database:Compendex\r\n"
    "Compilation and indexing terms, Copyright 2022 Elsevier Inc.\r\n";
const std::string kKitPaper =
    "PT J\n"
    "AU Schmidt, H\n"
    "AF Schmidt, Hans\n"
    "TI Lasers in the visible\n"
    "C1 [Schmidt, Hans] Karlsruhe Inst Technol, Inst Appl Phys, Karlsruhe, Germany.\n"
    "C3 Karlsruhe Institute of Technology\n"
    "PY 2022\n"
    "DI 10.1000/kit.1\n"
    "UT WOS:000600000000001\n"
    "ER\n\n";
// A paper only EI holds, by authors and institutions the WOS files know.
const std::string kKnownPeople =
    "Accession number:20221234567002\r\n"
    "Title:Heat in nanowires\r\n"
    "Authors:Li, Ming (1); Garc&iacute;a, Jos&eacute; Luis (2); Chen, Xiaoyu (1); Schmidt, Hans (3) \r\n"
    "Author affiliation:(1) Department of Physics, Tsinghua University, Beijing; 100084, China; (2) Department of "
    "Applied Physics, Universidad de Granada, Granada; 18071, Spain; (3) Institute of Applied Physics, Karlsruher "
    "Institut f&uuml;r Technologie (KIT), Karlsruhe; 76131, Germany \r\n"
    "Corresponding author:Garc&iacute;a, Jos&eacute; Luis(jlg@ugr.es)\r\n"
    "Publication year:2022\r\n"
    "Database:Compendex\r\n"
    "Compilation and indexing terms, Copyright 2022 Elsevier Inc.\r\n";

TEST(WosStyle, BesideWosFilesRecordsNameAuthorsAndInstitutionsAsTheyDo) {
    TestFolder folder;
    std::string savedRecs = testing::kSavedRecs;
    savedRecs.insert(savedRecs.find("EF\n"), kKitPaper);
    folder.Write("savedrecs.txt", savedRecs);
    folder.Write("export-1.txt", testing::Basket({&testing::kCompendexArticle, &testing::kTitleOnlyArticle, &kKitArticle, &kKnownPeople}));
    ASSERT_FALSE(WosExport::Export(folder.Path(), testing::Utf8Codec()).error);
    Lines lines = SplitCrLf(folder.Read("EI.txt"));
    Lines block(std::find(lines.begin(), lines.end(), "AU Li, M"), std::find(lines.begin(), lines.end(), "ER"));
    EXPECT_EQ(block, (Lines{
                         "AU Li, M",
                         "   Garcia, JL",
                         "   Chen, XY",
                         "   Schmidt, H",
                         "AF Li, Ming",
                         "   Garcia, Jose Luis",
                         "   Chen, Xiaoyu",
                         "   Schmidt, Hans",
                         "TI Heat in nanowires",
                         "C1 [Li, Ming; Chen, Xiaoyu] Tsinghua Univ, Dept Phys, Beijing 100084, Peoples R China.",
                         "   [Garcia, Jose Luis] Univ Granada, Dept Appl Phys, Granada 18071, Spain.",
                         "   [Schmidt, Hans] Karlsruhe Inst Technol, Inst Appl Phys, Karlsruhe 76131, Germany.",
                         "C3 Tsinghua University; University of Granada; Karlsruhe Institute of Technology",
                         "RP Garcia, JL (corresponding author), Univ Granada, Dept Appl Phys, Granada 18071, Spain.",
                         "EM jlg@ugr.es",
                         "PY 2022",
                         "UT WOS:20221234567002",
                     }));
}

// Without WOS files, the names and addresses stay as EI gives them.
TEST(WosStyle, WithoutWosFilesNothingChanges) {
    TestFolder folder;
    folder.Write("export-1.txt", testing::Basket({&kKnownPeople}));
    ASSERT_FALSE(WosExport::Export(folder.Path(), testing::Utf8Codec()).error);
    Lines lines = SplitCrLf(folder.Read("EI.txt"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "AU Li, Ming"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "   García, José Luis"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "C1 [Li, Ming; Chen, Xiaoyu] Tsinghua University, Department of Physics, Beijing 100084, "
                        "Peoples R China."),
              lines.end());
}

}  // namespace
}  // namespace ruvuvov1
