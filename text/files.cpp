#include "text/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace ruvuvov1 {

namespace fs = std::filesystem;

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

Error InputFile::Open(const fs::path& path) {
    path_ = path;
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return {ErrorCode::kReadFile, path.string(), SystemReason(errno)};
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return {ErrorCode::kReadFile, path.string(), SystemReason(errno)};
    if (!S_ISREG(info.st_mode)) return {ErrorCode::kReadFile, path.string(), "it is not a regular file"};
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
            return {ErrorCode::kReadFile, path_.string(), SystemReason(readError)};
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    block.resize(used);
    return {};
}

Error ReadWholeFile(const fs::path& path, std::string& bytes) {
    InputFile file;
    bytes.clear();
    if (Error error = file.Open(path)) return error;
    std::string block;
    constexpr std::size_t kBlock = 1 << 20;
    for (std::uint64_t offset = 0;; offset += block.size()) {
        if (Error error = file.ReadAt(offset, kBlock, block)) return error;
        if (block.empty()) return {};
        bytes += block;
    }
}

fs::path ResolveFolder(const fs::path& folder, Error& error) {
    std::error_code ec;
    fs::path resolved = fs::canonical(folder, ec);
    if (ec) error = {ErrorCode::kListFolder, folder.string(), ec.message()};
    return resolved;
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
