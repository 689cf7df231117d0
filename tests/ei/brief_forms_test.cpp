#include "ei/brief_forms.h"

#include "ei/export_reader.h"
#include "ei/field_table.h"
#include "ei/record_key.h"
#include "export/text_export.h"
#include "platform/path_text.h"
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

}  // namespace
}  // namespace ruvuvov1
