// What Windows does its own way: files locked against sharing, folder names
// outside the ANSI code page, the system's code page, temporary files of
// killed runs. These take the place of the POSIX-only tests there.
#include "export/text_export.h"
#include "export/workbook_export.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/path_text.h"

#include "test_folder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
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
    EXPECT_EQ(Message(text.error), "a.txt is open in another program (Excel, for example): close it and convert again.");
    ExportResult workbook = ExcelExport::Export(folder.Path(), testing::Utf8Codec());
    ASSERT_FALSE(workbook.error) << Message(workbook.error);
    ASSERT_EQ(workbook.skippedFiles.size(), 1u);
    EXPECT_EQ(workbook.skippedFiles[0].subject, "a.txt");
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
    EXPECT_EQ(SystemCodePage().Name(), codePage == CP_UTF8 ? "UTF-8" : "windows-" + std::to_string(codePage));
}

// An export saved in the system's code page (936 on Chinese Windows) is read
// in it, and EI.txt is UTF-8 with a byte-order mark, as on Linux.
TEST(Windows, ReadsTheSystemsCodePageAndWritesUtf8) {
    TestFolder folder;
    AnsiCodec system = SystemCodePage();
    const char* title = GetACP() == 936 ? "中文 谢谢 α" : "Müller Ångström";
    folder.Write("a.txt", system.Encode(testing::T(CrLfLines({"<RECORD 1>", std::string("Title:") + title + " &Lstrok;&oslash;"}))));
    ExportResult result = WosExport::Export(folder.Path(), system);
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(Notes(result), "1 record was converted.");
    std::string text = folder.Read("EI.txt");
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF" "FN Thomson Reuters Web of Knowledge\r\n", 0), 0u);
    EXPECT_EQ(testing::S(AnsiCodec::DecodeUtf8(text)), text);
    EXPECT_NE(text.find(std::string("\r\nTI ") + title + " Łø\r\n"), std::string::npos);
}

// The process a killed run is made in (see LeaveAKilledRun): it ends at its step.
TEST(KilledRun, DISABLED_Helper) {
    std::vector<wchar_t> folder(32768), target(256), step(16);
    ASSERT_GT(GetEnvironmentVariableW(L"RUVUVOV1_KILLED_RUN_FOLDER", folder.data(), 32768), 0u);
    ASSERT_GT(GetEnvironmentVariableW(L"RUVUVOV1_KILLED_RUN_TARGET", target.data(), 256), 0u);
    ASSERT_GT(GetEnvironmentVariableW(L"RUVUVOV1_KILLED_RUN_STEP", step.data(), 16), 0u);
    testing::RunUntilKilled(fs::path(folder.data()), PathText(fs::path(target.data())),
                            static_cast<testing::RunStep>(std::stoi(std::wstring(step.data()))));
}

// A junction named like a scratch folder, as any user can make with
// `mklink /J`: the clean-up leaves it and what it leads to whole. (A
// symbolic link is tried on both platforms; Wine may make no junction.)
TEST(Windows, AJunctionNamedLikeAScratchFolderIsNeverFollowed) {
    TestFolder folder, elsewhere;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    elsewhere.Write("thesis.docx", "a user's thesis");
    fs::path junction = folder.Path() / ".EI.xlsx.scratch.junctn";
    ASSERT_TRUE(CreateDirectoryW(junction.c_str(), nullptr));
    HANDLE handle = CreateFileW(junction.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // A mount-point reparse buffer: the target as the system names it, then its print name.
    std::wstring substitute = L"\\??\\" + elsewhere.Path().wstring(), print = elsewhere.Path().wstring();
    std::vector<BYTE> buffer(8 + 8 + (substitute.size() + print.size() + 2) * sizeof(wchar_t));
    auto put16 = [&](std::size_t at, std::size_t value) { buffer[at] = BYTE(value & 0xFF); buffer[at + 1] = BYTE(value >> 8); };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(buffer.data(), &tag, 4);
    put16(4, buffer.size() - 8);
    put16(8, 0);
    put16(10, substitute.size() * sizeof(wchar_t));
    put16(12, (substitute.size() + 1) * sizeof(wchar_t));
    put16(14, print.size() * sizeof(wchar_t));
    std::memcpy(buffer.data() + 16, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
    std::memcpy(buffer.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), print.c_str(),
                (print.size() + 1) * sizeof(wchar_t));
    DWORD returned = 0;
    bool made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                                nullptr, 0, &returned, nullptr);
    CloseHandle(handle);
    if (!made || !(GetFileAttributesW(junction.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "no junction here (Wine makes none): the symbolic link tests stand for it";
    ASSERT_FALSE(ExcelExport::Export(folder.Path(), testing::Utf8Codec()).error);
    ASSERT_FALSE(WosExport::Export(folder.Path(), testing::Utf8Codec()).error);
    EXPECT_EQ(elsewhere.Names(), std::vector<std::string>{"thesis.docx"});
    EXPECT_TRUE(GetFileAttributesW(junction.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The check the clean-up makes of every entry before it empties or removes
// it, on the attributes a junction, a link and a plain entry have (Wine 8
// makes no reparse point, so the check is tried on its own too).
TEST(Windows, TheCleanUpTakesNoReparsePointForAFolderOrFile) {
    const DWORD reparse = FILE_ATTRIBUTE_REPARSE_POINT, folder = FILE_ATTRIBUTE_DIRECTORY,
                hidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;
    EXPECT_TRUE(IsPlainEntry(folder | FILE_ATTRIBUTE_HIDDEN, true));
    EXPECT_FALSE(IsPlainEntry(folder | reparse, true));  // a junction, or a link to a folder
    EXPECT_FALSE(IsPlainEntry(folder | reparse | FILE_ATTRIBUTE_HIDDEN, true));
    EXPECT_FALSE(IsPlainEntry(FILE_ATTRIBUTE_NORMAL, true));
    EXPECT_TRUE(IsPlainEntry(hidden, false));
    EXPECT_TRUE(IsPlainEntry(FILE_ATTRIBUTE_ARCHIVE, false));
    EXPECT_FALSE(IsPlainEntry(reparse | FILE_ATTRIBUTE_ARCHIVE, false));  // a link to a file
    EXPECT_FALSE(IsPlainEntry(folder, false));
}

// What a user sees in a folder: the run's scratch folder and the files in
// it are hidden while they are written, and the output is an ordinary file.
TEST(Windows, ScratchFilesAreHiddenAndTheOutputIsNot) {
    TestFolder folder;
    Folder opened;
    ASSERT_FALSE(opened.Open(folder.Path()));
    {
        ScratchFolder scratch;
        ASSERT_FALSE(scratch.Open(opened, "EI.txt"));
        ReplacementFile file;
        ASSERT_FALSE(file.Open(scratch, "EI.txt"));
        ASSERT_FALSE(file.Write("FN Thomson Reuters Web of Knowledge\r\n"));
        // (Wine keeps the hidden attribute but not the temporary one, which only steers Windows' cache.)
        for (const fs::path& hidden : {folder.Path() / PathFromText(scratch.Name()), folder.Path() / PathFromText(file.TemporaryName())})
            EXPECT_EQ(GetFileAttributesW(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN, DWORD{FILE_ATTRIBUTE_HIDDEN}) << PathText(hidden);
        ASSERT_FALSE(file.Commit());
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"EI.txt"});
    DWORD output = GetFileAttributesW((folder.Path() / "EI.txt").c_str());
    EXPECT_EQ(output & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY), DWORD{0});
}

// Excel holds a workbook it has open without sharing: the user is told to close it.
TEST(Windows, AnOutputOpenInAnotherProgramIsKeptAndNamed) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    folder.Write("EI.xlsx", "earlier workbook");
    folder.Write("EI.txt", "FN Thomson Reuters Web of Knowledge\r\nearlier");
    using Run = ExportResult (*)(const fs::path&, const AnsiCodec&, const EiExportReader::Options&);
    const std::pair<const char*, Run> outputs[] = {{"EI.xlsx", ExcelExport::Export}, {"EI.txt", WosExport::Export}};
    for (auto [name, run] : outputs) {
        LockedFile excel(folder.Path() / name);
        ASSERT_TRUE(excel.Held());
        ExportResult result = run(folder.Path(), testing::Utf8Codec(), {});
        EXPECT_EQ(Message(result.error), std::string(name) + " is open in another program (Excel, for example): close "
                                                             "it and convert again.");
        EXPECT_EQ(Message(result.error, Language::kChinese),
                  std::string(name) + " 正被其他程序（例如Excel）打开，请关闭后重新转换。");
    }
    EXPECT_EQ(folder.Read("EI.xlsx"), "earlier workbook");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"EI.txt", "EI.xlsx", "a.txt"}));
}

// With nothing but a file that another program holds, the user learns which.
TEST(Windows, NoRecordsNamesTheFilesThatCouldNotBeRead) {
    TestFolder folder;
    fs::path only = folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    LockedFile held(only);
    EXPECT_EQ(Message(ExcelExport::Export(folder.Path(), testing::Utf8Codec()).error),
              "No EI records were found in " + PathText(fs::canonical(folder.Path())) +
                  ", so nothing was written. These files could not be read:\na.txt is open in another program "
                  "(Excel, for example): close it and convert again.");
}

}  // namespace
}  // namespace ruvuvov1
