#include "test_folder.h"

#include "platform/files.h"
#include "platform/path_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace ruvuvov1::testing {

namespace fs = std::filesystem;

TestFolder::TestFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("ruvuvov1-test-" + std::to_string(random()));
        // False means that the name is already taken, so another number is tried and two runs do
        // not share a folder. Other failures throw from here.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a test folder");
}

TestFolder::~TestFolder() {
    std::error_code ignored;
    // A test may have taken rights away from the folder, and remove_all needs them to list and
    // delete its content. The error_code forms keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

// Names are UTF-8, on Windows too.
fs::path TestFolder::Write(const std::string& name, const std::string& bytes) const {
    fs::path file = path_ / PathFromText(name);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    return file;
}

std::string TestFolder::Read(const std::string& name) const {
    std::ifstream in(path_ / PathFromText(name), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TestFolder::Exists(const std::string& name) const {
    return fs::exists(fs::symlink_status(path_ / PathFromText(name)));
}

std::vector<std::string> TestFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(PathText(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Utf8Lines(TextView text) { return SplitCrLf(S(text)); }

namespace {

[[noreturn]] void EndOutright() {
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), 0);
#endif
    _exit(0);
}

}  // namespace

void RunUntilKilled(const std::filesystem::path& folder, const std::string& target, RunStep step) {
    Folder opened;
    if (opened.Open(folder)) EndOutright();
    ScratchFolder scratch;
    if (scratch.Open(opened, target) || step == RunStep::kScratchFolderMade) EndOutright();
    ReplacementFile file;
    if (file.Open(scratch, target) || file.Write("half written") || step == RunStep::kTemporaryWritten) EndOutright();
    std::ofstream(PathFromText(scratch.LibraryPath()) / "tmp.AbCdEfGhIj", std::ios::binary) << "the library's";
    if (step == RunStep::kLibraryFilesMade) EndOutright();
    (void)file.Commit([]() -> Error { EndOutright(); });
    EndOutright();
}

void LeaveAKilledRun(const std::filesystem::path& folder, const std::string& target, RunStep step) {
#ifdef _WIN32
    // This test program again, running only the step's helper, which ends the process there.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=KilledRun.DISABLED_Helper "
                           L"--gtest_also_run_disabled_tests";
    SetEnvironmentVariableW(L"RUVUVOV1_KILLED_RUN_FOLDER", folder.c_str());
    SetEnvironmentVariableW(L"RUVUVOV1_KILLED_RUN_TARGET", PathFromText(target).c_str());
    SetEnvironmentVariableW(L"RUVUVOV1_KILLED_RUN_STEP", std::to_wstring(static_cast<int>(step)).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        throw std::runtime_error("cannot start the killed run");
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
#else
    pid_t child = ::fork();
    if (child == 0) RunUntilKilled(folder, target, step);
    int status = 0;
    ::waitpid(child, &status, 0);
#endif
}

void WriteProgramTextFiles(const TestFolder& folder) {
    std::ifstream instructions(std::filesystem::path(RUVUVOV1_PACKAGING) / PathFromText("使用说明.txt"), std::ios::binary);
    if (!instructions) throw std::runtime_error("the instructions are missing from the source tree");
    folder.Write("使用说明.txt", std::string(std::istreambuf_iterator<char>(instructions), {}));
    std::ifstream licence(std::filesystem::path(RUVUVOV1_PACKAGING) / ".." / "LICENSE", std::ios::binary);
    if (!licence) throw std::runtime_error("the licence is missing from the source tree");
    folder.Write("LICENSE.txt", std::string(std::istreambuf_iterator<char>(licence), {}));
    folder.Write("THIRD-PARTY-NOTICES.txt",
                 CrLfLines({"zlib", "", "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
                            "Upstream-Name: zlib", "Source: http://zlib.net/ contrib/amd64 contrib/asm686", "",
                            "Files: *", "Copyright: 1995-2013 Jean-loup Gailly and Mark Adler", "License: Zlib",
                            " This software is provided 'as-is'."}));
}

std::string CrLfLines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + 2;
    }
    // Only a rest without its line break is added here: "a\r\nb" gives "a" and "b", while "a\r\n"
    // gives "a" alone. Blank lines in between stay as empty strings.
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

std::string ExportedRecord::ValueOf(const std::string& label) const {
    for (const auto& [l, value] : fields)
        if (l == label) return value;
    return {};
}

std::vector<ExportedRecord> ExportedRecords(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".txt" && entry.path().filename() != "EI.txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<ExportedRecord> records;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        for (const std::string& line : SplitCrLf(std::string(std::istreambuf_iterator<char>(in), {}))) {
            std::size_t colon = line.find(':');
            // The first character outside the label's set must be the first colon: in "Title:x"
            // both are at 5. A line such as "See; also: x" fails because the search stops at the
            // semicolon.
            bool labelled = colon != std::string::npos && colon > 0 && std::isupper(static_cast<unsigned char>(line[0])) &&
                            line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ().,/-") ==
                                colon;
            if (!labelled) continue;
            std::string label = line.substr(0, colon), value = line.substr(colon + 1);
            // For a value of spaces only the search gives npos, and npos + 1 wraps to 0, so the
            // whole value is erased.
            value.erase(value.find_last_not_of(' ') + 1);
            // The accession line opens the record and is then stored as its first field too.
            // Labelled lines before the first record are dropped.
            if (label == "Accession number") records.push_back({value, {}});
            if (!records.empty()) records.back().fields.emplace_back(label, value);
        }
    }
    return records;
}

fs::path LongPathForm(const fs::path& path) {
#ifdef _WIN32
    // Windows takes a path in the "\\?\" form as it stands, so it must be absolute and use
    // backslashes before the prefix goes on.
    std::wstring text = fs::absolute(path).wstring();
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
    return text.starts_with(L"\\\\?\\") ? fs::path(text) : fs::path(L"\\\\?\\" + text);
#else
    return path;
#endif
}

AnsiCodec Utf8Codec() {
    Error error;
    return *AnsiCodec::Named("UTF-8", error);
}

std::vector<std::string> Tagged(const std::vector<std::string>& lines, const std::string& tag) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.rfind(tag, 0) == 0) out.push_back(line);
    return out;
}

std::vector<std::string> Tagged(const std::string& text, const std::string& tag) { return Tagged(SplitCrLf(text), tag); }

void CopyFolder(const std::filesystem::path& from, const TestFolder& to) {
    int n = 0;
    for (const auto& file : std::filesystem::directory_iterator(from))
        std::filesystem::copy_file(file.path(), to.Path() / ("export-" + std::to_string(++n) + ".txt"));
}

}  // namespace ruvuvov1::testing
