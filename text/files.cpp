#include "text/files.h"

#include "text/path_text.h"

namespace ruvuvov1 {

namespace fs = std::filesystem;

Error ReadWholeFile(const fs::path& path, std::string& bytes) {
    InputFile file;
    bytes.clear();
    if (Error error = file.Open(path)) return error;
    std::string block;
    constexpr std::size_t kBlock = 1 << 20;
    // Advances by the bytes read, not by kBlock: a 1.5 MiB file is read at 0, 1 MiB and 1.5 MiB,
    // where the empty block ends the loop. After an error, `bytes` keeps the blocks before it.
    for (std::uint64_t offset = 0;; offset += block.size()) {
        if (Error error = file.ReadAt(offset, kBlock, block)) return error;
        if (block.empty()) return {};
        bytes += block;
    }
}

fs::path ResolveFolder(const fs::path& folder, Error& error) {
    if (folder.empty()) {
        error = {ErrorCode::kNoFolder};
        return {};
    }
    std::error_code ec;
    fs::path resolved = fs::canonical(folder, ec);
    if (ec) error = SystemError(ErrorCode::kListFolder, PathText(folder), ec.value());
    return resolved;
}

fs::path InFolder(const fs::path& folder, std::string_view name) {
    if (folder.empty()) return PathFromText(name);
    return folder / PathFromText(name);
}

// The rest of ReplacementFile is the platform's (files_posix.cpp, files_windows.cpp).
ReplacementFile::~ReplacementFile() { Discard(); }

Error ReplacementFile::Failure(int errorNumber) const {
    return SystemError(ErrorCode::kWriteFile, PathText(target_), errorNumber);
}

}  // namespace ruvuvov1
