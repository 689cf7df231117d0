// One record's block of Web of Science field-tagged lines, from "PT J" to
// "ER". Lines are built in pieces: a value of any length is written without
// a copy of it, and what is kept per record is a few bytes for each author,
// affiliation or distinct keyword.
#pragma once

#include "ei/export_reader.h"
#include "text/primitives.h"
#include "wos/output_lines.h"

namespace ruvuvov1::WosExport {

// The record's keywords as one list: the main heading, then the controlled
// and the uncontrolled terms, each term once (whatever its case), joined by
// "; "; empty when the record has none.
Text KeywordText(const Record& record);

// The record's lines from "PT J" to "ER". False when the record's linked
// affiliations would be too long to hold: the block is then incomplete
// (without a flush, nothing of it is kept) and is not to be written.
bool AppendRecordBlock(const Record& record, OutputLines& out);

}  // namespace ruvuvov1::WosExport
