#include "export/held_batches.h"

#include "platform/ordered_work.h"


namespace ruvuvov1::WosExport {

void HeldBatches::Add(std::shared_ptr<Batch> batch) {
    {
        std::lock_guard lock(mutex_);
        batches_.push_back(std::move(batch));
    }
    changed_.notify_all();
}

void HeldBatches::Pair(WosMatching::Pairer& pairer, unsigned threads) {
    using Looks = std::vector<WosMatching::Pairer::Look>;
    // Any thread looks the records up; the looks are taken in the records' order.
    OrderedWork<Looks> looking(threads, [&](Looks& looks) {
        for (WosMatching::Pairer::Look& look : looks) pairer.Take(look);
    });
    for (std::size_t next = 0;; ++next) {
        Batch* batch = nullptr;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return closed_ || next < batches_.size(); });
            if (!wanted_ || next == batches_.size()) break;
            batch = batches_[next].get();
        }
        looking.Submit([&pairer, batch] {
            Looks looks;
            Record record;
            for (std::size_t i = 0; i < batch->records.size(); ++i) {
                if (batch->records[i].leftOut) continue;  // a repeated accession number
                batch->Load(i, record);
                looks.push_back(pairer.LookUp(record));
            }
            return looks;
        });
    }
    looking.Finish();
}

void HeldBatches::Close(bool wanted) {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        wanted_ = wanted;
    }
    changed_.notify_all();
}

std::vector<std::shared_ptr<Batch>> HeldBatches::Take(const WosMatching::Matching* matching, bool leaveOut,
                                                      long long& leftOut) {
    std::lock_guard lock(mutex_);
    if (matching && leaveOut)
        for (const std::shared_ptr<Batch>& batch : batches_)
            for (Batch::Stored& record : batch->records)
                if (matching->IsPaired(record.number)) {
                    record.leftOut = true;
                    ++leftOut;
                }
    return std::move(batches_);
}

}  // namespace ruvuvov1::WosExport
