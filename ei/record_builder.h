// The record reader's last stage: the field values of one record gathered
// and handed on, once complete, as a Record.
#pragma once

#include "ei/export_reader.h"
#include "text/text_arena.h"

#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ruvuvov1::EiExportReader {

// The labels of a run that the field table does not know, each a field of its own.
class UnknownLabels {
public:
    explicit UnknownLabels(std::vector<Text>& labels) : labels_(labels) {}

    int FieldOf(TextView label);
    // The labels are gone (as the vector was emptied): a new part's come from the start.
    void Clear() { ids_.clear(); }

private:
    // Looked up by the line's view of the label, without a copy of it.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(TextView label) const { return std::hash<TextView>{}(label); }
    };
    std::vector<Text>& labels_;
    std::unordered_map<Text, int, Hash, std::equal_to<>> ids_;
};

// Builds the records of a file (or a part of one) one at a time and hands
// each on once it is complete: at the next record's start, at the end of
// its file, or at the end of the run. The records are numbered within what
// it reads; their order in the run (ei/record_order.h) numbers them for good
// and leaves out repeated accession numbers.
class RecordBuilder {
public:
    RecordBuilder(const RecordSink& sink, Outcome& outcome);

    // A new file: its first field line starts a record even without a record start line.
    void StartFile(const std::filesystem::path& path, std::string name);
    void EndFile();
    void StartRecord();
    // The record being built came in this form (a Detailed record unless told).
    void SetForm(RecordForm form) { form_ = form; }
    // The file's records come in this download format (the plain text unless told).
    void SetFormat(DownloadFormat format) { format_ = format; }

    // A field line's value, without its spaces around it and with its
    // character references decoded. A field given twice in a record keeps
    // both values, the first as the record's own.
    // `mayHoldReferences`, `mayHoldBreaks`: false where the value is known
    // to hold no "&", no CR or LF.
    void Put(int field, TextView raw, bool mayHoldReferences = true, bool mayHoldBreaks = true);
    // A line that is no field: the rest of the value before it, after an LF
    // (a line break in a cell, a space in EI.txt). False where the record
    // has no value yet for it to go on.
    bool Continue(TextView raw, bool mayHoldReferences = true);
    // The field that a line which is no field would go on (Continue()), 0 for none.
    int OpenField() const {
        if (emptyField_ != 0) return emptyField_;
        return record_.values.empty() ? 0 : record_.values.back().field;
    }
    // A line that belongs to no record and no value, counted for the end message.
    void LeaveOut() { ++linesLeftOutInFile_; }
    // Whether the lines to come may hold line breaks other than CR and LF
    // (VT, FF, NEL, …): the reader notes where they are, not in which line.
    void SetOtherLineBreaks(bool may) { otherLineBreaks_ = may; }

    long long Delivered() const { return delivered_; }
    // A new part: its records are numbered from 1.
    void StartPart() { delivered_ = 0; }

    // The reader's line buffer: a value long enough is kept by taking the
    // buffer over rather than copied out of it.
    void WatchLineBuffer(Text* buffer) { lineBuffer_ = buffer; }
    // Whether it was taken (once): the caller carries on with what is left in a new one.
    bool TookLineBuffer() { return std::exchange(tookLineBuffer_, false); }
    // The buffers taken over by records already handed on; the caller reads none of them now.
    void ReleaseTaken() { arena_.ReleaseAdopted(); }
    // The record being built keeps its values out of the line buffer, which is about to change.
    void SettleLineBuffer();

private:
    bool InLineBuffer(TextView value) const;
    TextView LinesOfValues() const;
    bool Has(int field) const;
    // Where a field's first value is in the record's values, or -1.
    int& SlotOf(int field);
    void CloseOpenValue();
    TextView Keep(TextView value, bool holdsAmpersand);
    TextView Adopt(TextView value, bool holdsAmpersand);
    void Reset();
    void FillFromOtherLabels();
    void AddPaperKey();
    void Complete();

    const RecordSink& sink_;
    Outcome& outcome_;
    Record record_;
    TextArena arena_;
    long long delivered_ = 0;
    // Where the record's fields past the known ones are in its values, by
    // field, and which of them are set: found at once, however many.
    std::vector<int> unknownSlots_;
    std::vector<int> unknownSet_;
    // The value that lines which are no field go on: one buffer grown in
    // place, so that a value of many lines is copied once.
    Text openValue_;
    std::size_t openIndex_ = kNoValue;
    static constexpr std::size_t kNoValue = static_cast<std::size_t>(-1);
    bool repeated_ = false;  // the record has a field given twice
    int emptyField_ = 0;     // the field of the last field line, where its value was empty
    RecordForm form_ = RecordForm::kDetailed;
    DownloadFormat format_ = DownloadFormat::kPlainText;
    bool otherLineBreaks_ = false;
    std::filesystem::path path_;
    std::string name_;
    long long linesLeftOutInFile_ = 0;
    Text* lineBuffer_ = nullptr;
    bool tookLineBuffer_ = false;
    bool started_ = false;        // a record start line began the record being built
    bool fileHasRecord_ = false;  // the file being read has begun a record
};

}  // namespace ruvuvov1::EiExportReader
