// The key that stands for the accession number of a record without one (the
// service's Citation and Abstract forms have none; an edited export may
// lack it): «EI» and 13 hexadecimal digits of a hash of the paper's title,
// its first author's surname, its year, source, volume, issue and pages,
// each in capitals, letters, digits and spaces alone. The same paper gets
// the same key on every run and in every file; no accession number has
// that form. It is the record's UT in EI.txt, and tells one paper from another.
#pragma once

#include "ei/record.h"
#include "text/primitives.h"

namespace ruvuvov1::EiExportReader {

struct PaperKeyParts {
    TextView title{}, firstAuthor{}, year{}, source{}, volume{}, issue{}, pages{};
};
Text PaperKey(const PaperKeyParts& parts);

// The key of the record's own fields (its source title, else its source).
Text PaperKeyOf(const Record& record);

}  // namespace ruvuvov1::EiExportReader
