// The record reader's pipeline: each export file read block by block,
// decoded, cut into lines, its field lines gathered into records.
#include "ei/export_reader.h"

#include "ei/encoding_marks.h"
#include "ei/field_lines.h"
#include "ei/file_decoder.h"
#include "ei/line_cutter.h"
#include "ei/record_forms.h"
#include "ei/record_builder.h"
#include "platform/files.h"
#include "platform/ordered_work.h"
#include "platform/path_text.h"
#include "text/scan.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ruvuvov1::EiExportReader {

namespace fs = std::filesystem;

namespace {

// The first block holds at least this much, for the byte-order mark, the
// first line of the program's own output in any Unicode form, and the
// NUL bytes of UTF-16 saved without a mark.
constexpr std::size_t kFirstBlockBytes = kTextOutputCheckBytes;

// What one export run keeps from file to file.
struct Reading {
    Reading(const AnsiCodec& c, const RecordSink& s, const Options& o, Outcome& outcome)
        : codec(c), ownCandidates(c), candidates(o.candidates ? *o.candidates : ownCandidates), options(o),
          builder(s, outcome), labels(outcome.unknownLabels), forms(builder, labels) {}

    const AnsiCodec& codec;
    CodePageCandidates ownCandidates;
    const CodePageCandidates& candidates;  // what a file without a mark is judged among
    const Options& options;
    RecordBuilder builder;
    UnknownLabels labels;
    RecordForms forms;  // each record's lines to the reader of its form
    Progress progress;
    std::string bytes;  // both buffers keep their storage from file to file
    // The decoded text not yet cut, in text[0, used); the rest is room that
    // the next block is decoded into without being filled first.
    Text text;
    std::size_t used = 0;
    bool stopped = false;
    // The next file, opened and its first block read on the read-ahead
    // thread while the file before it is cut.
    struct NextFile {
        std::string name;
        std::unique_ptr<InputFile> file = std::make_unique<InputFile>();
        std::string bytes;
        Error error;  // of the opening or the read
    };
    std::unique_ptr<NextFile> nextFile;
    std::string spareBytes;  // the storage of the last file's first block, for the next one's
    // Where the reading has more than one thread, the next block is read on
    // a thread of its own while the current one is cut into lines.
    std::optional<SerialWork> readAhead;
    std::string nextBytes;
    Error nextError;
    // Whether the line search notes the records whose values hold no line
    // break: where one thread does all, it spares the block builder a search
    // of each piece; beside other threads the reading thread is the slowest.
    bool notesLineBreaks = true;

    // Cuts `text` into lines for the field reader; see CutLines().
    std::size_t Cut(TextView text, LineEnds ends, bool final, std::size_t resume = 0) {
        return CutLines(text, ends, final, notesLineBreaks,
                        [this](TextView line, bool mayHoldReferences, bool mayHoldBreaks) {
                            forms.Line(line, mayHoldReferences, mayHoldBreaks);
                        },
                        resume);
    }

    bool KeepGoing() {
        progress.records = builder.Delivered();
        if (options.progress && !options.progress(progress)) stopped = true;
        return !stopped;
    }
};

// Reads one file, block by block, into lines: a file of the folder, or
// bytes already in memory (tools and the fuzz targets), read alike.
class FileReader {
public:
    // `next` is the file to be read after this one, if any.
    FileReader(const Folder& folder, const FolderEntry& entry, const FolderEntry* next, Reading& r, Outcome& outcome)
        : folder_(&folder), name_(entry.name), path_(folder.PathOf(entry.name)), next_(next), r_(r), outcome_(outcome) {}
    FileReader(std::string_view bytes, std::string_view name, Reading& r, Outcome& outcome)
        : name_(name), path_(PathFromText(name)), r_(r), outcome_(outcome), memory_(bytes), inMemory_(true) {}

    // A read error after the file's first byte is told by `partial`; a
    // file that is no export, which is read no further, by `kind`.
    Error Read(bool& partial, FileKind& kind) {
        partial = false;
        const std::size_t blockBytes = std::max<std::size_t>(r_.options.blockBytes, 1);
        const std::size_t firstBlock = std::max(blockBytes, kFirstBlockBytes);
        if (Error error = OpenAndReadFirstBlock(firstBlock)) return error;
        bool last = r_.bytes.size() < firstBlock;
        if (Error error = KindOfFile(last, kind)) return error;
        if (kind != FileKind::kExport) return {};
        partial = true;
        const ReadMore readMore = [this, blockBytes](std::uint64_t offset, std::string& bytes, bool& end) {
            Error error = ReadAt(offset, blockBytes, bytes);
            end = bytes.size() < blockBytes;
            return error;
        };
        FileDecoder decoder(r_.codec, r_.candidates, r_.bytes, kFirstBlockBytes);
        LineEnds ends = LineEnds::kLf;
        if (Error error = decoder.FindLineEnds(r_.bytes, last, readMore, ends)) return error;

        r_.builder.StartFile(path_, name_);
        r_.builder.WatchLineBuffer(&r_.text);
        r_.used = 0;
        std::uint64_t offset = 0;
        // No read outlives the file, whatever ends the reading.
        struct AwaitReadAhead {
            std::optional<SerialWork>& readAhead;
            ~AwaitReadAhead() {
                if (readAhead) readAhead->Wait();
            }
        } await{r_.readAhead};
        StartReadingNextFile(firstBlock);
        Error error = decoder.Decode(r_.bytes, offset, last, r_.text, r_.used, readMore);
        // Where the last line break other than CR and LF is in the text not yet cut, or npos.
        std::size_t otherLineBreak = TextView::npos;
        for (std::size_t resume = 0; !error;) {
            std::uint64_t next = offset + r_.bytes.size();
            if (!last) StartReading(next, blockBytes);
            if (decoder.LastOtherLineBreak() != TextView::npos) otherLineBreak = decoder.LastOtherLineBreak();
            r_.builder.SetOtherLineBreaks(otherLineBreak != TextView::npos);
            TextView text(r_.text.data(), r_.used);
            std::size_t consumed = r_.Cut(text, ends, last, resume);
            otherLineBreak = otherLineBreak == TextView::npos || otherLineBreak < consumed ? TextView::npos
                                                                                           : otherLineBreak - consumed;
            r_.progress.bytesDone += r_.bytes.size();
            offset = next;
            r_.builder.SettleLineBuffer();
            // A record took the buffer over with a long value: what is left goes on in a new one.
            if (r_.builder.TookLineBuffer()) r_.text.assign(text.substr(consumed));
            else std::copy(r_.text.begin() + static_cast<std::ptrdiff_t>(consumed),
                           r_.text.begin() + static_cast<std::ptrdiff_t>(r_.used), r_.text.begin());
            r_.used = text.size() - consumed;
            r_.builder.ReleaseTaken();
            if (last || !r_.KeepGoing()) break;
            // The rest is one unfinished line: only a lone LF near its end can still turn out to end it.
            resume = r_.used > kLoneLfLookahead ? r_.used - kLoneLfLookahead : 0;
            if ((error = FinishReading(offset, blockBytes))) break;
            last = r_.bytes.size() < blockBytes;
            error = decoder.Decode(r_.bytes, offset, last, r_.text, r_.used, readMore);
        }
        r_.forms.EndFile();
        r_.builder.EndFile();
        r_.builder.WatchLineBuffer(nullptr);
        if (error) return error;
        if (long long undecodable = decoder.Undecodable(); undecodable > 0)
            outcome_.undecodable.push_back({path_, undecodable});
        if (decoder.Judged()) NoteCodePage(*decoder.Judged(), decoder.Candidates(), path_);
        if (offset != Size() && !r_.stopped) outcome_.changedFiles.push_back(path_);
        return {};
    }

private:
    // What the user should know of the code page the file's bytes were judged to be in.
    void NoteCodePage(const CodePageVerdict& verdict, const std::vector<AnsiCodec>& codecs, const fs::path& path) {
        using Kind = CodePageNote::Kind;
        CodePageNote note{path, Kind::kOther, codecs[verdict.chosen].Name(), {}};
        auto other = std::find_if(verdict.parts.begin(), verdict.parts.end(),
                                  [&](const CodePageVerdict::Part& part) { return part.candidate != verdict.chosen; });
        if (other != verdict.parts.end()) {
            note.kind = Kind::kMixed;
            note.other = codecs[other->candidate].Name();
        } else if (verdict.unlikely) {
            note.kind = Kind::kUnlikely;
        } else if (verdict.margin < CodePageJudge::kCloseBits || verdict.thin) {
            note.kind = Kind::kClose;
            note.other = codecs[verdict.runnerUp].Name();
        } else if (codecs[verdict.chosen].SameAs(r_.codec)) {
            return;
        }
        outcome_.codePages.push_back(std::move(note));
    }

    // What the file is, from its first bytes: where the first block is
    // smaller than those that tell (only tests make it so), they are read apart.
    Error KindOfFile(bool last, FileKind& kind) {
        std::string start;
        if (!last && r_.bytes.size() < kKindCheckBytes)
            if (Error error = ReadAt(0, kKindCheckBytes, start)) return error;
        std::string_view first = start.empty() ? std::string_view(r_.bytes) : std::string_view(start);
        kind = KindOf(first);
        return {};
    }

    // The file opened and its first block in r_.bytes: read ahead with the
    // file before it where it was, else here.
    Error OpenAndReadFirstBlock(std::size_t firstBlock) {
        if (inMemory_) return ReadAt(0, firstBlock, r_.bytes);
        if (r_.readAhead) r_.readAhead->Drain();
        if (r_.nextFile && r_.nextFile->name == name_) {
            std::unique_ptr<Reading::NextFile> next = std::move(r_.nextFile);
            file_ = std::move(next->file);
            r_.bytes.swap(next->bytes);
            r_.spareBytes.swap(next->bytes);
            return next->error;
        }
        r_.nextFile.reset();
        file_ = std::make_unique<InputFile>();
        if (Error error = file_->Open(*folder_, name_)) return error;
        return file_->ReadAt(0, firstBlock, r_.bytes);
    }

    // The file's bytes from `offset` on, as InputFile::ReadAt() gives them.
    Error ReadAt(std::uint64_t offset, std::size_t most, std::string& block) const {
        if (!inMemory_) return file_->ReadAt(offset, most, block);
        std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(offset, memory_.size()));
        block.assign(memory_.substr(from, most));
        return {};
    }
    std::uint64_t Size() const { return inMemory_ ? memory_.size() : file_->Size(); }

    // The next file is opened and its first block read while this one is cut.
    void StartReadingNextFile(std::size_t firstBlock) {
        if (!r_.readAhead || !next_ || inMemory_) return;
        r_.nextFile = std::make_unique<Reading::NextFile>();
        r_.nextFile->name = next_->name;
        r_.nextFile->bytes.swap(r_.spareBytes);
        r_.readAhead->Post([&folder = *folder_, firstBlock, next = r_.nextFile.get()] {
            next->error = next->file->Open(folder, next->name);
            if (!next->error) next->error = next->file->ReadAt(0, firstBlock, next->bytes);
        });
    }

    // The block at `offset` is read beside the cutting of the one before it;
    // FinishReading() puts it in r_.bytes.
    void StartReading(std::uint64_t offset, std::size_t bytes) {
        if (r_.readAhead)
            r_.readAhead->Post([this, offset, bytes] { r_.nextError = ReadAt(offset, bytes, r_.nextBytes); });
    }
    Error FinishReading(std::uint64_t offset, std::size_t bytes) {
        if (!r_.readAhead) return ReadAt(offset, bytes, r_.bytes);
        r_.readAhead->Drain();
        r_.bytes.swap(r_.nextBytes);
        return std::exchange(r_.nextError, {});
    }

    const Folder* folder_ = nullptr;  // none for bytes in memory
    std::string name_;
    fs::path path_;
    const FolderEntry* next_ = nullptr;
    Reading& r_;
    Outcome& outcome_;
    std::unique_ptr<InputFile> file_;
    std::string_view memory_;
    bool inMemory_ = false;
};

}  // namespace

TextView Outcome::LabelOfField(int field) const {
    return field < kKnownFieldEnd ? LabelOf(field)
                                  : TextView(unknownLabels[static_cast<std::size_t>(field - kFirstUnknownField)]);
}

Text Outcome::HeaderOf(int field) const { return ReplaceAll(LabelOfField(field), u":", u""); }

Outcome Read(const Folder& folder, const AnsiCodec& codec, const RecordSink& sink, const Options& options) {
    Outcome outcome;
    std::vector<FolderEntry> files = ListExportFiles(folder, outcome.failure);
    if (outcome.failure) return outcome;
    std::erase_if(files, [&folder](const FolderEntry& file) { return IsOwnOutput(folder, file); });
    Reading reading(codec, sink, options, outcome);
    if ((options.threads ? options.threads : MachineThreads()) > 1) {
        reading.readAhead.emplace(1);
        reading.notesLineBreaks = false;
    }
    reading.progress.files = files.size();
    for (const FolderEntry& file : files) reading.progress.bytes += file.size;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FolderEntry& file = files[i];
        reading.progress.file = file.name;
        std::uint64_t bytesBefore = reading.progress.bytesDone;
        bool partial = false;
        FileKind kind = FileKind::kExport;
        const FolderEntry* next = i + 1 < files.size() ? &files[i + 1] : nullptr;
        auto leaveOut = [&] {  // a file left out is no part of the work
            --reading.progress.files;
            reading.progress.bytes -= std::min(reading.progress.bytes, file.size);
            reading.progress.bytesDone = bytesBefore;
        };
        if (Error error = FileReader(folder, file, next, reading, outcome).Read(partial, kind)) {
            // A file cut short by a read error would give a record cut short: only
            // a file that could not be read at all may be left out.
            if (options.onUnreadable == OnUnreadableFile::kStop || partial) {
                outcome.failure = error;
                break;
            }
            outcome.skippedFiles.push_back(error);
            leaveOut();
        } else if (kind != FileKind::kExport) {
            (kind == FileKind::kWosFile ? outcome.wosFiles : outcome.notExports).push_back(folder.PathOf(file.name));
            leaveOut();
        } else {
            ++reading.progress.filesDone;
        }
        if (reading.stopped || !reading.KeepGoing()) {
            outcome.failure = {ErrorCode::kCancelled, PathText(folder.Path()), ""};
            break;
        }
        // An unusually long line's buffer is not kept for the files after it.
        constexpr std::size_t kKeptUnits = 1 << 24;
        if (reading.text.capacity() > kKeptUnits) Text().swap(reading.text);
    }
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

Outcome ReadBytes(std::string_view bytes, const AnsiCodec& codec, const RecordSink& sink, const Options& options,
                  std::string_view name) {
    Outcome outcome;
    Reading reading(codec, sink, options, outcome);
    bool partial = false;
    FileKind kind = FileKind::kExport;
    if (Error error = FileReader(bytes, name, reading, outcome).Read(partial, kind)) outcome.failure = error;
    else if (kind != FileKind::kExport)
        (kind == FileKind::kWosFile ? outcome.wosFiles : outcome.notExports).push_back(PathFromText(name));
    return outcome;
}

Outcome ReadText(TextView text, const RecordSink& sink, std::string_view file) {
    Outcome outcome;
    AnsiCodec utf8 = NamedCodec("UTF-8");
    Options options;
    Reading reading(utf8, sink, options, outcome);
    reading.builder.StartFile(PathFromText(file), std::string(file));
    reading.builder.SetOtherLineBreaks(scan::FindNulOrOtherBreak(text) != TextView::npos);
    if (!text.empty()) {
        LineEnds ends = text.find(u"\r\n") != TextView::npos ? LineEnds::kCrLf
                        : text.find(u'\n') == TextView::npos && text.find(u'\r') != TextView::npos ? LineEnds::kCr
                                                                                                    : LineEnds::kLf;
        reading.Cut(text, ends, true);
    }
    reading.forms.EndFile();
    reading.builder.EndFile();
    return outcome;
}

Error NoRecords(const fs::path& folder, const Outcome& read) {
    Error error(read.skippedFiles.empty() ? ErrorCode::kNoRecords : ErrorCode::kNoRecordsUnreadable, PathText(folder));
    error.causes = read.skippedFiles;
    // A few of the files left out by their form, so that the message fits its box.
    constexpr std::size_t kNamed = 10;
    std::size_t named = 0, more = 0;
    for (const auto& [files, code] : {std::pair{&read.notExports, ErrorCode::kNotAnExport},
                                      std::pair{&read.wosFiles, ErrorCode::kWosFileSkipped}})
        for (const fs::path& file : *files) {
            if (named++ < kNamed) error.causes.emplace_back(code, PathText(file));
            else ++more;
        }
    if (more > 0) error.causes.emplace_back(ErrorCode::kMoreFiles, "", std::to_string(more));
    return error;
}

bool StillWanted(const Options& options, const Outcome& read) {
    if (!options.progress) return true;
    Progress progress;
    progress.records = read.Records();
    progress.writing = true;
    return options.progress(progress);
}

}  // namespace ruvuvov1::EiExportReader
