// Character references in EI field values: the accent entities EI writes
// after a base letter ("O&die;zsu"), HTML's named references (the whole
// WHATWG list) and numeric references.
#pragma once

#include "text/primitives.h"
#include "text/scan.h"

#include <optional>

namespace ruvuvov1 {

// True when `value` holds an "&" and so may need DecodeEntities.
inline bool MayHoldEntities(TextView value) { return scan::FindUnit(value, u'&') != TextView::npos; }

// The value with its references decoded in one pass; anything that is not a
// known reference stays as written.
Text DecodeEntities(TextView value);

// The same written into `room` of value.size() units, where a decoded value
// nearly always fits; its length, or nothing when it did not fit.
std::optional<std::size_t> DecodeEntitiesInto(TextView value, char16_t* room);

// The same over the value itself, which is left decoded: its length; or
// nothing, the value untouched, where it holds an accent to put on a letter
// (which may compose into more than was read).
std::optional<std::size_t> DecodeEntitiesInPlace(char16_t* value, std::size_t size);

}  // namespace ruvuvov1
