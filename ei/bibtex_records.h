// The BibTeX download's records: «@article{20151234567890 ,», its key the
// accession number, then «name = {value},» lines to the «}» that ends the
// record. The service escapes nothing: a value ends at the «},» that ends
// its line, braces, «&» and «%» inside it stand as they are.
#pragma once

#include "ei/record_builder.h"
#include "text/primitives.h"

#include <utility>
#include <vector>

namespace ruvuvov1::EiExportReader {

class BibtexRecords {
public:
    BibtexRecords(RecordBuilder& builder, UnknownLabels& labels) : builder_(builder), labels_(labels) {}

    void Line(TextView line);
    void EndFile();

private:
    void Write();

    RecordBuilder& builder_;
    UnknownLabels& labels_;
    Text type_, key_;
    std::vector<std::pair<Text, Text>> fields_;  // of the record being read: name, value
    bool inRecord_ = false;
    bool inValue_ = false;  // the last field's value goes on in the next line
};

}  // namespace ruvuvov1::EiExportReader
