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

// A WOS record of a few fields, as WOS writes them.
std::string WosPaper(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string record = "PT J\n";
    for (const auto& [tag, value] : fields) record += tag + " " + value + "\n";
    return record + "ER\n\n";
}

// The EI records that the WOS files do not hold, by their accession numbers, as EI.txt keeps them.
std::vector<std::string> KeptBeside(const std::vector<std::string>& eiRecords, const std::vector<std::string>& wosPapers) {
    TestFolder folder;
    // And one that no WOS file holds, so that EI.txt is written whatever the others are.
    std::string exports = "<RECORD 1>\r\nAccession number:20990000000099\r\nTitle:Unrelated\r\n";
    for (std::size_t i = 0; i < eiRecords.size(); ++i) exports += "<RECORD " + std::to_string(i + 2) + ">\r\n" + eiRecords[i];
    folder.Write("export-1.txt", exports);
    std::string wos = "\xEF\xBB\xBF" "FN Clarivate Analytics Web of Science\nVR 1.0\n";
    for (const std::string& paper : wosPapers) wos += paper;
    folder.Write("savedrecs.txt", wos + "EF\n");
    ExportResult result = WosExport::Export(folder.Path(), testing::Utf8Codec());
    if (result.error) return {"error: " + Message(result.error)};
    std::vector<std::string> kept;
    for (const std::string& line : Tagged(folder.Read("EI.txt"), "UT "))
        if (line != "UT WOS:20990000000099") kept.push_back(line.substr(7));
    return kept;
}

// Pairs that cannot be wrong, and the article number beside the pages.
TEST(WosMatching, OnlyPairsThatCannotBeWrong) {
    const std::string editorial = CrLfLines({"Accession number:20160000000001", "Title:Editorial", "Authors:Smith, John (1)",
                                             "Source title:Journal A", "Volume:3", "Publication year:2016", "Pages:1-2",
                                             "ISSN:12345678"});
    const std::string wosEditorial = WosPaper({{"AU", "Smith, J"}, {"TI", "Editorial"}, {"SO", "JOURNAL A"}, {"PY", "2016"},
                                               {"BP", "1"}, {"VL", "3"}, {"SN", "1234-5678"}, {"UT", "WOS:000000000000001"}});
    struct Case {
        const char* what;
        std::vector<std::string> ei, wos, kept;
    };
    const Case cases[] = {
        {"the same editorial pairs by its title", {editorial}, {wosEditorial}, {}},
        {"both DOIs known and different: no pair",
         {editorial + "DOI:10.1000/ja.2016.001\r\n"},
         {WosPaper({{"AU", "Smith, J"}, {"TI", "Editorial"}, {"SO", "JOURNAL A"}, {"PY", "2016"}, {"BP", "1"}, {"VL", "3"},
                    {"DI", "10.2000/jb.2016.777"}, {"UT", "WOS:000000000000001"}})},
         {"20160000000001"}},
        {"another journal by its ISSN: no pair", {editorial},
         {WosPaper({{"AU", "Smith, J"}, {"TI", "Editorial"}, {"SO", "JOURNAL B"}, {"PY", "2016"}, {"BP", "1"},
                    {"SN", "9999-8888"}, {"UT", "WOS:000000000000001"}})},
         {"20160000000001"}},
        {"another volume: no pair", {editorial},
         {WosPaper({{"AU", "Smith, J"}, {"TI", "Editorial"}, {"SO", "JOURNAL A"}, {"PY", "2016"}, {"BP", "1"}, {"VL", "12"},
                    {"UT", "WOS:000000000000001"}})},
         {"20160000000001"}},
        {"another journal by its title, where neither gives an ISSN",
         {CrLfLines({"Accession number:20160000000001", "Title:Editorial", "Authors:Smith, John (1)", "Source title:Journal A",
                     "Publication year:2016", "Pages:1-2"})},
         {WosPaper({{"AU", "Smith, J"}, {"TI", "Editorial"}, {"SO", "JOURNAL B"}, {"PY", "2016"}, {"BP", "1"},
                    {"UT", "WOS:000000000000001"}})},
         {"20160000000001"}},
        {"pages and an article number: WOS gives the article number alone",
         {CrLfLines({"Accession number:20200000000007", "Title:A sensor", "Authors:Li, Ming (1)", "Publication year:2020",
                     "Pages:1-9", "Article number:3100609"})},
         {WosPaper({{"AU", "Li, M"}, {"TI", "A sensor"}, {"PY", "2020"}, {"AR", "3100609"}, {"UT", "WOS:000000000000007"}})},
         {}},
        {"a DOI of a volume that three EI records carry pairs by the title rule alone",
         {CrLfLines({"Accession number:20170000000001", "Title:First paper", "Authors:Li, Ming (1)", "Publication year:2016",
                     "Article number:012001", "DOI:10.1088/1742-6596/755/1"}),
          CrLfLines({"Accession number:20170000000002", "Title:Second paper", "Authors:Wang, Wei (1)",
                     "Publication year:2016", "Article number:012002", "DOI:10.1088/1742-6596/755/1"}),
          CrLfLines({"Accession number:20170000000003", "Title:Third paper", "Authors:Chen, Jie (1)", "Publication year:2016",
                     "Article number:012003", "DOI:10.1088/1742-6596/755/1"})},
         {WosPaper({{"AU", "Wang, W"}, {"TI", "Second paper"}, {"PY", "2016"}, {"AR", "012002"},
                    {"DI", "10.1088/1742-6596/755/1"}, {"UT", "WOS:000000000000002"}})},
         {"20170000000001", "20170000000003"}},
    };
    for (const Case& c : cases) EXPECT_EQ(KeptBeside(c.ei, c.wos), c.kept) << c.what;
}

}  // namespace
}  // namespace ruvuvov1
