#include "ei/bibtex_records.h"

#include "ei/field_table.h"
#include "text/primitives.h"

#include <algorithm>
#include <array>

namespace ruvuvov1::EiExportReader {

namespace {

// The names whose value goes to a field as it is; a second value of the
// same name to `second` (a translated title, an abbreviated journal).
struct NameField {
    TextView name;
    Field field;
    Field second;
};
constexpr std::array<NameField, 11> kNameFields{{
    {u"title", kTitle, kTitleOfTranslation},
    {u"journal", kSourceTitle, kAbbreviatedSourceTitle},
    {u"booktitle", kSourceTitle, kSourceTitle},
    {u"volume", kVolume, kVolume},
    {u"number", kIssue, kIssue},
    {u"year", kPublicationYear, kPublicationYear},
    {u"issn", kIssn, kEIssn},
    {u"language", kLanguage, kLanguage},
    {u"abstract", kAbstract, kAbstract},
    {u"key", kMainHeading, kMainHeading},
    {u"publisher", kPublisher, kPublisher},
}};

// The entry types, as the plain text names the document type.
struct EntryType {
    TextView type, documentType;
};
constexpr std::array<EntryType, 7> kEntryTypes{{
    {u"article", u"Journal article (JA)"},
    {u"inproceedings", u"Conference article (CA)"},
    {u"incollection", u"Book chapter (CH)"},
    {u"inbook", u"Book chapter (CH)"},
    {u"book", u"Book (BK)"},
    {u"techreport", u"Report (RP)"},
    {u"phdthesis", u"Dissertation (DS)"},
}};

Text Folded(TextView text) {
    Text folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), AsciiLower);
    return folded;
}

bool IsNameUnit(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_'; }

// A value's end on its line: «},» or «}» last; the value without it, and
// whether it ends there.
TextView ValueOnLine(TextView rest, bool& ends) {
    TextView trimmed = TrimSpaces(rest);
    ends = true;
    if (trimmed.ends_with(u"},")) return trimmed.substr(0, trimmed.size() - 2);
    if (trimmed.ends_with(u"}")) return trimmed.substr(0, trimmed.size() - 1);
    ends = false;
    return trimmed;
}

// «A;B;» or «a;b;» as a list joined by `joint`.
Text Listed(TextView values, TextView joint) {
    Text out;
    for (std::size_t from = 0; from < values.size();) {
        std::size_t semicolon = std::min(values.find(u';', from), values.size());
        TextView item = TrimSpaces(values.substr(from, semicolon - from));
        if (!item.empty()) out.append(out.empty() ? u"" : joint).append(item);
        from = semicolon + 1;
    }
    return out;
}

// «A and B» as «A; B».
Text Authors(TextView value) {
    Text out;
    for (std::size_t from = 0; from <= value.size();) {
        std::size_t and_ = value.find(u" and ", from);
        std::size_t end = and_ == TextView::npos ? value.size() : and_;
        TextView name = TrimSpaces(value.substr(from, end - from));
        if (!name.empty()) out.append(out.empty() ? u"" : u"; ").append(name);
        if (and_ == TextView::npos) break;
        from = and_ + 5;
    }
    return out;
}

// «50 - 58» as «50-58».
Text Pages(TextView value) {
    Text out;
    for (char16_t c : value)
        if (c != u' ') out += c;
    return out;
}

TextView DoiOf(TextView link) {
    for (TextView prefix : {TextView(u"http://dx.doi.org/"), TextView(u"https://doi.org/"), TextView(u"https://dx.doi.org/")})
        if (link.starts_with(prefix)) return link.substr(prefix.size());
    return {};
}

}  // namespace

void BibtexRecords::Line(TextView line) {
    if (!line.empty() && line[0] == u'\uFEFF') line.remove_prefix(1);
    TextView trimmed = TrimSpaces(line);
    if (inValue_ && !fields_.empty()) {
        bool ends = false;
        TextView more = ValueOnLine(line, ends);
        fields_.back().second.append(u"\n").append(more);
        inValue_ = !ends;
        return;
    }
    if (trimmed.empty()) return;
    if (trimmed[0] == u'@') {
        Write();
        std::size_t brace = trimmed.find(u'{');
        if (brace == TextView::npos) return builder_.LeaveOut();
        type_ = Folded(trimmed.substr(1, brace - 1));
        TextView key = trimmed.substr(brace + 1);
        if (key.ends_with(u",")) key.remove_suffix(1);
        key_ = TrimSpaces(key);
        inRecord_ = true;
        return;
    }
    if (trimmed == u"}") return Write();
    std::size_t equals = trimmed.find(u" = {");
    if (!inRecord_ || equals == TextView::npos ||
        !std::all_of(trimmed.begin(), trimmed.begin() + static_cast<std::ptrdiff_t>(equals), IsNameUnit))
        return builder_.LeaveOut();
    bool ends = false;
    TextView value = ValueOnLine(trimmed.substr(equals + 4), ends);
    fields_.emplace_back(Folded(trimmed.substr(0, equals)), Text(value));
    inValue_ = !ends;
}

void BibtexRecords::EndFile() { Write(); }

void BibtexRecords::Write() {
    if (!inRecord_) return;
    inRecord_ = inValue_ = false;
    builder_.StartRecord();
    if (!key_.empty()) builder_.Put(kAccessionNumber, key_, false, false);
    for (const EntryType& type : kEntryTypes)
        if (type.type == type_) builder_.Put(kDocumentType, type.documentType, false, false);
    std::array<bool, kKnownFieldEnd> seen{};
    bool copyright = false;
    for (const auto& entry : fields_) {
        const Text& name = entry.first;
        const Text& value = entry.second;
        if (TrimSpaces(value).empty()) continue;
        if (name == u"author") {
            builder_.Put(kAuthors, Authors(value));
        } else if (name == u"editor") {
            builder_.Put(kEditors, Listed(value, u"; "));
        } else if (name == u"keywords") {
            builder_.Put(kControlledTerms, Listed(value, u" - "));
        } else if (name == u"pages") {
            builder_.Put(kPages, Pages(value));
        } else if (name == u"isbn") {
            builder_.Put(TrimSpaces(value).size() > 12 ? kIsbn13 : kIsbn10, value);
        } else if (name == u"url" && !DoiOf(value).empty()) {
            builder_.Put(kDoi, DoiOf(value));
        } else if (name == u"address" && type_ == u"inproceedings") {
            builder_.Put(kConferenceLocation, value);
        } else if (name == u"copyright") {
            // The copyright line, then the database.
            if (std::exchange(copyright, true)) builder_.Put(kDatabase, value);
        } else {
            auto known = std::find_if(kNameFields.begin(), kNameFields.end(), [&](const NameField& f) { return f.name == name; });
            if (known == kNameFields.end()) {
                builder_.Put(labels_.FieldOf(name + u":"), value);
                continue;
            }
            Field field = std::exchange(seen[static_cast<std::size_t>(known->field)], true) ? known->second : known->field;
            builder_.Put(field, value);
        }
    }
    fields_.clear();
    key_.clear();
}

}  // namespace ruvuvov1::EiExportReader
