#include "ei/export_reader.h"

#include "ei/field_table.h"
#include "test_folder.h"
#include "text/files.h"
#include "text/path_text.h"

#include <gtest/gtest.h>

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

[[maybe_unused]] EiExportReader::Options Skipping() {
    EiExportReader::Options options;
    options.onUnreadable = EiExportReader::OnUnreadableFile::kSkip;
    return options;
}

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
        {"a field line out of table order is still taken",
         CrLfLines({"<RECORD 12>", "Accession number:1", "Authors:A", "Title:T"}),
         V{{2, 1, "1"}, {2, 3, "A"}, {2, 2, "T"}}},
        {"publication year before the authors loses nothing",
         CrLfLines({"<RECORD 1>", "Publication year:2020", "Authors:A", "Author affiliation:X", "Source title:S",
                    "ISSN:1"}),
         V{{2, 13, "2020"}, {2, 3, "A"}, {2, 4, "X"}, {2, 7, "S"}, {2, 17, "1"}}},
        {"a repeated label is ignored",
         CrLfLines({"<RECORD 1>", "Authors:A", "Authors:B"}), V{{2, 3, "A"}}},
        {"a repeated label is ignored also out of order",
         CrLfLines({"<RECORD 1>", "Title:T", "Authors:A", "Title:U", "<RECORD 2>", "Title:V"}),
         V{{2, 2, "T"}, {2, 3, "A"}, {3, 2, "V"}}},
        {"language before pages",
         CrLfLines({"<RECORD 1>", "Language:English", "Pages:1-2"}), V{{2, 16, "English"}, {2, 14, "1-2"}}},
        {"similar labels stay apart",
         CrLfLines({"<RECORD 1>", "Issue date:May", "E-ISSN:1", "Corr. author affiliation:X"}),
         V{{2, 12, "May"}, {2, 18, "1"}, {2, 6, "X"}}},
        {"lines before the first record belong to none",
         CrLfLines({"Title:Stray", "<RECORD 1>", "Title:Kept"}), V{{2, 2, "Kept"}}},
        {"a missing record line credits the fields to the record before",
         CrLfLines({"<RECORD 1>", "Title:A", "Publisher:P", "<RECORD 2>", "Title:B"}),
         V{{2, 2, "A"}, {2, 27, "P"}, {3, 2, "B"}}},
        {"text after the last CR LF is a last line", "<RECORD 1>\r\nTitle:End", V{{2, 2, "End"}}},
        {"a lone CR stays inside the value", "<RECORD 1>\r\nTitle:a\rb\nc\r\n", V{{2, 2, "a\rb\nc"}}},
        {"a file without CR LF is cut at LF", "<RECORD 1>\nTitle:A\nAuthors:B\n", V{{2, 2, "A"}, {2, 3, "B"}}},
        {"a file with both line ends is cut at a lone LF before a record, a label or a line end",
         "<RECORD 1>\r\nTitle:A\r\n<RECORD 2>\nTitle:B\nAbstract:first\nsecond\n\n<RECORD 3>\r\nTitle:C\n",
         V{{2, 2, "A"}, {3, 2, "B"}, {3, 28, "first\nsecond"}, {4, 2, "C"}}},
        {"a lone LF before a label's likeness stays in the value",
         "<RECORD 1>\r\nAbstract:a\nTitles:\nTitl\r\n", V{{2, 28, "a\nTitles:\nTitl"}}},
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
                                        EiExportReader::Options{});
    EXPECT_FALSE(outcome.failure);
    EXPECT_EQ(outcome.lastOrdinal, 6);
    EXPECT_EQ(got.puts, (std::vector<Put>{{2, 2, "A1"}, {4, 2, "A3"}, {4, 3, "carried"}, {5, 2, "B1"}, {6, 2, "B2"}}));
}

TEST(EiExportReader, EmptyFolderGivesNothing) {
    TestFolder folder;
    Collected got;
    auto outcome = EiExportReader::Read(folder.Path(), testing::Utf8Codec(), got.Sink(),
                                        EiExportReader::Options{});
    EXPECT_EQ(outcome.lastOrdinal, 1);
    EXPECT_TRUE(got.puts.empty());
}

TEST(EiExportReader, ByteOrderMarkMeansUtf8AndIsDropped) {
    TestFolder folder;
    folder.Write("a.txt", "\xEF\xBB\xBF" + CrLfLines({"<RECORD 1>", "Title:Caf\xC3\xA9"}));
    Error error;
    auto gbk = *AnsiCodec::Named("GBK", error);
    Collected got;
    EiExportReader::Read(folder.Path(), gbk, got.Sink(), EiExportReader::Options{});
    EXPECT_EQ(got.puts, (std::vector<Put>{{2, 2, "Café"}}));
}

std::vector<Put> ReadFolder(const TestFolder& folder, const AnsiCodec& codec, EiExportReader::Outcome* outcome = nullptr) {
    Collected got;
    auto read = EiExportReader::Read(folder.Path(), codec, got.Sink());
    if (outcome) *outcome = read;
    return got.puts;
}

// A character, a CR LF or a lone LF cut by the end of a block reads as in one piece.
TEST(EiExportReader, BlockEndsCutNothing) {
    Error error;
    const AnsiCodec codecs[] = {testing::Utf8Codec(), *AnsiCodec::Named("GBK", error)};
    constexpr std::size_t kBlock = 1 << 20;
    for (const AnsiCodec& codec : codecs) {
        std::string tail = codec.Encode(T("中é\r\nTitle:T\nAuthors:x\r\n<RECORD>\r\nTitle:Z"));
        for (std::size_t shift = 0; shift < 12; ++shift) {
            std::string head = "<RECORD 1>\r\nAbstract:";
            std::string bytes = head + std::string(kBlock - head.size() - 6 + shift, 'a') + tail;
            TestFolder folder;
            folder.Write("a.txt", bytes);
            EiExportReader::Outcome outcome;
            EXPECT_EQ(ReadFolder(folder, codec, &outcome), ReadLines(S(codec.Decode(bytes))))
                << codec.Name() << " shift " << shift;
            EXPECT_TRUE(outcome.undecodable.empty());
            EXPECT_EQ(outcome.lastOrdinal, 3);
        }
    }
}

// Whatever the block size, a file reads as its whole text does.
TEST(EiExportReader, AnyBlockSizeReadsAsTheWholeText) {
    Error error;
    struct Case {
        const char* name;
        std::string bytes;
        AnsiCodec codec;
    };
    const Case cases[] = {
        {"mixed line ends", "<RECORD 1>\r\nTitle:中文 é\r\n<RECORD 2>\nTitle:B\nAbstract:first\nsecond\n\n<RECORD 3>\r\nAuthors:C\r",
         testing::Utf8Codec()},
        {"lone LF before the likeness of a label", "<RECORD 1>\r\nAbstract:a\nTitl\nTitles\nTitle:x\r\n", testing::Utf8Codec()},
        {"LF only", "<RECORD 1>\nTitle:A\nAuthors:B\n\n<RECORD 2>\nTitle:\xC3\xA9\xE4\xB8\xAD", testing::Utf8Codec()},
        {"invalid bytes", "<RECORD 1>\r\nTitle:a\xE4\xB8\r\nAuthors:\xF0\x9F\x98\r\n", testing::Utf8Codec()},
        {"GBK", "<RECORD 1>\r\nTitle:\xD6\xD0\xCE\xC4\r\nAuthors:\xA6\xC1\r\n", *AnsiCodec::Named("GBK", error)},
        {"UTF-8 mark", "\xEF\xBB\xBF<RECORD 1>\r\nTitle:\xC3\xA9\r\n", *AnsiCodec::Named("GBK", error)},
    };
    for (const Case& c : cases) {
        std::vector<Put> whole = ReadLines(S(EiExportReader::DecodeExportFile(c.bytes, c.codec)));
        ASSERT_FALSE(whole.empty()) << c.name;
        for (std::size_t block : {1, 2, 3, 5, 7, 64}) {
            TestFolder folder;
            folder.Write("a.txt", c.bytes);
            EiExportReader::Options options;
            options.blockBytes = block;
            Collected got;
            EiExportReader::Read(folder.Path(), c.codec, got.Sink(), options);
            EXPECT_EQ(got.puts, whole) << c.name << ", blocks of " << block;
        }
    }
}

TEST(EiExportReader, LineEndsAreDecidedByTheWholeFile) {
    constexpr std::size_t kBlock = 1 << 20;
    TestFolder folder;
    // LF line ends in the first block; a CR LF only in the next makes the file a CR LF file.
    folder.Write("a.txt", "<RECORD 1>\nAbstract:" + std::string(kBlock, 'a') + "\nb\r\nTitle:T\r\n");
    std::vector<Put> puts = ReadFolder(folder, testing::Utf8Codec());
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].value, std::string(kBlock, 'a') + "\nb");
    EXPECT_EQ(puts[1], (Put{2, 2, "T"}));
}

TEST(EiExportReader, ByteOrderMarksNameTheirCodePage) {
    TestFolder folder;
    std::u16string text = u"<RECORD 1>\r\nTitle:Özsu 中\r\n";
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (char16_t c : text) {
        le += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        be += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    }
    folder.Write("a.txt", le);
    folder.Write("b.txt", be);
    EXPECT_EQ(ReadFolder(folder, testing::Utf8Codec()), (std::vector<Put>{{2, 2, "Özsu 中"}, {3, 2, "Özsu 中"}}));
}

TEST(EiExportReader, LeavesOutItsOwnTextOutputOnly) {
    TestFolder folder;
    std::string earlier = CrLfLines({"FN Thomson Reuters Web of Knowledge", "VR 1.0", "<RECORD 1>", "Title:Old"});
    folder.Write("EI.txt", earlier);
    EXPECT_TRUE(ReadFolder(folder, testing::Utf8Codec()).empty());
    folder.Write("EI.txt", "\xEF\xBB\xBF" + earlier);
    EXPECT_TRUE(ReadFolder(folder, testing::Utf8Codec()).empty());
    folder.Write("other.txt", earlier);
    EXPECT_EQ(ReadFolder(folder, testing::Utf8Codec()), (std::vector<Put>{{2, 2, "Old"}}));
    folder.Write("EI.txt", CrLfLines({"<RECORD 1>", "Title:Mine"}));
    EXPECT_EQ(ReadFolder(folder, testing::Utf8Codec()), (std::vector<Put>{{2, 2, "Mine"}, {3, 2, "Old"}}));
}

TEST(EiExportReader, CountsWhatCouldNotBeDecoded) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:a\xFF" "b\xC3"}));
    folder.Write("b.txt", CrLfLines({"<RECORD 1>", "Title:fine"}));
    EiExportReader::Outcome outcome;
    ReadFolder(folder, testing::Utf8Codec(), &outcome);
    ASSERT_EQ(outcome.undecodable.size(), 1u);
    EXPECT_EQ(outcome.undecodable[0].file, folder.Path() / "a.txt");
    EXPECT_EQ(outcome.undecodable[0].characters, 2);
}

TEST(EiExportReader, ProgressCanStopTheReading) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    folder.Write("b.txt", CrLfLines({"<RECORD 1>", "Title:B"}));
    std::vector<std::size_t> seen;
    EiExportReader::Options options;
    options.progress = [&](const EiExportReader::Progress& p) {
        seen.push_back(p.filesDone);
        return p.filesDone < 1;
    };
    Collected got;
    auto outcome = EiExportReader::Read(folder.Path(), testing::Utf8Codec(), got.Sink(), options);
    EXPECT_EQ(outcome.failure.code, ErrorCode::kCancelled);
    EXPECT_EQ(seen, (std::vector<std::size_t>{1}));
    EXPECT_EQ(got.puts, (std::vector<Put>{{2, 2, "A"}}));
}

#ifndef _WIN32  // needs POSIX: see the Windows tests
TEST(EiExportReader, RefusesWhatIsNotARegularFile) {
    TestFolder folder;
    std::filesystem::path fifo = folder.Path() / "a.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string bytes;
    EXPECT_EQ(Message(ReadWholeFile(fifo, bytes)), "Cannot read file " + fifo.string() + ": it is not a regular file");
}
#endif

#ifndef _WIN32  // needs POSIX: see the Windows tests
TEST(ListExportFiles, TakesTxtFilesInAnyCaseInNameOrder) {
    TestFolder folder;
    for (const char* name : {"b.txt", "B.txt", "a.TXT", "c.Txt", "notes.md", ".txt"}) folder.Write(name, "");
    std::filesystem::create_directory(folder.Path() / "dir.txt");
    std::filesystem::create_symlink(folder.Path() / "a.TXT", folder.Path() / "link.txt");
    std::filesystem::create_symlink(folder.Path() / "missing", folder.Path() / "dangling.txt");
    Folder opened;
    ASSERT_FALSE(opened.Open(folder.Path()));
    Error error;
    std::vector<std::string> names;
    for (const FolderEntry& file : EiExportReader::ListExportFiles(opened, error)) names.push_back(file.name);
    EXPECT_FALSE(error);
    EXPECT_EQ(names, (std::vector<std::string>{".txt", "a.TXT", "B.txt", "b.txt", "c.Txt", "link.txt"}));
}
#endif

TEST(ListExportFiles, MissingFolderIsAnError) {
    TestFolder top;
    Folder folder;
    std::filesystem::path missing = top.Path() / "missing";
    EXPECT_EQ(Message(folder.Open(missing)), "Cannot list folder " + PathText(missing) + ": No such file or directory");
}

#ifndef _WIN32
// Reading /proc/self/mem at offset 0 fails for every user, root too.
void AddUnreadable(const TestFolder& folder, const std::string& name) {
    std::filesystem::create_symlink("/proc/self/mem", folder.Path() / name);
}
#endif

#ifndef _WIN32  // needs POSIX: see the Windows tests
TEST(EiExportReader, UnreadableFileStopsOrIsSkippedAsAsked) {
    TestFolder folder;
    AddUnreadable(folder, "a.txt");
    folder.Write("b.txt", CrLfLines({"<RECORD 1>", "Title:B"}));
    std::string path = (folder.Path() / "a.txt").string();

    Collected stopped;
    auto stop = EiExportReader::Read(folder.Path(), testing::Utf8Codec(), stopped.Sink(),
                                     EiExportReader::Options{});
    EXPECT_EQ(Message(stop.failure), "Cannot read file " + path + ": Input/output error");
    EXPECT_TRUE(stopped.puts.empty());

    Collected skipped;
    auto skip = EiExportReader::Read(folder.Path(), testing::Utf8Codec(), skipped.Sink(),
                                     Skipping());
    EXPECT_FALSE(skip.failure);
    ASSERT_EQ(skip.skippedFiles.size(), 1u);
    EXPECT_EQ(skip.skippedFiles[0].subject, path);
    EXPECT_EQ(skipped.puts, (std::vector<Put>{{2, 2, "B"}}));
}
#endif

}  // namespace
}  // namespace ruvuvov1
