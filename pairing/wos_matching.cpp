#include "pairing/wos_matching.h"

#include "ei/field_table.h"
#include "ei/values.h"
#include "pairing/paper_keys.h"
#include "platform/ordered_work.h"
#include "platform/path_text.h"
#include "wos/author_list.h"

#include <algorithm>
#include <functional>

namespace ruvuvov1::WosMatching {

namespace {

// An EI record's keys by the second rule: with its first page, and with its
// article number (EI gives both where WOS gives one: «Pages:1-9» beside
// «Article number:3100609», «AR 3100609» alone).
std::array<Text, 2> TitleKeysOf(const Record& r) {
    std::vector<TextView> first = AuthorList::Names(r[kAuthors], 1);
    TextView author = first.empty() ? TextView() : first[0];
    Text title = TitleText(r[kTitle]);
    return {PaperKeys::TitleYearAuthorPageKey(title, r[kPublicationYear], author, TrimSpaces(FirstPage(r[kPages]))),
            PaperKeys::TitleYearAuthorPageKey(title, r[kPublicationYear], author, TrimSpaces(r[kArticleNumber]))};
}

// An ISSN as both sides are compared: its eight digits (the check digit X in capitals).
Text IssnKey(TextView issn) {
    Text key;
    for (char16_t c : issn)
        if ((c >= u'0' && c <= u'9') || c == u'X' || c == u'x') key += c == u'x' ? u'X' : c;
    return key.size() == 8 ? key : Text();
}

// Whether the two records can be one paper by what they say of their
// source: their DOIs, where both have one, are the same; their ISSNs share
// one where both give them, else their source titles are the same; and
// their volumes where both give one.
bool SourcesAgree(const Record& r, const WosReference::Paper& p) {
    Text eiDoi = PaperKeys::DoiKey(r[kDoi]), wosDoi = PaperKeys::DoiKey(p.doi);
    if (!eiDoi.empty() && !wosDoi.empty() && eiDoi != wosDoi) return false;
    std::array<Text, 2> ei{IssnKey(r[kIssn]), IssnKey(r[kEIssn])}, wos{IssnKey(p.issn), IssnKey(p.eIssn)};
    bool eiIssn = !ei[0].empty() || !ei[1].empty(), wosIssn = !wos[0].empty() || !wos[1].empty();
    if (eiIssn && wosIssn) {
        bool shared = false;
        for (const Text& a : ei)
            for (const Text& b : wos) shared = shared || (!a.empty() && a == b);
        if (!shared) return false;
    } else if (!r[kSourceTitle].empty() && !p.source.empty() &&
               PaperKeys::TitleKey(TitleText(r[kSourceTitle])) != PaperKeys::TitleKey(p.source)) {
        return false;
    }
    Text eiVolume = PaperKeys::TitleKey(r[kVolume]), wosVolume = PaperKeys::TitleKey(p.volume);
    return eiVolume.empty() || wosVolume.empty() || eiVolume == wosVolume;
}

std::uint64_t Hash(TextView text, std::uint64_t h) {
    for (char16_t c : text) h = (h ^ c) * 1099511628211ull;
    return (h ^ 0xFFFF) * 1099511628211ull;
}

// «file: accession number» (or the title, for a record without one), the file as the end message names files.
std::string NameOf(const Record& r, const std::filesystem::path& folder) {
    TextView id = TrimSpaces(r[kAccessionNumber]);
    if (id.empty()) id = TrimSpaces(r[kTitle]).substr(0, 80);
    std::string file = folder.empty() ? std::string(r.file) : PathText(folder / PathFromText(r.file));
    return file + ": " + AnsiCodec::EncodeUtf8(id);
}

// Splits `count` items into about `threads` ranges, works on them at once
// and hands each range's result on in their order.
template <typename Result>
void InRanges(std::size_t count, unsigned threads, const std::function<Result(std::size_t, std::size_t)>& work,
              const std::function<void(Result&)>& deliver) {
    constexpr std::size_t kLeast = 256;  // fewer items a range are not worth a thread
    std::size_t ranges = std::clamp<std::size_t>(count / kLeast, 1, std::max(threads, 1u));
    OrderedWork<Result> ordered(ThreadsForPieces(ranges), deliver);
    for (std::size_t r = 0; r < ranges; ++r) {
        std::size_t from = count * r / ranges, to = count * (r + 1) / ranges;
        ordered.Submit([&work, from, to] { return work(from, to); });
    }
    ordered.Finish();
}

}  // namespace

Index::Keys Index::KeysOf(const WosReference::Paper& p) {
    TextView first = !p.au.empty() ? p.au[0] : !p.af.empty() ? p.af[0] : TextView();
    return {PaperKeys::DoiKey(p.doi),
            {PaperKeys::TitleYearAuthorPageKey(p.title, p.year, first, p.firstPage),
             PaperKeys::TitleYearAuthorPageKey(p.title, p.year, first, p.articleNumber)}};
}

void Index::Reserve(std::size_t papers) {
    byDoi_.reserve(papers);
    byTitle_.reserve(papers);
}

Index::Found Index::FoundOf(std::uint32_t paper, Rule rule) {
    if (paper == kSeveral) return {-1, Rule::kAmbiguous};
    return {paper, rule};
}

void Index::Add(std::uint32_t paper, Keys keys) {
    auto add = [paper](std::unordered_map<Text, std::uint32_t>& index, Text key) {
        if (key.empty()) return;
        auto [at, fresh] = index.try_emplace(std::move(key), paper);
        if (!fresh && at->second != paper) at->second = kSeveral;
    };
    add(byDoi_, std::move(keys.doi));
    for (Text& title : keys.titles) add(byTitle_, std::move(title));
}

Index::Found Index::ByDoi(const Record& r) const {
    if (Text doi = PaperKeys::DoiKey(r[kDoi]); !doi.empty())
        if (auto it = byDoi_.find(doi); it != byDoi_.end()) return FoundOf(it->second, Rule::kDoi);
    return {};
}

Index::Found Index::ByTitle(const Record& r) const {
    Found found;
    for (const Text& key : TitleKeysOf(r)) {
        if (key.empty()) continue;
        auto it = byTitle_.find(key);
        if (it == byTitle_.end()) continue;
        Found here = FoundOf(it->second, Rule::kTitle);
        if (here.paper >= 0 && !SourcesAgree(r, papers_[static_cast<std::size_t>(here.paper)])) continue;
        if (found.rule == Rule::kNone) found = here;
        else if (here.paper != found.paper) return {-1, Rule::kAmbiguous};
    }
    return found;
}

Index::Found Index::Find(const Record& r) const {
    Found found = ByDoi(r);
    return found.rule == Rule::kNone ? ByTitle(r) : found;
}

bool Index::HasKey(const Record& r) {
    if (!PaperKeys::DoiKey(r[kDoi]).empty()) return true;
    std::array<Text, 2> keys = TitleKeysOf(r);
    return !keys[0].empty() || !keys[1].empty();
}

Pairer::Pairer(Matching& matching, std::filesystem::path folder, unsigned threads, Learning learning)
    : matching_(matching), index_(matching.reference.papers), folder_(std::move(folder)), threads_(threads) {
    // The papers' keys and what their names teach, on several threads, gathered in the papers' order.
    struct Part {
        std::vector<Index::Keys> keys;
        WosStyle::Learner learner;
    };
    const std::vector<WosReference::Paper>& papers = matching.reference.papers;
    index_.Reserve(papers.size());
    std::size_t next = 0;
    InRanges<Part>(
        papers.size(), threads,
        [&](std::size_t from, std::size_t to) {
            Part part;
            for (std::size_t i = from; i < to; ++i) {
                part.keys.push_back(Index::KeysOf(papers[i]));
                if (learning == Learning::kForms) part.learner.NotePaper(papers[i]);
            }
            return part;
        },
        [&](Part& part) {
            for (Index::Keys& keys : part.keys) index_.Add(static_cast<std::uint32_t>(next++), std::move(keys));
            learner_.Merge(std::move(part.learner));
        });
}

Pairer::Look Pairer::Looked(const Record& r, bool votes) const {
    Look look;
    look.number = r.number;
    look.identity = IdentityOf(r);
    look.found = index_.Find(r);
    if (look.found.rule == Rule::kDoi) {
        look.byTitle = index_.ByTitle(r);
        look.doi = PaperKeys::DoiKey(r[kDoi]);
        look.title = PaperKeys::TitleKey(TitleText(r[kTitle]));
    }
    const std::vector<WosReference::Paper>& papers = matching_.reference.papers;
    auto votesOf = [&](const Index::Found& found) {
        return WosStyle::Learner::VotesOf(r[kAuthors], r[kAuthorAffiliation], papers[static_cast<std::size_t>(found.paper)]);
    };
    if (votes && look.found.paper >= 0) look.votes = votesOf(look.found);
    if (votes && look.byTitle.paper >= 0 && look.byTitle.paper != look.found.paper) look.titleVotes = votesOf(look.byTitle);
    look.unkeyed = look.found.rule == Rule::kNone && !Index::HasKey(r);
    if (look.found.rule == Rule::kAmbiguous || look.byTitle.rule == Rule::kAmbiguous || look.unkeyed)
        look.name = NameOf(r, folder_);
    return look;
}

Pairer::Look Pairer::LookUp(const Record& r) const { return Looked(r, true); }

void Pairer::Take(Look& look) {
    if (!look.doi.empty()) {
        auto [at, fresh] = doiTitles_.try_emplace(look.doi, look.title, false);
        if (!fresh && at->second.first != look.title) at->second.second = true;
    }
    if (look.found.rule != Rule::kNone || !look.name.empty()) taken_.push_back({std::move(look), {}, {}});
    else if (matching_.pairs.size() < static_cast<std::size_t>(look.number)) matching_.pairs.resize(static_cast<std::size_t>(look.number));
}

void Pairer::Count(const Index::Found& found) {
    if (found.rule == Rule::kDoi) ++matching_.byDoi;
    if (found.rule == Rule::kTitle) ++matching_.byTitle;
}

const WosReference::Paper* Pairer::Pair(const Record& r) {
    Index::Found found = index_.Find(r);
    Count(found);
    if (found.rule == Rule::kAmbiguous) matching_.ambiguous.push_back(NameOf(r, folder_));
    else if (found.rule == Rule::kNone && !Index::HasKey(r)) matching_.unkeyed.push_back(NameOf(r, folder_));
    return found.paper >= 0 ? &matching_.reference.papers[static_cast<std::size_t>(found.paper)] : nullptr;
}

void Pairer::Note(const Record& r) {
    Look look = Looked(r, false);
    bool paired = look.found.paper >= 0 || look.byTitle.paper >= 0;
    Take(look);
    // What a pair shows of its organisations is weighed at Settle(), on several threads.
    if (paired) {
        taken_.back().authors = r[kAuthors];
        taken_.back().affiliations = r[kAuthorAffiliation];
    }
}

void Pairer::Settle() {
    // A DOI that records of several titles carry pairs none of them by itself: the title rule decides.
    for (Taken& taken : taken_) {
        Look& look = taken.look;
        if (look.found.rule != Rule::kDoi) continue;
        auto it = doiTitles_.find(look.doi);
        if (it == doiTitles_.end() || !it->second.second) continue;
        look.found = look.byTitle;
        if (look.byTitle.paper != -1) std::swap(look.votes, look.titleVotes);
        else look.votes = {};
    }
    doiTitles_.clear();
    // The pairs by record number, counted; the records to be named.
    for (Taken& taken : taken_) {
        const Look& look = taken.look;
        auto at = static_cast<std::size_t>(look.number - 1);
        if (matching_.pairs.size() <= at) matching_.pairs.resize(at + 1);
        matching_.pairs[at] = {look.found.paper, look.found.rule, look.identity};
        Count(look.found);
        if (look.found.rule == Rule::kAmbiguous) matching_.ambiguous.push_back(look.name);
        else if (look.unkeyed) matching_.unkeyed.push_back(look.name);
    }
    // What the pairs show of their organisations: weighed now where the
    // records were read a first time only to be paired, on several threads.
    using Votes = std::vector<WosStyle::Learner::PairVotes>;
    InRanges<Votes>(
        taken_.size(), threads_,
        [&](std::size_t from, std::size_t to) {
            Votes votes;
            for (std::size_t i = from; i < to; ++i) {
                Taken& taken = taken_[i];
                if (taken.look.found.paper < 0) continue;
                if (!taken.authors.empty() || !taken.affiliations.empty())
                    taken.look.votes = WosStyle::Learner::VotesOf(
                        taken.authors, taken.affiliations,
                        matching_.reference.papers[static_cast<std::size_t>(taken.look.found.paper)]);
                votes.push_back(std::move(taken.look.votes));
            }
            return votes;
        },
        [&](Votes& votes) {
            for (const WosStyle::Learner::PairVotes& v : votes) learner_.Keep(v);
        });
    taken_.clear();
    matching_.style = learner_.Finish();
}

std::uint64_t IdentityOf(const Record& r) {
    return Hash(r[kTitle], Hash(r[kAccessionNumber], 14695981039346656037ull));
}

const WosReference::Paper* Matching::PaperOf(const Record& r) const { return PaperOf(r.number, IdentityOf(r)); }

const WosReference::Paper* Matching::PaperOf(long long number, std::uint64_t identity) const {
    std::size_t at = static_cast<std::size_t>(number - 1);
    if (number < 1 || at >= pairs.size() || pairs[at].paper < 0) return nullptr;
    // A file changed between the two readings hands on other records: none is taken for a paper then.
    if (pairs[at].identity != identity) return nullptr;
    return &reference.papers[static_cast<std::size_t>(pairs[at].paper)];
}

bool Matching::IsPaired(long long number) const {
    auto at = static_cast<std::size_t>(number - 1);
    return number >= 1 && at < pairs.size() && pairs[at].paper >= 0;
}

namespace {

// The options with the progress shown as a half of the whole: the first or the second.
EiExportReader::Options InHalf(const EiExportReader::Options& options, bool second) {
    EiExportReader::Options half = options;
    if (!options.progress) return half;
    half.progress = [progress = options.progress, second](const EiExportReader::Progress& p) {
        EiExportReader::Progress shown = p;
        std::uint64_t done = std::min(p.bytesDone, p.bytes) / 2;
        shown.bytesDone = second ? p.bytes - p.bytes / 2 + done : done;
        if (!second) shown.writing = false;  // the export's writing is still to come
        return progress(shown);
    };
    return half;
}

}  // namespace

EiExportReader::Options AfterPairing(const EiExportReader::Options& options) { return InHalf(options, true); }

std::unique_ptr<Matching> Prepare(const Folder& folder, const std::vector<FolderEntry>& files, const AnsiCodec& codec,
                                  const EiExportReader::Options& options, Error& error) {
    if (files.empty()) return nullptr;
    auto matching = std::make_unique<Matching>();
    unsigned threads = options.threads ? options.threads : MachineThreads();
    if ((error = WosReference::Read(folder, files, matching->reference, threads))) return nullptr;
    if (matching->reference.Empty())
        return matching->reference.copies.empty() && matching->reference.unread.empty() ? nullptr : std::move(matching);
    Pairer pairer(*matching, folder.Path(), threads);
    EiExportReader::Outcome read =
        EiExportReader::Read(folder, codec, [&](const Record& r) { pairer.Note(r); }, InHalf(options, false));
    if ((error = read.failure)) return nullptr;
    pairer.Settle();
    return matching;
}

void Pair(Matching& matching, const std::vector<Record>& records) {
    Pairer pairer(matching, {}, 1);
    for (const Record& r : records) pairer.Note(r);
    pairer.Settle();
}

WosMatchNote NoteOf(const Matching& matching, bool leftOut, bool workbook) {
    WosMatchNote note;
    note.files = matching.reference.files;
    note.copies = matching.reference.copies;
    note.unread = matching.reference.unread;
    note.byDoi = matching.byDoi;
    note.byTitle = matching.byTitle;
    note.ambiguous = matching.ambiguous;
    note.unkeyed = matching.unkeyed;
    note.leftOut = leftOut;
    note.workbook = workbook;
    return note;
}

}  // namespace ruvuvov1::WosMatching
