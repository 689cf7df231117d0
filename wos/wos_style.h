// The forms Web of Science writes, for EI records written beside WOS's own
// files: an author under the AU and AF names those files give them, else
// surname and initials; addresses in WOS's abbreviations; each organisation
// under the spelling and the C3 name those files use. An analysis of EI.txt
// beside those files then counts each author and institution once.
#pragma once

#include "ei/record.h"
#include "text/primitives.h"
#include "wos/output_lines.h"

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ruvuvov1::WosStyle {

struct Name {
    Text af, au;  // as the WOS files write the person
};
struct Organisation {
    Text spelling;  // the address's first part, as the WOS files write it; empty where they do not
    Text c3;        // its C3 name; empty where they give none
};

// Texts hashed as their views, so that a key made in a buffer of one's own finds its entry.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(TextView text) const { return std::hash<TextView>{}(text); }
};
template <typename Value>
using TextMap = std::unordered_map<Text, Value, TextHash, std::equal_to<>>;

// What the folder's WOS files teach.
struct Style {
    TextMap<Name> names;                  // by NameKey() of the full name
    TextMap<Organisation> organisations;  // by OrganisationKey() of the EI name and its address
    // Whether the files write C3 lines (most of their records with C1 have
    // them): EI.txt writes them only then, so that an analysis counts both
    // sides by C3, or both by the first address part.
    bool writesC3 = true;
};

// A person's key: «García, José Luis» and «Garcia, Jose Luis» alike.
Text NameKey(TextView name);
// An organisation's key: its words in WOS's abbreviations, in upper case,
// letters and digits alone («Tsinghua University», «Tsinghua Univ.»: «TSINGHUA UNIV»).
Text OrganisationKey(TextView name);
// A name that names no one organisation by itself («Institute of Physics»,
// «The First People's Hospital», «School of Medicine»): many places have one.
bool IsGenericName(TextView name);
// The place of an address in WOS form, its city and its country in capitals
// («Inst Phys, Belgrade 11080, Serbia.» «BELGRADE SERBIA»), as both sides write them.
Text PlaceKey(TextView wosAddress);
// The key of an organisation named in an address in WOS form: its
// OrganisationKey(), with the address's place where its name is generic.
Text OrganisationKey(TextView name, TextView wosAddress);

// Surname and initials, without accents, as WOS's AU writes a name it has
// no record of: one initial per hyphenated or spaced part of the given
// names, and per syllable of a pinyin given name («García, José Luis»
// «Garcia, JL», «Wang, Xiaoming» «Wang, XM», «Li, Ming» «Li, M»).
Text ShortName(TextView name);
// The words of an address part in WOS's abbreviations («Dept of Physics» «Dept Phys»).
Text Abbreviated(TextView part);

// The AU and AF forms of an EI author's name.
Text AuOf(const Style& style, TextView name);
TextView AfOf(const Style& style, TextView name);
// The organisation the EI name, in that address (WOS form), stands for in
// the WOS files; nothing where they do not show it.
const Organisation* OrganisationOf(const Style& style, TextView name, TextView wosAddress);

// An address already in WOS form («Tsinghua Univ, Dept of Physics, Beijing
// 100084, Peoples R China.») with WOS's words: its organisation (the first
// part, where `organisation` names it) as the WOS files spell it, the
// other parts abbreviated; the country, last where `country`, as it is.
// The organisation it found, where the WOS files show it.
const Organisation* AppendStyledAddress(const Style& style, TextView address, const std::optional<TextView>& organisation,
                                        bool country, OutputLines& out);

// The first part of a WOS address: the organisation.
TextView FirstPart(TextView address);

// Room for a name's key: a name of ASCII letters, as most are, is keyed
// without an allocation; the others in `spill`.
struct KeyRoom {
    std::array<char16_t, 64> units;
    Text spill;
};
// NameKey() made in `room`, valid as long as it is.
TextView NameKeyIn(TextView name, KeyRoom& room);

}  // namespace ruvuvov1::WosStyle
