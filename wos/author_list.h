// Author lists as EI writes them (Authors, Editors, Inventors): entries
// between "; ", each a name and the numbers of the affiliations it carries,
// «Lin, Jianhua (1, 2)», «(1,2)» or «(1) (2)», or none. Everything here is
// linear in the list's length and holds at most a few bytes for each author,
// whatever the list holds.
#pragma once

#include "text/primitives.h"
#include "text/scan.h"

#include <cstdint>
#include <vector>

namespace ruvuvov1::AuthorList {

// Whether the ";" at `at` ends something written like a character
// reference ("&2158;"): one left as written, as it was no reference known.
// No reference is one character long («&lt;», «&#9;» are two): the "&" of
// «R&D;» is Compendex's bare one, and its ";" separates.
bool EndsCharacterReference(TextView text, std::size_t at);

// Calls visit(entry) for each entry of a list separated by `separator`. A
// ";" that ends a character reference left as written separates nothing.
template <typename Visit>
void ForEachEntry(TextView list, Visit visit, TextView separator = u"; ") {
    if (list.empty()) return;
    std::size_t from = 0;
    for (std::size_t at = scan::FindText(list, separator); at != TextView::npos; at = scan::FindText(list, separator, at + 1)) {
        if (separator[0] == u';' && EndsCharacterReference(list, at)) continue;
        visit(list.substr(from, at - from));
        from = at + separator.size();
        at = from - 1;
    }
    visit(list.substr(from));
}

std::vector<TextView> Entries(TextView list, TextView separator = u"; ");

// One entry's name; its numbers, where asked for. Markers are taken off its end only.
TextView NameOf(TextView entry, std::vector<long long>* numbers = nullptr);

// The names of the list's authors, in order, at most `most`; entries with no name are left out.
std::vector<TextView> Names(TextView list, std::size_t most = static_cast<std::size_t>(-1));

// Which author carries which affiliation number: the number, and where the
// author's name stands in the list. In the authors' order.
struct Carried {
    std::uint32_t number;
    std::uint32_t nameAt, nameSize;

    TextView NameIn(TextView list) const { return list.substr(nameAt, nameSize); }
};
std::vector<Carried> CarriedNumbers(TextView list);

// The most names a list read once holds; past them, lines take the names
// from the list itself, so that a list of any length is never held whole.
inline constexpr std::size_t kMostNamesHeld = 10000;

// The list read once for every line that uses it: the names in order, at
// most `mostNames` (all of them where `allNames`), and, where asked for
// (they take a few bytes for each author), the numbers carried.
struct Read {
    std::vector<TextView> names;
    bool allNames = true;
    std::vector<Carried> carried;
};
Read ReadList(TextView list, std::size_t mostNames = kMostNamesHeld, bool carried = true);
// The same into `read`, whose room is used again; `numbers` is room for one author's.
void ReadListInto(TextView list, std::size_t mostNames, bool carried, Read& read, std::vector<long long>& numbers);

// The first affiliation number the author named `name` carries, or 0;
// `numbers` is room for one author's.
long long FirstNumberOf(TextView list, TextView name, std::vector<long long>& numbers);
long long FirstNumberOf(TextView list, TextView name);
// Every affiliation number the first author named `name` carries, into `numbers`.
void NumbersOf(TextView list, TextView name, std::vector<long long>& numbers);

}  // namespace ruvuvov1::AuthorList
