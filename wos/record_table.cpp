#include "wos/record_table.h"

#include <algorithm>

namespace ruvuvov1 {

RecordTable::Row& RecordTable::RowFor(long long ordinal) {
    // The reader delivers ordinals in rising order, so this is nearly always the last row.
    if (!rows_.empty() && rows_.back().ordinal == ordinal) return rows_.back();
    if (rows_.empty() || rows_.back().ordinal < ordinal) {
        rows_.emplace_back().ordinal = ordinal;
        return rows_.back();
    }
    auto at = std::lower_bound(rows_.begin(), rows_.end(), ordinal,
                               [](const Row& row, long long wanted) { return row.ordinal < wanted; });
    if (at == rows_.end() || at->ordinal != ordinal) {
        at = rows_.insert(at, Row{});
        at->ordinal = ordinal;
    }
    return *at;
}

TextView RecordTable::Keep(TextView value) {
    constexpr std::size_t kBlockUnits = 1 << 20;
    if (value.empty()) return {};
    if (value.size() > kBlockUnits / 4) {  // a value of its own size, leaving the current block open
        auto own = std::make_unique_for_overwrite<char16_t[]>(value.size());
        std::copy(value.begin(), value.end(), own.get());
        TextView kept(own.get(), value.size());
        blocks_.insert(blocks_.empty() ? blocks_.end() : blocks_.end() - 1, std::move(own));
        return kept;
    }
    if (value.size() > blockSize_ - blockUsed_) {
        blockSize_ = kBlockUnits;
        blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(blockSize_));
        blockUsed_ = 0;
    }
    char16_t* at = blocks_.back().get() + blockUsed_;
    std::copy(value.begin(), value.end(), at);
    blockUsed_ += value.size();
    return TextView(at, value.size());
}

void RecordTable::Put(long long ordinal, int fieldIndex, TextView value) {
    if (fieldIndex < 1 || fieldIndex > kFieldCount) return;
    TextView kept = Keep(value);
    RowFor(ordinal).fields[static_cast<std::size_t>(fieldIndex - 1)] = kept;
}

const RecordTable::Row* RecordTable::Find(long long ordinal) const {
    auto at = std::lower_bound(rows_.begin(), rows_.end(), ordinal,
                               [](const Row& row, long long wanted) { return row.ordinal < wanted; });
    return (at != rows_.end() && at->ordinal == ordinal) ? &*at : nullptr;
}

}  // namespace ruvuvov1
