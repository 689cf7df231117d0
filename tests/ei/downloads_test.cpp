// EI's CSV, RIS and BibTeX downloads, read as the plain text is: each value
// in the field and the form the plain text gives it, the same paper in two
// downloads written once.
#include "ei/bibtex_records.h"
#include "ei/csv_records.h"
#include "ei/download_merge.h"
#include "ei/export_reader.h"
#include "ei/ris_records.h"

#include "downloads.h"
#include "export/messages.h"
#include "export/text_export.h"
#include "real_exports.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ruvuvov1 {
namespace {

using testing::S;
using testing::T;
using testing::TestFolder;

using Fields = std::vector<std::pair<int, std::string>>;

std::vector<Fields> ReadFolder(const TestFolder& folder, EiExportReader::Outcome* outcome = nullptr) {
    std::vector<Fields> records;
    EiExportReader::Outcome read = EiExportReader::Read(folder.Path(), testing::Utf8Codec(), [&](const Record& record) {
        Fields fields;
        for (const Record::Value& value : record.values) fields.emplace_back(value.field, S(value.text));
        records.push_back(fields);
    });
    if (outcome) *outcome = read;
    return records;
}

std::string ValueOf(const Fields& fields, int field) {
    for (const auto& [f, value] : fields)
        if (f == field) return value;
    return "(none)";
}

// EI.txt's blocks, without the file's first lines.
std::string BlocksOf(const TestFolder& folder) {
    EXPECT_FALSE(WosExport::Export(folder.Path(), testing::Utf8Codec()).error);
    std::string text = folder.Read("EI.txt");
    return text.substr(text.find("PT J"));
}

TEST(Downloads, EachFormatGivesItsValuesInThePlainTextsFields) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::pair<int, std::string>> expected;  // of the first record
    };
    const Case cases[] = {
        {"detailed.csv", testing::kCsvDetailedHeader + testing::kCsvCompendexArticle + testing::kCsvSecondArticle,
         {{kAccessionNumber, "20191506758341"},
          {kTitle, "Deep learning for Łukasiewicz logic2"},
          {kAuthorAffiliation, "(1) College of Computer Science, Zhejiang University, Hangzhou; 310027, China; (2) Dept. "
                               "of Physics, Tsinghua Univ., Beijing; 100084, China; (3) Institute of Informatics, Warsaw; "
                               "00-927, Poland"},
          {kCorrespondingAuthor, "Li, Ming(li61@zju.edu.cnemailhu12@tsinghua.edu.cn)Hu, Lei(li61@zju.edu.cnemailhu12@tsinghua.edu.cn)"},
          {kMainHeading, "Deep learning"},
          {kDatabase, "Compendex"}}},
        {"citation.csv", testing::kCsvCitationFile,
         {{kTitle, "Targeted advertising in public transportation systems"},
          {kAuthors, "Zhang, Dongxiang (1); Guo, Long"},
          {kVolume, "35"},
          {kPages, "(none)"}}},
        {"journal.ris", testing::kRisCompendexArticle + "\r\n",
         {{kAccessionNumber, "20191506758341"},
          {kAuthors, "Li, Ming; Michal; Hu, Lei"},
          {kAuthorAffiliation, "College of Computer Science, Zhejiang University, Hangzhou; 310027, China; Dept. of "
                               "Physics, Tsinghua Univ., Beijing; 100084, China; Institute of Informatics, Warsaw; "
                               "00-927, Poland"},
          {kSourceTitle, "Neurocomputing"},
          {kPages, "1-12"},
          {kMainHeading, "Deep learning"},
          {kControlledTerms, "Neural networks - Logic programming"},
          {kDocumentType, "Journal article (JA)"},
          {kDoi, "10.1016/j.neucom.2019.01.001"}}},
        {"conference.ris", testing::kRisConferenceArticle + "\r\n",
         {{kPages, "(none)"},
          {kSponsor, "IEEE Circuits and Systems Society"},
          {kPublicationYear, "2013"},
          {kIsbn13, "9781479921980"},
          {kConferenceLocation, "Kyoto, Japan"},
          {kDocumentType, "Conference article (CA)"}}},
        {"article.bib", testing::kBibtexCompendexArticle,
         {{kAccessionNumber, "20191506758341"},
          {kAuthors, "Li, Ming; Michal; Hu, Lei"},
          {kTitle, "Deep learning for {Łukasiewicz} logic<inf>2</inf>"},
          {kPages, "1-12"},
          {kControlledTerms, "Neural networks - Logic programming"},
          {kDoi, "10.1016/j.neucom.2019.01.001"},
          {kDatabase, "Compendex"},
          {kAuthorAffiliation, "(none)"}}},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        folder.Write(c.name, c.bytes);
        EiExportReader::Outcome outcome;
        std::vector<Fields> records = ReadFolder(folder, &outcome);
        ASSERT_FALSE(records.empty()) << c.name;
        for (const auto& [field, value] : c.expected)
            EXPECT_EQ(ValueOf(records[0], field), value) << c.name << ", field " << field;
        EXPECT_TRUE(outcome.linesLeftOut.empty()) << c.name;
    }
}

// The Detailed CSV holds all the plain text holds: EI.txt is the same.
TEST(Downloads, TheDetailedCsvWritesWhatThePlainTextWrites) {
    TestFolder plain, csv;
    plain.Write("export.txt", testing::Basket({&testing::kCompendexArticle}));
    csv.Write("Engineering_Village_detailed_1-4-2027_10305123.csv",
              testing::kCsvDetailedHeader + testing::kCsvCompendexArticle);
    EXPECT_EQ(BlocksOf(csv), BlocksOf(plain));

    TestFolder second;
    second.Write("b.csv", testing::kCsvDetailedHeader + testing::kCsvSecondArticle);
    std::string blocks = BlocksOf(second);
    EXPECT_NE(blocks.find("TI The 'smart' grid of Dvoák\r\n"), std::string::npos) << blocks;
    EXPECT_NE(blocks.find("C1 [Wang, Fang] Tsinghua University, State Key Laboratory of Power Systems, Beijing 100084, "
                          "Peoples R China.\r\n   [Wang, Fang] Xi'an Jiaotong University,"),
              std::string::npos)
        << blocks;
}

// The shape decides, not the name: a table of the user's own is no export;
// a download saved under another ending is read in its format.
TEST(Downloads, TheShapeDecidesNotTheName) {
    TestFolder folder;
    folder.Write("my-table.csv", "Name,Value\r\nA,1\r\n");
    folder.Write("renamed.txt", testing::kRisCompendexArticle);
    // A reference manager's own files: no accession number where the service writes it.
    folder.Write("notes.bib", "@article{Li2019,\r\ntitle = {Mine},\r\n}\r\n");
    folder.Write("my-references.ris", "TY  - JOUR\r\nTI  - Mine\r\nER  - \r\n");
    EiExportReader::Outcome outcome;
    std::vector<Fields> records = ReadFolder(folder, &outcome);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(ValueOf(records[0], kAccessionNumber), "20191506758341");
    ASSERT_EQ(outcome.notExports.size(), 3u);
    EXPECT_EQ(outcome.notExports[0].filename(), "my-references.ris");  // in name order
    EXPECT_EQ(outcome.notExports[1].filename(), "my-table.csv");
    EXPECT_EQ(outcome.notExports[2].filename(), "notes.bib");
}

// A search downloaded as plain text, as CSV and as RIS: each paper once,
// the plain text's record with the CSV's links of an author to both its
// affiliations, and the end message says so.
TEST(Downloads, APaperInSeveralDownloadsIsOneRecordWithWhatEachHolds) {
    TestFolder folder;
    std::string linked = testing::kCsvCompendexArticle;
    linked.replace(linked.find("Hu, Lei (2)"), 11, "Hu, Lei (1, 2)");
    folder.Write("a.csv", testing::kCsvDetailedHeader + linked + testing::kCsvSecondArticle);
    folder.Write("b.txt", testing::Basket({&testing::kCompendexArticle}));
    folder.Write("c.ris", testing::kRisCompendexArticle);
    EiExportReader::Outcome outcome;
    std::vector<Fields> records = ReadFolder(folder, &outcome);
    ASSERT_EQ(records.size(), 2u);
    // The plain text first, its own values, the CSV's links.
    EXPECT_EQ(ValueOf(records[0], kTitle), "Deep learning for Łukasiewicz logic<inf>2</inf>");
    EXPECT_EQ(ValueOf(records[0], kAuthors), "Li, Ming (1); Michał (3); Hu, Lei (1, 2)");
    EXPECT_EQ(ValueOf(records[1], kAccessionNumber), "20201012345678");
    ASSERT_EQ(outcome.inOtherDownloads.size(), 2u);
    EXPECT_TRUE(outcome.duplicates.empty());

    std::string blocks = BlocksOf(folder);
    EXPECT_NE(blocks.find("C1 [Li, Ming; Hu, Lei] Zhejiang University"), std::string::npos) << blocks;
    ExportResult result = ResultOf(outcome);
    EXPECT_NE(Notes(result, Language::kEnglish).find(
                  "2 records were papers that another download in the folder holds too (the same accession number): "
                  "each paper was written once, with what both downloads hold: a.csv (1 record), c.ris (1 record)"),
              std::string::npos);
}

TEST(Downloads, TheEndMessageNamesWhatEachFormatLacks) {
    TestFolder folder;
    folder.Write("a.ris", testing::kRisConferenceArticle);
    folder.Write("b.bib", testing::kBibtexCompendexArticle);
    EiExportReader::Outcome outcome;
    ReadFolder(folder, &outcome);
    std::string notes = Notes(ResultOf(outcome), Language::kEnglish);
    for (const char* note : {"1 record came from a RIS download, which holds no corresponding author and does not link the "
                             "authors to their affiliations: each affiliation is written on its own.",
                             "1 record came from a BibTeX download, which holds no affiliations and no corresponding author.",
                             "EI's \"Detailed record\" downloaded as Plain text or CSV holds everything."})
        EXPECT_NE(notes.find(note), std::string::npos) << notes;
    EXPECT_NE(Notes(ResultOf(outcome), Language::kChinese).find("有 1 条记录来自BibTeX格式的下载"), std::string::npos);
}

TEST(Downloads, ValuesAsThePlainTextJoinsThem) {
    using EiExportReader::AffiliationsWithSeparators;
    using EiExportReader::AuthorsWithLinks;
    using EiExportReader::GluedAffiliations;
    EXPECT_EQ(S(AffiliationsWithSeparators(T("(1) A, Beijing, China (2) B (3), Xi'an (3) C"))),
              "(1) A, Beijing, China; (2) B (3), Xi'an; (3) C");
    EXPECT_EQ(S(AffiliationsWithSeparators(T("(1) Lab (2 rooms), China"))), "(1) Lab (2 rooms), China");

    const std::pair<std::string, std::vector<std::string>> glued[] = {
        {"Zhejiang University, Hangzhou, ChinaSchool of Physics, Peking University, Beijing, China",
         {"Zhejiang University, Hangzhou, China", "School of Physics, Peking University, Beijing, China"}},
        {"Dept. of Physics, Tsinghua Univ., Beijing, ChinaDepartment of Chemistry, MIT, Cambridge, USA",
         {"Dept. of Physics, Tsinghua Univ., Beijing, China", "Department of Chemistry, MIT, Cambridge, USA"}},
        // No country followed by a first word: kept whole.
        {"Sino-Chinese Institute, ChinaTown Road, Singapore", {"Sino-Chinese Institute, ChinaTown Road, Singapore"}},
        {"Tokyo, JapanChina Steel Corp, Taiwan", {"Tokyo, JapanChina Steel Corp, Taiwan"}},
    };
    for (const auto& [text, parts] : glued) {
        std::vector<std::string> got;
        for (const Text& part : GluedAffiliations(T(text))) got.push_back(S(part));
        EXPECT_EQ(got, parts) << text;
    }

    const std::array<std::array<const char*, 3>, 5> authors{{
        {"Li, Ming (1); Hu, Lei (2)", "Li, Ming (1, 2); Hu, Lei (2)", "Li, Ming (1, 2); Hu, Lei (2)"},
        {"Li, Ming (1); Hu, Lei (2)", "Li, Ming (1); Hu, Lei (2)", ""},           // nothing more
        {"Li, Ming (1); Hu, Lei (2)", "Li, Ming (1, 2)", ""},                     // another list
        {"Li, Ming (1); Hu, Lei (2)", "Li, Ming (2, 3); Hu, Lei (2)", ""},        // other numbers
        {"Micha&lstrok; (3)", "Michał (1, 3)", ""},                               // names that differ
    }};
    for (const auto& [own, linked, expected] : authors)
        EXPECT_EQ(S(AuthorsWithLinks(T(own), T(linked))), expected) << own << " / " << linked;
}

}  // namespace
}  // namespace ruvuvov1
