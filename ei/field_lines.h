// The record reader's third stage: what each line of an export is (a record
// start, a field with its label, or nothing), handed to the record builder.
#pragma once

#include "ei/record_builder.h"
#include "text/primitives.h"

namespace ruvuvov1::EiExportReader {

// `mayHoldReferences`, `mayHoldBreaks`: false where the line is known to
// hold no "&", no CR or LF.
void ReadFieldLine(TextView line, RecordBuilder& builder, UnknownLabels& labels, bool mayHoldReferences = true,
                   bool mayHoldBreaks = true);

}  // namespace ruvuvov1::EiExportReader
