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
#include <cstdint>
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

// The records of a batch: their blocks built as they came, or the records
// copied out of the reader's buffers, to be built later. All come from one
// part of the reading, and so from one file. A batch is used again once
// written, so that its buffers are made only a few times.
struct Batch {
    struct Stored {
        long long number;
        std::size_t firstValue, valueCount;  // of a copied record
        std::array<int, kKnownFieldEnd> slot;
        bool mayHoldLineBreaks;
        // A repeated accession number, or a paper of the Web of Science files.
        bool leftOut = false;
        // Once its block is built: where it ends in `bytes`, and the
        // characters the code page could not hold up to there.
        std::size_t bytesEnd = 0;
        long long inexactEnd = 0;
        bool tooLarge = false;        // its block could not be written
        std::uint64_t identity = 0;   // for the pairs of an earlier reading (WosMatching::IdentityOf)
    };
    std::string file;                  // the records' file
    Text text;                         // the copied values' text; reserved whole, so the views stay put
    std::vector<Record::Value> values; // viewing `text`
    std::vector<Stored> records;
    AnsiCodec::Encoder encoder;
    const WosStyle::Style* style = nullptr;  // the WOS files' forms, where the folder has any
    std::string bytes;                 // [0, used): the blocks of the first `done` records; room beyond
    std::size_t used = 0;
    std::size_t done = 0;              // the records whose blocks are built, the first ones
    std::size_t numbered = 0;          // the records numbered in the run, the first ones
    long long inexact = 0;
    // The worker's room, used again with the batch: a record loaded from
    // it, and what building its block needs.
    Record loaded;
    BlockScratch scratch;
    OutputLines out;

    // `copy` is the record's CopyOf(): false where the text has no room for it.
    bool Add(const Record& record, const Copy& copy);
    // Builds the record's block at once, in `style`, after the blocks built before it.
    void AddBuilt(const Record& record, std::uint64_t identity);
    bool HasCopies() const { return done < records.size(); }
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
