// The files layer on Windows: wide paths in the long-path form, file
// handles, one listing per folder, and the temporary file renamed through
// its own handle.
#include "platform/files.h"

#include "platform/path_text.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ruvuvov1 {

std::string PathText(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

namespace fs = std::filesystem;

namespace {

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }
std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }
constexpr std::intptr_t kNoHandle = -1;  // INVALID_HANDLE_VALUE

// The system's errors as the errno values the messages know, so that both
// platforms give the same messages.
int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
        return EINVAL;
    default:
        return EIO;
    }
}

bool IsHeldByAnother(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// A file another program holds says so, by its name, with what to do; any
// other failure gives the system's reason.
Error FailureOf(ErrorCode code, const fs::path& shown, DWORD error) {
    if (IsHeldByAnother(error)) return {ErrorCode::kFileInUse, PathText(shown.filename())};
    return SystemError(code, PathText(shown), ErrnoOf(error));
}

// The path in the form that lifts the MAX_PATH limit of 260 characters:
// "\\?\C:\…" or "\\?\UNC\server\share\…". Relative paths stay as they are.
std::wstring SystemPath(const fs::path& path) {
    std::wstring text = path.wstring();
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
    if (text.starts_with(L"\\\\?\\")) return text;
    if (text.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + text.substr(2);
    if (text.size() >= 3 && text[1] == L':' && text[2] == L'\\') return L"\\\\?\\" + text;
    return text;
}

// A path as users write it, without the long-path prefix.
fs::path ShownPath(std::wstring text) {
    if (text.starts_with(L"\\\\?\\UNC\\")) return fs::path(L"\\\\" + text.substr(8));
    if (text.starts_with(L"\\\\?\\")) return fs::path(text.substr(4));
    return fs::path(text);
}

std::string Utf8(const std::wstring& wide) { return PathText(fs::path(wide)); }

// The absolute form of a path, also one longer than MAX_PATH.
std::wstring FullPath(const fs::path& path) {
    std::wstring text = path.wstring();
    DWORD size = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (size == 0) return text;
    std::wstring full(size, L'\0');
    DWORD used = GetFullPathNameW(text.c_str(), size, full.data(), nullptr);
    full.resize(used < size ? used : 0);
    return full.empty() ? text : full;
}

// The folder's own path, as the system resolves it (links followed).
std::wstring FinalPath(HANDLE handle) {
    DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
    if (size == 0) return {};
    std::wstring final(size, L'\0');
    DWORD used = GetFinalPathNameByHandleW(handle, final.data(), size, FILE_NAME_NORMALIZED);
    final.resize(used < size ? used : 0);
    return final;
}

// Walks one listing of a folder: names, attributes and sizes in one go.
template <typename Visit>
DWORD ForEachEntry(const std::wstring& pattern, Visit visit) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
    }
    do visit(found);
    while (FindNextFileW(search, &found));
    DWORD error = GetLastError();
    FindClose(search);
    return error == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : error;
}

}  // namespace

Folder::~Folder() {
    if (handle_ != kNoHandle) CloseHandle(AsHandle(handle_));
}

Error Folder::Open(const fs::path& path) {
    if (path.empty()) return {ErrorCode::kNoFolder};
    std::wstring full = FullPath(path);
    // Without leave to delete: nobody renames or removes the folder while the run holds it.
    HANDLE handle = CreateFileW(SystemPath(full).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return SystemError(ErrorCode::kListFolder, PathText(ShownPath(full)), ErrnoOf(GetLastError()));
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        return SystemError(ErrorCode::kListFolder, PathText(ShownPath(full)), ENOTDIR);
    }
    std::wstring final = FinalPath(handle);
    path_ = ShownPath(final.empty() ? full : final);
    handle_ = FromHandle(handle);
    libraryFolder_ = Utf8(SystemPath(path_));
    return {};
}

Error Folder::ListFiles(const std::function<bool(std::string_view)>& wanted, std::vector<FolderEntry>& files) const {
    files.clear();
    DWORD error = ForEachEntry(SystemPath(path_ / L"*"), [&](const WIN32_FIND_DATAW& found) {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return;
        std::string name = Utf8(found.cFileName);
        if (wanted(name))
            files.push_back({name, (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow});
    });
    if (error != ERROR_SUCCESS) return SystemError(ErrorCode::kListFolder, PathText(path_), ErrnoOf(error));
    return {};
}

fs::path Folder::CurrentPath() const {
    std::wstring final = FinalPath(AsHandle(handle_));
    return final.empty() ? path_ : ShownPath(final);
}

std::string Folder::LibraryPath(std::string_view name) const {
    return name.empty() ? libraryFolder_ : libraryFolder_ + "\\" + std::string(name);
}

InputFile::~InputFile() {
    if (fd_ != kNoHandle) CloseHandle(AsHandle(fd_));
}

Error InputFile::Check() {
    if (fd_ == kNoHandle) {
        DWORD error = GetLastError();
        // Windows denies access to a folder opened as a file; Linux opens it and tells its kind.
        DWORD attributes = GetFileAttributesW(SystemPath(path_).c_str());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return {ErrorCode::kNotAFile, PathText(path_)};
        return FailureOf(ErrorCode::kReadFile, path_, error);
    }
    HANDLE handle = AsHandle(fd_);
    LARGE_INTEGER size;
    if (GetFileType(handle) != FILE_TYPE_DISK) return {ErrorCode::kNotAFile, PathText(path_)};
    if (!GetFileSizeEx(handle, &size)) return FailureOf(ErrorCode::kReadFile, path_, GetLastError());
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    return {};
}

namespace {

std::intptr_t OpenForReading(const fs::path& path) {
    return FromHandle(CreateFileW(SystemPath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

Error InputFile::Open(const Folder& folder, std::string_view name) {
    path_ = folder.PathOf(name);
    fd_ = OpenForReading(path_);
    position_ = 0;
    return Check();
}

Error InputFile::Open(const fs::path& path) {
    path_ = path;
    fd_ = OpenForReading(path_);
    position_ = 0;
    return Check();
}

// No read begins here: a read after a failed one seeks first.
constexpr std::uint64_t kPositionUnknown = ~std::uint64_t{0};

Error InputFile::ReadAt(std::uint64_t offset, std::size_t most, std::string& block) {
    block.resize(most);
    std::size_t used = 0;
    while (used < most) {
        // The reads go on from the handle's own position: a read given its
        // offset in an OVERLAPPED costs Wine a call to its server each.
        if (std::uint64_t position = offset + used; position != position_) {
            LARGE_INTEGER to;
            to.QuadPart = static_cast<LONGLONG>(position);
            if (!SetFilePointerEx(AsHandle(fd_), to, nullptr, FILE_BEGIN)) {
                DWORD error = GetLastError();
                block.clear();
                position_ = kPositionUnknown;
                return FailureOf(ErrorCode::kReadFile, path_, error);
            }
            position_ = position;
        }
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(most - used, 1 << 30)), got = 0;
        if (!ReadFile(AsHandle(fd_), block.data() + used, want, &got, nullptr)) {
            DWORD error = GetLastError();
            block.clear();
            position_ = kPositionUnknown;  // the next read seeks first
            return FailureOf(ErrorCode::kReadFile, path_, error);
        }
        position_ += got;
        if (got == 0) break;
        used += got;
        // A short read ends at the end of the file: no read to find that it does. A file
        // that grew is read past its size, as far as the first read after the growth asks.
        if (used < most && offset + used >= size_) break;
    }
    block.resize(used);
    return {};
}

namespace {

// The temporary files of the writes under way and the scratch folders they
// lie in, for the console's control handler: it ends the process, not one
// run, so this is process-wide.
struct TemporarySlot {
    // Being made (a scratch folder until its token is in its lock file), and ready.
    enum : int { kFree, kFilling, kMaking, kReady };
    std::atomic<int> state{kFree};
    std::atomic<std::intptr_t> handle{kNoHandle};  // a file's own, or a scratch folder's lock
    std::atomic<bool> libraryFiles{false};           // a scratch folder that holds files no slot names
    wchar_t path[32768];
    char token[kScratchTokenSize];
};
std::array<TemporarySlot, 8> gTemporaries, gScratchFolders;

int Remember(std::array<TemporarySlot, 8>& slots, const std::wstring& path, int state = TemporarySlot::kReady,
             const std::string& token = {}) {
    if (path.size() + 6 >= std::size(slots[0].path)) return -1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        int expected = TemporarySlot::kFree;
        if (!slots[i].state.compare_exchange_strong(expected, TemporarySlot::kFilling)) continue;
        path.copy(slots[i].path, path.size());
        slots[i].path[path.size()] = L'\0';
        slots[i].handle.store(kNoHandle);
        slots[i].libraryFiles.store(false);
        std::memcpy(slots[i].token, token.data(), std::min(token.size(), sizeof slots[i].token));
        slots[i].state.store(state);
        return static_cast<int>(i);
    }
    return -1;
}

void Forget(std::array<TemporarySlot, 8>& slots, int slot) {
    if (slot >= 0) slots[static_cast<std::size_t>(slot)].state.store(TemporarySlot::kFree);
}

void Ready(std::array<TemporarySlot, 8>& slots, int slot) {
    if (slot >= 0) slots[static_cast<std::size_t>(slot)].state.store(TemporarySlot::kReady);
}

void TellHandle(std::array<TemporarySlot, 8>& slots, int slot, std::intptr_t handle) {
    if (slot >= 0) slots[static_cast<std::size_t>(slot)].handle.store(handle);
}

// The temporary files go; so does a scratch folder that holds nothing else.
// One that a library made files in stays, with its token, for the next run,
// and so does one that holds a file made as Ctrl+C came: its lock file is
// written again, token and all. The handler runs on a thread of its own,
// so it waits for what the run's threads are making.
BOOL WINAPI RemoveTemporariesAndEnd(DWORD) {
    for (TemporarySlot& slot : gTemporaries) {
        while (slot.state.load() == TemporarySlot::kMaking) Sleep(0);
        if (slot.state.load() != TemporarySlot::kReady) continue;
        if (std::intptr_t handle = slot.handle.load(); handle != kNoHandle) CloseHandle(AsHandle(handle));
        DeleteFileW(slot.path);
    }
    for (TemporarySlot& slot : gScratchFolders) {
        while (slot.state.load() == TemporarySlot::kMaking) Sleep(0);
        if (slot.state.load() != TemporarySlot::kReady || slot.libraryFiles.load()) continue;
        if (std::intptr_t handle = slot.handle.load(); handle != kNoHandle) CloseHandle(AsHandle(handle));
        std::wstring lock = std::wstring(slot.path) + L"\\" + std::wstring(kScratchLockName, kScratchLockName + 4);
        DeleteFileW(lock.c_str());
        if (RemoveDirectoryW(slot.path) || GetLastError() == ERROR_FILE_NOT_FOUND) continue;
        HANDLE again = CreateFileW(lock.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (again != INVALID_HANDLE_VALUE) {
            DWORD put = 0;
            WriteFile(again, slot.token, sizeof slot.token, &put, nullptr);
            CloseHandle(again);
        }
    }
    return FALSE;  // the next handler ends the process
}

// Whether another program holds the file so that it cannot be replaced.
bool HeldByAnother(const fs::path& path) {
    HANDLE handle = CreateFileW(SystemPath(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    return IsHeldByAnother(GetLastError());
}

// Renames the file through its own handle, replacing `target`.
bool RenameByHandle(HANDLE handle, const std::wstring& target) {
    std::size_t bytes = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
    auto storage = std::make_unique<std::byte[]>(bytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(storage.get());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, target.data(), target.size() * sizeof(wchar_t));
    return SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(bytes));
}

constexpr DWORD kScratchAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;

}  // namespace

bool IsPlainEntry(std::uint32_t attributes, bool folder) {
    const bool isFolder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    return !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && isFolder == folder;
}

// The workbook library is built for Windows without its own messages.
void WithoutStandardError(const std::function<void()>& work) { work(); }

void RemoveTemporaryFilesOnSignals() { SetConsoleCtrlHandler(RemoveTemporariesAndEnd, TRUE); }

Error ReplacementFile::Open(const ScratchFolder& scratch, std::string_view target) {
    Discard();
    scratch_ = &scratch;
    folder_ = &scratch.Parent();
    target_ = std::string(target);
    // A target that another program holds (a workbook open in Excel) is told at once, not after the conversion.
    if (HeldByAnother(Target())) return {ErrorCode::kFileInUse, target_};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = TemporaryNameFor(target_);
        std::wstring path = SystemPath(folder_->PathOf(TemporaryName()));
        // Known to the control handler before it exists, and made before the handler acts on it.
        slot_ = Remember(gTemporaries, path, TemporarySlot::kMaking);
        // Others may write it by its path (the workbook library does), but
        // not delete it while this run lives.
        HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, CREATE_NEW, kScratchAttributes, nullptr);
        if (handle != INVALID_HANDLE_VALUE) TellHandle(gTemporaries, slot_, FromHandle(handle));
        Ready(gTemporaries, slot_);
        if (handle == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            Forget(gTemporaries, slot_);
            slot_ = -1;
            temporary_.clear();
            if (error == ERROR_FILE_EXISTS) continue;
            return FailureOf(ErrorCode::kWriteFile, Target(), error);
        }
        fd_ = FromHandle(handle);
        pending_ = true;
        return {};
    }
    return Failure(EEXIST);
}

Error ReplacementFile::Write(std::string_view bytes) {
    if (fd_ == kNoHandle) return Failure(EBADF);
    while (!bytes.empty()) {
        DWORD put = 0, want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
        if (!WriteFile(AsHandle(fd_), bytes.data(), want, &put, nullptr))
            return FailureOf(ErrorCode::kWriteFile, Target(), GetLastError());
        bytes.remove_prefix(put);
    }
    return {};
}

void ReplacementFile::LeaveToOtherWriter() {
    if (fd_ != kNoHandle) CloseHandle(AsHandle(fd_));
    fd_ = kNoHandle;
    TellHandle(gTemporaries, slot_, kNoHandle);
}

Error ReplacementFile::Commit(const BeforeReplacing& check) {
    if (!pending_) return Failure(EBADF);
    fs::path temporary = folder_->PathOf(TemporaryName());
    if (fd_ == kNoHandle) {  // written by another writer: opened again to flush and rename it
        HANDLE handle = CreateFileW(SystemPath(temporary).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, kScratchAttributes, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            Error error = FailureOf(ErrorCode::kWriteFile, Target(), GetLastError());
            Discard();
            return error;
        }
        fd_ = FromHandle(handle);
        TellHandle(gTemporaries, slot_, fd_);
    }
    HANDLE handle = AsHandle(fd_);
    FILE_BASIC_INFO plain{};  // the output is an ordinary file, neither hidden nor temporary
    plain.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!FlushFileBuffers(handle) || !SetFileInformationByHandle(handle, FileBasicInfo, &plain, sizeof plain)) {
        Error error = FailureOf(ErrorCode::kWriteFile, Target(), GetLastError());
        Discard();
        return error;
    }
    if (check)
        if (Error error = check()) {
            Discard();
            return error;
        }
    if (!RenameByHandle(handle, SystemPath(Target()))) {
        DWORD failure = GetLastError();
        DWORD attributes = GetFileAttributesW(SystemPath(Target()).c_str());
        Error error = FailureOf(ErrorCode::kWriteFile, Target(), failure);
        if (HeldByAnother(Target())) error = {ErrorCode::kFileInUse, target_};
        // Windows denies access where a folder is in the way; Linux names it.
        else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            error = Failure(EISDIR);
        Discard();
        return error;
    }
    pending_ = false;
    Forget(gTemporaries, slot_);
    slot_ = -1;
    fd_ = kNoHandle;
    // The new file is in place; flushing once more makes its new name last through a power cut.
    DWORD failure = FlushFileBuffers(handle) ? ERROR_SUCCESS : GetLastError();
    if (!CloseHandle(handle) && failure == ERROR_SUCCESS) failure = GetLastError();
    if (failure != ERROR_SUCCESS) return SystemError(ErrorCode::kNotConfirmed, PathText(Target()), ErrnoOf(failure));
    return {};
}

void ReplacementFile::Discard() {
    if (pending_ && fd_ != kNoHandle) {
        FILE_DISPOSITION_INFO remove{TRUE};
        SetFileInformationByHandle(AsHandle(fd_), FileDispositionInfo, &remove, sizeof remove);
    } else if (pending_) {
        DeleteFileW(SystemPath(folder_->PathOf(TemporaryName())).c_str());
    }
    if (fd_ != kNoHandle) CloseHandle(AsHandle(fd_));
    fd_ = kNoHandle;
    pending_ = false;
    Forget(gTemporaries, slot_);
    slot_ = -1;
}

namespace {

// What a handle reaches: a folder or a file, and a reparse point or not.
bool IsPlain(HANDLE handle, bool folder) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(handle, &info) && IsPlainEntry(info.dwFileAttributes, folder);
}

// The entry itself, never what a link or junction leads to.
HANDLE OpenEntry(const fs::path& path, DWORD access, DWORD share) {
    return CreateFileW(SystemPath(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Deletes the entry of an open handle, once it is closed: a hidden or
// read-only file made plain first.
void DeleteByHandle(HANDLE handle) {
    FILE_BASIC_INFO plain{};
    plain.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(handle, FileBasicInfo, &plain, sizeof plain);
    FILE_DISPOSITION_INFO remove{TRUE};
    SetFileInformationByHandle(handle, FileDispositionInfo, &remove, sizeof remove);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Removes what a scratch folder holds that a run made, its plain files
// (the lock file through `lock`, which holds it), and the folder once it is
// empty. A link, a junction or a folder in it stays, and so does the folder
// with it: nothing is removed through one.
void EmptyAndRemove(const fs::path& path, HANDLE lock) {
    auto plainFolder = [&](DWORD access) {
        HANDLE dir = OpenEntry(path, access | FILE_READ_ATTRIBUTES, kShareAll);
        if (dir != INVALID_HANDLE_VALUE && !IsPlain(dir, true)) {
            CloseHandle(dir);
            dir = INVALID_HANDLE_VALUE;
        }
        return dir;
    };
    // Listed before the folder is held for deleting: Wine lists no folder that a handle may delete.
    HANDLE seen = plainFolder(0);
    std::vector<std::wstring> files;
    if (seen != INVALID_HANDLE_VALUE) {
        CloseHandle(seen);
        ForEachEntry(SystemPath(path / L"*"), [&](const WIN32_FIND_DATAW& found) {
            if (IsPlainEntry(found.dwFileAttributes, false) && std::wstring(found.cFileName) != L"lock")
                files.emplace_back(found.cFileName);
        });
    }
    for (const std::wstring& file : files) {
        HANDLE handle = OpenEntry(path / file, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll);
        if (handle == INVALID_HANDLE_VALUE) continue;
        if (IsPlain(handle, false)) DeleteByHandle(handle);
        CloseHandle(handle);
    }
    if (lock != INVALID_HANDLE_VALUE) {
        if (seen != INVALID_HANDLE_VALUE) DeleteByHandle(lock);
        CloseHandle(lock);
    }
    if (seen == INVALID_HANDLE_VALUE) return;
    HANDLE dir = plainFolder(DELETE);
    if (dir == INVALID_HANDLE_VALUE) return;
    FILE_DISPOSITION_INFO remove{TRUE};  // refused where the folder is not empty
    SetFileInformationByHandle(dir, FileDispositionInfo, &remove, sizeof remove);
    CloseHandle(dir);
}

// A real folder, not a link or junction, once it is empty (the system refuses it otherwise).
void RemoveEmptyFolder(const fs::path& path) {
    HANDLE dir = OpenEntry(path, DELETE | FILE_READ_ATTRIBUTES, kShareAll);
    if (dir == INVALID_HANDLE_VALUE) return;
    if (IsPlain(dir, true)) {
        FILE_DISPOSITION_INFO remove{TRUE};
        SetFileInformationByHandle(dir, FileDispositionInfo, &remove, sizeof remove);
    }
    CloseHandle(dir);
}

// The scratch folders of runs killed outright: a real folder, not a link or
// junction, whose lock file is a plain file that holds a token and that no
// live run holds (a live run holds its lock open without leave to delete
// it); or an empty one, which a run killed before its lock was made, or
// after it was removed, left (a run making its folder just then makes
// another). Anything else of these names is the user's.
void RemoveAbandonedScratchFolders(const fs::path& folder, const std::vector<std::string_view>& targets) {
    std::vector<std::wstring> candidates;
    for (std::string_view target : targets) {
        std::string pattern = std::string(".").append(target).append(".scratch.??????");
        ForEachEntry(SystemPath(folder / PathFromText(pattern)), [&](const WIN32_FIND_DATAW& found) {
            if (IsPlainEntry(found.dwFileAttributes, true) && IsScratchFolderName(Utf8(found.cFileName), target))
                candidates.emplace_back(found.cFileName);
        });
    }
    for (const std::wstring& name : candidates) {
        fs::path path = folder / name;
        HANDLE dir = OpenEntry(path, FILE_READ_ATTRIBUTES, kShareAll);
        bool plain = dir != INVALID_HANDLE_VALUE && IsPlain(dir, true);
        if (dir != INVALID_HANDLE_VALUE) CloseHandle(dir);
        if (!plain) continue;
        HANDLE lock = OpenEntry(path / kScratchLockName, GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ);
        if (lock == INVALID_HANDLE_VALUE) {  // a live run's; or none, in a folder that is then removed if empty
            if (GetLastError() == ERROR_FILE_NOT_FOUND) RemoveEmptyFolder(path);
            continue;
        }
        char bytes[kScratchTokenSize + 1];
        DWORD got = 0;
        bool token = IsPlain(lock, false) && ReadFile(lock, bytes, sizeof bytes, &got, nullptr) &&
                     IsScratchToken(std::string_view(bytes, got));
        if (token) EmptyAndRemove(path, lock);
        else CloseHandle(lock);
    }
}

}  // namespace

ScratchFolder::~ScratchFolder() { Remove(); }

void ScratchFolder::Remove() {
    if (!IsOpen()) return;
    Forget(gScratchFolders, slot_);
    slot_ = -1;
    EmptyAndRemove(folder_->PathOf(name_), lock_ == kNoHandle ? INVALID_HANDLE_VALUE : AsHandle(lock_));
    lock_ = kNoHandle;
    name_.clear();
}

std::string ScratchFolder::LibraryPath() {
    if (slot_ >= 0) gScratchFolders[static_cast<std::size_t>(slot_)].libraryFiles.store(true);
    return folder_ ? folder_->LibraryPath(name_) : name_;
}

Error ScratchFolder::Open(const Folder& folder, std::string_view target, std::span<const std::string_view> tidy) {
    Remove();
    folder_ = &folder;
    std::vector<std::string_view> targets{target};
    targets.insert(targets.end(), tidy.begin(), tidy.end());
    RemoveAbandonedScratchFolders(folder.Path(), targets);
    const std::string token = NewScratchToken();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryNameFor(std::string(target) + ".scratch");
        std::wstring path = SystemPath(folder.PathOf(name));
        // Known to the control handler before it exists, and made whole before the handler acts on it.
        slot_ = Remember(gScratchFolders, path, TemporarySlot::kMaking, token);
        if (!CreateDirectoryW(path.c_str(), nullptr)) {
            DWORD error = GetLastError();
            Forget(gScratchFolders, slot_);
            slot_ = -1;
            if (error == ERROR_ALREADY_EXISTS) continue;
            return SystemError(ErrorCode::kWriteFile, PathText(folder.PathOf(name)), ErrnoOf(error));
        }
        name_ = name;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
        // Held without leave to delete from before the token is in it, so
        // that no run takes a live folder for an abandoned one.
        HANDLE lock = CreateFileW(SystemPath(folder.PathOf(name) / kScratchLockName).c_str(),
                                  GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  kScratchAttributes, nullptr);
        DWORD put = 0;
        bool held = lock != INVALID_HANDLE_VALUE &&
                    WriteFile(lock, token.data(), static_cast<DWORD>(token.size()), &put, nullptr) && put == token.size();
        DWORD error = GetLastError();
        if (lock == INVALID_HANDLE_VALUE && error == ERROR_PATH_NOT_FOUND) {  // another run took the empty folder for a killed one's
            Forget(gScratchFolders, slot_);
            slot_ = -1;
            name_.clear();
            continue;
        }
        if (lock != INVALID_HANDLE_VALUE) {
            lock_ = FromHandle(lock);
            TellHandle(gScratchFolders, slot_, lock_);
        }
        Ready(gScratchFolders, slot_);
        if (!held) {
            Error failure = SystemError(ErrorCode::kWriteFile, PathText(folder.PathOf(name)), ErrnoOf(error));
            Remove();
            return failure;
        }
        return {};
    }
    return SystemError(ErrorCode::kWriteFile, PathText(folder.PathOf(std::string(".").append(target).append(".scratch"))), EEXIST);
}

}  // namespace ruvuvov1
