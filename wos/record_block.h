// One record's block of Web of Science field-tagged lines, from "PT J" to
// "ER". Lines are built in pieces: a value of any length is written without
// a copy of it, and what is kept per record is a few bytes for each author,
// affiliation or distinct keyword.
#pragma once

#include "ei/record.h"
#include "text/primitives.h"
#include "wos/affiliation_linker.h"
#include "wos/author_list.h"
#include "wos/corresponding_author.h"
#include "wos/output_lines.h"

#include <cstdint>
#include <vector>

namespace ruvuvov1::WosStyle {
struct Style;
}

namespace ruvuvov1::WosExport {

// The room building a block needs, kept by each thread that builds blocks
// and used again record after record: once it has grown to the records'
// sizes, building a block allocates nothing.
struct BlockScratch {
    AuthorList::Read authors;                  // the record's authors, and the numbers they carry
    std::vector<long long> numbers;            // one author's numbers, as its marker is read
    std::vector<AffiliationLinker::NamedOrganisation> organisations;  // for C3, as the C1 lines find them
    AffiliationLinker::C3Scratch c3;           // their names as they are compared
    std::vector<std::uint32_t> terms, spareTerms;  // the distinct keyword terms' table, and its next size
    Text term, storedTerm;                     // a term without its markup, and one it is compared with
    Text address;                              // an address's part as it is compared
    CorrespondingAuthor::Scratch corresponding;
};

// The record's keywords as one list: the main heading, then the controlled
// and the uncontrolled terms, each term once (whatever its case), joined by
// "; "; empty when the record has none.
Text KeywordText(const Record& record);

// The record's lines from "PT J" to "ER". False when the record's linked
// affiliations would be too long to hold: the block is then incomplete
// (without a flush, nothing of it is kept) and is not to be written.
// `style`, where given, writes names, addresses and organisations as the
// folder's Web of Science files do (wos/wos_style.h).
bool AppendRecordBlock(const Record& record, OutputLines& out, BlockScratch& scratch,
                       const WosStyle::Style* style = nullptr);
bool AppendRecordBlock(const Record& record, OutputLines& out);

}  // namespace ruvuvov1::WosExport
