#include "ei/export_reader.h"

#include "ei/entities.h"
#include "text/code_page_judge.h"
#include "text/files.h"
#include "text/ordered_work.h"
#include "text/path_text.h"
#include "text/scan.h"
#include "text/text_arena.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace ruvuvov1::EiExportReader {

namespace fs = std::filesystem;

namespace {

// The first block holds at least this much, for the byte-order mark, the
// first line of the program's own output in any Unicode form, and the
// NUL bytes of UTF-16 saved without a mark.
constexpr std::size_t kFirstBlockBytes = kTextOutputCheckBytes;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return LowerAscii(c); });
    return text;
}

bool HasTxtEnding(std::string_view name) {
    return name.size() >= 4 && LowerAscii(std::string(name.substr(name.size() - 4))) == ".txt";
}

TextView WithoutTrailingSpaces(TextView value) {
    std::size_t end = value.find_last_not_of(u' ');
    return end == TextView::npos ? TextView() : value.substr(0, end + 1);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The year of an Inspec publication date ("Jan.-Feb. 2017", "15 Oct. 2019",
// "2021"): its first run of exactly four digits.
TextView YearOf(TextView date) {
    for (std::size_t i = 0; i < date.size();) {
        if (!IsDigit(date[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < date.size() && IsDigit(date[end])) ++end;
        if (end - i == 4) return date.substr(i, 4);
        i = end;
    }
    return {};
}

// An accession number as a key: its digits where it is all digits (EI's
// are), else a hash of its text, marked by the top bit.
std::uint64_t AccessionKey(TextView number) {
    if (number.size() <= 18 && std::all_of(number.begin(), number.end(), IsDigit)) {
        std::uint64_t key = 0;
        for (char16_t c : number) key = key * 10 + static_cast<std::uint64_t>(c - u'0');
        return key;
    }
    return std::hash<TextView>{}(number) | (std::uint64_t{1} << 63);
}

// The labels of a run that the field table does not know, each a field of its own.
class UnknownLabels {
public:
    explicit UnknownLabels(std::vector<Text>& labels) : labels_(labels) {}

    int FieldOf(TextView label) {
        auto found = ids_.find(Text(label));
        if (found != ids_.end()) return found->second;
        int field = kFirstUnknownField + static_cast<int>(labels_.size());
        labels_.emplace_back(label);
        ids_.emplace(labels_.back(), field);
        return field;
    }

private:
    std::vector<Text>& labels_;
    std::unordered_map<Text, int> ids_;
};

// Builds the records of a run one at a time and hands each on once it is
// complete: at the next record's start, at the end of its file, or at the
// end of the run.
class RecordBuilder {
public:
    RecordBuilder(const RecordSink& sink, Outcome& outcome) : sink_(sink), outcome_(outcome) { Reset(); }

    // A new file: its first field line starts a record even without a record start line.
    void StartFile(const fs::path& path, std::string name) {
        Complete();
        path_ = path;
        name_ = std::move(name);
        fileHasRecord_ = false;
        duplicatesInFile_ = 0;
    }

    void EndFile() {
        Complete();
        arena_.ReleaseAdopted();
        if (duplicatesInFile_ > 0) outcome_.duplicates.push_back({path_, duplicatesInFile_});
    }

    void StartRecord() {
        Complete();
        started_ = true;
        fileHasRecord_ = true;
    }

    // A field line's value: taken once per record, without its trailing
    // spaces and with its character references decoded.
    // `mayHoldReferences`, `mayHoldBreaks`: false where the value is known
    // to hold no "&", no CR or LF.
    void Put(int field, TextView raw, bool mayHoldReferences = true, bool mayHoldBreaks = true) {
        // A file's lines before its first record start are a record of their
        // own (a download of a single record), and so is a second accession
        // number (records joined without their start lines).
        if (!fileHasRecord_ || (field == kAccessionNumber && Has(kAccessionNumber))) StartRecord();
        if (Has(field)) return;
        TextView value = WithoutTrailingSpaces(raw);
        if (value.empty()) return;
        bool references = mayHoldReferences && MayHoldEntities(value);
        TextView kept = Keep(value, references);
        // A reference may stand for a line break, too.
        if (mayHoldBreaks || (references && scan::FindEither(kept, u'\r', u'\n') != TextView::npos))
            record_.mayHoldLineBreaks = true;
        record_.values.push_back({field, kept});
        if (field < kKnownFieldEnd) record_.slot[static_cast<std::size_t>(field)] = static_cast<int>(record_.values.size() - 1);
    }

    long long Delivered() const { return outcome_.records; }

    // The reader's line buffer: a value long enough is kept by taking the
    // buffer over rather than copied out of it.
    void WatchLineBuffer(Text* buffer) { lineBuffer_ = buffer; }
    // Whether it was taken (once): the caller carries on with what is left in a new one.
    bool TookLineBuffer() { return std::exchange(tookLineBuffer_, false); }
    // The buffers taken over by records already handed on; the caller reads none of them now.
    void ReleaseTaken() { arena_.ReleaseAdopted(); }
    // The record being built keeps its values out of the line buffer, which is about to change.
    void SettleLineBuffer() {
        for (Record::Value& value : record_.values)
            if (InLineBuffer(value.text)) value.text = arena_.Keep(value.text);
    }

private:
    bool InLineBuffer(TextView value) const {
        if (!lineBuffer_ || lineBuffer_->empty() || value.empty()) return false;
        std::less_equal<const char16_t*> notAfter;
        return notAfter(lineBuffer_->data(), value.data()) &&
               notAfter(value.data() + value.size(), lineBuffer_->data() + lineBuffer_->size());
    }

    bool Has(int field) const {
        if (field < kKnownFieldEnd) return record_.slot[static_cast<std::size_t>(field)] >= 0;
        return std::any_of(record_.values.begin(), record_.values.end(),
                           [field](const Record::Value& v) { return v.field == field; });
    }

    TextView Keep(TextView value, bool holdsAmpersand) {
        if (TextView adopted = Adopt(value, holdsAmpersand); !adopted.empty()) return adopted;
        // A value in the line buffer stays there until the buffer changes.
        if (!holdsAmpersand) return InLineBuffer(value) ? value : arena_.Keep(value);
        char16_t* room = arena_.Allocate(value.size());
        if (std::optional<std::size_t> size = DecodeEntitiesInto(value, room)) {
            arena_.Shrink(room, *size);
            return TextView(room, *size);
        }
        arena_.Shrink(room, 0);
        return arena_.Keep(DecodeEntities(value));
    }

    // A value of millions of units in the line buffer is kept in it: the
    // buffer goes to the arena as it is, decoded in place.
    TextView Adopt(TextView value, bool holdsAmpersand) {
        constexpr std::size_t kAdoptUnits = 1 << 22;
        if (value.size() < kAdoptUnits || !InLineBuffer(value)) return {};
        auto* at = const_cast<char16_t*>(value.data());
        std::size_t size = value.size();
        if (holdsAmpersand) {
            std::optional<std::size_t> decoded = DecodeEntitiesInPlace(at, size);
            if (!decoded) return {};
            size = *decoded;
        }
        arena_.Adopt(std::move(*lineBuffer_));
        lineBuffer_->clear();
        tookLineBuffer_ = true;
        return TextView(at, size);
    }

    void Reset() {
        record_.values.clear();
        record_.slot.fill(-1);
        record_.mayHoldLineBreaks = false;
        arena_.Clear();
        started_ = false;
    }

    // Another database's label fills the Compendex field a record lacks;
    // an Inspec publication date gives the publication year.
    void FillFromOtherLabels() {
        for (std::size_t i = 0; i < record_.values.size(); ++i) {
            Record::Value& value = record_.values[i];
            if (value.field >= kKnownFieldEnd) continue;
            std::optional<Field> standsFor = EiFieldTable[static_cast<std::size_t>(value.field - 1)].standsFor;
            if (!standsFor || Has(*standsFor)) continue;
            record_.slot[static_cast<std::size_t>(value.field)] = -1;
            value.field = *standsFor;
            record_.slot[static_cast<std::size_t>(value.field)] = static_cast<int>(i);
        }
        if (!Has(kPublicationYear))
            if (TextView year = YearOf(record_[kPublicationDate]); !year.empty()) {
                record_.values.push_back({kPublicationYear, year});
                record_.slot[kPublicationYear] = static_cast<int>(record_.values.size() - 1);
            }
    }

    void Complete() {
        if (record_.values.empty()) {
            if (started_) ++outcome_.emptyRecords;
            Reset();
            return;
        }
        FillFromOtherLabels();
        TextView accession = TrimSpaces(record_[kAccessionNumber]);
        if (!accession.empty() && !seen_.insert(AccessionKey(accession)).second) {
            ++duplicatesInFile_;
            Reset();
            return;
        }
        record_.number = ++outcome_.records;
        record_.file = name_;
        sink_(record_);
        Reset();
    }

    const RecordSink& sink_;
    Outcome& outcome_;
    Record record_;
    TextArena arena_;
    std::unordered_set<std::uint64_t> seen_;  // the accession numbers of the run
    fs::path path_;
    std::string name_;
    long long duplicatesInFile_ = 0;
    Text* lineBuffer_ = nullptr;
    bool tookLineBuffer_ = false;
    bool started_ = false;        // a record start line began the record being built
    bool fileHasRecord_ = false;  // the file being read has begun a record
};

// What one export run keeps from file to file.
struct Reading {
    Reading(const AnsiCodec& c, const RecordSink& s, const Options& o, Outcome& outcome)
        : codec(c), options(o), builder(s, outcome), labels(outcome.unknownLabels) {}

    const AnsiCodec& codec;
    const Options& options;
    RecordBuilder builder;
    UnknownLabels labels;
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
    // Where the reading has more than one thread, the next block is read on
    // a thread of its own while the current one is cut into lines.
    std::optional<SerialWork> readAhead;
    std::string nextBytes;
    Error nextError;
    // Whether the line search notes the records whose values hold no line
    // break: where one thread does all, it spares the block builder a search
    // of each piece; beside other threads the reading thread is the slowest.
    bool notesLineBreaks = true;

    bool KeepGoing() {
        progress.records = builder.Delivered();
        if (options.progress && !options.progress(progress)) stopped = true;
        return !stopped;
    }
};

// Where a label glued onto the end of an unlabelled line begins
// ("…Elsevier Inc.Patent issue date:June 12, 2019"), or npos.
std::size_t GluedLabelAt(TextView line) {
    for (std::size_t at = scan::FindUnit(line, u'.'); at != TextView::npos; at = scan::FindUnit(line, u'.', at + 1))
        if (at + 1 < line.size() && line[at + 1] >= u'A' && line[at + 1] <= u'Z' && LabelFormAt(line.substr(at + 1)) > 0)
            return at + 1;
    return TextView::npos;
}

// `mayHoldReferences`, `mayHoldBreaks`: false where the line is known to
// hold no "&", no CR or LF.
void ReadLine(TextView line, Reading& r, bool mayHoldReferences = true, bool mayHoldBreaks = true) {
    // Two exports joined into one file bring the second one's byte-order mark along.
    if (!line.empty() && line[0] == u'\uFEFF') line.remove_prefix(1);
    if (line.starts_with(u"<RECORD")) {
        r.builder.StartRecord();
        return;
    }
    if (line.empty()) return;
    if (const FieldLabel* known = KnownLabelAt(line)) {
        r.builder.Put(known->field, line.substr(known->label.size()), mayHoldReferences, mayHoldBreaks);
    } else if (std::size_t label = LabelFormAt(line)) {
        r.builder.Put(r.labels.FieldOf(line.substr(0, label)), line.substr(label), mayHoldReferences, mayHoldBreaks);
    } else if (std::size_t glued = GluedLabelAt(line); glued != TextView::npos) {
        ReadLine(line.substr(glued), r, mayHoldReferences, mayHoldBreaks);
    }
}

// How a file ends its lines: EI's CR LF, an editor's LF, or an old Mac
// editor's CR.
enum class LineEnds { kCrLf, kLf, kCr };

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
    for (const FieldLabel& entry : EiFieldTable)
        if (begins(entry.label)) return LoneLf::kEndsLine;
    return couldBegin && !final ? LoneLf::kUndecided : LoneLf::kInValue;
}

// Looking this far behind a lone LF decides it: the longest label, and more.
constexpr std::size_t kLoneLfLookahead = 32;

// Hands on the complete lines at the start of `text` and returns where the
// unfinished rest begins; with `final` the rest is the last line. The search
// for line ends starts at `resume`: what comes before it is known to hold
// none, so that a line longer than a block is not searched again and again.
// The same search notes the lines that hold an "&" or a line break that ends
// no line, so that no other line is searched again for either.
template <bool kNotesLineBreaks>
std::size_t CutLinesNoting(TextView text, LineEnds ends, bool final, Reading& r, std::size_t resume) {
    constexpr std::size_t kNone = TextView::npos;
    std::size_t from = 0;
    // The first "&" and line break in the current line; before `resume` not known, so maybe.
    std::size_t ampersand = resume > 0 ? 0 : kNone, lineBreak = ampersand;
    auto hand = [&](std::size_t end, std::size_t next) {
        ReadLine(text.substr(from, end - from), r, ampersand < end, !kNotesLineBreaks || lineBreak < end);
        from = next;
        if (ampersand < from) ampersand = kNone;
        if (lineBreak < from) lineBreak = kNone;
    };
    const char16_t separator = ends == LineEnds::kCr ? u'\r' : u'\n';
    const char16_t other = ends == LineEnds::kCr ? u'\n' : u'\r';  // a line break in a value, or the CR of a CR LF
    auto find = [&](std::size_t at) {
        if constexpr (kNotesLineBreaks) return scan::FindAny(text, separator, u'&', other, at);
        else return scan::FindEither(text, separator, u'&', at);
    };
    for (std::size_t at = find(resume); at != kNone; at = find(at + 1)) {
        if (text[at] == u'&') {
            ampersand = std::min(ampersand, at);
            continue;
        }
        if (text[at] == other) {
            if (ends == LineEnds::kCrLf && at + 1 < text.size() && text[at + 1] == u'\n') {
                hand(at, at + 2);  // the line's CR LF, found at its CR
                ++at;
            } else {
                lineBreak = std::min(lineBreak, at);
            }
            continue;
        }
        if (ends != LineEnds::kCrLf) {
            hand(at, at + 1);
            continue;
        }
        if (at > from && text[at - 1] == u'\r') {
            hand(at - 1, at + 1);
            continue;
        }
        LoneLf lone = ClassifyLoneLf(text.substr(at + 1), final);
        if (lone == LoneLf::kUndecided) return from;
        if (lone == LoneLf::kEndsLine) hand(at, at + 1);
        else lineBreak = std::min(lineBreak, at);
    }
    if (!final) return from;
    hand(text.size(), text.size());
    return text.size();
}

std::size_t CutLines(TextView text, LineEnds ends, bool final, Reading& r, std::size_t resume = 0) {
    return r.notesLineBreaks ? CutLinesNoting<true>(text, ends, final, r, resume)
                             : CutLinesNoting<false>(text, ends, final, r, resume);
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The code page a byte-order mark names, and the mark's length; none for a file without one.
struct Marked {
    const char* codePage = nullptr;
    std::size_t markBytes = 0;
};

Marked ByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Mark)) return {"UTF-8", 3};
    if (bytes.starts_with("\xFF\xFE")) return {"UTF-16LE", 2};
    if (bytes.starts_with("\xFE\xFF")) return {"UTF-16BE", 2};
    return {};
}

AnsiCodec NamedCodec(const char* name) {
    Error ignored;
    return *AnsiCodec::Named(name, ignored);
}

// UTF-16 saved without a byte-order mark: an export's ASCII text then has
// a NUL byte beside every other byte, on the same side throughout.
Marked Utf16WithoutMark(std::string_view bytes) {
    std::size_t pairs = std::min(bytes.size(), kFirstBlockBytes) / 2, low = 0, high = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        bool first = bytes[2 * i] == 0, second = bytes[2 * i + 1] == 0;
        low += second && !first;
        high += first && !second;
    }
    if (pairs < 4) return {};
    if (low * 4 >= pairs * 3 && high == 0) return {"UTF-16LE", 0};
    if (high * 4 >= pairs * 3 && low == 0) return {"UTF-16BE", 0};
    return {};
}

// Reads one file, block by block, into lines.
class FileReader {
public:
    // `next` is the file to be read after this one, if any.
    FileReader(const Folder& folder, const FolderEntry& entry, const FolderEntry* next, Reading& r, Outcome& outcome)
        : folder_(folder), entry_(entry), next_(next), r_(r), outcome_(outcome) {}

    // A read error after the file's first byte is told by `partial`.
    Error Read(bool& partial) {
        partial = false;
        const std::size_t blockBytes = std::max<std::size_t>(r_.options.blockBytes, 1);
        const std::size_t firstBlock = std::max(blockBytes, kFirstBlockBytes);
        if (Error error = OpenAndReadFirstBlock(firstBlock)) return error;
        partial = true;
        bool last = r_.bytes.size() < firstBlock;
        // A byte-order mark decides; else a code page the user named; else
        // the bytes, between UTF-8 and the locale's code page (see Decode()).
        Marked mark = ByteOrderMark(r_.bytes);
        if (!mark.codePage && !r_.codec.WasNamed()) mark = Utf16WithoutMark(r_.bytes);
        if (mark.codePage) UseDecoder(NamedCodec(mark.codePage));
        else if (r_.codec.Name() == "UTF-8" || !r_.codec.KeepsAscii()) UseDecoder(r_.codec);
        LineEnds ends = LineEnds::kLf;
        if (Error error = FindLineEnds(mark, last, ends)) return error;

        r_.builder.StartFile(folder_.PathOf(entry_.name), entry_.name);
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
        Error error = Decode(std::string_view(r_.bytes).substr(mark.markBytes), offset + mark.markBytes, last);
        for (std::size_t resume = 0; !error;) {
            std::uint64_t next = offset + r_.bytes.size();
            if (!last) StartReading(next, blockBytes);
            TextView text(r_.text.data(), r_.used);
            std::size_t consumed = CutLines(text, ends, last, r_, resume);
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
            error = Decode(r_.bytes, offset, last);
        }
        r_.builder.EndFile();
        r_.builder.WatchLineBuffer(nullptr);
        if (error) return error;
        long long undecodable = replaced_ + (decoder_ ? decoder_->Replaced() : 0);
        if (undecodable > 0) outcome_.undecodable.push_back({folder_.PathOf(entry_.name), undecodable});
        if (readAsUtf8_) outcome_.readAsUtf8.push_back(folder_.PathOf(entry_.name));
        if (offset != file_->Size() && !r_.stopped) outcome_.changedFiles.push_back(folder_.PathOf(entry_.name));
        return {};
    }

private:
    // The file opened and its first block in r_.bytes: read ahead with the
    // file before it where it was, else here.
    Error OpenAndReadFirstBlock(std::size_t firstBlock) {
        if (r_.readAhead) r_.readAhead->Drain();
        if (r_.nextFile && r_.nextFile->name == entry_.name) {
            std::unique_ptr<Reading::NextFile> next = std::move(r_.nextFile);
            file_ = std::move(next->file);
            r_.bytes.swap(next->bytes);
            return next->error;
        }
        r_.nextFile.reset();
        file_ = std::make_unique<InputFile>();
        if (Error error = file_->Open(folder_, entry_.name)) return error;
        return file_->ReadAt(0, firstBlock, r_.bytes);
    }

    // The next file is opened and its first block read while this one is cut.
    void StartReadingNextFile(std::size_t firstBlock) {
        if (!r_.readAhead || !next_) return;
        r_.nextFile = std::make_unique<Reading::NextFile>();
        r_.nextFile->name = next_->name;
        r_.readAhead->Post([&folder = folder_, firstBlock, next = r_.nextFile.get()] {
            next->error = next->file->Open(folder, next->name);
            if (!next->error) next->error = next->file->ReadAt(0, firstBlock, next->bytes);
        });
    }

    // The block at `offset` is read beside the cutting of the one before it;
    // FinishReading() puts it in r_.bytes.
    void StartReading(std::uint64_t offset, std::size_t bytes) {
        if (r_.readAhead)
            r_.readAhead->Post([this, offset, bytes] { r_.nextError = file_->ReadAt(offset, bytes, r_.nextBytes); });
    }
    Error FinishReading(std::uint64_t offset, std::size_t bytes) {
        if (!r_.readAhead) return file_->ReadAt(offset, bytes, r_.bytes);
        r_.readAhead->Drain();
        r_.bytes.swap(r_.nextBytes);
        return std::exchange(r_.nextError, {});
    }

    // Exports end lines in CR LF. A file without any was saved by an editor
    // that ends them in LF, or, without LF as well, in CR alone. The bytes
    // tell, in any code page that keeps ASCII as it is; UTF-16 and the
    // other forms are decoded.
    Error FindLineEnds(const Marked& mark, bool last, LineEnds& ends) {
        std::optional<AnsiCodec::Decoder> decoder;
        if (mark.codePage && std::string_view(mark.codePage).starts_with("UTF-16"))
            decoder.emplace(NamedCodec(mark.codePage).NewDecoder());
        else if (!mark.codePage && !r_.codec.KeepsAscii())
            decoder.emplace(r_.codec.NewDecoder());
        const bool wide = decoder.has_value();
        bool lf = false, cr = false, endsInCr = false;
        std::string bytes;
        Text text;
        for (std::uint64_t offset = 0;;) {
            std::string_view block = offset == 0 ? std::string_view(r_.bytes) : std::string_view(bytes);
            bool blockLast = offset == 0 ? last : bytes.size() < r_.options.blockBytes;
            if (wide) {
                text.clear();
                decoder->DecodeAppend(offset == 0 ? block.substr(mark.markBytes) : block, blockLast, text);
                for (char16_t c : text) {
                    if (c == u'\n' && endsInCr) {
                        ends = LineEnds::kCrLf;
                        return {};
                    }
                    lf = lf || c == u'\n';
                    cr = cr || c == u'\r';
                    endsInCr = c == u'\r';
                }
            } else {
                if ((endsInCr && !block.empty() && block[0] == '\n') || block.find("\r\n") != std::string_view::npos) {
                    ends = LineEnds::kCrLf;
                    return {};
                }
                lf = lf || block.find('\n') != std::string_view::npos;
                cr = cr || block.find('\r') != std::string_view::npos;
                endsInCr = !block.empty() && block.back() == '\r';
            }
            if (blockLast) break;
            offset += block.size();
            if (Error error = file_->ReadAt(offset, std::max<std::size_t>(r_.options.blockBytes, 1), bytes)) return error;
        }
        ends = lf || !cr ? LineEnds::kLf : LineEnds::kCr;
        return {};
    }

    // Appends the text of `bytes`, which start at `offset` in the file. A
    // file without a byte-order mark is read as ASCII until its first byte
    // that is not: from there on it is in the code page the user named, or,
    // in the locale's, judged by the rest of its bytes against UTF-8 (a file
    // re-saved by an editor).
    Error Decode(std::string_view bytes, std::uint64_t offset, bool last) {
        const std::size_t start = r_.used;
        if (!decoder_) {
            std::size_t ascii = std::find_if(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }) - bytes.begin();
            if (r_.text.size() < start + ascii) r_.text.resize(start + ascii);
            scan::WidenAscii(bytes.substr(0, ascii), r_.text.data() + start);
            r_.used += ascii;
            if (ascii < bytes.size()) {
                bool utf8 = false;
                // The character before the first that is not ASCII tells whether that one stands inside a word.
                char before = ascii > 0 ? bytes[ascii - 1] : r_.used > 0 ? static_cast<char>(r_.text[r_.used - 1]) : ' ';
                if (!r_.codec.WasNamed())
                    if (Error error = RestIsUtf8(bytes.substr(ascii), before, offset + bytes.size(), last, utf8))
                        return error;
                readAsUtf8_ = utf8;
                UseDecoder(utf8 ? NamedCodec("UTF-8") : r_.codec);
                decoder_->DecodeInto(bytes.substr(ascii), last, r_.text, r_.used);
            }
        } else {
            decoder_->DecodeInto(bytes, last, r_.text, r_.used);
        }
        // NUL is no character of any text: it is shown and counted as one
        // that could not be decoded. In ASCII and UTF-8 only a NUL byte is one.
        if (byteForByte_ && !std::memchr(bytes.data(), 0, bytes.size())) return {};
        TextView text(r_.text.data(), r_.used);
        for (std::size_t at = scan::FindUnit(text, u'\0', start); at != Text::npos; at = scan::FindUnit(text, u'\0', at + 1)) {
            r_.text[at] = u'\uFFFD';
            ++replaced_;
        }
        return {};
    }

    void UseDecoder(const AnsiCodec& codec) {
        decoder_.emplace(codec.NewDecoder());
        byteForByte_ = codec.Name() == "UTF-8";
    }

    // Whether `bytes` and the file's bytes from `offset` on read better as
    // UTF-8 than in the locale's code page.
    Error RestIsUtf8(std::string_view bytes, char before, std::uint64_t offset, bool last, bool& utf8) {
        CodePageJudge judge(r_.codec, before);
        bool undecided = judge.Take(bytes, last);
        std::string more;
        const std::size_t blockBytes = std::max<std::size_t>(r_.options.blockBytes, 1);
        while (undecided && !last) {
            if (Error error = file_->ReadAt(offset, blockBytes, more)) return error;
            offset += more.size();
            last = more.size() < blockBytes;
            undecided = judge.Take(more, last);
        }
        utf8 = judge.IsUtf8();
        return {};
    }

    const Folder& folder_;
    const FolderEntry& entry_;
    const FolderEntry* next_;
    Reading& r_;
    Outcome& outcome_;
    std::unique_ptr<InputFile> file_;
    std::optional<AnsiCodec::Decoder> decoder_;
    long long replaced_ = 0;
    bool readAsUtf8_ = false;
    bool byteForByte_ = true;  // ASCII so far, or UTF-8: a character is NUL only where its byte is
};

// The text export's own earlier output holds no records and is no export.
bool IsOwnOutput(const Folder& folder, const FolderEntry& file) {
    if (file.name != kTextOutputName) return false;
    InputFile input;
    std::string start;
    return !input.Open(folder, file.name) && !input.ReadAt(0, kFirstBlockBytes, start) && IsTextOutput(start);
}

}  // namespace

Text Outcome::HeaderOf(int field) const {
    TextView label = field < kKnownFieldEnd ? LabelOf(field)
                                            : TextView(unknownLabels[static_cast<std::size_t>(field - kFirstUnknownField)]);
    return ReplaceAll(label, u":", u"");
}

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

namespace {

// The forms the program's own output has been written in: UTF-8 or a code
// page that keeps ASCII, and, through --encoding in earlier versions, UTF-16
// and UTF-32; each with its byte-order mark or without.
struct UnicodeForm {
    std::size_t unitBytes;
    bool bigEndian;
};
constexpr UnicodeForm kOutputForms[] = {{1, false}, {2, false}, {2, true}, {4, false}, {4, true}};

// `ascii` in the form.
std::string Encoded(std::string_view ascii, const UnicodeForm& form) {
    std::string bytes;
    for (char c : ascii) {
        std::string unit(form.unitBytes, '\0');
        unit[form.bigEndian ? form.unitBytes - 1 : 0] = c;
        bytes += unit;
    }
    return bytes;
}

bool StartsTextOutput(std::string_view bytes, const UnicodeForm& form) {
    std::string mark = form.unitBytes == 1 ? std::string(kUtf8Mark)
                       : form.bigEndian     ? std::string(form.unitBytes - 2, '\0') + "\xFE\xFF"
                                            : "\xFF\xFE" + std::string(form.unitBytes - 2, '\0');
    if (bytes.starts_with(mark)) bytes.remove_prefix(mark.size());
    std::string line = Encoded(kTextOutputFirstLine, form);
    if (!bytes.starts_with(line)) return false;
    bytes.remove_prefix(line.size());
    return bytes.empty() || bytes.starts_with(Encoded("\r", form)) || bytes.starts_with(Encoded("\n", form));
}

}  // namespace

bool IsTextOutput(std::string_view bytes) {
    return std::any_of(std::begin(kOutputForms), std::end(kOutputForms),
                       [bytes](const UnicodeForm& form) { return StartsTextOutput(bytes, form); });
}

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
        const FolderEntry* next = i + 1 < files.size() ? &files[i + 1] : nullptr;
        if (Error error = FileReader(folder, file, next, reading, outcome).Read(partial)) {
            // A file cut short by a read error would give a record cut short: only
            // a file that could not be read at all may be left out.
            if (options.onUnreadable == OnUnreadableFile::kStop || partial) {
                outcome.failure = error;
                break;
            }
            outcome.skippedFiles.push_back(error);
            // A file left out is no part of the work.
            --reading.progress.files;
            reading.progress.bytes -= std::min(reading.progress.bytes, file.size);
            reading.progress.bytesDone = bytesBefore;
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

Outcome ReadText(TextView text, const RecordSink& sink, std::string_view file) {
    Outcome outcome;
    AnsiCodec utf8 = NamedCodec("UTF-8");
    Options options;
    Reading reading(utf8, sink, options, outcome);
    reading.builder.StartFile(PathFromText(file), std::string(file));
    if (!text.empty()) {
        LineEnds ends = text.find(u"\r\n") != TextView::npos ? LineEnds::kCrLf
                        : text.find(u'\n') == TextView::npos && text.find(u'\r') != TextView::npos ? LineEnds::kCr
                                                                                                    : LineEnds::kLf;
        CutLines(text, ends, true, reading);
    }
    reading.builder.EndFile();
    return outcome;
}

ExportResult ResultOf(const Outcome& read) {
    ExportResult result;
    result.records = read.Records();
    result.skippedFiles = read.skippedFiles;
    result.undecodable = read.undecodable;
    result.readAsUtf8 = read.readAsUtf8;
    result.duplicates = read.duplicates;
    result.emptyRecords = read.emptyRecords;
    result.changedFiles = read.changedFiles;
    return result;
}

bool StillWanted(const Options& options, const Outcome& read) {
    if (!options.progress) return true;
    Progress progress;
    progress.records = read.Records();
    progress.writing = true;
    return options.progress(progress);
}

}  // namespace ruvuvov1::EiExportReader
