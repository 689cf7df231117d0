#include "export/text_export.h"

#include "ei/entities.h"
#include "ei/export_reader.h"
#include "export/workbook_export.h"
#include "platform/path_text.h"
#include "real_exports.h"
#include "ruvuvov1_release.h"
#include "test_folder.h"
#include "wos_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>

namespace ruvuvov1 {
namespace {

using testing::CrLfLines;
using testing::S;
using testing::SplitCrLf;
using testing::T;
using testing::TestFolder;
using Lines = std::vector<std::string>;

// The block of the one record that these field lines make.
Lines BlockOf(std::initializer_list<std::string> fieldLines) {
    std::string text = "<RECORD 1>\r\n";
    for (const std::string& line : fieldLines) text += line + "\r\n";
    Lines lines;
    EiExportReader::ReadText(T(text), [&](const Record& record) {
        OutputLines out;
        WosExport::AppendRecordBlock(record, out);
        lines = testing::Utf8Lines(out.text);
    });
    return lines;
}

// The block of a record as the export service writes it.
Lines BlockOfExport(const std::string& record) {
    Lines lines;
    EiExportReader::ReadText(T(testing::SingleRecord(record)), [&](const Record& r) {
        OutputLines out;
        WosExport::AppendRecordBlock(r, out);
        lines = testing::Utf8Lines(out.text);
    });
    return lines;
}

// The lines of the block that carry `tag`.
Lines Tagged(const Lines& block, const std::string& tag) {
    Lines out;
    for (const std::string& line : block)
        if (line.rfind(tag, 0) == 0) out.push_back(line);
    return out;
}

// A record's field lines, and the lines of one tag that its block holds.
struct TaggedCase {
    std::initializer_list<std::string> fields;
    std::string tag;
    Lines lines;
};

template <std::size_t N>
void ExpectTaggedLines(const TaggedCase (&cases)[N]) {
    for (const TaggedCase& c : cases) EXPECT_EQ(Tagged(BlockOf(c.fields), c.tag), c.lines) << *c.fields.begin();
}

TEST(WosExport, FullRecordGivesEveryLineInOrder) {
    Lines block = BlockOf({
        "Accession number: 20123515380466",
        "Title: Fast A<inf>2</inf>B growth",
        "Authors: Zhang, Wei (1); Li, Ming (2); Wang, Fang (1)",
        "Author affiliation: (1) School A, China; (2) School B, China",
        "Corresponding author: Zhang, Wei(zhangw@example.edu.cn)",
        "Corr. author affiliation: School A, Harbin 150001, China",
        "Source title: Journal of Testing",
        "Abbreviated source title: J Test",
        "Volume: 12",
        "Issue: 3",
        "Issue date: March 2012",
        "Publication year: 2012",
        "Pages: 101-110",
        "Article number: 012345",
        "Language: English",
        "ISSN: 10009345",
        "E-ISSN: 1234567X",
        "ISBN-10: 0123456789",
        "ISBN-13: 9780123456786",
        "Document type: Conference article (CA)",
        "Conference name: 5th Conference on Testing",
        "Conference date: May 1, 2012 - May 3, 2012",
        "Conference location: Harbin, China",
        "Publisher: Test Press",
        "Abstract: We grow A<inf>2</inf>B.",
        "Number of references: 25",
        "Main heading: Alpha",
        "Controlled terms: Beta - Gamma",
        "Uncontrolled terms: Delta - Epsilon",
        "DOI: 10.1000/xyz",
    });
    EXPECT_EQ(block, (Lines{
        "PT J",
        "AU Zhang, Wei",
        "   Li, Ming",
        "   Wang, Fang",
        "AF Zhang, Wei",
        "   Li, Ming",
        "   Wang, Fang",
        "TI Fast A2B growth",
        "SO JOURNAL OF TESTING",
        "LA English",
        "DT Proceedings Paper",
        "CT 5th Conference on Testing",
        "CY May 1, 2012 - May 3, 2012",
        "CL Harbin, China",
        "ID Alpha; Beta; Gamma; Delta; Epsilon",
        "AB We grow A2B.",
        "C1 [Zhang, Wei; Wang, Fang] School A, Peoples R China.",
        "   [Li, Ming] School B, Peoples R China.",
        "RP Zhang, Wei (corresponding author), School A, Harbin 150001, Peoples R China.",
        "EM zhangw@example.edu.cn",
        "NR 25",
        "PU Test Press",
        "SN 1000-9345",
        "EI 1234-567X",
        "BN 9780123456786",
        "JI J Test",
        "PY 2012",
        "VL 12",
        "IS 3",
        "BP 101",
        "EP 110",
        "AR 012345",
        "DI 10.1000/xyz",
        "UT WOS:20123515380466",
        "ER",
    }));
}

TEST(WosExport, ARecordOfOneFieldIsItsLineBetweenPTAndER) {
    EXPECT_EQ(BlockOf({"Title:T"}), (Lines{"PT J", "TI T", "UT WOS:", "ER"}));
    EXPECT_EQ(BlockOf({}), Lines{});  // a record start with no field is no record
}

// Records exactly as the export service writes them, Compendex and Inspec.
TEST(WosExport, RealRecordsGiveTheirWholeBlocks) {
    EXPECT_EQ(BlockOfExport(testing::kCompendexArticle), (Lines{
        "PT J",
        "AU Li, Ming",
        "   Michał",
        "   Hu, Lei",
        "AF Li, Ming",
        "   Michał",
        "   Hu, Lei",
        "TI Deep learning for Łukasiewicz logic2",
        "SO NEUROCOMPUTING",
        "LA English",
        "DT Article",
        "ID Deep learning; Neural networks; Logic programming; Fuzzy logic; Real-time systems",
        "AB We study logic. Results ∓ 2%.",
        "C1 [Li, Ming] Zhejiang University, College of Computer Science, Hangzhou 310027, Peoples R China.",
        "   [Hu, Lei] Tsinghua Univ, Dept of Physics, Beijing 100084, Peoples R China.",
        "   [Michał] Institute of Informatics, Warsaw 00-927, Poland.",
        "C3 Zhejiang University; Tsinghua Univ; Institute of Informatics",
        "RP Li, Ming (corresponding author), Zhejiang University, College of Computer Science, Hangzhou 310027, "
        "Peoples R China.; Hu, Lei (corresponding author), Tsinghua Univ, Dept of Physics, Beijing 100084, Peoples R "
        "China.",
        "EM li61@zju.edu.cn; hu12@tsinghua.edu.cn",
        "NR 41",
        "PU Elsevier B.V.",
        "SN 0925-2312",
        "EI 1872-8286",
        "JI Neurocomputing",
        "PY 2019",
        "VL 338",
        "BP 1",
        "EP 12",
        "DI 10.1016/j.neucom.2019.01.001",
        "UT WOS:20191506758341",
        "ER",
    }));
    EXPECT_EQ(BlockOfExport(testing::kInspecConferenceArticle), (Lines{
        "PT J",
        "AU Lin, Jianhua",
        "   Wang, Fang",
        "AF Lin, Jianhua",
        "   Wang, Fang",
        "TI Graph neural networks on FPGAs & GPUs",
        "SO 2021 INTERNATIONAL CONFERENCE ON FIELD-PROGRAMMABLE TECHNOLOGY (ICFPT)",
        "LA English",
        "DT Proceedings Paper",
        "CT 2021 International Conference on Field-Programmable Technology",
        "CY 6-10 Dec. 2021",
        "CL Auckland, New Zealand",
        "ID field programmable gate arrays; graph theory; neural nets; graph neural network; FPGA accelerator",
        "AB Graph neural networks (GNNs) run on FPGAs.",
        "C1 [Lin, Jianhua] Xidian University, School of Electronic Engineering, Xi'an 710071, Peoples R China.",
        "   [Lin, Jianhua; Wang, Fang] Seoul National University, Department of Electrical Engineering, Seoul 08826, "
        "South Korea.",
        "C3 Xidian University; Seoul National University",
        "NR 35",
        "PU IEEE",
        "BN 9781665420105",
        "PY 2021",
        "BP 1",
        "EP 9",
        "DI 10.1109/ICFPT52863.2021.9609876",
        "UT WOS:21426190",
        "ER",
    }));
    EXPECT_EQ(BlockOfExport(testing::kCompendexProceedings), (Lines{
        "PT J",
        "BE Zhao, Xiaoyu",
        "   Sun, Hao",
        "TI Proceedings of the 3rd Workshop on Testing",
        "SO LECTURE NOTES IN TESTING",
        "LA English",
        "DT Conference proceeding",
        "SP IEEE Computer Society",
        "PY 2020",
        "PG 312",
        "UT WOS:20200108001234",
        "ER",
    }));
    EXPECT_EQ(BlockOfExport(testing::kArticleInPress), (Lines{
        "PT J",
        "AU Deng, Zhen",
        "   Xu, Wei",
        "AF Deng, Zhen",
        "   Xu, Wei",
        "TI Early results",
        "SO JOURNAL OF TESTING",
        "LA English",
        "DT Article; Early Access",
        "C1 [Deng, Zhen; Xu, Wei] Harbin Inst of Technology, Dept of Mechanics, Harbin 150001, Peoples R China.",
        "C3 Harbin Inst of Technology",
        "RP Deng, Zhen (corresponding author), Harbin Inst of Technology, Dept of Mechanics, Harbin 150001, Peoples R "
        "China.; Xu, Wei (corresponding author), Harbin Inst of Technology, Dept of Mechanics, Harbin 150001, "
        "Peoples R China.",
        "PY 2023",
        "UT WOS:20230512345678",
        "ER",
    }));
}

TEST(WosExport, EachLineFollowsItsRule) {
    const TaggedCase cases[] = {
        {{"Title:A<inf>2</inf>B"}, "TI", {"TI A2B"}},
        {{"Title:ES<sup>2</sup>: cloud <sub>x</sub>"}, "TI", {"TI ES2: cloud x"}},
        {{"Title:<</inf>inf>"}, "TI", {"TI <inf>"}},
        {{"Source title:Journal of Testing"}, "SO", {"SO JOURNAL OF TESTING"}},
        {{"Main heading:Alpha", "Controlled terms:Beta - Gamma"}, "ID", {"ID Alpha; Beta; Gamma"}},
        {{"Uncontrolled terms:Delta"}, "ID", {"ID Delta"}},
        {{"Main heading:Alpha"}, "ID", {"ID Alpha"}},
        {{"Controlled terms:Real-time systems - X-ray diffraction"}, "ID", {"ID Real-time systems; X-ray diffraction"}},
        {{"Controlled terms:H<inf>2</inf>O"}, "ID", {"ID H2O"}},
        {{"Main heading: Alpha", "Controlled terms: alpha - State-of-the-art -  - ",
          "Uncontrolled terms:ALPHA - STATE-OF-THE-ART - Ölpha - ÖLPHA"},
         "ID", {"ID Alpha; State-of-the-art; Ölpha"}},
        {{"Main heading: ", "Controlled terms: - "}, "ID", {}},
        {{"Abstract:No abstract available"}, "AB", {}},
        {{"Abstract: No abstract available"}, "AB", {}},
        {{"ISSN:10009345"}, "SN", {"SN 1000-9345"}},
        {{"ISSN:0012345X"}, "SN", {"SN 0012-345X"}},
        {{"ISSN:123"}, "SN", {"SN 0000-0123"}},
        {{"ISSN:12"}, "SN", {"SN 0000-0012"}},
        {{"ISSN:ab"}, "SN", {"SN ab-ab"}},
        {{"Accession number:20123515380466"}, "UT", {"UT WOS:20123515380466"}},
        {{"Pages:e1001"}, "BP", {"BP e1001"}},
        {{"Pages:e1001"}, "EP", {}},
        {{"Pages: 45 - 53"}, "BP", {"BP 45"}},
        {{"Pages: 45 - 53"}, "EP", {"EP 53"}},
        {{"Pages:45-53-60"}, "BP", {"BP 45-53-60"}},
        {{"Pages:45-"}, "BP", {"BP 45-"}},
        {{"Pages:-53"}, "EP", {}},
        {{"Article number:  e1001 "}, "AR", {"AR e1001"}},
        {{"ISBN-10:0123456789"}, "BN", {"BN 0123456789"}},
        {{"ISBN-10:0123456789", "ISBN-13: 9780123456786"}, "BN", {"BN 9780123456786"}},
        {{"E-ISSN:15737640"}, "EI", {"EI 1573-7640"}},
        {{"Conference name:  "}, "CT", {}},
        {{"Issue date:May", "Publication year:2020"}, "IS", {}},
        {{"Abstract:a<br>b<br />c<br/>d <sup>e</sup>"}, "AB", {"AB a b c d e"}},
        {{"Abstract:<div data-language=\"eng\">x</div><div>y</div>"}, "AB", {"AB xy"}},
        {{"Abstract:a <divide> b <br/>"}, "AB", {"AB a <divide> b"}},
        {{"Publication date:Jan.-Feb. 2017"}, "PY", {"PY 2017"}},
        {{"Publication date:no year"}, "PY", {}},
        {{"Source:Proceedings X"}, "SO", {"SO PROCEEDINGS X"}},
        {{"Page count:  12 "}, "PG", {"PG 12"}},
        {{"Sponsor:NSF"}, "SP", {"SP NSF"}},
        {{"Editors:A, B (1); C, D"}, "BE", {"BE A, B"}},
        {{"Editors:A, B (1); C, D"}, "   ", {"   C, D"}},
    };
    ExpectTaggedLines(cases);
}

// Values as WOS writes them: no space after the tag but one, the ISSN's
// check digit in upper case, a page range split at any dash, a bare "&"
// that ends no reference.
TEST(WosExport, SmallFormsAsWosWritesThem) {
    const TaggedCase cases[] = {
        {{"Publication year: 2017"}, "PY", {"PY 2017"}},
        {{"DOI:   10.1/x"}, "DI", {"DI 10.1/x"}},
        {{"ISSN:0926-878x"}, "SN", {"SN 0926-878X"}},
        {{"ISSN:0926878x"}, "SN", {"SN 0926-878X"}},
        {{"Pages:123&ndash;130"}, "BP", {"BP 123"}},
        {{"Pages:123&ndash;130"}, "EP", {"EP 130"}},
        {{"Pages:123 \xE2\x80\x94 130"}, "EP", {"EP 130"}},
        {{"Pages:1-2&ndash;3"}, "BP", {"BP 1-2–3"}},
        {{"Authors:Li, A. (1); Wu, B. (2)", "Author affiliation:(1) Center for R&D; (2) Lab, Beijing, China"}, "C1",
         {"C1 [Li, A.] Center for R&D."}},
        {{"Authors:Li, A. (1); Wu, B. (2)", "Author affiliation:(1) Center for R&D; (2) Lab, Beijing, China"}, "   [",
         {"   [Wu, B.] Lab, Beijing, Peoples R China."}},
    };
    ExpectTaggedLines(cases);
}

// Punctuation of any script names nothing, as ASCII punctuation does; no
// line ends in a space from a line break at its value's end; spaces of any
// kind are spaces.
TEST(WosExport, PunctuationAloneAndOtherSpaces) {
    const TaggedCase cases[] = {
        {{"Authors:Li, A. (1); Wu, B. (2)", "Author affiliation:(1) Lab B, Wuhan, China; (2) ."}, "C1",
         {"C1 [Li, A.] Lab B, Wuhan, Peoples R China."}},
        {{"Authors:Li, A. (1); Wu, B. (2)", "Author affiliation:(1) Lab B, Wuhan, China; (2) ."}, "   [", {}},
        {{"Authors:Li, A. (1); Wu, B. (2)", "Author affiliation:(1) Lab B, Wuhan, China; (2) \xE2\x80\x93"}, "   [", {}},
        {{"Authors:Li, A.", "Corresponding author:Li, A.", "Corr. author affiliation:\xE2\x80\x94"}, "RP",
         {"RP Li, A. (corresponding author)"}},
        {{"Controlled terms:x - \xE2\x80\x94 - \xE3\x80\x81 - y"}, "ID", {"ID x; y"}},
        {{"Title:Cooled\x0B"}, "TI", {"TI Cooled"}},
        {{"Title:Cooling to 77&nbsp;K in 2\xE2\x80\x89s at \xE3\x80\x80 1 bar"}, "TI", {"TI Cooling to 77 K in 2 s at   1 bar"}},
        {{"Abstract:a\xC2\xA0" "b"}, "AB", {"AB a b"}},
        {{"IPC Code:G06N3/08Copyright 2018, The Institution of Engineering and Technology "}, "TI", {}},
    };
    ExpectTaggedLines(cases);
}

TEST(WosExport, DocumentTypesByTheirCode) {
    const std::pair<const char*, const char*> cases[] = {
        {"Journal article (JA)", "DT Article"},
        {"Conference article (CA)", "DT Proceedings Paper"},
        {"Article in Press (IP)", "DT Article; Early Access"},
        {"Article in Press", "DT Article; Early Access"},
        {"Book chapter (CH)", "DT Book Chapter"},
        {"Monograph chapter (MC)", "DT Book Chapter"},
        {"Book (BK)", "DT Book"},
        {"Editorial (ED)", "DT Editorial Material"},
        {"Erratum (ER)", "DT Correction"},
        {"Letter (LE)", "DT Letter"},
        {"Note (NO)", "DT Note"},
        {"Survey (SS)", "DT Review"},
        {" Conference review (CR) ", "DT Conference review"},
        {"Dissertation", "DT Dissertation"},
        {"Report (chapter)", "DT Report (chapter)"},
        {"  ", ""},
    };
    for (const auto& [type, line] : cases) {
        Lines expected;
        if (*line) expected.push_back(line);
        EXPECT_EQ(Tagged(BlockOf({std::string("Document type:") + type}), "DT"), expected) << type;
    }
}

TEST(WosExport, KeywordTextJoinsTheThreeKeywordFields) {
    std::vector<std::string> keywords;
    EiExportReader::ReadText(T(CrLfLines({"<RECORD 1>", "Main heading:Alpha", "Controlled terms:Beta - Gamma",
                                          "Uncontrolled terms:Delta - Epsilon", "<RECORD 2>", "Uncontrolled terms:Delta",
                                          "<RECORD 3>", "Title:none"})),
                             [&](const Record& r) { keywords.push_back(S(WosExport::KeywordText(r))); });
    EXPECT_EQ(keywords, (Lines{"Alpha; Beta; Gamma; Delta; Epsilon", "Delta", ""}));
}

struct ExportRun {
    TestFolder folder;
    ExportResult Run(const AnsiCodec& codec = testing::Utf8Codec()) { return WosExport::Export(folder.Path(), codec); }
};

const std::string kEarlierOutput = "FN Thomson Reuters Web of Knowledge\r\nVR 1.0\r\nearlier\r\n";

TEST(WosExport, AFolderWithoutRecordsWritesNothing) {
    ExportRun run;
    run.folder.Write("notes.txt", "no records here\r\n");
    ExportResult result = run.Run();
    EXPECT_EQ(Message(result.error), "No EI records were found in " + run.folder.Path().string() +
                                         ", so nothing was written. The program reads the records that EI exports "
                                         "as \"Detailed record\" in \"Plain text\" format, saved as .txt files in "
                                         "that folder.\n" +
                                         (run.folder.Path() / "notes.txt").string() + ": not an EI export, skipped");
    EXPECT_EQ(run.folder.Names(), (Lines{"notes.txt"}));
    run.folder.Write("EI.txt", kEarlierOutput);  // an earlier output holds no records either
    EXPECT_EQ(run.Run().error.code, ErrorCode::kNoRecords);
    EXPECT_EQ(run.folder.Read("EI.txt"), kEarlierOutput);
}

TEST(WosExport, AnExportNamedLikeTheOutputIsNeverReplaced) {
    ExportRun run;
    std::string mine = CrLfLines({"<RECORD 1>", "Title:Mine"});
    run.folder.Write("EI.txt", mine);
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    ExportResult result = run.Run();
    EXPECT_EQ(Message(result.error), "Cannot write file " + (run.folder.Path() / "EI.txt").string() +
                                         ": a file of that name is already there and was not written by this "
                                         "program, so it may be one of your exports. Nothing was written. Rename it "
                                         "(for example to EI-export.txt) and convert again.");
    EXPECT_EQ(run.folder.Read("EI.txt"), mine);
    EXPECT_EQ(run.folder.Names(), (Lines{"EI.txt", "a.txt"}));
}

TEST(WosExport, EndMessageCountsRecordsAndCharactersThatDidNotComeThrough) {
    ExportRun run;
    run.folder.Write("a.txt", "\xEF\xBB\xBF" + CrLfLines({"<RECORD 1>", "Title:Özsu, Škoda, García, Łukasz, 中", "<RECORD 2>",
                                                         "<RECORD 3>", "Title:Again", "Accession number:7",
                                                         "<RECORD 4>", "Accession number:7"}));
    run.folder.Write("b.txt", "\xEF\xBB\xBF" + CrLfLines({"<RECORD 1>", "Title:caf\xC3"}));
    ExportResult result = run.Run(AnsiCodec::ForCodeset("GBK"));
    ASSERT_FALSE(result.error) << Message(result.error);
    std::string text = run.folder.Read("EI.txt");
    EXPECT_NE(text.find("\r\nTI Özsu, Škoda, García, Łukasz, 中\r\n"), std::string::npos);
    EXPECT_EQ(result.records, 3);
    EXPECT_EQ(EndMessage(result), "转换完毕，文件所在位置：" + (run.folder.Path() / "EI.txt").string() +
                                      "\n\n3 records were converted."
                                      "\n\n1 duplicate record (same accession number) was left out: a.txt (1 record)"
                                      "\n\n1 record had no field at all and was left out."
                                      "\n\n1 character of " + (run.folder.Path() / "b.txt").string() +
                                      " could not be decoded and is shown as \uFFFD.");
}

// EI.txt is UTF-8 with a byte-order mark, as Web of Science writes its own
// files, whatever code page the exports are read in.
TEST(WosExport, WritesUtf8WithAByteOrderMarkWhateverTheExportsCodePage) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:\xD6\xD0\xCE\xC4 \xA6\xC1"}));  // GBK 中文 α
    Error error;
    const std::pair<const char*, const char*> cases[] = {{"GBK", "TI 中文 α"}, {"windows-1252", "TI ÖÐÎÄ ¦Á"}};
    for (const auto& [codePage, title] : cases) {
        ExportResult result = run.Run(*AnsiCodec::Named(codePage, error));
        ASSERT_FALSE(result.error) << Message(result.error);
        std::string text = run.folder.Read("EI.txt");
        EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << codePage;
        EXPECT_EQ(S(AnsiCodec::DecodeUtf8(text)), text) << codePage;  // valid UTF-8 throughout
        EXPECT_EQ(Tagged(SplitCrLf(text), "TI"), Lines{title}) << codePage;
        EXPECT_EQ(Notes(result), "1 record was converted.");
    }
}

// For a tool that reads one code page only: EI.txt in it, with no mark, and
// what it cannot hold written as near as it can and counted.
TEST(WosExport, EiTxtInANamedCodePageCountsWhatItCannotHold) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:&Ouml;zsu, &Scaron;koda, Garc&iacute;a, &Lstrok;ukasz, &#20013;"}));
    Error error;
    AnsiCodec gbk = *AnsiCodec::Named("GBK", error);
    ExportResult result = WosExport::ExportInCodePage(run.folder.Path(), testing::Utf8Codec(), gbk);
    ASSERT_FALSE(result.error) << Message(result.error);
    std::string text = run.folder.Read("EI.txt");
    EXPECT_EQ(text.rfind("FN Thomson Reuters Web of Knowledge\r\n", 0), 0u);
    EXPECT_NE(text.find(gbk.Encode(T("\r\nTI Ozsu, Skoda, García, ?ukasz, 中\r\n"))), std::string::npos);
    EXPECT_EQ(Notes(result), "1 record was converted."
                             "\n\n3 characters could not be written exactly in GBK: letters without their accents "
                             "where it has the letter, \"?\" otherwise.");
    // The next run, in UTF-8, knows the file as its own and replaces it.
    ASSERT_FALSE(run.Run().error);
    EXPECT_NE(run.folder.Read("EI.txt").find("\r\nTI Özsu, Škoda, García, Łukasz, 中\r\n"), std::string::npos);

    for (const char* wide : {"UTF-16LE", "UTF-16", "UTF-32BE"}) {
        ExportResult refused = WosExport::ExportInCodePage(run.folder.Path(), testing::Utf8Codec(), *AnsiCodec::Named(wide, error));
        EXPECT_EQ(Message(refused.error), "EI.txt cannot be written in " + std::string(wide) +
                                              ": WOS readers take only code pages that keep ASCII as it is, such as "
                                              "UTF-8 (the default), GBK, GB18030, Big5 or windows-1252.");
    }
}

TEST(WosExport, BlocksAreSeparatedByEmptyLinesAndRerunsAreEqual) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One", "<RECORD 2>", "Title:Two"}));
    ASSERT_FALSE(run.Run().error);
    std::string first = run.folder.Read("EI.txt");
    EXPECT_EQ(first, "\xEF\xBB\xBF" "FN Thomson Reuters Web of Knowledge\r\nVR 1.0\r\n"
                     "PT J\r\nTI One\r\nUT WOS:\r\nER\r\n\r\n"
                     "PT J\r\nTI Two\r\nUT WOS:\r\nER\r\n\r\nEF");
    ASSERT_FALSE(run.Run().error);  // reads its own EI.txt too, which adds nothing
    EXPECT_EQ(run.folder.Read("EI.txt"), first);
    EXPECT_EQ(run.folder.Names(), (Lines{"EI.txt", "a.txt"}));
}

TEST(WosExport, EachFileStartsItsOwnRecordsAndEmptyOnesAreLeftOut) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One", "<RECORD 2>", "<RECORD 3>", "Title:Three"}));
    run.folder.Write("b.txt", CrLfLines({"Publisher:P", "<RECORD 1>", "Title:Four"}));
    ExportResult result = run.Run();
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(SplitCrLf(run.folder.Read("EI.txt")),
              (Lines{"\xEF\xBB\xBF" "FN Thomson Reuters Web of Knowledge", "VR 1.0",
                     "PT J", "TI One", "UT WOS:", "ER", "",
                     "PT J", "TI Three", "UT WOS:", "ER", "",
                     "PT J", "PU P", "UT WOS:", "ER", "",
                     "PT J", "TI Four", "UT WOS:", "ER", "",
                     "EF"}));
    EXPECT_EQ(result.records, 4);
    EXPECT_EQ(result.emptyRecords, 1);
}

// Overlapping searches exported into overlapping files: each paper once.
TEST(WosExport, EachAccessionNumberOnce) {
    ExportRun run;
    std::string file1, file2;
    for (int i = 1; i <= 10; ++i) file1 += CrLfLines({"<RECORD " + std::to_string(i) + ">", "Accession number:" + std::to_string(100 + i)});
    for (int i = 9; i <= 16; ++i) file2 += CrLfLines({"<RECORD " + std::to_string(i) + ">", "Accession number:" + std::to_string(100 + i)});
    run.folder.Write("export-1.txt", file1);
    run.folder.Write("export-2.txt", file2);
    ExportResult result = run.Run();
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(result.records, 16);
    Lines ut = Tagged(SplitCrLf(run.folder.Read("EI.txt")), "UT");
    EXPECT_EQ(ut.size(), 16u);
    EXPECT_EQ(std::set<std::string>(ut.begin(), ut.end()).size(), 16u);
    EXPECT_EQ(Notes(result), "16 records were converted.\n\n2 duplicate records (same accession number) were left out: "
                             "export-2.txt (2 records)");
    EXPECT_EQ(Notes(result, Language::kChinese), "共转换 16 条记录。\n\n有 2 条重复记录（检索号相同）已去掉：export-2.txt 2 条");
}

TEST(WosExport, LineBreaksInsideValuesBecomeSpaces) {
    ExportRun run;
    run.folder.Write("lf.txt", "<RECORD 1>\nTitle:a\rb\nAbstract:c\r");
    // Records without a line break around ones with: in a title, an abstract,
    // an address, and one a reference stands for (a numeric one to a
    // control character stays as written).
    run.folder.Write("crlf.txt", "<RECORD 2>\r\nTitle:x\ny\rz\r\n"
                                 "<RECORD 3>\r\nTitle:plain\r\n"
                                 "<RECORD 4>\r\nTitle:p&#10;q&NewLine;r\r\nAbstract:s\nt u\r\n"
                                 "Author affiliation:(1) Lab A,\rBeijing, China\r\n"
                                 "<RECORD 5>\r\nTitle:plain again\r\n");
    ASSERT_FALSE(run.Run().error);
    Lines lines = SplitCrLf(run.folder.Read("EI.txt"));
    EXPECT_EQ(Tagged(lines, "TI"), (Lines{"TI x y z", "TI plain", "TI p&#10;q r", "TI plain again", "TI a b"}));
    EXPECT_EQ(Tagged(lines, "AB"), (Lines{"AB s t u", "AB c"}));
    EXPECT_EQ(Tagged(lines, "C1"), (Lines{"C1 Lab A, Beijing, Peoples R China."}));
}

// The older download form gives the block the current form gives, and the
// same paper in both forms is one record.
TEST(WosExport, TheOlderDownloadFormGivesTheCurrentFormsBlock) {
    Lines older = BlockOfExport(testing::kOlderFormArticle);
    EXPECT_EQ(Tagged(older, "TI"), Lines{"TI Deep learning for Łukasiewicz logic2"});
    EXPECT_EQ(Tagged(older, "UT"), Lines{"UT WOS:20191506758341"});
    EXPECT_EQ(Tagged(older, "RP"), Lines{"RP Li, Ming (corresponding author), Zhejiang University, College of Computer "
                                         "Science, Hangzhou 310027, Peoples R China.; Hu, Lei (corresponding author), "
                                         "Tsinghua Univ, Dept of Physics, Beijing 100084, Peoples R China."});
    EXPECT_EQ(Tagged(older, "EM"), Lines{"EM li61@zju.edu.cn; hu12@tsinghua.edu.cn"});
    ExportRun run;
    run.folder.Write("new.txt", testing::Basket({&testing::kCompendexArticle}));
    run.folder.Write("old.txt", testing::Basket({&testing::kOlderFormArticle}));
    ExportResult result = run.Run();
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(result.records, 1);
    EXPECT_EQ(Notes(result), "1 record was converted.\n\n1 duplicate record (same accession number) was left out: old.txt (1 record)");
}

// A Web of Science file in the folder (EI.txt copied for CiteSpace, WOS's
// own savedrecs.txt) is no export, whatever its name: left out, and named.
TEST(WosExport, WebOfScienceFilesAreLeftOutAndNamed) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One"}));
    ASSERT_FALSE(run.Run().error);
    run.folder.Write("download_EI.txt", run.folder.Read("EI.txt"));
    run.folder.Write("savedrecs.txt", "\xEF\xBB\xBF" "FN Clarivate Analytics Web of Science\nVR 1.0\nPT J\nAU Li, M\nER\n\nEF\n");
    for (auto exportFolder : {WosExport::Export, ExcelExport::Export}) {
        ExportResult result = exportFolder(run.folder.Path(), testing::Utf8Codec(), {});
        ASSERT_FALSE(result.error) << Message(result.error);
        // WOS's own file is the reference that records are matched against; the copy of EI.txt is none.
        EXPECT_EQ(Notes(result), "No EI record is a paper of the Web of Science files in the folder (by DOI, or by "
                                 "title, year, first author and first page or article number).\nThe Web of Science "
                                 "files:\n" + (run.folder.Path() / "savedrecs.txt").string() +
                                 "\n\nThese files are copies of EI.txt, not Web of Science's own files, and were left "
                                 "out:\n" + (run.folder.Path() / "download_EI.txt").string() +
                                 "\n\n1 record was converted.");
    }
    EXPECT_EQ(Tagged(SplitCrLf(run.folder.Read("EI.txt")), "PT"), Lines{"PT J"});
}

TEST(WosExport, TheEndMessageTellsWhatWentElsewhere) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"Downloaded 3 May", "<RECORD 1>", "Title:A", "Title:B", "<RECORD 2>",
                                         "Authors:X (1)", "Authors:Y (1)"}));
    ExportResult result = run.Run();
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(Tagged(SplitCrLf(run.folder.Read("EI.txt")), "TI"), Lines{"TI A"});
    const std::string file = (run.folder.Path() / "a.txt").string();
    EXPECT_EQ(Notes(result), "2 records were converted."
                             "\n\n2 records had a field given twice: the workbook holds each value, EI.txt the first."
                             "\n\n1 line of " + file + " belongs to no record and was left out.");
    EXPECT_EQ(Notes(result, Language::kChinese),
              "共转换 2 条记录。\n\n有 2 条记录的某个字段出现了不止一次：Excel文件中保留了每一次的内容，EI.txt中采用第一次的内容。"
              "\n\n" + file + " 中有 1 行不属于任何记录，已略去。");
}

// Readers split lines at more than CR and LF (Python's str.splitlines at VT,
// FF, the separators 1C to 1E, NEL, LS and PS): each is a space in EI.txt,
// whether the file holds it or a reference stands for it, on one thread or many.
TEST(WosExport, EveryLineBreakReadersSplitAtBecomesASpace) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:a\x0B" "b\x0C" "c\x1C" "d\x1D" "e\x1E" "f\xC2\x85" "g\xE2\x80\xA8" "h\xE2\x80\xA9" "i",
                                     "Abstract:x&#x2028;y&#133;z", "<RECORD 2>", "Title:plain"}));
    Error error;
    folder.Write("b.txt", CrLfLines({"<RECORD 3>", "Title:\xD6\xD0\x0C\xCE\xC4"}));  // 中, FF, 文 in GBK
    for (unsigned threads : {1u, 8u}) {
        EiExportReader::Options options;
        options.threads = threads;
        ASSERT_FALSE(WosExport::Export(folder.Path(), *AnsiCodec::Named("GBK", error), options).error);
        Lines lines = SplitCrLf(folder.Read("EI.txt"));
        EXPECT_EQ(Tagged(lines, "TI").back(), "TI 中 文") << threads;  // decoded through ICU
    }
    for (unsigned threads : {1u, 8u}) {
        EiExportReader::Options options;
        options.threads = threads;
        ASSERT_FALSE(WosExport::Export(folder.Path(), testing::Utf8Codec(), options).error);
        Lines lines = SplitCrLf(folder.Read("EI.txt"));
        EXPECT_EQ(Tagged(lines, "TI")[0], "TI a b c d e f g h i") << threads;
        EXPECT_EQ(Tagged(lines, "AB"), Lines{"AB x y z"}) << threads;
    }
}

// A failed export leaves the earlier EI.txt as it was and no other file behind.
void ExpectUntouched(const TestFolder& folder, const Lines& names, const std::string& earlier) {
    EXPECT_EQ(folder.Names(), names);
    if (!earlier.empty()) {
        EXPECT_EQ(folder.Read("EI.txt"), earlier);
    }
}

#ifndef _WIN32  // needs POSIX: see the Windows tests
TEST(WosExport, UnreadableFileEndsTheExport) {
    ExportRun run;
    run.folder.Write("EI.txt", kEarlierOutput);
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One"}));
    std::filesystem::create_symlink("/proc/self/mem", run.folder.Path() / "b.txt");
    ExportResult result = run.Run();
    EXPECT_EQ(Message(result.error), "Cannot read file " + (run.folder.Path() / "b.txt").string() +
                                         ": Input/output error");
    ExpectUntouched(run.folder, {"EI.txt", "a.txt", "b.txt"}, kEarlierOutput);
}
#endif

TEST(WosExport, OutputInTheWayIsAnError) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One"}));
    std::filesystem::create_directory(run.folder.Path() / "EI.txt");
    ExportResult result = run.Run();
    EXPECT_EQ(Message(result.error),
              "Cannot write file " + (run.folder.Path() / "EI.txt").string() + ": Is a directory");
    ExpectUntouched(run.folder, {"EI.txt", "a.txt"}, "");
}

TEST(WosExport, TakesAnyNumberOfRecords) {
    ExportRun run;
    std::string text;
    for (int i = 0; i < 530000; ++i) text += "<RECORD\r\nTitle:x\r\n";  // past the 500000 lines and records older versions held
    run.folder.Write("a.txt", text);
    ExportResult result = run.Run();
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(result.records, 530000);
    EXPECT_EQ(run.folder.Read("EI.txt").size(),
              3 + 37 + 8 + 530000 * std::string("PT J\r\nTI x\r\nUT WOS:\r\nER\r\n\r\n").size() + 2);
}

// What the text export writes on `threads` threads: the file, or the error's message.
std::string ExportedOn(unsigned threads, const std::filesystem::path& folder, const AnsiCodec& codec) {
    EiExportReader::Options options;
    options.threads = threads;
    ExportResult result = WosExport::Export(folder, codec, options);
    if (result.error) return "error: " + Message(result.error);
    std::ifstream file(folder / "EI.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {}) + "\ninexact " + std::to_string(result.inexact);
}

void CopyFolder(const std::filesystem::path& from, const TestFolder& to) {
    int n = 0;
    for (const auto& file : std::filesystem::directory_iterator(from))
        std::filesystem::copy_file(file.path(), to.Path() / ("export-" + std::to_string(++n) + ".txt"));
}

// The zip's own text files beside the exports, where the instructions tell
// users to put them, change nothing in EI.txt; the end message names them;
// without the exports nothing is written.
TEST(WosExport, TheProgramsOwnTextFilesAreNoRecords) {
    TestFolder alone, beside;
    CopyFolder(RUVUVOV1_EXAMPLES, alone);
    CopyFolder(RUVUVOV1_EXAMPLES, beside);
    testing::WriteProgramTextFiles(beside);
    ExportResult exports = WosExport::Export(alone.Path(), testing::Utf8Codec());
    ExportResult withThem = WosExport::Export(beside.Path(), testing::Utf8Codec());
    ASSERT_FALSE(withThem.error) << Message(withThem.error);
    EXPECT_EQ(beside.Read("EI.txt"), alone.Read("EI.txt"));
    EXPECT_EQ(withThem.records, exports.records);
    EXPECT_EQ(withThem.repeatedFields, exports.repeatedFields);
    const std::string end = EndMessage(withThem, Language::kChinese);
    EXPECT_NE(end.find("以下文件不是EI导出文件，已略过：\n" + PathText(beside.Path() / "LICENSE.txt") + "\n" +
                       PathText(beside.Path() / "THIRD-PARTY-NOTICES.txt") + "\n" +
                       PathText(beside.Path() / PathFromText("使用说明.txt"))),
              std::string::npos)
        << end;

    TestFolder only;
    testing::WriteProgramTextFiles(only);
    ExportResult none = WosExport::Export(only.Path(), testing::Utf8Codec());
    EXPECT_EQ(none.error.code, ErrorCode::kNoRecords);
    EXPECT_EQ(Message(none.error, Language::kChinese),
              "在 " + PathText(only.Path()) + " 中没有找到EI记录，没有写出任何文件。请在EI中按“Detailed record”和“Plain text”"
              "格式导出检索结果，并把导出的.txt文件放在这个文件夹中。\n" +
              PathText(only.Path() / "LICENSE.txt") + "：不是EI导出文件，已略过\n" +
              PathText(only.Path() / "THIRD-PARTY-NOTICES.txt") + "：不是EI导出文件，已略过\n" +
              PathText(only.Path() / PathFromText("使用说明.txt")) + "：不是EI导出文件，已略过");
    EXPECT_EQ(only.Names().size(), 3u);
}

// Blocks are built on several threads and written in the records' order:
// EI.txt is byte for byte what one thread writes, whatever the records hold.
TEST(WosExport, AnyNumberOfThreadsWritesTheSameFile) {
    TestFolder examples, corpus, shapes;
    CopyFolder(RUVUVOV1_EXAMPLES, examples);
    CopyFolder(RUVUVOV1_FUZZ_CORPUS, corpus);
    examples.Write("real.txt", testing::Basket({&testing::kCompendexArticle, &testing::kInspecConferenceArticle,
                                                &testing::kCompendexProceedings, &testing::kArticleInPress}));
    // Records that fill many batches, one too long for any batch, and one
    // whose linked affiliations outgrow its batch.
    std::string text, linkedAuthors, linkedPlaces;
    for (int i = 1; i <= 2000; ++i) linkedAuthors += (i > 1 ? "; Author" : "Author") + std::to_string(i) + ", A. (1)";
    for (int n = 1; n <= 300; ++n) linkedPlaces += (n > 1 ? "; (1) Lab " : "(1) Lab ") + std::to_string(n) + ", China";
    for (int i = 1; i <= 1200; ++i) {
        text += "<RECORD " + std::to_string(i) + ">\r\nAccession number:" + std::to_string(i) + "\r\nTitle:Caf\xC3\xA9 " +
                std::string(static_cast<std::size_t>(i * 37 % 5000), 'x') + "\r\n";
        if (i == 100) text += "Abstract:" + std::string(1 << 20, 'a') + "\r\n";
        // Values that the reader keeps outside its lines, among those in them.
        if (i % 7 == 0) text += "Abstract:first line\r\nits second line\r\nPublisher:A &amp; B\r\nLanguage:English\r\n";
        if (i == 200) text += "Authors:" + linkedAuthors + "\r\nAuthor affiliation:" + linkedPlaces + "\r\n";
    }
    shapes.Write("a.txt", text);

    Error error;
    AnsiCodec gbk = *AnsiCodec::Named("GBK", error);
    for (const TestFolder* folder : {&examples, &corpus, &shapes})
        for (const AnsiCodec& codec : {testing::Utf8Codec(), gbk}) {
            std::string one = ExportedOn(1, folder->Path(), codec);
            EXPECT_EQ(one.rfind("error", 0), std::string::npos) << one;
            for (unsigned threads : {2u, 8u}) EXPECT_TRUE(ExportedOn(threads, folder->Path(), codec) == one) << threads;
        }
    EXPECT_NE(ExportedOn(8, shapes.Path(), gbk).find("\r\n   [Author1, A.; Author2, A.; "), std::string::npos);
}

TEST(WosExportRun, ShowsStartThenEndMessageOrTheError) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One"}));
    Lines shown;
    CommandMessages messages{[&](const std::string& m) { shown.push_back("started: " + m); },
                             [&](const std::string& m) { shown.push_back("finished: " + m); },
                             [&](const std::string& m) { shown.push_back("failed: " + m); }};
    EXPECT_TRUE(WosExport::Run(run.folder.Path(), testing::Utf8Codec(), messages));
    std::string path = (run.folder.Path() / "EI.txt").string();
    EXPECT_EQ(shown, (Lines{"started: 转换开始，请先去干点别的吧，转换完毕后会提醒您",
                            "finished: 转换完毕，文件所在位置：" + path + "\n\n1 record was converted."}));

    std::filesystem::remove(run.folder.Path() / "EI.txt");
    std::filesystem::create_directory(run.folder.Path() / "EI.txt");
    shown.clear();
    EXPECT_FALSE(WosExport::Run(run.folder.Path(), testing::Utf8Codec(), messages));
    EXPECT_EQ(shown, (Lines{"started: 转换开始，请先去干点别的吧，转换完毕后会提醒您",
                            "failed: Cannot write file " + path + ": Is a directory"}));
}

TEST(RunCommand, ReportsAnExportThatRanOutOfMemory) {
    std::vector<std::string> failed;
    CommandMessages messages{{}, {}, [&](const std::string& m) { failed.push_back(m); }};
    EXPECT_FALSE(RunCommand(messages, "/some/folder", []() -> ExportResult { throw std::bad_alloc(); }));
    EXPECT_EQ(failed, (Lines{"The conversion in /some/folder stopped: there is not enough memory"}));
}

#ifndef _WIN32  // the command line's tests run a POSIX shell; the Windows tests run the tool under Wine
// The command-line tool: its output streams and exit status.
struct ToolRun {
    int status;
    std::string out, err;
};

// `arguments` after the tool, or with `prefixTool` false the whole command line.
ToolRun RunTool(const std::string& arguments, bool prefixTool = true) {
    TestFolder capture;
    std::string out = (capture.Path() / "out").string(), err = (capture.Path() / "err").string();
    std::string command = prefixTool ? std::string(RUVUVOV1_CONVERT) + " " + arguments : arguments;
    int status = std::system((command + " >" + out + " 2>" + err).c_str());
    return {WEXITSTATUS(status), capture.Read("out"), capture.Read("err")};
}

TEST(ConvertTool, ReportsByStreamAndExitStatus) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One"}));
    std::string dir = "'" + folder.Path().string() + "'";

    ToolRun ok = RunTool("wos --encoding UTF-8 " + dir);
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "转换完毕，文件所在位置：" + (folder.Path() / "EI.txt").string() + "\n\n1 record was converted.\n");
    EXPECT_EQ(ok.err, "");

    for (const char* command : {"wos", "xlsx"}) {  // the same message for both
        ToolRun failed = RunTool(std::string(command) + " --encoding UTF-8 /nonexistent/folder");
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.err, "Cannot list folder /nonexistent/folder: No such file or directory\n");
        ToolRun empty = RunTool(std::string(command) + " ''");
        EXPECT_EQ(empty.status, 1);
        EXPECT_EQ(empty.err, "No folder was given: name the folder that holds the EI exports.\n");
    }

    ToolRun help = RunTool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: ruvuvov1-convert wos|xlsx [--encoding NAME] [--output-encoding NAME] [--all-records] [--] [FOLDER]\n", 0),
              0u);
    ToolRun version = RunTool("--version");  // what the manual page is made from, with the usage
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "ruvuvov1-convert " RUVUVOV1_VERSION "\n");
}

TEST(ConvertTool, AWrongCallSaysWhatWasWrongBeforeTheUsage) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "no command given: wos or xlsx"},
        {"pdf", "unknown command \"pdf\": use wos or xlsx"},
        {"wos --encoding", "--encoding needs the name of a code page"},
        {"wos --encoding UTF-8 --encoding=GBK .", "--encoding is given twice"},
        {"wos --bogus", "unknown option \"--bogus\""},
        {"wos a b", "one folder only: \"b\" is one too many"},
        {"xlsx --all-records .", "--all-records decides what EI.txt holds, so it is for wos only"},
        {"wos --encoding nope .",
         "Unknown code page \"nope\". Names that work include GBK, GB18030, UTF-8, Big5, Shift_JIS and windows-1252."},
    };
    for (const auto& [arguments, what] : cases) {
        ToolRun usage = RunTool(arguments);
        EXPECT_EQ(usage.status, 2) << arguments;
        EXPECT_EQ(usage.out, "") << arguments;
        EXPECT_EQ(usage.err.substr(0, usage.err.find('\n')), std::string("ruvuvov1-convert: ") + what) << arguments;
    }
}

// Beside Web of Science files, EI.txt holds the papers they lack; --all-records keeps every record.
TEST(ConvertTool, AllRecordsKeepsThePapersOfTheWosFiles) {
    TestFolder folder;
    testing::WriteFolder(folder);
    for (const auto& [option, records] : {std::pair{"", 1u}, std::pair{"--all-records ", 3u}}) {
        ToolRun run = RunTool(std::string("wos --encoding UTF-8 ") + option + "'" + folder.Path().string() + "'");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Tagged(SplitCrLf(folder.Read("EI.txt")), "UT ").size(), records) << option;
    }
}

TEST(ConvertTool, AFolderMayBeginWithAHyphenAfterTheOptions) {
    TestFolder top;
    std::filesystem::create_directory(top.Path() / "-exports");
    std::ofstream(top.Path() / "-exports" / "a.txt", std::ios::binary) << CrLfLines({"<RECORD 1>", "Title:One"});
    ToolRun run = RunTool("cd '" + top.Path().string() + "' && " + RUVUVOV1_CONVERT + " wos --encoding UTF-8 -- -exports",
                          false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(top.Path() / "-exports" / "EI.txt"));
}

TEST(ConvertTool, TheExitStatusTellsTheTruthWhenTheEndMessageCannotBePrinted) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One"}));
    for (const char* output : {">&-", ">/dev/full", "| true"}) {
        std::filesystem::remove(folder.Path() / "EI.txt");
        std::string command = std::string("set -o pipefail; ") + RUVUVOV1_CONVERT + " wos --encoding UTF-8 '" +
                              folder.Path().string() + "' " + output;
        int status = std::system(("bash -c \"" + command + "\"").c_str());
        EXPECT_EQ(WEXITSTATUS(status), 0) << output;
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / "EI.txt")) << output;
    }
}

TEST(ConvertTool, SpeaksChineseInAChineseLocale) {
    ToolRun wrong = RunTool("LANG=zh_CN.UTF-8 LC_ALL= " + std::string(RUVUVOV1_CONVERT) + " pdf", false);
    EXPECT_EQ(wrong.err.substr(0, wrong.err.find('\n')), "ruvuvov1-convert: 未知的命令“pdf”：请用 wos 或 xlsx");
    EXPECT_NE(wrong.err.find("用法：ruvuvov1-convert"), std::string::npos);
    ToolRun missing = RunTool("LANG=zh_CN.UTF-8 LC_ALL= " + std::string(RUVUVOV1_CONVERT) + " wos /nonexistent/folder",
                              false);
    EXPECT_EQ(missing.err, "无法打开文件夹 /nonexistent/folder：文件或文件夹不存在\n");
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// bibutils' WOS reader (isi2xml) takes every record of the examples, and the first and last page of each that has them.
TEST(WosReaders, ReadEveryRecordOfTheExamples) {
    if (std::system("command -v isi2xml >/dev/null 2>&1") != 0) GTEST_SKIP() << "bibutils is not installed";
    ExportRun run;
    for (const auto& example : std::filesystem::directory_iterator(RUVUVOV1_EXAMPLES))
        std::filesystem::copy_file(example.path(), run.folder.Path() / example.path().filename());
    ExportResult result = run.Run();
    ASSERT_FALSE(result.error) << Message(result.error);
    ToolRun read = RunTool("isi2xml '" + result.written.string() + "'", false);
    ASSERT_EQ(read.status, 0) << read.err;
    auto records = static_cast<std::size_t>(result.records);
    EXPECT_EQ(Count(read.out, "<mods ID="), records);
    EXPECT_EQ(Count(read.out, "<identifier type=\"isi\">WOS:"), records);
    std::ifstream written(result.written, std::ios::binary);
    std::size_t pageRanges = Count(std::string(std::istreambuf_iterator<char>(written), {}), "\r\nBP ");
    EXPECT_GT(pageRanges, 0u);
    EXPECT_EQ(Count(read.out, "<start>"), pageRanges);
    EXPECT_EQ(Count(read.out, "<end>"), pageRanges);
}

// The tagged lines of each block of an EI.txt, continuation lines as lines
// of their own under the tag, by the block's UT.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> BlocksByUt(const std::string& text) {
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> blocks;
    std::vector<std::pair<std::string, std::string>> block;
    std::string tag;
    for (const std::string& line : SplitCrLf(text)) {
        if (line == "ER") {
            for (const auto& [t, value] : block)
                if (t == "UT") blocks[value] = block;
            block.clear();
        }
        if (line.size() < 3) continue;
        if (!line.starts_with("   ")) tag = line.substr(0, 2);
        block.emplace_back(tag, line.substr(3));
    }
    return blocks;
}

std::vector<std::string> ValuesUnder(const std::vector<std::pair<std::string, std::string>>& block, const std::string& tag) {
    std::vector<std::string> values;
    for (const auto& [t, value] : block)
        if (t == tag) values.push_back(value);
    return values;
}

// A decoded author entry of the export: the name and the numbers of its marker.
std::pair<std::string, std::vector<int>> NameAndNumbers(std::string entry) {
    std::vector<int> numbers;
    std::size_t open = entry.rfind(" (");
    if (open != std::string::npos && entry.back() == ')' &&
        entry.find_first_not_of("0123456789, ", open + 2) == entry.size() - 1) {
        std::string marker = entry.substr(open + 2, entry.size() - open - 3);
        for (std::size_t at = 0; at < marker.size();) {
            std::size_t end = marker.find(',', at);
            numbers.push_back(std::stoi(marker.substr(at, end - at)));
            at = end == std::string::npos ? marker.size() : end + 1;
        }
        entry.erase(open);
    }
    return {entry, numbers};
}

// What analyses of EI.txt count on, checked on the examples (a basket and a
// single-record download, Compendex and Inspec records, a duplicate).
TEST(WosExport, TheExamplesGiveEveryRecordOnceAndLinked) {
    ExportRun run;
    CopyFolder(RUVUVOV1_EXAMPLES, run.folder);
    ExportResult result = run.Run();
    ASSERT_FALSE(result.error) << Message(result.error);
    auto blocks = BlocksByUt(run.folder.Read("EI.txt"));
    std::set<std::string> accessionNumbers;
    std::vector<testing::ExportedRecord> records = testing::ExportedRecords(run.folder.Path());
    for (const auto& record : records) accessionNumbers.insert(record.accessionNumber);
    EXPECT_LT(accessionNumbers.size(), records.size());  // the examples hold a duplicate
    EXPECT_EQ(static_cast<std::size_t>(result.records), accessionNumbers.size());
    EXPECT_EQ(blocks.size(), accessionNumbers.size());
    const std::set<std::string> countries = {"Peoples R China", "Canada", "Germany", "Iran",    "Poland",
                                             "USA",             "Singapore", "Vietnam", "Turkey", "Norway",
                                             "Iceland",         "Czech Republic"};
    for (const auto& record : records) {
        SCOPED_TRACE(record.accessionNumber);
        ASSERT_EQ(blocks.count("WOS:" + record.accessionNumber), 1u);
        const auto& block = blocks["WOS:" + record.accessionNumber];
        EXPECT_EQ(ValuesUnder(block, "PY").size(), 1u);
        std::vector<std::string> c1 = ValuesUnder(block, "C1");
        for (const std::string& line : c1) {
            EXPECT_TRUE(line.ends_with(".") && !line.ends_with("..")) << line;
            std::string address = line.substr(line.starts_with("[") ? line.find("] ") + 2 : 0);
            EXPECT_EQ(address.find(';'), std::string::npos) << line;
            EXPECT_EQ(countries.count(address.substr(address.rfind(", ") + 2, address.size() - address.rfind(", ") - 3)), 1u)
                << line;
        }
        std::string authors = record.ValueOf("Authors").empty() ? record.ValueOf("Editors") : record.ValueOf("Authors");
        std::vector<std::string> names = ValuesUnder(block, record.ValueOf("Authors").empty() ? "BE" : "AU");
        std::vector<std::string> entries;
        std::string decoded = S(DecodeEntities(T(authors)));  // split once decoded: "Micha&lstrok; (3)"
        for (std::size_t at = 0; at <= decoded.size();) {
            std::size_t end = decoded.find("; ", at);
            entries.push_back(decoded.substr(at, end - at));
            at = end == std::string::npos ? decoded.size() + 1 : end + 2;
        }
        ASSERT_EQ(names.size(), entries.size());
        if (!record.ValueOf("Authors").empty()) {
            EXPECT_EQ(ValuesUnder(block, "AF"), names);
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            auto [name, numbers] = NameAndNumbers(entries[i]);
            EXPECT_EQ(names[i], name);
            if (record.ValueOf("Authors").empty()) continue;  // editors are linked to no address
            for (int number : numbers) {
                ASSERT_LE(static_cast<std::size_t>(number), c1.size()) << name;
                const std::string& line = c1[static_cast<std::size_t>(number - 1)];
                std::string bracket = line.substr(1, line.find("] ") - 1);
                EXPECT_NE(("; " + bracket + "; ").find("; " + name + "; "), std::string::npos) << name << " in " << line;
            }
        }
    }
}

// On a Chinese system (GBK): exports are read in GBK, EI.txt is written in
// UTF-8 with a byte-order mark as everywhere, and messages come in GBK.
TEST(ConvertTool, ReadsInTheLocalesCodePageAndWritesUtf8) {
    TestFolder locales, folder, examples, plain;
    std::string made = "localedef -i zh_CN -f GBK '" + (locales.Path() / "zh_CN.GBK").string() + "' >/dev/null 2>&1";
    if (std::system(made.c_str()) != 0) GTEST_SKIP() << "cannot make a GBK locale here";
    const std::string gbkLocale = "LOCPATH='" + locales.Path().string() + "' LC_ALL=zh_CN.GBK ";
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:\xD6\xD0\xCE\xC4"}));  // 中文 in GBK
    ToolRun run = RunTool(gbkLocale + RUVUVOV1_CONVERT + " wos '" + folder.Path().string() + "'", false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Tagged(SplitCrLf(folder.Read("EI.txt")), "TI"), Lines{"TI 中文"});

    // The examples give the same bytes as in the C locale, which Python reads as UTF-8, every name whole.
    CopyFolder(RUVUVOV1_EXAMPLES, examples);
    CopyFolder(RUVUVOV1_EXAMPLES, plain);
    ASSERT_EQ(RunTool(gbkLocale + RUVUVOV1_CONVERT + " wos '" + examples.Path().string() + "'", false).status, 0);
    ASSERT_EQ(RunTool("LC_ALL=C " + std::string(RUVUVOV1_CONVERT) + " wos '" + plain.Path().string() + "'", false).status, 0);
    std::string text = examples.Read("EI.txt");
    EXPECT_TRUE(text == plain.Read("EI.txt"));
    ToolRun python = RunTool(gbkLocale + "python3 -c 'import sys; sys.stdout.buffer.write(open(sys.argv[1], "
                             "encoding=\"utf-8-sig\", newline=\"\").read().encode())' '" +
                             (examples.Path() / "EI.txt").string() + "'", false);
    ASSERT_EQ(python.status, 0) << python.err;
    EXPECT_EQ("\xEF\xBB\xBF" + python.out, text);
    for (std::string name : {"Nguyễn, Văn Thịnh", "Öztürk, Şebnem", "Bjørnstad, Åse", "Straßer, Jürgen",
                             "Guðmundsdóttir, Sigrún", "Dvořák, Tomáš", "Yıldız, Ayşe"})
        EXPECT_TRUE(python.out.find("\r\nAU " + name + "\r\n") != std::string::npos ||
                    python.out.find("\r\n   " + name + "\r\n") != std::string::npos)
            << name;

    // Its messages come in the terminal's code page.
    ToolRun missing = RunTool(gbkLocale + RUVUVOV1_CONVERT + " wos /nonexistent/folder", false);
    Error error;
    EXPECT_EQ(missing.err, AnsiCodec::Named("GBK", error)->Encode(T("无法打开文件夹 /nonexistent/folder：文件或文件夹不存在\n")));
}

// --encoding names the exports' code page, --output-encoding EI.txt's.
TEST(ConvertTool, TheTwoEncodingOptions) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:\xC2\xA7 \xAC\xE3\xA8\x73 &Ouml;zsu"}));  // 禮 研究 in Big5
    ToolRun big5 = RunTool("wos --encoding Big5 '" + folder.Path().string() + "'");
    ASSERT_EQ(big5.status, 0) << big5.err;
    EXPECT_EQ(Tagged(SplitCrLf(folder.Read("EI.txt")), "TI"), Lines{"TI 禮 研究 Özsu"});
    ToolRun gbk = RunTool("wos --encoding=Big5 --output-encoding GBK '" + folder.Path().string() + "'");
    ASSERT_EQ(gbk.status, 0) << gbk.err;
    Error error;
    EXPECT_EQ(Tagged(SplitCrLf(folder.Read("EI.txt")), "TI"), Lines{AnsiCodec::Named("GBK", error)->Encode(T("TI 禮 研究 Ozsu"))});
    EXPECT_NE(gbk.out.find("1 character could not be written exactly in GBK"), std::string::npos) << gbk.out;

    const std::pair<const char*, const char*> wrong[] = {
        {"wos --output-encoding UTF-16LE .",
         "EI.txt cannot be written in UTF-16LE: WOS readers take only code pages that keep ASCII as it is, such as "
         "UTF-8 (the default), GBK, GB18030, Big5 or windows-1252."},
        {"wos --output-encoding nope .",
         "Unknown code page \"nope\". Names that work include GBK, GB18030, UTF-8, Big5, Shift_JIS and windows-1252."},
        {"wos --output-encoding", "--output-encoding needs the name of a code page"},
        {"wos --output-encoding GBK --output-encoding=GBK .", "--output-encoding is given twice"},
        {"xlsx --output-encoding GBK .", "--output-encoding names the code page of EI.txt, so it is for wos only"},
    };
    for (const auto& [arguments, what] : wrong) {
        ToolRun usage = RunTool(arguments);
        EXPECT_EQ(usage.status, 2) << arguments;
        EXPECT_EQ(usage.err.substr(0, usage.err.find('\n')), std::string("ruvuvov1-convert: ") + what) << arguments;
    }
}

#endif

}  // namespace
}  // namespace ruvuvov1
