// A record as every reader of EI's downloads gives it, and as both exports
// and the pairing take it: its fields' values, by the field table's fields.
#pragma once

#include "ei/field_table.h"
#include "text/primitives.h"

#include <array>
#include <functional>
#include <string_view>
#include <vector>

namespace ruvuvov1 {

// Fields past the known ones are labels the reader did not know: the n-th
// such label of a run (from 0) is field kFirstUnknownField + n.
constexpr int kFirstUnknownField = kKnownFieldEnd;

// The form a record came in: the Detailed record, or the Citation and
// Abstract forms, which carry less.
enum class RecordForm { kDetailed, kCitation, kAbstract };
inline constexpr std::size_t kRecordForms = 3;

// The download format a record came in: the plain text, or the CSV, RIS
// and BibTeX downloads, which the service writes from the same records.
enum class DownloadFormat { kPlainText, kCsv, kRis, kBibtex };
inline constexpr std::size_t kDownloadFormats = 4;

// One complete record, as both exports receive it. Its values live only for
// the sink's call.
struct Record {
    struct Value {
        int field;
        TextView text;
    };

    long long number = 0;       // counted from 1 over the records the run hands on
    std::string_view file;      // the name of the export file it came from
    std::vector<Value> values;  // in the order of their lines; never empty
    // Where each known field is in `values`, or -1.
    std::array<int, kKnownFieldEnd> slot{};
    // False where the reader found no CR or LF in any of the values.
    bool mayHoldLineBreaks = true;
    RecordForm form = RecordForm::kDetailed;
    DownloadFormat format = DownloadFormat::kPlainText;
    bool repeatedField = false;  // a field given twice: both kept
    // The stretch of the reader's lines from the first value that lies in
    // them to the end of the last, labels between included; empty where
    // none does. A sink that copies the record copies it at once.
    TextView lines;

    TextView operator[](int field) const {
        if (field <= 0 || field >= kKnownFieldEnd || slot[static_cast<std::size_t>(field)] < 0) return {};
        return values[static_cast<std::size_t>(slot[static_cast<std::size_t>(field)])].text;
    }
};

using RecordSink = std::function<void(const Record&)>;

}  // namespace ruvuvov1
