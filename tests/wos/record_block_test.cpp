#include "wos/record_block.h"

#include "ei/export_reader.h"
#include "ei/record_key.h"
#include "real_exports.h"
#include "test_folder.h"
#include "wos/output_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ruvuvov1 {
namespace {

using testing::CrLfLines;
using testing::S;
using testing::T;
using testing::Tagged;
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

TEST(RecordBlock, FullRecordGivesEveryLineInOrder) {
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

TEST(RecordBlock, ARecordOfOneFieldIsItsLineBetweenPTAndER) {
    // Without an accession number, the UT is the key of the paper's parts.
    EXPECT_EQ(BlockOf({"Title:T"}), (Lines{"PT J", "TI T", "UT WOS:" + S(EiExportReader::PaperKey({u"T"})), "ER"}));
    EXPECT_EQ(BlockOf({}), Lines{});  // a record start with no field is no record
}

// Records exactly as the export service writes them, Compendex and Inspec.
TEST(RecordBlock, RealRecordsGiveTheirWholeBlocks) {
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

TEST(RecordBlock, EachLineFollowsItsRule) {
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
TEST(RecordBlock, SmallFormsAsWosWritesThem) {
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
TEST(RecordBlock, PunctuationAloneAndOtherSpaces) {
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

TEST(RecordBlock, DocumentTypesByTheirCode) {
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

TEST(RecordBlock, KeywordTextJoinsTheThreeKeywordFields) {
    std::vector<std::string> keywords;
    EiExportReader::ReadText(T(CrLfLines({"<RECORD 1>", "Main heading:Alpha", "Controlled terms:Beta - Gamma",
                                          "Uncontrolled terms:Delta - Epsilon", "<RECORD 2>", "Uncontrolled terms:Delta",
                                          "<RECORD 3>", "Title:none"})),
                             [&](const Record& r) { keywords.push_back(S(WosExport::KeywordText(r))); });
    EXPECT_EQ(keywords, (Lines{"Alpha; Beta; Gamma; Delta; Epsilon", "Delta", ""}));
}

// The older download form gives the block the current form gives.
TEST(RecordBlock, TheOlderDownloadFormGivesTheCurrentFormsBlock) {
    Lines older = BlockOfExport(testing::kOlderFormArticle);
    EXPECT_EQ(Tagged(older, "TI"), Lines{"TI Deep learning for Łukasiewicz logic2"});
    EXPECT_EQ(Tagged(older, "UT"), Lines{"UT WOS:20191506758341"});
    EXPECT_EQ(Tagged(older, "RP"), Lines{"RP Li, Ming (corresponding author), Zhejiang University, College of Computer "
                                         "Science, Hangzhou 310027, Peoples R China.; Hu, Lei (corresponding author), "
                                         "Tsinghua Univ, Dept of Physics, Beijing 100084, Peoples R China."});
    EXPECT_EQ(Tagged(older, "EM"), Lines{"EM li61@zju.edu.cn; hu12@tsinghua.edu.cn"});
}

}  // namespace
}  // namespace ruvuvov1
