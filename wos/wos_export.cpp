#include "wos/wos_export.h"

#include "ei/export_reader.h"
#include "ei/field_table.h"
#include "text/files.h"
#include "text/path_text.h"
#include "text/scan.h"
#include "wos/affiliation_linker.h"
#include "wos/author_lines.h"
#include "wos/author_list.h"
#include "wos/corresponding_author.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <numeric>
#include <vector>

namespace ruvuvov1::WosExport {

namespace fs = std::filesystem;

namespace {

constexpr std::array<TextView, 6> kInlineMarkup{u"<inf>", u"</inf>", u"<sup>", u"</sup>", u"<sub>", u"</sub>"};

// The text without its inline markup tags, removed one kind after the other;
// `scratch` holds the result where anything was removed.
TextView WithoutMarkup(TextView text, Text& scratch) {
    if (scan::FindUnit(text, u'<') == TextView::npos) return text;
    TextView current = text;
    for (TextView tag : kInlineMarkup) {
        if (scan::FindText(current, tag) == TextView::npos) continue;
        Text next = ReplaceAll(current, tag, u"");
        scratch.swap(next);
        current = scratch;
    }
    return current;
}

Text IssnLine(TextView issn) {
    if (IsNumericText(issn)) return FormatIssn(issn);
    return Text(LeftPart(issn, 4)) + u"-" + Text(RightPart(issn, 4));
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

// Pages "a-b" give the first and the last page; any other form is the first page as it stands.
struct PageRange {
    TextView begin, end;
};
PageRange PagesOf(TextView pages) {
    std::size_t hyphen = pages.find(u'-');
    if (hyphen != TextView::npos && pages.find(u'-', hyphen + 1) == TextView::npos) {
        TextView begin = TrimSpaces(pages.substr(0, hyphen)), end = TrimSpaces(pages.substr(hyphen + 1));
        if (!begin.empty() && !end.empty()) return {begin, end};
    }
    return {pages, {}};
}

bool IsAbstract(TextView abstract) { return !abstract.empty() && abstract != u"No abstract available"; }

// The abstract without its markup: inline tags taken out, a line break
// («<br/>», «<br>», «<br />») as a space, the «<div …>» wrapper removed.
Text AbstractText(TextView abstract) {
    Text out;
    out.reserve(abstract.size());
    std::size_t from = 0;
    for (std::size_t open = scan::FindUnit(abstract, u'<'); open != TextView::npos;
         open = scan::FindUnit(abstract, u'<', open + 1)) {
        TextView rest = abstract.substr(open);
        std::size_t length = 0;
        TextView replacement;
        for (TextView tag : kInlineMarkup)
            if (rest.starts_with(tag)) length = tag.size();
        for (TextView lineBreak : {TextView(u"<br/>"), TextView(u"<br>"), TextView(u"<br />")})
            if (rest.starts_with(lineBreak)) {
                length = lineBreak.size();
                replacement = u" ";
            }
        if (rest.starts_with(u"</div>")) length = 6;
        if (rest.starts_with(u"<div") && rest.size() > 4 && (rest[4] == u'>' || rest[4] == u' ')) {
            std::size_t close = rest.find(u'>');
            if (close != TextView::npos) length = close + 1;
        }
        if (length == 0) continue;
        out.append(abstract.substr(from, open - from)).append(replacement);
        from = open + length;
        open = from - 1;
    }
    out.append(abstract.substr(from));
    while (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

// A line of the tag and `content`, stored when `field` is not empty.
void AddWhenFilled(OutputLines& out, TextView tag, TextView field, TextView content) {
    if (!field.empty()) out.Add(tag, content);
}
void AddWhenFilled(OutputLines& out, TextView tag, TextView field) { AddWhenFilled(out, tag, field, field); }

}  // namespace

Text KeywordText(const Record& r) {
    // Each term without markup and outer spaces, kept in one buffer, and its
    // case-folded form in another: a record may hold very many.
    struct Term {
        std::size_t at, size, foldedAt, foldedSize;
    };
    std::vector<Term> terms;
    Text bare, folded, scratch;
    auto add = [&](TextView term) {
        TextView b = TrimSpaces(WithoutMarkup(term, scratch));
        if (b.empty()) return;
        Text f = FoldCase(b);
        terms.push_back({bare.size(), b.size(), folded.size(), f.size()});
        bare += b;
        folded += f;
    };
    add(r[kMainHeading]);
    // Terms are separated by " - "; a hyphen inside a term ("Real-time") stays.
    // A list that ends in a separator has lost its last space with the value's.
    for (int field : {kControlledTerms, kUncontrolledTerms}) {
        TextView list = r[field];
        if (list.ends_with(u" -")) list.remove_suffix(2);
        for (TextView term : SplitAll(list, u" - ")) add(term);
    }

    // Of the terms equal but for case, the first stays.
    auto key = [&](std::size_t i) { return TextView(folded).substr(terms[i].foldedAt, terms[i].foldedSize); };
    std::vector<std::size_t> order(terms.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    std::vector<bool> repeated(terms.size(), false);
    for (std::size_t k = 1; k < order.size(); ++k) repeated[order[k]] = key(order[k]) == key(order[k - 1]);

    Text out;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (repeated[i]) continue;
        if (!out.empty()) out += u"; ";
        out.append(TextView(bare).substr(terms[i].at, terms[i].size));
    }
    return out;
}

bool AppendRecordBlock(const Record& r, OutputLines& out) {
    AuthorList::Authors authors = AuthorList::Parse(r[kAuthors]);
    std::vector<AffiliationLinker::Affiliation> affiliations = AffiliationLinker::Parse(r[kAuthorAffiliation]);
    std::optional<std::vector<Text>> addresses = AffiliationLinker::LinkedAddresses(authors, affiliations);
    if (!addresses) return false;
    Text title;
    Text keywords = KeywordText(r);
    TextView isbn = TrimSpaces(r[kIsbn13]).empty() ? TrimSpaces(r[kIsbn10]) : TrimSpaces(r[kIsbn13]);
    PageRange pages = PagesOf(r[kPages]);

    out.Add(u"PT J");
    AuthorLines::AppendNames(u"AU ", authors.names, out);
    AuthorLines::AppendNames(u"BE ", AuthorList::Parse(r[kEditors]).names, out);
    AuthorLines::AppendNames(u"AF ", authors.names, out);
    AddWhenFilled(out, u"TI ", r[kTitle],                  WithoutMarkup(r[kTitle], title));
    AddWhenFilled(out, u"SO ", r[kSourceTitle],            UpperCase(r[kSourceTitle]));
    AddWhenFilled(out, u"LA ", r[kLanguage]);
    AddWhenFilled(out, u"DT ", DocumentTypeLine(r[kDocumentType]));
    AddWhenFilled(out, u"CT ", TrimSpaces(r[kConferenceName]));
    AddWhenFilled(out, u"CY ", TrimSpaces(r[kConferenceDate]));
    AddWhenFilled(out, u"CL ", TrimSpaces(r[kConferenceLocation]));
    AddWhenFilled(out, u"SP ", TrimSpaces(r[kSponsor]));
    AddWhenFilled(out, u"ID ", keywords);
    if (IsAbstract(r[kAbstract]))
        out.Add(u"AB ", AbstractText(r[kAbstract]));
    AffiliationLinker::AppendC1Lines(*addresses, out);
    CorrespondingAuthor::Append(r[kCorrespondingAuthor], r[kCorrAuthorAffiliation], authors, affiliations, out);
    AddWhenFilled(out, u"NR ", r[kNumberOfReferences]);
    AddWhenFilled(out, u"PU ", r[kPublisher]);
    AddWhenFilled(out, u"SN ", r[kIssn],                   IssnLine(r[kIssn]));
    AddWhenFilled(out, u"EI ", r[kEIssn],                  IssnLine(r[kEIssn]));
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
    out.Add(u"UT WOS:", r[kAccessionNumber]);
    out.Add(u"ER");
    return true;
}

namespace {

// An "EI.txt" that this program did not write may be an export the user
// named so: it is read, never replaced.
Error CheckOutputIsOurs(const Folder& folder) {
    InputFile file;
    std::string start;
    if (Error error = file.Open(folder, kOutputName)) {
        // Absent, or not a file: nothing to keep, and the write says what is in the way.
        if (error.code == ErrorCode::kNotAFile || error.systemError == ENOENT) return {};
        return error;
    }
    if (Error error = file.ReadAt(0, 64, start)) return error;
    if (EiExportReader::IsTextOutput(start)) return {};
    return {ErrorCode::kOutputInTheWay, PathText(folder.PathOf(kOutputName)), ""};
}

// Writes each record's block as the reader hands the record on, so that
// only the record being read is held.
class BlockWriter {
public:
    BlockWriter(const AnsiCodec& codec, const Folder& folder) : codec_(codec), folder_(folder) {
        out_.Add(u"FN Thomson Reuters Web of Knowledge");
        out_.Add(u"VR 1.0");
    }

    void Put(const Record& record) {
        if (error_) return;
        if (!AppendRecordBlock(record, out_)) {
            error_ = {ErrorCode::kRecordTooLarge, PathText(folder_.PathOf(kOutputName)), std::to_string(record.number)};
            return;
        }
        out_.Add(u"");
        if (out_.text.size() >= kFlushUnits) error_ = Flush();
    }

    // The end marker, and the file in place of the earlier one.
    Error Finish() {
        if (error_) return error_;
        out_.text += u"EF";  // the end marker has no line break after it
        if (Error error = Flush()) return error;
        // A user's export saved as EI.txt while this run went on is kept, too.
        return file_.Commit([this] { return CheckOutputIsOurs(folder_); });
    }

    // Characters the code page could not hold as they are.
    long long Inexact() const { return inexact_; }

private:
    static constexpr std::size_t kFlushUnits = 1 << 18;

    // Encodes the stored lines into the file. The file is made at the first
    // flush, so that a folder that cannot be read is reported as such.
    Error Flush() {
        Error error;
        if (!file_.IsOpen() && (error = file_.Open(folder_, kOutputName, EiExportReader::kOutputNames))) return error;
        bytes_.clear();
        codec_.EncodeAppend(out_.text, bytes_, &inexact_);
        out_.text.clear();
        return file_.Write(bytes_);
    }

    const AnsiCodec& codec_;
    const Folder& folder_;
    ReplacementFile file_;
    OutputLines out_;
    std::string bytes_;
    long long inexact_ = 0;
    Error error_;            // the first failure; nothing more is written after it
};

}  // namespace

ExportResult Export(const fs::path& path, const AnsiCodec& codec, const EiExportReader::Options& options) {
    Folder folder;
    Error error;
    if ((error = folder.Open(path))) return Failure(error);
    if ((error = CheckOutputIsOurs(folder))) return Failure(error);

    BlockWriter writer(codec, folder);
    EiExportReader::Options reading = options;
    reading.onUnreadable = EiExportReader::OnUnreadableFile::kStop;
    EiExportReader::Outcome read =
        EiExportReader::Read(folder, codec, [&writer](const Record& record) { writer.Put(record); }, reading);
    if (read.failure) return Failure(read.failure);
    if (read.Records() == 0) return Failure({ErrorCode::kNoRecords, PathText(folder.Path()), ""});
    if (!EiExportReader::StillWanted(reading, read)) return Failure({ErrorCode::kCancelled, PathText(folder.Path())});
    if ((error = writer.Finish())) return Failure(error);

    ExportResult result = ResultOf(read);
    result.written = folder.CurrentPath() / kOutputName;
    result.inexact = writer.Inexact();
    result.outputCodePage = codec.Name();
    return result;
}

bool Run(const fs::path& folder, const AnsiCodec& codec, const CommandMessages& messages) {
    return RunCommand(messages, folder, [&] { return Export(folder, codec); });
}

}  // namespace ruvuvov1::WosExport
