#include "export/text_export.h"

#include "ei/export_reader.h"
#include "pairing/wos_matching.h"
#include "platform/files.h"
#include "platform/ordered_work.h"
#include "platform/path_text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <memory>
#include <array>
#include <vector>
#include <deque>

namespace ruvuvov1::WosExport {

namespace fs = std::filesystem;

namespace {

// An "EI.txt" that this program did not write may be an export the user
// named so: it is read, never replaced.
Error CheckOutputIsOurs(const Folder& folder) {
    InputFile file;
    std::string start;
    if (Error error = file.Open(folder, kOutputName)) {
        // Absent, or not a file: nothing to keep, and the write says what is in the way.
        if (error.code == ErrorCode::kNotAFile || error.systemError == ENOENT) return {};
        return error;
    }
    if (Error error = file.ReadAt(0, EiExportReader::kTextOutputCheckBytes, start)) return error;
    if (EiExportReader::IsTextOutput(start)) return {};
    return {ErrorCode::kOutputInTheWay, PathText(folder.PathOf(kOutputName)), ""};
}

// Records are copied into batches as the reader hands them on; each
// batch's blocks are built and encoded on a worker thread and written in
// the order the records came, so that EI.txt is what one thread writes.
// A batch holds about as much as the reader decodes at a time: each batch
// wakes a builder and the writer, and a wake costs more than the copy
// saves where waking a core is dear (under Wine, in a virtual machine).
constexpr std::size_t kBatchUnits = 1 << 19;
// A batch's encoded blocks stop growing here (only linked affiliations
// make a block much longer than its record): the batch's other records
// are written by the writing thread, their lines handed on as they grow.
constexpr std::size_t kBatchBytes = 1 << 22;

// What a batch copies of a record: the stretch of the reader's lines that
// holds its values, in one piece, where the labels between them do not make
// it much longer than they are; each value outside it on its own.
struct Copy {
    TextView lines;
    std::size_t units = 0;  // copied in all
};

Copy CopyOf(const Record& record) {
    std::size_t values = 0, outside = 0;
    for (const Record::Value& value : record.values) {
        values += value.text.size();
        if (!LiesWithin(record.lines, value.text)) outside += value.text.size();
    }
    if (!record.lines.empty() && record.lines.size() <= 2 * values) return {record.lines, record.lines.size() + outside};
    return {{}, values};
}

// The records of a batch, copied out of the reader's buffers. A batch is
// used again once written, so that its buffers are made only a few times.
struct Batch {
    struct Stored {
        long long number;
        std::string_view file;  // in the writer's names of files, which outlive the reading
        std::size_t firstValue, valueCount;
        std::array<int, kKnownFieldEnd> slot;
        bool mayHoldLineBreaks;
        bool leftOut = false;  // a paper of the Web of Science files, found once all records were read
    };
    Text text;                         // the values' text; reserved whole, so the views stay put
    std::vector<Record::Value> values; // viewing `text`
    std::vector<Stored> records;
    AnsiCodec::Encoder encoder;
    const WosStyle::Style* style = nullptr;  // the WOS files' forms, where the folder has any
    std::string bytes;                 // [0, used): the blocks of the first `done` records; room beyond
    std::size_t used = 0;
    std::size_t done = 0;
    long long inexact = 0;
    // The worker's room, used again with the batch: a record loaded from
    // it, and what building its block needs.
    Record loaded;
    BlockScratch scratch;
    OutputLines out;

    // `copy` is the record's CopyOf().
    void Add(const Record& record, std::string_view file, const Copy& copy) {
        records.push_back({record.number, file, values.size(), record.values.size(), record.slot, record.mayHoldLineBreaks});
        const std::size_t lines = text.size();
        text.append(copy.lines);
        for (const Record::Value& value : record.values) {
            std::size_t at = text.size();
            if (LiesWithin(copy.lines, value.text)) at = lines + static_cast<std::size_t>(value.text.data() - copy.lines.data());
            else text.append(value.text);
            values.push_back({value.field, TextView(text).substr(at, value.text.size())});
        }
    }

    // The record at `index` in `record`, whose buffers are used again.
    void Load(std::size_t index, Record& record) const {
        const Stored& stored = records[index];
        record.number = stored.number;
        record.file = stored.file;
        record.slot = stored.slot;
        record.mayHoldLineBreaks = stored.mayHoldLineBreaks;
        auto first = values.begin() + static_cast<std::ptrdiff_t>(stored.firstValue);
        record.values.assign(first, first + static_cast<std::ptrdiff_t>(stored.valueCount));
    }

    void Clear() {
        text.clear();
        values.clear();
        records.clear();
        used = 0;
        done = 0;
        inexact = 0;
    }
};

// One record's block and the empty line after it.
bool AppendBlock(const Record& record, OutputLines& out, BlockScratch& scratch, const WosStyle::Style* style) {
    if (!AppendRecordBlock(record, out, scratch, style)) return false;
    out.Add(u"");
    return true;
}

// Builds the batch's blocks until its bytes are full or a record cannot be
// written; what is left is the writing thread's.
void BuildBlocks(Batch& batch) {
    bool full = false;
    OutputLines& out = batch.out;
    out.text.clear();
    out.flush = [&](Text& text) {
        full = full || batch.used >= kBatchBytes;
        if (!full) batch.encoder.EncodeInto(text, batch.bytes, batch.used, &batch.inexact);
        text.clear();
    };
    Record& record = batch.loaded;
    for (std::size_t i = 0; i < batch.records.size(); ++i) {
        if (batch.records[i].leftOut) {
            ++batch.done;
            continue;
        }
        batch.Load(i, record);
        std::size_t used = batch.used;
        long long inexact = batch.inexact;
        bool written = AppendBlock(record, out, batch.scratch, batch.style);
        out.flush(out.text);
        if (!written || full) {
            batch.used = used;
            batch.inexact = inexact;
            return;
        }
        ++batch.done;
    }
}

// The reading thread copies the records into batches, worker threads build
// their blocks, and one more thread writes them, so that the reading
// thread only reads; on one thread the reading thread writes each block as
// its record comes. The file, its lines and its error belong to the writing
// thread while a batch is being written, else to the reading one.
//
// Beside Web of Science files, whose forms the blocks are written in, the
// batches are held until every record is read and paired (Release()): the
// records are read once.
class BlockWriter {
public:
    // `paired`, where given, are the records that the folder's Web of Science files hold, which are left out;
    // `style`, where given, the forms those files write names and addresses in.
    enum class Batches { kBuilt, kHeld };
    BlockWriter(const AnsiCodec& codec, const Folder& folder, unsigned threads, const WosMatching::Matching* paired,
                const WosStyle::Style* style, Batches batches = Batches::kBuilt)
        : codec_(codec), folder_(folder), threads_(threads), paired_(paired), style_(style),
          holding_(batches == Batches::kHeld), encoder_(codec.NewEncoder()),
          work_(threads, [this](std::shared_ptr<Batch>& batch) { Hand(std::move(batch)); }) {
        // Held records are copied even on one thread, and so built and written as batches.
        if (threads > 1 || holding_) writer_.emplace();
        if (holding_)
            for (int i = 0; i < kBatchesMadeAhead; ++i) MakeBatchAhead();
        // Lines written here go to the file as they grow.
        out_.flush = [this](Text& text) { WriteLines(text); };
        // UTF-8 begins with its byte-order mark, as Web of Science's own files do.
        out_.Add(codec.Name() == "UTF-8" ? u"\uFEFFFN Thomson Reuters Web of Knowledge" : u"FN Thomson Reuters Web of Knowledge");
        out_.Add(u"VR 1.0");
    }

    void Put(const Record& record) {
        if (failed_) return;
        if (paired_ && paired_->PaperOf(record)) {
            ++leftOut_;
            return;
        }
        if (!writer_) return WriteBlock(record);  // one thread: no batch to copy the record into
        Copy copy = CopyOf(record);
        if (copy.units > kBatchUnits && !holding_) {  // too long for a batch: written here, after all before it
            WaitForTheWrites();
            WriteBlock(record);
            return;
        }
        if (batch_ && batch_->text.size() + copy.units > batch_->text.capacity()) SubmitBatch();
        if (!batch_) batch_ = FreshBatch(copy.units);
        batch_->Add(record, FileName(record.file), copy);
    }

    // Pairs the held records with `pairer`'s papers as their batches fill
    // (marking them left out where `leaveOut`), on another thread than the
    // reading one, until the reading ends (StopHolding()).
    void PairAsHeld(WosMatching::Pairer& pairer, bool leaveOut) {
        using Looks = std::vector<WosMatching::Pairer::Look>;
        std::deque<Batch*> looked;  // in the order they are taken
        OrderedWork<Looks> looking(threads_, [&](Looks& looks) {
            Batch& batch = *looked.front();
            looked.pop_front();
            for (std::size_t i = 0; i < looks.size(); ++i) {
                bool paired = looks[i].found.paper >= 0;
                pairer.Take(looks[i]);
                if (paired && leaveOut) {
                    batch.records[i].leftOut = true;
                    ++leftOut_;
                }
            }
        });
        for (std::size_t next = 0;; ++next) {
            Batch* batch = nullptr;
            {
                std::unique_lock lock(heldMutex_);
                heldChanged_.wait(lock, [&] { return heldClosed_ || next < held_.size(); });
                if (!pairingWanted_ || next == held_.size()) break;
                batch = held_[next].get();
            }
            looked.push_back(batch);
            looking.Submit([&pairer, batch] {
                Looks looks;
                Record record;
                for (std::size_t i = 0; i < batch->records.size(); ++i) {
                    batch->Load(i, record);
                    looks.push_back(pairer.LookUp(record));
                }
                return looks;
            });
        }
        looking.Finish();
    }

    // No record comes after the held ones: the pairing ends once it has
    // them all, or at once where they are not `wanted`.
    void StopHolding(bool wanted) {
        SubmitBatch();
        {
            std::lock_guard lock(heldMutex_);
            heldClosed_ = true;
            pairingWanted_ = wanted;
        }
        heldChanged_.notify_all();
    }

    // The held records, paired (by `pairer`, where the Web of Science files
    // hold papers), written in the forms the pairs teach.
    void Release(WosMatching::Matching& matching, WosMatching::Pairer* pairer) {
        holding_ = false;
        reuseBatches_ = false;  // no record comes after the held ones
        if (pairer) {
            pairer->Settle();
            style_ = &matching.style;
        }
        for (std::shared_ptr<Batch>& batch : held_) {
            batch->style = style_;
            Build(std::move(batch));
        }
        held_.clear();
    }

    // The end marker, and the file in place of the earlier one: written
    // first, then synced and renamed.
    Error WriteEnd() {
        WaitForTheWrites();
        out_.text += u"EF";  // the end marker has no line break after it
        WriteLines(out_.text);
        return error_;
    }
    Error Commit() {
        // A user's export saved as EI.txt while this run went on is kept, too.
        return file_.Commit([this] { return CheckOutputIsOurs(folder_); });
    }

    // Characters the code page could not hold as they are.
    long long Inexact() const { return inexact_; }
    // Records left out: papers of the Web of Science files.
    long long LeftOut() const { return leftOut_; }

private:
    // The name of a record's file, kept for as long as its batch.
    std::string_view FileName(std::string_view file) {
        if (files_.empty() || files_.back() != file) files_.emplace_back(file);
        return files_.back();
    }

    // A batch for records of `units`: one record longer than a batch (only when held) gets one of its own.
    std::shared_ptr<Batch> FreshBatch(std::size_t units) {
        if (units > kBatchUnits) return NewBatch(style_, units);
        if (holding_) MakeBatchAhead();
        {
            std::lock_guard lock(spareMutex_);
            if (!spare_.empty()) {
                std::shared_ptr<Batch> batch = std::move(spare_.back());
                spare_.pop_back();
                return batch;
            }
        }
        return NewBatch(style_);
    }

    std::shared_ptr<Batch> NewBatch(const WosStyle::Style* style, std::size_t units = kBatchUnits) const {
        auto batch = std::make_shared<Batch>();
        batch->text.reserve(units);
        batch->encoder = codec_.NewEncoder();
        batch->style = style;
        return batch;
    }

    // Held batches are never filled again: each is fresh memory, which the
    // system maps in as it is first written. The writing thread, idle while
    // records are held, makes them and writes them once, so that the reading
    // thread does not wait for that.
    static constexpr int kBatchesMadeAhead = 2;
    void MakeBatchAhead() {
        writer_->Post([this] {
            std::shared_ptr<Batch> batch = NewBatch(nullptr);  // its style is given at Release()
            batch->text.resize(kBatchUnits);
            batch->text.clear();
            std::lock_guard lock(spareMutex_);
            spare_.push_back(std::move(batch));
        });
    }

    void SubmitBatch() {
        if (!batch_) return;
        if (!holding_) return Build(std::move(batch_));
        {
            std::lock_guard lock(heldMutex_);
            held_.push_back(std::move(batch_));
        }
        heldChanged_.notify_all();
    }

    void Build(std::shared_ptr<Batch> batch) {
        work_.Submit([batch] {
            BuildBlocks(*batch);
            return batch;
        });
    }

    // Every batch built and written: the file is the reading thread's again.
    void WaitForTheWrites() {
        SubmitBatch();
        work_.Finish();
        if (writer_) writer_->Drain();
    }

    // Hands a built batch to the writing thread, in the records' order.
    // Batches exist only where there are threads to build them, and so a writing thread.
    void Hand(std::shared_ptr<Batch> batch) {
        writer_->Post([this, batch]() mutable {
            WriteBatch(*batch);
            if (!reuseBatches_) return batch.reset();  // freed here, not by the reading thread at the end
            batch->Clear();
            std::lock_guard lock(spareMutex_);
            spare_.push_back(batch);
        });
    }

    void WriteBatch(Batch& batch) {
        WriteLines(out_.text);  // the lines before the batch's
        Write(std::string_view(batch.bytes).substr(0, batch.used));
        inexact_ += batch.inexact;
        for (std::size_t i = batch.done; i < batch.records.size(); ++i) {
            if (batch.records[i].leftOut) continue;
            batch.Load(i, loaded_);
            WriteBlock(loaded_);
        }
    }

    void WriteBlock(const Record& record) {
        if (error_) return;
        if (!AppendBlock(record, out_, scratch_, style_))
            Fail({ErrorCode::kRecordTooLarge, PathText(folder_.PathOf(kOutputName)), std::to_string(record.number)});
    }

    void WriteLines(Text& text) {
        std::size_t used = 0;  // the buffer is used again as it is, never filled first
        if (!error_) encoder_.EncodeInto(text, bytes_, used, &inexact_);
        Write(std::string_view(bytes_).substr(0, used));
        text.clear();
    }

    // The file is made at the first write, so that a folder that cannot be
    // read is reported as such. Nothing is written after a failure.
    void Write(std::string_view bytes) {
        if (error_) return;
        if (!file_.IsOpen()) {
            if (Error error = runFolder_.Open(folder_, kOutputName, EiExportReader::kOutputNames)) return Fail(error);
            if (Error error = file_.Open(runFolder_, kOutputName)) return Fail(error);
            file_.WriteBehind();
        }
        if (!bytes.empty())
            if (Error error = file_.Write(bytes)) Fail(error);
    }

    void Fail(const Error& error) {
        error_ = error;
        failed_ = true;
    }

    const AnsiCodec& codec_;
    const Folder& folder_;
    const unsigned threads_;
    const WosMatching::Matching* paired_;
    const WosStyle::Style* style_;
    bool holding_;
    bool reuseBatches_ = true;  // false once the held batches are released: the writing thread frees them
    // The held batches, in the records' order, which the pairing takes as they fill.
    Mutex heldMutex_;
    Condition heldChanged_;
    std::vector<std::shared_ptr<Batch>> held_;
    bool heldClosed_ = false, pairingWanted_ = true;
    std::deque<std::string> files_;             // the held records' file names
    long long leftOut_ = 0;
    ScratchFolder runFolder_;  // before the file, which lies in it
    ReplacementFile file_;
    OutputLines out_;
    // Whoever holds the file builds blocks with these, used again.
    Record loaded_;
    BlockScratch scratch_;
    AnsiCodec::Encoder encoder_;
    std::string bytes_;
    long long inexact_ = 0;
    Error error_;                     // the first failure
    std::atomic<bool> failed_ = false;  // the same, for the reading thread to stop early
    std::shared_ptr<Batch> batch_;
    Mutex spareMutex_;
    std::vector<std::shared_ptr<Batch>> spare_;  // written, to be filled again
    std::optional<SerialWork> writer_;          // none on one thread
    OrderedWork<std::shared_ptr<Batch>> work_;  // last: its workers stop first
};

}  // namespace

unsigned DefaultThreads() { return std::min(MachineThreads(), 8u); }

Error CheckOutputCodePage(const AnsiCodec& codePage) {
    if (codePage.KeepsAscii()) return {};
    return {ErrorCode::kOutputEncodingNotAscii, codePage.Name()};
}

ExportResult Export(const fs::path& path, const AnsiCodec& codec, const EiExportReader::Options& options) {
    Error error;
    return ExportInCodePage(path, codec, *AnsiCodec::Named("UTF-8", error), options);
}

ExportResult ExportInCodePage(const fs::path& path, const AnsiCodec& codec, const AnsiCodec& output,
                              const EiExportReader::Options& options, bool allRecords, std::uint64_t heldExportBytes) {
    Error error;
    if ((error = CheckOutputCodePage(output))) return Failure(error);
    Folder folder;
    if ((error = folder.Open(path))) return Failure(error);
    if ((error = CheckOutputIsOurs(folder))) return Failure(error);

    EiExportReader::Options reading = options;
    reading.threads = options.threads ? options.threads : DefaultThreads();
    reading.onUnreadable = EiExportReader::OnUnreadableFile::kStop;
    WosReference::FolderFiles files = WosReference::FindFiles(folder, error);
    if (error) return Failure(error);
    bool oneReading = !files.wos.empty() && files.otherBytes <= heldExportBytes;
    // The pairing's share: kept apart, so that it may be freed on the thread that read the WOS files.
    struct Pairing {
        std::unique_ptr<WosMatching::Matching> matching;
        std::optional<WosMatching::Pairer> pairer;
    };
    auto pairing = std::make_shared<Pairing>();
    std::unique_ptr<WosMatching::Matching>& matching = pairing->matching;
    if (oneReading) {
        matching = std::make_unique<WosMatching::Matching>();
    } else {
        matching = WosMatching::Prepare(folder, files.wos, codec, reading, error);
        if (error) return Failure(error);
        if (matching && !matching->reference.Empty()) reading = WosMatching::AfterPairing(reading);
    }
    bool styled = !oneReading && matching && !matching->reference.Empty();
    // Held records are built once all are read, when no reading competes with the builders: on every core.
    unsigned building = oneReading && !options.threads ? MachineThreads() : reading.threads;
    BlockWriter writer(output, folder, building, allRecords || oneReading ? nullptr : matching.get(),
                       styled ? &matching->style : nullptr,
                       oneReading ? BlockWriter::Batches::kHeld : BlockWriter::Batches::kBuilt);
    // In one reading, the WOS files are read on a thread of their own, which then pairs the records as they are held.
    std::optional<SerialWork> referenceReading;
    Error referenceError;
    struct StopPairing {  // on every way out, before the writer goes: the pairing uses it
        BlockWriter& writer;
        std::optional<SerialWork>& thread;
        ~StopPairing() {
            if (!thread) return;
            writer.StopHolding(false);
            thread->Wait();
        }
    } stopPairing{writer, referenceReading};
    if (oneReading) {
        referenceReading.emplace(1);
        referenceReading->Post([&] {
            referenceError = WosReference::Read(folder, files.wos, matching->reference, reading.threads);
            if (referenceError || matching->reference.Empty()) return;
            pairing->pairer.emplace(*matching, folder.Path(), reading.threads);
            writer.PairAsHeld(*pairing->pairer, !allRecords);
        });
    }
    EiExportReader::Outcome read =
        EiExportReader::Read(folder, codec, [&writer](const Record& record) { writer.Put(record); }, reading);
    bool wanted = !read.failure && EiExportReader::StillWanted(reading, read);
    if (referenceReading) {
        writer.StopHolding(wanted);
        referenceReading->Drain();
        if (referenceError) return Failure(referenceError);
        if (wanted) writer.Release(*matching, pairing->pairer ? &*pairing->pairer : nullptr);
    }
    if (read.failure) return Failure(read.failure);
    if (read.Records() == 0) return Failure(EiExportReader::NoRecords(folder.Path(), read));
    if (read.Records() == writer.LeftOut())
        return Failure({ErrorCode::kAllInWosFiles, PathText(folder.Path()), std::to_string(read.Records())});
    if (!wanted) return Failure({ErrorCode::kCancelled, PathText(folder.Path())});
    if ((error = writer.WriteEnd())) return Failure(error);

    ExportResult result = ResultOf(read);
    result.written = folder.CurrentPath() / kOutputName;
    result.records = read.Records() - writer.LeftOut();
    result.inexact = writer.Inexact();
    result.outputCodePage = output.Name();
    if (matching) AddMatchNote(result, WosMatching::NoteOf(*matching, !allRecords, false));
    // The papers and what was learned of them take a while to free: that is done while the file is synced.
    if (referenceReading) referenceReading->Post([gone = std::move(pairing)]() mutable { gone.reset(); });
    if ((error = writer.Commit())) return Failure(error);
    return result;
}

bool Run(const fs::path& folder, const AnsiCodec& codec, const CommandMessages& messages,
         const std::optional<AnsiCodec>& outputCodePage, bool allRecords) {
    return RunCommand(messages, folder, [&] {
        Error error;
        return ExportInCodePage(folder, codec, outputCodePage ? *outputCodePage : *AnsiCodec::Named("UTF-8", error), {},
                                allRecords);
    });
}

}  // namespace ruvuvov1::WosExport
