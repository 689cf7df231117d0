#include "text/files.h"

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
