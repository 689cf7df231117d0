// Zip archives as far as the workbook needs them: reading one's directory and
// parts, and writing one in a single pass, its parts copied as they are from
// another archive or deflated in pieces by the program.
#pragma once

#include "platform/files.h"
#include "text/error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ruvuvov1::Zip {

struct Entry {
    std::string name;
    std::uint64_t compressed = 0, size = 0, localHeader = 0;
    std::uint32_t crc = 0;
    int method = 0;
};

// An archive read through a file of the program's.
class Reader {
public:
    // `shown` names the archive in messages.
    Reader(InputFile& file, std::filesystem::path shown) : file_(file), shown_(std::move(shown)) {}

    // The central directory's entries.
    Error Entries(std::vector<Entry>& entries);
    // Where an entry's compressed data begins.
    Error DataAt(const Entry& entry, std::uint64_t& at);
    // Inflates one entry, checks its size and checksum, and hands its bytes on in blocks.
    Error Inflate(const Entry& entry, const std::function<void(std::string_view)>& consume);
    // Reads `count` bytes from `at`, all of them or an error.
    Error Read(std::uint64_t at, std::size_t count, std::string& bytes);

    Error Broken(const std::string& why) const;

private:
    InputFile& file_;
    std::filesystem::path shown_;
};

// Writes an archive front to back into a file: each part's local header and
// data, then the directory. Sizes and checksums are known before a part is
// written, so nothing is written twice.
class Writer {
public:
    explicit Writer(ReplacementFile& out) : out_(out) {}

    // A part: its header, then its compressed (deflated) data through Data().
    Error Begin(const std::string& name, std::uint32_t crc, std::uint64_t compressed, std::uint64_t size);
    Error Data(std::string_view bytes);
    // The directory and the end records.
    Error Finish();

    // What was written, for reading it back.
    const std::vector<Entry>& Written() const { return entries_; }
    // The checksum of each part's compressed data as written.
    const std::vector<std::uint32_t>& DataChecksums() const { return dataCrcs_; }

private:
    Error Put(std::string_view bytes);

    ReplacementFile& out_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> dataCrcs_;
    std::uint64_t offset_ = 0;
};

}  // namespace ruvuvov1::Zip
