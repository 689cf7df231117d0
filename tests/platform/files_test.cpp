#include "platform/files.h"

#include "export/text_export.h"
#include "export/workbook_export.h"
#include "platform/path_text.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace ruvuvov1 {
namespace {

using testing::TestFolder;

// One file read at offsets in any order, as the workbook's check reads its
// archive: each read gives the bytes at its offset, however the one before
// it left the file.
TEST(InputFile, ReadsAtEachOffsetInAnyOrder) {
    TestFolder folder;
    InputFile file;
    ASSERT_FALSE(file.Open(folder.Write("a.txt", "0123456789")));
    EXPECT_EQ(file.Size(), 10u);
    struct Case {
        std::uint64_t offset;
        std::size_t most;
        const char* bytes;
    };
    for (const Case& c : {Case{0, 4, "0123"}, Case{6, 10, "6789"}, Case{2, 3, "234"}, Case{4, 6, "456789"},
                          Case{10, 4, ""}, Case{12, 4, ""}, Case{0, 100, "0123456789"}, Case{9, 1, "9"}}) {
        std::string block = "old";
        EXPECT_FALSE(file.ReadAt(c.offset, c.most, block));
        EXPECT_EQ(block, c.bytes) << c.offset << "+" << c.most;
    }
}

// A read stops at the size the file had on opening only where it stops
// short there: what was added since is read, and the reader can tell.
TEST(InputFile, ReadsWhatWasAddedSinceItWasOpened) {
    TestFolder folder;
    InputFile file;
    std::filesystem::path path = folder.Write("a.txt", "0123");
    ASSERT_FALSE(file.Open(path));
    std::ofstream(path, std::ios::binary | std::ios::app) << "4567";
    std::string block;
    EXPECT_FALSE(file.ReadAt(2, 100, block));
    EXPECT_EQ(block, "234567");
    EXPECT_EQ(file.Size(), 4u);
}

}  // namespace
}  // namespace ruvuvov1

namespace ruvuvov1 {
namespace {

namespace fs = std::filesystem;
using testing::RunStep;

// Both exports, one after the other, on `folder`.
void ConvertBoth(const TestFolder& folder) {
    ASSERT_FALSE(WosExport::Export(folder.Path(), testing::Utf8Codec()).error);
    ASSERT_FALSE(ExcelExport::Export(folder.Path(), testing::Utf8Codec()).error);
}

// The names in the folder that begin with a dot: what the runs may have left.
std::vector<std::string> Hidden(const TestFolder& folder) {
    std::vector<std::string> names;
    for (const std::string& name : folder.Names())
        if (name[0] == '.') names.push_back(name);
    return names;
}

// A user's folders and files with the names of the temporaries, and links
// with them, are the user's: no run removes, follows or empties them.
TEST(ScratchFolders, NothingOfTheUsersIsTouched) {
    TestFolder folder, elsewhere;
    folder.Write("a.txt", testing::CrLfLines({"<RECORD 1>", "Title:A"}));
    elsewhere.Write("thesis.docx", "a user's thesis");
    fs::create_directory(folder.Path() / ".EI.xlsx.scratch.backup");
    folder.Write(".EI.xlsx.scratch.backup/notes.docx", "a user's notes");
    // As an earlier version left it, or a user made it: a lock file without a token.
    fs::create_directory(folder.Path() / ".EI.txt.scratch.k1LLed");
    folder.Write(".EI.txt.scratch.k1LLed/lock", "");
    folder.Write(".EI.txt.scratch.k1LLed/tmp.AbCdEfGhIj", "an earlier version's");
    folder.Write(".EI.txt.backup", "a user's backup");
    folder.Write(".EI.xlsx.my-old", "a user's old workbook");
    bool links = true;
    std::error_code ec;
    fs::create_directory_symlink(elsewhere.Path(), folder.Path() / ".EI.xlsx.scratch.linkkk", ec);
    links = links && !ec;
    // A folder of the scratch folders' form whose lock file is a link to a token.
    fs::create_directory(folder.Path() / ".EI.txt.scratch.linked");
    elsewhere.Write("token", NewScratchToken());
    fs::create_symlink(elsewhere.Path() / "token", folder.Path() / ".EI.txt.scratch.linked" / "lock", ec);
    links = links && !ec;
    // Without the link it is an empty folder of a scratch folder's name, which the next run takes for a killed run's.
    if (ec) fs::remove(folder.Path() / ".EI.txt.scratch.linked");
    const std::vector<std::string> before = Hidden(folder);
    for (int run = 0; run < 2; ++run) ConvertBoth(folder);
    EXPECT_EQ(Hidden(folder), before);
    EXPECT_EQ(folder.Read(".EI.xlsx.scratch.backup/notes.docx"), "a user's notes");
    EXPECT_EQ(folder.Read(".EI.txt.scratch.k1LLed/tmp.AbCdEfGhIj"), "an earlier version's");
    EXPECT_EQ(folder.Read(".EI.txt.backup"), "a user's backup");
    EXPECT_EQ(folder.Read(".EI.xlsx.my-old"), "a user's old workbook");
    EXPECT_EQ(elsewhere.Read("thesis.docx"), "a user's thesis");
    EXPECT_EQ(elsewhere.Names(), (std::vector<std::string>{"thesis.docx", "token"}));
    // Where the system makes no links (Wine 8), the user's own files and folders alone were tried.
    (void)links;
}

// What a run killed outright left, at whichever step, goes with the next
// run of either export; a live run's folder stays.
TEST(ScratchFolders, WhatAKilledRunLeftGoesWithTheNextRun) {
    for (const char* target : {"EI.txt", "EI.xlsx"})
        for (RunStep step : {RunStep::kScratchFolderMade, RunStep::kTemporaryWritten, RunStep::kLibraryFilesMade,
                             RunStep::kBeforeTheRename}) {
            TestFolder folder;
            folder.Write("a.txt", testing::CrLfLines({"<RECORD 1>", "Title:A"}));
            folder.Write("EI.xlsx", "an earlier workbook");
            testing::LeaveAKilledRun(folder.Path(), target, step);
            std::vector<std::string> left = Hidden(folder);
            ASSERT_EQ(left.size(), 1u) << target << " " << static_cast<int>(step);
            EXPECT_TRUE(IsScratchFolderName(left[0], target)) << left[0];
            EXPECT_EQ(folder.Read("EI.xlsx"), "an earlier workbook");  // a killed run replaces nothing

            Folder opened;
            ASSERT_FALSE(opened.Open(folder.Path()));
            ScratchFolder live;
            ASSERT_FALSE(live.Open(opened, "EI.txt"));  // another run, still going
            ConvertBoth(folder);
            EXPECT_EQ(Hidden(folder), std::vector<std::string>{live.Name()}) << target << " " << static_cast<int>(step);
        }
}

// A run killed between making its scratch folder and locking it, or after
// removing its lock, leaves an empty folder: the next run removes it. One
// of such a name that holds a file of the user's stays.
TEST(ScratchFolders, AnEmptyScratchFolderGoesWithTheNextRun) {
    TestFolder folder;
    folder.Write("a.txt", testing::CrLfLines({"<RECORD 1>", "Title:A"}));
    const std::string empty = TemporaryNameFor("EI.txt.scratch"), usersOwn = TemporaryNameFor("EI.xlsx.scratch");
    fs::create_directory(folder.Path() / empty);
    fs::create_directory(folder.Path() / usersOwn);
    folder.Write(usersOwn + "/notes.docx", "a user's notes");
    ASSERT_TRUE(IsScratchFolderName(empty, "EI.txt"));
    ConvertBoth(folder);
    EXPECT_EQ(Hidden(folder), std::vector<std::string>{usersOwn});
    EXPECT_EQ(folder.Read(usersOwn + "/notes.docx"), "a user's notes");
}

// A link that a killed run's folder holds is neither removed nor followed:
// the folder it leads to keeps what it holds, and so the scratch folder stays.
TEST(ScratchFolders, ALinkInAScratchFolderIsNeverFollowed) {
    TestFolder folder, elsewhere;
    folder.Write("a.txt", testing::CrLfLines({"<RECORD 1>", "Title:A"}));
    elsewhere.Write("thesis.docx", "a user's thesis");
    testing::LeaveAKilledRun(folder.Path(), "EI.xlsx", RunStep::kLibraryFilesMade);
    std::vector<std::string> left = Hidden(folder);
    ASSERT_EQ(left.size(), 1u);
    std::error_code ec;
    fs::create_directory_symlink(elsewhere.Path(), folder.Path() / PathFromText(left[0]) / "linked", ec);
    if (ec) GTEST_SKIP() << "no links here";
    ConvertBoth(folder);
    EXPECT_EQ(elsewhere.Names(), std::vector<std::string>{"thesis.docx"});
    EXPECT_EQ(Hidden(folder), left);
    EXPECT_TRUE(fs::is_symlink(folder.Path() / PathFromText(left[0]) / "linked"));
}

// A run's scratch folder holds a token in its lock file while it lives, and
// goes with the run, with everything the run made in it.
TEST(ScratchFolders, ARunsFolderHoldsItsTokenAndGoesWithIt) {
    TestFolder folder;
    Folder opened;
    ASSERT_FALSE(opened.Open(folder.Path()));
    std::string name;
    {
        ScratchFolder scratch;
        ASSERT_FALSE(scratch.Open(opened, "EI.txt"));
        name = scratch.Name();
        EXPECT_TRUE(IsScratchFolderName(name, "EI.txt"));
        ReplacementFile file;
        ASSERT_FALSE(file.Open(scratch, "EI.txt"));
        ASSERT_FALSE(file.Write("FN x\r\n"));
        EXPECT_EQ(file.TemporaryName().rfind(name, 0), 0u);
        ASSERT_FALSE(file.Commit());
        EXPECT_EQ(folder.Read("EI.txt"), "FN x\r\n");
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"EI.txt"});
    // What a killed run left holds its token (a live run's is held: Windows lets nobody read it).
    testing::LeaveAKilledRun(folder.Path(), "EI.txt", RunStep::kScratchFolderMade);
    std::vector<std::string> left = Hidden(folder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(IsScratchToken(folder.Read(left[0] + "/lock")));
    EXPECT_FALSE(IsScratchToken(std::string(kScratchTokenSize, 'x')));
    EXPECT_FALSE(IsScratchToken(""));
}

}  // namespace
}  // namespace ruvuvov1
