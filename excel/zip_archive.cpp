#include "excel/zip_archive.h"

#include "platform/path_text.h"

#include <zlib.h>

#include <algorithm>

namespace ruvuvov1::Zip {

namespace {

constexpr std::uint32_t kEndOfDirectory = 0x06054b50, kZip64Locator = 0x07064b50, kZip64End = 0x06064b50,
                        kDirectoryEntry = 0x02014b50, kLocalHeader = 0x04034b50;
// A 32-bit field with this value holds no number itself; it says that the real one is in a zip64
// record.
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;
constexpr std::size_t kBlock = 1 << 20;
constexpr std::uint16_t kDosDate = (1 << 5) | 1;  // 1 January 1980, as the workbook library writes it

// Lowest byte first: the bytes 50 4B 01 02 give 0x02014b50. The caller makes sure that `size`
// bytes exist from `at` on.
std::uint64_t Little(std::string_view bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

void PutLittle(std::string& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Expects the entry's 32-bit fields to be filled in already, as the marker in them decides what is
// read here.
void ReadZip64Sizes(std::string_view extra, Entry& e) {
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        std::size_t id = Little(extra, at, 2), size = Little(extra, at + 2, 2), field = at + 4;
        if (id == 0x0001) {
            // The zip64 record holds only the values whose 32-bit field is the marker, in this
            // fixed order. With size and localHeader marked and compressed at 1000, the first
            // eight bytes go to size, the next eight to localHeader, and compressed stays 1000.
            for (std::uint64_t* value : {&e.size, &e.compressed, &e.localHeader})
                if (*value == kZip64Marker && field + 8 <= at + 4 + size && field + 8 <= extra.size()) {
                    *value = Little(extra, field, 8);
                    field += 8;
                }
        }
        at += 4 + size;
    }
}

// The marker value itself counts as large, because written in 32 bits it would be read as a
// reference to zip64.
bool Large(std::uint64_t value) { return value >= kZip64Marker; }

}  // namespace

Error Reader::Broken(const std::string& why) const { return {ErrorCode::kIncompleteWorkbook, PathText(shown_), why}; }

Error Reader::Read(std::uint64_t at, std::size_t count, std::string& bytes) {
    if (Error error = file_.ReadAt(at, count, bytes)) return error;
    if (bytes.size() != count) return Broken("it ends early");
    return {};
}

Error Reader::Entries(std::vector<Entry>& entries) {
    entries.clear();
    std::uint64_t size = file_.Size();
    std::string tail;
    // The end record is 22 bytes, followed by a comment of up to 65535, and a zip64 locator of 20
    // may stand before it. This tail therefore reaches all three wherever the record lies.
    std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, 22 + 65535 + 20));
    if (tailSize < 22) return Broken("it is too short");
    if (Error error = Read(size - tailSize, tailSize, tail)) return error;
    std::size_t end = tail.size() - 22;
    // Searches backwards from the last place the record fits, so an archive without a comment
    // matches at once. Position 0 is still tested before the search gives up.
    while (Little(tail, end, 4) != kEndOfDirectory)
        if (end-- == 0) return Broken("it has no end record");
    std::uint64_t count = Little(tail, end + 10, 2), directorySize = Little(tail, end + 12, 4),
                  directoryAt = Little(tail, end + 16, 4);
    // The locator stands directly before the end record, and its bytes 8 to 15, here from end -
    // 12, give the zip64 end record's position. That record's values replace all three read above,
    // which may be mere markers.
    if (end >= 20 && Little(tail, end - 20, 4) == kZip64Locator) {
        std::string record;
        if (Error error = Read(Little(tail, end - 12, 8), 56, record)) return error;
        if (Little(record, 0, 4) != kZip64End) return Broken("its zip64 end record is missing");
        count = Little(record, 32, 8);
        directorySize = Little(record, 40, 8);
        directoryAt = Little(record, 48, 8);
    }
    std::string directory;
    // Tested before the read, so that a damaged size does not become a request for more bytes than
    // the file has.
    if (directorySize > size) return Broken("its directory is larger than the file");
    if (Error error = Read(directoryAt, static_cast<std::size_t>(directorySize), directory)) return error;
    for (std::size_t at = 0; entries.size() < count;) {
        if (at + 46 > directory.size() || Little(directory, at, 4) != kDirectoryEntry)
            return Broken("its directory is damaged");
        Entry e;
        e.method = static_cast<int>(Little(directory, at + 10, 2));
        e.crc = static_cast<std::uint32_t>(Little(directory, at + 16, 4));
        e.compressed = Little(directory, at + 20, 4);
        e.size = Little(directory, at + 24, 4);
        e.localHeader = Little(directory, at + 42, 4);
        std::size_t nameSize = Little(directory, at + 28, 2), extraSize = Little(directory, at + 30, 2),
                    commentSize = Little(directory, at + 32, 2);
        // The comment's length is left out: if it runs past the directory, the next round's test
        // finds that, and after the last entry nothing more is read.
        if (at + 46 + nameSize + extraSize > directory.size()) return Broken("its directory is damaged");
        e.name = directory.substr(at + 46, nameSize);
        ReadZip64Sizes(std::string_view(directory).substr(at + 46 + nameSize, extraSize), e);
        entries.push_back(std::move(e));
        at += 46 + nameSize + extraSize + commentSize;
    }
    return {};
}

Error Reader::DataAt(const Entry& e, std::uint64_t& at) {
    std::string header;
    if (Error error = Read(e.localHeader, 30, header)) return error;
    if (Little(header, 0, 4) != kLocalHeader) return Broken(e.name + " has no header");
    // The lengths come from the local header, as its extra field may differ from the directory's.
    // A 24-character name without an extra field puts the data 54 bytes after the header's start;
    // a 20-byte extra field makes it 74.
    at = e.localHeader + 30 + Little(header, 26, 2) + Little(header, 28, 2);
    return {};
}

Error Reader::Inflate(const Entry& e, const std::function<void(std::string_view)>& consume) {
    std::uint64_t at = 0;
    if (Error error = DataAt(e, at)) return error;
    if (e.method != Z_DEFLATED) return Broken(e.name + " is not deflated");

    z_stream stream{};
    // Negative window bits mean raw deflate, as zip parts carry no zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return Broken("zlib cannot start");
    std::string in, out(kBlock, '\0');
    std::uint64_t left = e.compressed, produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // The input buffer is refilled only once zlib has used it up, since next_in points into
        // it.
        if (stream.avail_in == 0) {
            if (left == 0) break;
            std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlock));
            if (Error error = Read(at, take, in)) {
                inflateEnd(&stream);
                return error;
            }
            at += take;
            left -= take;
            stream.next_in = reinterpret_cast<Bytef*>(in.data());
            stream.avail_in = static_cast<uInt>(take);
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        std::size_t got = out.size() - stream.avail_out;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(got));
        produced += got;
        // The view lasts only for this call, as the next round overwrites the buffer. The bytes go
        // out before the checksum is known, so the consumer's result counts only if Inflate
        // returns no error.
        consume(std::string_view(out.data(), got));
    }
    inflateEnd(&stream);
    // All three must hold: the stream reached its own end, and the output has the length and
    // checksum the directory gives.
    if (status != Z_STREAM_END || produced != e.size || crc != e.crc) return Broken(e.name + " is damaged");
    return {};
}

Error Writer::Put(std::string_view bytes) {
    offset_ += bytes.size();
    return out_.Write(bytes);
}

Error Writer::Begin(const std::string& name, std::uint32_t crc, std::uint64_t compressed, std::uint64_t size) {
    // One large size moves both into the extra field: 5 GiB deflated to 1 GiB is written with two
    // markers and both real values. The 20 bytes announced below are 4 for id and length and 16
    // for the sizes.
    bool zip64 = Large(compressed) || Large(size);
    std::string header;
    PutLittle(header, kLocalHeader, 4);
    PutLittle(header, zip64 ? 45 : 20, 2);  // the version needed to read it
    PutLittle(header, 0, 2);                // no flags
    PutLittle(header, Z_DEFLATED, 2);
    PutLittle(header, 0, 2);                // time
    PutLittle(header, kDosDate, 2);
    PutLittle(header, crc, 4);
    PutLittle(header, zip64 ? kZip64Marker : compressed, 4);
    PutLittle(header, zip64 ? kZip64Marker : size, 4);
    PutLittle(header, name.size(), 2);
    PutLittle(header, zip64 ? 20 : 0, 2);
    header += name;
    if (zip64) {
        PutLittle(header, 0x0001, 2);
        PutLittle(header, 16, 2);
        PutLittle(header, size, 8);
        PutLittle(header, compressed, 8);
    }
    // Recorded before Put moves offset_, which is still the start of this header. The checksum
    // pushed next keeps both lists in step, one element for each part.
    entries_.push_back({name, compressed, size, offset_, crc, Z_DEFLATED});
    dataCrcs_.push_back(crc32(0, nullptr, 0));
    return Put(header);
}

// Needs a Begin before it and may be called repeatedly for one part; the pieces must add up to the
// compressed size given there. The checksum kept here is of the compressed bytes, unlike the
// entry's crc, which is of the inflated ones.
Error Writer::Data(std::string_view bytes) {
    uLong crc = dataCrcs_.back();
    // zlib takes a 32-bit length, so larger data is summed in steps of 1 GiB.
    for (std::size_t at = 0; at < bytes.size(); at += 1 << 30) {
        std::size_t n = std::min<std::size_t>(bytes.size() - at, 1 << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(n));
    }
    dataCrcs_.back() = static_cast<std::uint32_t>(crc);
    return Put(bytes);
}

Error Writer::Finish() {
    std::string directory;
    for (const Entry& e : entries_) {
        // Unlike the local header, the directory may need zip64 for the position alone. A small
        // part that starts at 5 GiB gets an extra field with just its 8-byte offset, 12 bytes with
        // id and length.
        bool bigSize = Large(e.size) || Large(e.compressed), bigOffset = Large(e.localHeader);
        std::string extra;
        if (bigSize) {
            PutLittle(extra, e.size, 8);
            PutLittle(extra, e.compressed, 8);
        }
        if (bigOffset) PutLittle(extra, e.localHeader, 8);
        PutLittle(directory, kDirectoryEntry, 4);
        PutLittle(directory, 45, 2);  // made by
        PutLittle(directory, bigSize || bigOffset ? 45 : 20, 2);
        PutLittle(directory, 0, 2);
        PutLittle(directory, Z_DEFLATED, 2);
        PutLittle(directory, 0, 2);
        PutLittle(directory, kDosDate, 2);
        PutLittle(directory, e.crc, 4);
        PutLittle(directory, bigSize ? kZip64Marker : e.compressed, 4);
        PutLittle(directory, bigSize ? kZip64Marker : e.size, 4);
        PutLittle(directory, e.name.size(), 2);
        PutLittle(directory, extra.empty() ? 0 : extra.size() + 4, 2);
        PutLittle(directory, 0, 2);  // no comment
        PutLittle(directory, 0, 2);  // disk
        PutLittle(directory, 0, 2);  // internal attributes
        PutLittle(directory, 0, 4);  // external attributes
        PutLittle(directory, bigOffset ? kZip64Marker : e.localHeader, 4);
        directory += e.name;
        if (!extra.empty()) {
            PutLittle(directory, 0x0001, 2);
            PutLittle(directory, extra.size(), 2);
            directory += extra;
        }
    }
    // Taken before the directory is written, while offset_ is still the end of the last part.
    std::uint64_t directoryAt = offset_, count = entries_.size();
    std::string end;
    if (Large(directoryAt) || Large(directory.size()) || count >= 0xFFFF) {
        std::uint64_t zip64EndAt = directoryAt + directory.size();
        PutLittle(end, kZip64End, 4);
        // The record's length without its first 12 bytes, the signature and this field: 56 - 12.
        PutLittle(end, 44, 8);
        PutLittle(end, 45, 2);
        PutLittle(end, 45, 2);
        PutLittle(end, 0, 4);
        PutLittle(end, 0, 4);
        PutLittle(end, count, 8);
        PutLittle(end, count, 8);
        PutLittle(end, directory.size(), 8);
        PutLittle(end, directoryAt, 8);
        PutLittle(end, kZip64Locator, 4);
        PutLittle(end, 0, 4);
        PutLittle(end, zip64EndAt, 8);
        PutLittle(end, 1, 4);
    }
    // Must be read before the ordinary end record is appended; until then `end` holds bytes only
    // if the zip64 records were needed.
    bool big = !end.empty();
    PutLittle(end, kEndOfDirectory, 4);
    PutLittle(end, 0, 2);
    PutLittle(end, 0, 2);
    PutLittle(end, big ? 0xFFFF : count, 2);
    PutLittle(end, big ? 0xFFFF : count, 2);
    PutLittle(end, big ? kZip64Marker : directory.size(), 4);
    PutLittle(end, big ? kZip64Marker : directoryAt, 4);
    PutLittle(end, 0, 2);
    if (Error error = Put(directory)) return error;
    return Put(end);
}

}  // namespace ruvuvov1::Zip
