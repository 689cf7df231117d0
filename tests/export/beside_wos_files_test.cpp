#include "export/text_export.h"

#include "ei/export_reader.h"
#include "export/workbook_export.h"
#include "pairing/wos_matching.h"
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


TEST(WosMatching, EiTxtHoldsOnlyThePapersTheWosFilesLack) {
    TestFolder folder;
    WriteFolder(folder);
    ExportResult result = WosExport::Export(folder.Path(), testing::Utf8Codec());
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(Tagged(folder.Read("EI.txt"), "UT "), Lines{"UT WOS:20211509876543"});
    const std::string wos = (folder.Path() / "savedrecs.txt").string();
    EXPECT_EQ(Notes(result), "2 EI records are papers of the Web of Science files in the folder (1 by DOI, 1 by title, "
                             "year, first author and first page or article number) and left out of EI.txt, so that "
                             "EI.txt and those files, read together, count each paper once: put EI.txt beside them in "
                             "the analysis.\nThe Web of Science files:\n" + wos + "\n\n1 record was converted.");
    EXPECT_EQ(Notes(result, Language::kChinese),
              "有 2 条EI记录与文件夹中Web of Science文件里的论文相同（按DOI 1 条，按标题、年份、第一作者和起始页或文章编号 1 "
              "条），已从EI.txt中去掉。分析时请把EI.txt与这些Web of Science文件放在一起，这样每篇论文只计一次。\n"
              "这些Web of Science文件是：\n" + wos + "\n\n共转换 1 条记录。");

    // Asked for all records, EI.txt holds them all.
    result = WosExport::ExportInCodePage(folder.Path(), testing::Utf8Codec(), testing::Utf8Codec(), {}, true);
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(Tagged(folder.Read("EI.txt"), "UT ").size(), 3u);
    EXPECT_EQ(Notes(result).substr(0, Notes(result).find('\n')),
              "2 EI records are papers of the Web of Science files in the folder (1 by DOI, 1 by title, year, first "
              "author and first page or article number): EI.txt holds them all, as asked.");
}

// Beside WOS files the records are held until all are paired, or, past a
// size, read twice: either way, on any number of threads, EI.txt and the
// end message are the same. Many records, so that they fill several
// batches, paired ones among the last, and one longer than a batch.
void WriteManyRecords(const TestFolder& folder) {
    std::vector<std::string> records;
    for (int i = 0; i < 600; ++i) {
        std::string record = testing::kEiOnlyArticle;
        record.replace(record.find("20211509876543"), 14, std::to_string(20211509000000 + i));
        record.replace(record.find("5.0099999"), 9, "5." + std::to_string(1000000 + i));
        if (i == 300) record.insert(record.find("Source title:"), "Abstract:" + std::string(700000, 'a') + "\r\n");
        records.push_back(std::move(record));
    }
    std::string file;
    for (std::size_t i = 0; i < records.size(); ++i)
        file += "<RECORD " + std::to_string(i + 1) + ">\r\n\r\n" + records[i] + "\r\n";
    file += testing::Basket({&testing::kCompendexArticle, &kTitleOnlyArticle}, 601);
    folder.Write("export-1.txt", file);
    folder.Write("savedrecs.txt", kSavedRecs);
}

TEST(WosMatching, HeldOrReadTwiceTheRecordsGiveTheSameOutput) {
    TestFolder folder;
    WriteManyRecords(folder);

    for (bool allRecords : {false, true}) {
        std::string expected, expectedNotes;
        for (unsigned threads : {1u, 3u}) {
            for (std::uint64_t held : {std::uint64_t{0}, WosExport::kHeldExportBytes}) {
                EiExportReader::Options options;
                options.threads = threads;
                ExportResult result = WosExport::ExportInCodePage(folder.Path(), testing::Utf8Codec(),
                                                                  testing::Utf8Codec(), options, allRecords, held);
                ASSERT_FALSE(result.error) << Message(result.error);
                std::string text = folder.Read("EI.txt");
                if (expected.empty()) {
                    expected = text;
                    expectedNotes = Notes(result);
                    EXPECT_EQ(Tagged(text, "UT ").size(), allRecords ? 602u : 600u);
                    continue;
                }
                EXPECT_TRUE(text == expected) << threads << " threads, held up to " << held;
                EXPECT_EQ(Notes(result), expectedNotes) << threads << " threads, held up to " << held;
            }
        }
    }
}

// A run cancelled beside WOS files, while its records are read and paired
// or once all are held, ends at once and writes nothing.
TEST(WosMatching, ACancelledRunBesideWosFilesWritesNothing) {
    TestFolder folder;
    WriteManyRecords(folder);
    for (bool whileReading : {true, false}) {
        for (unsigned threads : {1u, 3u}) {
            EiExportReader::Options options;
            options.threads = threads;
            options.blockBytes = 4096;
            options.progress = [&](const EiExportReader::Progress& p) {
                return whileReading ? p.bytesDone < p.bytes / 2 : !p.writing;
            };
            ExportResult result = WosExport::Export(folder.Path(), testing::Utf8Codec(), options);
            EXPECT_EQ(result.error.code, ErrorCode::kCancelled) << whileReading << ", " << threads << " threads";
            // Nothing else either: no scratch folder is left behind.
            auto entries = std::distance(std::filesystem::directory_iterator(folder.Path()), {});
            EXPECT_EQ(entries, 2) << whileReading << ", " << threads << " threads";
        }
    }
}

// Beside WOS files the records may be read twice; a progress bar still fills once.
TEST(WosMatching, ProgressFillsOnceOverBothReadings) {
    TestFolder folder;
    WriteFolder(folder);
    for (auto exportFolder : {WosExport::Export, ExcelExport::Export}) {
        std::vector<double> shown;  // the share of the bar, 1 while writing
        EiExportReader::Options options;
        options.blockBytes = 256;  // many steps
        options.progress = [&](const EiExportReader::Progress& p) {
            shown.push_back(p.writing ? 1.0 : p.bytes ? static_cast<double>(p.bytesDone) / static_cast<double>(p.bytes) : 0);
            return true;
        };
        ASSERT_FALSE(exportFolder(folder.Path(), testing::Utf8Codec(), options).error);
        ASSERT_GT(shown.size(), 4u);
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](double share) { return share > 0.2 && share <= 0.5; }));
        EXPECT_EQ(shown.back(), 1.0);
    }
}

TEST(WosMatching, AFolderOfPapersTheWosFilesAllHoldWritesNothing) {
    TestFolder folder;
    folder.Write("export-1.txt", testing::Basket({&testing::kCompendexArticle}));
    folder.Write("savedrecs.txt", kSavedRecs);
    ExportResult result = WosExport::Export(folder.Path(), testing::Utf8Codec());
    EXPECT_EQ(result.error.code, ErrorCode::kAllInWosFiles);
    EXPECT_EQ(Message(result.error), "All 1 EI records in " + folder.Path().string() +
                                         " are papers of the Web of Science files there, so EI.txt would hold none "
                                         "and was not written: those files hold every paper already.");
    EXPECT_FALSE(folder.Exists("EI.txt"));
}

// A copy of this program's EI.txt is no reference: named, and left out.
TEST(WosMatching, CopiesOfEiTxtAreNoReference) {
    TestFolder folder;
    folder.Write("export-1.txt", testing::Basket({&testing::kCompendexArticle}));
    ASSERT_FALSE(WosExport::Export(folder.Path(), testing::Utf8Codec()).error);
    folder.Write("for_citespace.txt", folder.Read("EI.txt"));
    ExportResult result = WosExport::Export(folder.Path(), testing::Utf8Codec());
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(Notes(result), "These files are copies of EI.txt, not Web of Science's own files, and were left out:\n" +
                                 (folder.Path() / "for_citespace.txt").string() + "\n\n1 record was converted.");
    EXPECT_EQ(Tagged(folder.Read("EI.txt"), "UT "), Lines{"UT WOS:20191506758341"});
}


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

// A second paper of each: an organisation's EI name moves to the WOS files' only where several pairs agree.
std::string Another(std::string text, const std::vector<std::pair<std::string, std::string>>& changes) {
    for (const auto& [from, to] : changes) text.replace(text.find(from), from.size(), to);
    return text;
}
const std::string kSecondKitArticle = Another(kKitArticle, {{"20221234567001", "20221234567011"}, {"KIT.1", "KIT.2"}});
const std::string kSecondKitPaper = Another(kKitPaper, {{"WOS:000600000000001", "WOS:000600000000011"}, {"kit.1", "kit.2"}});
const std::string kSecondGranadaArticle =
    Another(testing::kTitleOnlyArticle, {{"20201208123456", "20201208123457"}, {"few-layer graphene", "few-layer silicene"}});
const std::string kSecondGranadaPaper =
    Another(testing::kSavedRecs.substr(testing::kSavedRecs.find("PT J\nAU Garcia"),
                                       testing::kSavedRecs.find("ER\n", testing::kSavedRecs.find("PT J\nAU Garcia")) + 4 -
                                           testing::kSavedRecs.find("PT J\nAU Garcia")),
            {{"WOS:000512345600002", "WOS:000512345600012"}, {"   graphene", "   silicene"}});

TEST(BesideWosFiles, BesideWosFilesRecordsNameAuthorsAndInstitutionsAsTheyDo) {
    TestFolder folder;
    std::string savedRecs = testing::kSavedRecs;
    savedRecs.insert(savedRecs.find("EF\n"), kKitPaper + kSecondKitPaper + kSecondGranadaPaper);
    folder.Write("savedrecs.txt", savedRecs);
    folder.Write("export-1.txt", testing::Basket({&testing::kCompendexArticle, &testing::kTitleOnlyArticle, &kKitArticle,
                                                  &kSecondKitArticle, &kSecondGranadaArticle, &kKnownPeople}));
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
TEST(BesideWosFiles, WithoutWosFilesNothingChanges) {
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

// An EI record of one author and one affiliation, paired with a WOS paper by its DOI where `doi` is given.
std::string EiPaper(const std::string& accession, const std::string& affiliation, const std::string& doi = "") {
    return testing::CrLfLines({"Accession number:" + accession, "Title:Paper " + accession, "Authors:Li, Ming (1)",
                               "Author affiliation:(1) " + affiliation, "Publication year:2020"}) +
           (doi.empty() ? "" : "DOI:" + doi + "\r\n");
}
std::string WosPaper(const std::string& ut, const std::string& address, const std::string& c3, const std::string& doi) {
    return "PT J\nAU Li, M\nAF Li, Ming\nTI Paper " + ut + "\nC1 [Li, Ming] " + address + "\n" +
           (c3.empty() ? "" : "C3 " + c3 + "\n") + "PY 2020\nDI " + doi + "\nUT WOS:" + ut + "\nER\n\n";
}

// The C1 and C3 lines of the record `accession` in EI.txt beside those WOS papers.
Lines AddressLinesOf(const std::vector<std::string>& ei, const std::vector<std::string>& wos, const std::string& accession) {
    TestFolder folder;
    std::string exports;
    for (std::size_t n = 0; n < ei.size(); ++n) exports += "<RECORD " + std::to_string(n + 1) + ">\r\n" + ei[n];
    folder.Write("export-1.txt", exports);
    std::string file = "\xEF\xBB\xBF" "FN Clarivate Analytics Web of Science\nVR 1.0\n";
    for (const std::string& paper : wos) file += paper;
    folder.Write("savedrecs.txt", file + "EF\n");
    ExportResult result = WosExport::Export(folder.Path(), testing::Utf8Codec());
    if (result.error) return {Message(result.error)};
    Lines lines = SplitCrLf(folder.Read("EI.txt")), found;
    auto ut = std::find(lines.begin(), lines.end(), "UT WOS:" + accession);
    if (ut == lines.end()) return {"no " + accession};
    auto start = std::find(std::make_reverse_iterator(ut), lines.rend(), "PT J").base();
    for (auto line = start; line != ut; ++line)
        if (line->starts_with("C1 ") || line->starts_with("C3 ")) found.push_back(*line);
    return found;
}

// Organisations in the WOS files' spellings, and only where nothing can be wrong.
TEST(BesideWosFiles, OrganisationsAreRenamedOnlyByEvidence) {
    const std::string tsinghua = "Department of Physics, Tsinghua University, Beijing; 100084, China";
    const std::string peking = "School of Physics, Peking University, Beijing; 100871, China";
    struct Case {
        const char* what;
        std::vector<std::string> ei, wos;
        Lines lines;  // of the record «20209999999999», which the WOS files lack
    };
    const Case cases[] = {
        {"the WOS files' own spelling, and C3, where they write C3",
         {EiPaper("20209999999999", tsinghua)},
         {WosPaper("000000000000001", "Tsinghua Univ, Dept Phys, Beijing 100084, Peoples R China.", "Tsinghua University",
                   "10.1/a")},
         {"C1 [Li, Ming] Tsinghua Univ, Dept Phys, Beijing 100084, Peoples R China.", "C3 Tsinghua University"}},
        {"no C3 where the WOS files write none",
         {EiPaper("20209999999999", tsinghua)},
         {WosPaper("000000000000001", "Tsinghua Univ, Dept Phys, Beijing 100084, Peoples R China.", "", "10.1/a")},
         {"C1 [Li, Ming] Tsinghua Univ, Dept Phys, Beijing 100084, Peoples R China."}},
        {"one pair that says Tsinghua for Peking renames no Peking record the WOS files spell themselves",
         {EiPaper("20200000000001", peking, "10.1/a"), EiPaper("20209999999999", peking)},
         {WosPaper("000000000000001", "Tsinghua Univ, Dept Phys, Beijing 100084, Peoples R China.", "Tsinghua University",
                   "10.1/a"),
          WosPaper("000000000000002", "Peking Univ, Sch Phys, Beijing 100871, Peoples R China.", "Peking University", "10.1/b")},
         {"C1 [Li, Ming] Peking Univ, Sch Phys, Beijing 100871, Peoples R China.", "C3 Peking University"}},
        {"an institute keeps its name under its agency",
         {EiPaper("20200000000001", "Data Storage Institute, Agency for Science, Technology and Research, Singapore; "
                                    "117608, Singapore", "10.1/a"),
          EiPaper("20200000000002", "Data Storage Institute, Agency for Science, Technology and Research, Singapore; "
                                    "117608, Singapore", "10.1/b"),
          EiPaper("20209999999999", "Data Storage Institute, Agency for Science, Technology and Research, Singapore; "
                                    "117608, Singapore")},
         {WosPaper("000000000000001", "ASTAR, Data Storage Inst, Singapore 117608, Singapore.", "", "10.1/a"),
          WosPaper("000000000000002", "ASTAR, Data Storage Inst, Singapore 117608, Singapore.", "", "10.1/b")},
         {"C1 [Li, Ming] Data Storage Inst, Agcy Sci, Technol & Res, Singapore 117608, Singapore."}},
        {"a generic name in another city is another institute",
         {EiPaper("20200000000001", "Institute of Physics, Zagreb; 10000, Croatia", "10.1/a"),
          EiPaper("20200000000002", "Institute of Physics, Zagreb; 10000, Croatia", "10.1/b"),
          EiPaper("20209999999999", "Institute of Physics, Belgrade; 11080, Serbia")},
         {WosPaper("000000000000001", "Inst Phys Zagreb, Zagreb 10000, Croatia.", "Institute of Physics Zagreb", "10.1/a"),
          WosPaper("000000000000002", "Inst Phys Zagreb, Zagreb 10000, Croatia.", "Institute of Physics Zagreb", "10.1/b")},
         {"C1 [Li, Ming] Inst Phys, Belgrade 11080, Serbia.", "C3 Institute of Physics"}},
        {"two pairs that agree move a name the WOS files do not spell themselves",
         {EiPaper("20200000000001", "Karlsruher Institut fur Technologie, Karlsruhe; 76131, Germany", "10.1/a"),
          EiPaper("20200000000002", "Karlsruher Institut fur Technologie, Karlsruhe; 76131, Germany", "10.1/b"),
          EiPaper("20209999999999", "Karlsruher Institut fur Technologie, Karlsruhe; 76131, Germany")},
         {WosPaper("000000000000001", "Karlsruhe Inst Technol, Karlsruhe, Germany.", "Karlsruhe Institute of Technology", "10.1/a"),
          WosPaper("000000000000002", "Karlsruhe Inst Technol, Karlsruhe, Germany.", "Karlsruhe Institute of Technology", "10.1/b")},
         {"C1 [Li, Ming] Karlsruhe Inst Technol, Karlsruhe 76131, Germany.", "C3 Karlsruhe Institute of Technology"}},
        {"one pair does not",
         {EiPaper("20200000000001", "Karlsruher Institut fur Technologie, Karlsruhe; 76131, Germany", "10.1/a"),
          EiPaper("20209999999999", "Karlsruher Institut fur Technologie, Karlsruhe; 76131, Germany")},
         {WosPaper("000000000000001", "Karlsruhe Inst Technol, Karlsruhe, Germany.", "Karlsruhe Institute of Technology", "10.1/a")},
         {"C1 [Li, Ming] Karlsruher Inst fur Technologie, Karlsruhe 76131, Germany.", "C3 Karlsruher Institut fur Technologie"}},
    };
    for (const Case& c : cases) EXPECT_EQ(AddressLinesOf(c.ei, c.wos, "20209999999999"), c.lines) << c.what;
}

}  // namespace
}  // namespace ruvuvov1
