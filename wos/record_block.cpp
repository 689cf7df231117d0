#include "wos/record_block.h"

#include "ei/field_table.h"
#include "ei/record_key.h"
#include "ei/values.h"
#include "text/scan.h"
#include "wos/affiliation_linker.h"
#include "wos/author_lines.h"
#include "wos/author_list.h"
#include "wos/corresponding_author.h"
#include "wos/wos_style.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace ruvuvov1::WosExport {

namespace {

// The value without its markup, on the line being built; spaces at its end left out.
void AppendWithoutMarkup(TextView value, bool abstract, OutputLines& out) {
    std::size_t spaces = 0;  // held back until more text comes
    ForEachPieceWithoutMarkup(value, abstract, [&](TextView piece) {
        std::size_t kept = piece.find_last_not_of(u' ');
        if (kept == TextView::npos) {
            spaces += piece.size();
            return;
        }
        for (constexpr TextView kSpaces = u"        "; spaces > 0;) {
            std::size_t take = std::min(spaces, kSpaces.size());
            out.Append(kSpaces.substr(0, take));
            spaces -= take;
        }
        out.Append(piece.substr(0, kept + 1));
        spaces = piece.size() - kept - 1;
    });
}

// The value in capitals, a slice at a time; ASCII, as most source titles
// are, straight into the line.
void AppendUpperCase(TextView value, OutputLines& out) {
    if (std::all_of(value.begin(), value.end(), [](char16_t c) { return c < 0x80; })) {
        out.AppendWritten(value.size(), [value](char16_t* room) {
            for (std::size_t i = 0; i < value.size(); ++i)
                room[i] = value[i] >= u'a' && value[i] <= u'z' ? static_cast<char16_t>(value[i] - 32) : value[i];
            return value.size();
        });
        return;
    }
    constexpr std::size_t kSlice = 4096;
    while (!value.empty()) {
        std::size_t take = std::min(value.size(), kSlice);
        if (take < value.size() && U16_IS_LEAD(value[take - 1])) ++take;
        out.Append(UpperCase(value.substr(0, take)));
        value.remove_prefix(take);
    }
}

// The ISSN as WOS writes it: «0000-0000», its check digit X in upper case.
Text IssnLine(TextView issn) {
    if (IsNumericText(issn)) return FormatIssn(issn);
    Text line = Text(LeftPart(issn, 4)) + u"-" + Text(RightPart(issn, 4));
    if (line.back() == u'x') line.back() = u'X';
    return line;
}

// The same line stored: EI's eight characters («09252312», «0012345X») straight into it.
void AddIssnLine(OutputLines& out, TextView tag, TextView issn) {
    if (issn.empty()) return;
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    if (issn.size() == 8 && std::all_of(issn.begin(), issn.begin() + 7, isDigit) &&
        (isDigit(issn[7]) || issn[7] == u'x' || issn[7] == u'X')) {
        const char16_t checkDigit[1] = {issn[7] == u'x' ? u'X' : issn[7]};
        out.Begin(tag);
        out.Append(issn.substr(0, 4));
        out.Append(u"-");
        out.Append(issn.substr(4, 3));
        out.Append(TextView(checkDigit, 1));
        out.End();
        return;
    }
    out.Add(tag, IssnLine(issn));
}

// WOS document types for EI's codes, as WOS readers count them.
struct DocumentType {
    TextView code, wos;
};
constexpr std::array<DocumentType, 11> kDocumentTypes{{
    {u"JA", u"Article"},
    {u"CA", u"Proceedings Paper"},
    {u"IP", u"Article; Early Access"},
    {u"CH", u"Book Chapter"},
    {u"MC", u"Book Chapter"},
    {u"BK", u"Book"},
    {u"ED", u"Editorial Material"},
    {u"ER", u"Correction"},
    {u"LE", u"Letter"},
    {u"NO", u"Note"},
    {u"SS", u"Review"},
}};

// EI's codes are two capital letters; three are taken too.
bool IsCode(TextView code) {
    return code.size() >= 2 && code.size() <= 3 &&
           std::all_of(code.begin(), code.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; });
}

// EI writes a document type with its code: "Journal article (JA)"; an
// article in press has none.
TextView DocumentTypeLine(TextView documentType) {
    TextView type = TrimSpaces(documentType);
    if (type == u"Article in Press") return u"Article; Early Access";
    std::size_t open = type.rfind(u" (");
    if (open == TextView::npos || type.back() != u')') return type;
    TextView code = type.substr(open + 2, type.size() - open - 3);
    if (!IsCode(code)) return type;
    for (const DocumentType& known : kDocumentTypes)
        if (known.code == code) return known.wos;
    return TrimSpaces(type.substr(0, open));
}

bool IsAbstract(TextView abstract) { return !abstract.empty() && abstract != u"No abstract available"; }

// A line of the tag and `content`, stored when `field` is not empty.
void AddWhenFilled(OutputLines& out, TextView tag, TextView field, TextView content) {
    if (!field.empty()) out.Add(tag, content);
}
void AddWhenFilled(OutputLines& out, TextView tag, TextView field) { AddWhenFilled(out, tag, field, field); }

// The lists of keyword terms: the main heading whole, the controlled and
// uncontrolled terms separated by " - ". A list that ends in a separator has
// lost its last space with the value's trailing spaces.
std::array<TextView, 3> TermLists(const Record& r) {
    std::array<TextView, 3> lists{r[kMainHeading], r[kControlledTerms], r[kUncontrolledTerms]};
    for (std::size_t i = 1; i < lists.size(); ++i)
        if (lists[i].ends_with(u" -")) lists[i].remove_suffix(2);
    return lists;
}

// The term of list `list` that begins at `at`, as it stands in the list.
TextView TermAt(const std::array<TextView, 3>& lists, std::size_t list, std::size_t at) {
    TextView rest = lists[list].substr(at);
    if (list == 0) return rest;
    return rest.substr(0, scan::FindText(rest, u" - "));
}

// A hash of the term's case-folded form. Folding leaves ASCII but for its
// capitals, so an ASCII term is folded on the way, without a copy.
std::uint64_t FoldedHash(TextView term) {
    auto hash = [](TextView folded, auto fold) {
        std::uint64_t h = 14695981039346656037ull;
        for (char16_t c : folded) h = (h ^ fold(c)) * 1099511628211ull;
        return h;
    };
    if (IsAscii(term)) return hash(term, AsciiLower);
    return hash(FoldCase(term), [](char16_t c) { return c; });
}

bool EqualFolded(TextView a, TextView b) {
    if (IsAscii(a) && IsAscii(b))
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
    return FoldCase(a) == FoldCase(b);
}

// The terms once each, whatever their case. The table holds where each
// distinct term stands (which list, where in it), four bytes for each, and
// compares the terms themselves, so that no two are ever taken for one.
class DistinctTerms {
public:
    // The table lives in `slots`, grows through `spare`, and `scratch` holds a term without markup.
    DistinctTerms(const std::array<TextView, 3>& lists, std::vector<std::uint32_t>& slots,
                  std::vector<std::uint32_t>& spare, Text& scratch)
        : lists_(lists), slots_(slots), spare_(spare), scratch_(scratch) {
        slots_.clear();
    }

    // True for a term not seen before.
    bool Insert(std::size_t list, std::size_t at, TextView bare) {
        if (at >= kLongestList) return true;  // no record is this long: it is kept, not compared
        if (slots_.empty() || (used_ + 1) * 2 > slots_.size()) Grow();
        std::uint32_t key = static_cast<std::uint32_t>(list << 30 | at);
        for (std::size_t i = FoldedHash(bare) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == kEmpty) {
                slots_[i] = key;
                ++used_;
                return true;
            }
            if (EqualFolded(Bare(slots_[i]), bare)) return false;
        }
    }

private:
    static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::size_t kLongestList = std::size_t{1} << 30;

    TextView Bare(std::uint32_t key) {
        return TrimSpaces(WithoutMarkup(TermAt(lists_, key >> 30, key & (kLongestList - 1)), scratch_));
    }

    void Grow() {
        spare_.assign(std::max<std::size_t>(16, slots_.size() * 2), kEmpty);
        spare_.swap(slots_);
        for (std::uint32_t key : spare_) {
            if (key == kEmpty) continue;
            std::size_t i = FoldedHash(Bare(key)) & (slots_.size() - 1);
            while (slots_[i] != kEmpty) i = (i + 1) & (slots_.size() - 1);
            slots_[i] = key;
        }
    }

    const std::array<TextView, 3>& lists_;
    std::vector<std::uint32_t>& slots_;
    std::vector<std::uint32_t>& spare_;
    std::size_t used_ = 0;
    Text& scratch_;
};

// A term of separators alone («-» from «Controlled terms: - », «—»): no keyword.
bool IsOnlyPunctuation(TextView term) { return !HoldsLetterOrDigit(term); }

// Hands on each distinct keyword term in order, without markup and outer spaces.
template <typename Visit>
void ForEachKeyword(const Record& r, BlockScratch& scratch, Visit visit) {
    std::array<TextView, 3> lists = TermLists(r);
    DistinctTerms seen(lists, scratch.terms, scratch.spareTerms, scratch.storedTerm);
    for (std::size_t list = 0; list < lists.size(); ++list) {
        for (std::size_t at = 0; at <= lists[list].size();) {
            TextView term = TermAt(lists, list, at);
            TextView bare = TrimSpaces(WithoutMarkup(term, scratch.term));
            if (!IsOnlyPunctuation(bare) && seen.Insert(list, at, bare)) visit(bare);
            at += term.size() + 3;  // past the " - "
            if (list == 0 || lists[list].empty()) break;
        }
    }
}

}  // namespace

Text KeywordText(const Record& r) {
    Text out;
    BlockScratch scratch;
    ForEachKeyword(r, scratch, [&](TextView term) {
        if (!out.empty()) out += u"; ";
        out += term;
    });
    return out;
}

bool AppendRecordBlock(const Record& r, OutputLines& out) {
    BlockScratch scratch;
    return AppendRecordBlock(r, out, scratch);
}

bool AppendRecordBlock(const Record& r, OutputLines& out, BlockScratch& scratch, const WosStyle::Style* style) {
    // Nothing of the block holds a line break that the record's values do not.
    struct Breaks {
        OutputLines& out;
        ~Breaks() { out.piecesMayHoldLineBreaks = true; }
    } breaks{out};
    out.piecesMayHoldLineBreaks = r.mayHoldLineBreaks;
    std::size_t start = out.text.size();
    TextView isbn = TrimSpaces(r[kIsbn13]).empty() ? TrimSpaces(r[kIsbn10]) : TrimSpaces(r[kIsbn13]);
    PageRange pages = PagesOf(r[kPages]);

    // Only the C1 lines need the numbers the authors carry.
    AuthorList::Read& authors = scratch.authors;
    AuthorList::ReadListInto(r[kAuthors], AuthorList::kMostNamesHeld, !r[kAuthorAffiliation].empty(), authors,
                             scratch.numbers);
    out.Add(u"PT J");
    if (style) AuthorLines::AppendInStyle(authors, r[kAuthors], r[kEditors], *style, out);
    else AuthorLines::Append(authors, r[kAuthors], r[kEditors], out);
    if (!r[kTitle].empty()) {
        out.Begin(u"TI ");
        AppendWithoutMarkup(r[kTitle], false, out);
        out.End();
    }
    if (!r[kSourceTitle].empty()) {
        out.Begin(u"SO ");
        AppendUpperCase(r[kSourceTitle], out);
        out.End();
    }
    AddWhenFilled(out, u"LA ", r[kLanguage]);
    AddWhenFilled(out, u"DT ", DocumentTypeLine(r[kDocumentType]));
    AddWhenFilled(out, u"CT ", TrimSpaces(r[kConferenceName]));
    AddWhenFilled(out, u"CY ", TrimSpaces(r[kConferenceDate]));
    AddWhenFilled(out, u"CL ", TrimSpaces(r[kConferenceLocation]));
    AddWhenFilled(out, u"SP ", TrimSpaces(r[kSponsor]));
    bool keywords = false;
    ForEachKeyword(r, scratch, [&](TextView term) {
        out.Begin(keywords ? TextView(u"; ") : TextView(u"ID "));
        out.Append(term);
        keywords = true;
    });
    if (keywords) out.End();
    if (IsAbstract(r[kAbstract])) {
        out.Begin(u"AB ");
        AppendWithoutMarkup(r[kAbstract], true, out);
        out.End();
    }
    std::vector<AffiliationLinker::NamedOrganisation>& organisations = scratch.organisations;
    organisations.clear();
    if (!AffiliationLinker::AppendC1Lines(r[kAuthors], authors.carried, r[kAuthorAffiliation], out, &organisations,
                                          &scratch.address, style)) {
        if (!out.flush) out.text.resize(start);
        return false;
    }
    // Beside WOS files that write no C3, neither does EI.txt: both are counted by their first address part.
    if (!style || style->writesC3) AffiliationLinker::AppendC3Line(organisations, out, &scratch.c3);
    CorrespondingAuthor::Append(r[kCorrespondingAuthor], r[kCorrAuthorAffiliation], r[kAuthors], authors.names,
                                r[kAuthorAffiliation], out, &scratch.corresponding, style);
    AddWhenFilled(out, u"NR ", r[kNumberOfReferences]);
    AddWhenFilled(out, u"PU ", r[kPublisher]);
    AddIssnLine(out, u"SN ", r[kIssn]);
    AddIssnLine(out, u"EI ", r[kEIssn]);
    AddWhenFilled(out, u"BN ", isbn);
    AddWhenFilled(out, u"JI ", r[kAbbreviatedSourceTitle]);
    AddWhenFilled(out, u"PY ", r[kPublicationYear]);
    AddWhenFilled(out, u"VL ", r[kVolume]);
    AddWhenFilled(out, u"IS ", r[kIssue]);
    AddWhenFilled(out, u"BP ", pages.begin);
    AddWhenFilled(out, u"EP ", pages.end);
    AddWhenFilled(out, u"AR ", TrimSpaces(r[kArticleNumber]));
    AddWhenFilled(out, u"DI ", r[kDoi]);
    AddWhenFilled(out, u"PG ", TrimSpaces(r[kPageCount]));
    // A record without an accession number is told from every other paper by its key.
    if (TextView accession = TrimSpaces(r[kAccessionNumber]); !accession.empty()) out.Add(u"UT WOS:", r[kAccessionNumber]);
    else out.Add(u"UT WOS:", EiExportReader::PaperKeyOf(r));
    out.Add(u"ER");
    return true;
}

}  // namespace ruvuvov1::WosExport
