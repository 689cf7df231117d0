// The records of one text export: only the rows that received a value, each
// holding its field values in one buffer.
#pragma once

#include "ei/field_table.h"
#include "text/primitives.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ruvuvov1 {

class RecordTable {
public:
    struct Row {
        long long ordinal = 0;
        Text chars;
        std::array<std::uint32_t, kFieldCount> start{};
        std::array<std::uint32_t, kFieldCount> length{};

        TextView Field(int index) const {
            auto i = static_cast<std::size_t>(index - 1);
            return TextView(chars).substr(start[i], length[i]);
        }
    };

    // A later value for the same cell replaces the earlier one.
    void Put(long long ordinal, int fieldIndex, TextView value);

    // The row of `ordinal`, or nullptr for a record without values.
    const Row* Find(long long ordinal) const;

    const std::vector<Row>& Rows() const { return rows_; }

private:
    Row& RowFor(long long ordinal);

    std::vector<Row> rows_;  // ascending ordinals
};

// One record's fields; the empty text for a field the record lacks.
struct RecordView {
    const RecordTable::Row* row = nullptr;
    TextView operator[](int fieldIndex) const { return row ? row->Field(fieldIndex) : TextView(); }
};

}  // namespace ruvuvov1
