// EI records matched to the papers of the folder's Web of Science files, so
// that an analysis of EI.txt beside those files counts each paper once. The
// text export pairs the records it holds as they are read (Pairer::LookUp);
// exports too large to hold are read once to pair them (Prepare()) and then
// again to write them; the workbook pairs each record as it writes its row.
#pragma once

#include "ei/export_reader.h"
#include "pairing/match_note.h"
#include "pairing/style_learner.h"
#include "pairing/wos_reference.h"
#include "platform/files.h"
#include "text/ansi_codec.h"
#include "text/error.h"
#include "wos/wos_style.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ruvuvov1::WosMatching {

// How an EI record was found to be a paper of the reference.
enum class Rule : std::uint8_t {
    kNone,       // it is not
    kDoi,        // the same DOI
    kTitle,      // the same title key, year, first author's family name and first page or article number
    kAmbiguous,  // more than one paper: kept, and named
};

// The reference's papers by their keys.
class Index {
public:
    // Room for `papers` papers' keys.
    void Reserve(std::size_t papers);
    // The paper's keys (empty for none), as Keys() gives them.
    void Add(std::uint32_t paper, Text doi, Text title);
    static std::pair<Text, Text> Keys(const WosReference::Paper& paper);

    struct Found {
        std::int64_t paper = -1;  // in the reference's papers
        Rule rule = Rule::kNone;
    };
    // The paper the record is, by the DOI, otherwise by the title key with the rest.
    Found Find(const Record& record) const;

private:
    // Each key's paper, or kSeveral where more than one paper holds it.
    static constexpr std::uint32_t kSeveral = UINT32_MAX;
    static Found FoundOf(std::uint32_t paper, Rule rule);
    std::unordered_map<Text, std::uint32_t> byDoi_, byTitle_;
};

// The pairs of one run.
struct Matching {
    WosReference::Reference reference;
    struct Pair {
        std::int64_t paper = -1;
        Rule rule = Rule::kNone;
        std::uint64_t identity = 0;  // the record's own, to check that the second reading hands on the same
    };
    std::vector<Pair> pairs;                 // by record number, from 1
    long long byDoi = 0, byTitle = 0;        // records paired by each rule
    std::vector<std::string> ambiguous;      // kept records that matched more than one: «file: accession number»
    WosStyle::Style style;                   // the names and spellings the WOS files and the pairs show

    // The paper the record is paired with; nothing where it is paired with none.
    const WosReference::Paper* PaperOf(const Record& record) const;
    long long Paired() const { return byDoi + byTitle; }
};

// Pairs records with the reference's papers, and learns from the pairs the
// forms the records are written in.
class Pairer {
public:
    // Indexes the reference's papers and, for the forms, learns their names,
    // on `threads` at once. Records are named in the end message within `folder`.
    enum class Learning { kForms, kNothing };
    Pairer(Matching& matching, std::filesystem::path folder, unsigned threads, Learning learning = Learning::kForms);

    // One record and its paper, with what the pair shows of its organisations.
    struct Look {
        Index::Found found;
        WosStyle::Learner::PairVotes votes;
        std::string ambiguous;  // the record's name, where it matched more than one paper
    };
    // Any thread may look up records at once; Take() keeps each look in the records' order.
    Look LookUp(const Record& record) const;
    void Take(Look& look);

    // The paper the record is, counted; nothing where it is none. For a
    // reading that needs no forms (the workbook's).
    const WosReference::Paper* Pair(const Record& record);

    // The same on the thread that reads the records, for a second reading:
    // the pair kept by record number, the votes weighed at Settle().
    void Note(const Record& record);

    // Once all records are in: the style that the pairs teach. Two EI
    // records of one paper (its Compendex and its Inspec record) are both
    // that paper: both are paired, so that EI.txt holds it no more than the
    // WOS files do.
    void Settle();

private:
    struct Found {
        std::int64_t paper;
        Text authors, affiliations;  // the record's, kept until the pairs are settled
    };
    void Count(const Index::Found& found);
    // The record's paper, counted, and the record named where it has several.
    Index::Found FindCounted(const Record& record);

    Matching& matching_;
    Index index_;
    std::filesystem::path folder_;
    unsigned threads_;
    WosStyle::Learner learner_;
    std::vector<Found> found_;
};

// A record's identity: its accession number and title, hashed.
std::uint64_t IdentityOf(const Record& record);

// Reads the folder's Web of Science files `files` and, where they hold
// papers, its EI records once, and pairs them; nothing where there are no
// files. `options` watch and may stop the reading.
// `options.threads` read and learn from the WOS files at once.
std::unique_ptr<Matching> Prepare(const Folder& folder, const std::vector<FolderEntry>& files, const AnsiCodec& codec,
                                  const EiExportReader::Options& options, Error& error);
// The reading options of the export's own reading after Prepare(): its
// progress is the second half of the whole, the pairing's the first, so
// that a progress bar fills once.
EiExportReader::Options AfterPairing(const EiExportReader::Options& options);

// The same pairing of records, for tests; their values must still live.
void Pair(Matching& matching, const std::vector<Record>& records);

// What the end message says of the matching: `leftOut` where the paired
// records are left out of the output, `workbook` where it is the workbook.
WosMatchNote NoteOf(const Matching& matching, bool leftOut, bool workbook);

}  // namespace ruvuvov1::WosMatching
