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

void RecordTable::Put(long long ordinal, int fieldIndex, TextView value) {
    if (fieldIndex < 1 || fieldIndex > kFieldCount) return;
    Row& row = RowFor(ordinal);
    auto i = static_cast<std::size_t>(fieldIndex - 1);
    row.start[i] = static_cast<std::uint32_t>(row.chars.size());
    row.length[i] = static_cast<std::uint32_t>(value.size());
    row.chars.append(value);
}

const RecordTable::Row* RecordTable::Find(long long ordinal) const {
    auto at = std::lower_bound(rows_.begin(), rows_.end(), ordinal,
                               [](const Row& row, long long wanted) { return row.ordinal < wanted; });
    return (at != rows_.end() && at->ordinal == ordinal) ? &*at : nullptr;
}

}  // namespace ruvuvov1
