#include "ei/record_order.h"

#include <algorithm>

namespace ruvuvov1::EiExportReader {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

long long RecordOrder::Take(TextView accessionNumber, RecordForm form, bool repeatedField) {
    TextView accession = TrimSpaces(accessionNumber);
    if (!accession.empty() && !FirstOf(accession)) {
        ++duplicatesInFile_;
        return 0;
    }
    if (form == RecordForm::kCitation) ++outcome_.citationRecords;
    if (form == RecordForm::kAbstract) ++outcome_.abstractRecords;
    if (repeatedField) ++outcome_.repeatedFields;
    return ++outcome_.records;
}

bool RecordOrder::Take(Record& record) {
    long long number = Take(record[kAccessionNumber], record.form, record.repeatedField);
    if (number == 0) return false;
    record.number = number;
    return true;
}

void RecordOrder::EndFile(const std::filesystem::path& path) {
    if (duplicatesInFile_ > 0) outcome_.duplicates.push_back({path, duplicatesInFile_});
    duplicatesInFile_ = 0;
}

bool RecordOrder::InsertNumber(std::uint64_t value) {
    if (2 * (seenNumberCount_ + 1) > seenNumbers_.size()) {  // at most half full
        std::vector<std::uint64_t> old(std::max<std::size_t>(1024, seenNumbers_.size() * 2), 0);
        old.swap(seenNumbers_);
        seenNumberCount_ = 0;
        for (std::uint64_t kept : old)
            if (kept != 0) InsertNumber(kept);
    }
    const std::size_t mask = seenNumbers_.size() - 1;
    for (std::size_t i = (value * 0x9E3779B97F4A7C15ULL >> 20) & mask;; i = (i + 1) & mask) {
        if (seenNumbers_[i] == value) return false;
        if (seenNumbers_[i] == 0) {
            seenNumbers_[i] = value;
            ++seenNumberCount_;
            return true;
        }
    }
}

bool RecordOrder::FirstOf(TextView number) {
    constexpr std::size_t kMostDigits = 19;  // below 10^19, which 64 bits hold
    if (number.size() <= kMostDigits && number[0] != u'0' && std::all_of(number.begin(), number.end(), IsDigit)) {
        std::uint64_t value = 0;
        for (char16_t c : number) value = value * 10 + static_cast<std::uint64_t>(c - u'0');
        return InsertNumber(value);
    }
    return seenTexts_.emplace(number).second;
}

}  // namespace ruvuvov1::EiExportReader
