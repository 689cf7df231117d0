// Character references in EI field values: the accent entities EI writes
// after a base letter ("O&die;zsu"), HTML 4's named references, and numeric
// references.
#pragma once

#include "text/primitives.h"
#include "text/scan.h"

namespace ruvuvov1 {

// True when `value` holds an "&" and so may need DecodeEntities.
inline bool MayHoldEntities(TextView value) { return scan::FindUnit(value, u'&') != TextView::npos; }

// The value with its references decoded in one pass; anything that is not a
// known reference stays as written.
Text DecodeEntities(TextView value);

}  // namespace ruvuvov1
