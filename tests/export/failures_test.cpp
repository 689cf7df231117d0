// When things go wrong around a conversion (a full disk, a killed run, a path
// through links), the earlier outputs stay as they were and nothing is left behind.
#include "ei/export_reader.h"
#include "excel/saved_workbook.h"
#include "excel/zip_archive.h"
#include "export/text_export.h"
#include "export/workbook_export.h"
#include "platform/files.h"

#include "test_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
        // Nothing is left, or, where the workbook library had made files of
        // its own or a thread made a file as the signal came, the run's
        // folder with its token, which the next run removes.
        for (const std::string& left : Starting(folder, ".")) {
            EXPECT_TRUE(IsScratchFolderName(left, "EI.txt") || IsScratchFolderName(left, "EI.xlsx")) << left;
            EXPECT_TRUE(IsScratchToken(folder.Read(left + "/lock"))) << left;
        }
        // A signal that comes just after the commit finds the output whole.
        for (const std::string& output : Starting(folder, "EI.")) {
            if (output == "EI.txt") EXPECT_EQ(folder.Read(output).substr(folder.Read(output).size() - 2), "EF");
            else EXPECT_TRUE(IsWholeWorkbook(folder.Path() / output)) << output;
            fs::remove(folder.Path() / output);
        }
    }
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    ASSERT_FALSE(WosExport::Export(folder.Path(), testing::Utf8Codec()).error);
    EXPECT_EQ(Starting(folder, "."), Names{});
}

// A killed run's folder goes with the next run; what only looks like a
// temporary file (a user's, or an earlier version's) stays.
TEST(Interrupted, TheNextRunRemovesWhatAKilledRunLeft) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    folder.Write(".EI.txt.k1LLed", "an earlier version's, or a user's");
    testing::LeaveAKilledRun(folder.Path(), "EI.txt", testing::RunStep::kTemporaryWritten);
    ASSERT_EQ(Starting(folder, ".EI.txt.scratch.").size(), 1u);
    ASSERT_FALSE(WosExport::Export(folder.Path(), testing::Utf8Codec()).error);
    EXPECT_EQ(folder.Names(), (Names{".EI.txt.k1LLed", "EI.txt", "a.txt"}));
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
    // From the run's scratch folder into the folder.
    std::string rename = calls.substr(renamed, calls.find('\n', renamed) - renamed);
    EXPECT_NE(rename.find(", \".EI.txt."), std::string::npos) << rename;
    EXPECT_NE(rename.find(", " + fd + ", \"EI.txt\""), std::string::npos) << rename;
    EXPECT_NE(calls.find("fsync(" + fd + ")", renamed), std::string::npos) << calls.substr(renamed);
}

// The command-line tool's outcome.
struct ToolRun {
    int status;
    std::string out, err;
};

ToolRun RunShell(const std::string& command) {
    TestFolder capture;
    std::string out = (capture.Path() / "out").string(), err = (capture.Path() / "err").string();
    int status = std::system((command + " >" + out + " 2>" + err).c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), capture.Read("out"), capture.Read("err")};
}

// The tool with the fault shim loaded and `settings` in its environment.
ToolRun RunFaulty(const std::string& settings, const std::string& arguments) {
#ifdef RUVUVOV1_FAULT_SHIM
    return RunShell("LD_PRELOAD=" RUVUVOV1_FAULT_SHIM " " + settings + " " RUVUVOV1_CONVERT " " + arguments);
#else
    (void)settings;
    (void)arguments;
    return {-1, "", ""};
#endif
}

#ifdef RUVUVOV1_FAULT_SHIM
constexpr bool kFaultShim = true;
#else
constexpr bool kFaultShim = false;
#endif

// A read error in the middle of an export would leave its last record cut:
// both exports stop, and the earlier outputs stay.
TEST(ReadErrors, AReadErrorAfterAFilesFirstByteStopsBothExports) {
    if (!kFaultShim) GTEST_SKIP() << "the fault shim is not built with sanitizers";
    TestFolder folder;
    folder.Write("a.txt", Records(2000, 2000));  // 4 MB: read in several blocks
    folder.Write("EI.xlsx", "earlier workbook");
    folder.Write("EI.txt", kEarlierText);
    for (const char* command : {"xlsx", "wos"}) {
        // A byte well past the first block, whichever thread reads that part of the file.
        ToolRun run = RunFaulty("RUVUVOV1_FAIL_NAME=a.txt RUVUVOV1_FAIL_PREAD_AT=3000000",
                                std::string(command) + " --encoding UTF-8 '" + folder.Path().string() + "'");
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_EQ(run.err, "Cannot read file " + (folder.Path() / "a.txt").string() + ": Input/output error\n") << command;
    }
    EXPECT_EQ(folder.Read("EI.xlsx"), "earlier workbook");
    EXPECT_EQ(folder.Read("EI.txt"), kEarlierText);
    EXPECT_EQ(folder.Names(), (Names{"EI.txt", "EI.xlsx", "a.txt"}));
}

// The workbook library cannot tell when a write of its own fails: at every
// write, the export either ends with a whole workbook or says it failed and
// keeps the earlier one.
TEST(WorkbookLibraryFailures, EveryFailedWriteIsCaught) {
    if (!kFaultShim) GTEST_SKIP() << "the fault shim is not built with sanitizers";
    TestFolder folder, counts;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A & B", "Authors:Li, Ming (1)", "<RECORD 2>", "Title:C",
                                     "Funding details:NSFC"}));
    std::string arguments = "xlsx --encoding UTF-8 '" + folder.Path().string() + "'";
    std::string countFile = (counts.Path() / "writes").string();
    ASSERT_EQ(RunFaulty("RUVUVOV1_COUNT_WRITES=" + countFile, arguments).status, 0);
    long writes = std::stol(counts.Read("writes"));
    ASSERT_GT(writes, 10);
    int failed = 0;
    for (long k = 1; k <= writes; ++k) {
        folder.Write("EI.xlsx", "earlier workbook");
        ToolRun run = RunFaulty("RUVUVOV1_FAIL_WRITE=" + std::to_string(k), arguments);
        if (run.status == 0) {
            EXPECT_TRUE(IsWholeWorkbook(folder.Path() / "EI.xlsx")) << "write " << k;
        } else {
            ++failed;
            EXPECT_EQ(run.status, 1) << "write " << k;
            EXPECT_NE(run.err.find((folder.Path() / "EI.xlsx").string()), std::string::npos) << run.err;
            EXPECT_EQ(folder.Read("EI.xlsx"), "earlier workbook") << "write " << k;
        }
        EXPECT_EQ(folder.Names(), (Names{"EI.xlsx", "a.txt"})) << "write " << k;
    }
    EXPECT_GT(failed, 0);
}

// The rename has replaced the earlier file; a failure after it must not say the file was not written.
TEST(DurableCommit, AFailureAfterTheRenameSaysTheFileIsInPlace) {
    if (!kFaultShim) GTEST_SKIP() << "the fault shim is not built with sanitizers";
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    folder.Write("EI.txt", kEarlierText);
    ToolRun run = RunFaulty("RUVUVOV1_FAIL_DIRSYNC=1", "wos --encoding UTF-8 '" + folder.Path().string() + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, (folder.Path() / "EI.txt").string() +
                           " was written and has taken the place of the earlier file, but the system did not confirm "
                           "that it is safely on disk: Input/output error\n");
    EXPECT_NE(folder.Read("EI.txt").find("TI A"), std::string::npos);
    ToolRun chinese = RunFaulty("RUVUVOV1_FAIL_DIRSYNC=1 LANG=zh_CN.UTF-8 LC_ALL=",
                                "wos --encoding UTF-8 '" + folder.Path().string() + "'");
    EXPECT_EQ(chinese.err, (folder.Path() / "EI.txt").string() +
                               " 已经写出并替换了原来的文件，但系统没有确认它已保存到磁盘（磁盘或网络读写出错）。建议重新转换一次。\n");
}

// A file-size limit makes a write fail as a write, not end the program.
TEST(FileSizeLimit, AWritePastTheLimitFailsWithTheUsualMessage) {
    TestFolder folder;
    folder.Write("a.txt", Records(500, 2000));  // 1 MB in, more out
    folder.Write("EI.txt", kEarlierText);
    ToolRun run = RunShell("bash -c \"ulimit -f 100; exec " RUVUVOV1_CONVERT " wos --encoding UTF-8 '" +
                           folder.Path().string() + "'\"");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Cannot write file " + (folder.Path() / "EI.txt").string() + ": File too large\n");
    EXPECT_EQ(folder.Read("EI.txt"), kEarlierText);
    EXPECT_EQ(folder.Names(), (Names{"EI.txt", "a.txt"}));
}

// A user's export saved as EI.txt while a conversion runs is kept.
TEST(Folders, AnExportSavedAsTheOutputDuringARunIsKept) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    const std::string mine = CrLfLines({"<RECORD 1>", "Title:Mine"});
    EiExportReader::Options options;
    options.progress = [&](const EiExportReader::Progress&) {
        if (!folder.Exists("EI.txt")) folder.Write("EI.txt", mine);
        return true;
    };
    ExportResult result = WosExport::Export(folder.Path(), testing::Utf8Codec(), options);
    EXPECT_EQ(result.error.code, ErrorCode::kOutputInTheWay);
    EXPECT_EQ(folder.Read("EI.txt"), mine);
    EXPECT_EQ(folder.Names(), (Names{"EI.txt", "a.txt"}));
}

// The program works through the open folder: renamed during a run, the
// folder gets its output and keeps no scratch file.
TEST(Folders, AFolderRenamedDuringARunGetsItsOutput) {
    TestFolder top;
    for (auto run : {WosExport::Export, ExcelExport::Export}) {
        fs::path before = top.Path() / "exports", after = top.Path() / "renamed";
        fs::remove_all(after);
        fs::create_directory(before);
        std::ofstream(before / "a.txt", std::ios::binary) << Records(300, 2000);
        EiExportReader::Options options;
        options.blockBytes = 1 << 16;
        options.progress = [&](const EiExportReader::Progress&) {
            if (fs::exists(before)) fs::rename(before, after);
            return true;
        };
        ExportResult result = run(before, testing::Utf8Codec(), options);
        ASSERT_FALSE(result.error) << Message(result.error);
        EXPECT_EQ(result.written.parent_path(), after);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(after)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (Names{result.written.filename().string(), "a.txt"}));
        EXPECT_FALSE(fs::exists(before));
    }
}

// File names are shown as text, whatever bytes the file system holds.
TEST(Folders, AFileNameThatIsNoTextIsShownWithReplacementCharacters) {
    TestFolder folder;
    folder.Write("bad\xFFname.txt", CrLfLines({"<RECORD 1>", "Title:caf\xC3"}));
    ExportResult result = WosExport::Export(folder.Path(), testing::Utf8Codec());
    ASSERT_FALSE(result.error) << Message(result.error);
    std::string notes = Notes(result);
    EXPECT_NE(notes.find("bad\uFFFDname.txt could not be decoded"), std::string::npos) << notes;
    EXPECT_EQ(AnsiCodec::EncodeUtf8(AnsiCodec::DecodeUtf8(notes)), notes);  // all of it is UTF-8
}

}  // namespace
}  // namespace ruvuvov1
