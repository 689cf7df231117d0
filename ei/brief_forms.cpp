#include "ei/brief_forms.h"

#include "ei/entities.h"
#include "ei/field_lines.h"
#include "ei/field_table.h"
#include "text/ansi_codec.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace ruvuvov1::EiExportReader {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// «22-32», «e1023-e1030»: two page numbers and one dash between them.
bool IsPageRange(TextView token) {
    std::size_t dash = token.find(u'-');
    if (dash == TextView::npos || token.find(u'-', dash + 1) != TextView::npos) return false;
    auto isPage = [](TextView page) {
        return !page.empty() && page.size() <= 12 && std::any_of(page.begin(), page.end(), IsDigit) &&
               std::all_of(page.begin(), page.end(), [](char16_t c) {
                   return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
               });
    };
    return isPage(token.substr(0, dash)) && isPage(token.substr(dash + 1));
}

TextView Trimmed(TextView text) {
    std::size_t first = 0, last = text.size();
    while (first < last && (text[first] == u' ' || text[first] == u'\t')) ++first;
    while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t')) --last;
    return text.substr(first, last - first);
}

constexpr TextView kSourceMark = u"Source: ";

// Where «Source: » begins the source on the line, at its start or after a space; npos where not.
std::size_t SourceAt(TextView line) {
    if (line.starts_with(kSourceMark)) return 0;
    std::size_t at = line.find(u" Source: ");
    return at == TextView::npos ? at : at + 1;
}

// The labels that run together on the Abstract form's lines, with their fields.
struct RunLabel {
    TextView label;
    Field field;
};
constexpr std::array<RunLabel, 12> kRunLabels{{
    {u"Publisher:", kPublisher},
    {u"Author affiliation:", kAuthorAffiliation},
    {u"Abstract:", kAbstract},
    {u"Main Heading:", kMainHeading},
    {u"Main heading:", kMainHeading},
    {u"Controlled terms:", kControlledTerms},
    {u"Uncontrolled terms:", kUncontrolledTerms},
    {u"Classification Code:", kClassificationCode},
    {u"Classification code:", kClassificationCode},
    {u"Treatment:", kTreatment},
    {u"Language:", kLanguage},
    {u"Database:", kDatabase},
}};

bool BeginsWithRunLabel(TextView line) {
    return std::any_of(kRunLabels.begin(), kRunLabels.end(), [&](const RunLabel& l) { return line.starts_with(l.label); });
}

constexpr TextView kInPress = u"Article in Press";

bool IsCopyright(TextView line) {
    return line.starts_with(u"Compilation and indexing terms, Copyright") || line.starts_with(u"Copyright ");
}

// The values a record of these forms gives, in the order they are handed on.
using Values = std::vector<std::pair<Field, Text>>;

void Add(Values& values, Field field, TextView value) {
    value = Trimmed(value);
    if (!value.empty()) values.emplace_back(field, Text(value));
}

// «Journal,  v 35, n 3,  p 1109-1112,  January 2017» and a conference's
// «Proceedings, p 1-9,  July 7, 2016,  Proceedings title»: the source
// title, then volume, issue and pages («v», «n», «p»), then the date and,
// for a conference, the title of its proceedings.
void AddSource(Values& values, TextView source) {
    // Where the first of «, v 35», «, n 3», «, p 1-12» begins; the Abstract
    // form writes pages without «p» («, 22-32»), which the first may be where
    // a field follows it.
    auto marked = [&](std::size_t comma, std::size_t& token) {
        token = comma + 1;
        while (token < source.size() && source[token] == u' ') ++token;
        return token + 2 < source.size() && (source[token] == u'v' || source[token] == u'n' || source[token] == u'p') &&
               source[token + 1] == u' ' && source[token + 2] != u' ';
    };
    auto bare = [&](std::size_t comma, std::size_t& token, bool first) {
        token = comma + 1;
        while (token < source.size() && source[token] == u' ') ++token;
        std::size_t end = std::min(source.find(u',', token), source.size());
        return IsPageRange(source.substr(token, end - token)) &&
               (!first || end == source.size() || source.substr(end).starts_with(u",  "));
    };
    std::size_t bibStart = TextView::npos, token = 0;
    for (std::size_t comma = source.find(u','); comma != TextView::npos; comma = source.find(u',', comma + 1))
        if (marked(comma, token) || bare(comma, token, true)) {
            bibStart = comma;
            break;
        }
    TextView rest;
    if (bibStart != TextView::npos) {
        Add(values, kSourceTitle, source.substr(0, bibStart));
        std::size_t at = bibStart;
        for (bool first = true; at != TextView::npos; first = false) {
            std::size_t end;
            if (marked(at, token)) {
                end = std::min(source.find(u',', token), source.size());
                Add(values, source[token] == u'v' ? kVolume : source[token] == u'n' ? kIssue : kPages,
                    source.substr(token + 2, end - token - 2));
            } else if (bare(at, token, first)) {
                end = std::min(source.find(u',', token), source.size());
                Add(values, kPages, source.substr(token, end - token));
            } else {
                break;
            }
            at = end < source.size() ? end : TextView::npos;
        }
        rest = at == TextView::npos ? TextView() : source.substr(at + 1);
    } else {
        std::size_t end = source.find(u",  ");
        Add(values, kSourceTitle, source.substr(0, end));
        rest = end == TextView::npos ? TextView() : source.substr(end + 1);
    }
    rest = Trimmed(rest);
    std::size_t dateEnd = rest.find(u",  ");
    TextView date = Trimmed(rest.substr(0, dateEnd));
    Add(values, kIssueDate, date);
    // The year: the date's last run of four digits.
    for (std::size_t end = date.size(); end >= 4; --end) {
        TextView four = date.substr(end - 4, 4);
        if (std::all_of(four.begin(), four.end(), IsDigit) && (end == date.size() || !IsDigit(date[end])) &&
            (end == 4 || !IsDigit(date[end - 5]))) {
            Add(values, kPublicationYear, four);
            break;
        }
    }
    if (dateEnd != TextView::npos) Add(values, kMonographTitle, rest.substr(dateEnd + 3));
}

// The labels of the identifiers after the source that the field table does
// not know: the conference, written «Conference: name, date, place».
constexpr TextView kConference = u"Conference:";

// The identifier that `item` begins with: its field and where its value begins.
std::optional<std::pair<Field, std::size_t>> IdentifierAt(TextView item) {
    if (const FieldLabel* label = KnownLabelAt(item); label && label->field != kSourceTitle && label->field != kSource)
        return std::pair{label->field, label->label.size()};
    if (item.starts_with(kConference)) return std::pair{kConferenceName, kConference.size()};
    return std::nullopt;
}

// «;  ISSN: 02588013,  E-ISSN: 2050749X; DOI: 10.1016/…; Article number: 1492252;  ISBN-13: …;  Conference: …;»
void AddIdentifiers(Values& values, TextView identifiers) {
    for (std::size_t from = 0; from < identifiers.size();) {
        std::size_t end = std::min({identifiers.find(u';', from), identifiers.find(u",  ", from), identifiers.size()});
        TextView item = Trimmed(identifiers.substr(from, end - from));
        if (auto identifier = IdentifierAt(item)) Add(values, identifier->first, item.substr(identifier->second));
        from = end + 1;
    }
}

// Where the identifiers after the source begin: «;» and an identifier's label.
std::size_t IdentifiersAt(TextView text) {
    for (std::size_t at = text.find(u';'); at != TextView::npos; at = text.find(u';', at + 1))
        if (IdentifierAt(Trimmed(text.substr(at + 1)))) return at;
    return TextView::npos;
}

struct Author {
    TextView name, numbers, affiliation;
};

// «Luo, Yu1, 3»: where the affiliation numbers glued onto the name begin, or npos.
std::size_t NumbersAt(TextView item) {
    for (std::size_t end = item.size();;) {
        std::size_t digits = end;
        while (digits > 0 && IsDigit(item[digits - 1])) --digits;
        if (digits == end) return TextView::npos;
        std::size_t before = digits;
        while (before > 0 && item[before - 1] == u' ') --before;
        if (before >= 2 && item[before - 1] == u',' && IsDigit(item[before - 2])) {
            end = before - 1;  // another number before this one
            continue;
        }
        // The first number is glued onto the name's last letter.
        return digits > 0 && digits == before && item[digits - 1] != u',' ? digits : TextView::npos;
    }
}

// «Zhang, Dongxiang (affiliation); Guo, Long» and «Liu, Zhiwei1; Luo, Yu1, 3»,
// cut at each «;» outside brackets.
std::vector<Author> AuthorsOf(TextView text) {
    std::vector<Author> authors;
    int depth = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        char16_t c = i < text.size() ? text[i] : u';';
        if (c == u'(') ++depth;
        if (c == u')' && depth > 0) --depth;
        if (c != u';' || (depth > 0 && i < text.size())) continue;
        TextView item = Trimmed(text.substr(from, i - from));
        from = i + 1;
        depth = 0;
        if (item.empty()) continue;
        Author author{item, {}, {}};
        if (std::size_t open = item.find(u'('); open != TextView::npos && item.back() == u')') {
            author.name = Trimmed(item.substr(0, open));
            author.affiliation = Trimmed(item.substr(open + 1, item.size() - open - 2));
        } else if (std::size_t numbers = NumbersAt(item); numbers != TextView::npos) {
            author.name = item.substr(0, numbers);
            author.numbers = item.substr(numbers);
        }
        authors.push_back(author);
    }
    return authors;
}

// «1 College of …, China2 Department of …, Hong Kong3 …»: the affiliations
// are numbered 1, 2, … in order, so each next one is found by its number
// glued onto the end of the one before.
Text NumberedAffiliations(TextView text) {
    if (text.size() < 2 || text[0] != u'1' || IsDigit(text[1])) return Text(text);
    Text out;
    std::size_t start = 1;
    for (int number = 2;; ++number) {
        const Text next = AnsiCodec::DecodeUtf8(std::to_string(number));
        std::size_t at = start;
        for (at = text.find(next, at); at != TextView::npos; at = text.find(next, at + 1)) {
            char16_t before = text[at - 1], after = at + next.size() < text.size() ? text[at + next.size()] : u' ';
            // «No.2 Linggong Road» is a street's number inside an address, not the next affiliation's.
            bool streetNumber = at >= 3 && (text.substr(at - 3, 3) == u"No." || text.substr(at - 3, 3) == u"no.");
            if (!IsDigit(before) && before != u' ' && !IsDigit(after) && after == u' ' && !streetNumber) break;
        }
        TextView part = Trimmed(text.substr(start, at == TextView::npos ? TextView::npos : at - start));
        while (!part.empty() && (part.back() == u';' || part.back() == u',')) part = Trimmed(part.substr(0, part.size() - 1));
        if (!out.empty()) out += u"; ";
        out += u"(" + AnsiCodec::DecodeUtf8(std::to_string(number - 1)) + u") ";
        out += part;
        if (at == TextView::npos) return out;
        start = at + next.size();
    }
}

void AddAuthors(Values& values, TextView text, bool abstractForm) {
    std::vector<Author> authors = AuthorsOf(text);
    Text names, affiliations;
    std::vector<TextView> places;
    for (const Author& author : authors) {
        if (!names.empty()) names += u"; ";
        names += author.name;
        if (!author.affiliation.empty()) {
            auto place = std::find(places.begin(), places.end(), author.affiliation);
            if (place == places.end()) place = places.insert(places.end(), author.affiliation);
            names += u" (" + AnsiCodec::DecodeUtf8(std::to_string(place - places.begin() + 1)) + u")";
        } else if (!author.numbers.empty()) {
            names += u" (" + Text(author.numbers) + u")";
        }
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (!affiliations.empty()) affiliations += u"; ";
        affiliations.append(u"(").append(AnsiCodec::DecodeUtf8(std::to_string(i + 1))).append(u") ").append(places[i]);
    }
    Add(values, kAuthors, names);
    if (!abstractForm) Add(values, kAuthorAffiliation, affiliations);
}

// «Publisher: Royal Society of ChemistryAuthor affiliation: 1 College …»:
// each label begins a value that runs to the next label. A label begins a
// line or is glued onto the value before it; after a space it is a word of
// that value («a Domain Specific Language: its compiler»).
bool AddRunTogether(Values& values, TextView text) {
    bool any = false;
    auto next = [&](std::size_t from, const RunLabel*& found) {
        std::size_t best = TextView::npos;
        for (const RunLabel& label : kRunLabels)
            for (std::size_t at = text.find(label.label, from); at < best; at = text.find(label.label, at + 1))
                if (at == 0 || (text[at - 1] != u' ' && text[at - 1] != u'\t')) {
                    best = at;
                    found = &label;
                    break;
                }
        return best;
    };
    const RunLabel* label = nullptr;
    for (std::size_t at = next(0, label); at != TextView::npos;) {
        const RunLabel* current = label;
        std::size_t valueAt = at + current->label.size();
        std::size_t end = next(valueAt, label);
        TextView value = Trimmed(text.substr(valueAt, end == TextView::npos ? TextView::npos : end - valueAt));
        if (current->field == kAbstract) {
            // «… (65 refs.)»: the number of references.
            if (value.ends_with(u" refs.)") || value.ends_with(u" ref.)")) {
                std::size_t open = value.rfind(u'(');
                TextView count = value.substr(open + 1, value.find(u' ', open) - open - 1);
                if (open != TextView::npos && !count.empty() && std::all_of(count.begin(), count.end(), IsDigit)) {
                    Add(values, kNumberOfReferences, count);
                    value = Trimmed(value.substr(0, open));
                }
            }
        }
        if (current->field == kAuthorAffiliation) Add(values, kAuthorAffiliation, NumberedAffiliations(value));
        else Add(values, current->field, value);
        any = any || (current->field != kDatabase && current->field != kLanguage);
        at = end;
    }
    return any;
}

// A line that is a field of the Detailed form, as the service writes it: a
// known label with its value right after the colon.
bool IsDetailedFieldLine(TextView line) {
    std::size_t end = 0;
    const FieldLabel* label = KnownLabelAt(line);
    if (label) end = label->label.size();
    else label = KnownLabelInAnyCaseAt(line, end);
    return label && (end == line.size() || (line[end] != u' ' && line[end] != u'\t'));
}

}  // namespace

bool BeginsDetailedRecord(TextView line) { return IsDetailedFieldLine(line); }

void BriefRecords::StartRecord(bool startLine) {
    ReadRecord();
    if (startLine) builder_.StartRecord();
    startLine_ = startLine;
    inRecord_ = true;
}

void BriefRecords::Line(TextView line) {
    if (inRecord_) lines_.emplace_back(line);
}

void BriefRecords::EndRecord() {
    ReadRecord();
    inRecord_ = false;
}

namespace {

// Whether a record's lines have these forms' shape: a source line after the
// title, or at least EI's database line and no field line first. Anything
// else is read as field lines.
bool HasBriefShape(const std::vector<TextView>& text) {
    if (IsDetailedFieldLine(text[0])) return false;
    bool database = false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (SourceAt(text[i]) != TextView::npos) return true;
        database = database || text[i].starts_with(u"Database: ");
    }
    return database && LabelFormAt(text[0]) == 0;
}

// «(Research on X)» on a line of its own after the title: its translation.
bool IsTranslation(TextView line) { return line.size() > 2 && line.front() == u'(' && line.back() == u')'; }

// «… May 1, 2020 Language: Chinese»: the language the Source line ends with, taken off it.
TextView TakeLanguage(TextView& source) {
    constexpr TextView kLanguage = u" Language: ";
    std::size_t at = source.rfind(kLanguage);
    if (at == TextView::npos) return {};
    TextView language = Trimmed(source.substr(at + kLanguage.size()));
    source = source.substr(0, at);
    return language;
}

}  // namespace

void BriefRecords::ReadRecord() {
    if (!inRecord_) return;
    inRecord_ = false;
    std::vector<Text> lines = std::move(lines_);
    lines_.clear();
    // Entities are decoded first: a «;» of «Nguy&#7877;n» separates no authors.
    std::vector<Text> decoded;
    std::vector<TextView> text;
    decoded.reserve(lines.size());
    for (const Text& line : lines)
        if (TextView trimmed = Trimmed(line); !trimmed.empty())
            text.push_back(decoded.emplace_back(MayHoldEntities(trimmed) ? DecodeEntities(trimmed) : Text(trimmed)));
    if (text.empty()) return;
    if (!HasBriefShape(text)) {  // a record of field lines, or lines of no record
        for (const Text& line : lines) ReadFieldLine(line, builder_, labels_);
        return;
    }
    Values values;
    Add(values, kTitle, text[0]);
    std::size_t line = 1;
    if (line < text.size() && IsTranslation(text[line]) && SourceAt(text[line]) == TextView::npos) {
        Add(values, kTitleOfTranslation, text[line].substr(1, text[line].size() - 2));
        ++line;
    }
    while (line < text.size() && SourceAt(text[line]) == TextView::npos && !IsCopyright(text[line]) &&
           !BeginsWithRunLabel(text[line]))
        ++line;
    bool abstractForm = false;
    TextView authors;
    Text source;
    if (line < text.size() && SourceAt(text[line]) != TextView::npos) {
        std::size_t at = SourceAt(text[line]);
        authors = Trimmed(text[line].substr(0, at));
        TextView own = text[line].substr(at + kSourceMark.size());
        Add(values, kLanguage, TakeLanguage(own));
        source = own;
        // The identifiers, and a source too long for its line, follow on lines of their own.
        while (++line < text.size() && !BeginsWithRunLabel(text[line]) && text[line] != kInPress && !IsCopyright(text[line])) {
            TextView more = text[line];
            if (more.starts_with(u";")) abstractForm = true;
            else Add(values, kLanguage, TakeLanguage(more));
            source += u" ";
            source += more;
        }
    }
    TextView rest = source;
    if (std::size_t identifiers = IdentifiersAt(rest); identifiers != TextView::npos) {
        AddIdentifiers(values, rest.substr(identifiers + 1));
        rest = rest.substr(0, identifiers);
        abstractForm = true;
    }
    if (!rest.empty()) AddSource(values, Trimmed(rest));
    Text runTogether;
    for (; line < text.size(); ++line) {
        if (text[line] == kInPress) Add(values, kDocumentType, text[line]);
        else if (!IsCopyright(text[line])) runTogether += Text(text[line]) + u"\n";
    }
    abstractForm = AddRunTogether(values, runTogether) || abstractForm;
    // The Abstract form glues the affiliation numbers onto the names.
    const std::vector<Author> named = AuthorsOf(authors);
    abstractForm = abstractForm || std::any_of(named.begin(), named.end(), [](const Author& a) { return !a.numbers.empty(); });
    AddAuthors(values, authors, abstractForm);
    // In the order of a Detailed record's fields.
    std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!startLine_) builder_.StartRecord();  // a record of its own, also after a file's other lines
    builder_.SetForm(abstractForm ? RecordForm::kAbstract : RecordForm::kCitation);
    // Decoded already: an «&» left in a value is the value's own.
    for (const auto& [field, value] : values) builder_.Put(field, value, false);
}

}  // namespace ruvuvov1::EiExportReader
