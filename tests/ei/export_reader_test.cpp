#include "ei/export_reader.h"

#include "ei/field_table.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace ruvuvov1 {
namespace {

using testing::CrLfLines;
using testing::S;
using testing::T;
using testing::TestFolder;

struct Put {
    long long ordinal;
    int field;
    std::string value;
    bool operator==(const Put&) const = default;
};

void PrintTo(const Put& p, std::ostream* os) { *os << "(" << p.ordinal << ", " << p.field << ", \"" << p.value << "\")"; }

struct Collected {
    std::vector<Put> puts;
    RecordSink Sink() {
        return [this](long long r, int i, TextView v) { puts.push_back({r, i, S(v)}); };
    }
};

std::vector<Put> ReadLines(const std::string& text, long long* last = nullptr) {
    Collected got;
    EiExportReader::State state;
    EiExportReader::ReadText(T(text), state, got.Sink());
    if (last) *last = state.recordOrdinal;
    return got.puts;
}

TEST(EiFieldTable, HoldsThirtyFiveLabelsThatNeverShadowEachOther) {
    EXPECT_EQ(S(FieldLabel(1)), "Accession number:");
    EXPECT_EQ(S(FieldLabel(17)), "ISSN:");
    EXPECT_EQ(S(FieldLabel(35)), "Database:");
    for (int i = 1; i <= kFieldCount; ++i)
        for (int j = 1; j <= kFieldCount; ++j)
            if (i != j) {
                EXPECT_NE(FieldLabel(j).substr(0, FieldLabel(i).size()), FieldLabel(i)) << i << " " << j;
            }
}

TEST(EiExportReader, TakesEachLabelOnceAndInTableOrder) {
    using V = std::vector<Put>;
    struct Case {
        const char* name;
        std::string text;
        V puts;
    };
    const Case cases[] = {
        {"value keeps its leading space",
         CrLfLines({"<RECORD 1>", "Title:Deep learning", "Authors: Li"}),
         V{{2, 2, "Deep learning"}, {2, 3, " Li"}}},
        {"labels match only at the start and in their case",
         CrLfLines({"<RECORD 1>", " Title:X", "title:X", "Title:Y"}), V{{2, 2, "Y"}}},
        {"an earlier label after a later one is ignored",
         CrLfLines({"<RECORD 12>", "Accession number:1", "Authors:A", "Title:T"}), V{{2, 1, "1"}, {2, 3, "A"}}},
        {"a repeated label is ignored",
         CrLfLines({"<RECORD 1>", "Authors:A", "Authors:B"}), V{{2, 3, "A"}}},
        {"language before pages leaves pages empty",
         CrLfLines({"<RECORD 1>", "Language:English", "Pages:1-2"}), V{{2, 16, "English"}}},
        {"similar labels stay apart",
         CrLfLines({"<RECORD 1>", "Issue date:May", "E-ISSN:1", "Corr. author affiliation:X"}),
         V{{2, 12, "May"}, {2, 18, "1"}}},
        {"lines before the first record belong to none",
         CrLfLines({"Title:Stray", "<RECORD 1>", "Title:Kept"}), V{{2, 2, "Kept"}}},
        {"a missing record line credits the fields to the record before",
         CrLfLines({"<RECORD 1>", "Title:A", "Publisher:P", "<RECORD 2>", "Title:B"}),
         V{{2, 2, "A"}, {2, 27, "P"}, {3, 2, "B"}}},
        {"text after the last CR LF is a last line", "<RECORD 1>\r\nTitle:End", V{{2, 2, "End"}}},
        {"a lone CR stays inside the value", "<RECORD 1>\r\nTitle:a\rb\nc\r\n", V{{2, 2, "a\rb\nc"}}},
        {"a file without CR LF is cut at LF", "<RECORD 1>\nTitle:A\nAuthors:B\n", V{{2, 2, "A"}, {2, 3, "B"}}},
        {"an entity is decoded in the value", CrLfLines({"<RECORD 1>", "Authors:O&die;zsu, M."}),
         V{{2, 3, "Özsu, M."}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadLines(c.text), c.puts) << c.name;
}

TEST(EiExportReader, RecordOrdinalsRunOnAcrossFiles) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A1", "<RECORD 2>", "<RECORD 3>", "Title:A3"}));
    folder.Write("b.TXT", CrLfLines({"Authors:carried", "<RECORD 1>", "Title:B1", "<RECORD 2>", "Title:B2"}));
    folder.Write("c.txt.bak", CrLfLines({"<RECORD 1>", "Title:ignored"}));
    Collected got;
    auto outcome = EiExportReader::Read(folder.Path(), testing::Utf8Codec(), got.Sink(),
                                        EiExportReader::OnUnreadableFile::kStop);
    EXPECT_FALSE(outcome.failure);
    EXPECT_EQ(outcome.lastOrdinal, 6);
    EXPECT_EQ(got.puts, (std::vector<Put>{{2, 2, "A1"}, {4, 2, "A3"}, {4, 3, "carried"}, {5, 2, "B1"}, {6, 2, "B2"}}));
}

TEST(EiExportReader, EmptyFolderGivesNothing) {
    TestFolder folder;
    Collected got;
    auto outcome = EiExportReader::Read(folder.Path(), testing::Utf8Codec(), got.Sink(),
                                        EiExportReader::OnUnreadableFile::kStop);
    EXPECT_EQ(outcome.lastOrdinal, 1);
    EXPECT_TRUE(got.puts.empty());
}

TEST(EiExportReader, ByteOrderMarkMeansUtf8AndIsDropped) {
    TestFolder folder;
    folder.Write("a.txt", "\xEF\xBB\xBF" + CrLfLines({"<RECORD 1>", "Title:Caf\xC3\xA9"}));
    Error error;
    auto gbk = *AnsiCodec::Named("GBK", error);
    Collected got;
    EiExportReader::Read(folder.Path(), gbk, got.Sink(), EiExportReader::OnUnreadableFile::kStop);
    EXPECT_EQ(got.puts, (std::vector<Put>{{2, 2, "Café"}}));
}

TEST(ListExportFiles, TakesTxtFilesInAnyCaseInNameOrder) {
    TestFolder folder;
    for (const char* name : {"b.txt", "B.txt", "a.TXT", "c.Txt", "notes.md", ".txt"}) folder.Write(name, "");
    std::filesystem::create_directory(folder.Path() / "dir.txt");
    std::filesystem::create_symlink(folder.Path() / "a.TXT", folder.Path() / "link.txt");
    std::filesystem::create_symlink(folder.Path() / "missing", folder.Path() / "dangling.txt");
    Error error;
    std::vector<std::string> names;
    for (const auto& path : EiExportReader::ListExportFiles(folder.Path(), error))
        names.push_back(path.filename().string());
    EXPECT_FALSE(error);
    EXPECT_EQ(names, (std::vector<std::string>{".txt", "a.TXT", "B.txt", "b.txt", "c.Txt", "link.txt"}));
}

TEST(ListExportFiles, MissingFolderIsAnError) {
    Error error;
    EiExportReader::ListExportFiles("/nonexistent/folder", error);
    EXPECT_EQ(Message(error), "Cannot list folder /nonexistent/folder: No such file or directory");
}

// Reading /proc/self/mem at offset 0 fails for every user, root too.
void AddUnreadable(const TestFolder& folder, const std::string& name) {
    std::filesystem::create_symlink("/proc/self/mem", folder.Path() / name);
}

TEST(EiExportReader, UnreadableFileStopsOrIsSkippedAsAsked) {
    TestFolder folder;
    AddUnreadable(folder, "a.txt");
    folder.Write("b.txt", CrLfLines({"<RECORD 1>", "Title:B"}));
    std::string path = (folder.Path() / "a.txt").string();

    Collected stopped;
    auto stop = EiExportReader::Read(folder.Path(), testing::Utf8Codec(), stopped.Sink(),
                                     EiExportReader::OnUnreadableFile::kStop);
    EXPECT_EQ(Message(stop.failure), "Cannot read file " + path + ": Input/output error");
    EXPECT_TRUE(stopped.puts.empty());

    Collected skipped;
    auto skip = EiExportReader::Read(folder.Path(), testing::Utf8Codec(), skipped.Sink(),
                                     EiExportReader::OnUnreadableFile::kSkip);
    EXPECT_FALSE(skip.failure);
    ASSERT_EQ(skip.skippedFiles.size(), 1u);
    EXPECT_EQ(skip.skippedFiles[0].subject, path);
    EXPECT_EQ(skipped.puts, (std::vector<Put>{{2, 2, "B"}}));
}

}  // namespace
}  // namespace ruvuvov1
