#include "pairing/wos_reference.h"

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

std::string RealFile(const char* name) {
    std::ifstream in(std::string(RUVUVOV1_REAL_EXPORTS) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the matching and the forms take of a paper, as one line.
std::string Summary(const WosReference::Paper& p) {
    std::string out = S(p.ut) + "|" + S(p.doi) + "|" + S(p.year) + "|" + S(p.firstPage) + "|" + S(p.title) + "|" +
                      S(p.issn) + "|" + S(p.volume) + "|" + S(p.source) + "|";
    for (TextView name : p.au) out += S(name) + ";";
    for (const WosReference::Address& address : p.addresses) out += S(address.text) + ";";
    return out;
}

// The folder's WOS files as the reference reads them.
WosReference::Reference ReadReference(const TestFolder& folder) {
    Folder opened;
    EXPECT_FALSE(opened.Open(folder.Path()));
    Error error;
    WosReference::FolderFiles files = WosReference::FindFiles(opened, error);
    EXPECT_FALSE(error);
    WosReference::Reference reference;
    EXPECT_FALSE(WosReference::Read(opened, files.wos, reference, 2));
    return reference;
}

// WOS files in every form WOS or an editor saves them give the same papers:
// the tab-delimited downloads (UTF-8 and UTF-16) as the plain text, which
// again in UTF-16 either way, with or without a mark, and with CR line ends.
TEST(WosReference, WosFilesInEveryFormGiveTheSamePapers) {
    const std::string plain = RealFile("wos-savedrecs-2016.txt");
    if (plain.empty()) GTEST_SKIP() << "no real exports beside the project";
    auto utf16 = [](const std::string& utf8, bool bigEndian, bool mark) {
        std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (char16_t c : T(utf8))
            if (c != u'\uFEFF') out += bigEndian ? std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)}
                                                  : std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        return out;
    };
    std::string crOnly = plain;
    std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
    const std::pair<const char*, std::string> forms[] = {
        {"tab-delimited UTF-8", RealFile("wos-tab-delimited-utf8.txt")},
        {"tab-delimited UTF-16", RealFile("wos-tab-delimited-utf16.txt")},
        {"UTF-16LE with a mark", utf16(plain, false, true)},
        {"UTF-16BE with a mark", utf16(plain, true, true)},
        {"UTF-16LE without a mark", utf16(plain, false, false)},
        {"CR line ends", crOnly},
        {"CR LF line ends", std::regex_replace(plain, std::regex("\n"), "\r\n")},
    };
    TestFolder reference;
    reference.Write("savedrecs.txt", plain);
    std::vector<std::string> expected;
    for (const WosReference::Paper& paper : ReadReference(reference).papers) expected.push_back(Summary(paper));
    ASSERT_EQ(expected.size(), 50u);
    for (const auto& [form, bytes] : forms) {
        TestFolder folder;
        folder.Write("savedrecs.txt", bytes);
        WosReference::Reference read = ReadReference(folder);
        EXPECT_EQ(read.files.size(), 1u) << form;
        std::vector<std::string> got;
        for (const WosReference::Paper& paper : read.papers) got.push_back(Summary(paper));
        std::vector<std::string> want = expected;
        if (std::string(form).starts_with("tab")) {
            // The tab-delimited download ends no address with a «.».
            for (std::string& line : want) line = std::regex_replace(line, std::regex("\\.;"), ";");
            for (std::string& line : got) line = std::regex_replace(line, std::regex("\\.;"), ";");
        }
        EXPECT_EQ(got, want) << form;
        // The EI reader leaves it out as a WOS file, whatever its form.
        EiExportReader::Outcome outcome = EiExportReader::Read(folder.Path(), testing::Utf8Codec(), [](const Record&) {});
        EXPECT_EQ(outcome.wosFiles.size(), 1u) << form;
    }
}

// A WOS file in which no record can be read is named as such, never as read.
TEST(WosReference, AWosFileWithoutARecordIsNamedUnread) {
    TestFolder folder;
    folder.Write("savedrecs.txt", "FN Clarivate Analytics Web of Science\nVR 1.0\nno records here\nEF\n");
    folder.Write("export.txt", testing::CrLfLines({"<RECORD 1>", "Accession number:20201208123456", "Title:T"}));
    WosReference::Reference read = ReadReference(folder);
    EXPECT_TRUE(read.files.empty());
    EXPECT_EQ(read.unread.size(), 1u);
    ExportResult result = WosExport::Export(folder.Path(), testing::Utf8Codec());
    ASSERT_FALSE(result.error) << Message(result.error);
    const std::string notes = Notes(result);
    EXPECT_NE(notes.find("No record could be read in these Web of Science files"), std::string::npos) << notes;
    EXPECT_NE(notes.find("savedrecs.txt"), std::string::npos) << notes;
}

}  // namespace
}  // namespace ruvuvov1
