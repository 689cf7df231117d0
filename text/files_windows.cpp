// The files layer on Windows: wide paths, file handles, MoveFileExW.
#include "text/files.h"

#include "text/path_text.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <random>
#include <string>

namespace ruvuvov1 {

namespace fs = std::filesystem;

namespace {

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }
std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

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

// The temporary files of the writes under way, for the console's control
// handler: it ends the process, not one run, so this is process-wide.
struct TemporarySlot {
    enum : int { kFree, kFilling, kReady };
    std::atomic<int> state{kFree};
    std::atomic<std::intptr_t> handle{-1};
    wchar_t path[32768];
};
std::array<TemporarySlot, 8> gTemporaries;

int RememberTemporary(const std::wstring& path, std::intptr_t handle) {
    if (path.size() >= std::size(gTemporaries[0].path)) return -1;
    for (std::size_t i = 0; i < gTemporaries.size(); ++i) {
        int expected = TemporarySlot::kFree;
        if (!gTemporaries[i].state.compare_exchange_strong(expected, TemporarySlot::kFilling)) continue;
        path.copy(gTemporaries[i].path, path.size());
        gTemporaries[i].path[path.size()] = L'\0';
        gTemporaries[i].handle.store(handle);
        gTemporaries[i].state.store(TemporarySlot::kReady);
        return static_cast<int>(i);
    }
    return -1;
}

void ForgetTemporary(int slot) {
    if (slot >= 0) gTemporaries[static_cast<std::size_t>(slot)].state.store(TemporarySlot::kFree);
}

BOOL WINAPI RemoveTemporariesAndEnd(DWORD) {
    for (TemporarySlot& slot : gTemporaries) {
        if (slot.state.load() != TemporarySlot::kReady) continue;
        CloseHandle(AsHandle(slot.handle.load()));
        DeleteFileW(slot.path);
    }
    return FALSE;  // the next handler ends the process
}

fs::path FolderOf(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

// Removes the temporary files beside `target` that runs killed outright left
// behind. A live run holds its own open without leave to delete it, so only
// abandoned ones go.
void RemoveAbandonedTemporaries(const fs::path& target) {
    fs::path folder = FolderOf(target);
    std::wstring pattern = (folder / (L"." + target.filename().wstring() + L".??????")).wstring();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder / found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::wstring RandomSuffix() {
    static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::wstring suffix;
    for (int i = 0; i < 6; ++i) suffix.push_back(kLetters[random() % (std::size(kLetters) - 1)]);
    return suffix;
}

}  // namespace

void RemoveTemporaryFilesOnSignals() { SetConsoleCtrlHandler(RemoveTemporariesAndEnd, TRUE); }

InputFile::~InputFile() {
    if (fd_ != -1) CloseHandle(AsHandle(fd_));
}

Error InputFile::Open(const fs::path& path) {
    path_ = path;
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return SystemError(ErrorCode::kReadFile, PathText(path), ErrnoOf(GetLastError()));
    fd_ = FromHandle(handle);
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return {ErrorCode::kNotAFile, PathText(path)};
    return {};
}

Error InputFile::ReadAt(std::uint64_t offset, std::size_t most, std::string& block) {
    block.resize(most);
    std::size_t used = 0;
    while (used < most) {
        OVERLAPPED at{};
        std::uint64_t position = offset + used;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(most - used, 1 << 30)), got = 0;
        if (!ReadFile(AsHandle(fd_), block.data() + used, want, &got, &at)) {
            DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF) break;
            block.clear();
            return SystemError(ErrorCode::kReadFile, PathText(path_), ErrnoOf(error));
        }
        if (got == 0) break;
        used += got;
    }
    block.resize(used);
    return {};
}

Error ReplacementFile::Open(const fs::path& target) {
    Discard();
    target_ = target;
    RemoveAbandonedTemporaries(target);
    fs::path folder = FolderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = folder / (L"." + target.filename().wstring() + L"." + RandomSuffix());
        // Others may write it by its path (the workbook library does), but
        // not delete it while this run lives.
        HANDLE handle = CreateFileW(candidate.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return Failure(ErrnoOf(GetLastError()));
        }
        fd_ = FromHandle(handle);
        temporary_ = candidate;
        slot_ = RememberTemporary(candidate.wstring(), fd_);
        pending_ = true;
        return {};
    }
    return Failure(EEXIST);
}

Error ReplacementFile::Write(std::string_view bytes) {
    if (fd_ == -1) return Failure(EBADF);
    while (!bytes.empty()) {
        DWORD put = 0, want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
        if (!WriteFile(AsHandle(fd_), bytes.data(), want, &put, nullptr)) return Failure(ErrnoOf(GetLastError()));
        bytes.remove_prefix(put);
    }
    return {};
}

void ReplacementFile::LeaveToOtherWriter() {
    if (fd_ != -1) CloseHandle(AsHandle(fd_));
    fd_ = -1;
}

Error ReplacementFile::Commit() {
    if (!pending_) return Failure(EBADF);
    if (fd_ == -1) {  // written by another writer: opened again to flush it
        HANDLE handle = CreateFileW(temporary_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            int failure = ErrnoOf(GetLastError());
            Discard();
            return Failure(failure);
        }
        fd_ = FromHandle(handle);
    }
    int failure = 0;
    if (!FlushFileBuffers(AsHandle(fd_))) failure = ErrnoOf(GetLastError());
    CloseHandle(AsHandle(fd_));
    fd_ = -1;
    // The move is written through, so that a power cut cannot lose a reported result.
    if (failure == 0 &&
        !MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        failure = ErrnoOf(GetLastError());
        // Windows denies access where a folder is in the way; Linux names it.
        DWORD attributes = GetFileAttributesW(target_.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) failure = EISDIR;
    }
    if (failure != 0) {
        Discard();
        return Failure(failure);
    }
    pending_ = false;
    ForgetTemporary(slot_);
    slot_ = -1;
    return {};
}

void ReplacementFile::Discard() {
    if (fd_ != -1) CloseHandle(AsHandle(fd_));
    fd_ = -1;
    if (pending_) DeleteFileW(temporary_.c_str());
    pending_ = false;
    ForgetTemporary(slot_);
    slot_ = -1;
}

}  // namespace ruvuvov1
