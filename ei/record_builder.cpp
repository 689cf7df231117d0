#include "ei/record_builder.h"

#include "ei/entities.h"
#include "text/scan.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace ruvuvov1::EiExportReader {

namespace fs = std::filesystem;

namespace {

TextView WithoutTrailingSpaces(TextView value) {
    std::size_t end = value.find_last_not_of(u' ');
    return end == TextView::npos ? TextView() : value.substr(0, end + 1);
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

// An accession number as a key: its digits where it is all digits (EI's
// are), else a hash of its text, marked by the top bit.
std::uint64_t AccessionKey(TextView number) {
    if (number.size() <= 18 && std::all_of(number.begin(), number.end(), IsDigit)) {
        std::uint64_t key = 0;
        for (char16_t c : number) key = key * 10 + static_cast<std::uint64_t>(c - u'0');
        return key;
    }
    return std::hash<TextView>{}(number) | (std::uint64_t{1} << 63);
}

}  // namespace

int UnknownLabels::FieldOf(TextView label) {
    auto found = ids_.find(Text(label));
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
    duplicatesInFile_ = 0;
}

void RecordBuilder::EndFile() {
    Complete();
    arena_.ReleaseAdopted();
    if (duplicatesInFile_ > 0) outcome_.duplicates.push_back({path_, duplicatesInFile_});
}

void RecordBuilder::StartRecord() {
    Complete();
    started_ = true;
    fileHasRecord_ = true;
}

// A field line's value: taken once per record, without its trailing
// spaces and with its character references decoded.
// `mayHoldReferences`, `mayHoldBreaks`: false where the value is known
// to hold no "&", no CR or LF.
void RecordBuilder::Put(int field, TextView raw, bool mayHoldReferences, bool mayHoldBreaks) {
    // A file's lines before its first record start are a record of their
    // own (a download of a single record), and so is a second accession
    // number (records joined without their start lines).
    if (!fileHasRecord_ || (field == kAccessionNumber && Has(kAccessionNumber))) StartRecord();
    if (Has(field)) return;
    TextView value = WithoutTrailingSpaces(raw);
    if (value.empty()) return;
    bool references = mayHoldReferences && MayHoldEntities(value);
    TextView kept = Keep(value, references);
    // A reference may stand for a line break, too.
    if (mayHoldBreaks || (references && scan::FindEither(kept, u'\r', u'\n') != TextView::npos))
        record_.mayHoldLineBreaks = true;
    record_.values.push_back({field, kept});
    if (field < kKnownFieldEnd) record_.slot[static_cast<std::size_t>(field)] = static_cast<int>(record_.values.size() - 1);
}

// The record being built keeps its values out of the line buffer, which is about to change.
void RecordBuilder::SettleLineBuffer() {
    for (Record::Value& value : record_.values)
        if (InLineBuffer(value.text)) value.text = arena_.Keep(value.text);
}

bool RecordBuilder::InLineBuffer(TextView value) const {
    if (!lineBuffer_ || lineBuffer_->empty() || value.empty()) return false;
    std::less_equal<const char16_t*> notAfter;
    return notAfter(lineBuffer_->data(), value.data()) &&
           notAfter(value.data() + value.size(), lineBuffer_->data() + lineBuffer_->size());
}

bool RecordBuilder::Has(int field) const {
    if (field < kKnownFieldEnd) return record_.slot[static_cast<std::size_t>(field)] >= 0;
    return std::any_of(record_.values.begin(), record_.values.end(),
                       [field](const Record::Value& v) { return v.field == field; });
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
        record_.slot[static_cast<std::size_t>(value.field)] = -1;
        value.field = *standsFor;
        record_.slot[static_cast<std::size_t>(value.field)] = static_cast<int>(i);
    }
    if (!Has(kPublicationYear))
        if (TextView year = YearOf(record_[kPublicationDate]); !year.empty()) {
            record_.values.push_back({kPublicationYear, year});
            record_.slot[kPublicationYear] = static_cast<int>(record_.values.size() - 1);
        }
}

void RecordBuilder::Complete() {
    if (record_.values.empty()) {
        if (started_) ++outcome_.emptyRecords;
        Reset();
        return;
    }
    FillFromOtherLabels();
    TextView accession = TrimSpaces(record_[kAccessionNumber]);
    if (!accession.empty() && !seen_.insert(AccessionKey(accession)).second) {
        ++duplicatesInFile_;
        Reset();
        return;
    }
    record_.number = ++outcome_.records;
    record_.file = name_;
    sink_(record_);
    Reset();
}

}  // namespace ruvuvov1::EiExportReader
