// Records of the text export: only the rows that received a value. The
// values live in large blocks that never move, so storing one is one copy,
// and Clear() keeps the blocks for the records after.
#pragma once

#include "ei/field_table.h"
#include "text/primitives.h"

#include <array>
#include <memory>
#include <vector>

namespace ruvuvov1 {

class RecordTable {
public:
    struct Row {
        long long ordinal = 0;
        std::array<TextView, kFieldCount> fields{};

        TextView Field(int index) const { return fields[static_cast<std::size_t>(index - 1)]; }
    };

    // A later value for the same cell replaces the earlier one.
    void Put(long long ordinal, int fieldIndex, TextView value);

    // The row of `ordinal`, or nullptr for a record without values.
    const Row* Find(long long ordinal) const;

    const std::vector<Row>& Rows() const { return rows_; }

    // Drops every row; the storage stays for the rows to come.
    void Clear();

private:
    Row& RowFor(long long ordinal);
    TextView Keep(TextView value);

    std::vector<Row> rows_;  // ascending ordinals
    using Block = std::unique_ptr<char16_t[]>;
    std::vector<Block> blocks_;   // of kBlockUnits each; blocks_[current_] is being filled
    std::vector<Block> large_;    // one for each value too large to share a block
    std::size_t current_ = 0, used_ = 0;
};

// One record's fields; the empty text for a field the record lacks.
struct RecordView {
    const RecordTable::Row* row = nullptr;
    TextView operator[](int fieldIndex) const { return row ? row->Field(fieldIndex) : TextView(); }
};

}  // namespace ruvuvov1
