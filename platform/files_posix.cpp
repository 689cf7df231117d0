// The files layer on POSIX systems: descriptors, and every call relative to
// the open folder (openat, renameat, unlinkat).
#include "platform/files.h"

#include "platform/locale.h"
#include "platform/path_text.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace ruvuvov1 {

// A name's bytes are in the locale's code page, and may hold bytes that are
// no text in it. In the web page the names come from JavaScript's strings,
// always as UTF-8, whatever code page the exports are taken to be in.
std::string PathText(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    bool ascii = true;
    for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return bytes;
#if defined(__EMSCRIPTEN__)
    const AnsiCodec names = AnsiCodec::ForCodeset("UTF-8");
#else
    const AnsiCodec names = SystemCodePage();
#endif
    return AnsiCodec::EncodeUtf8(names.Decode(bytes));
}

namespace fs = std::filesystem;

namespace {

// The names in an open folder, read through a descriptor of its own so that
// the folder's stays where it is.
class FolderNames {
public:
    explicit FolderNames(int folder) {
        int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
        if (own >= 0 && !(dir_ = ::fdopendir(own))) ::close(own);
        if (dir_) ::rewinddir(dir_);
    }
    ~FolderNames() {
        if (dir_) ::closedir(dir_);
    }
    FolderNames(const FolderNames&) = delete;
    FolderNames& operator=(const FolderNames&) = delete;

    bool IsOpen() const { return dir_ != nullptr; }
    // The next name other than "." and ".."; null at the end or on an error (errno says which).
    const char* Next() {
        for (;;) {
            errno = 0;
            dirent* entry = ::readdir(dir_);
            if (!entry) return nullptr;
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) return entry->d_name;
        }
    }

private:
    DIR* dir_ = nullptr;
};

std::string Name(std::string_view name) { return std::string(name); }

}  // namespace

Folder::~Folder() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

Error Folder::Open(const fs::path& path) {
    if (path.empty()) return {ErrorCode::kNoFolder};
    std::error_code ec;
    fs::path resolved = fs::canonical(path, ec);
    if (ec) return SystemError(ErrorCode::kListFolder, PathText(path), ec.value());
    int fd = ::open(resolved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return SystemError(ErrorCode::kListFolder, PathText(resolved), errno);
    path_ = resolved;
    handle_ = fd;
    // Linux names an open folder in /proc: libraries that take paths then
    // reach the folder itself, wherever it has moved. Emscripten's /proc
    // names the descriptor, but no path goes on beneath it.
    std::string throughDescriptor = "/proc/self/fd/" + std::to_string(fd);
    bool usable = ::access(throughDescriptor.c_str(), F_OK) == 0;
#ifdef __EMSCRIPTEN__
    usable = false;
#endif
    libraryFolder_ = usable ? throughDescriptor : resolved.string();
    return {};
}

Error Folder::ListFiles(const std::function<bool(std::string_view)>& wanted, std::vector<FolderEntry>& files) const {
    files.clear();
    int folder = static_cast<int>(handle_);
    FolderNames names(folder);
    if (!names.IsOpen()) return SystemError(ErrorCode::kListFolder, PathText(path_), errno);
    while (const char* name = names.Next()) {
        if (!wanted(name)) continue;
        struct stat info {};
        if (::fstatat(folder, name, &info, 0) == 0 && S_ISREG(info.st_mode))
            files.push_back({name, static_cast<std::uint64_t>(info.st_size)});
    }
    if (errno != 0) return SystemError(ErrorCode::kListFolder, PathText(path_), errno);
    return {};
}

fs::path Folder::CurrentPath() const {
    std::error_code ec;
    fs::path now = fs::read_symlink("/proc/self/fd/" + std::to_string(handle_), ec);
    return ec || now.empty() || now.native()[0] != '/' ? path_ : now;
}

std::string Folder::LibraryPath(std::string_view name) const {
    return name.empty() ? libraryFolder_ : libraryFolder_ + "/" + Name(name);
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(static_cast<int>(fd_));
}

Error InputFile::Check() {
    if (fd_ < 0) return SystemError(ErrorCode::kReadFile, PathText(path_), errno);
    struct stat info {};
    if (::fstat(static_cast<int>(fd_), &info) != 0) return SystemError(ErrorCode::kReadFile, PathText(path_), errno);
    if (!S_ISREG(info.st_mode)) return {ErrorCode::kNotAFile, PathText(path_)};
    size_ = static_cast<std::uint64_t>(info.st_size);
    return {};
}

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

Error InputFile::Open(const Folder& folder, std::string_view name) {
    path_ = folder.PathOf(name);
    fd_ = ::openat(static_cast<int>(folder.Handle()), Name(name).c_str(), kReadFlags);
    return Check();
}

Error InputFile::Open(const fs::path& path) {
    path_ = path;
    fd_ = ::open(path.c_str(), kReadFlags);
    return Check();
}

Error InputFile::ReadAt(std::uint64_t offset, std::size_t most, std::string& block) {
    block.resize(most);
    std::size_t used = 0;
    while (used < most) {
        ssize_t got = ::pread(static_cast<int>(fd_), block.data() + used, most - used, static_cast<off_t>(offset + used));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int readError = errno;
            block.clear();
            return SystemError(ErrorCode::kReadFile, PathText(path_), readError);
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
        // A short read ends at the end of the file: no read to find that it does. A file
        // that grew is read past its size, as far as the first read after the growth asks.
        if (used < most && offset + used >= size_) break;
    }
    block.resize(used);
    return {};
}

namespace {

// The mode a new file would get from the user's umask, or the mode of the file
// being replaced, so that the replacement is as readable as before.
mode_t ModeFor(int folder, const char* target) {
    struct stat info {};
    if (::fstatat(folder, target, &info, 0) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The temporary files of the writes under way and the scratch folders they
// lie in, for the signal handler. A signal ends the process, not one run, so
// this is process-wide; and as a handler may neither lock nor allocate, the
// names sit in fixed slots beside their folders' descriptors.
struct TemporarySlot {
    // A scratch folder is kMaking until its token is in its lock file.
    enum : int { kFree, kFilling, kMaking, kReady };
    std::atomic<int> state{kFree};
    int folder = -1;  // where the file or folder is
    std::atomic<bool> libraryFiles{false};  // a scratch folder that holds files no slot names
    char name[256];
    char lock[256];   // a scratch folder's lock file, from `folder`
    char token[kScratchTokenSize];
};
std::array<TemporarySlot, 16> gTemporaries, gScratchFolders;

int Remember(std::array<TemporarySlot, 16>& slots, int folder, const std::string& name, int state = TemporarySlot::kReady,
             const std::string& token = {}) {
    const std::string lock = name + "/" + kScratchLockName;
    if (lock.size() >= sizeof slots[0].lock) return -1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        int expected = TemporarySlot::kFree;
        if (!slots[i].state.compare_exchange_strong(expected, TemporarySlot::kFilling)) continue;
        slots[i].folder = folder;
        slots[i].libraryFiles.store(false);
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        std::memcpy(slots[i].lock, lock.c_str(), lock.size() + 1);
        std::memcpy(slots[i].token, token.data(), std::min(token.size(), sizeof slots[i].token));
        slots[i].state.store(state);
        return static_cast<int>(i);
    }
    return -1;
}

void Forget(std::array<TemporarySlot, 16>& slots, int slot) {
    if (slot >= 0) slots[static_cast<std::size_t>(slot)].state.store(TemporarySlot::kFree);
}

void Ready(std::array<TemporarySlot, 16>& slots, int slot) {
    if (slot >= 0) slots[static_cast<std::size_t>(slot)].state.store(TemporarySlot::kReady);
}

// The temporary files go; so does a scratch folder that holds nothing else.
// One that a library made files in stays, with its token, for the next run,
// and so does one that holds a file made as the signal came: its lock file
// is written again, token and all.
extern "C" void RemoveTemporariesAndEnd(int signalNumber) {
    for (TemporarySlot& slot : gTemporaries) {
        while (slot.state.load() == TemporarySlot::kMaking) {}  // made on another thread, which blocks signals
        if (slot.state.load() == TemporarySlot::kReady) ::unlinkat(slot.folder, slot.name, 0);
    }
    for (TemporarySlot& slot : gScratchFolders) {
        while (slot.state.load() == TemporarySlot::kMaking) {}  // made on another thread, which blocks signals
        if (slot.state.load() != TemporarySlot::kReady || slot.libraryFiles.load()) continue;
        ::unlinkat(slot.folder, slot.lock, 0);
        if (::unlinkat(slot.folder, slot.name, AT_REMOVEDIR) == 0 || errno == ENOENT) continue;
        int lock = ::openat(slot.folder, slot.lock, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock >= 0) {
            [[maybe_unused]] ssize_t written = ::write(lock, slot.token, sizeof slot.token);
            ::close(lock);
        }
    }
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

// Holds off every signal from this thread while a scratch folder or a
// temporary file is made, so that the handler, on another thread, waits for it.
class SignalsHeldOff {
public:
    SignalsHeldOff() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsHeldOff() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeldOff(const SignalsHeldOff&) = delete;
    SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;

private:
    sigset_t before_;
};

}  // namespace

void WithoutStandardError(const std::function<void()>& work) {
    int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) ::close(nowhere);
    work();
    if (saved >= 0) {
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
}

void RemoveTemporaryFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signalNumber, &action, nullptr);
    ::signal(SIGXFSZ, SIG_IGN);
}

Error ReplacementFile::Open(const ScratchFolder& scratch, std::string_view target) {
    Discard();
    scratch_ = &scratch;
    folder_ = &scratch.Parent();
    target_ = Name(target);
    written_ = handedToDisk_ = 0;
    int dir = static_cast<int>(scratch.Handle());
    SignalsHeldOff heldOff;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        std::string name = TemporaryNameFor(target_);
        // Known to the signal handler before it exists, and made before the handler acts on it.
        slot_ = Remember(gTemporaries, dir, name, TemporarySlot::kMaking);
        int fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        Ready(gTemporaries, slot_);
        if (fd < 0) {
            int failure = errno;
            Forget(gTemporaries, slot_);
            slot_ = -1;
            if (failure == EEXIST) continue;
            return Failure(failure);
        }
        fd_ = fd;
        temporary_ = name;
    }
    if (fd_ < 0) return Failure(EEXIST);
    pending_ = true;
    return {};
}

Error ReplacementFile::Write(std::string_view bytes) {
    if (fd_ < 0) return Failure(EBADF);
    while (!bytes.empty()) {
        ssize_t put = ::write(static_cast<int>(fd_), bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return Failure(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
        written_ += static_cast<std::uint64_t>(put);
    }
#ifdef __linux__
    constexpr std::uint64_t kWriteBehindBytes = 8 << 20;
    if (writeBehind_ && written_ - handedToDisk_ >= kWriteBehindBytes) {
        // Starts the writing and returns; a failure shows in the commit's sync.
        ::sync_file_range(static_cast<int>(fd_), static_cast<off_t>(handedToDisk_),
                          static_cast<off_t>(written_ - handedToDisk_), SYNC_FILE_RANGE_WRITE);
        handedToDisk_ = written_;
    }
#endif
    return {};
}

void ReplacementFile::LeaveToOtherWriter() {}

Error ReplacementFile::Commit(const BeforeReplacing& check) {
    if (!pending_ || fd_ < 0) return Failure(EBADF);
    int dir = static_cast<int>(folder_->Handle());
    int fd = static_cast<int>(fd_);
    if (::fchmod(fd, ModeFor(dir, target_.c_str())) != 0 || ::fsync(fd) != 0) {
        Error error = Failure(errno);
        Discard();
        return error;
    }
    if (check)
        if (Error error = check()) {
            Discard();
            return error;
        }
    if (::renameat(static_cast<int>(scratch_->Handle()), temporary_.c_str(), dir, target_.c_str()) != 0) {
        Error error = Failure(errno);
        Discard();
        return error;
    }
    pending_ = false;
    Forget(gTemporaries, slot_);
    slot_ = -1;
    fd_ = -1;
    // The new file is in place: what fails from here on leaves it there, unconfirmed.
    int failure = ::close(fd) == 0 ? 0 : errno;
    // The folder's new entry lasts through a power cut once the folder is
    // synced; some file systems cannot sync a folder at all.
    if (failure == 0 && ::fsync(dir) != 0 && errno != EINVAL) failure = errno;
    if (failure != 0) return SystemError(ErrorCode::kNotConfirmed, PathText(Target()), failure);
    return {};
}

void ReplacementFile::Discard() {
    if (pending_) ::unlinkat(static_cast<int>(scratch_->Handle()), temporary_.c_str(), 0);
    if (fd_ >= 0) ::close(static_cast<int>(fd_));
    fd_ = -1;
    pending_ = false;
    Forget(gTemporaries, slot_);
    slot_ = -1;
}

namespace {

// Removes what a scratch folder holds that a run made, the regular files,
// and the folder once it is empty. Links and folders in it stay, and so
// does the folder with them: nothing is removed through a link.
void EmptyAndRemove(int folder, int dir, const std::string& name) {
    std::vector<std::string> files;
    {
        FolderNames names(dir);
        while (const char* file = names.Next()) {
            struct stat info {};
            if (::fstatat(dir, file, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) files.emplace_back(file);
        }
    }
    // The lock goes last, so that a run killed while emptying the folder
    // leaves either its token or an empty folder, both known to the next run.
    std::stable_partition(files.begin(), files.end(), [](const std::string& file) { return file != kScratchLockName; });
    for (const std::string& file : files) ::unlinkat(dir, file.c_str(), 0);
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

// The scratch folders of runs killed outright: a real folder, not a link,
// whose lock file is a regular file that holds a token, and that no live
// run holds; or an empty one, which a run killed before its lock was made,
// or after it was removed, left (a run making its folder just then makes
// another). Anything else of these names is the user's.
void RemoveAbandonedScratchFolders(int folder, const std::vector<std::string_view>& targets) {
    std::vector<std::string> candidates;
    {
        FolderNames names(folder);
        while (const char* name = names.Next())
            if (std::any_of(targets.begin(), targets.end(), [&](std::string_view t) { return IsScratchFolderName(name, t); }))
                candidates.emplace_back(name);
    }
    for (const std::string& name : candidates) {
        int dir = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0) continue;
        int lock = ::openat(dir, kScratchLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat info {};
        char bytes[kScratchTokenSize + 1];
        ssize_t got = lock < 0 ? -1 : ::pread(lock, bytes, sizeof bytes, 0);
        bool abandoned = lock >= 0 && ::fstat(lock, &info) == 0 && S_ISREG(info.st_mode) && got > 0 &&
                         IsScratchToken(std::string_view(bytes, static_cast<std::size_t>(got))) &&
                         ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        if (abandoned) EmptyAndRemove(folder, dir, name);
        else if (lock < 0 && errno == ENOENT) ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);  // refused unless empty
        if (lock >= 0) ::close(lock);
        ::close(dir);
    }
}

}  // namespace

ScratchFolder::~ScratchFolder() { Remove(); }

void ScratchFolder::Remove() {
    if (!IsOpen()) return;
    Forget(gScratchFolders, slot_);
    slot_ = -1;
    EmptyAndRemove(static_cast<int>(folder_->Handle()), static_cast<int>(dir_), name_);
    if (lock_ >= 0) ::close(static_cast<int>(lock_));
    if (dir_ >= 0) ::close(static_cast<int>(dir_));
    lock_ = dir_ = -1;
    name_.clear();
}

std::string ScratchFolder::LibraryPath() {
    if (slot_ >= 0) gScratchFolders[static_cast<std::size_t>(slot_)].libraryFiles.store(true);
    return folder_ ? folder_->LibraryPath(name_) : name_;
}

Error ScratchFolder::Open(const Folder& folder, std::string_view target, std::span<const std::string_view> tidy) {
    Remove();
    folder_ = &folder;
    int parent = static_cast<int>(folder.Handle());
    std::vector<std::string_view> targets{target};
    targets.insert(targets.end(), tidy.begin(), tidy.end());
    RemoveAbandonedScratchFolders(parent, targets);
    const std::string token = NewScratchToken();
    SignalsHeldOff heldOff;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryNameFor(std::string(target) + ".scratch");
        // Known to the signal handler before it exists, and made whole before the handler acts on it.
        slot_ = Remember(gScratchFolders, parent, name, TemporarySlot::kMaking, token);
        if (::mkdirat(parent, name.c_str(), 0700) != 0) {
            int failure = errno;
            Forget(gScratchFolders, slot_);
            slot_ = -1;
            if (failure == EEXIST) continue;
            return SystemError(ErrorCode::kWriteFile, PathText(folder.PathOf(name)), failure);
        }
        name_ = name;
        int dir = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Locked before the token is in it, so that no run takes a live folder for an abandoned one.
        int lock = dir < 0 ? -1 : ::openat(dir, kScratchLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        bool held = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0 &&
                    ::write(lock, token.data(), token.size()) == static_cast<ssize_t>(token.size());
        int error = errno;
        dir_ = dir;
        lock_ = lock;
        if (!held && lock < 0 && error == ENOENT) {  // another run took the empty folder for a killed one's
            Remove();
            continue;
        }
        if (!held) {
            Error failure = SystemError(ErrorCode::kWriteFile, PathText(folder.PathOf(name)), error);
            Remove();
            return failure;
        }
        Ready(gScratchFolders, slot_);
        return {};
    }
    return SystemError(ErrorCode::kWriteFile, PathText(folder.PathOf("." + std::string(target) + ".scratch")), EEXIST);
}

}  // namespace ruvuvov1
