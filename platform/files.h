// The files layer: a folder opened once per run, files read in blocks, and
// files that replace their target only when complete.
#pragma once

#include "text/error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ruvuvov1 {

// A regular file of a folder, as the folder's listing gives it.
struct FolderEntry {
    std::string name;  // UTF-8
    std::uint64_t size = 0;
};

// A folder opened for one run. Its files are listed, read, created, renamed
// and removed through the open folder rather than its path, so that a
// folder renamed during a run keeps its output and no scratch file (Windows
// does not let anyone rename a folder that a run holds).
class Folder {
public:
    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();

    // Opens the folder as the system finds it: links followed, "." and ".."
    // taken as they are on disk, so that the files read and the file written
    // lie in the same folder whatever path led there.
    Error Open(const std::filesystem::path& path);

    // The folder's path as it was opened, and a file's in it: for messages.
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path PathOf(std::string_view name) const;
    // Where the folder is now, renamed or moved since it was opened.
    std::filesystem::path CurrentPath() const;

    // One listing: the regular files (links followed) whose names `wanted`
    // takes, with their sizes, in the system's order.
    Error ListFiles(const std::function<bool(std::string_view)>& wanted, std::vector<FolderEntry>& files) const;

    // A path by which a library that opens files by name reaches `name` in
    // this folder (the folder itself for no name): through the open folder
    // where the system offers a way, in the long-path form on Windows. UTF-8.
    std::string LibraryPath(std::string_view name = {}) const;

    std::intptr_t Handle() const { return handle_; }

private:
    std::filesystem::path path_;
    std::intptr_t handle_ = -1;  // a descriptor, or on Windows a handle
    std::string libraryFolder_;
};

// A file opened for reading in blocks. Opening never waits (a FIFO put in a
// file's place does not hang the reader), and anything but a regular file is
// refused.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    Error Open(const Folder& folder, std::string_view name);
    Error Open(const std::filesystem::path& path);
    // Up to `most` bytes from `offset` on into `block`; fewer only at the end,
    // which a read that stops short at or past the size found on opening is.
    Error ReadAt(std::uint64_t offset, std::size_t most, std::string& block);
    // The file's size when it was opened.
    std::uint64_t Size() const { return size_; }

private:
    // Checks what was opened: a regular file, and its size.
    Error Check();

    std::filesystem::path path_;
    std::intptr_t fd_ = -1;  // a descriptor, or on Windows a handle
    std::uint64_t size_ = 0;
#ifdef _WIN32
    std::uint64_t position_ = 0;  // where the handle's next read begins
#endif
};

// Reads the whole file into `bytes`.
Error ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

// Joins a folder and a file name with one separator.
std::filesystem::path InFolder(const std::filesystem::path& folder, std::string_view name);

// A fresh temporary name for `target`: ".target." and six random letters,
// hidden where a leading dot hides a file and never ending in ".txt".
constexpr std::size_t kTemporarySuffix = 6;
std::string TemporaryNameFor(std::string_view target);

// The run's own hidden folder in an export folder («.EI.txt.scratch.XXXXXX»),
// in which the run makes every temporary file: the new output before it
// replaces the earlier one, and the workbook library's scratch files. Its
// lock file holds a random token that the run writes and holds while it
// lives. A later run removes a leftover folder only where its lock file
// holds such a token and no live run holds it, or where it is empty (a run
// killed before it made its lock, or after it removed it; a run that loses
// its folder so while making it makes another): a file of the user's,
// whatever its name, is never touched, and no link is removed, followed or
// emptied. Removed with what the run made in it when the run ends, its
// lock last.
class ScratchFolder {
public:
    ScratchFolder() = default;
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // `folder` must outlive this one; the abandoned scratch folders of
    // `target` and of `tidy`'s targets go first.
    Error Open(const Folder& folder, std::string_view target, std::span<const std::string_view> tidy = {});
    bool IsOpen() const { return folder_ != nullptr && !name_.empty(); }
    // The folder, as a library that makes files of its own in it reaches it.
    // UTF-8. From then on a signal leaves the folder to the next run.
    std::string LibraryPath();
    // Its name in the export folder.
    const std::string& Name() const { return name_; }
    const Folder& Parent() const { return *folder_; }
    // On POSIX its descriptor, on Windows unused.
    std::intptr_t Handle() const { return dir_; }

private:
    void Remove();

    const Folder* folder_ = nullptr;
    std::string name_;
    std::intptr_t dir_ = -1;   // a descriptor, or on Windows a handle
    std::intptr_t lock_ = -1;  // the same
    int slot_ = -1;            // where the signal handler finds the folder
};

// The name a lock file has in a scratch folder, and the token it holds:
// kScratchTokenStart, 32 hexadecimal digits and a line end.
inline constexpr const char* kScratchLockName = "lock";
inline constexpr std::string_view kScratchTokenStart = "Ruvuvov1 run ";
inline constexpr std::size_t kScratchTokenSize = kScratchTokenStart.size() + 32 + 1;
// A fresh token, and whether bytes are one.
std::string NewScratchToken();
bool IsScratchToken(std::string_view bytes);
// Whether `name` has the form of a scratch folder's name for `target`.
bool IsScratchFolderName(std::string_view name, std::string_view target);
#ifdef _WIN32
// Whether attributes are a folder's (or a file's) that the clean-up may
// empty or remove: no reparse point (link, junction, mount point), ever.
bool IsPlainEntry(std::uint32_t attributes, bool folder);
#endif

// A file written in the run's scratch folder under a temporary name, and
// renamed over its target in the export folder by Commit(). Until then the
// target is untouched; if Commit() is never reached the temporary file is
// removed, also when a signal ends the program (see
// RemoveTemporaryFilesOnSignals).
class ReplacementFile {
public:
    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    // `scratch` must outlive this file.
    Error Open(const ScratchFolder& scratch, std::string_view target);
    bool IsOpen() const { return pending_; }
    Error Write(std::string_view bytes);
    // From now on the system starts putting each few megabytes written on
    // disk at once, so that the commit's sync finds little left to do: for
    // an output, not for a scratch file that is never kept. Only a hint;
    // where the system has no such call, nothing changes.
    void WriteBehind() { writeBehind_ = true; }
    // Another writer fills the file by LibraryPath() from now on. On POSIX
    // the descriptor stays open; Windows lets no other writer in while it is
    // open, so there it is closed.
    void LeaveToOtherWriter();
    std::string LibraryPath() const;

    // Called just before the temporary file replaces the target; an error
    // stops the commit and the target stays as it is.
    using BeforeReplacing = std::function<Error()>;
    // Replaces the target. A failure before the rename leaves the target as
    // it was (kWriteFile, or what `check` said); a failure after it, when the
    // system does not confirm that the new file is on disk, is kNotConfirmed.
    Error Commit(const BeforeReplacing& check = {});

    std::filesystem::path Target() const;
    // The temporary file's name in the export folder (within the scratch
    // folder), to read it back.
    std::string TemporaryName() const;

private:
    Error Failure(int errorNumber) const;
    void Discard();

    const ScratchFolder* scratch_ = nullptr;
    const Folder* folder_ = nullptr;
    std::string target_, temporary_;  // names in the folder and in the scratch folder, UTF-8
    std::intptr_t fd_ = -1;  // a descriptor, or on Windows a handle
    int slot_ = -1;  // where the signal handler finds the temporary file
    bool pending_ = false;
    bool writeBehind_ = false;
    std::uint64_t written_ = 0, handedToDisk_ = 0;  // bytes
};

// Runs `work` with the process's standard error going nowhere, for a library
// that prints its own texts there: the program reports every failure itself.
void WithoutStandardError(const std::function<void()>& work);

// SIGINT, SIGTERM and SIGHUP remove the temporary files of the writes under
// way, then end the program as the signal would; SIGXFSZ is ignored, so a
// write past the file-size limit fails as a write. Called once at start-up.
void RemoveTemporaryFilesOnSignals();

}  // namespace ruvuvov1
