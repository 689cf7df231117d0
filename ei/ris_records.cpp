#include "ei/ris_records.h"

#include "ei/field_table.h"

#include <algorithm>
#include <array>

namespace ruvuvov1::EiExportReader {

namespace {

// The tags whose value goes to a field as it is.
struct TagField {
    TextView tag;
    Field field;
};
constexpr std::array<TagField, 14> kTagFields{{
    {u"U1", kAccessionNumber},
    {u"TI", kTitle},
    {u"JO", kSourceTitle},
    {u"T3", kSourceTitle},
    {u"VL", kVolume},
    {u"IS", kIssue},
    {u"SN", kIssn},
    {u"PB", kPublisher},
    {u"N2", kAbstract},
    {u"DO", kDoi},
    {u"BT", kConferenceName},
    {u"CY", kConferenceLocation},
    {u"LA", kLanguage},
    {u"U2", kClassificationCode},
}};

// The tags whose lines make one list: the field, and what joins the values.
struct TagList {
    TextView tag;
    Field field;
    TextView joint;
};
constexpr std::array<TagList, 2> kTagLists{{
    {u"A1", kAuthors, u"; "},
    {u"ED", kEditors, u"; "},
}};

// The record types the service writes, as the plain text names them.
struct RecordType {
    TextView type, documentType;
};
constexpr std::array<RecordType, 9> kRecordTypes{{
    {u"JOUR", u"Journal article (JA)"},
    {u"CONF", u"Conference article (CA)"},
    {u"CHAP", u"Book chapter (CH)"},
    {u"BOOK", u"Book (BK)"},
    {u"PAT", u"Patent (PA)"},
    {u"RPRT", u"Report (RP)"},
    {u"THES", u"Dissertation (DS)"},
    {u"UNPB", u"Preprint (PP)"},
    {u"STAND", u"Standard (ST)"},
}};

// Countries an affiliation ends in, the longer first where one ends another.
constexpr std::array<TextView, 40> kCountries{{
    u"People's Republic of China", u"P.R. China", u"China", u"Taiwan", u"Hong Kong", u"Macau", u"Japan",
    u"South Korea", u"Korea", u"Singapore", u"India", u"Iran", u"Pakistan", u"Malaysia", u"Thailand", u"Vietnam",
    u"United States", u"USA", u"Canada", u"Mexico", u"Brazil", u"Australia", u"New Zealand", u"United Kingdom", u"UK",
    u"Ireland", u"France", u"Germany", u"Italy", u"Spain", u"Portugal", u"Netherlands", u"Belgium", u"Switzerland",
    u"Austria", u"Sweden", u"Norway", u"Denmark", u"Finland", u"Russia",
}};

// The words an affiliation begins with: an organisation, or a unit of one.
constexpr std::array<TextView, 24> kFirstWords{{
    u"School", u"College", u"Department", u"Dept", u"Faculty", u"Institute", u"Institution", u"University",
    u"Univ", u"Laboratory", u"Lab", u"State Key", u"Key Laboratory", u"Key Lab", u"Center", u"Centre", u"Academy",
    u"Chinese Academy", u"Graduate School", u"Research", u"National", u"Division", u"Hospital", u"Beijing",
}};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }

// «TI  - Title»: the tag and its value; false for a line of no tag.
bool TagOf(TextView line, TextView& tag, TextView& value) {
    if (line.size() < 5 || line.substr(2, 3) != u"  -") return false;
    if (!std::all_of(line.begin(), line.begin() + 2, [](char16_t c) { return IsUpper(c) || IsDigit(c); })) return false;
    tag = line.substr(0, 2);
    value = TrimSpaces(line.substr(5));
    return true;
}

// The year of «2013/03/» or «2013».
TextView YearOf(TextView date) {
    std::size_t digits = 0;
    while (digits < date.size() && IsDigit(date[digits])) ++digits;
    return digits == 4 ? date.substr(0, 4) : date;
}

bool IsPageNumber(TextView page) { return !page.empty() && std::all_of(page.begin(), page.end(), IsDigit); }

TextView DoiOf(TextView link) {
    for (TextView prefix : {TextView(u"http://dx.doi.org/"), TextView(u"https://doi.org/"), TextView(u"https://dx.doi.org/")})
        if (link.starts_with(prefix)) return link.substr(prefix.size());
    return {};
}

}  // namespace

std::vector<Text> GluedAffiliations(TextView glued) {
    std::vector<Text> affiliations;
    std::size_t from = 0;
    for (std::size_t i = 0; i < glued.size(); ++i) {
        for (TextView country : kCountries) {
            if (glued.substr(i, country.size()) != country) continue;
            std::size_t end = i + country.size();
            // The country ends an address: a comma or a space before it, and the capital of a first word after it.
            if (i == 0 || (glued[i - 1] != u' ' && glued[i - 1] != u',') || end >= glued.size() || !IsUpper(glued[end]))
                continue;
            TextView next = glued.substr(end);
            bool starts = std::any_of(kFirstWords.begin(), kFirstWords.end(), [&](TextView word) {
                return next.starts_with(word) && (next.size() == word.size() || next[word.size()] == u' ' ||
                                                  next[word.size()] == u',' || next[word.size()] == u'.');
            });
            if (!starts) continue;
            affiliations.emplace_back(TrimSpaces(glued.substr(from, end - from)));
            from = end;
            i = end - 1;
            break;
        }
    }
    affiliations.emplace_back(TrimSpaces(glued.substr(from)));
    return affiliations;
}

void RisRecords::Line(TextView line) {
    if (!line.empty() && line[0] == u'\uFEFF') line.remove_prefix(1);
    TextView tag, value;
    if (!TagOf(line, tag, value)) {
        // A value's next line: the service writes none, an editor may.
        if (inRecord_ && !tags_.empty() && !TrimSpaces(line).empty()) tags_.back().second.append(u" ").append(TrimSpaces(line));
        else if (!TrimSpaces(line).empty()) builder_.LeaveOut();
        return;
    }
    if (tag == u"TY") {
        Write();
        inRecord_ = true;
    } else if (tag == u"ER") {
        Write();
        return;
    } else if (!inRecord_) {
        builder_.LeaveOut();
        return;
    }
    tags_.emplace_back(Text(tag), Text(value));
}

void RisRecords::EndFile() { Write(); }

// The record's tags as the plain text's fields.
void RisRecords::Write() {
    if (!inRecord_) return;
    inRecord_ = false;
    builder_.StartRecord();
    Text lists[kTagLists.size()];
    Text startPage, endPage, keywords, affiliations, linkDoi;
    bool mainHeading = false, doi = false;
    for (const auto& entry : tags_) {
        const Text& tag = entry.first;
        const Text& value = entry.second;
        if (value.empty()) continue;
        if (tag == u"TY") {
            for (const RecordType& type : kRecordTypes)
                if (type.type == value) builder_.Put(kDocumentType, type.documentType, false, false);
            continue;
        }
        if (tag == u"PY" || tag == u"Y1") {
            builder_.Put(kPublicationYear, YearOf(value));
            continue;
        }
        // The sponsor and the start page share «SP»: a start page is a number.
        if (tag == u"SP") {
            if (IsPageNumber(value) && startPage.empty()) startPage = value;
            else builder_.Put(kSponsor, value);
            continue;
        }
        if (tag == u"EP") {
            endPage = value;
            continue;
        }
        if (tag == u"BN") {
            builder_.Put(value.size() > 12 ? kIsbn13 : kIsbn10, value);
            continue;
        }
        if (tag == u"KW") {
            if (!std::exchange(mainHeading, true)) builder_.Put(kMainHeading, value);
            else keywords.append(keywords.empty() ? u"" : u" - ").append(value);
            continue;
        }
        if (tag == u"AD") {
            for (const Text& affiliation : GluedAffiliations(value))
                if (!affiliation.empty()) affiliations.append(affiliations.empty() ? u"" : u"; ").append(affiliation);
            continue;
        }
        if (tag == u"L2" || tag == u"UR") {
            if (linkDoi.empty()) linkDoi = DoiOf(value);
            continue;
        }
        doi = doi || tag == u"DO";
        auto list = std::find_if(kTagLists.begin(), kTagLists.end(), [&](const TagList& l) { return l.tag == tag; });
        if (list != kTagLists.end()) {
            Text& joined = lists[list - kTagLists.begin()];
            joined.append(joined.empty() ? u"" : list->joint).append(value);
            continue;
        }
        auto known = std::find_if(kTagFields.begin(), kTagFields.end(), [&](const TagField& t) { return t.tag == tag; });
        if (known != kTagFields.end()) builder_.Put(known->field, value);
        else builder_.Put(labels_.FieldOf(tag + u":"), value);
    }
    for (std::size_t i = 0; i < kTagLists.size(); ++i)
        if (!lists[i].empty()) builder_.Put(kTagLists[i].field, lists[i]);
    if (!affiliations.empty()) builder_.Put(kAuthorAffiliation, affiliations);
    if (!keywords.empty()) builder_.Put(kControlledTerms, keywords);
    if (!startPage.empty()) builder_.Put(kPages, endPage.empty() ? startPage : startPage + u"-" + endPage);
    if (!doi && !linkDoi.empty()) builder_.Put(kDoi, linkDoi);
    tags_.clear();
}

}  // namespace ruvuvov1::EiExportReader
