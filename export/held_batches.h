// Beside Web of Science files the text export's batches are held until
// every record is read and paired, as the blocks are written in the forms
// the pairs teach: the records are read once. The pairing takes the batches
// as they fill, on another thread than the reading one.
#pragma once

#include "export/batches.h"
#include "pairing/wos_matching.h"
#include "platform/threads.h"

#include <memory>
#include <vector>

namespace ruvuvov1::WosExport {

class HeldBatches {
public:
    void Add(std::shared_ptr<Batch> batch);

    // Looks the held records up among `pairer`'s papers as their batches
    // come, on `threads` at once, until Close(); the pairer settles the pairs
    // once it has them all.
    void Pair(WosMatching::Pairer& pairer, unsigned threads);

    // No batch comes after these: the pairing ends once it has them all, or
    // at once where they are not `wanted`.
    void Close(bool wanted);

    // The held batches, in the records' order, to be built; the records
    // `matching` pairs marked left out where `leaveOut`, and counted in `leftOut`.
    std::vector<std::shared_ptr<Batch>> Take(const WosMatching::Matching* matching, bool leaveOut, long long& leftOut);

private:
    Mutex mutex_;
    Condition changed_;
    std::vector<std::shared_ptr<Batch>> batches_;
    bool closed_ = false, wanted_ = true;
};

}  // namespace ruvuvov1::WosExport
