// The same paper in several of the folder's downloads (a search downloaded
// as plain text and as CSV): the run reads the richest download of it first
// (the plain text, then CSV, RIS, BibTeX) and leaves the others' records of
// it out by its accession number; what only a lesser download holds is
// taken from it: a field the richer record has not, and the CSV's links of
// an author to each of its affiliations.
#pragma once

#include "ei/record.h"
#include "text/primitives.h"

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ruvuvov1::EiExportReader {

// The records of the folder's lesser downloads, by accession number (or the
// key in its place), read before the richer ones are.
class Supplements {
public:
    // The record, copied, where no record added before had its accession number.
    void Add(const Record& record);
    bool Empty() const { return byAccession_.empty(); }
    // The record of a download in another format than `record`'s with its
    // accession number, or null.
    const Record* Find(const Record& record) const;

private:
    struct Stored {
        Text text;
        Record record;  // viewing `text`
    };
    std::unordered_map<Text, std::unique_ptr<Stored>> byAccession_;
};

// `record` with what `other`, the same paper in a lesser download, holds
// and it lacks: the known fields it has not, and more of its authors'
// affiliation numbers where `other` names the same authors. The values made
// are kept in `made` for as long as the record is used.
void Enrich(Record& record, const Record& other, std::deque<Text>& made);

// Authors «Li, Ming (1); Hu, Lei (2)» with the numbers of `linked` («Li,
// Ming (1, 2); Hu, Lei (3)») where it names the same authors in the same
// order and gives each at least the numbers `authors` does; empty otherwise.
Text AuthorsWithLinks(TextView authors, TextView linked);

}  // namespace ruvuvov1::EiExportReader
