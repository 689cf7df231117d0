#include "export/block_writer.h"

#include "platform/path_text.h"
#include "wos/file_frame.h"

#include <cstring>

namespace ruvuvov1::WosExport {

namespace {

// Records up to this size have their blocks built on their reading thread as
// they come; a larger one is copied, and built by the writing thread.
constexpr std::size_t kBuiltUnits = 1 << 16;
// Held records are copied into larger batches: a part's records in about
// one, built at once when all are paired.
constexpr std::size_t kHeldBatchUnits = 4 * kBatchUnits;
// A part holds at most about this much of built blocks before it waits for
// its turn to hand them on: a large file's part does not hold all of them.
constexpr std::size_t kMostHeldBytes = 2 * kBatchBytes;

}  // namespace

// The blocks of one part of the reading, built on its reading thread.
class BlockWriter::Part : public EiExportReader::PartRecords {
public:
    explicit Part(BlockWriter& writer) : w_(writer) {}

    bool Put(const Record& record) override {
        Copy copy = CopyOf(record);
        if (copy.units > kBatchUnits) {
            if (!w_.holding_) return false;  // written uncopied, with the turn
            Start(record, copy.units).Add(record, copy);  // held in a batch of its own
            return true;
        }
        if (w_.holding_ || copy.units > kBuiltUnits) {
            if (batches_.empty() || !batches_.back()->Add(record, copy))
                Start(record, w_.holding_ && w_.threads_ > 1 ? kHeldBatchUnits : kBatchUnits).Add(record, copy);
            return true;
        }
        if (HeldBytes() >= kMostHeldBytes) return false;
        BatchToBuildIn(record).AddBuilt(record, Identity(record));
        return true;
    }

    // The records' numbers in the run: a repeated accession number, and a
    // paper of the Web of Science files where the writer leaves them out,
    // is left out. The batches go on to be written, or to be held.
    void Take(const std::vector<long long>& numbers, const std::vector<int>&) override {
        std::size_t next = 0;
        for (const std::shared_ptr<Batch>& batch : batches_) {
            for (std::size_t i = batch->numbered; i < batch->records.size(); ++i) Number(batch->records[i], numbers[next++]);
            batch->numbered = batch->records.size();
        }
        for (std::shared_ptr<Batch>& batch : batches_) {
            if (w_.holding_) w_.held_.Add(std::move(batch));
            else w_.Hand(std::move(batch));
        }
        batches_.clear();
    }

    // Every record before this one is taken: one too large for a batch is
    // written here, as it is; another starts the part's next blocks.
    void PutInTurn(const Record& record) override {
        if (w_.paired_ && w_.paired_->PaperOf(record)) {
            ++w_.leftOut_;
            return;
        }
        if (CopyOf(record).units > kBatchUnits) {
            w_.WaitForTheWrites();
            w_.WriteBlock(record);
            return;
        }
        Batch& batch = BatchToBuildIn(record);
        batch.AddBuilt(record, 0);
        batch.numbered = batch.records.size();
    }

private:
    std::uint64_t Identity(const Record& record) const { return w_.paired_ ? WosMatching::IdentityOf(record) : 0; }

    void Number(Batch::Stored& stored, long long number) {
        stored.number = number;
        if (number == 0) {
            stored.leftOut = true;
        } else if (!w_.holding_ && w_.paired_ && w_.paired_->PaperOf(number, stored.identity)) {
            stored.leftOut = true;
            ++w_.leftOut_;
        }
    }

    Batch& Start(const Record& record, std::size_t units = kBatchUnits) {
        std::shared_ptr<Batch> batch = w_.FreshBatch(units);
        batch->file = record.file;
        batch->style = w_.style_;
        return *batches_.emplace_back(std::move(batch));
    }

    Batch& BatchToBuildIn(const Record& record) {
        if (!batches_.empty()) {
            Batch& last = *batches_.back();
            if (!last.HasCopies() && last.used < kBatchBytes) return last;
        }
        return Start(record);
    }

    std::size_t HeldBytes() const {
        std::size_t bytes = 0;
        for (const std::shared_ptr<Batch>& batch : batches_) bytes += batch->used;
        return bytes;
    }

    BlockWriter& w_;
    std::vector<std::shared_ptr<Batch>> batches_;
};

BlockWriter::BlockWriter(const AnsiCodec& codec, const Folder& folder, unsigned threads,
                         const WosMatching::Matching* paired, const WosStyle::Style* style, Batches batches)
    : codec_(codec), threads_(threads), paired_(paired), style_(style), holding_(batches == Batches::kHeld),
      file_(codec, folder), work_(threads, [this](std::shared_ptr<Batch>& batch) { Hand(std::move(batch)); }) {
    // Held records are copied even on one thread, and so built and written as batches.
    if (threads > 1 || holding_) writer_.emplace();
    // Held batches are made ahead for one reading thread; several make their own at once.
    if (holding_ && threads == 1)
        for (int i = 0; i < kBatchesMadeAhead; ++i) MakeBatchAhead();
    out_.flush = [this](Text& text) { file_.WriteLines(text); };
    AppendFileHeader(out_, codec.Name() == "UTF-8");
}

std::unique_ptr<EiExportReader::PartRecords> BlockWriter::NewPart() { return std::make_unique<Part>(*this); }

void BlockWriter::PairAsHeld(WosMatching::Pairer& pairer) { held_.Pair(pairer, threads_); }

void BlockWriter::StopHolding(bool wanted) { held_.Close(wanted); }

void BlockWriter::Release(WosMatching::Matching& matching, WosMatching::Pairer* pairer, bool leaveOut) {
    holding_ = false;
    reuseBatches_ = false;  // no record comes after the held ones
    if (pairer) {
        pairer->Settle();
        style_ = &matching.style;
    }
    for (std::shared_ptr<Batch>& batch : held_.Take(pairer ? &matching : nullptr, leaveOut, leftOut_)) {
        batch->style = style_;
        Build(std::move(batch));
    }
}

Error BlockWriter::WriteEnd() {
    work_.Finish();
    WaitForTheWrites();
    AppendFileEnd(out_);
    file_.WriteLines(out_.text);
    return file_.Failure();
}

// A batch for records of `units`: one record longer than a batch (only when held) gets one of its own.
std::shared_ptr<Batch> BlockWriter::FreshBatch(std::size_t units) {
    if (units > kBatchUnits) return NewBatch(style_, units);
    if (holding_ && threads_ == 1) MakeBatchAhead();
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

std::shared_ptr<Batch> BlockWriter::NewBatch(const WosStyle::Style* style, std::size_t units) const {
    auto batch = std::make_shared<Batch>();
    batch->text.reserve(units);
    batch->encoder = codec_.NewEncoder();
    batch->style = style;
    return batch;
}

// Held batches are never filled again: each is fresh memory, which the
// system maps in as it is first written. The writing thread, idle while
// records are held, makes them and writes them once, so that the reading
// threads do not wait for that.
void BlockWriter::MakeBatchAhead() {
    writer_->Post([this] {
        std::shared_ptr<Batch> batch = NewBatch(nullptr);  // its style is given at Release()
        batch->text.resize(kBatchUnits);
        batch->text.clear();
        std::lock_guard lock(spareMutex_);
        spare_.push_back(std::move(batch));
    });
}

void BlockWriter::Build(std::shared_ptr<Batch> batch) {
    work_.Submit([batch] {
        BuildBlocks(*batch);
        return batch;
    });
}

// Every batch handed on is written: the file is the caller's.
void BlockWriter::WaitForTheWrites() {
    if (writer_) writer_->Drain();
}

// Hands a batch to the writing thread, in the records' order; on one thread it is written here.
void BlockWriter::Hand(std::shared_ptr<Batch> batch) {
    if (!writer_) {
        WriteBatch(*batch);
        return Recycle(std::move(batch));
    }
    writer_->Post([this, batch]() mutable {
        WriteBatch(*batch);
        Recycle(std::move(batch));
    });
}

void BlockWriter::Recycle(std::shared_ptr<Batch> batch) {
    if (!reuseBatches_) return batch.reset();  // freed here, not by the reading thread at the end
    batch->Clear();
    std::lock_guard lock(spareMutex_);
    spare_.push_back(std::move(batch));
}

// The blocks built, but those of the records left out, in one write; then
// the records still to be built, built here.
void BlockWriter::WriteBatch(Batch& batch) {
    file_.WriteLines(out_.text);  // the lines before the batch's
    std::size_t kept = 0, start = 0;
    long long inexact = batch.inexact, inexactStart = 0;
    for (std::size_t i = 0; i < batch.done; ++i) {
        const Batch::Stored& record = batch.records[i];
        const std::size_t size = record.bytesEnd - start;
        if (record.leftOut || record.tooLarge) {
            inexact -= record.inexactEnd - inexactStart;
            if (!record.leftOut) {
                file_.Write(std::string_view(batch.bytes).substr(0, kept));
                file_.Fail({ErrorCode::kRecordTooLarge, PathText(file_.Path()), std::to_string(record.number)});
            }
        } else {
            if (kept != start) std::memmove(batch.bytes.data() + kept, batch.bytes.data() + start, size);
            kept += size;
        }
        start = record.bytesEnd;
        inexactStart = record.inexactEnd;
    }
    if (kept != start) std::memmove(batch.bytes.data() + kept, batch.bytes.data() + start, batch.used - start);
    file_.Write(std::string_view(batch.bytes).substr(0, kept + batch.used - start));
    file_.AddInexact(inexact);
    for (std::size_t i = batch.done; i < batch.records.size(); ++i) {
        if (batch.records[i].leftOut) continue;
        batch.Load(i, loaded_);
        WriteBlock(loaded_);
    }
}

void BlockWriter::WriteBlock(const Record& record) {
    if (file_.Failed()) return;
    if (!AppendBlock(record, out_, scratch_, style_))
        file_.Fail({ErrorCode::kRecordTooLarge, PathText(file_.Path()), std::to_string(record.number)});
}

}  // namespace ruvuvov1::WosExport
