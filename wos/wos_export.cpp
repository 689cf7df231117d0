#include "wos/wos_export.h"

#include "ei/export_reader.h"
#include "text/files.h"
#include "text/ordered_work.h"
#include "text/path_text.h"
#include "wos/wos_matching.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <memory>
#include <array>
#include <vector>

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
        std::size_t firstValue, valueCount;
        std::array<int, kKnownFieldEnd> slot;
        bool mayHoldLineBreaks;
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
    void Add(const Record& record, const Copy& copy) {
        records.push_back({record.number, values.size(), record.values.size(), record.slot, record.mayHoldLineBreaks});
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
class BlockWriter {
public:
    // `paired`, where given, are the records that the folder's Web of Science files hold, which are left out;
    // `style`, where given, the forms those files write names and addresses in.
    BlockWriter(const AnsiCodec& codec, const Folder& folder, unsigned threads, const WosMatching::Matching* paired,
                const WosStyle::Style* style)
        : codec_(codec), folder_(folder), paired_(paired), style_(style), encoder_(codec.NewEncoder()),
          work_(threads, [this](std::shared_ptr<Batch>& batch) { Hand(std::move(batch)); }) {
        if (threads > 1) writer_.emplace();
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
        if (copy.units > kBatchUnits) {  // too long for a batch: written here, after all before it
            WaitForTheWrites();
            WriteBlock(record);
            return;
        }
        if (batch_ && batch_->text.size() + copy.units > kBatchUnits) SubmitBatch();
        if (!batch_) batch_ = FreshBatch();
        batch_->Add(record, copy);
    }

    // The end marker, and the file in place of the earlier one.
    Error Finish() {
        WaitForTheWrites();
        out_.text += u"EF";  // the end marker has no line break after it
        WriteLines(out_.text);
        if (error_) return error_;
        // A user's export saved as EI.txt while this run went on is kept, too.
        return file_.Commit([this] { return CheckOutputIsOurs(folder_); });
    }

    // Characters the code page could not hold as they are.
    long long Inexact() const { return inexact_; }
    // Records left out: papers of the Web of Science files.
    long long LeftOut() const { return leftOut_; }

private:
    std::shared_ptr<Batch> FreshBatch() {
        {
            std::lock_guard lock(spareMutex_);
            if (!spare_.empty()) {
                std::shared_ptr<Batch> batch = std::move(spare_.back());
                spare_.pop_back();
                return batch;
            }
        }
        auto batch = std::make_shared<Batch>();
        batch->text.reserve(kBatchUnits);
        batch->encoder = codec_.NewEncoder();
        batch->style = style_;
        return batch;
    }

    void SubmitBatch() {
        if (!batch_) return;
        std::shared_ptr<Batch> batch = std::move(batch_);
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
        writer_->Post([this, batch] {
            WriteBatch(*batch);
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
    const WosMatching::Matching* paired_;
    const WosStyle::Style* style_;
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
                              const EiExportReader::Options& options, bool allRecords) {
    Error error;
    if ((error = CheckOutputCodePage(output))) return Failure(error);
    Folder folder;
    if ((error = folder.Open(path))) return Failure(error);
    if ((error = CheckOutputIsOurs(folder))) return Failure(error);

    EiExportReader::Options reading = options;
    reading.threads = options.threads ? options.threads : DefaultThreads();
    reading.onUnreadable = EiExportReader::OnUnreadableFile::kStop;
    // Where the folder holds Web of Science files, its records are read once first, to pair them with their papers.
    std::unique_ptr<WosMatching::Matching> matching = WosMatching::Prepare(folder, codec, reading, error);
    if (error) return Failure(error);
    // Beside WOS's own files, the records are written in their forms.
    bool styled = matching && !matching->reference.Empty();
    if (styled) reading = WosMatching::AfterPairing(reading);
    BlockWriter writer(output, folder, reading.threads, allRecords ? nullptr : matching.get(),
                       styled ? &matching->style : nullptr);
    EiExportReader::Outcome read =
        EiExportReader::Read(folder, codec, [&writer](const Record& record) { writer.Put(record); }, reading);
    if (read.failure) return Failure(read.failure);
    if (read.Records() == 0) return Failure(EiExportReader::NoRecords(folder.Path(), read));
    if (read.Records() == writer.LeftOut())
        return Failure({ErrorCode::kAllInWosFiles, PathText(folder.Path()), std::to_string(read.Records())});
    if (!EiExportReader::StillWanted(reading, read)) return Failure({ErrorCode::kCancelled, PathText(folder.Path())});
    if ((error = writer.Finish())) return Failure(error);

    ExportResult result = ResultOf(read);
    result.written = folder.CurrentPath() / kOutputName;
    result.records = read.Records() - writer.LeftOut();
    result.inexact = writer.Inexact();
    result.outputCodePage = output.Name();
    if (matching) WosMatching::Describe(*matching, !allRecords, false, result);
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
