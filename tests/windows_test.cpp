// What Windows does its own way: files locked against sharing, folder names
// outside the ANSI code page, the system's code page, temporary files of
// killed runs. These take the place of the POSIX-only tests there.
#include "excel/excel_export.h"
#include "text/files.h"
#include "text/path_text.h"
#include "wos/wos_export.h"

#include "test_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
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
    EXPECT_EQ(AnsiCodec::ForSystem().Name(), codePage == CP_UTF8 ? "UTF-8" : "windows-" + std::to_string(codePage));
}

// An export saved in the system's code page (936 on Chinese Windows) is read
// in it, and EI.txt is UTF-8 with a byte-order mark, as on Linux.
TEST(Windows, ReadsTheSystemsCodePageAndWritesUtf8) {
    TestFolder folder;
    AnsiCodec system = AnsiCodec::ForSystem();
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

TEST(Windows, TheNextRunOfEitherExportRemovesWhatAKilledRunLeft) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    for (auto run : {WosExport::Export, ExcelExport::Export}) {
        folder.Write(".EI.txt.k1LLed", "left by a run killed outright");
        folder.Write(".EI.xlsx.k1LLed", "left by a run killed outright");
        fs::path live = folder.Write(".EI.txt.Live01", "a run still writing");
        LockedFile held(live);  // a live run holds its own open
        ASSERT_FALSE(run(folder.Path(), testing::Utf8Codec(), {}).error);
        std::vector<std::string> names = folder.Names();
        EXPECT_EQ(std::count(names.begin(), names.end(), ".EI.txt.k1LLed"), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), ".EI.xlsx.k1LLed"), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), ".EI.txt.Live01"), 1);
    }
}

// The workbook library's dozen scratch files go into a hidden folder of the
// run's own, which the run removes; a killed run's folder goes with the next
// run, a live run's stays.
TEST(Windows, TheWorkbookLibrarysScratchFilesStayInAFolderOfTheRunsOwn) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    for (const char* left : {".EI.xlsx.scratch.k1LLed", ".EI.xlsx.scratch.Live01"}) {
        fs::create_directory(folder.Path() / left);
        std::ofstream(folder.Path() / left / "tmp.AbCdEfGhIj", std::ios::binary) << "a killed run's";
        std::ofstream(folder.Path() / left / "lock", std::ios::binary) << "";
    }
    LockedFile live(folder.Path() / ".EI.xlsx.scratch.Live01" / "lock");  // a live run holds its lock
    ASSERT_TRUE(live.Held());
    ExportResult result = ExcelExport::Export(folder.Path(), testing::Utf8Codec());
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{".EI.xlsx.scratch.Live01", "EI.xlsx", "a.txt"}));

    Folder opened;
    ASSERT_FALSE(opened.Open(folder.Path()));
    {
        ScratchFolder scratch;
        ASSERT_FALSE(scratch.Open(opened, "EI.xlsx"));
        DWORD attributes = GetFileAttributesW((folder.Path() / scratch.Name()).c_str());
        EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY),
                  DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY});
        std::ofstream(folder.Path() / scratch.Name() / "tmp.KlMnOpQrSt", std::ios::binary) << "the library's";
    }
    EXPECT_EQ(folder.Names().size(), 3u);  // the run's own folder went with it
}

// What a user sees in a folder: scratch files are hidden and temporary while
// they are written, and the output is an ordinary file.
TEST(Windows, ScratchFilesAreHiddenAndTheOutputIsNot) {
    TestFolder folder;
    Folder opened;
    ASSERT_FALSE(opened.Open(folder.Path()));
    ReplacementFile file;
    ASSERT_FALSE(file.Open(opened, "EI.txt"));
    ASSERT_FALSE(file.Write("FN Thomson Reuters Web of Knowledge\r\n"));
    std::vector<std::string> names = folder.Names();
    ASSERT_EQ(names.size(), 1u);
    // (Wine keeps the hidden attribute but not the temporary one, which only steers Windows' cache.)
    DWORD scratch = GetFileAttributesW((folder.Path() / names[0]).c_str());
    EXPECT_EQ(scratch & FILE_ATTRIBUTE_HIDDEN, DWORD{FILE_ATTRIBUTE_HIDDEN});
    ASSERT_FALSE(file.Commit());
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
