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

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ruvuvov1::WosMatching {

// How an EI record was found to be a paper of the reference. Pairs that
// cannot be wrong: where both records have a DOI, only the DOI decides; the
// title rule also needs the source (ISSN, else the source title) and the
// volume to agree where both give them; a DOI that EI records of several
// titles carry (a volume's, say) pairs none of them by itself.
enum class Rule : std::uint8_t {
    kNone,       // it is not
    kDoi,        // the same DOI
    kTitle,      // the same title key, year, first author's family name and first page or article number
    kAmbiguous,  // more than one paper: kept, and named
};

// The reference's papers by their keys.
class Index {
public:
    explicit Index(const std::vector<WosReference::Paper>& papers) : papers_(papers) {}
    // Room for `papers` papers' keys.
    void Reserve(std::size_t papers);

    // A paper's keys: its DOI's, and its title key with its first page and
    // with its article number, where it has them (empty for none).
    struct Keys {
        Text doi;
        std::array<Text, 2> titles;
    };
    static Keys KeysOf(const WosReference::Paper& paper);
    void Add(std::uint32_t paper, Keys keys);

    struct Found {
        std::int64_t paper = -1;  // in the reference's papers
        Rule rule = Rule::kNone;
    };
    // The paper the record is by its DOI; by the title rule; by the DOI, else the title rule.
    Found ByDoi(const Record& record) const;
    Found ByTitle(const Record& record) const;
    Found Find(const Record& record) const;
    // Whether the record has any key to be looked for by.
    static bool HasKey(const Record& record);

private:
    // Each key's paper, or kSeveral where more than one paper holds it.
    static constexpr std::uint32_t kSeveral = UINT32_MAX;
    static Found FoundOf(std::uint32_t paper, Rule rule);
    const std::vector<WosReference::Paper>& papers_;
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
    std::vector<Pair> pairs;                 // by record number, from 1, once settled
    long long byDoi = 0, byTitle = 0;        // records paired by each rule
    std::vector<std::string> ambiguous;      // kept records that matched more than one: «file: accession number»
    std::vector<std::string> unkeyed;        // kept records with no key to be looked for by
    WosStyle::Style style;                   // the names and spellings the WOS files and the pairs show

    // The paper the record is paired with; nothing where it is paired with none.
    const WosReference::Paper* PaperOf(const Record& record) const;
    // The same for the record numbered `number` whose IdentityOf() is `identity`.
    const WosReference::Paper* PaperOf(long long number, std::uint64_t identity) const;
    // Whether the record of that number is paired (a reading that hands on the same records).
    bool IsPaired(long long number) const;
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
        long long number = 0;
        std::uint64_t identity = 0;
        Index::Found found;
        Index::Found byTitle;  // the title rule's, where the DOI found the paper: taken where the DOI is another's too
        Text doi, title;       // the record's DOI and title keys
        WosStyle::Learner::PairVotes votes, titleVotes;
        std::string name;      // the record's name, where it is to be named (matched more than one, or had no key)
        bool unkeyed = false;
    };
    // Any thread may look up records at once; Take() keeps each look in the
    // records' order; the pairs hold once Settle() has seen them all.
    Look LookUp(const Record& record) const;
    void Take(Look& look);

    // The paper the record is, counted, at once; nothing where it is none.
    // For a reading that needs no forms (the workbook's).
    const WosReference::Paper* Pair(const Record& record);

    // LookUp() and Take() on the thread that reads the records, for a second
    // reading: the votes are weighed at Settle(), on several threads.
    void Note(const Record& record);

    // Once all records are in: the pairs, and the style that they teach. Two
    // EI records of one paper (its Compendex and its Inspec record) are both
    // that paper: both are paired, so that EI.txt holds it no more than the
    // WOS files do.
    void Settle();

private:
    struct Taken {
        Look look;
        Text authors, affiliations;  // kept where the votes are weighed at Settle()
    };
    void Count(const Index::Found& found);
    Look Looked(const Record& record, bool votes) const;

    Matching& matching_;
    Index index_;
    std::filesystem::path folder_;
    unsigned threads_;
    WosStyle::Learner learner_;
    std::vector<Taken> taken_;  // the looks of records with a paper or a name, in their order
    // Each DOI's first title key, and whether records of other titles carry it too.
    std::unordered_map<Text, std::pair<Text, bool>> doiTitles_;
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
