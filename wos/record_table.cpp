/*
 * Stores field values by record ordinal: Put copies the text into storage the table owns and
 * points the record's cell at the copy, and Find looks the row up by binary search. Both need the
 * ascending order that RowFor keeps. Clear ends the use of every view handed out, since later
 * values overwrite the shared blocks.
 */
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
    // A late ordinal goes in at its sorted place: with rows 3 and 7, 5 lands before 7.
    auto at = std::lower_bound(rows_.begin(), rows_.end(), ordinal,
                               [](const Row& row, long long wanted) { return row.ordinal < wanted; });
    if (at == rows_.end() || at->ordinal != ordinal) {
        at = rows_.insert(at, Row{});
        at->ordinal = ordinal;
    }
    return *at;
}

namespace {

constexpr std::size_t kBlockUnits = 1 << 20;

}  // namespace

TextView RecordTable::Keep(TextView value) {
    if (value.empty()) return {};
    // With larger values kept apart, moving to a new block leaves fewer than 262,144 units unused
    // in the old one.
    if (value.size() > kBlockUnits / 4) {
        large_.push_back(std::make_unique_for_overwrite<char16_t[]>(value.size()));
        std::copy(value.begin(), value.end(), large_.back().get());
        return TextView(large_.back().get(), value.size());
    }
    if (blocks_.empty() || value.size() > kBlockUnits - used_) {
        if (!blocks_.empty()) ++current_;
        // After Clear() the next block may already exist, and is then refilled.
        if (current_ == blocks_.size()) blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(kBlockUnits));
        used_ = 0;
    }
    char16_t* at = blocks_[current_].get() + used_;
    std::copy(value.begin(), value.end(), at);
    used_ += value.size();
    return TextView(at, value.size());
}

void RecordTable::Clear() {
    rows_.clear();
    large_.clear();
    current_ = 0;
    used_ = 0;
}

void RecordTable::Put(long long ordinal, int fieldIndex, TextView value) {
    if (fieldIndex < 1 || fieldIndex > kFieldCount) return;
    // Replaced text stays in storage until Clear().
    TextView kept = Keep(value);
    RowFor(ordinal).fields[static_cast<std::size_t>(fieldIndex - 1)] = kept;
}

const RecordTable::Row* RecordTable::Find(long long ordinal) const {
    auto at = std::lower_bound(rows_.begin(), rows_.end(), ordinal,
                               [](const Row& row, long long wanted) { return row.ordinal < wanted; });
    // The pointer holds only until a row is added or the table cleared.
    return (at != rows_.end() && at->ordinal == ordinal) ? &*at : nullptr;
}

}  // namespace ruvuvov1
