// The records of a run in their order, over every file and every part of
// one that was read: each numbered as one reading thread numbers them, a
// record whose accession number an earlier record had left out and counted
// for its file, the forms that carry less counted.
#pragma once

#include "ei/export_reader.h"
#include "ei/record.h"
#include "text/primitives.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ruvuvov1::EiExportReader {

class RecordOrder {
public:
    explicit RecordOrder(Outcome& outcome) : outcome_(outcome) {}

    // The record's number in the run, or 0 where an earlier record had its
    // accession number (as written: «0012345» is not «12345»): counted as a
    // duplicate where that record came in the same download format, else as
    // the same paper in another download.
    long long Take(TextView accessionNumber, RecordForm form, DownloadFormat format, bool repeatedField);
    // The same for a record, numbered so; false for a duplicate.
    bool Take(Record& record);
    // A file's records are all taken: its duplicates are noted for it.
    void EndFile(const std::filesystem::path& path);

    long long Records() const { return outcome_.records; }

private:
    // Where the number was seen, the format it first came in; else none, and it is noted.
    std::optional<DownloadFormat> FirstOf(TextView accessionNumber, DownloadFormat format);
    std::optional<DownloadFormat> InsertNumber(std::uint64_t value, DownloadFormat format);

    Outcome& outcome_;
    // The accession numbers of the run, as written: those of digits alone
    // without a leading zero (EI's own) as their number, which stands for
    // exactly that text, the others as text.
    // The numbers in open addressing, 0 for a free slot (no such number is
    // 0), so that a record's number is kept without an allocation of its own.
    std::vector<std::uint64_t> seenNumbers_;
    std::vector<DownloadFormat> seenFormats_;  // of seenNumbers_, slot by slot
    std::size_t seenNumberCount_ = 0;
    std::unordered_map<Text, DownloadFormat> seenTexts_;
    long long duplicatesInFile_ = 0, otherDownloadsInFile_ = 0;
};

}  // namespace ruvuvov1::EiExportReader
