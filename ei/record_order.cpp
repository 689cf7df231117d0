#include "ei/record_order.h"

#include <algorithm>

namespace ruvuvov1::EiExportReader {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

long long RecordOrder::Take(TextView accessionNumber, RecordForm form, DownloadFormat format, bool repeatedField) {
    TextView accession = TrimSpaces(accessionNumber);
    if (!accession.empty()) {
        if (std::optional<DownloadFormat> first = FirstOf(accession, format)) {
            ++(*first == format ? duplicatesInFile_ : otherDownloadsInFile_);
            return 0;
        }
    }
    if (form == RecordForm::kCitation) ++outcome_.citationRecords;
    if (form == RecordForm::kAbstract) ++outcome_.abstractRecords;
    ++outcome_.downloads[static_cast<std::size_t>(format)][static_cast<std::size_t>(form)];
    if (repeatedField) ++outcome_.repeatedFields;
    return ++outcome_.records;
}

bool RecordOrder::Take(Record& record) {
    long long number = Take(record[kAccessionNumber], record.form, record.format, record.repeatedField);
    if (number == 0) return false;
    record.number = number;
    return true;
}

void RecordOrder::EndFile(const std::filesystem::path& path) {
    if (duplicatesInFile_ > 0) outcome_.duplicates.push_back({path, duplicatesInFile_});
    if (otherDownloadsInFile_ > 0) outcome_.inOtherDownloads.push_back({path, otherDownloadsInFile_});
    duplicatesInFile_ = otherDownloadsInFile_ = 0;
}

std::optional<DownloadFormat> RecordOrder::InsertNumber(std::uint64_t value, DownloadFormat format) {
    if (2 * (seenNumberCount_ + 1) > seenNumbers_.size()) {  // at most half full
        std::vector<std::uint64_t> old(std::max<std::size_t>(1024, seenNumbers_.size() * 2), 0);
        std::vector<DownloadFormat> oldFormats(old.size());
        old.swap(seenNumbers_);
        oldFormats.swap(seenFormats_);
        seenNumberCount_ = 0;
        for (std::size_t i = 0; i < old.size(); ++i)
            if (old[i] != 0) InsertNumber(old[i], oldFormats[i]);
    }
    const std::size_t mask = seenNumbers_.size() - 1;
    for (std::size_t i = (value * 0x9E3779B97F4A7C15ULL >> 20) & mask;; i = (i + 1) & mask) {
        if (seenNumbers_[i] == value) return seenFormats_[i];
        if (seenNumbers_[i] == 0) {
            seenNumbers_[i] = value;
            seenFormats_[i] = format;
            ++seenNumberCount_;
            return std::nullopt;
        }
    }
}

std::optional<DownloadFormat> RecordOrder::FirstOf(TextView number, DownloadFormat format) {
    constexpr std::size_t kMostDigits = 19;  // below 10^19, which 64 bits hold
    if (number.size() <= kMostDigits && number[0] != u'0' && std::all_of(number.begin(), number.end(), IsDigit)) {
        std::uint64_t value = 0;
        for (char16_t c : number) value = value * 10 + static_cast<std::uint64_t>(c - u'0');
        return InsertNumber(value, format);
    }
    auto [at, fresh] = seenTexts_.emplace(number, format);
    if (fresh) return std::nullopt;
    return at->second;
}

}  // namespace ruvuvov1::EiExportReader
