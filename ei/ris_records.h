// The RIS download's records: «TY  - JOUR» to «ER  - », a tag and its value
// a line. Each tag's value goes to its field as the plain text writes it:
// the authors of the «A1» lines in one list, the first keyword as the main
// heading and the rest as terms, the start and end page as the pages, the
// affiliations the service glued together split where that is certain.
#pragma once

#include "ei/record_builder.h"
#include "text/primitives.h"

#include <utility>
#include <vector>

namespace ruvuvov1::EiExportReader {

class RisRecords {
public:
    RisRecords(RecordBuilder& builder, UnknownLabels& labels) : builder_(builder), labels_(labels) {}

    void Line(TextView line);
    void EndFile();

private:
    void Write();

    RecordBuilder& builder_;
    UnknownLabels& labels_;
    std::vector<std::pair<Text, Text>> tags_;  // of the record being read: tag, value
    bool inRecord_ = false;
};

// Affiliations the service glued together («…, ChinaSchool of …»), each
// on its own: cut where a country's name is followed at once by the
// capital of an organisation's or a unit's word; else whole.
std::vector<Text> GluedAffiliations(TextView glued);

}  // namespace ruvuvov1::EiExportReader
