#include "export/held_batches.h"

#include "platform/ordered_work.h"

#include <deque>

namespace ruvuvov1::WosExport {

void HeldBatches::Add(std::shared_ptr<Batch> batch) {
    {
        std::lock_guard lock(mutex_);
        batches_.push_back(std::move(batch));
    }
    changed_.notify_all();
}

long long HeldBatches::Pair(WosMatching::Pairer& pairer, bool leaveOut, unsigned threads) {
    using Looks = std::vector<WosMatching::Pairer::Look>;
    long long leftOut = 0;
    std::deque<Batch*> looked;  // in the order they are taken
    // Any thread looks the records up; the looks are taken in the records' order.
    OrderedWork<Looks> looking(threads, [&](Looks& looks) {
        Batch& batch = *looked.front();
        looked.pop_front();
        for (std::size_t i = 0; i < looks.size(); ++i) {
            bool paired = looks[i].found.paper >= 0;
            pairer.Take(looks[i]);
            if (paired && leaveOut) {
                batch.records[i].leftOut = true;
                ++leftOut;
            }
        }
    });
    for (std::size_t next = 0;; ++next) {
        Batch* batch = nullptr;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return closed_ || next < batches_.size(); });
            if (!wanted_ || next == batches_.size()) break;
            batch = batches_[next].get();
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
    return leftOut;
}

void HeldBatches::Close(bool wanted) {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        wanted_ = wanted;
    }
    changed_.notify_all();
}

std::vector<std::shared_ptr<Batch>> HeldBatches::Take() {
    std::lock_guard lock(mutex_);
    return std::move(batches_);
}

}  // namespace ruvuvov1::WosExport
