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

// An EI record's key by the second rule.
Text TitleKeyOf(const Record& r) {
    std::vector<TextView> first = AuthorList::Names(r[kAuthors], 1);
    TextView page = TrimSpaces(FirstPage(r[kPages]));
    if (page.empty()) page = TrimSpaces(r[kArticleNumber]);
    return PaperKeys::TitleYearAuthorPageKey(TitleText(r[kTitle]), r[kPublicationYear],
                                             first.empty() ? TextView() : first[0], page);
}

Text TitleKeyOf(const WosReference::Paper& p) {
    TextView first = !p.au.empty() ? p.au[0] : !p.af.empty() ? p.af[0] : TextView();
    TextView page = !p.firstPage.empty() ? p.firstPage : p.articleNumber;
    return PaperKeys::TitleYearAuthorPageKey(p.title, p.year, first, page);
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

std::pair<Text, Text> Index::Keys(const WosReference::Paper& paper) { return {PaperKeys::DoiKey(paper.doi), TitleKeyOf(paper)}; }

void Index::Reserve(std::size_t papers) {
    byDoi_.reserve(papers);
    byTitle_.reserve(papers);
}

Index::Found Index::FoundOf(std::uint32_t paper, Rule rule) {
    if (paper == kSeveral) return {-1, Rule::kAmbiguous};
    return {paper, rule};
}

void Index::Add(std::uint32_t paper, Text doi, Text title) {
    auto add = [paper](std::unordered_map<Text, std::uint32_t>& index, Text key) {
        if (key.empty()) return;
        auto [at, fresh] = index.try_emplace(std::move(key), paper);
        if (!fresh) at->second = kSeveral;
    };
    add(byDoi_, std::move(doi));
    add(byTitle_, std::move(title));
}

Index::Found Index::Find(const Record& r) const {
    if (Text doi = PaperKeys::DoiKey(r[kDoi]); !doi.empty())
        if (auto it = byDoi_.find(doi); it != byDoi_.end()) return FoundOf(it->second, Rule::kDoi);
    if (Text key = TitleKeyOf(r); !key.empty())
        if (auto it = byTitle_.find(key); it != byTitle_.end()) return FoundOf(it->second, Rule::kTitle);
    return {};
}

Pairer::Pairer(Matching& matching, std::filesystem::path folder, unsigned threads, Learning learning)
    : matching_(matching), folder_(std::move(folder)), threads_(threads) {
    // The papers' keys and what their names teach, on several threads, gathered in the papers' order.
    struct Part {
        std::vector<std::pair<Text, Text>> keys;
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
                part.keys.push_back(Index::Keys(papers[i]));
                if (learning == Learning::kForms) part.learner.NotePaper(papers[i]);
            }
            return part;
        },
        [&](Part& part) {
            for (auto& [doi, title] : part.keys) index_.Add(static_cast<std::uint32_t>(next++), std::move(doi), std::move(title));
            learner_.Merge(std::move(part.learner));
        });
}

Pairer::Look Pairer::LookUp(const Record& r) const {
    Look look{index_.Find(r), {}, {}};
    if (look.found.paper >= 0)
        look.votes = WosStyle::Learner::VotesOf(r[kAuthors], r[kAuthorAffiliation],
                                                matching_.reference.papers[static_cast<std::size_t>(look.found.paper)]);
    if (look.found.rule == Rule::kAmbiguous) look.ambiguous = NameOf(r, folder_);
    return look;
}

void Pairer::Take(Look& look) {
    Count(look.found);
    if (!look.ambiguous.empty()) matching_.ambiguous.push_back(std::move(look.ambiguous));
    learner_.Keep(look.votes);
}

void Pairer::Count(const Index::Found& found) {
    if (found.rule == Rule::kDoi) ++matching_.byDoi;
    if (found.rule == Rule::kTitle) ++matching_.byTitle;
}

Index::Found Pairer::FindCounted(const Record& r) {
    Index::Found found = index_.Find(r);
    Count(found);
    if (found.rule == Rule::kAmbiguous) matching_.ambiguous.push_back(NameOf(r, folder_));
    return found;
}

const WosReference::Paper* Pairer::Pair(const Record& r) {
    Index::Found found = FindCounted(r);
    return found.paper >= 0 ? &matching_.reference.papers[static_cast<std::size_t>(found.paper)] : nullptr;
}

void Pairer::Note(const Record& r) {
    Index::Found found = FindCounted(r);
    std::size_t at = static_cast<std::size_t>(r.number - 1);
    if (matching_.pairs.size() <= at) matching_.pairs.resize(at + 1);
    matching_.pairs[at] = {found.paper, found.rule, IdentityOf(r)};
    // What the pair shows of its organisations is weighed once all records are in, on several threads.
    if (found.paper >= 0) found_.push_back({found.paper, Text(r[kAuthors]), Text(r[kAuthorAffiliation])});
}

void Pairer::Settle() {
    using Votes = std::vector<WosStyle::Learner::PairVotes>;
    InRanges<Votes>(
        found_.size(), threads_,
        [&](std::size_t from, std::size_t to) {
            Votes votes;
            for (std::size_t i = from; i < to; ++i)
                votes.push_back(WosStyle::Learner::VotesOf(
                    found_[i].authors, found_[i].affiliations,
                    matching_.reference.papers[static_cast<std::size_t>(found_[i].paper)]));
            return votes;
        },
        [&](Votes& votes) {
            for (const WosStyle::Learner::PairVotes& v : votes) learner_.Keep(v);
        });
    found_.clear();
    matching_.style = learner_.Finish();
}

std::uint64_t IdentityOf(const Record& r) {
    return Hash(r[kTitle], Hash(r[kAccessionNumber], 14695981039346656037ull));
}

const WosReference::Paper* Matching::PaperOf(const Record& r) const {
    std::size_t at = static_cast<std::size_t>(r.number - 1);
    if (r.number < 1 || at >= pairs.size() || pairs[at].paper < 0) return nullptr;
    // A file changed between the two readings hands on other records: none is taken for a paper then.
    if (pairs[at].identity != IdentityOf(r)) return nullptr;
    return &reference.papers[static_cast<std::size_t>(pairs[at].paper)];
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
    note.leftOut = leftOut;
    note.workbook = workbook;
    return note;
}

}  // namespace ruvuvov1::WosMatching
