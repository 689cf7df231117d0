// Which part of an address names its organisation, as institution maps
// count it: WOS writes the organisation first («Harbin Inst Technol, Sch
// Mat Sci & Engn, Harbin 150001, Peoples R China»), EI the paper's own order,
// sub-unit first. The parts' words decide, from wos/organisation_table.h.
#pragma once

#include "text/primitives.h"
#include "wos/organisation_table.h"

#include <cstddef>
#include <span>

namespace ruvuvov1::Organisation {

// What the part is, by the highest of the table's phrases it holds.
Kind KindOf(TextView part);

// A department, a centre or a group: a unit of some organisation.
bool IsUnit(Kind kind);

// Whether the part is a company form alone («Ltd.», «Inc.»), which goes with the part before it.
bool IsCompanySuffix(TextView part);

// Where the organisation is among an address's parts (the city, postcode
// and country that end it left out), or npos where it names none:
// - the part of the highest kind, an institute or above, the first of them
//   where several are as high;
// - else, where the first part is a unit and units follow it, the first
//   part after them that is a name of capitals («Department of Computer
//   Science, ETH Zurich»); a part of plain words may be a city or a region;
// - else a group (a company's) or a centre standing alone, the highest.
// `kinds` are the parts' kinds.
std::size_t OrganisationAmong(std::span<const Kind> kinds);

}  // namespace ruvuvov1::Organisation
