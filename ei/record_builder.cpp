#include "ei/record_builder.h"

#include "ei/entities.h"
#include "ei/record_key.h"
#include "text/scan.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace ruvuvov1::EiExportReader {

namespace fs = std::filesystem;

namespace {

bool IsLayoutSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// A value without the spaces, tabs and line breaks around it, of any kind
// (a vertical tab, a no-break space), which EI.txt would write as spaces.
TextView WithoutSpaces(TextView value) {
    auto around = [](char16_t c) { return IsLayoutSpace(c) || scan::IsBreakOrOtherSpace(c); };
    std::size_t first = 0, last = value.size();
    while (first < last && around(value[first])) ++first;
    while (last > first && around(value[last - 1])) --last;
    return value.substr(first, last - first);
}

// A corresponding author's names with their e-mail addresses, written over
// several lines and indented with tabs in the older download form: each run
// of such spaces one space, so that the names read as the authors' names.
Text SpacedOnOneLine(TextView value) {
    Text out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
        if (!IsLayoutSpace(value[i])) {
            out += value[i++];
            continue;
        }
        std::size_t end = i;
        bool layout = false;
        for (; end < value.size() && IsLayoutSpace(value[end]); ++end) layout = layout || value[end] != u' ';
        if (layout) out += u' ';
        else out.append(value.substr(i, end - i));
        i = end;
    }
    return out;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The year of an Inspec publication date ("Jan.-Feb. 2017", "15 Oct. 2019",
// "2021"): its first run of exactly four digits.
TextView YearOf(TextView date) {
    for (std::size_t i = 0; i < date.size();) {
        if (!IsDigit(date[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < date.size() && IsDigit(date[end])) ++end;
        if (end - i == 4) return date.substr(i, 4);
        i = end;
    }
    return {};
}

}  // namespace

int UnknownLabels::FieldOf(TextView label) {
    auto found = ids_.find(label);
    if (found != ids_.end()) return found->second;
    int field = kFirstUnknownField + static_cast<int>(labels_.size());
    labels_.emplace_back(label);
    ids_.emplace(labels_.back(), field);
    return field;
}

RecordBuilder::RecordBuilder(const RecordSink& sink, Outcome& outcome) : sink_(sink), outcome_(outcome) { Reset(); }

// A new file: its first field line starts a record even without a record start line.
void RecordBuilder::StartFile(const fs::path& path, std::string name) {
    Complete();
    path_ = path;
    name_ = std::move(name);
    fileHasRecord_ = false;
    format_ = DownloadFormat::kPlainText;
}

void RecordBuilder::EndFile() {
    Complete();
    arena_.ReleaseAdopted();
    if (linesLeftOutInFile_ > 0) outcome_.linesLeftOut.push_back({path_, linesLeftOutInFile_});
    linesLeftOutInFile_ = 0;
}

void RecordBuilder::StartRecord() {
    Complete();
    started_ = true;
    fileHasRecord_ = true;
}

void RecordBuilder::Put(int field, TextView raw, bool mayHoldReferences, bool mayHoldBreaks) {
    // A file's lines before its first record start are a record of their
    // own (a download of a single record), and so is a second accession
    // number (records joined without their start lines).
    if (!fileHasRecord_ || (field == kAccessionNumber && Has(kAccessionNumber))) StartRecord();
    CloseOpenValue();
    TextView value = WithoutSpaces(raw);
    // «Abstract:» alone on its line: the service put the value on the next one.
    emptyField_ = value.empty() ? field : 0;
    if (value.empty()) return;
    bool references = mayHoldReferences && MayHoldEntities(value);
    TextView kept = Keep(value, references);
    if (field == kCorrespondingAuthor && scan::FindAny(kept, u'\t', u'\r', u'\n') != TextView::npos)
        kept = arena_.Keep(SpacedOnOneLine(kept));
    // A reference may stand for a line break, too.
    if (mayHoldBreaks || otherLineBreaks_ || (references && scan::FindBreakOrOtherSpace(kept) != TextView::npos))
        record_.mayHoldLineBreaks = true;
    int& slot = SlotOf(field);
    if (slot >= 0) repeated_ = true;
    else slot = static_cast<int>(record_.values.size());
    record_.values.push_back({field, kept});
}

bool RecordBuilder::Continue(TextView raw, bool mayHoldReferences) {
    TextView line = WithoutSpaces(raw);
    if (emptyField_ != 0) {
        if (!line.empty()) Put(emptyField_, line, mayHoldReferences);
        return true;
    }
    if (record_.values.empty()) return false;
    if (line.empty()) return true;
    if (openIndex_ != record_.values.size() - 1) {
        CloseOpenValue();
        openIndex_ = record_.values.size() - 1;
        openValue_.assign(record_.values.back().text);
    }
    openValue_ += u'\n';  // as a cell holds a line break, and one space in EI.txt
    if (mayHoldReferences && MayHoldEntities(line)) openValue_ += DecodeEntities(line);
    else openValue_.append(line);
    Record::Value& value = record_.values.back();
    value.text = value.field == kCorrespondingAuthor ? arena_.Keep(SpacedOnOneLine(openValue_)) : TextView(openValue_);
    record_.mayHoldLineBreaks = true;
    return true;
}

// The value that lines went on is kept like any other, before another comes.
void RecordBuilder::CloseOpenValue() {
    if (openIndex_ == kNoValue) return;
    Record::Value& value = record_.values[openIndex_];
    if (value.field != kCorrespondingAuthor) value.text = arena_.Keep(openValue_);
    openValue_.clear();
    openIndex_ = kNoValue;
}

// The record being built keeps its values out of the line buffer, which is about to change.
void RecordBuilder::SettleLineBuffer() {
    for (Record::Value& value : record_.values)
        if (InLineBuffer(value.text)) value.text = arena_.Keep(value.text);
}

bool RecordBuilder::InLineBuffer(TextView value) const {
    return lineBuffer_ && LiesWithin(*lineBuffer_, value);
}

TextView RecordBuilder::LinesOfValues() const {
    std::less<const char16_t*> before;
    const char16_t *first = nullptr, *end = nullptr;
    for (const Record::Value& value : record_.values) {
        if (!InLineBuffer(value.text)) continue;
        const char16_t* valueEnd = value.text.data() + value.text.size();
        if (!first || before(value.text.data(), first)) first = value.text.data();
        if (!end || before(end, valueEnd)) end = valueEnd;
    }
    return first ? TextView(first, static_cast<std::size_t>(end - first)) : TextView();
}

bool RecordBuilder::Has(int field) const {
    if (field < kKnownFieldEnd) return record_.slot[static_cast<std::size_t>(field)] >= 0;
    auto unknown = static_cast<std::size_t>(field - kFirstUnknownField);
    return unknown < unknownSlots_.size() && unknownSlots_[unknown] >= 0;
}

int& RecordBuilder::SlotOf(int field) {
    if (field < kKnownFieldEnd) return record_.slot[static_cast<std::size_t>(field)];
    auto unknown = static_cast<std::size_t>(field - kFirstUnknownField);
    if (unknown >= unknownSlots_.size()) unknownSlots_.resize(unknown + 1, -1);
    if (unknownSlots_[unknown] < 0) unknownSet_.push_back(static_cast<int>(unknown));
    return unknownSlots_[unknown];
}

TextView RecordBuilder::Keep(TextView value, bool holdsAmpersand) {
    if (TextView adopted = Adopt(value, holdsAmpersand); !adopted.empty()) return adopted;
    // A value in the line buffer stays there until the buffer changes.
    if (!holdsAmpersand) return InLineBuffer(value) ? value : arena_.Keep(value);
    char16_t* room = arena_.Allocate(value.size());
    if (std::optional<std::size_t> size = DecodeEntitiesInto(value, room)) {
        arena_.Shrink(room, *size);
        return TextView(room, *size);
    }
    arena_.Shrink(room, 0);
    return arena_.Keep(DecodeEntities(value));
}

// A value of millions of units in the line buffer is kept in it: the
// buffer goes to the arena as it is, decoded in place.
TextView RecordBuilder::Adopt(TextView value, bool holdsAmpersand) {
    constexpr std::size_t kAdoptUnits = 1 << 22;
    if (value.size() < kAdoptUnits || !InLineBuffer(value)) return {};
    auto* at = const_cast<char16_t*>(value.data());
    std::size_t size = value.size();
    if (holdsAmpersand) {
        std::optional<std::size_t> decoded = DecodeEntitiesInPlace(at, size);
        if (!decoded) return {};
        size = *decoded;
    }
    arena_.Adopt(std::move(*lineBuffer_));
    lineBuffer_->clear();
    tookLineBuffer_ = true;
    return TextView(at, size);
}

void RecordBuilder::Reset() {
    record_.values.clear();
    record_.slot.fill(-1);
    for (int unknown : unknownSet_) unknownSlots_[static_cast<std::size_t>(unknown)] = -1;
    unknownSet_.clear();
    openValue_.clear();
    openIndex_ = kNoValue;
    repeated_ = false;
    emptyField_ = 0;
    form_ = RecordForm::kDetailed;
    record_.mayHoldLineBreaks = false;
    arena_.Clear();
    started_ = false;
}

// Another database's label fills the Compendex field a record lacks;
// an Inspec publication date gives the publication year.
void RecordBuilder::FillFromOtherLabels() {
    for (std::size_t i = 0; i < record_.values.size(); ++i) {
        Record::Value& value = record_.values[i];
        if (value.field >= kKnownFieldEnd) continue;
        std::optional<Field> standsFor = EiFieldTable[static_cast<std::size_t>(value.field - 1)].standsFor;
        if (!standsFor || Has(*standsFor)) continue;
        // Each value of the field goes, the first one as the field's own.
        const int from = value.field;
        record_.slot[static_cast<std::size_t>(from)] = -1;
        record_.slot[static_cast<std::size_t>(*standsFor)] = static_cast<int>(i);
        for (std::size_t k = i; k < record_.values.size(); ++k)
            if (record_.values[k].field == from) record_.values[k].field = *standsFor;
    }
    if (!Has(kPublicationYear))
        if (TextView year = YearOf(record_[kPublicationDate]); !year.empty()) {
            record_.values.push_back({kPublicationYear, year});
            record_.slot[kPublicationYear] = static_cast<int>(record_.values.size() - 1);
        }
}

void RecordBuilder::AddPaperKey() {
    TextView key = arena_.Keep(PaperKeyOf(record_));
    int& slot = record_.slot[kAccessionNumber];
    if (slot >= 0) {  // an accession number of spaces alone
        record_.values[static_cast<std::size_t>(slot)].text = key;
        return;
    }
    slot = static_cast<int>(record_.values.size());
    record_.values.push_back({kAccessionNumber, key});
}

void RecordBuilder::Complete() {
    if (record_.values.empty()) {
        if (started_) ++outcome_.emptyRecords;
        Reset();
        return;
    }
    CloseOpenValue();
    FillFromOtherLabels();
    // The forms without an accession number give each record its paper's
    // key in its place: the same paper in two of their files is one.
    if (form_ != RecordForm::kDetailed && TrimSpaces(record_[kAccessionNumber]).empty()) AddPaperKey();
    record_.number = ++delivered_;
    record_.form = form_;
    record_.format = format_;
    record_.repeatedField = repeated_;
    record_.file = name_;
    record_.lines = LinesOfValues();
    sink_(record_);
    Reset();
}

}  // namespace ruvuvov1::EiExportReader
