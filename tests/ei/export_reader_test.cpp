#include "ei/export_reader.h"

#include "ei/field_table.h"
#include "export/messages.h"
#include "platform/files.h"
#include "platform/path_text.h"
#include "real_exports.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ruvuvov1 {
namespace {

using testing::CrLfLines;
using testing::S;
using testing::T;
using testing::TestFolder;
namespace fs = std::filesystem;

// A record as the sink saw it: its (field, value) pairs in line order.
using Fields = std::vector<std::pair<int, std::string>>;
using Records = std::vector<Fields>;

// Gathers the delivered records as plain UTF-8 strings, so that gtest can compare and print them,
// with the file name of each at the same index in files.
struct Collected {
    Records records;
    std::vector<std::string> files;
    // The returned callable holds this pointer, so the Collected has to stay where it is and
    // outlive the read. The helpers below keep it as a local next to the call.
    RecordSink Sink() {
        return [this](const Record& record) {
            // Numbers run from 1 in delivery order, over file borders too, and do not follow the
            // number in the file: "<RECORD 12>" as the first record still arrives as 1. Empty
            // records and duplicates take no number, because the sink does not see them. This
            // check runs in each test that collects records.
            EXPECT_EQ(record.number, static_cast<long long>(records.size()) + 1);
            Fields fields;
            for (const Record::Value& v : record.values) fields.emplace_back(v.field, S(v.text));
            records.push_back(fields);
            files.emplace_back(record.file);
        };
    }
};

// Takes text that is already decoded, so no byte-order mark, code page or block size of a file
// plays a part. A failed read is not reported here; a caller who cares passes outcome and looks at
// it.
Records ReadLines(const std::string& text, EiExportReader::Outcome* outcome = nullptr) {
    Collected got;
    EiExportReader::Outcome read = EiExportReader::ReadText(T(text), got.Sink());
    if (outcome) *outcome = read;
    return got.records;
}

// Overwrites the whole of *outcome, so one Outcome can serve several reads in a test without
// keeping lists from the read before. As in ReadLines, the records delivered before a failure are
// still returned, which the tests of stopping and of unreadable files rely on.
Records ReadFolder(const TestFolder& folder, const AnsiCodec& codec = testing::Utf8Codec(),
                   EiExportReader::Outcome* outcome = nullptr, const EiExportReader::Options& options = {}) {
    Collected got;
    EiExportReader::Outcome read = EiExportReader::Read(folder.Path(), codec, got.Sink(), options);
    if (outcome) *outcome = read;
    return got.records;
}

// The value of a field in a record, or "(none)".
std::string ValueOf(const Fields& fields, int field) {
    // The first pair wins, so for a field given twice the later values are not seen through this
    // helper. "(none)" keeps a missing field apart from one that is there but empty.
    for (const auto& [f, value] : fields)
        if (f == field) return value;
    return "(none)";
}

// Its one caller is compiled on POSIX alone, so on Windows the function would draw an unused
// warning without the attribute.
[[maybe_unused]] EiExportReader::Options Skipping() {
    EiExportReader::Options options;
    options.onUnreadable = EiExportReader::OnUnreadableFile::kSkip;
    return options;
}

TEST(EiFieldTable, LabelsNeverShadowEachOtherAndEachFieldHasOne) {
    EXPECT_EQ(S(LabelOf(kAccessionNumber)), "Accession number:");
    EXPECT_EQ(S(LabelOf(kIssn)), "ISSN:");
    EXPECT_EQ(S(LabelOf(kDatabase)), "Database:");
    EXPECT_EQ(kDatabase, 35);
    for (int i = 1; i < kKnownFieldEnd; ++i) {
        EXPECT_EQ(EiFieldTable[static_cast<std::size_t>(i - 1)].field, i);
        EXPECT_EQ(LabelFormAt(Text(LabelOf(i)) + u"x"), LabelOf(i).size()) << S(LabelOf(i));
        for (int j = 1; j < kKnownFieldEnd; ++j)
            if (i != j) {
                EXPECT_FALSE(LabelOf(j).starts_with(LabelOf(i))) << S(LabelOf(i)) << " " << S(LabelOf(j));
            }
    }
}

TEST(EiFieldTable, LabelForms) {
    struct Case {
        const char16_t* line;
        std::size_t label;
    };
    const Case cases[] = {
        {u"Funding details:Number: 1", 16}, {u"CAS registry number(s):7732-18-5", 23}, {u"Corr. author affiliation:X", 25},
        {u"ISBN-10:1", 8}, {u"Compilation and indexing terms, Copyright 2019 Elsevier Inc.", 0},
        {u"Copyright 2019, IEEE.Abstract type:Text", 0}, {u"<RECORD 1>", 0}, {u" Title:X", 0}, {u"2019: a year", 0},
        {u"Title", 0}, {u"A label far too long to be one of EI's own labels at all:x", 0},
        // Prose: a space after the colon, sentence punctuation, too many words, or no value.
        {u"The main contributions of this work are: a solver", 0}, {u"Note: see below", 0},
        {u"Results, in short:x", 0}, {u"One two three four five six:x", 0}, {u"Funding text:", 0},
        {u"Two  spaces:x", 0}, {u"Open access type:Green", 17},
        // A word that begins with a digit, or a value that begins with a slash, is prose;
        // the service's numbered labels are labels.
        {u"Molar ratio 1:2 gave the best yield.", 0}, {u"At 10:30 the reactor", 0}, {u"Available at https://x.org", 0},
        {u"Funding text 2:This work", 15}, {u"Funding text:x", 13}, {u"ISBN-13:9781", 8},
    };
    for (const Case& c : cases) EXPECT_EQ(LabelFormAt(c.line), c.label) << S(c.line);
}

TEST(EiExportReader, ReadsRecordsAsTheExportServiceWritesThem) {
    struct Case {
        const char* name;
        std::string text;
        Records records;
    };
    // Each expected list is in line order, and a value derived from another comes last:
    // "Publication date:Jan.-Feb. 2017" yields the date and then a publication year of 2017. When
    // the record has its own year of 2020, a date in 2019 adds nothing. In the same way "Source"
    // lands in kSourceTitle when the record has no "Source title", and stays in kSource when it
    // does.
    const Case cases[] = {
        {"a value loses the spaces around it",
         CrLfLines({"<RECORD 1>", "Title:Deep learning", "Authors: Li (1) "}), {{{kTitle, "Deep learning"}, {kAuthors, "Li (1)"}}}},
        {"a known label is known in any case and after spaces",
         CrLfLines({"<RECORD 1>", " Title:X", "author affiliation:Y", "ABSTRACT:Z"}),
         {{{kTitle, "X"}, {kAuthorAffiliation, "Y"}, {kAbstract, "Z"}}}},
        {"a field line out of table order is still taken",
         CrLfLines({"<RECORD 12>", "Accession number:1", "Authors:A", "Title:T"}),
         {{{kAccessionNumber, "1"}, {kAuthors, "A"}, {kTitle, "T"}}}},
        {"a field given twice keeps both values", CrLfLines({"<RECORD 1>", "Authors:A", "Authors:B"}),
         {{{kAuthors, "A"}, {kAuthors, "B"}}}},
        {"similar labels stay apart",
         CrLfLines({"<RECORD 1>", "Issue date:May", "E-ISSN:1", "Corr. author affiliation:X", "Source:S"}),
         {{{kIssueDate, "May"}, {kEIssn, "1"}, {kCorrAuthorAffiliation, "X"}, {kSourceTitle, "S"}}}},
        {"lines before the first record start make a record of their own",
         CrLfLines({"Title:Single", "<RECORD 1>", "Title:Kept"}), {{{kTitle, "Single"}}, {{kTitle, "Kept"}}}},
        {"a missing record line credits the fields to the record before",
         CrLfLines({"<RECORD 1>", "Title:A", "Publisher:P", "<RECORD 2>", "Title:B"}),
         {{{kTitle, "A"}, {kPublisher, "P"}}, {{kTitle, "B"}}}},
        {"a second accession number starts a record: downloads joined without their start lines",
         CrLfLines({"Accession number:1", "Title:A", "Accession number:2", "Title:B"}),
         {{{kAccessionNumber, "1"}, {kTitle, "A"}}, {{kAccessionNumber, "2"}, {kTitle, "B"}}}},
        {"a record start with no field makes no record", CrLfLines({"<RECORD 1>", "<RECORD 2>", "Title:B", "<RECORD 3>"}),
         {{{kTitle, "B"}}}},
        {"text after the last CR LF is a last line", "<RECORD 1>\r\nTitle:End", {{{kTitle, "End"}}}},
        {"a lone CR stays inside the value", "<RECORD 1>\r\nTitle:a\rb\nc\r\n", {{{kTitle, "a\rb\nc"}}}},
        {"a file without CR LF is cut at LF", "<RECORD 1>\nTitle:A\nAuthors:B\n", {{{kTitle, "A"}, {kAuthors, "B"}}}},
        {"a file with CR alone is cut at CR", "<RECORD 1>\rTitle:A\rAuthors:B\r\r<RECORD 2>\rTitle:C",
         {{{kTitle, "A"}, {kAuthors, "B"}}, {{kTitle, "C"}}}},
        {"a file with both line ends is cut at a lone LF before a record, a label or a line end",
         "<RECORD 1>\r\nTitle:A\r\n<RECORD 2>\nTitle:B\nAbstract:first\nsecond\n\n<RECORD 3>\r\nTitle:C\n",
         {{{kTitle, "A"}}, {{kTitle, "B"}, {kAbstract, "first\nsecond"}}, {{kTitle, "C"}}}},
        {"a lone LF before a label's likeness stays in the value",
         "<RECORD 1>\r\nAbstract:a\nTitles:\nTitl\r\n", {{{kAbstract, "a\nTitles:\nTitl"}}}},
        {"a byte-order mark at the start of a line is dropped (two exports joined)",
         "<RECORD 1>\r\nTitle:A\r\n\xEF\xBB\xBF<RECORD 1>\r\nTitle:B\r\n", {{{kTitle, "A"}}, {{kTitle, "B"}}}},
        {"references are decoded, a malformed one stays",
         CrLfLines({"<RECORD 1>", "Authors:O&die;zsu, M.; Micha&lstrok;; &Lstrok;ukasz", "Title:&#x03D0 &2158; R&D &amp; &ell;"}),
         {{{kAuthors, "Özsu, M.; Michał; Łukasz"}, {kTitle, "&#x03D0 &2158; R&D & ℓ"}}}},
        {"a label glued onto the copyright line is a line of its own",
         CrLfLines({"<RECORD 1>", "Title:T", "Compilation and indexing terms, Copyright 2014 Elsevier Inc.Patent issue date:June 12, 2019"}),
         {{{kTitle, "T"}, {kFirstUnknownField, "June 12, 2019"}}}},
        {"Inspec's labels fill the Compendex fields a record lacks",
         CrLfLines({"<RECORD 1>", "Inspec controlled terms:a - b", "Inspec classification codes:B1", "Source:Conf",
                    "Publication date:Jan.-Feb. 2017"}),
         {{{kControlledTerms, "a - b"}, {kClassificationCode, "B1"}, {kSourceTitle, "Conf"},
           {kPublicationDate, "Jan.-Feb. 2017"}, {kPublicationYear, "2017"}}}},
        {"a record with both keeps each in its own field",
         CrLfLines({"<RECORD 1>", "Source title:Journal", "Source:Conference", "NTIS controlled terms:x",
                    "Controlled terms:y", "Publication year:2020", "Publication date:15 Oct. 2019"}),
         {{{kSourceTitle, "Journal"}, {kSource, "Conference"}, {kNtisControlledTerms, "x"}, {kControlledTerms, "y"},
           {kPublicationYear, "2020"}, {kPublicationDate, "15 Oct. 2019"}}}},
    };
    // Whole vectors are compared, so an extra record, an extra field or a changed order fails as
    // well as a wrong value.
    for (const Case& c : cases) EXPECT_EQ(ReadLines(c.text), c.records) << c.name;
}

// The running text of an abstract keeps its colons: a line after its first
// begins a field only with a label of the table.
TEST(EiExportReader, AnAbstractsProseIsNeverAField) {
    struct Case {
        std::string line;  // after «Abstract:First.»
        std::string abstract;
        Records::value_type::value_type next;  // the field the line after it gives
    };
    const Case cases[] = {
        {"Molar ratio 1:2 gave the best yield.", "First.\nMolar ratio 1:2 gave the best yield.", {kNumberOfReferences, "5"}},
        {"At 10:30 the reactor stopped.", "First.\nAt 10:30 the reactor stopped.", {kNumberOfReferences, "5"}},
        {"The data: see https://example.org at once.", "First.\nThe data: see https://example.org at once.", {kNumberOfReferences, "5"}},
        {"Nd:YAG lasers are used.", "First.\nNd:YAG lasers are used.", {kNumberOfReferences, "5"}},
        {"Results:a faster weld.", "First.\nResults:a faster weld.", {kNumberOfReferences, "5"}},
        {"Funding details:NSFC", "First.", {kFundingDetails, "NSFC"}},
        {"Controlled terms:A - B", "First.", {kControlledTerms, "A - B"}},
    };
    for (const Case& c : cases) {
        Records records = ReadLines(CrLfLines({"<RECORD 1>", "Abstract:First.", c.line, "Number of references:5"}));
        ASSERT_EQ(records.size(), 1u) << c.line;
        EXPECT_EQ(records[0][0], (std::pair<int, std::string>{kAbstract, c.abstract})) << c.line;
        ASSERT_GE(records[0].size(), 2u) << c.line;
        EXPECT_EQ(records[0][1], c.next) << c.line;
    }
    // The service's numbered funding texts end an abstract too, as fields of their own.
    EiExportReader::Outcome outcome;
    Records records = ReadLines(CrLfLines({"<RECORD 1>", "Abstract:First.", "Funding text 1:This work was funded."}), &outcome);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (Records::value_type{{kAbstract, "First."}, {kFirstUnknownField, "This work was funded."}}));
    EXPECT_EQ(S(outcome.HeaderOf(kFirstUnknownField)), "Funding text 1");
}

TEST(EiExportReader, UnknownLabelsAreFieldsOfTheirOwn) {
    EiExportReader::Outcome outcome;
    Records records = ReadLines(CrLfLines({"<RECORD 1>", "Grant details:NSFC 1", "Title:T", "<RECORD 2>",
                                           "Open access colour:Green", "Grant details:NSFC 2"}),
                                &outcome);
    EXPECT_EQ(records, (Records{{{kFirstUnknownField, "NSFC 1"}, {kTitle, "T"}},
                                {{kFirstUnknownField + 1, "Green"}, {kFirstUnknownField, "NSFC 2"}}}));
    EXPECT_EQ(S(outcome.HeaderOf(kFirstUnknownField)), "Grant details");
    EXPECT_EQ(S(outcome.HeaderOf(kFirstUnknownField + 1)), "Open access colour");
    EXPECT_EQ(S(outcome.HeaderOf(kCorrAuthorAffiliation)), "Corr. author affiliation");
}

// A mixed basket of Compendex and Inspec records and a single-record download.
TEST(EiExportReader, RealExportsReadWhole) {
    using testing::kCompendexArticle, testing::kInspecConferenceArticle, testing::kCompendexProceedings;
    TestFolder folder;
    folder.Write("basket.txt", testing::Basket({&kCompendexArticle, &kInspecConferenceArticle}));
    folder.Write("single.txt", testing::SingleRecord(kCompendexProceedings));
    EiExportReader::Outcome outcome;
    Records records = ReadFolder(folder, testing::Utf8Codec(), &outcome);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(outcome.emptyRecords, 0);
    EXPECT_EQ(ValueOf(records[0], kTitle), "Deep learning for Łukasiewicz logic<inf>2</inf>");
    EXPECT_EQ(ValueOf(records[0], kAuthors), "Li, Ming (1); Michał (3); Hu, Lei (2)");
    EXPECT_EQ(ValueOf(records[0], kFundingDetails), "Number: 61772456, Acronym: NSFC");
    EXPECT_EQ(ValueOf(records[1], kPublicationYear), "2021");
    EXPECT_EQ(ValueOf(records[1], kSourceTitle), "2021 International Conference on Field-Programmable Technology (ICFPT)");
    EXPECT_EQ(ValueOf(records[1], kControlledTerms), "field programmable gate arrays - graph theory - neural nets");
    EXPECT_EQ(ValueOf(records[1], kClassificationCode), "B1265B Logic circuits - C5210B Computer-aided logic design");
    EXPECT_EQ(ValueOf(records[1], kTitle), "Graph neural networks on FPGAs & GPUs");
    EXPECT_EQ(ValueOf(records[1], kTreatment), "Practical (P); Experimental (X)");
    EXPECT_EQ(ValueOf(records[2], kEditors), "Zhao, Xiaoyu (1); Sun, Hao");
    EXPECT_EQ(ValueOf(records[2], kPageCount), "312");
    EXPECT_EQ(S(outcome.HeaderOf(kFirstUnknownField)), "Patent issue date");
    EXPECT_EQ(ValueOf(records[2], kFirstUnknownField), "June 12, 2019");
}

// The end of a file ends its last record. "Authors:own" stands before the first record start of
// b.TXT and becomes a record of its own, where joined text would have added it to A3.
TEST(EiExportReader, RecordsDoNotRunOnAcrossFiles) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A1", "<RECORD 2>", "<RECORD 3>", "Title:A3"}));
    folder.Write("b.TXT", CrLfLines({"Authors:own", "<RECORD 1>", "Title:B1", "<RECORD 2>", "Title:B2"}));
    folder.Write("c.txt.bak", CrLfLines({"<RECORD 1>", "Title:ignored"}));
    Collected got;
    auto outcome = EiExportReader::Read(folder.Path(), testing::Utf8Codec(), got.Sink());
    EXPECT_FALSE(outcome.failure);
    // The five are A1, A3, own, B1 and B2. "<RECORD 2>" in a.txt is followed at once by "<RECORD
    // 3>", so it counts under emptyRecords and not here.
    EXPECT_EQ(outcome.Records(), 5);
    EXPECT_EQ(outcome.emptyRecords, 1);
    EXPECT_EQ(got.records, (Records{{{kTitle, "A1"}}, {{kTitle, "A3"}}, {{kAuthors, "own"}}, {{kTitle, "B1"}}, {{kTitle, "B2"}}}));
    // File names come without their folder and in name order. The extension matches in any case,
    // while "c.txt.bak" ends in .bak and is passed over.
    EXPECT_EQ(got.files, (std::vector<std::string>{"a.txt", "a.txt", "b.TXT", "b.TXT", "b.TXT"}));
}

// Every line of an export is kept somewhere: a line that is no field goes on
// the value before it, and what belongs to no record is counted.
TEST(EiExportReader, NoLineIsLost) {
    struct Case {
        const char* name;
        std::string text;
        Records records;
        long long repeated = 0, leftOut = 0;
    };
    const Case cases[] = {
        {"an abstract's second line", CrLfLines({"<RECORD 1>", "Abstract:first line.", "second line lower.", "Title:T"}),
         {{{kAbstract, "first line.\nsecond line lower."}, {kTitle, "T"}}}},
        {"a label too long to be one is a line of the value before it",
         CrLfLines({"<RECORD 1>", "Abstract:x", "A label far too long to be one of EI's own labels at all:y"}),
         {{{kAbstract, "x\nA label far too long to be one of EI's own labels at all:y"}}}},
        {"lines go on the value before them, references decoded, spaces around them dropped",
         CrLfLines({"<RECORD 1>", "Title:a", "  b &amp; c  ", "", "d"}), {{{kTitle, "a\nb & c\nd"}}}},
        {"a field given twice keeps both", CrLfLines({"<RECORD 1>", "Title:A", "Publisher:P", "Title:B"}),
         {{{kTitle, "A"}, {kPublisher, "P"}, {kTitle, "B"}}}, 1},
        {"a label glued after the value's digits starts its field (the older form)",
         CrLfLines({"<RECORD 1>", "Accession number:20225000228978Title:Study on X", "Volume:12Issue:3"}),
         {{{kAccessionNumber, "20225000228978"}, {kTitle, "Study on X"}, {kVolume, "12"}, {kIssue, "3"}}}},
        {"the rest of a record start's line is a line of its own", CrLfLines({"<RECORD 1> Abstract:x", "<RECORD 2>Title:y"}),
         {{{kAbstract, "x"}}, {{kTitle, "y"}}}},
        {"the copyright line is EI's, no value's",
         CrLfLines({"<RECORD 1>", "Database:Compendex", "Compilation and indexing terms, Copyright 2019 Elsevier Inc.",
                    "<RECORD 2>", "Database:Inspec", "Copyright 2022, The Institution of Engineering and Technology"}),
         {{{kDatabase, "Compendex"}}, {{kDatabase, "Inspec"}}}},
        {"lines before any field belong to no record", CrLfLines({"EI export of 3 May", "<RECORD 1>", "stray", "Title:T"}),
         {{{kTitle, "T"}}}, 0, 2},
        {"prose with a colon stays in its value",
         CrLfLines({"<RECORD 1>", "Abstract:We study X.", "The main contributions of this work are: a faster solver.",
                    "Title:T"}),
         {{{kAbstract, "We study X.\nThe main contributions of this work are: a faster solver."}, {kTitle, "T"}}}},
        {"the line after an empty field is its value",
         CrLfLines({"<RECORD 1>", "Publisher:Elsevier", "Abstract:", "", "The abstract.", "Its second line.", "DOI:10.1/x"}),
         {{{kPublisher, "Elsevier"}, {kAbstract, "The abstract.\nIts second line."}, {kDoi, "10.1/x"}}}},
        {"an empty field with nothing after it is no value",
         CrLfLines({"<RECORD 1>", "Title:T", "Abstract:", "<RECORD 2>", "stray"}), {{{kTitle, "T"}}}, 0, 1},
        {"the older form glues the title on after a space, or after the mark of a file in press",
         CrLfLines({"<RECORD 1>", "Accession number:20180900459121 Article in PressTitle:Early results",
                    "<RECORD 2>", "Accession number: 20225000228979Title:Study on X", "<RECORD 3>",
                    "Accession number:20225000228980 Title:Study on Y"}),
         {{{kAccessionNumber, "20180900459121"}, {kTitle, "Early results"}},
          {{kAccessionNumber, "20225000228979"}, {kTitle, "Study on X"}},
          {{kAccessionNumber, "20225000228980"}, {kTitle, "Study on Y"}}}},
        {"digits, a space and a label with a space after its colon stay one value",
         CrLfLines({"<RECORD 1>", "Abstract:2019 Source: a report"}), {{{kAbstract, "2019 Source: a report"}}}},
    };
    for (const Case& c : cases) {
        EiExportReader::Outcome outcome;
        EXPECT_EQ(ReadLines(c.text, &outcome), c.records) << c.name;
        EXPECT_EQ(outcome.repeatedFields, c.repeated) << c.name;
        long long leftOut = 0;
        for (const FileCount& file : outcome.linesLeftOut) leftOut += file.count;
        EXPECT_EQ(leftOut, c.leftOut) << c.name;
    }
}

// The older download form (before 2014), read whole: its title glued onto
// the accession number, its corresponding authors over several lines.
TEST(EiExportReader, TheOlderDownloadFormReadsWhole) {
    TestFolder folder;
    folder.Write("old.txt", testing::Basket({&testing::kOlderFormArticle, &testing::kOlderFormArticle}, 1));
    EiExportReader::Outcome outcome;
    Records records = ReadFolder(folder, testing::Utf8Codec(), &outcome);
    ASSERT_EQ(records.size(), 1u);  // the same paper twice: once
    EXPECT_EQ(ValueOf(records[0], kAccessionNumber), "20191506758341");
    EXPECT_EQ(ValueOf(records[0], kTitle), "Deep learning for Łukasiewicz logic<inf>2</inf>");
    // A space stands between the two authors here, not the line feed that a continued title or
    // abstract keeps.
    EXPECT_EQ(ValueOf(records[0], kCorrespondingAuthor), "Li, Ming (li61@zju.edu.cn) Hu, Lei (hu12@tsinghua.edu.cn)");
    EXPECT_EQ(ValueOf(records[0], kSourceTitle), "Neurocomputing");
    // The record that was dropped must show up in the outcome, otherwise the single record above
    // could also mean that the second one was never read.
    ASSERT_EQ(outcome.duplicates.size(), 1u);
    EXPECT_TRUE(outcome.linesLeftOut.empty());
}

// Inspec's IPC code runs on into the copyright text without a line end.
TEST(EiExportReader, AValueEndsWhereCopyrightTextGluedOnBegins) {
    TestFolder folder;
    folder.Write("inspec.txt", testing::Basket({&testing::kInspecWithIpcCode, &testing::kInspecConferenceArticle}));
    Records records = ReadFolder(folder);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(ValueOf(records[0], kIpcCode), "G06N3/08; G06T7/11");
    EXPECT_EQ(ValueOf(records[0], kDatabase), "Inspec");
    const std::pair<const char*, const char*> cases[] = {
        {"IPC Code:A01Compilation and indexing terms, Copyright 2019 Elsevier Inc.", "A01"},
        {"IPC Code:G06N3/08Copyright 2018, The Institution of Engineering and Technology ", "G06N3/08"},
        {"Title:77&nbsp;K\xC2\xA0", "77\u00A0K"},
        {"Abstract:We agree. Copyright 2018, The Institution of Engineering and Technology", "We agree. Copyright 2018, "
                                                                                             "The Institution of Engineering and Technology"},
        {"Publisher:Elsevier Inc.", "Elsevier Inc."},
    };
    for (const auto& [line, value] : cases) {
        Records one = ReadLines(CrLfLines({"<RECORD 1>", line}));
        ASSERT_EQ(one.size(), 1u) << line;
        EXPECT_EQ(one[0][0].second, value) << line;
    }
}

// Accession numbers are compared as written, spaces around them aside.
TEST(EiExportReader, DuplicatesAreTheSameAccessionNumberAsWritten) {
    // The number beside each list is how many records are left. "0012345" and "12345" are both
    // kept because they are compared as text and not as numbers. The pair with one hash must be
    // kept too, so a match of hashes has to be confirmed on the text itself before a record is
    // dropped.
    const std::pair<std::vector<std::string>, std::size_t> cases[] = {
        {{"0012345", "12345"}, 2},
        {{"PB200512", "PB00榖䀠燲盿"}, 2},  // the same 63-bit hash once
        {{"20191506758341", " 20191506758341 "}, 1},
        {{"1", "2", "1"}, 2},
    };
    for (const auto& [numbers, kept] : cases) {
        std::string text;
        // One record per number, all in one text, so the repeats meet within a single read. Each
        // list has at least two numbers, which the failure message needs for numbers[1].
        for (const std::string& number : numbers) text += CrLfLines({"<RECORD 1>", "Accession number:" + number});
        EXPECT_EQ(ReadLines(text).size(), kept) << numbers[1];
    }
}

// Accession numbers are remembered for the whole read, not per file, and the first record with a
// number is the one kept. Records without a number are not compared with each other, so "no
// number" comes through from both files.
TEST(EiExportReader, EachAccessionNumberOnceAcrossFiles) {
    TestFolder folder;
    folder.Write("export-1.txt", CrLfLines({"<RECORD 1>", "Accession number:1", "<RECORD 2>", "Accession number:2",
                                            "<RECORD 3>", "Title:no number"}));
    folder.Write("export-2.txt", CrLfLines({"<RECORD 1>", "Accession number: 2", "<RECORD 2>", "Accession number:3",
                                            "<RECORD 3>", "Accession number:3", "<RECORD 4>", "Title:no number"}));
    EiExportReader::Outcome outcome;
    Records records = ReadFolder(folder, testing::Utf8Codec(), &outcome);
    EXPECT_EQ(records, (Records{{{kAccessionNumber, "1"}}, {{kAccessionNumber, "2"}}, {{kTitle, "no number"}},
                                {{kAccessionNumber, "3"}}, {{kTitle, "no number"}}}));
    ASSERT_EQ(outcome.duplicates.size(), 1u);
    EXPECT_EQ(outcome.duplicates[0].file, fs::canonical(folder.Path()) / "export-2.txt");
    // The repeat is charged to the file it stands in, not to the one that had the number first. In
    // export-2.txt that is " 2", already seen in export-1.txt, and the second "3", seen in the
    // same file.
    EXPECT_EQ(outcome.duplicates[0].count, 2);
}

TEST(EiExportReader, EmptyFolderGivesNothing) {
    TestFolder folder;
    EiExportReader::Outcome outcome;
    EXPECT_TRUE(ReadFolder(folder, testing::Utf8Codec(), &outcome).empty());
    EXPECT_EQ(outcome.Records(), 0);
}

TEST(EiExportReader, ByteOrderMarkMeansUtf8AndIsDropped) {
    TestFolder folder;
    folder.Write("a.txt", "\xEF\xBB\xBF" + CrLfLines({"<RECORD 1>", "Title:Caf\xC3\xA9"}));
    Error error;
    // The codec passed in is GBK, in which C3 A9 would not read as an accented e. The expected
    // "Café" therefore shows that the mark outranked even a named code page.
    EXPECT_EQ(ReadFolder(folder, *AnsiCodec::Named("GBK", error)), (Records{{{kTitle, "Café"}}}));
}

// Without a byte-order mark, each file's bytes decide among UTF-8 (an
// editor that saves UTF-8 writes no mark), windows-1252 and the locale's
// code page, judged as a whole: GBK whose bytes happen to be valid UTF-8
// stays GBK, and UTF-8 with one stray byte stays UTF-8.
TEST(EiExportReader, EachFileIsJudgedByWhatItsTextLooksLike) {
    AnsiCodec gbk = AnsiCodec::ForCodeset("GBK");
    TestFolder folder;
    folder.Write("ascii.txt", CrLfLines({"<RECORD 1>", "Title:Caf&eacute; &#20013;"}));  // as EI writes its exports
    folder.Write("gbk.txt", gbk.Encode(T(CrLfLines({"<RECORD 1>", "Title:基于深度学习"}))));
    folder.Write("gbk-valid-as-utf8.txt", gbk.Encode(T(CrLfLines({"<RECORD 1>", "Title:谢谢 郑 袁 叶"}))));
    folder.Write("saved-as-utf8.txt", CrLfLines({"<RECORD 1>", "Title:基于深度学习"}));
    folder.Write("utf8-stray-byte.txt", CrLfLines({"<RECORD 1>", "Authors:M\xC3\xBCller; Universit\xC3\xA9 caf\xE9 x"}));
    const fs::path top = fs::canonical(folder.Path());
    for (std::size_t block : {std::size_t{3}, std::size_t{1} << 20}) {
        EiExportReader::Options options;
        options.blockBytes = block;
        EiExportReader::Outcome outcome;
        EXPECT_EQ(ReadFolder(folder, gbk, &outcome, options),
                  (Records{{{kTitle, "Café 中"}}, {{kTitle, "谢谢 郑 袁 叶"}}, {{kTitle, "基于深度学习"}},
                           {{kTitle, "基于深度学习"}}, {{kAuthors, "Müller; Université caf\uFFFD x"}}}));
        using Kind = CodePageNote::Kind;
        EXPECT_EQ(outcome.codePages, (std::vector<CodePageNote>{{top / "saved-as-utf8.txt", Kind::kOther, "UTF-8", ""},
                                                                {top / "utf8-stray-byte.txt", Kind::kOther, "UTF-8", ""}}));
        ASSERT_EQ(outcome.undecodable.size(), 1u);
        EXPECT_EQ(outcome.undecodable[0].file, top / "utf8-stray-byte.txt");
        EXPECT_EQ(outcome.undecodable[0].characters, 1);
    }
}

// A code page the user names is taken for every file without a byte-order
// mark, whatever its bytes look like; a mark still names its own form.
// The service's own ISO-8859-1, a GBK export whose only Chinese is a short
// name, Big5 under a GBK locale and a file joined from a GBK and a UTF-8
// export: each read right, or named, in every locale; the end message says
// which code page each was read in where the user should know.
TEST(EiExportReader, ExportsInTheServicesCodePageAndJoinedOnesReadRight) {
    Error error;
    auto in = [&](const char* codePage, const std::string& utf8) { return AnsiCodec::Named(codePage, error)->Encode(T(utf8)); };
    const std::string latin1 = "Author affiliation:São Paulo; Straße 5, München; Montréal\r\nAuthors:Müller, J.\r\n"
                               "Title:At 25 °C, 5 µm thick\r\n";
    const std::string gbkPart = CrLfLines({"<RECORD 1>", "Title:基于深度学习的图像分割", "<RECORD 2>", "Title:Y"});
    const std::string utf8Part = CrLfLines({"<RECORD 1>", "Authors:Müller und Straße", "<RECORD 2>", "Title:Zürich"});
    TestFolder folder;
    folder.Write("a-latin1.txt", "<RECORD 1>\r\n" + in("windows-1252", latin1));
    folder.Write("b-name.txt", in("GBK", CrLfLines({"<RECORD 1>", "Authors:陆伟 (1); Li, Ming (2)", "Title:镁 alloys"})));
    folder.Write("c-big5.txt", in("Big5", CrLfLines({"<RECORD 1>", "Title:國立臺灣大學電機工程學系的研究報告"})));
    folder.Write("d-joined.txt", in("GBK", gbkPart) + utf8Part);
    const fs::path top = fs::canonical(folder.Path());
    using Kind = CodePageNote::Kind;
    for (const char* locale : {"GBK", "ANSI_X3.4-1968", "UTF-8"})
        for (std::size_t block : {std::size_t{3}, std::size_t{1} << 20}) {
            const bool gbk = std::string(locale) == "GBK";
            EiExportReader::Options options;
            options.blockBytes = block;
            EiExportReader::Outcome outcome;
            Records records = ReadFolder(folder, AnsiCodec::ForCodeset(locale), &outcome, options);
            const std::string what = std::string(locale) + ", blocks of " + std::to_string(block);
            ASSERT_EQ(records.size(), 7u) << what;
            EXPECT_EQ(ValueOf(records[0], kAuthorAffiliation), "São Paulo; Straße 5, München; Montréal") << what;
            EXPECT_EQ(ValueOf(records[0], kAuthors), "Müller, J.") << what;
            EXPECT_EQ(ValueOf(records[0], kTitle), "At 25 °C, 5 µm thick") << what;
            if (!gbk) {
                EXPECT_EQ(outcome.codePages.front(), (CodePageNote{top / "a-latin1.txt", Kind::kOther, "windows-1252", ""}));
                continue;
            }
            EXPECT_EQ(ValueOf(records[1], kAuthors), "陆伟 (1); Li, Ming (2)") << what;
            EXPECT_EQ(ValueOf(records[1], kTitle), "镁 alloys") << what;
            EXPECT_EQ(ValueOf(records[3], kTitle), "基于深度学习的图像分割") << what;
            EXPECT_EQ(ValueOf(records[5], kAuthors), "Müller und Straße") << what;
            EXPECT_EQ(ValueOf(records[6], kTitle), "Zürich") << what;
            EXPECT_EQ(outcome.codePages,
                      (std::vector<CodePageNote>{{top / "a-latin1.txt", Kind::kOther, "windows-1252", ""},
                                                 {top / "c-big5.txt", Kind::kUnlikely, "GBK", ""},
                                                 {top / "d-joined.txt", Kind::kMixed, "GBK", "UTF-8"}}))
                << what;
            ExportResult result = ResultOf(outcome);
            std::string end = EndMessage(result, Language::kChinese);
            EXPECT_NE(end.find("以下文件以windows-1252编码保存，已按windows-1252读取：\n" + PathText(top / "a-latin1.txt")),
                      std::string::npos) << end;
            EXPECT_NE(end.find(PathText(top / "c-big5.txt") + " 按GBK或其他试过的编码读取都不像正常的文字"), std::string::npos);
            EXPECT_NE(end.find(PathText(top / "d-joined.txt") + " 由以不同编码（GBK 和 UTF-8）保存的几部分拼接而成"),
                      std::string::npos);
            EXPECT_EQ(end.find("--encoding"), std::string::npos);
            result.encodingOption = true;
            EXPECT_NE(EndMessage(result).find("as likely text in GBK or in any other encoding tried, so it may be saved in "
                                              "another one, such as Big5 or Shift_JIS: save it as UTF-8 and convert again. "
                                              "Or name its encoding with --encoding."),
                      std::string::npos);
        }
}

// A verdict by a few characters' worth of evidence names the file, the code
// page chosen, and for the tool the --encoding that would read it otherwise.
TEST(EiExportReader, ACloseVerdictIsTold) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:5 \xC2\xB1 2 mm"}));  // UTF-8's «±», GBK's «卤»
    EiExportReader::Outcome outcome;
    ReadFolder(folder, AnsiCodec::ForCodeset("GBK"), &outcome);
    const fs::path file = fs::canonical(folder.Path()) / "a.txt";
    ASSERT_EQ(outcome.codePages, (std::vector<CodePageNote>{{file, CodePageNote::Kind::kClose, "UTF-8", "GBK"}}));
    ExportResult result = ResultOf(outcome);
    result.encodingOption = true;
    EXPECT_NE(EndMessage(result).find(PathText(file) + " was read as UTF-8, but it reads almost as well as GBK: if some of "
                                      "its accented or Chinese characters look wrong, save it as UTF-8 and convert "
                                      "again. Or convert again with --encoding GBK."),
              std::string::npos);
}

TEST(EiExportReader, ANamedCodePageWinsOverEveryGuess) {
    Error error;
    auto named = [&](const char* name) { return *AnsiCodec::Named(name, error); };
    auto wide = [](std::u16string_view text, bool bigEndian) {
        std::string bytes;
        for (char16_t c : text) {
            auto high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    const std::u16string text = u"<RECORD 1>\r\nTitle:Tanaka 中\r\nAuthors:Tanaka, Hiroshi (1)\r\nAccession number:7\r\n";
    struct Case {
        const char* what;
        AnsiCodec codec;
        std::string bytes;
        Fields fields;
    };
    const Case cases[] = {
        {"GBK that is valid UTF-8, named GBK", named("GBK"), named("GBK").Encode(T("<RECORD 1>\r\nTitle:谢谢\r\n")),
         {{kTitle, "谢谢"}}},
        {"UTF-8, named GBK", named("GBK"), "<RECORD 1>\r\nTitle:\xE8\xB0\xA2\r\n", {{kTitle, "璋\uFFFD"}}},
        {"a UTF-8 mark, named GBK", named("GBK"), "\xEF\xBB\xBF<RECORD 1>\r\nTitle:\xE8\xB0\xA2\r\n", {{kTitle, "谢"}}},
        {"Big5 that is valid UTF-8, named Big5", named("Big5"), "<RECORD 1>\r\nTitle:\xC2\xA7 \xAC\xE3\xA8\x73\r\n",
         {{kTitle, "禮 研究"}}},
        {"GB18030 four-byte sequences", named("GB18030"), named("GB18030").Encode(T("<RECORD 1>\r\nAuthors:Łukasz, Dvořák\r\n")),
         {{kAuthors, "Łukasz, Dvořák"}}},
        {"UTF-16LE without a mark, named", named("UTF-16LE"), wide(text, false),
         {{kTitle, "Tanaka 中"}, {kAuthors, "Tanaka, Hiroshi (1)"}, {kAccessionNumber, "7"}}},
        {"UTF-16BE without a mark, named", named("UTF-16BE"), wide(text, true),
         {{kTitle, "Tanaka 中"}, {kAuthors, "Tanaka, Hiroshi (1)"}, {kAccessionNumber, "7"}}},
        {"UTF-16LE with its mark, named UTF-16BE", named("UTF-16BE"), "\xFF\xFE" + wide(text, false),
         {{kTitle, "Tanaka 中"}, {kAuthors, "Tanaka, Hiroshi (1)"}, {kAccessionNumber, "7"}}},
        {"UTF-16BE with its mark, named GBK", named("GBK"), "\xFE\xFF" + wide(text, true),
         {{kTitle, "Tanaka 中"}, {kAuthors, "Tanaka, Hiroshi (1)"}, {kAccessionNumber, "7"}}},
        // Not named: the NUL bytes beside the ASCII tell UTF-16 saved without a mark.
        {"UTF-16LE without a mark, in the locale's code page", AnsiCodec::ForCodeset("GBK"), wide(text, false),
         {{kTitle, "Tanaka 中"}, {kAuthors, "Tanaka, Hiroshi (1)"}, {kAccessionNumber, "7"}}},
        {"UTF-16BE without a mark, in the locale's code page", AnsiCodec::ForCodeset("UTF-8"), wide(text, true),
         {{kTitle, "Tanaka 中"}, {kAuthors, "Tanaka, Hiroshi (1)"}, {kAccessionNumber, "7"}}},
    };
    for (const Case& c : cases) {
        for (std::size_t block : {std::size_t{5}, std::size_t{1} << 20}) {
            TestFolder folder;
            folder.Write("a.txt", c.bytes);
            EiExportReader::Options options;
            options.blockBytes = block;
            EiExportReader::Outcome outcome;
            EXPECT_EQ(ReadFolder(folder, c.codec, &outcome, options), Records{c.fields}) << c.what << ", blocks of " << block;
            EXPECT_TRUE(outcome.codePages.empty()) << c.what;
        }
    }
}

// A character, a CR LF or a lone LF cut by the end of a block reads as in one piece.
TEST(EiExportReader, BlockEndsCutNothing) {
    Error error;
    const AnsiCodec codecs[] = {testing::Utf8Codec(), *AnsiCodec::Named("GBK", error)};
    // The folder is read with default options below, so the block end falls near the tail only
    // while the default block is this size. A change to that default needs a change here.
    constexpr std::size_t kBlock = 1 << 20;
    for (const AnsiCodec& codec : codecs) {
        std::string tail = codec.Encode(T("中é\r\nTitle:T\nAuthors:x\r\n<RECORD>\r\nTitle:Z"));
        // The tail starts 6 bytes before the block end at shift 0 and 5 bytes after it at shift
        // 11. In UTF-8 its first characters take 3 and 2 bytes, so shift 0 cuts between CR and LF,
        // and shift 4 leaves two bytes of the first character in the block. In GBK both characters
        // take 2 bytes, and the cut between CR and LF comes at shift 1.
        for (std::size_t shift = 0; shift < 12; ++shift) {
            std::string head = "<RECORD 1>\r\nAbstract:";
            std::string bytes = head + std::string(kBlock - head.size() - 6 + shift, 'a') + tail;
            TestFolder folder;
            folder.Write("a.txt", bytes);
            EiExportReader::Outcome outcome;
            // The same bytes, decoded in one go and read as text, give the expected records, so no
            // list has to be written out for each shift.
            EXPECT_EQ(ReadFolder(folder, codec, &outcome), ReadLines(S(codec.Decode(bytes))))
                << codec.Name() << " shift " << shift;
            EXPECT_TRUE(outcome.undecodable.empty());
            // "<RECORD>" without a number starts a record as well. The lone LF before "Authors:"
            // ends a line, because a label follows it.
            EXPECT_EQ(outcome.Records(), 2);
        }
    }
}

// Whatever the block size, a file reads as its whole text does.
TEST(EiExportReader, AnyBlockSizeReadsAsTheWholeText) {
    Error error;
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;  // as UTF-8
        AnsiCodec codec;
    };
    // An empty text means the bytes are already the UTF-8 text to compare with. It is spelled out
    // where decoding changes something: E4 B8 before a CR is one cut-off character and gives one
    // U+FFFD, not two, and F0 9F 98 likewise gives one for its three bytes.
    const Case cases[] = {
        {"mixed line ends", "<RECORD 1>\r\nTitle:中文 é\r\n<RECORD 2>\nTitle:B\nAbstract:first\nsecond\n\n<RECORD 3>\r\nAuthors:C\r",
         "", testing::Utf8Codec()},
        {"lone LF before the likeness of a label", "<RECORD 1>\r\nAbstract:a\nTitl\nTitles\nTitle:x\r\n", "", testing::Utf8Codec()},
        {"LF only", "<RECORD 1>\nTitle:A\nAuthors:B\n\n<RECORD 2>\nTitle:\xC3\xA9\xE4\xB8\xAD", "", testing::Utf8Codec()},
        {"CR only", "<RECORD 1>\rTitle:A\rAuthors:B\r\r<RECORD 2>\rTitle:\xC3\xA9", "", testing::Utf8Codec()},
        {"invalid bytes", "<RECORD 1>\r\nTitle:a\xE4\xB8\r\nAuthors:\xF0\x9F\x98\r\n",
         "<RECORD 1>\r\nTitle:a\uFFFD\r\nAuthors:\uFFFD\r\n", testing::Utf8Codec()},
        {"GBK", "<RECORD 1>\r\nTitle:\xD6\xD0\xCE\xC4\r\nAuthors:\xA6\xC1\r\n", "<RECORD 1>\r\nTitle:中文\r\nAuthors:α\r\n",
         *AnsiCodec::Named("GBK", error)},
        {"UTF-8 mark", "\xEF\xBB\xBF<RECORD 1>\r\nTitle:\xC3\xA9\r\n", "<RECORD 1>\r\nTitle:é\r\n",
         *AnsiCodec::Named("GBK", error)},
        {"references, one after a lone LF", "<RECORD 1>\r\nTitle:Caf&eacute; &amp; b&#233;\r\nAbstract:x&lt;y\nthen &gt; z\r\n",
         "<RECORD 1>\r\nTitle:Café & bé\r\nAbstract:x<y\nthen > z\r\n", testing::Utf8Codec()},
    };
    for (const Case& c : cases) {
        Records whole = ReadLines(c.text.empty() ? c.bytes : c.text);
        // Without this, a case whose reference read gave nothing would pass by comparing empty
        // with empty.
        ASSERT_FALSE(whole.empty()) << c.name;
        // With blocks of 1 byte, each CR LF, label, reference, byte-order mark and multi-byte
        // character in the cases is split. The odd sizes move the cuts to other places, and 64
        // leaves the shorter lines whole.
        for (std::size_t block : {1, 2, 3, 5, 7, 64}) {
            TestFolder folder;
            folder.Write("a.txt", c.bytes);
            EiExportReader::Options options;
            options.blockBytes = block;
            EXPECT_EQ(ReadFolder(folder, c.codec, nullptr, options), whole) << c.name << ", blocks of " << block;
        }
    }
}

TEST(EiExportReader, LineEndsAreDecidedByTheWholeFile) {
    constexpr std::size_t kBlock = 1 << 20;
    TestFolder folder;
    // LF line ends in the first block; a CR LF only in the next makes the file a CR LF file.
    folder.Write("a.txt", "<RECORD 1>\nAbstract:" + std::string(kBlock, 'a') + "\nb\r\nTitle:T\r\n");
    Records records = ReadFolder(folder);
    ASSERT_EQ(records.size(), 1u);
    // In a CR LF file the LF after "<RECORD 1>" still ends its line, because a label follows. The
    // LF before "b" is followed by no label and stays in the value, which itself runs over the end
    // of the first block.
    EXPECT_EQ(records[0], (Fields{{kAbstract, std::string(kBlock, 'a') + "\nb"}, {kTitle, "T"}}));
}

TEST(EiExportReader, ByteOrderMarksNameTheirCodePage) {
    TestFolder folder;
    std::u16string text = u"<RECORD 1>\r\nTitle:Özsu 中\r\n";
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (char16_t c : text) {
        // The braces append two characters, one for each byte of the unit, low byte first here and
        // high byte first in the line below.
        le += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        be += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    }
    folder.Write("a.txt", le);
    folder.Write("b.txt", be);
    // The codec passed is the default UTF-8, so the marks alone lead to UTF-16 in either byte
    // order.
    EXPECT_EQ(ReadFolder(folder), (Records{{{kTitle, "Özsu 中"}}, {{kTitle, "Özsu 中"}}}));
    // Two exports joined ("cat a.txt b.txt"): the second one's mark sits at a line's start.
    folder.Write("c.txt", le + le);
    // One record each from a.txt and b.txt, and two from c.txt. They have no accession number, so
    // the equal titles are not taken for duplicates.
    EXPECT_EQ(ReadFolder(folder).size(), 4u);
}

// UTF-16 saved without a mark is told by its NUL bytes, also where a
// character such as «一» (U+4E00) puts one on the other side of its pair.
TEST(EiExportReader, Utf16WithoutAMarkIsToldByItsNulBytes) {
    TestFolder folder;
    std::u16string text = u"<RECORD 1>\r\nTitle:一 丈 世\r\nAuthors:Li, Ming\r\n";
    std::string le, be;
    for (char16_t c : text) {
        le += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        be += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    }
    folder.Write("le.txt", le);
    folder.Write("be.txt", be);
    EXPECT_EQ(ReadFolder(folder, AnsiCodec::ForCodeset("UTF-8")), (Records{{{kTitle, "一 丈 世"}, {kAuthors, "Li, Ming"}}, {{kTitle, "一 丈 世"}, {kAuthors, "Li, Ming"}}}));
}

// A file joined from exports in several code pages: a UTF-8 part with its
// byte-order mark is read in UTF-8 from the mark on, however little of it
// is outside ASCII (a record of «Müller», a part of one record), and the file is named.
TEST(EiExportReader, AByteOrderMarkInsideAFileBeginsAUtf8Part) {
    Error error;
    const AnsiCodec gbk = *AnsiCodec::Named("GBK", error);
    const std::string gbkPart = gbk.Encode(T(CrLfLines({"<RECORD 1>", "Title:基于深度学习的图像分割", "<RECORD 2>", "Title:镁合金"})));
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        const char* what;
        std::string file;
        Records records;
    };
    const Case cases[] = {
        {"a UTF-8 export joined on", gbkPart + mark + CrLfLines({"<RECORD 1>", "Authors:M\xC3\xBCller, Hans"}),
         {{{kTitle, "基于深度学习的图像分割"}}, {{kTitle, "镁合金"}}, {{kAuthors, "Müller, Hans"}}}},
        {"two UTF-8 records, the second without a mark",
         gbkPart + mark + CrLfLines({"<RECORD 1>", "Authors:M\xC3\xBCller, Hans", "<RECORD 2>", "Title:Z\xC3\xBCrich"}),
         {{{kTitle, "基于深度学习的图像分割"}}, {{kTitle, "镁合金"}}, {{kAuthors, "Müller, Hans"}}, {{kTitle, "Zürich"}}}},
        {"a part of one record", gbk.Encode(T("<RECORD 1>\r\nTitle:镁合金\r\n")) + mark + "Authors:M\xC3\xBCller, Hans\r\n",
         {{{kTitle, "镁合金"}, {kAuthors, "Müller, Hans"}}}},
    };
    for (const Case& c : cases)
        for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
            TestFolder folder;
            folder.Write("joined.txt", c.file);
            EiExportReader::Options options;
            options.blockBytes = block;
            EiExportReader::Outcome outcome;
            EXPECT_EQ(ReadFolder(folder, AnsiCodec::ForCodeset("GBK"), &outcome, options), c.records) << c.what << ", " << block;
            ASSERT_EQ(outcome.codePages.size(), 1u) << c.what;
            EXPECT_EQ(outcome.codePages[0].kind, CodePageNote::Kind::kMixed) << c.what;
            EXPECT_TRUE(outcome.undecodable.empty()) << c.what;
        }
}

// Where only a few characters tell the readings apart, and by little, the
// file is named with both, whichever it was read in.
TEST(EiExportReader, ThinEvidenceIsNamed) {
    for (const char* title : {"O que \xC3\xA9 a vida", "\xCE\xB3\xCE\xB4 T cells", "The \xCE\xB1\xCE\xB2 phase"}) {
        TestFolder folder;
        folder.Write("a.txt", CrLfLines({"<RECORD 1>", std::string("Title:") + title}));
        EiExportReader::Outcome outcome;
        ReadFolder(folder, AnsiCodec::ForCodeset("GBK"), &outcome);
        ASSERT_EQ(outcome.codePages.size(), 1u) << title;
        EXPECT_EQ(outcome.codePages[0].kind, CodePageNote::Kind::kClose) << title;
        std::set<std::string> both{outcome.codePages[0].codePage, outcome.codePages[0].other};
        EXPECT_EQ(both, (std::set<std::string>{"GBK", "UTF-8"})) << title;
    }
}

// Its own earlier EI.txt is left out unnamed; any other Web of Science file
// is left out and named; an export called EI.txt is read.
TEST(EiExportReader, LeavesOutItsOwnOutputAndWebOfScienceFiles) {
    TestFolder folder;
    std::string earlier = CrLfLines({"FN Thomson Reuters Web of Knowledge", "VR 1.0", "<RECORD 1>", "Title:Old"});
    folder.Write("EI.txt", earlier);
    EiExportReader::Outcome outcome;
    EXPECT_TRUE(ReadFolder(folder, testing::Utf8Codec(), &outcome).empty());
    // A file is left out as the program's own when both its name and its first lines fit. It is
    // then not listed, since the user need not be told about it.
    EXPECT_TRUE(outcome.wosFiles.empty());
    folder.Write("EI.txt", "\xEF\xBB\xBF" + earlier);
    EXPECT_TRUE(ReadFolder(folder).empty());
    folder.Write("other.txt", earlier);
    EXPECT_TRUE(ReadFolder(folder, testing::Utf8Codec(), &outcome).empty());
    // The same bytes under another name are listed. EI.txt is still in the folder at this point,
    // so the single entry also shows that it stays unnamed.
    EXPECT_EQ(outcome.wosFiles, std::vector<fs::path>{fs::canonical(folder.Path()) / "other.txt"});
    folder.Write("EI.txt", CrLfLines({"<RECORD 1>", "Title:Mine"}));
    // The name alone does not keep a file out: EI.txt now starts with a record and is read.
    // other.txt is still there and still adds nothing.
    EXPECT_EQ(ReadFolder(folder), (Records{{{kTitle, "Mine"}}}));
}

// Every form the program's EI.txt has had is its own: UTF-8 with its mark
// (now), without it or in a code page (before), UTF-16 and UTF-32 (written
// through --encoding in earlier versions), each with its mark or without.
TEST(EiExportReader, KnowsItsOwnOutputInEveryFormItWasWritten) {
    auto in = [](const char* codePage, std::u16string_view text) {
        Error error;
        return AnsiCodec::Named(codePage, error)->Encode(Text(text));
    };
    const std::u16string first = u"FN Thomson Reuters Web of Knowledge\r\nVR 1.0\r\n";
    const std::pair<std::string, bool> cases[] = {
        {"\xEF\xBB\xBF" + in("UTF-8", first), true},
        {in("UTF-8", first), true},
        {in("GBK", first), true},
        {"FN Thomson Reuters Web of Knowledge", true},
        {"FN Thomson Reuters Web of Knowledge\nVR 1.0", true},
        {in("UTF-16LE", first), true},
        {"\xFF\xFE" + in("UTF-16LE", first), true},
        {in("UTF-16BE", first), true},
        {"\xFE\xFF" + in("UTF-16BE", first), true},
        {in("UTF-32LE", first), true},
        {std::string("\xFF\xFE\0\0", 4) + in("UTF-32LE", first), true},
        {std::string("\0\0\xFE\xFF", 4) + in("UTF-32BE", first), true},
        {"FN Thomson Reuters Web of Knowledgeable\r\n", false},
        {"<RECORD 1>\r\nTitle:FN Thomson Reuters Web of Knowledge\r\n", false},
        {in("UTF-16LE", u"<RECORD 1>\r\n"), false},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" + in("UTF-8", first), false},
        {"", false},
    };
    for (const auto& [bytes, own] : cases) {
        ASSERT_LE(bytes.size(), EiExportReader::kTextOutputCheckBytes);
        EXPECT_EQ(EiExportReader::IsTextOutput(bytes), own) << testing::S(AnsiCodec::DecodeUtf8(bytes));
        if (own && bytes.size() > 40) {
            EXPECT_TRUE(EiExportReader::IsWosFile(bytes)) << testing::S(AnsiCodec::DecodeUtf8(bytes));
        }
    }
    // Any Web of Science file: «FN …» and then «VR …».
    const std::pair<std::string, bool> wos[] = {
        {"\xEF\xBB\xBF" "FN Clarivate Analytics Web of Science\nVR 1.0\nPT J\n", true},
        {"FN Thomson Reuters Web of Science\r\nVR 1.0\r\n", true},
        {"\xEF\xBB\xBF" "FN Thomson Reuters Web of Science\xE2\x84\xA2\nVR 1.0\n", true},
        {in("UTF-16LE", u"FN Clarivate Web of Science\u2122\r\nVR 1.0\r\n"), true},
        {in("UTF-16LE", u"FN Clarivate\r\nVR 1.0\r\n"), true},
        {"FN Clarivate\r\nPT J\r\n", false},
        {"<RECORD 1>\r\nFN x\r\nVR 1.0\r\n", false},
        {"FNx\r\nVR 1.0\r\n", false},
    };
    for (const auto& [bytes, isWos] : wos) EXPECT_EQ(EiExportReader::IsWosFile(bytes), isWos) << bytes;
}

// Only files with an export's shape are read: the instructions and licences
// that come with the program, and notes, are named and skipped whatever
// labels they hold; a Web of Science file is named as one, whatever its
// first line goes on with.
TEST(EiExportReader, ReadsOnlyWhatHasAnExportsShape) {
    TestFolder folder;
    testing::WriteProgramTextFiles(folder);
    folder.Write("notes.txt", CrLfLines({"Title: my reading list", "Authors: me", "Abstract: to read first"}));
    folder.Write("single.txt", testing::SingleRecord(testing::kCompendexProceedings));
    folder.Write("edited.txt", CrLfLines({"Title:A", "Authors:B", "Source title:C"}));
    std::string wide = "\xFF\xFE";
    for (char c : testing::Basket({&testing::kArticleInPress})) wide += {c, '\0'};
    folder.Write("basket-utf16.txt", wide);
    folder.Write("savedrecs.txt", "\xEF\xBB\xBF" "FN Thomson Reuters Web of Science\xE2\x84\xA2\nVR 1.0\nPT J\nTI x\nER\n\nEF\n");
    for (std::size_t block : {std::size_t{3}, std::size_t{1} << 20}) {
        EiExportReader::Options options;
        options.blockBytes = block;
        EiExportReader::Outcome outcome;
        Records records = ReadFolder(folder, testing::Utf8Codec(), &outcome, options);
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(ValueOf(records[0], kTitle), "Early results");
        EXPECT_EQ(ValueOf(records[1], kSourceTitle), "C");
        EXPECT_EQ(ValueOf(records[2], kPageCount), "312");
        const fs::path top = fs::canonical(folder.Path());
        EXPECT_EQ(outcome.notExports,
                  (std::vector<fs::path>{top / "LICENSE.txt", top / "notes.txt", top / "THIRD-PARTY-NOTICES.txt",
                                         top / PathFromText("使用说明.txt")}));
        EXPECT_EQ(outcome.wosFiles, std::vector<fs::path>{top / "savedrecs.txt"});
        EXPECT_EQ(outcome.repeatedFields, 0);
        EXPECT_TRUE(outcome.linesLeftOut.empty());
    }
}

TEST(EiExportReader, ARealWebOfScienceFileIsNamedAsOne) {
    std::ifstream real(fs::path(RUVUVOV1_REAL_EXPORTS) / "wos-savedrecs-2016.txt", std::ios::binary);
    if (!real) GTEST_SKIP() << "no real exports beside the project";
    std::string bytes(std::istreambuf_iterator<char>(real), {});
    EXPECT_EQ(EiExportReader::KindOf(bytes), EiExportReader::FileKind::kWosFile);
}

TEST(EiExportReader, CountsWhatCouldNotBeDecoded) {
    TestFolder folder;
    // The literal is split after \xFF because the b that follows is a hex digit and would be read
    // into the escape. FF does not occur in UTF-8, and C3 lacks its second byte before the CR,
    // which makes the two characters counted below.
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:a\xFF" "b\xC3"}));
    folder.Write("b.txt", CrLfLines({"<RECORD 1>", "Title:fine"}));
    // The length is given because the text holds a NUL: 12 bytes of record line, 7 up to the n,
    // the NUL, and 3 after it, 23 in all.
    folder.Write("c.txt", std::string("<RECORD 1>\r\nTitle:n\0l\r\n", 23));
    EiExportReader::Outcome outcome;
    Records records = ReadFolder(folder, testing::Utf8Codec(), &outcome);
    // b.txt decodes in full and gets no entry, so the list has two files for three read.
    ASSERT_EQ(outcome.undecodable.size(), 2u);
    EXPECT_EQ(outcome.undecodable[0].file, fs::canonical(folder.Path()) / "a.txt");
    EXPECT_EQ(outcome.undecodable[0].characters, 2);
    // NUL is no character of a text: shown as one that could not be decoded.
    EXPECT_EQ(outcome.undecodable[1].file, fs::canonical(folder.Path()) / "c.txt");
    EXPECT_EQ(outcome.undecodable[1].characters, 1);
    EXPECT_EQ(ValueOf(records[2], kTitle), "n\uFFFDl");
}

// A NUL comes through as U+FFFD and is counted however the file is decoded:
// ASCII, UTF-8, a code page through ICU, or UTF-16 from its byte-order mark.
TEST(EiExportReader, NulIsCountedInEveryCodePage) {
    Error error;
    AnsiCodec gbk = *AnsiCodec::Named("GBK", error);
    const std::string title = std::string("Title:n\0l", 9);
    // The UTF-16 row is 23 units of two bytes and a mark, 48 bytes in all. Its literal is split
    // before the 1, since \0 followed by a digit would be read as one octal escape.
    struct Case {
        const char* name;
        const AnsiCodec& codec;
        std::string bytes;
        std::string title;
    } cases[] = {
        {"ASCII in GBK", gbk, "<RECORD 1>\r\n" + title + "\r\n", "n\uFFFDl"},
        {"GBK", gbk, "<RECORD 1>\r\n" + title + " \xD6\xD0\r\n", "n\uFFFDl 中"},
        {"UTF-8", testing::Utf8Codec(), "<RECORD 1>\r\n" + title + " \xE4\xB8\xAD\r\n", "n\uFFFDl 中"},
        {"UTF-16", testing::Utf8Codec(), std::string("\xFF\xFE<\0R\0E\0C\0O\0R\0D\0 \0" "1\0>\0\r\0\n\0T\0i\0t\0l\0e\0:\0n\0\0\0l\0\r\0\n\0", 48), "n\uFFFDl"},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        folder.Write("a.txt", c.bytes);
        EiExportReader::Outcome outcome;
        Records records = ReadFolder(folder, c.codec, &outcome);
        ASSERT_EQ(records.size(), 1u) << c.name;
        EXPECT_EQ(ValueOf(records[0], kTitle), c.title) << c.name;
        ASSERT_EQ(outcome.undecodable.size(), 1u) << c.name;
        EXPECT_EQ(outcome.undecodable[0].characters, 1) << c.name;
    }
}

TEST(EiExportReader, ProgressCanStopTheReading) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    folder.Write("b.txt", CrLfLines({"<RECORD 1>", "Title:B"}));
    std::vector<std::size_t> seen;
    EiExportReader::Options options;
    options.progress = [&](const EiExportReader::Progress& p) {
        seen.push_back(p.filesDone);
        // Returning false stops the read. The first call comes with one file done, so it already
        // says stop.
        return p.filesDone < 1;
    };
    EiExportReader::Outcome outcome;
    EXPECT_EQ(ReadFolder(folder, testing::Utf8Codec(), &outcome, options), (Records{{{kTitle, "A"}}}));
    // Being stopped is reported as a failure with a code of its own, although the records of a.txt
    // have gone to the sink by then. Whoever consumes the records has to look at the outcome
    // before treating them as complete.
    EXPECT_EQ(outcome.failure.code, ErrorCode::kCancelled);
    // One call in all: none before the first file is done, and none after the answer was to stop.
    EXPECT_EQ(seen, (std::vector<std::size_t>{1}));
}

// A file that grows while it is read is told: its last record may be cut.
TEST(EiExportReader, AFileThatChangesWhileItIsReadIsTold) {
    TestFolder folder;
    fs::path file = folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A", "Abstract:" + std::string(2000, 'a'),
                                                     "<RECORD 2>", "Title:B"}));
    EiExportReader::Options options;
    // The file is over 2000 bytes, so with blocks of 8 the reading is spread over many steps and
    // the append below happens before it is over.
    options.blockBytes = 8;
    bool grown = false;
    options.progress = [&](const EiExportReader::Progress&) {
        // The stream is a temporary, closed at the end of the statement, so the added line is in
        // the file when the callback returns. The flag keeps the file from growing again on later
        // calls.
        if (!grown) std::ofstream(file, std::ios::binary | std::ios::app) << "Abstract:added\r\n";
        grown = true;
        return true;
    };
    EiExportReader::Outcome outcome;
    ReadFolder(folder, testing::Utf8Codec(), &outcome, options);
    EXPECT_EQ(outcome.changedFiles, std::vector<fs::path>{fs::canonical(folder.Path()) / "a.txt"});
    // The second read has no progress callback, so the file stays as it is. It is now read with
    // the added line and no longer counts as changed.
    ReadFolder(folder, testing::Utf8Codec(), &outcome);
    EXPECT_TRUE(outcome.changedFiles.empty());
}

#ifndef _WIN32  // needs POSIX: see the Windows tests
TEST(EiExportReader, RefusesWhatIsNotARegularFile) {
    TestFolder folder;
    fs::path fifo = folder.Path() / "a.txt";
    // Opening a FIFO for reading normally waits for a writer, and here there is none. The type has
    // to be checked without such a wait, or the test would hang instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string bytes;
    EXPECT_EQ(Message(ReadWholeFile(fifo, bytes)), "Cannot read file " + fifo.string() + ": it is not a regular file");
}

TEST(ListExportFiles, TakesTxtFilesInAnyCaseInNameOrder) {
    TestFolder folder;
    for (const char* name : {"b.txt", "B.txt", "a.TXT", "c.Txt", "notes.md", ".txt"}) folder.Write(name, "");
    fs::create_directory(folder.Path() / "dir.txt");
    fs::create_symlink(folder.Path() / "a.TXT", folder.Path() / "link.txt");
    fs::create_symlink(folder.Path() / "missing", folder.Path() / "dangling.txt");
    Folder opened;
    ASSERT_FALSE(opened.Open(folder.Path()));
    Error error;
    std::vector<std::string> names;
    for (const FolderEntry& file : EiExportReader::ListExportFiles(opened, error)) names.push_back(file.name);
    EXPECT_FALSE(error);
    // Names are ordered without regard to case, and "B.txt" comes before "b.txt" where that leaves
    // a tie. ".txt" counts although it has nothing before the extension, and a link counts when it
    // leads to a regular file. The folder called "dir.txt" and the dangling link do not.
    EXPECT_EQ(names, (std::vector<std::string>{".txt", "a.TXT", "B.txt", "b.txt", "c.Txt", "link.txt"}));
}
#endif

TEST(ListExportFiles, MissingFolderIsAnError) {
    TestFolder top;
    Folder folder;
    fs::path missing = top.Path() / "missing";
    // The folder is refused when it is opened, before there is anything to list, and the message
    // carries the system's own reason.
    EXPECT_EQ(Message(folder.Open(missing)), "Cannot list folder " + PathText(missing) + ": No such file or directory");
}

#ifndef _WIN32  // needs POSIX: see the Windows tests
TEST(EiExportReader, UnreadableFileStopsOrIsSkippedAsAsked) {
    // Reading /proc/self/mem at offset 0 fails for every user, root too. The
    // file comes first, or after a file that it is opened and read beside.
    const std::string names[] = {"a.txt", "b.txt", "c.txt"};
    for (const std::string& unreadable : {names[0], names[1]}) {
        TestFolder folder;
        fs::create_symlink("/proc/self/mem", folder.Path() / unreadable);
        Records readable;
        for (const std::string& name : names)
            if (name != unreadable) {
                folder.Write(name, CrLfLines({"<RECORD 1>", "Title:" + name.substr(0, 1)}));
                readable.push_back({{kTitle, name.substr(0, 1)}});
            }
        std::string path = (folder.Path() / unreadable).string();

        EiExportReader::Outcome stop;
        // What must have reached the sink before the stop: nothing if a.txt is the unreadable
        // file, the record of a.txt if it is b.txt. The record of c.txt must not appear, even if
        // that file was read ahead.
        Records beforeIt(readable.begin(), readable.begin() + (unreadable == names[0] ? 0 : 1));
        EXPECT_EQ(ReadFolder(folder, testing::Utf8Codec(), &stop), beforeIt) << unreadable;
        EXPECT_EQ(Message(stop.failure), "Cannot read file " + path + ": Input/output error");

        EiExportReader::Outcome skip;
        // When asked to skip, the reader goes on with the files after the unreadable one. The read
        // then counts as a success, and skippedFiles is where the gap is told.
        EXPECT_EQ(ReadFolder(folder, testing::Utf8Codec(), &skip, Skipping()), readable) << unreadable;
        EXPECT_FALSE(skip.failure);
        ASSERT_EQ(skip.skippedFiles.size(), 1u);
        EXPECT_EQ(skip.skippedFiles[0].subject, path);
    }
}
#endif

}  // namespace
}  // namespace ruvuvov1
