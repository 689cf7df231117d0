// When things go wrong around a conversion (a full disk, a killed run, a path
// through links), the earlier outputs stay as they were and nothing is left behind.
#include "excel/excel_export.h"
#include "excel/saved_workbook.h"
#include "text/files.h"
#include "wos/wos_export.h"

#include "test_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace ruvuvov1 {
namespace {

using testing::CrLfLines;
using testing::TestFolder;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

const std::string kEarlierText = "FN Thomson Reuters Web of Knowledge\r\nVR 1.0\r\nearlier\r\n";

// `count` records of about `abstract` bytes each, of letters that do not compress away.
std::string Records(int count, std::size_t abstract) {
    std::string text;
    unsigned state = 1;
    for (int i = 1; i <= count; ++i) {
        std::string letters(abstract, ' ');
        for (char& c : letters) c = static_cast<char>('a' + (state = state * 1103515245u + 12345u) % 26);
        text += CrLfLines({"<RECORD " + std::to_string(i) + ">", "Accession number:" + std::to_string(20100000 + i),
                           "Title:Record " + std::to_string(i), "Authors:Li, Ming (1); Wu, Bo (1)",
                           "Author affiliation:(1) Lab, Town", "Abstract:" + letters});
    }
    return text;
}

// A file system of one megabyte, for as long as the test runs; only root may make one.
class SmallDisk {
public:
    SmallDisk() {
        if (::geteuid() == 0 && ::mount("tmpfs", folder_.Path().c_str(), "tmpfs", 0, "size=1m") == 0) mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    const TestFolder& Folder() const { return folder_; }

private:
    TestFolder folder_;
    bool mounted_ = false;
};

TEST(FullDisk, NeitherExportReplacesAnEarlierOutputOrLeavesAFile) {
    SmallDisk disk;
    if (!disk.Mounted()) GTEST_SKIP() << "making a small file system needs root";
    const TestFolder& folder = disk.Folder();
    folder.Write("EI.txt", kEarlierText);
    folder.Write("EI.xlsx", "earlier workbook");
    folder.Write("a.txt", Records(300, 2000));  // 0.6 MB: its outputs do not fit beside it

    ExportResult text = WosExport::Export(folder.Path(), testing::Utf8Codec());
    EXPECT_EQ(Message(text.error),
              "Cannot write file " + (folder.Path() / "EI.txt").string() + ": No space left on device");
    ExportResult workbook = ExcelExport::Export(folder.Path(), testing::Utf8Codec());
    // Whichever part of the workbook first finds the disk full says so.
    EXPECT_NE(Message(workbook.error).find((folder.Path() / "EI.xlsx").string() + ": No space left on device"),
              std::string::npos) << Message(workbook.error);
    EXPECT_EQ(folder.Read("EI.txt"), kEarlierText);
    EXPECT_EQ(folder.Read("EI.xlsx"), "earlier workbook");
    EXPECT_EQ(folder.Names(), (Names{"EI.txt", "EI.xlsx", "a.txt"}));
}

// The workbook's scratch files go beside it: a small temporary folder does not cut it short.
TEST(FullDisk, ASmallTemporaryFolderDoesNotMatter) {
    SmallDisk disk;
    if (!disk.Mounted()) GTEST_SKIP() << "making a small file system needs root";
    TestFolder folder;
    folder.Write("a.txt", Records(300, 2000));
    std::string saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", disk.Folder().Path().c_str(), 1);
    ExportResult workbook = ExcelExport::Export(folder.Path(), testing::Utf8Codec());
    if (saved.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", saved.c_str(), 1);
    EXPECT_FALSE(workbook.error) << Message(workbook.error);
    EXPECT_EQ(workbook.records, 300);
}

TEST(Folders, TheFolderReadIsTheFolderWritten) {
    TestFolder top;
    fs::create_directories(top.Path() / "x" / "real");
    fs::create_directories(top.Path() / "y");
    fs::create_directory_symlink(top.Path() / "x" / "real", top.Path() / "y" / "link");
    std::ofstream(top.Path() / "x" / "a.txt", std::ios::binary) << CrLfLines({"<RECORD 1>", "Title:In x"});
    std::ofstream(top.Path() / "y" / "EI.txt", std::ios::binary) << kEarlierText;

    fs::path folder = top.Path() / "y" / "link" / "..";  // the link's target's parent: x
    ExportResult result = WosExport::Export(folder, testing::Utf8Codec());
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(result.written, top.Path() / "x" / "EI.txt");
    EXPECT_TRUE(fs::exists(top.Path() / "x" / "EI.txt"));
    std::ifstream untouched(top.Path() / "y" / "EI.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(untouched), {}), kEarlierText);
    ExportResult workbook = ExcelExport::Export(folder, testing::Utf8Codec());
    EXPECT_EQ(workbook.written, top.Path() / "x" / "EI.xlsx");
}

TEST(Folders, AnEmptyFolderNameIsAnError) {
    EXPECT_EQ(Message(WosExport::Export("", testing::Utf8Codec()).error),
              "No folder was given: name the folder that holds the EI exports.");
}

// The names in `folder` that begin with `prefix`.
Names Starting(const TestFolder& folder, const std::string& prefix) {
    Names out;
    for (const std::string& name : folder.Names())
        if (name.rfind(prefix, 0) == 0) out.push_back(name);
    return out;
}

pid_t StartTool(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string tool = RUVUVOV1_CONVERT;
    argv.push_back(tool.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Every part of the workbook inflates whole and its XML is well formed.
bool IsWholeWorkbook(const fs::path& path) {
    InputFile file;
    std::vector<Zip::Entry> entries;
    std::string sheet;
    return !file.Open(path) && !CheckPackage(file, path, entries, sheet);
}

TEST(Interrupted, ASignalRemovesTheTemporaryFile) {
    TestFolder folder;
    folder.Write("a.txt", Records(50000, 2000));  // 100 MB: long enough to be stopped while it writes
    struct Case {
        const char* command;
        const char* temporaryPrefix;
        int signal;
    };
    for (const Case& c : {Case{"wos", ".EI.txt.", SIGTERM}, Case{"xlsx", ".EI.xlsx.", SIGINT},
                          Case{"xlsx", ".EI.xlsx.", SIGHUP}}) {
        pid_t pid = StartTool({c.command, "--encoding", "UTF-8", folder.Path().string()});
        ASSERT_GT(pid, 0);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Starting(folder, c.temporaryPrefix).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ::kill(pid, c.signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status)) {  // finished before the signal came: nothing to remove
            ADD_FAILURE() << c.command << " ended before the signal";
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.command;
        EXPECT_EQ(Starting(folder, "."), Names{}) << c.command;
        // A signal that comes just after the commit finds the output whole.
        for (const std::string& output : Starting(folder, "EI.")) {
            if (output == "EI.txt") EXPECT_EQ(folder.Read(output).substr(folder.Read(output).size() - 2), "EF");
            else EXPECT_TRUE(IsWholeWorkbook(folder.Path() / output)) << output;
            fs::remove(folder.Path() / output);
        }
    }
}

TEST(Interrupted, TheNextRunRemovesWhatAKilledRunLeft) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    folder.Write(".EI.txt.k1LLed", "left by a run killed outright");
    folder.Write(".EI.txt.notours-too-long", "not a temporary file of this program");
    fs::path live = folder.Write(".EI.txt.Live01", "a run still writing");
    int fd = ::open(live.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // as the live run holds its own

    ASSERT_FALSE(WosExport::Export(folder.Path(), testing::Utf8Codec()).error);
    EXPECT_EQ(folder.Names(), (Names{".EI.txt.Live01", ".EI.txt.notours-too-long", "EI.txt", "a.txt"}));
    ::close(fd);
}

TEST(DurableCommit, TheFolderIsSyncedAfterTheRename) {
    if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    TestFolder folder, log;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    std::string trace = (log.Path() / "trace").string();
    // LeakSanitizer cannot run under a tracer; the sanitizer build checks leaks elsewhere.
    std::string command = "ASAN_OPTIONS=detect_leaks=0 strace -qq -e trace=rename,renameat,renameat2,openat,fsync -o '" +
                          trace + "' " RUVUVOV1_CONVERT " wos --encoding UTF-8 '" + folder.Path().string() +
                          "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string calls = log.Read("trace");
    // The folder is opened once; the rename and the sync go through it.
    std::string folderOpen = "openat(AT_FDCWD, \"" + folder.Path().string() + "\", O_RDONLY|O_CLOEXEC|O_DIRECTORY) = ";
    std::size_t opened = calls.find(folderOpen);
    ASSERT_NE(opened, std::string::npos) << calls;
    std::string fd = calls.substr(opened + folderOpen.size(), calls.find('\n', opened) - opened - folderOpen.size());
    std::size_t renamed = calls.find("renameat", opened);
    ASSERT_NE(renamed, std::string::npos) << calls;
    EXPECT_NE(calls.find("(" + fd + ", \".EI.txt.", renamed), std::string::npos) << calls.substr(renamed);
    EXPECT_NE(calls.find("fsync(" + fd + ")", renamed), std::string::npos) << calls.substr(renamed);
}

}  // namespace
}  // namespace ruvuvov1
