#include "wos/record_table.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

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

namespace {

constexpr std::size_t kBlockUnits = 1 << 20;
constexpr std::size_t kBlockBytes = kBlockUnits * sizeof(char16_t);

// A block of 2 MiB on a 2 MiB boundary, so that the system may back it with
// one large page instead of 512 small ones, each a page fault.
char16_t* NewBlock() {
    void* block = std::aligned_alloc(kBlockBytes, kBlockBytes);
    if (!block) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(block, kBlockBytes, MADV_HUGEPAGE);
#endif
    return static_cast<char16_t*>(block);
}

}  // namespace

void RecordTable::BlockFree::operator()(char16_t* block) const { std::free(block); }

TextView RecordTable::Keep(TextView value) {
    if (value.empty()) return {};
    if (value.size() > kBlockUnits / 4) {
        large_.emplace_back(static_cast<char16_t*>(std::malloc(value.size() * sizeof(char16_t))));
        if (!large_.back()) throw std::bad_alloc();
        std::copy(value.begin(), value.end(), large_.back().get());
        return TextView(large_.back().get(), value.size());
    }
    if (blocks_.empty() || value.size() > kBlockUnits - used_) {
        if (!blocks_.empty()) ++current_;
        if (current_ == blocks_.size()) blocks_.emplace_back(NewBlock());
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
    TextView kept = Keep(value);
    RowFor(ordinal).fields[static_cast<std::size_t>(fieldIndex - 1)] = kept;
}

const RecordTable::Row* RecordTable::Find(long long ordinal) const {
    auto at = std::lower_bound(rows_.begin(), rows_.end(), ordinal,
                               [](const Row& row, long long wanted) { return row.ordinal < wanted; });
    return (at != rows_.end() && at->ordinal == ordinal) ? &*at : nullptr;
}

}  // namespace ruvuvov1
