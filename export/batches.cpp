#include "export/batches.h"

namespace ruvuvov1::WosExport {

Copy CopyOf(const Record& record) {
    std::size_t values = 0, outside = 0;
    for (const Record::Value& value : record.values) {
        values += value.text.size();
        if (!LiesWithin(record.lines, value.text)) outside += value.text.size();
    }
    if (!record.lines.empty() && record.lines.size() <= 2 * values) return {record.lines, record.lines.size() + outside};
    return {{}, values};
}

bool Batch::Add(const Record& record, const Copy& copy) {
    if (text.size() + copy.units > text.capacity()) return false;
    records.push_back({record.number, values.size(), record.values.size(), record.slot, record.mayHoldLineBreaks});
    const std::size_t lines = text.size();
    text.append(copy.lines);
    for (const Record::Value& value : record.values) {
        std::size_t at = text.size();
        if (LiesWithin(copy.lines, value.text)) at = lines + static_cast<std::size_t>(value.text.data() - copy.lines.data());
        else text.append(value.text);
        values.push_back({value.field, TextView(text).substr(at, value.text.size())});
    }
    return true;
}

void Batch::AddBuilt(const Record& record, std::uint64_t identity) {
    out.flush = [this](Text& lines) {
        encoder.EncodeInto(lines, bytes, used, &inexact);
        lines.clear();
    };
    const std::size_t usedBefore = used;
    const long long inexactBefore = inexact;
    bool written = AppendBlock(record, out, scratch, style);
    out.flush(out.text);
    if (!written) {
        used = usedBefore;
        inexact = inexactBefore;
    }
    Stored& stored = records.emplace_back(Stored{record.number, 0, 0, record.slot, record.mayHoldLineBreaks});
    stored.bytesEnd = used;
    stored.inexactEnd = inexact;
    stored.tooLarge = !written;
    stored.identity = identity;
    ++done;
}

void Batch::Load(std::size_t index, Record& record) const {
    const Stored& stored = records[index];
    record.number = stored.number;
    record.file = file;
    record.slot = stored.slot;
    record.mayHoldLineBreaks = stored.mayHoldLineBreaks;
    auto first = values.begin() + static_cast<std::ptrdiff_t>(stored.firstValue);
    record.values.assign(first, first + static_cast<std::ptrdiff_t>(stored.valueCount));
}

void Batch::Clear() {
    file.clear();
    text.clear();
    values.clear();
    records.clear();
    used = 0;
    done = 0;
    numbered = 0;
    inexact = 0;
}

bool AppendBlock(const Record& record, OutputLines& out, BlockScratch& scratch, const WosStyle::Style* style) {
    if (!AppendRecordBlock(record, out, scratch, style)) return false;
    out.Add(u"");
    return true;
}

void BuildBlocks(Batch& batch) {
    bool full = false;
    OutputLines& out = batch.out;
    out.text.clear();
    out.flush = [&](Text& text) {
        full = full || batch.used >= kBatchBytes;
        if (!full) batch.encoder.EncodeInto(text, batch.bytes, batch.used, &batch.inexact);
        text.clear();
    };
    Record& record = batch.loaded;
    for (std::size_t i = batch.done; i < batch.records.size(); ++i) {
        Batch::Stored& stored = batch.records[i];
        if (!stored.leftOut) {
            batch.Load(i, record);
            std::size_t used = batch.used;
            long long inexact = batch.inexact;
            bool written = AppendBlock(record, out, batch.scratch, batch.style);
            out.flush(out.text);
            if (!written || full) {
                batch.used = used;
                batch.inexact = inexact;
                return;
            }
        }
        stored.bytesEnd = batch.used;
        stored.inexactEnd = batch.inexact;
        ++batch.done;
    }
}

}  // namespace ruvuvov1::WosExport
