// The records of the text export in batches: copied out of the reader's
// buffers as they come, their blocks built and encoded on a worker thread,
// and written in the order the records came, so that EI.txt is what one
// thread writes.
#pragma once

#include "ei/record.h"
#include "text/ansi_codec.h"
#include "text/primitives.h"
#include "wos/output_lines.h"
#include "wos/record_block.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ruvuvov1::WosStyle {
struct Style;
}

namespace ruvuvov1::WosExport {

// A batch holds about as much as the reader decodes at a time: each batch
// wakes a builder and the writer, and a wake costs more than the copy
// saves where waking a core is dear (under Wine, in a virtual machine).
inline constexpr std::size_t kBatchUnits = 1 << 19;
// A batch's encoded blocks stop growing here (only linked affiliations
// make a block much longer than its record): the batch's other records
// are written by the writing thread, their lines handed on as they grow.
inline constexpr std::size_t kBatchBytes = 1 << 22;

// What a batch copies of a record: the stretch of the reader's lines that
// holds its values, in one piece, where the labels between them do not make
// it much longer than they are; each value outside it on its own.
struct Copy {
    TextView lines;
    std::size_t units = 0;  // copied in all
};
Copy CopyOf(const Record& record);

// The records of a batch, copied out of the reader's buffers. A batch is
// used again once written, so that its buffers are made only a few times.
struct Batch {
    struct Stored {
        long long number;
        std::string_view file;  // in the writer's names of files, which outlive the reading
        std::size_t firstValue, valueCount;
        std::array<int, kKnownFieldEnd> slot;
        bool mayHoldLineBreaks;
        bool leftOut = false;  // a paper of the Web of Science files, found once all records were read
    };
    Text text;                         // the values' text; reserved whole, so the views stay put
    std::vector<Record::Value> values; // viewing `text`
    std::vector<Stored> records;
    AnsiCodec::Encoder encoder;
    const WosStyle::Style* style = nullptr;  // the WOS files' forms, where the folder has any
    std::string bytes;                 // [0, used): the blocks of the first `done` records; room beyond
    std::size_t used = 0;
    std::size_t done = 0;
    long long inexact = 0;
    // The worker's room, used again with the batch: a record loaded from
    // it, and what building its block needs.
    Record loaded;
    BlockScratch scratch;
    OutputLines out;

    // `copy` is the record's CopyOf().
    void Add(const Record& record, std::string_view file, const Copy& copy);
    // The record at `index` in `record`, whose buffers are used again.
    void Load(std::size_t index, Record& record) const;
    void Clear();
};

// One record's block and the empty line after it; false where it cannot be written.
bool AppendBlock(const Record& record, OutputLines& out, BlockScratch& scratch, const WosStyle::Style* style);

// Builds the batch's blocks until its bytes are full or a record cannot be
// written; what is left is the writing thread's.
void BuildBlocks(Batch& batch);

}  // namespace ruvuvov1::WosExport
