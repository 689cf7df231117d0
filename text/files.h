// Whole-file reading, and files that replace their target only when complete.
#pragma once

#include "text/error.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ruvuvov1 {

// A file opened for reading in blocks. Opening never waits (a FIFO put in a
// file's place does not hang the reader), and anything but a regular file is
// refused.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    Error Open(const std::filesystem::path& path);
    // Up to `most` bytes from `offset` on into `block`; fewer only at the end.
    Error ReadAt(std::uint64_t offset, std::size_t most, std::string& block);

private:
    std::filesystem::path path_;
    std::intptr_t fd_ = -1;  // a descriptor, or on Windows a handle
};

// Reads the whole file into `bytes`.
Error ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

// The folder as the system finds it (links followed, "." and ".." taken as
// they are on disk), so that the files read and the file written lie in the
// same folder whatever path led there.
std::filesystem::path ResolveFolder(const std::filesystem::path& folder, Error& error);

// Joins a folder and a file name with one separator.
std::filesystem::path InFolder(const std::filesystem::path& folder, std::string_view name);

// A file written beside `target` under a temporary name that does not end in
// ".txt", and renamed over `target` by Commit(), after which the folder is
// synced. Until then the target is untouched; if Commit() is never reached
// the temporary file is removed, also when a signal ends the program (see
// RemoveTemporaryFilesOnSignals). A run holds a lock on its temporary file,
// and the next run beside the same target removes any that no run holds.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    Error Open(const std::filesystem::path& target);
    bool IsOpen() const { return pending_; }
    Error Write(std::string_view bytes);
    // Another writer fills the file by its path from now on. On POSIX the
    // descriptor stays open, holding the lock; Windows lets no other writer
    // in while it is open, so there it is closed.
    void LeaveToOtherWriter();
    Error Commit();

    const std::filesystem::path& TemporaryPath() const { return temporary_; }
    const std::filesystem::path& Target() const { return target_; }

private:
    Error Failure(int errorNumber) const;
    void Discard();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::intptr_t fd_ = -1;  // a descriptor, or on Windows a handle
    int slot_ = -1;  // where the signal handler finds the temporary path
    bool pending_ = false;
};

// SIGINT, SIGTERM and SIGHUP remove the temporary files of the writes under
// way, then end the program as the signal would. Called once at start-up.
void RemoveTemporaryFilesOnSignals();

}  // namespace ruvuvov1
