// The record reader's pipeline for one part: read block by block, decoded,
// cut into lines, its field lines gathered into records.
#include "ei/part_reader.h"

#include "ei/encoding_marks.h"
#include "ei/field_lines.h"
#include "ei/file_decoder.h"
#include "ei/line_cutter.h"
#include "platform/path_text.h"
#include "text/scan.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace ruvuvov1::EiExportReader {

namespace fs = std::filesystem;

namespace {

// The first block holds at least this much, for the byte-order mark, the
// first line of the program's own output in any Unicode form, and the
// NUL bytes of UTF-16 saved without a mark.
constexpr std::size_t kFirstBlockBytes = kTextOutputCheckBytes;

// An unusually long line's buffer is not kept for the parts after it.
constexpr std::size_t kKeptUnits = 1 << 24;

}  // namespace

// Reads one file, block by block, into lines: a file of the folder, or
// bytes already in memory (tools and the fuzz targets), read alike.
class PartReading::FileReader {
public:
    FileReader(const Folder& folder, PartReading& r, Part& part) : folder_(&folder), r_(r), part_(part) {}
    FileReader(std::string_view bytes, PartReading& r, Part& part) : r_(r), part_(part), memory_(bytes), inMemory_(true) {}

    // A read error after the file's first byte is told by `partial`; a
    // file that is no export, which is read no further, by `kind`.
    Error Read(bool& partial, FileKind& kind) {
        // A later part of a file that could be read before is never left out.
        partial = !part_.FirstOfFile();
        const std::size_t blockBytes = std::max<std::size_t>(r_.options_.blockBytes, 1);
        const std::size_t firstBlock = std::max(blockBytes, kFirstBlockBytes);
        if (Error error = Open()) return error;
        bool last = false;
        if (Error error = ReadBlock(part_.begin, firstBlock, r_.bytes_, last)) return error;
        if (part_.FirstOfFile())
            if (Error error = KindOfFile(last, kind)) return error;
        if (kind != FileKind::kExport) return {};
        partial = true;
        // The part's bytes, and the file's (for the judge of its code page).
        const ReadMore readMore = [this, blockBytes](std::uint64_t offset, std::string& bytes, bool& end) {
            return ReadBlock(offset, blockBytes, bytes, end);
        };
        const ReadMore wholeFile = [this, blockBytes](std::uint64_t offset, std::string& bytes, bool& end) {
            Error error = ReadAt(offset, blockBytes, bytes);
            end = bytes.size() < blockBytes;
            return error;
        };
        std::optional<FileDecoder> decoder;
        LineEnds ends = LineEnds::kLf;
        if (part_.plan) {
            decoder.emplace(r_.codec_, r_.candidates_, part_.plan->form.mark, part_.begin, part_.plan->judgement, wholeFile);
            ends = part_.plan->form.ends;
        } else {
            decoder.emplace(r_.codec_, r_.candidates_, r_.bytes_, kFirstBlockBytes);
            if (Error error = decoder->FindLineEnds(r_.bytes_, last, readMore, ends)) return error;
        }
        return ReadLines(*decoder, ends, last, blockBytes, readMore);
    }

private:
    Error ReadLines(FileDecoder& decoder, LineEnds ends, bool last, std::size_t blockBytes, const ReadMore& readMore) {
        r_.builder_.StartFile(part_.path, part_.name);
        r_.StartFormat(format_);
        r_.builder_.WatchLineBuffer(&r_.text_);
        r_.used_ = 0;
        std::uint64_t offset = part_.begin;
        Error error = decoder.Decode(r_.bytes_, offset, last, r_.text_, r_.used_, readMore);
        // Where the last line break other than CR and LF is in the text not yet cut, or npos.
        std::size_t otherLineBreak = TextView::npos;
        for (std::size_t resume = 0; !error;) {
            std::uint64_t next = offset + r_.bytes_.size();
            if (decoder.LastOtherLineBreak() != TextView::npos) otherLineBreak = decoder.LastOtherLineBreak();
            r_.builder_.SetOtherLineBreaks(otherLineBreak != TextView::npos);
            TextView text(r_.text_.data(), r_.used_);
            std::size_t consumed = r_.Cut(text, ends, last, resume);
            otherLineBreak = otherLineBreak == TextView::npos || otherLineBreak < consumed ? TextView::npos
                                                                                           : otherLineBreak - consumed;
            part_.bytesRead += r_.bytes_.size();
            r_.turns_.read(part_, r_.bytes_.size(), last);
            offset = next;
            r_.builder_.SettleLineBuffer();
            // A record took the buffer over with a long value: what is left goes on in a new one.
            if (r_.builder_.TookLineBuffer()) r_.text_.assign(text.substr(consumed));
            else std::copy(r_.text_.begin() + static_cast<std::ptrdiff_t>(consumed),
                           r_.text_.begin() + static_cast<std::ptrdiff_t>(r_.used_), r_.text_.begin());
            r_.used_ = text.size() - consumed;
            r_.builder_.ReleaseTaken();
            if (last || !r_.KeepGoing()) break;
            // The rest is one unfinished line: only a lone LF near its end can still turn out to end it.
            resume = r_.used_ > kLoneLfLookahead ? r_.used_ - kLoneLfLookahead : 0;
            if ((error = ReadBlock(offset, blockBytes, r_.bytes_, last))) break;
            error = decoder.Decode(r_.bytes_, offset, last, r_.text_, r_.used_, readMore);
        }
        r_.EndFormat();
        r_.builder_.EndFile();
        r_.builder_.WatchLineBuffer(nullptr);
        if (error) return error;
        if (long long undecodable = decoder.Undecodable(); undecodable > 0)
            r_.outcome_.undecodable.push_back({part_.path, undecodable});
        if (decoder.Judged() && decoder.JudgedHere()) NoteCodePage(*decoder.Judged(), decoder.Candidates());
        if (part_.LastOfFile() && offset != Size() && r_.KeepGoing()) r_.outcome_.changedFiles.push_back(part_.path);
        return {};
    }

    // What the user should know of the code page the file's bytes were judged to be in.
    void NoteCodePage(const CodePageVerdict& verdict, const std::vector<AnsiCodec>& codecs) {
        using Kind = CodePageNote::Kind;
        CodePageNote note{part_.path, Kind::kOther, codecs[verdict.chosen].Name(), {}};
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
        } else if (codecs[verdict.chosen].SameAs(r_.codec_)) {
            return;
        }
        r_.outcome_.codePages.push_back(std::move(note));
    }

    // What the file is, from its first bytes: where the first block is
    // smaller than those that tell (only tests make it so, or a first part
    // that ends before them), they are read apart.
    Error KindOfFile(bool last, FileKind& kind) {
        std::string start;
        if ((!last || !part_.LastOfFile()) && r_.bytes_.size() < kKindCheckBytes)
            if (Error error = ReadAt(0, kKindCheckBytes, start)) return error;
        std::string_view first = start.empty() ? std::string_view(r_.bytes_) : std::string_view(start);
        kind = KindOf(first);
        if (kind == FileKind::kExport) format_ = FormatOf(first);
        return {};
    }

    Error Open() {
        if (inMemory_) return {};
        file_.emplace();
        return file_->Open(*folder_, part_.name);
    }

    // The file's bytes from `offset` on, as InputFile::ReadAt() gives them.
    Error ReadAt(std::uint64_t offset, std::size_t most, std::string& block) {
        if (!inMemory_) return file_->ReadAt(offset, most, block);
        std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(offset, memory_.size()));
        block.assign(memory_.substr(from, most));
        return {};
    }
    // Up to `most` of the part's bytes from `offset` on; `last` where they end it.
    Error ReadBlock(std::uint64_t offset, std::size_t most, std::string& block, bool& last) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(most, part_.end - offset));
        Error error = ReadAt(offset, want, block);
        last = block.size() < want || (!part_.LastOfFile() && offset + block.size() >= part_.end);
        return error;
    }
    std::uint64_t Size() const { return inMemory_ ? memory_.size() : file_->Size(); }

    const Folder* folder_ = nullptr;  // none for bytes in memory
    PartReading& r_;
    Part& part_;
    std::optional<InputFile> file_;
    DownloadFormat format_ = DownloadFormat::kPlainText;  // a later part's is the plain text's: only it is cut
    std::string_view memory_;
    bool inMemory_ = false;
};

PartReading::PartReading(const AnsiCodec& codec, const Options& options, const CodePageCandidates* candidates,
                         const std::atomic<bool>& stopped, const PartTurns& turns, const Supplements* supplements)
    : codec_(codec), ownCandidates_(candidates ? nullptr : std::make_unique<CodePageCandidates>(codec)),
      candidates_(candidates ? *candidates : *ownCandidates_), options_(options), stopped_(stopped), turns_(turns),
      supplements_(supplements && !supplements->Empty() ? supplements : nullptr),
      sink_([this](const Record& record) { Deliver(record); }), builder_(sink_, outcome_),
      labels_(outcome_.unknownLabels), forms_(builder_, labels_), csv_(builder_, labels_), ris_(builder_, labels_),
      bibtex_(builder_, labels_) {}

void PartReading::Read(const Folder& folder, Part& part) {
    Start(part);
    part.error = FileReader(folder, *this, part).Read(part.partial, part.kind);
    End(part);
}

void PartReading::ReadBytes(std::string_view bytes, Part& part) {
    Start(part);
    part.error = FileReader(bytes, *this, part).Read(part.partial, part.kind);
    End(part);
}

void PartReading::ReadText(TextView text, Part& part) {
    Start(part);
    builder_.StartFile(part.path, part.name);
    StartFormat(FormatOf(AnsiCodec::EncodeUtf8(text.substr(0, kKindCheckBytes))));
    builder_.SetOtherLineBreaks(scan::FindNulOrOtherBreak(text) != TextView::npos);
    if (!text.empty()) {
        LineEnds ends = text.find(u"\r\n") != TextView::npos ? LineEnds::kCrLf
                        : text.find(u'\n') == TextView::npos && text.find(u'\r') != TextView::npos ? LineEnds::kCr
                                                                                                    : LineEnds::kLf;
        Cut(text, ends, true);
    }
    EndFormat();
    builder_.EndFile();
    End(part);
}

void PartReading::Start(Part& part) {
    part_ = &part;
    outcome_ = {};
    labels_.Clear();
    builder_.StartPart();
}

// The part's notes go with it; the buffers stay for the next part.
void PartReading::End(Part& part) {
    part.notes = std::move(outcome_);
    outcome_ = {};
    labels_.Clear();
    part_ = nullptr;
    if (text_.capacity() > kKeptUnits) Text().swap(text_);
}

std::size_t PartReading::Cut(TextView text, LineEnds ends, bool final, std::size_t resume) {
    return CutLines(text, ends, final, true,
                    [this](TextView line, bool mayHoldReferences, bool mayHoldBreaks) {
                        Line(line, mayHoldReferences, mayHoldBreaks);
                    },
                    resume);
}

void PartReading::StartFormat(DownloadFormat format) {
    format_ = format;
    builder_.SetFormat(format);
}

void PartReading::Line(TextView line, bool mayHoldReferences, bool mayHoldBreaks) {
    switch (format_) {
    case DownloadFormat::kPlainText: return forms_.Line(line, mayHoldReferences, mayHoldBreaks);
    case DownloadFormat::kCsv: return csv_.Line(line);
    case DownloadFormat::kRis: return ris_.Line(line);
    case DownloadFormat::kBibtex: return bibtex_.Line(line);
    }
}

void PartReading::EndFormat() {
    switch (format_) {
    case DownloadFormat::kPlainText: return forms_.EndFile();
    case DownloadFormat::kCsv: return csv_.EndFile();
    case DownloadFormat::kRis: return ris_.EndFile();
    case DownloadFormat::kBibtex: return bibtex_.EndFile();
    }
}

// A record the part keeps waits for the run's order with what the order
// needs of it; one it does not keep is taken at once, with the turn.
void PartReading::Deliver(const Record& record) {
    if (!KeepGoing()) return;
    const Record* given = &record;
    if (const Record* other = supplements_ ? supplements_->Find(record) : nullptr) {
        enriched_ = record;
        made_.clear();
        Enrich(enriched_, *other, made_);
        given = &enriched_;
    }
    if (part_->records->Put(*given)) return Note(*given);
    PutInTurn(*given);
}

void PartReading::Note(const Record& record) {
    TextView accession = TrimSpaces(record[kAccessionNumber]);
    part_->pending.push_back({part_->accessions.size(), accession.size(), record.form, record.format, record.repeatedField});
    part_->accessions.append(accession);
}

void PartReading::PutInTurn(const Record& record) {
    if (!turns_.await(*part_)) return;
    Record numbered = record;
    if (turns_.takeThrough(*part_, outcome_.unknownLabels, numbered)) part_->records->PutInTurn(numbered);
}

}  // namespace ruvuvov1::EiExportReader
