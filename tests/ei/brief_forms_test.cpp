#include "ei/brief_forms.h"

#include "ei/export_reader.h"
#include "ei/field_table.h"
#include "ei/record_key.h"
#include "export/text_export.h"
#include "platform/path_text.h"
#include "brief_form_files.h"
#include "ei/entities.h"
#include "real_exports.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

namespace ruvuvov1 {
namespace {

using testing::S;
using testing::T;
using testing::TestFolder;
namespace fs = std::filesystem;

// Each record's fields by their labels, as the sink saw them.
using Fields = std::map<std::string, std::string>;

std::vector<Fields> ReadFolder(const TestFolder& folder, EiExportReader::Outcome& outcome, std::size_t block = 1 << 20) {
    std::vector<Fields> records;
    EiExportReader::Options options;
    options.blockBytes = block;
    outcome = EiExportReader::Read(
        folder.Path(), testing::Utf8Codec(),
        [&](const Record& record) {
            records.emplace_back();
            for (const Record::Value& v : record.values) records.back()[S(LabelOf(v.field))] = S(v.text);
        },
        options);
    return records;
}

bool IsPaperKey(const std::string& value) {
    return value.size() == 15 && value.rfind("EI", 0) == 0 &&
           value.find_first_not_of("0123456789ABCDEF", 2) == std::string::npos;
}

// A real Compendex export in the Citation form, read from beside the project:
// its titles, authors, the first one's affiliation and its sources, under
// the Detailed record's fields; no column named after a title.
TEST(BriefForms, ARealCitationExportReadsForWhatItCarries) {
    TestFolder folder;
    std::ifstream real(fs::path(RUVUVOV1_REAL_EXPORTS) / "ei-citation-form-2017.txt", std::ios::binary);
    if (!real) GTEST_SKIP() << "no real exports beside the project";
    folder.Write("citations.txt", std::string(std::istreambuf_iterator<char>(real), {}));
    for (std::size_t block : {std::size_t{7}, std::size_t{1} << 20}) {
        EiExportReader::Outcome outcome;
        std::vector<Fields> records = ReadFolder(folder, outcome, block);
        ASSERT_EQ(records.size(), 46u);
        EXPECT_EQ(outcome.citationRecords, 46);
        EXPECT_TRUE(outcome.unknownLabels.empty());
        EXPECT_TRUE(outcome.linesLeftOut.empty());
        EXPECT_EQ(outcome.repeatedFields, 0);
        Fields first = records[0];
        EXPECT_TRUE(IsPaperKey(first["Accession number:"])) << first["Accession number:"];
        first.erase("Accession number:");
        EXPECT_EQ(first, (Fields{{"Title:", "Targeted advertising in public transportation systems with quantitative evaluation"},
                                 {"Authors:", "Zhang, Dongxiang (1); Guo, Long; Nie, Liqiang; Shao, Jie; Wu, Sai; Shen, Heng Tao"},
                                 {"Author affiliation:", "(1) University of Electronic Science and Technology of China, "
                                                         "Xiyuan Ave, West Hi-Tech Zone, Chengdu, Sichuan, China"},
                                 {"Source title:", "ACM Transactions on Information Systems"},
                                 {"Volume:", "35"},
                                 {"Issue:", "3"},
                                 {"Issue date:", "January 2017"},
                                 {"Publication year:", "2017"},
                                 {"Database:", "Compendex"}}));
        EXPECT_EQ(records[1]["Pages:"], "1109-1112");
        EXPECT_EQ(records[1]["Issue date:"], "July 7, 2016");
        EXPECT_EQ(records[1]["Monograph title:"], "SIGIR 2016 - Proceedings of the 39th International ACM SIGIR Conference "
                                                  "on Research and Development in Information Retrieval");
        EXPECT_EQ(records[2]["Volume:"], "26-June-2016");
        EXPECT_EQ(records[12]["Language:"], "Chinese");
        std::set<std::string> keys;
        for (const Fields& record : records) keys.insert(record.at("Accession number:"));
        EXPECT_EQ(keys.size(), 46u);
    }
}

TEST(BriefForms, TheAbstractFormReadsForWhatItCarries) {
    TestFolder folder;
    folder.Write("abstracts.txt", testing::kAbstractFormRecord);
    EiExportReader::Outcome outcome;
    std::vector<Fields> records = ReadFolder(folder, outcome);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(outcome.abstractRecords, 1);
    Fields record = records[0];
    EXPECT_TRUE(IsPaperKey(record["Accession number:"]));
    record.erase("Accession number:");
    EXPECT_EQ(record,
              (Fields{{"Title:", "Deep reinforcement learning for the control of flows"},
                      {"Authors:", "Liu, Zhiwei (1); Luo, Yu (1, 3); Wang, Lei (2)"},
                      {"Author affiliation:", "(1) College of Mechanical Engineering, Central South University, Changsha; "
                                              "410083, China; (2) Department of Mechanical Engineering, The Hong Kong "
                                              "Polytechnic University, Hong Kong; (3) State Key Laboratory of High "
                                              "Performance Complex Manufacturing, Changsha; 410082, China"},
                      {"Source title:", "Physics of Fluids"},
                      {"Volume:", "32"},
                      {"Issue:", "5"},
                      {"Issue date:", "May 1, 2020"},
                      {"Publication year:", "2020"},
                      {"Pages:", "1-12"},
                      {"Article number:", "053605"},
                      {"ISSN:", "10706631"},
                      {"E-ISSN:", "10897666"},
                      {"Publisher:", "American Institute of Physics Inc."},
                      {"Abstract:", "We control flows with deep reinforcement learning. The main results are: a faster controller."},
                      {"Number of references:", "65"},
                      {"Main heading:", "Reinforcement learning"},
                      {"Controlled terms:", "Optimization - Deep learning"},
                      {"Uncontrolled terms:", "Flow control - Drag reduction"},
                      {"Classification code:", "931.2 Physical Properties of Gases, Liquids and Solids - 723.4 Artificial Intelligence"},
                      {"DOI:", "10.1063/5.0006492"},
                      {"Database:", "Compendex"}}));
}

TEST(BriefForms, ACitationInPressAndInAnotherLanguage) {
    TestFolder folder;
    folder.Write("a.txt", testing::kCitationFormInPress);
    EiExportReader::Outcome outcome;
    std::vector<Fields> records = ReadFolder(folder, outcome);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["Title:"], "Fault diagnosis of bearings with Özsu's method");
    EXPECT_EQ(records[0]["Authors:"], "Wang, Wei (1); Li, Ming");
    EXPECT_EQ(records[0]["Author affiliation:"], "(1) School of Mechanical Engineering, Tsinghua University (THU), Beijing; 100084, China");
    EXPECT_EQ(records[0]["Source title:"], "2021 IEEE Conference on Prognostics");
    EXPECT_EQ(records[0]["Monograph title:"], "Proceedings of the 2021 IEEE Conference on Prognostics");
    EXPECT_EQ(records[0]["Language:"], "Chinese");
    EXPECT_EQ(records[0]["Document type:"], "Article in Press");
    EXPECT_EQ(records[0]["Publication year:"], "2021");
}

// The same paper gets the same key on every run and in every file, and is
// counted once; a paper that differs in any of its parts is another one
// («Preface» of two proceedings, «Editorial» of two issues).
TEST(BriefForms, EachPaperHasAKeyOfItsOwn) {
    using EiExportReader::PaperKey;
    const EiExportReader::PaperKeyParts paper{u"Deep learning: a survey", u"Li, Ming", u"2019", u"Journal A", u"3", u"1", u"1-2"};
    const Text key = PaperKey(paper);
    EXPECT_TRUE(IsPaperKey(S(key)));
    EXPECT_EQ(PaperKey({u"DEEP LEARNING A SURVEY", u"li, M.", u"2019", u"JOURNAL A", u" 3", u"1", u"1-2"}), key);
    const EiExportReader::PaperKeyParts others[] = {
        {u"Deep learning: a survey", u"Li, Ming", u"2020", u"Journal A", u"3", u"1", u"1-2"},
        {u"Deep learning: a survey", u"Liu, Ming", u"2019", u"Journal A", u"3", u"1", u"1-2"},
        {u"Deep learning: a survey", u"Li, Ming", u"2019", u"Journal B", u"3", u"1", u"1-2"},
        {u"Deep learning: a survey", u"Li, Ming", u"2019", u"Journal A", u"4", u"1", u"1-2"},
        {u"Deep learning: a survey", u"Li, Ming", u"2019", u"Journal A", u"3", u"2", u"1-2"},
        {u"Deep learning: a survey", u"Li, Ming", u"2019", u"Journal A", u"3", u"1", u"3-4"},
        {u"Deep learning: a survey", u"", u"2019", u"Journal A", u"3", u"1", u"1-2"},
    };
    for (const auto& other : others) EXPECT_NE(PaperKey(other), key) << S(other.firstAuthor) << S(other.year);
    TestFolder folder;
    folder.Write("a.txt", testing::kCitationFormInPress);
    folder.Write("b.txt", testing::kCitationFormInPress + testing::kAbstractFormRecord);
    EiExportReader::Outcome outcome;
    std::vector<Fields> records = ReadFolder(folder, outcome);
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(outcome.duplicates.size(), 1u);
    EXPECT_EQ(outcome.citationRecords, 1);
    EXPECT_EQ(outcome.abstractRecords, 1);
    // In EI.txt: a UT of its own, and the end message says what the forms lack.
    ExportResult result = WosExport::Export(folder.Path(), testing::Utf8Codec());
    ASSERT_FALSE(result.error) << Message(result.error);
    std::string text = folder.Read("EI.txt");
    EXPECT_NE(text.find("UT WOS:" + records[0]["Accession number:"] + "\r\n"), std::string::npos);
    std::string end = EndMessage(result, Language::kChinese);
    EXPECT_NE(end.find("有 1 条记录是EI的Citation（题录）格式"), std::string::npos) << end;
    EXPECT_NE(end.find("有 1 条记录是EI的Abstract（文摘）格式"), std::string::npos) << end;
}

// A Detailed record among them is read as one.
TEST(BriefForms, ADetailedRecordAmongThemIsReadAsOne) {
    TestFolder folder;
    folder.Write("a.txt", testing::kCitationFormInPress + testing::Basket({&testing::kArticleInPress}, 2));
    EiExportReader::Outcome outcome;
    std::vector<Fields> records = ReadFolder(folder, outcome);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["Accession number:"], "20230512345678");
    EXPECT_EQ(records[1]["Title:"], "Early results");
    EXPECT_EQ(outcome.citationRecords, 1);
}

// The records of a text in these forms, as the sink saw them.
std::vector<Fields> ReadBrief(const std::string& text, EiExportReader::Outcome* outcome = nullptr) {
    TestFolder folder;
    folder.Write("export.txt", text);
    EiExportReader::Outcome read;
    std::vector<Fields> records = ReadFolder(folder, read);
    if (outcome) *outcome = read;
    return records;
}

std::string Decoded(const std::string& raw) { return S(DecodeEntities(T(raw))); }

// Files in the service's Citation and Abstract forms give back every value
// their form carries, in every record that carries it.
TEST(BriefForms, EveryValueTheFormsCarryIsRead) {
    const std::vector<testing::BriefPaper> papers = testing::MadeUpPapers(120);
    for (bool abstractForm : {false, true}) {
        EiExportReader::Outcome outcome;
        std::vector<Fields> records = ReadBrief(
            abstractForm ? testing::BriefBasket(papers, testing::AbstractRecord) : testing::BriefBasket(papers, testing::CitationRecord),
            &outcome);
        ASSERT_EQ(records.size(), papers.size()) << abstractForm;
        EXPECT_EQ(abstractForm ? outcome.abstractRecords : outcome.citationRecords, 120);
        EXPECT_TRUE(outcome.duplicates.empty());
        EXPECT_TRUE(outcome.unknownLabels.empty());
        for (std::size_t i = 0; i < papers.size(); ++i) {
            const testing::BriefPaper& p = papers[i];
            Fields& r = records[i];
            const std::string form = abstractForm ? "abstract " : "citation ";
            std::string authors, affiliations;
            for (std::size_t a = 0; a < p.authors.size(); ++a) {
                authors += (a ? "; " : "") + Decoded(p.authors[a].name);
                if (abstractForm) {
                    authors += " (";
                    for (std::size_t k = 0; k < p.authors[a].numbers.size(); ++k)
                        authors += (k ? ", " : "") + std::to_string(p.authors[a].numbers[k]);
                    authors += ")";
                } else if (a == 0) {
                    authors += " (1)";
                }
            }
            for (std::size_t k = 0; k < (abstractForm ? p.affiliations.size() : 1); ++k)
                affiliations += (k ? "; (" : "(") + std::to_string(k + 1) + ") " + p.affiliations[k];
            const std::pair<const char*, std::string> expected[] = {
                {"Title:", p.title}, {"Authors:", authors}, {"Author affiliation:", affiliations},
                {"Source title:", p.source}, {"Volume:", p.volume}, {"Issue:", p.issue}, {"Pages:", p.pages},
                {"Publication year:", p.year}, {"Language:", p.language == "English" ? "" : p.language},
            };
            for (const auto& [label, value] : expected) {
                if (!value.empty()) {
                    EXPECT_EQ(r[label], value) << form << i << " " << label;
                }
            }
            if (!abstractForm) {
                if (!p.monograph.empty()) {
                    EXPECT_EQ(r["Monograph title:"], p.monograph) << i;
                }
                continue;
            }
            const std::pair<const char*, std::string> carried[] = {
                {"Title of translation:", p.translation}, {"ISSN:", p.issn}, {"E-ISSN:", p.eIssn},
                {"ISBN-13:", p.isbn13}, {"DOI:", p.doi}, {"Article number:", p.articleNumber},
                {"Conference name:", p.conference}, {"Publisher:", p.publisher}, {"Abstract:", p.abstract},
                {"Number of references:", p.references}, {"Main heading:", p.mainHeading},
                {"Controlled terms:", p.controlled}, {"Uncontrolled terms:", p.uncontrolled},
                {"Classification code:", p.classification},
            };
            for (const auto& [label, value] : carried) {
                if (!value.empty()) {
                    EXPECT_EQ(r[label], value) << form << i << " " << label;
                }
            }
        }
    }
}

// A title with a colon is a title, not a label: the real Citation export
// with such a record in front is read whole, and so is one with it second.
TEST(BriefForms, ATitleWithAColonIsATitle) {
    std::ifstream real(fs::path(RUVUVOV1_REAL_EXPORTS) / "ei-citation-form-2017.txt", std::ios::binary);
    if (!real) GTEST_SKIP() << "no real exports beside the project";
    const std::string citations(std::istreambuf_iterator<char>(real), {});
    const std::string front = "<RECORD 1>\nNd:YAG laser welding of titanium alloys\nLi, Ming (Dalian University of "
                              "Technology, Dalian, China) Source: Journal of Lasers,  v 3, n 1,  p 1-9,  May 2016\n\n\n"
                              "Database: Compendex \n\nCompilation and indexing terms, Copyright 2017 Elsevier Inc.\n\n";
    EiExportReader::Outcome outcome;
    std::vector<Fields> records = ReadBrief(front + citations, &outcome);
    ASSERT_EQ(records.size(), 47u);
    EXPECT_EQ(outcome.citationRecords, 47);
    EXPECT_TRUE(outcome.unknownLabels.empty());
    for (const Fields& record : records) EXPECT_FALSE(record.at("Title:").empty());
    EXPECT_EQ(records[0].at("Title:"), "Nd:YAG laser welding of titanium alloys");
    EXPECT_EQ(records[0].at("Source title:"), "Journal of Lasers");
    const std::string second = "<RECORD 2>\r\nTi:sapphire femtosecond laser ablation\r\nWang, Wei (Zhejiang University, "
                               "Hangzhou, China) Source: Optics,  v 9,  p 3-4,  2019\r\n\r\nDatabase: Compendex \r\n";
    records = ReadBrief(testing::kCitationFormInPress + second);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["Title:"], "Ti:sapphire femtosecond laser ablation");
    EXPECT_EQ(records[1]["Volume:"], "9");
}

// Papers that share a title, an author and a year are still others where
// their source, volume, issue or pages differ: none is left out.
TEST(BriefForms, PapersOfOneTitleAndYearAreOthersByTheirSource) {
    testing::BriefPaper preface;
    preface.title = "Preface";
    preface.source = "Proceedings of SEC 2016";
    preface.date = preface.year = "2016";
    preface.pages = "i-ii";
    testing::BriefPaper otherPreface = preface;
    otherPreface.source = "Proceedings of ICC 2016";
    testing::BriefPaper editorial;
    editorial.title = "Editorial";
    editorial.authors = {{"Smith, John", {1}}};
    editorial.source = "Journal A";
    editorial.volume = "3";
    editorial.issue = "1";
    editorial.date = editorial.year = "2016";
    testing::BriefPaper nextEditorial = editorial;
    nextEditorial.issue = "2";
    testing::BriefPaper design;
    design.title = "Design of an intelligent control system";
    design.authors = {{"Wang, Wei", {1}}};
    design.source = "Control Engineering";
    design.volume = "5";
    design.pages = "10-20";
    design.date = design.year = "2016";
    testing::BriefPaper otherDesign = design;
    otherDesign.authors = {{"Wang, Lei", {1}}};
    otherDesign.pages = "30-40";
    const std::vector<testing::BriefPaper> papers{preface, otherPreface, editorial, nextEditorial, design, otherDesign};
    EiExportReader::Outcome outcome;
    std::vector<Fields> records = ReadBrief(testing::BriefBasket(papers, testing::CitationRecord), &outcome);
    EXPECT_EQ(records.size(), 6u);
    EXPECT_TRUE(outcome.duplicates.empty());
    std::set<std::string> keys;
    for (const Fields& record : records) keys.insert(record.at("Accession number:"));
    EXPECT_EQ(keys.size(), 6u);
    // The same paper in two files is one.
    TestFolder folder;
    folder.Write("a.txt", testing::BriefBasket(papers, testing::CitationRecord));
    folder.Write("b.txt", testing::BriefBasket({editorial}, testing::CitationRecord));
    records = ReadFolder(folder, outcome);
    EXPECT_EQ(records.size(), 6u);
    EXPECT_EQ(outcome.duplicates.size(), 1u);
}

// The forms read in any shape a user saves them in: re-saved as UTF-16
// (Notepad's «Unicode»), with CR line ends, or joined after a Detailed export.
TEST(BriefForms, TheFormsInOtherShapes) {
    const std::string citations = testing::BriefBasket(testing::MadeUpPapers(6), testing::CitationRecord);
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : T(citations)) utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    std::string crOnly;
    for (char c : citations)
        if (c != '\n') crOnly += c;
    const std::string joined = testing::Basket({&testing::kCompendexArticle}) + citations;
    const std::pair<const char*, std::string> shapes[] = {{"UTF-16", utf16}, {"CR line ends", crOnly}, {"joined", joined}};
    for (const auto& [shape, text] : shapes) {
        EiExportReader::Outcome outcome;
        std::vector<Fields> records = ReadBrief(text, &outcome);
        ASSERT_EQ(records.size(), shape == std::string("joined") ? 7u : 6u) << shape;
        EXPECT_EQ(outcome.citationRecords, 6) << shape;
        const Fields& last = records.back();
        EXPECT_EQ(last.at("Title:"), testing::MadeUpPapers(6)[5].title) << shape;
        EXPECT_FALSE(last.at("Source title:").empty()) << shape;
    }
}

// Names keep their numeric references whole, and a Citation export whose
// names hold them is in the Citation form still.
TEST(BriefForms, NamesWithReferencesAreNamesWhole) {
    const std::string record = "<RECORD 1>\r\nA title\r\nNguy&#7877;n, V&#259;n An (Hanoi University, Hanoi, Vietnam); "
                               "&Lstrok;ukasiewicz, Jan; Li, Ming Source: Journal,  v 1,  p 1-2,  2020\r\n\r\n"
                               "Database: Compendex \r\n";
    EiExportReader::Outcome outcome;
    std::vector<Fields> records = ReadBrief(record + record.substr(0, 9) + "2" + record.substr(10), &outcome);
    ASSERT_EQ(records.size(), 1u);  // the same paper twice
    EXPECT_EQ(records[0]["Authors:"], "Nguyễn, Văn An (1); Łukasiewicz, Jan; Li, Ming");
    EXPECT_EQ(outcome.citationRecords, 1);
    EXPECT_EQ(outcome.abstractRecords, 0);
}

// A download of a single record in the Citation form has no record start line.
TEST(BriefForms, ASingleCitationRecordIsAnExport) {
    EiExportReader::Outcome outcome;
    std::vector<Fields> records = ReadBrief(testing::CitationRecord(testing::MadeUpPapers(1)[0]), &outcome);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(outcome.notExports.empty());
    EXPECT_EQ(records[0]["Title:"], "Nd:YAG laser welding of titanium alloys 0");
    EXPECT_EQ(outcome.citationRecords, 1);
}

// A Detailed record without an accession number is told from other papers by its key.
TEST(BriefForms, RecordsWithoutAnAccessionNumberHaveUtsOfTheirOwn) {
    TestFolder folder;
    folder.Write("a.txt", testing::CrLfLines({"<RECORD 1>", "Title:One", "Authors:Li, Ming (1)", "Publication year:2020",
                                              "<RECORD 2>", "Title:Two", "Authors:Li, Ming (1)", "Publication year:2020"}));
    ASSERT_FALSE(WosExport::Export(folder.Path(), testing::Utf8Codec()).error);
    std::vector<std::string> uts = testing::Tagged(folder.Read("EI.txt"), "UT ");
    ASSERT_EQ(uts.size(), 2u);
    EXPECT_NE(uts[0], uts[1]);
    EXPECT_TRUE(IsPaperKey(uts[0].substr(7))) << uts[0];
}

}  // namespace
}  // namespace ruvuvov1
