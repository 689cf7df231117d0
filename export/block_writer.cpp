#include "export/block_writer.h"

#include "platform/path_text.h"
#include "wos/file_frame.h"

namespace ruvuvov1::WosExport {

BlockWriter::BlockWriter(const AnsiCodec& codec, const Folder& folder, unsigned threads,
                         const WosMatching::Matching* paired, const WosStyle::Style* style, Batches batches)
    : codec_(codec), threads_(threads), paired_(paired), style_(style), holding_(batches == Batches::kHeld),
      file_(codec, folder), work_(threads, [this](std::shared_ptr<Batch>& batch) { Hand(std::move(batch)); }) {
    // Held records are copied even on one thread, and so built and written as batches.
    if (threads > 1 || holding_) writer_.emplace();
    if (holding_)
        for (int i = 0; i < kBatchesMadeAhead; ++i) MakeBatchAhead();
    out_.flush = [this](Text& text) { file_.WriteLines(text); };
    AppendFileHeader(out_, codec.Name() == "UTF-8");
}

void BlockWriter::Put(const Record& record) {
    if (file_.Failed()) return;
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

void BlockWriter::PairAsHeld(WosMatching::Pairer& pairer) { held_.Pair(pairer, threads_); }

void BlockWriter::StopHolding(bool wanted) {
    SubmitBatch();
    held_.Close(wanted);
}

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
    WaitForTheWrites();
    AppendFileEnd(out_);
    file_.WriteLines(out_.text);
    return file_.Failure();
}

// The name of a record's file, kept for as long as its batch.
std::string_view BlockWriter::FileName(std::string_view file) {
    if (files_.empty() || files_.back() != file) files_.emplace_back(file);
    return files_.back();
}

// A batch for records of `units`: one record longer than a batch (only when held) gets one of its own.
std::shared_ptr<Batch> BlockWriter::FreshBatch(std::size_t units) {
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
// thread does not wait for that.
void BlockWriter::MakeBatchAhead() {
    writer_->Post([this] {
        std::shared_ptr<Batch> batch = NewBatch(nullptr);  // its style is given at Release()
        batch->text.resize(kBatchUnits);
        batch->text.clear();
        std::lock_guard lock(spareMutex_);
        spare_.push_back(std::move(batch));
    });
}

void BlockWriter::SubmitBatch() {
    if (!batch_) return;
    if (holding_) return held_.Add(std::move(batch_));
    Build(std::move(batch_));
}

void BlockWriter::Build(std::shared_ptr<Batch> batch) {
    work_.Submit([batch] {
        BuildBlocks(*batch);
        return batch;
    });
}

// Every batch built and written: the file is the reading thread's again.
void BlockWriter::WaitForTheWrites() {
    SubmitBatch();
    work_.Finish();
    if (writer_) writer_->Drain();
}

// Hands a built batch to the writing thread, in the records' order.
// Batches exist only where there are threads to build them, and so a writing thread.
void BlockWriter::Hand(std::shared_ptr<Batch> batch) {
    writer_->Post([this, batch]() mutable {
        WriteBatch(*batch);
        if (!reuseBatches_) return batch.reset();  // freed here, not by the reading thread at the end
        batch->Clear();
        std::lock_guard lock(spareMutex_);
        spare_.push_back(batch);
    });
}

void BlockWriter::WriteBatch(Batch& batch) {
    file_.WriteLines(out_.text);  // the lines before the batch's
    file_.Write(std::string_view(batch.bytes).substr(0, batch.used));
    file_.AddInexact(batch.inexact);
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
