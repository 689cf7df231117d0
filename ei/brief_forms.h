// The record reader's stage for the service's Citation and Abstract forms,
// whose records are not written as one field a line: each record's lines
// are gathered and read for what they carry, under the Detailed record's
// fields.
//
// Citation: the title; «Zhang, Dongxiang (first author's affiliation); Guo,
// Long Source: Journal,  v 35, n 3,  p 1-12,  January 2017»; « Language:
// Chinese» where not English; «Article in Press» where so; «Database:
// Compendex»; the copyright line.
// Abstract: the title; «Liu, Zhiwei1; Luo, Yu1, 3 Source: …»; «;  ISSN:
// 02588013,  E-ISSN: 2050749X; DOI: …; Article number: 1492252;»; lines on
// which labels run together («Publisher: Royal Society of ChemistryAuthor
// affiliation: 1 College of …, China2 Department of …» and «Abstract:  …
// (65 refs.)Main Heading: …Controlled terms:  …»); the database; the copyright.
#pragma once

#include "ei/record_builder.h"
#include "text/primitives.h"

#include <string_view>
#include <vector>

namespace ruvuvov1::EiExportReader {

// Whether a file's first bytes show one of these forms: its first record
// begins with a title, not a field, and names its source.
bool IsBriefForm(std::string_view firstBytes);

class BriefRecords {
public:
    BriefRecords(RecordBuilder& builder, UnknownLabels& labels) : builder_(builder), labels_(labels) {}

    // A line of the file, as the line cutter hands it on.
    void Line(TextView line);
    // The file ends: its last record is read.
    void EndFile();

private:
    void ReadRecord();

    RecordBuilder& builder_;
    UnknownLabels& labels_;
    std::vector<Text> lines_;  // of the record being gathered
    bool inRecord_ = false;
};

// The key that tells a record without an accession number from every other
// paper, the same on every run: «EI» and 13 hexadecimal digits of a hash of
// its title (upper-cased, letters, digits and spaces alone), its first
// author's surname and its year. No accession number has that form.
Text PaperKey(TextView title, TextView firstAuthor, TextView year);

}  // namespace ruvuvov1::EiExportReader
