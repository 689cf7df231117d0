// What Windows does its own way: files locked against sharing, folder names
// outside the ANSI code page, the system's code page, temporary files of
// killed runs. These take the place of the POSIX-only tests there.
#include "excel/excel_export.h"
#include "text/path_text.h"
#include "wos/wos_export.h"

#include "test_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>

namespace ruvuvov1 {
namespace {

using testing::CrLfLines;
using testing::TestFolder;
namespace fs = std::filesystem;

// A file opened with no sharing, as another program may hold it.
class LockedFile {
public:
    explicit LockedFile(const fs::path& path)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~LockedFile() { CloseHandle(handle_); }
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST(Windows, ALockedFileIsUnreadable) {
    TestFolder folder;
    fs::path locked = folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    folder.Write("b.txt", CrLfLines({"<RECORD 1>", "Title:B"}));
    LockedFile lock(locked);
    ASSERT_TRUE(lock.Held());
    ExportResult text = WosExport::Export(folder.Path(), testing::Utf8Codec());
    EXPECT_EQ(Message(text.error), "Cannot read file " + PathText(locked) + ": Permission denied");
    ExportResult workbook = ExcelExport::Export(folder.Path(), testing::Utf8Codec());
    ASSERT_FALSE(workbook.error) << Message(workbook.error);
    ASSERT_EQ(workbook.skippedFiles.size(), 1u);
    EXPECT_EQ(workbook.skippedFiles[0].subject, PathText(locked));
    EXPECT_EQ(workbook.records, 1);
}

TEST(Windows, NamesOutsideTheAnsiCodePage) {
    TestFolder top;
    fs::path folder = top.Path() / PathFromText("测试");
    fs::create_directory(folder);
    std::ofstream(folder / PathFromText("中文.txt"), std::ios::binary) << CrLfLines({"<RECORD 1>", "Title:A"});
    ExportResult text = WosExport::Export(folder, testing::Utf8Codec());
    ASSERT_FALSE(text.error) << Message(text.error);
    EXPECT_EQ(PathText(text.written), PathText(fs::canonical(folder) / "EI.txt"));
    ExportResult workbook = ExcelExport::Export(folder, testing::Utf8Codec());
    ASSERT_FALSE(workbook.error) << Message(workbook.error);
    EXPECT_TRUE(fs::exists(folder / "EI.xlsx"));
    EXPECT_EQ(workbook.records, 1);
}

TEST(Windows, TheDefaultCodePageIsTheSystems) {
    UINT codePage = GetACP();
    EXPECT_EQ(AnsiCodec::ForSystem().Name(), codePage == CP_UTF8 ? "UTF-8" : "windows-" + std::to_string(codePage));
}

TEST(Windows, TheNextRunRemovesWhatAKilledRunLeft) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    folder.Write(".EI.txt.k1LLed", "left by a run killed outright");
    fs::path live = folder.Write(".EI.txt.Live01", "a run still writing");
    LockedFile held(live);  // a live run holds its own open
    ASSERT_FALSE(WosExport::Export(folder.Path(), testing::Utf8Codec()).error);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{".EI.txt.Live01", "EI.txt", "a.txt"}));
}

}  // namespace
}  // namespace ruvuvov1
