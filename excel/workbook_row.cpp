#include "excel/workbook_row.h"

#include <algorithm>
#include <array>

namespace ruvuvov1 {

namespace {

// Each column as wide as its typical value, in characters: the 14 digits of
// an accession number whole, short fields narrow, long text near 60.
constexpr std::array<double, kFieldCount> kColumnWidths{
    17,  // Accession number
    60,  // Title
    60,  // Authors
    60,  // Author affiliation
    30,  // Corresponding author
    60,  // Corr. author affiliation
    40,  // Source title
    25,  // Abbreviated source title
    8,   // Volume
    40,  // Monograph title
    8,   // Issue
    16,  // Issue date
    8,   // Publication year
    10,  // Pages
    12,  // Article number
    10,  // Language
    11,  // ISSN
    11,  // E-ISSN
    8,   // CODEN
    13,  // ISBN-10
    16,  // ISBN-13
    22,  // Document type
    40,  // Conference name
    24,  // Conference date
    30,  // Conference location
    10,  // Conference code
    30,  // Publisher
    60,  // Abstract
    8,   // Number of references
    30,  // Main heading
    60,  // Controlled terms
    60,  // Uncontrolled terms
    40,  // Classification code
    28,  // DOI
    12,  // Database
};
constexpr double kLaterColumnWidth = 30;
constexpr double kWosUtWidth = 22;  // «WOS:000375246500001»

// `cells` are in column order; `joined` holds the texts that join a field given twice.
void JoinRepeatedFields(std::vector<SheetXml::Cell>& cells, std::vector<Text>& joined) {
    joined.clear();
    joined.reserve(cells.size());  // the cells view them: they must not move
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cells.size();) {
        std::size_t end = i + 1;
        while (end < cells.size() && cells[end].column == cells[i].column) ++end;
        if (end - i > 1) {
            Text& text = joined.emplace_back(cells[i].text);
            for (std::size_t k = i + 1; k < end; ++k) text.append(u"; ").append(cells[k].text);
            cells[i].text = text;
        }
        cells[kept++] = cells[i];
        i = end;
    }
    cells.resize(kept);
}

}  // namespace

int Columns::Of(int field) {
    if (field <= kFieldCount) return field;
    auto index = static_cast<std::size_t>(field);
    if (index >= column_.size()) column_.resize(index + 1, 0);
    if (column_[index] == 0) {
        int first = kFieldCount + (wosUt_ ? 1 : 0);
        if (first + static_cast<int>(later_.size()) < SheetXml::kWorksheetColumns) {
            later_.push_back(field);
            column_[index] = first + static_cast<int>(later_.size());
        } else {
            column_[index] = kNoColumn;
            ++withoutColumn_;
        }
    }
    return column_[index] == kNoColumn ? 0 : column_[index];
}

SheetLayout Columns::Layout(const EiExportReader::Outcome& read, long long lastRow) const {
    SheetLayout layout;
    for (int field = 1; field <= kFieldCount; ++field) layout.headers.push_back(read.HeaderOf(field));
    layout.widths.assign(kColumnWidths.begin(), kColumnWidths.end());
    if (wosUt_) {
        layout.headers.push_back(u"WOS UT");
        layout.widths.push_back(kWosUtWidth);
    }
    for (int field : later_) {
        layout.headers.push_back(read.HeaderOf(field));
        layout.widths.push_back(kLaterColumnWidth);
    }
    layout.lastRow = lastRow;
    return layout;
}

void RowCells(const Record& record, Columns& columns, const TextView* wosUt, std::vector<SheetXml::Cell>& cells,
              std::vector<Text>& joined) {
    cells.clear();
    for (const Record::Value& value : record.values)
        if (int column = columns.Of(value.field)) cells.push_back({column, value.text});
    if (wosUt) cells.push_back({columns.WosUt(), *wosUt});
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.column < b.column; });
    JoinRepeatedFields(cells, joined);
}

}  // namespace ruvuvov1
