#include "ei/export_reader.h"

#include "ei/entities.h"
#include "text/files.h"
#include "text/path_text.h"
#include "text/scan.h"

#include <algorithm>
#include <optional>
#include <string>

namespace ruvuvov1::EiExportReader {

namespace fs = std::filesystem;

namespace {

// The first block holds at least this much, for the byte-order mark and the
// first line of the program's own output.
constexpr std::size_t kFirstBlockBytes = 64;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return LowerAscii(c); });
    return text;
}

bool HasTxtEnding(std::string_view name) {
    return name.size() >= 4 && LowerAscii(std::string(name.substr(name.size() - 4))) == ".txt";
}

bool StartsWith(TextView line, TextView prefix) {
    return line.size() >= prefix.size() && line.compare(0, prefix.size(), prefix) == 0;
}

void ReadLine(TextView line, State& state, const RecordSink& sink) {
    if (StartsWith(line, u"<RECORD")) {
        ++state.recordOrdinal;
        state.taken.reset();
    }
    if (state.recordOrdinal == 1) return;  // before the first record: nobody's field
    if (line.empty()) return;
    for (int i = 1; i <= kFieldCount; ++i) {
        TextView label = FieldLabel(i);
        if (line[0] != label[0] || !StartsWith(line, label)) continue;
        // No label begins another, so this is the line's only label. A record
        // takes each label once, in whatever order its lines come.
        if (!state.taken[static_cast<std::size_t>(i)]) {
            state.taken.set(static_cast<std::size_t>(i));
            TextView value = line.substr(label.size());
            if (MayHoldEntities(value)) sink(state.recordOrdinal, i, DecodeEntities(value));
            else sink(state.recordOrdinal, i, value);
        }
        return;
    }
}

enum class LoneLf { kEndsLine, kInValue, kUndecided };

// In a file with CR LF line ends, a lone LF ends a line only where a new line
// plainly begins behind it: a record start, a field label, another line end
// or the end of the file. Any other stays in its value, as a line break of an
// abstract does. Undecided while the text behind it is too short to tell.
LoneLf ClassifyLoneLf(TextView after, bool final) {
    if (after.empty()) return final ? LoneLf::kEndsLine : LoneLf::kUndecided;
    bool couldBegin = false;
    auto begins = [&](TextView start) {
        if (after.size() >= start.size()) return after.compare(0, start.size(), start) == 0;
        if (start.compare(0, after.size(), after) == 0) couldBegin = true;
        return false;
    };
    if (begins(u"\r\n") || begins(u"\n") || begins(u"<RECORD")) return LoneLf::kEndsLine;
    for (TextView label : EiFieldTable)
        if (begins(label)) return LoneLf::kEndsLine;
    return couldBegin && !final ? LoneLf::kUndecided : LoneLf::kInValue;
}

// Looking this far behind a lone LF decides it: the longest label, and more.
constexpr std::size_t kLoneLfLookahead = 32;

// Hands on the complete lines at the start of `text` and returns where the
// unfinished rest begins; with `final` the rest is the last line. The search
// for line ends starts at `resume`: what comes before it is known to hold
// none, so that a line longer than a block is not searched again and again.
std::size_t CutLines(TextView text, bool crlf, bool final, State& state, const RecordSink& sink,
                     std::size_t resume = 0) {
    std::size_t from = 0;
    for (std::size_t at = scan::FindUnit(text, u'\n', resume); at != TextView::npos;
         at = scan::FindUnit(text, u'\n', at + 1)) {
        if (crlf && at > from && text[at - 1] == u'\r') {
            ReadLine(text.substr(from, at - 1 - from), state, sink);
            from = at + 1;
            continue;
        }
        LoneLf lone = crlf ? ClassifyLoneLf(text.substr(at + 1), final) : LoneLf::kEndsLine;
        if (lone == LoneLf::kUndecided) return from;
        if (lone == LoneLf::kEndsLine) {
            ReadLine(text.substr(from, at - from), state, sink);
            from = at + 1;
        }
    }
    if (!final) return from;
    ReadLine(text.substr(from), state, sink);
    return text.size();
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool BeginsWith(std::string_view bytes, std::string_view start) { return bytes.substr(0, start.size()) == start; }

// The code page a byte-order mark names, and the mark's length; none for a file without one.
struct Marked {
    const char* codePage = nullptr;
    std::size_t markBytes = 0;
};

Marked ByteOrderMark(std::string_view bytes) {
    if (BeginsWith(bytes, kUtf8Mark)) return {"UTF-8", 3};
    if (BeginsWith(bytes, "\xFF\xFE")) return {"UTF-16LE", 2};
    if (BeginsWith(bytes, "\xFE\xFF")) return {"UTF-16BE", 2};
    return {};
}

// The codec for a file: the one its byte-order mark names, else the export's.
AnsiCodec CodecFor(const Marked& mark, const AnsiCodec& codec) {
    Error ignored;
    if (mark.codePage)
        if (auto named = AnsiCodec::Named(mark.codePage, ignored)) return *named;
    return codec;
}

// Whether the rest of the file from `offset` on holds a CR LF; `endsInCr`
// says whether the text before `offset` ends in CR.
Error RestHoldsCrLf(InputFile& file, std::uint64_t offset, std::size_t blockBytes, const AnsiCodec& codec,
                    bool endsInCr, bool& found) {
    AnsiCodec::Decoder decoder = codec.NewDecoder();
    std::string bytes;
    Text text;
    found = false;
    for (;; offset += bytes.size()) {
        if (Error error = file.ReadAt(offset, blockBytes, bytes)) return error;
        bool last = bytes.size() < blockBytes;
        text.clear();
        decoder.DecodeAppend(bytes, last, text);
        if ((endsInCr && !text.empty() && text[0] == u'\n') || text.find(u"\r\n") != Text::npos) {
            found = true;
            return {};
        }
        if (!text.empty()) endsInCr = text.back() == u'\r';
        if (last) return {};
    }
}

// The text export's own earlier output holds no records and is no export.
bool IsOwnOutput(const Folder& folder, const FolderEntry& file) {
    if (file.name != kTextOutputName) return false;
    InputFile input;
    std::string start;
    return !input.Open(folder, file.name) && !input.ReadAt(0, kFirstBlockBytes, start) && IsTextOutput(start);
}

// What one export run keeps from file to file.
struct Reading {
    Reading(const AnsiCodec& c, const RecordSink& s, const Options& o) : codec(c), sink(s), options(o) {}

    const AnsiCodec& codec;
    const RecordSink& sink;
    const Options& options;
    Progress progress;
    State state;
    std::string bytes;  // both buffers keep their storage from file to file
    Text text;
    bool stopped = false;

    bool KeepGoing() {
        progress.records = state.recordOrdinal - 1;
        if (options.progress && !options.progress(progress)) stopped = true;
        return !stopped;
    }
};

// Reads one file block by block into the sink; `undecodable` counts the
// characters that were not text in its code page.
Error ReadFile(const Folder& folder, const FolderEntry& entry, Reading& r, long long& undecodable) {
    InputFile file;
    if (Error error = file.Open(folder, entry.name)) return error;
    std::uint64_t offset = 0;
    const std::size_t blockBytes = std::max<std::size_t>(r.options.blockBytes, 1);
    std::size_t firstBlock = std::max(blockBytes, kFirstBlockBytes);
    if (Error error = file.ReadAt(offset, firstBlock, r.bytes)) return error;

    Marked mark = ByteOrderMark(r.bytes);
    AnsiCodec codec = CodecFor(mark, r.codec);
    AnsiCodec::Decoder decoder = codec.NewDecoder();
    bool last = r.bytes.size() < firstBlock;
    r.text.clear();
    decoder.DecodeAppend(std::string_view(r.bytes).substr(mark.markBytes), last, r.text);

    // Exports end lines in CR LF; a file without any was saved by an editor
    // that ends them in LF alone.
    bool crlf = r.text.find(u"\r\n") != Text::npos;
    if (!crlf && !last) {
        bool endsInCr = !r.text.empty() && r.text.back() == u'\r';
        if (Error error = RestHoldsCrLf(file, r.bytes.size(), blockBytes, codec, endsInCr, crlf)) return error;
    }
    for (std::size_t resume = 0;;) {
        std::size_t consumed = CutLines(r.text, crlf, last, r.state, r.sink, resume);
        r.progress.bytesDone += r.bytes.size();
        if (last || !r.KeepGoing()) break;
        r.text.erase(0, consumed);
        // The rest is one unfinished line: only a lone LF near its end can still turn out to end it.
        resume = r.text.size() > kLoneLfLookahead ? r.text.size() - kLoneLfLookahead : 0;
        offset += r.bytes.size();
        if (Error error = file.ReadAt(offset, blockBytes, r.bytes)) return error;
        last = r.bytes.size() < blockBytes;
        decoder.DecodeAppend(r.bytes, last, r.text);
    }
    undecodable = decoder.Replaced();
    return {};
}

}  // namespace

std::vector<FolderEntry> ListExportFiles(const Folder& folder, Error& error) {
    std::vector<FolderEntry> files;
    if ((error = folder.ListFiles([](std::string_view name) { return HasTxtEnding(name); }, files))) return {};
    std::vector<std::pair<std::string, std::size_t>> order;  // (folded name, index)
    order.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) order.emplace_back(LowerAscii(files[i].name), i);
    std::sort(order.begin(), order.end(), [&files](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : files[a.second].name < files[b.second].name;
    });
    std::vector<FolderEntry> sorted;
    sorted.reserve(files.size());
    for (const auto& [folded, i] : order) sorted.push_back(std::move(files[i]));
    return sorted;
}

bool IsTextOutput(std::string_view bytes) {
    if (BeginsWith(bytes, kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
    if (!BeginsWith(bytes, kTextOutputFirstLine)) return false;
    bytes.remove_prefix(kTextOutputFirstLine.size());
    return bytes.empty() || bytes[0] == '\r' || bytes[0] == '\n';
}

void ReadText(TextView text, State& state, const RecordSink& sink) {
    if (text.empty()) return;
    CutLines(text, text.find(u"\r\n") != TextView::npos, true, state, sink);
}

Text DecodeExportFile(std::string_view bytes, const AnsiCodec& codec) {
    Marked mark = ByteOrderMark(bytes);
    return CodecFor(mark, codec).Decode(bytes.substr(mark.markBytes));
}

Outcome Read(const Folder& folder, const AnsiCodec& codec, const RecordSink& sink, const Options& options) {
    Outcome outcome;
    std::vector<FolderEntry> files = ListExportFiles(folder, outcome.failure);
    if (outcome.failure) return outcome;
    std::erase_if(files, [&folder](const FolderEntry& file) { return IsOwnOutput(folder, file); });
    Reading reading(codec, sink, options);
    reading.progress.files = files.size();
    for (const FolderEntry& file : files) reading.progress.bytes += file.size;
    for (const FolderEntry& file : files) {
        long long undecodable = 0;
        reading.progress.file = file.name;
        std::uint64_t bytesBefore = reading.progress.bytesDone;
        if (Error error = ReadFile(folder, file, reading, undecodable)) {
            if (options.onUnreadable == OnUnreadableFile::kStop) {
                outcome.failure = error;
                break;
            }
            outcome.skippedFiles.push_back(error);
            // A file left out is no part of the work.
            --reading.progress.files;
            reading.progress.bytes -= std::min(reading.progress.bytes, file.size);
            reading.progress.bytesDone = bytesBefore;
            if (!reading.KeepGoing()) {
                outcome.failure = {ErrorCode::kCancelled, PathText(folder.Path()), ""};
                break;
            }
            continue;
        }
        if (undecodable > 0) outcome.undecodable.push_back({folder.PathOf(file.name), undecodable});
        ++reading.progress.filesDone;
        if (!reading.KeepGoing()) {
            outcome.failure = {ErrorCode::kCancelled, PathText(folder.Path()), ""};
            break;
        }
        // An unusually long line's buffer is not kept for the files after it.
        constexpr std::size_t kKeptUnits = 1 << 24;
        if (reading.text.capacity() > kKeptUnits) Text().swap(reading.text);
    }
    outcome.lastOrdinal = reading.state.recordOrdinal;
    return outcome;
}

Outcome Read(const fs::path& path, const AnsiCodec& codec, const RecordSink& sink, const Options& options) {
    Folder folder;
    if (Error error = folder.Open(path)) {
        Outcome outcome;
        outcome.failure = error;
        return outcome;
    }
    return Read(folder, codec, sink, options);
}

bool StillWanted(const Options& options, const Outcome& read) {
    if (!options.progress) return true;
    Progress progress;
    progress.records = read.Records();
    progress.writing = true;
    return options.progress(progress);
}

}  // namespace ruvuvov1::EiExportReader
