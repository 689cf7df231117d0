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

// Whether a record that begins with `line` is a Detailed record: a known
// label with its value right after the colon, as the service writes fields.
// Any other record is gathered and read as one of these forms, or, where it
// has not their shape, as field lines after all.
bool BeginsDetailedRecord(TextView line);

class BriefRecords {
public:
    BriefRecords(RecordBuilder& builder, UnknownLabels& labels) : builder_(builder), labels_(labels) {}

    // A record begins, after a record start line or without one (a file's
    // first lines): the one before it is read.
    void StartRecord(bool startLine);
    // A line of the record.
    void Line(TextView line);
    // The record ends (the file does, or a record in another form begins): it is read.
    void EndRecord();

private:
    void ReadRecord();

    RecordBuilder& builder_;
    UnknownLabels& labels_;
    std::vector<Text> lines_;  // of the record being gathered
    bool inRecord_ = false;
    bool startLine_ = false;  // the record began with a record start line
};

}  // namespace ruvuvov1::EiExportReader
