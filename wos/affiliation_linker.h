// Affiliation linking: each affiliation, one a C1 line, preceded by the
// names of the authors that carry its number, in WOS form.
#pragma once

#include "text/function_ref.h"
#include "text/primitives.h"
#include "wos/author_list.h"
#include "wos/output_lines.h"

#include <functional>
#include <optional>
#include <vector>

namespace ruvuvov1::WosStyle {
struct Style;
struct Organisation;
}

namespace ruvuvov1::AffiliationLinker {

// The longest C1 group a record may have: far past any real record, and
// short enough that thousands of affiliations of one number beside a long
// author list cannot fill a disk.
inline constexpr std::size_t kLongestLinkedText = 1 << 24;

// One affiliation of an "Author affiliation:" value: «(1) text; (2) text».
struct Affiliation {
    long long number;  // 0 for text before any number
    TextView text;     // «Tsinghua University, Beijing; 100084, China»
};

// Calls visit(affiliation) for each affiliation, until it returns false. An
// affiliation begins at a marker "(n)" at the start of the value or after
// "; "; what comes before the first marker is one without a number.
void ForEachAffiliation(TextView affiliations, FunctionRef<bool(const Affiliation&)> visit);
std::vector<Affiliation> Parse(TextView affiliations);

// The text of the first affiliation numbered `number`, if any.
std::optional<TextView> TextOf(TextView affiliations, long long number);

// Stores the C1 group: "[Name; Name] address" for each affiliation, with the
// names of the authors that carry its number, or the address alone where no
// author does; the address in WOS form. False, and nothing stored, where the
// group would be longer than kLongestLinkedText.
bool AppendC1Lines(TextView authors, TextView affiliations, OutputLines& out);
// The same, with the numbers the authors carry as the list was read (taken over).
// `organisations`, where given, gets the organisation each address names,
// in their order; `carried` is sorted in place; `scratch` is room for the
// address form's comparisons.
// `style`, where given, writes names and addresses as the folder's Web of Science files do.
// An organisation an address names, as EI wrote it, and what the folder's
// WOS files show of it where a style was given.
struct NamedOrganisation {
    TextView name;
    const WosStyle::Organisation* known = nullptr;
};
bool AppendC1Lines(TextView authors, std::vector<AuthorList::Carried>& carried, TextView affiliations, OutputLines& out,
                   std::vector<NamedOrganisation>* organisations = nullptr, Text* scratch = nullptr,
                   const WosStyle::Style* style = nullptr);

// Room for the C3 line's names as they are compared, used again.
struct C3Scratch {
    OutputLines names;              // each organisation in its WOS form, one after another
    std::vector<std::size_t> ends;  // where each ends in `names`
};

// Stores the C3 line, as WOS writes it: the organisation each address names
// (wos/organisation.h), in the addresses' order, in its WOS form («Huawei
// Technologies Co Ltd», «Tsinghua Univ»), each once however EI spelt it
// (periods, spaces, case aside), "; " between them; nothing where no
// address names one.
void AppendC3Line(TextView affiliations, OutputLines& out);
// The same for the organisations the C1 lines found, in their order, each
// under its C3 name in the folder's Web of Science files where they show it.
void AppendC3Line(const std::vector<NamedOrganisation>& organisations, OutputLines& out, C3Scratch* scratch = nullptr);

}  // namespace ruvuvov1::AffiliationLinker
