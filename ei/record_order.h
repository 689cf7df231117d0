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
#include <unordered_set>
#include <vector>

namespace ruvuvov1::EiExportReader {

class RecordOrder {
public:
    explicit RecordOrder(Outcome& outcome) : outcome_(outcome) {}

    // The record's number in the run, or 0 where an earlier record had its
    // accession number (as written: «0012345» is not «12345»).
    long long Take(TextView accessionNumber, RecordForm form, bool repeatedField);
    // The same for a record, numbered so; false for a duplicate.
    bool Take(Record& record);
    // A file's records are all taken: its duplicates are noted for it.
    void EndFile(const std::filesystem::path& path);

    long long Records() const { return outcome_.records; }

private:
    bool FirstOf(TextView accessionNumber);
    bool InsertNumber(std::uint64_t value);

    Outcome& outcome_;
    // The accession numbers of the run, as written: those of digits alone
    // without a leading zero (EI's own) as their number, which stands for
    // exactly that text, the others as text.
    // The numbers in open addressing, 0 for a free slot (no such number is
    // 0), so that a record's number is kept without an allocation of its own.
    std::vector<std::uint64_t> seenNumbers_;
    std::size_t seenNumberCount_ = 0;
    std::unordered_set<Text> seenTexts_;
    long long duplicatesInFile_ = 0;
};

}  // namespace ruvuvov1::EiExportReader
