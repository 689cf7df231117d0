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
using testing::TestFolder;
using Lines = std::vector<std::string>;
using testing::kSavedRecs;
using testing::kTitleOnlyArticle;
using testing::WriteFolder;

Lines Tagged(const std::string& text, const std::string& tag) {
    Lines out;
    for (const std::string& line : SplitCrLf(text))
        if (line.rfind(tag, 0) == 0) out.push_back(line);
    return out;
}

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

TEST(WosReference, TellsThisProgramsUtsFromWebOfSciences) {
    const std::pair<std::string, bool> cases[] = {
        {"WOS:000462345600001", false}, {"WOS:20191506758341", true}, {"WOS:EI0123456789ABC", true},
        {"WOS:21426190", true},        {"WOS:", true},               {"MEDLINE:31234567", false},
        {"WOS:EI0123456789AB", false},  {"", false},
    };
    for (const auto& [ut, own] : cases) EXPECT_EQ(WosReference::IsOwnUt(T(ut)), own) << ut;
}

// A paper's fields in one line, to compare two readings.
std::string Fields(const WosReference::Paper& p) {
    std::string out = S(p.ut) + "|" + S(p.doi) + "|" + S(p.year) + "|" + S(p.firstPage) + "|" + S(p.articleNumber) + "|" +
                      S(p.title);
    for (TextView name : p.au) out += "|au " + S(name);
    for (TextView name : p.af) out += "|af " + S(name);
    for (const WosReference::Address& a : p.addresses) {
        for (TextView name : a.authors) out += "|[" + S(name) + "]";
        out += "|c1 " + S(a.text);
    }
    for (const Text& name : p.c3) out += "|c3 " + S(name);
    return out;
}

// The file's bytes read as WOS writes them (only the fields a paper holds
// decoded), on one thread and on several, from memory and from a folder in
// stretches, give the papers its text gives.
void ExpectTheSameReadings(const std::string& bytes) {
    WosReference::Reference fromText;
    Text text = T(bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes);
    ASSERT_TRUE(WosReference::Parse(text, 0, fromText));
    TestFolder folder;
    folder.Write("savedrecs.txt", bytes);
    Folder opened;
    ASSERT_FALSE(opened.Open(folder.Path()));
    auto expectSame = [&](const WosReference::Reference& read, const std::string& how) {
        ASSERT_EQ(read.papers.size(), fromText.papers.size()) << how;
        for (std::size_t i = 0; i < fromText.papers.size(); ++i)
            EXPECT_EQ(Fields(read.papers[i]), Fields(fromText.papers[i])) << how << ", paper " << i;
    };
    for (unsigned threads : {1u, 4u, 7u}) {
        WosReference::Reference fromBytes;
        ASSERT_TRUE(WosReference::ParseUtf8(bytes, 0, fromBytes, threads));
        expectSame(fromBytes, "from memory on " + std::to_string(threads) + " threads");
        // Read a block at a time, lines and line ends are cut anywhere.
        for (std::size_t block : {std::size_t{1} << 20, std::size_t{4093}, std::size_t{7}}) {
            if (block < 100 && bytes.size() > 100000) continue;  // as many reads as bytes: too slow to be worth it
            WosReference::Reference fromFolder;
            Error error;
            ASSERT_FALSE(
                WosReference::Read(opened, WosReference::FindFiles(opened, error).wos, fromFolder, threads, block));
            ASSERT_EQ(fromFolder.files.size(), 1u);
            expectSame(fromFolder, "from the folder on " + std::to_string(threads) + " threads, " +
                                       std::to_string(block) + " bytes at a time");
        }
    }
}

TEST(WosReference, ReadsWosFilesFields) {
    WosReference::Reference reference;
    Text text = T(kSavedRecs);
    ASSERT_TRUE(WosReference::Parse(text, 0, reference));
    ASSERT_EQ(reference.papers.size(), 3u);
    const WosReference::Paper& second = reference.papers[1];
    EXPECT_EQ(S(second.title), "Thermal transport at 77 K in few-layer graphene");
    EXPECT_EQ(S(second.ut), "WOS:000512345600002");
    EXPECT_EQ(S(second.year), "2020");
    EXPECT_EQ(S(second.firstPage), "101");
    ASSERT_EQ(second.af.size(), 2u);
    EXPECT_EQ(S(second.af[1]), "Wang, Xiaoming");
    EXPECT_EQ(S(second.au[0]), "Garcia, JL");
    ASSERT_EQ(second.addresses.size(), 2u);
    EXPECT_EQ(S(second.addresses[1].authors[0]), "Wang, Xiaoming");
    EXPECT_EQ(S(second.addresses[1].text), "Tsinghua Univ, Dept Phys, Beijing 100084, Peoples R China.");
    ASSERT_EQ(second.c3.size(), 2u);
    EXPECT_EQ(S(second.c3[0]), "University of Granada");

    // A second file that holds the same records adds none.
    ASSERT_TRUE(WosReference::Parse(text, 1, reference));
    EXPECT_EQ(reference.papers.size(), 3u);
    ExpectTheSameReadings(kSavedRecs);
    std::string crlf;  // as a copy saved on Windows holds it
    for (char c : kSavedRecs) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ExpectTheSameReadings(crlf);
}

// A file long enough to be read in stretches: their ends fall inside
// records, on «ER» lines with either line end, after an «ER» that begins no
// line or is no line of its own, and inside a record longer than a stretch.
// Its first records alone are read a few bytes at a time.
TEST(WosReference, AFileReadInStretchesGivesEveryPaperOnce) {
    const std::string head = "\xEF\xBB\xBF" "FN Clarivate Analytics Web of Science\nVR 1.0\n";
    std::string records;
    for (int i = 0; records.size() < (5u << 20); ++i) {
        if (i == 16) ExpectTheSameReadings(head + records + "EF\n");
        std::string record = kSavedRecs.substr(kSavedRecs.find("PT J\nAU Garcia"));
        record = record.substr(0, record.find("ER\n") + 3);
        record.replace(record.find("WOS:000512345600002"), 19, "WOS:" + std::to_string(100000000000000 + i));
        if (i % 3 == 1) record.insert(record.find("SO "), "AB The ER\n   ER and\nERx\nER\rX\nER\r\r\n   ER\n");
        // A field that is not kept ends the kept one before it, and a file joined to another's end begins with its mark.
        if (i % 7 == 3) record.insert(record.find("SO "), "UT WOS:000000000000001\nVR 1.0\nPT J\n   Hu, L\n");
        if (i % 11 == 8) record.insert(0, "\xEF\xBB\xBF");
        if (i % 5 == 0) record = std::regex_replace(record, std::regex("\n"), "\r\n");
        if (i == 700) record.insert(record.find("SO "), "AB " + std::string(3u << 20, 'w') + "\n");
        records += record + (i % 2 ? "\n" : "");
    }
    ExpectTheSameReadings(head + records + "EF\n");
}

TEST(WosReference, ReadsARealWosFile) {
    std::ifstream in(std::string(RUVUVOV1_REAL_EXPORTS) + "/wos-savedrecs-2016.txt", std::ios::binary);
    if (!in) GTEST_SKIP() << "no real exports beside the project";
    std::stringstream bytes;
    bytes << in.rdbuf();
    WosReference::Reference reference;
    Text text = T(bytes.str().substr(3));
    ASSERT_TRUE(WosReference::Parse(text, 0, reference));
    ASSERT_EQ(reference.papers.size(), 50u);
    long long withDoi = 0;
    for (const WosReference::Paper& paper : reference.papers) {
        EXPECT_TRUE(S(paper.ut).starts_with("WOS:000")) << S(paper.ut);
        EXPECT_FALSE(paper.title.empty());
        withDoi += !paper.doi.empty();
    }
    EXPECT_EQ(withDoi, 47);
    EXPECT_EQ(S(reference.papers[0].title),
              "Knowledge networks as channels and conduits: The effects of spillovers in the Boston biotechnology community");
    EXPECT_EQ(S(reference.papers[0].addresses[0].text), "Univ Michigan, Dept Sociol, Ann Arbor, MI 48104 USA.");
    ExpectTheSameReadings(bytes.str());
    // Long enough to be read in parts: the real file's records many times over, each under its own UT.
    std::string many = bytes.str().substr(0, bytes.str().rfind("EF"));
    std::string records = many.substr(many.find("PT "));
    for (int copy = 1; copy < 20; ++copy) {
        std::string again = records;
        for (std::size_t at = again.find("UT WOS:"); at != std::string::npos; at = again.find("UT WOS:", at + 1))
            again.replace(at + 7, 3, std::to_string(100 + copy));
        many += again;
    }
    ExpectTheSameReadings(many + "EF\n");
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

}  // namespace
}  // namespace ruvuvov1
