// Addresses as WOS writes them, so that WOS readers count institutions and
// countries right: bibliometrix cuts addresses at "." and finds a country
// only as "COUNTRY.", readers that split at ";" cut "City; Postcode", and
// the last comma-separated part is the country for CiteSpace and most others.
#pragma once

#include "text/function_ref.h"
#include "text/primitives.h"
#include "wos/output_lines.h"

#include <optional>

namespace ruvuvov1::WosStyle {
struct Style;
struct Organisation;
}

namespace ruvuvov1::AddressForm {

// The address in WOS form: the part that names the organisation first (see
// wos/organisation.h), the others in their order; a city and its postcode
// as one part («Harbin 150001»); "; " as ", ", a "." that ends a word taken
// out (a decimal point or an e-mail address stays), spaces single, the
// country in WOS's spelling where WOS has one of its own, and one "." at the end.
Text Wos(TextView address);
// The same appended to a line, in pieces: an address of any length is never held whole.
// `organisation`, where given, is set to the part written first where it
// names the organisation (as OrganisationOf() finds it), else to nothing.
// `scratch`, where given, is room for the parts as they are compared.
// `style`, where given, writes the words and the organisation as the
// folder's Web of Science files do (wos/wos_style.h).
// `known`, where given, is set to the organisation the style shows for it, or to none.
void AppendWos(TextView address, OutputLines& out, std::optional<TextView>* organisation = nullptr,
               Text* scratch = nullptr, const WosStyle::Style* style = nullptr,
               const WosStyle::Organisation** known = nullptr);

// The addresses one affiliation holds: mostly one, and two where EI joined
// them with «;» after the first one's country («…, Beijing; 100084, China;
// Institute B, …»), each handed on in turn.
// `scratch`, where given, is room for the parts as they are compared.
void ForEachAddress(TextView affiliation, FunctionRef<void(TextView)> visit, Text* scratch = nullptr);

// The part of the address that names its organisation (the one written
// first), as EI wrote it; nothing where no part does.
// `scratch`, where given, is room for the parts as they are compared.
std::optional<TextView> OrganisationOf(TextView address, Text* scratch = nullptr);
// An organisation's name as WOS writes it first in an address and in C3:
// the address form, its own commas spaces («Huawei Technologies Co Ltd»,
// «University of California Berkeley»).
void AppendWosName(TextView name, OutputLines& out);
// Text in the address form, without its country: no ";", no "." that ends a word, single spaces.
Text WosPlain(TextView text);
void AppendWosPlain(TextView text, OutputLines& out);

// The WOS spelling of the country `name` stands for ("United States",
// "U.S.A." → "USA"; "Korea, Republic of" → "South Korea"); nothing where it
// names no country or one that WOS spells as EI does. Names are recognised
// from ICU's English region names and their variants.
std::optional<TextView> WosCountry(TextView name);

}  // namespace ruvuvov1::AddressForm
