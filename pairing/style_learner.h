// What the folder's Web of Science files teach of the forms EI records are
// written in beside them: the names of their people, the spellings and C3
// names of their organisations, from their papers and from the EI records
// paired with them.
#pragma once

#include "pairing/wos_reference.h"
#include "text/primitives.h"
#include "wos/wos_style.h"

#include <utility>
#include <vector>

namespace ruvuvov1::WosStyle {

// Gathers the style from the WOS files' papers and from the EI records
// paired with them: the WOS files' own spellings first; a vote of pairs
// moves an organisation's only where the files have none of their own and
// several pairs agree, and never to an organisation whose address names the
// EI one as another of its parts (an institute under its agency).
class Learner {
public:
    void NotePaper(const WosReference::Paper& paper);
    // What the pair shows: the organisation of each author in EI and in WOS.
    // Kept apart until the pair is known to hold (Keep).
    struct PairVotes {
        std::vector<std::pair<Text, Text>> organisations;  // EI organisation key, WOS one
    };
    static PairVotes VotesOf(TextView authors, TextView affiliations, const WosReference::Paper& paper);
    void Keep(const PairVotes& votes);
    // What another learner gathered, as if its papers came after these.
    void Merge(Learner&& other);
    Style Finish() const;

private:
    struct Tally {
        std::vector<std::pair<Text, int>> counts;  // in the order first seen
        void Add(TextView value, int count = 1);
        const Text* Winner() const;  // the most frequent, then the first
        int WinnerCount() const;
    };
    TextMap<Tally> names_;       // name key → «AF\x1FAU»
    TextMap<Tally> spellings_;   // WOS organisation key → spelling
    TextMap<Tally> c3_;          // WOS organisation key → C3 name
    TextMap<Tally> eiToWos_;     // EI organisation key → WOS organisation key
    long long withAddresses_ = 0, withC3_ = 0;  // the WOS files' papers with C1, and those with C3 too
};

}  // namespace ruvuvov1::WosStyle
