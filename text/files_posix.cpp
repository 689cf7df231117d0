// The files layer on POSIX systems: descriptors, pread, flock, rename.
#include "text/files.h"

#include "text/path_text.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <vector>

namespace ruvuvov1 {

namespace fs = std::filesystem;

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

Error InputFile::Open(const fs::path& path) {
    path_ = path;
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return SystemError(ErrorCode::kReadFile, PathText(path), errno);
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return SystemError(ErrorCode::kReadFile, PathText(path), errno);
    if (!S_ISREG(info.st_mode)) return {ErrorCode::kNotAFile, PathText(path)};
    return {};
}

Error InputFile::ReadAt(std::uint64_t offset, std::size_t most, std::string& block) {
    block.resize(most);
    std::size_t used = 0;
    while (used < most) {
        ssize_t got = ::pread(fd_, block.data() + used, most - used, static_cast<off_t>(offset + used));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int readError = errno;
            block.clear();
            return SystemError(ErrorCode::kReadFile, PathText(path_), readError);
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    block.resize(used);
    return {};
}

namespace {

// The mode a new file would get from the user's umask, or the mode of the file
// being replaced, so that the replacement is as readable as before.
mode_t ModeFor(const fs::path& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The temporary files of the writes under way, for the signal handler. A
// signal ends the process, not one run, so this is process-wide; and as a
// handler may neither lock nor allocate, the paths sit in fixed slots.
struct TemporarySlot {
    enum : int { kFree, kFilling, kReady };
    std::atomic<int> state{kFree};
    char path[4096];
};
std::array<TemporarySlot, 16> gTemporaries;

int RememberTemporary(const std::string& path) {
    if (path.size() >= sizeof gTemporaries[0].path) return -1;
    for (std::size_t i = 0; i < gTemporaries.size(); ++i) {
        int expected = TemporarySlot::kFree;
        if (!gTemporaries[i].state.compare_exchange_strong(expected, TemporarySlot::kFilling)) continue;
        std::memcpy(gTemporaries[i].path, path.c_str(), path.size() + 1);
        gTemporaries[i].state.store(TemporarySlot::kReady);
        return static_cast<int>(i);
    }
    return -1;
}

void ForgetTemporary(int slot) {
    if (slot >= 0) gTemporaries[static_cast<std::size_t>(slot)].state.store(TemporarySlot::kFree);
}

extern "C" void RemoveTemporariesAndEnd(int signalNumber) {
    for (TemporarySlot& slot : gTemporaries)
        if (slot.state.load() == TemporarySlot::kReady) ::unlink(slot.path);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

fs::path FolderOf(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

// Holds an exclusive lock on a folder while one run tidies it and makes its
// temporary file, so that no other run takes that file for an abandoned one.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

constexpr std::size_t kTemporarySuffix = 6;  // the XXXXXX of mkostemp

// Removes the temporary files beside `target` that runs killed outright left
// behind. A live run holds a lock on its own, so only abandoned ones go.
void RemoveAbandonedTemporaries(const fs::path& target) {
    std::string prefix = "." + PathText(target.filename()) + ".";
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = PathText(it->path().filename());
        if (name.size() != prefix.size() + kTemporarySuffix || name.compare(0, prefix.size(), prefix) != 0) continue;
        int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(it->path().c_str());
        ::close(fd);
    }
}

// Makes the folder's new entry for a renamed file last through a power cut.
int SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int failure = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;  // some file systems cannot sync a folder
    ::close(fd);
    return failure;
}

}  // namespace

void RemoveTemporaryFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signalNumber, &action, nullptr);
}

Error ReplacementFile::Open(const fs::path& target) {
    Discard();
    target_ = target;
    FolderLock lock(FolderOf(target));
    RemoveAbandonedTemporaries(target);
    std::string pattern = (FolderOf(target) / ("." + PathText(target.filename()) + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return Failure(errno);
    ::flock(fd_, LOCK_EX | LOCK_NB);  // held while this run lives: the file is not abandoned
    temporary_ = fs::path(name.data());
    slot_ = RememberTemporary(temporary_.string());
    pending_ = true;
    return {};
}

Error ReplacementFile::Write(std::string_view bytes) {
    if (fd_ < 0) return Failure(EBADF);
    while (!bytes.empty()) {
        ssize_t put = ::write(fd_, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return Failure(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return {};
}

void ReplacementFile::LeaveToOtherWriter() {}

Error ReplacementFile::Commit() {
    if (!pending_ || fd_ < 0) return Failure(EBADF);
    int fd = fd_;
    fd_ = -1;
    int failure = 0;
    if (::fchmod(fd, ModeFor(target_)) != 0 || ::fsync(fd) != 0) failure = errno;
    if (failure == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        Discard();
        return Failure(failure);
    }
    pending_ = false;
    ForgetTemporary(slot_);
    slot_ = -1;
    if ((failure = SyncFolder(FolderOf(target_))) != 0) return Failure(failure);
    return {};
}

void ReplacementFile::Discard() {
    if (pending_) ::unlink(temporary_.c_str());
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_ = false;
    ForgetTemporary(slot_);
    slot_ = -1;
}

}  // namespace ruvuvov1
