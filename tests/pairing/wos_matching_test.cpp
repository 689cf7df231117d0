#include "pairing/wos_matching.h"

#include "ei/export_reader.h"
#include "export/text_export.h"
#include "export/workbook_export.h"
#include "pairing/paper_keys.h"
#include "pairing/wos_reference.h"
#include "real_exports.h"
#include "test_folder.h"
#include "wos_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace ruvuvov1 {
namespace {

using testing::CrLfLines;
using testing::S;
using testing::SplitCrLf;
using testing::T;
using testing::Tagged;
using testing::TestFolder;
using Lines = std::vector<std::string>;
using testing::kSavedRecs;
using testing::kTitleOnlyArticle;
using testing::WriteFolder;

TEST(PaperKeys, AsBothSidesAreCompared) {
    struct Case {
        std::string given, doi, title;
    };
    const Case cases[] = {
        {"10.1016/J.NEUCOM.2019.01.001", "10.1016/j.neucom.2019.01.001", "101016JNEUCOM201901001"},
        {"  doi:10.1063/5.0006492 ", "10.1063/5.0006492", "DOI10106350006492"},
        {"https://doi.org/10.1063/ABC", "10.1063/abc", "HTTPSDOIORG101063ABC"},
        {"HTTP://DX.DOI.ORG/10.1/x", "10.1/x", "HTTPDXDOIORG101X"},
        {"Thermal transport at 77\u00A0K:  a study", "thermal transport at 77\u00A0k:  a study",
         "THERMAL TRANSPORT AT 77 K A STUDY"},
        {"Two-dimensional MoS<sub>2</sub>", "two-dimensional mos<sub>2</sub>", "TWODIMENSIONAL MOSSUB2SUB"},
        {"Über die Straße", "Über die straße", "ÜBER DIE STRAßE"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(PaperKeys::DoiKey(T(c.given))), c.doi) << c.given;
        EXPECT_EQ(S(PaperKeys::TitleKey(T(c.given))), c.title) << c.given;
    }
    const std::pair<std::string, std::string> surnames[] = {
        {"García, José Luis", "GARCIA"}, {"Bjørnstad, Åse", "BJORNSTAD"}, {"Owen-Smith, J", "OWENSMITH"},
        {"Łukasiewicz", "LUKASIEWICZ"},  {"Nguyễn, Văn", "NGUYEN"},       {"van der Berg, K", "VANDERBERG"},
    };
    for (const auto& [name, key] : surnames) EXPECT_EQ(S(PaperKeys::SurnameKey(T(name))), key) << name;
    EXPECT_EQ(PaperKeys::TitleYearAuthorPageKey(u"A title", u"2020", u"Li, M", u""), Text()) << "no page: no key";
}

TEST(WosMatching, PairsByDoiThenByTitleYearAuthorAndPage) {
    TestFolder folder;
    WriteFolder(folder);
    Folder opened;
    ASSERT_FALSE(opened.Open(folder.Path()));
    Error error;
    auto matching = WosMatching::Prepare(opened, WosReference::FindFiles(opened, error).wos, testing::Utf8Codec(), {}, error);
    ASSERT_FALSE(error) << Message(error);
    ASSERT_TRUE(matching);
    EXPECT_EQ(matching->byDoi, 1);
    EXPECT_EQ(matching->byTitle, 1);
    ASSERT_EQ(matching->pairs.size(), 3u);
    EXPECT_EQ(matching->pairs[0].rule, WosMatching::Rule::kDoi);
    EXPECT_EQ(matching->pairs[1].rule, WosMatching::Rule::kTitle);
    EXPECT_EQ(matching->pairs[2].rule, WosMatching::Rule::kNone);
    EXPECT_TRUE(matching->ambiguous.empty());
}

// Each key alone decides nothing: a different year, first author or page is another paper.
TEST(WosMatching, TheTitleRuleNeedsEveryPart) {
    const std::pair<std::string, std::string> changes[] = {
        {"Publication year:2020", "Publication year:2019"},
        {"Garc&iacute;a, Jos&eacute; Luis (1); Wang", "Wang, Xiaoming (2); Garc&iacute;a"},
        {"Pages:101-110", "Pages:102-110"},
        {"Pages:101-110\r\n", ""},
        {"few-layer graphene", "few-layer graphite"},
    };
    for (const auto& [from, to] : changes) {
        std::string record = kTitleOnlyArticle;
        record.replace(record.find(from), from.size(), to);
        WosMatching::Matching matching;
        Text text = T(kSavedRecs);
        ASSERT_TRUE(WosReference::Parse(text, 0, matching.reference));
        // A record's values live only for the call that hands it on.
        EiExportReader::ReadText(T(testing::SingleRecord(record)), [&](const Record& r) { WosMatching::Pair(matching, {r}); });
        EXPECT_EQ(matching.Paired(), 0) << to;
    }
}

// A record that two WOS records could be is kept and named; two EI records
// of one paper (its Compendex and Inspec records) are both that paper.
TEST(WosMatching, ARecordWithTwoCandidatesIsKeptAndNamed) {
    TestFolder folder;
    std::string twin = testing::kCompendexArticle;
    twin.replace(twin.find("20191506758341"), 14, "20191506758342");
    folder.Write("export-1.txt", testing::Basket({&testing::kCompendexArticle, &twin, &kTitleOnlyArticle}));
    std::string twoPapers = kSavedRecs;
    // A second WOS record of the title paper, with its own UT (an early-access copy, say).
    std::string second = twoPapers.substr(twoPapers.find("PT J\nAU Garcia"));
    second = second.substr(0, second.find("ER\n") + 3);
    second.replace(second.find("WOS:000512345600002"), 19, "WOS:000512345600009");
    twoPapers.insert(twoPapers.find("EF\n"), second + "\n");
    folder.Write("savedrecs.txt", twoPapers);

    ExportResult result = WosExport::Export(folder.Path(), testing::Utf8Codec());
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(Tagged(folder.Read("EI.txt"), "UT "), Lines{"UT WOS:20201208123456"});
    const std::string file = (folder.Path() / "export-1.txt").string();
    EXPECT_EQ(Notes(result), "2 EI records are papers of the Web of Science files in the folder (2 by DOI, 0 by title, "
                             "year, first author and first page or article number) and left out of EI.txt, so that "
                             "EI.txt and those files, read together, count each paper once: put EI.txt beside them in "
                             "the analysis.\nThe Web of Science files:\n" +
                                 (folder.Path() / "savedrecs.txt").string() +
                                 "\n\n1 EI record matched more than one Web of Science record, and was kept:\n" + file +
                                 ": 20201208123456\n\n1 record was converted.");
}

}  // namespace
}  // namespace ruvuvov1
