#include "text/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace ruvuvov1 {

namespace fs = std::filesystem;

Error ReadWholeFile(const fs::path& path, std::string& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        bytes.clear();
        return {ErrorCode::kReadFile, path.string(), SystemReason(errno)};
    }
    // The buffer keeps its size from the call before, so that growing it to
    // this file's size clears only the new part.
    constexpr std::size_t kChunk = 1 << 20;
    struct stat info {};
    std::size_t expected = (::fstat(fd, &info) == 0 && info.st_size > 0) ? static_cast<std::size_t>(info.st_size) : 0;
    if (bytes.size() < expected + 1) bytes.resize(expected + 1);  // one more, to see the end at once
    std::size_t used = 0;
    for (;;) {
        if (bytes.size() == used) bytes.resize(used + kChunk);
        ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            int readError = errno;
            ::close(fd);
            bytes.resize(got < 0 ? 0 : used);
            if (got < 0) return {ErrorCode::kReadFile, path.string(), SystemReason(readError)};
            return {};
        }
        used += static_cast<std::size_t>(got);
    }
}

fs::path InFolder(const fs::path& folder, std::string_view name) {
    if (folder.empty()) return fs::path(name);
    return folder / fs::path(name);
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

}  // namespace

ReplacementFile::~ReplacementFile() { Discard(); }

Error ReplacementFile::Failure(int errorNumber) const {
    return {ErrorCode::kWriteFile, target_.string(), SystemReason(errorNumber)};
}

Error ReplacementFile::Open(const fs::path& target) {
    Discard();
    target_ = target;
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return Failure(errno);
    temporary_ = fs::path(name.data());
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

void ReplacementFile::CloseForOtherWriter() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

Error ReplacementFile::Commit() {
    if (!pending_) return Failure(EBADF);
    int fd = fd_ >= 0 ? fd_ : ::open(temporary_.c_str(), O_RDWR | O_CLOEXEC);
    fd_ = -1;
    if (fd < 0) return Failure(errno);
    int failure = 0;
    if (::fchmod(fd, ModeFor(target_)) != 0 || ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) failure = errno;
    if (failure != 0) {
        Discard();
        return Failure(failure);
    }
    pending_ = false;
    return {};
}

void ReplacementFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pending_) ::unlink(temporary_.c_str());
    pending_ = false;
}

}  // namespace ruvuvov1
