#include "platform/files.h"

#include "platform/path_text.h"

#include <random>

namespace ruvuvov1 {

namespace fs = std::filesystem;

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

fs::path InFolder(const fs::path& folder, std::string_view name) {
    if (folder.empty()) return PathFromText(name);
    return folder / PathFromText(name);
}

std::string TemporaryNameFor(std::string_view target) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = std::string(".").append(target).append(".");  // so, not «"." + …»: GCC 12 warns falsely
    for (std::size_t i = 0; i < kTemporarySuffix; ++i) name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    return name;
}

fs::path Folder::PathOf(std::string_view name) const { return InFolder(path_, name); }

std::string NewScratchToken() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::string token(kScratchTokenStart);
    for (int i = 0; i < 32; ++i) token.push_back(kDigits[random() % 16]);
    return token + "\n";
}

bool IsScratchToken(std::string_view bytes) {
    if (bytes.size() != kScratchTokenSize || !bytes.starts_with(kScratchTokenStart) || bytes.back() != '\n') return false;
    std::string_view digits = bytes.substr(kScratchTokenStart.size(), 32);
    return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool IsScratchFolderName(std::string_view name, std::string_view target) {
    constexpr std::string_view kScratch = ".scratch.";
    return name.size() == 1 + target.size() + kScratch.size() + kTemporarySuffix && name[0] == '.' &&
           name.substr(1, target.size()) == target && name.substr(1 + target.size(), kScratch.size()) == kScratch;
}

// The rest of the layer is the platform's (files_posix.cpp, files_windows.cpp).
ReplacementFile::~ReplacementFile() { Discard(); }

fs::path ReplacementFile::Target() const { return folder_ ? folder_->PathOf(target_) : PathFromText(target_); }

std::string ReplacementFile::TemporaryName() const {
#ifdef _WIN32
    constexpr char kSeparator = '\\';
#else
    constexpr char kSeparator = '/';
#endif
    return scratch_ ? scratch_->Name() + kSeparator + temporary_ : temporary_;
}

std::string ReplacementFile::LibraryPath() const { return folder_ ? folder_->LibraryPath(TemporaryName()) : temporary_; }

Error ReplacementFile::Failure(int errorNumber) const {
    return SystemError(ErrorCode::kWriteFile, PathText(Target()), errorNumber);
}

}  // namespace ruvuvov1
