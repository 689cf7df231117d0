// Whatever sits in the folder, both exports end with a file written whole or
// with a message that says what went wrong, and leave nothing half-written.
#include "export/text_export.h"
#include "export/workbook_export.h"
#include "platform/files.h"
#include "platform/path_text.h"

#include "test_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace ruvuvov1 {
namespace {

using testing::CrLfLines;
using testing::SplitCrLf;
using testing::TestFolder;
using Lines = std::vector<std::string>;

Lines Tagged(const std::string& file, const std::string& tag) {
    Lines out;
    for (const std::string& line : SplitCrLf(file))
        if (line.rfind(tag, 0) == 0) out.push_back(line);
    return out;
}

std::string ReadLong(const std::filesystem::path& path) {
    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(path, bytes)) << PathText(path);
    return bytes;
}

std::string RandomBytes(std::size_t size, unsigned key) {
    std::mt19937 random(key);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Both exports succeed on the folder; the text export's lines are returned.
std::string ExportBoth(const TestFolder& folder, const AnsiCodec& codec = testing::Utf8Codec()) {
    ExportResult wos = WosExport::Export(folder.Path(), codec);
    EXPECT_FALSE(wos.error) << Message(wos.error);
    ExportResult xlsx = ExcelExport::Export(folder.Path(), codec);
    EXPECT_FALSE(xlsx.error) << Message(xlsx.error);
    return folder.Read("EI.txt");
}

TEST(BadInput, BinaryFileNamedTxt) {
    TestFolder folder;
    folder.Write("x.txt", RandomBytes(1 << 20, 1));
    folder.Write("y.txt", "<RECORD 1>\r\n" + RandomBytes(1 << 16, 2) + "\r\nTitle:kept\r\n");
    std::string text = ExportBoth(folder);
    EXPECT_EQ(text.substr(0, 46), "\xEF\xBB\xBF" "FN Thomson Reuters Web of Knowledge\r\nVR 1.0");
    EXPECT_EQ(text.substr(text.size() - 2), "EF");
    EXPECT_EQ(Tagged(text, "TI"), Lines{"TI kept"});
}

TEST(BadInput, FiftyMegabytesInOneLine) {
    TestFolder folder;
    folder.Write("a.txt", "<RECORD 1> Abstract:" + std::string(50 << 20, 'a'));
    folder.Write("b.txt", "<RECORD 2>\r\nAbstract:" + std::string(100000, 'b') + "\r\n");
    std::string text = ExportBoth(folder);
    // The long line starts a record, and its abstract follows the record start on that line.
    EXPECT_EQ(Tagged(text, "AB"), (Lines{"AB " + std::string(50 << 20, 'a'), "AB " + std::string(100000, 'b')}));
    ExportResult xlsx = ExcelExport::Export(folder.Path(), testing::Utf8Codec());
    EXPECT_EQ(xlsx.cutCells, 2);
}

TEST(BadInput, InvalidByteSequencesBecomeReplacementCharacters) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:a\xC3(b\xFF" "c\xE4\xB8"}));
    EXPECT_EQ(Tagged(ExportBoth(folder), "TI"), Lines{"TI a\uFFFD(b\uFFFD" "c\uFFFD"});

    Error error;
    AnsiCodec gbk = *AnsiCodec::Named("GBK", error);
    // 中, a broken pair, and 0xFF, which Windows' GBK maps to a private-use character
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:\xD6\xD0\x81\x20x\xFF"}));
    EXPECT_EQ(Tagged(ExportBoth(folder, gbk), "TI"), Lines{"TI 中\uFFFD x\uF8F5"});
}

TEST(BadInput, TenThousandAuthorsAndFiveThousandAffiliations) {
    std::string authors, affiliations;
    for (int i = 1; i <= 10000; ++i) authors += (i > 1 ? "; Author" : "Author") + std::to_string(i) + ", A. (" +
                                                std::to_string((i + 1) / 2) + ")";
    for (int n = 1; n <= 5000; ++n) affiliations += (n > 1 ? "; (" : "(") + std::to_string(n) + ") Lab " + std::to_string(n);
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Authors:" + authors, "Author affiliation:" + affiliations}));
    std::string text = ExportBoth(folder);
    EXPECT_EQ(SplitCrLf(text).size(), 2u + 1 + 20000 + 5000 + 1 + 2 + 1 + 1);  // the C3 line of the 5000 labs too
    EXPECT_NE(text.find("\r\n   [Author9999, A.; Author10000, A.] Lab 5000.\r\n"), std::string::npos);
}

TEST(BadInput, AffiliationsThatWouldLinkPastAnyMemory) {
    std::string authors, affiliations;
    for (int i = 1; i <= 2000; ++i) authors += (i > 1 ? "; Author" : "Author") + std::to_string(i) + ", A. (1)";
    for (int n = 1; n <= 2000; ++n) affiliations += (n > 1 ? "; (1) Lab" : "(1) Lab");  // each gets all 2000 names
    TestFolder folder;
    const std::string earlier = "FN Thomson Reuters Web of Knowledge\r\nearlier";
    folder.Write("EI.txt", earlier);
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:fine", "<RECORD 2>", "Authors:" + authors,
                                     "Author affiliation:" + affiliations}));
    ExportResult result = WosExport::Export(folder.Path(), testing::Utf8Codec());
    EXPECT_EQ(Message(result.error),
              "Cannot write file " + (folder.Path() / "EI.txt").string() +
                  ": record 2 (counted across all export files) would give its authors' names to its affiliations "
                  "in more than 16777216 characters");
    EXPECT_EQ(folder.Read("EI.txt"), earlier);
    EXPECT_EQ(folder.Names(), (Lines{"EI.txt", "a.txt"}));
    EXPECT_FALSE(ExcelExport::Export(folder.Path(), testing::Utf8Codec()).error);  // the workbook links nothing
}

// Windows' C library stops at 260 characters; the program does not.
TEST(BadInput, AFolderPathOfThreeHundredCharacters) {
    TestFolder top;
    std::filesystem::path folder = top.Path() / std::string(200, 'n');
    while (PathText(folder).size() < 300) folder /= "deeper";
    std::filesystem::create_directories(testing::LongPathForm(folder));
    std::ofstream(testing::LongPathForm(folder / "a.txt"), std::ios::binary)
        << CrLfLines({"<RECORD 1>", "Title:Far down", "<RECORD 2>", "Title:Further"});
    for (auto run : {WosExport::Export, ExcelExport::Export}) {
        ExportResult result = run(folder, testing::Utf8Codec(), {});
        ASSERT_FALSE(result.error) << Message(result.error);
        EXPECT_EQ(result.records, 2);
        EXPECT_GT(PathText(result.written).size(), 300u);
    }
    EXPECT_EQ(Tagged(ReadLong(folder / "EI.txt"), "TI"), (Lines{"TI Far down", "TI Further"}));
    EXPECT_EQ(ReadLong(folder / "EI.xlsx").substr(0, 2), "PK");
    std::error_code ignored;
    std::filesystem::remove_all(testing::LongPathForm(top.Path()), ignored);
}

}  // namespace
}  // namespace ruvuvov1
