#include "ei/csv_records.h"

#include "ei/field_table.h"
#include "text/primitives.h"

#include <algorithm>
#include <array>
#include <string>

namespace ruvuvov1::EiExportReader {

namespace {

struct ColumnName {
    TextView name;
    Field field;
};

// The CSV's names for fields the plain text labels otherwise.
constexpr std::array<ColumnName, 3> kColumnNames{{
    {u"ISBN", kIsbn10},
    {u"ISBN13", kIsbn13},
    {u"Publisher/Repository", kPublisher},
}};

struct RawColumn {
    TextView name;
    bool commas;  // its values hold commas, each followed by a space
};

// The columns the service writes without quotes.
constexpr std::array<RawColumn, 5> kRawColumns{{
    {u"Corresponding author", true},
    {u"ISBN", false},
    {u"ISBN13", false},
    {u"Assignee", true},
    {u"Copyright", true},
}};

bool EqualIgnoringCase(TextView a, TextView b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

// The header's names, at its commas.
std::vector<TextView> NamesOf(TextView header) {
    std::vector<TextView> names;
    for (std::size_t from = 0;;) {
        std::size_t comma = header.find(u',', from);
        names.push_back(TrimSpaces(header.substr(from, comma == TextView::npos ? TextView::npos : comma - from)));
        if (comma == TextView::npos) return names;
        from = comma + 1;
    }
}

// The end of a raw cell from `at`: the comma after which the next cell
// begins (a quote, another comma, the line's end) where its values hold
// commas of their own, else the first comma.
std::size_t EndOfRawCell(TextView line, std::size_t at, bool commas) {
    for (std::size_t comma = line.find(u',', at); comma != TextView::npos; comma = line.find(u',', comma + 1))
        if (!commas || comma + 1 == line.size() || line[comma + 1] == u'"' || line[comma + 1] == u',') return comma;
    return line.size();
}

}  // namespace

int FieldOfColumn(TextView name) {
    for (const ColumnName& column : kColumnNames)
        if (EqualIgnoringCase(column.name, name)) return column.field;
    for (const FieldLabel& label : EiFieldTable)
        if (EqualIgnoringCase(label.label.substr(0, label.label.size() - 1), name)) return label.field;
    return 0;
}

Text AffiliationsWithSeparators(TextView affiliations) {
    Text out;
    out.reserve(affiliations.size() + 16);
    int next = 2;
    for (std::size_t i = 0; i < affiliations.size(); ++i) {
        if (affiliations[i] == u' ' && i + 1 < affiliations.size() && affiliations[i + 1] == u'(') {
            std::string number = std::to_string(next);
            std::size_t at = i + 2;
            const std::size_t close = at + number.size();
            bool marker = affiliations.size() > close + 1 &&
                          std::equal(number.begin(), number.end(), affiliations.begin() + static_cast<std::ptrdiff_t>(at),
                                     [](char d, char16_t c) { return c == static_cast<char16_t>(d); }) &&
                          affiliations[close] == u')' && affiliations[close + 1] == u' ';
            if (marker) {
                while (!out.empty() && (out.back() == u' ' || out.back() == u';')) out.pop_back();
                out += u"; ";
                ++next;
                continue;
            }
        }
        out += affiliations[i];
    }
    return out;
}

void CsvRecords::Line(TextView line) {
    if (!line.empty() && line[0] == u'\uFEFF') line.remove_prefix(1);
    if (TrimSpaces(line).empty()) return;
    // A header row: the file's first line, or that of a download joined on.
    if ((line.starts_with(u"Accession number,") || line.starts_with(u"Title,")) && line.ends_with(u",Data Provider"))
        return ReadHeader(line);
    if (columns_.empty()) return builder_.LeaveOut();
    ReadRecord(line);
}

void CsvRecords::EndFile() { columns_.clear(); }

void CsvRecords::ReadHeader(TextView line) {
    columns_.clear();
    form_ = RecordForm::kCitation;
    for (TextView name : NamesOf(line)) {
        int field = FieldOfColumn(name);
        if (field == 0) field = labels_.FieldOf(Text(name) + u":");
        if (field == kAccessionNumber) form_ = RecordForm::kDetailed;
        if (field == kAbstract && form_ == RecordForm::kCitation) form_ = RecordForm::kAbstract;
        Cell cell = Cell::kQuoted;
        for (const RawColumn& raw : kRawColumns)
            if (EqualIgnoringCase(raw.name, name)) cell = raw.commas ? Cell::kRawWithCommas : Cell::kRaw;
        columns_.push_back({field, cell});
    }
}

void CsvRecords::ReadRecord(TextView line) {
    builder_.StartRecord();
    builder_.SetForm(form_);
    std::size_t at = 0;
    for (std::size_t c = 0; c < columns_.size() && at <= line.size(); ++c) {
        const Column& column = columns_[c];
        TextView cell;
        if (at < line.size() && line[at] == u'"' && column.cell == Cell::kQuoted) {
            // A quoted value holds no quote: it ends at the next one.
            std::size_t close = line.find(u'"', at + 1);
            if (close == TextView::npos) close = line.size();
            cell = line.substr(at + 1, close - at - 1);
            at = close + 1;
            std::size_t comma = line.find(u',', std::min(at, line.size()));
            at = comma == TextView::npos ? line.size() + 1 : comma + 1;
        } else {
            std::size_t end = column.cell == Cell::kQuoted ? std::min(line.find(u',', at), line.size())
                                                           : EndOfRawCell(line, at, column.cell == Cell::kRawWithCommas);
            cell = line.substr(at, end - at);
            at = end + 1;
        }
        cell = TrimSpaces(cell);
        if (cell.empty()) continue;
        if (column.field == kAuthorAffiliation) {
            value_ = AffiliationsWithSeparators(cell);
            cell = value_;
        }
        // The service has decoded the entities: an «&» stands for itself.
        builder_.Put(column.field, cell, false, false);
    }
    // Cells past the header's: the line's rest is no value of a column.
    if (at < line.size()) builder_.LeaveOut();
}

}  // namespace ruvuvov1::EiExportReader
