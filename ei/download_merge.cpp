#include "ei/download_merge.h"

#include "ei/field_table.h"
#include "text/folding.h"

#include <algorithm>
#include <string>
#include <utility>

namespace ruvuvov1::EiExportReader {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One author of a list: the name, and the affiliation numbers after it.
struct Author {
    TextView name;
    std::vector<int> numbers;
};

// «Li, Ming (1, 2)»: the name, and the numbers of the parentheses that end it.
Author AuthorOf(TextView entry) {
    entry = TrimSpaces(entry);
    Author author{entry, {}};
    if (entry.empty() || entry.back() != u')') return author;
    std::size_t open = entry.rfind(u'(');
    if (open == TextView::npos) return author;
    TextView inside = entry.substr(open + 1, entry.size() - open - 2);
    if (inside.empty() || !std::all_of(inside.begin(), inside.end(), [](char16_t c) { return IsDigit(c) || c == u',' || c == u' '; }))
        return author;
    int number = -1;
    for (char16_t c : inside) {
        if (IsDigit(c)) number = (number < 0 ? 0 : number * 10) + (c - u'0');
        else if (number >= 0) author.numbers.push_back(std::exchange(number, -1));
    }
    if (number >= 0) author.numbers.push_back(number);
    author.name = TrimSpaces(entry.substr(0, open));
    return author;
}

std::vector<Author> AuthorsOf(TextView list) {
    std::vector<Author> authors;
    for (std::size_t from = 0; from <= list.size();) {
        std::size_t end = std::min(list.find(u';', from), list.size());
        if (TextView entry = TrimSpaces(list.substr(from, end - from)); !entry.empty()) authors.push_back(AuthorOf(entry));
        from = end + 1;
    }
    return authors;
}

}  // namespace

void Supplements::Add(const Record& record) {
    TextView accession = TrimSpaces(record[kAccessionNumber]);
    if (accession.empty() || byAccession_.count(Text(accession))) return;
    auto stored = std::make_unique<Stored>();
    std::size_t units = 0;
    for (const Record::Value& value : record.values) units += value.text.size();
    stored->text.reserve(units);
    stored->record = record;
    stored->record.lines = {};
    stored->record.file = {};
    for (Record::Value& value : stored->record.values) {
        std::size_t at = stored->text.size();
        stored->text.append(value.text);
        value.text = TextView(stored->text).substr(at, value.text.size());
    }
    byAccession_.emplace(Text(accession), std::move(stored));
}

const Record* Supplements::Find(const Record& record) const {
    TextView accession = TrimSpaces(record[kAccessionNumber]);
    if (accession.empty()) return nullptr;
    auto found = byAccession_.find(Text(accession));
    if (found == byAccession_.end() || found->second->record.format == record.format) return nullptr;
    return &found->second->record;
}

Text AuthorsWithLinks(TextView authors, TextView linked) {
    std::vector<Author> own = AuthorsOf(authors), other = AuthorsOf(linked);
    if (own.empty() || own.size() != other.size()) return {};
    bool more = false;
    for (std::size_t i = 0; i < own.size(); ++i) {
        if (ComparableWords(WithoutAccents(own[i].name)) != ComparableWords(WithoutAccents(other[i].name))) return {};
        if (!std::includes(other[i].numbers.begin(), other[i].numbers.end(), own[i].numbers.begin(), own[i].numbers.end()))
            return {};
        more = more || other[i].numbers.size() > own[i].numbers.size();
    }
    if (!more) return {};
    Text out;
    for (std::size_t i = 0; i < own.size(); ++i) {
        out.append(i ? u"; " : u"").append(own[i].name);
        for (std::size_t n = 0; n < other[i].numbers.size(); ++n)
            for (char digit : (n ? ", " : " (") + std::to_string(other[i].numbers[n])) out += static_cast<char16_t>(digit);
        if (!other[i].numbers.empty()) out += u')';
    }
    return out;
}

void Enrich(Record& record, const Record& other, std::deque<Text>& made) {
    record.lines = {};
    record.mayHoldLineBreaks = record.mayHoldLineBreaks || other.mayHoldLineBreaks;
    for (const Record::Value& value : other.values) {
        if (value.field >= kKnownFieldEnd || value.field == kAccessionNumber) continue;
        int& slot = record.slot[static_cast<std::size_t>(value.field)];
        if (slot >= 0) continue;
        slot = static_cast<int>(record.values.size());
        record.values.push_back(value);
    }
    int authors = record.slot[kAuthors], linked = other.slot[kAuthors];
    if (authors < 0 || linked < 0) return;
    Text merged = AuthorsWithLinks(record.values[static_cast<std::size_t>(authors)].text,
                                   other.values[static_cast<std::size_t>(linked)].text);
    if (merged.empty()) return;
    record.values[static_cast<std::size_t>(authors)].text = made.emplace_back(std::move(merged));
}

}  // namespace ruvuvov1::EiExportReader
