#include "wos/wos_style.h"

#include "text/folding.h"
#include "wos/address_abbreviation_table.h"
#include "wos/address_form.h"
#include "wos/affiliation_linker.h"
#include "wos/author_list.h"
#include "wos/organisation_table.h"
#include "wos/pinyin_syllables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace ruvuvov1::WosStyle {

namespace {

constexpr std::size_t kLongestSyllable = 6;    // «zhuang»
constexpr std::size_t kLongestGivenName = 24;  // longer is no pinyin given name: one initial

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

TextView Trimmed(TextView text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'.')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'.')) text.remove_suffix(1);
    return text;
}

template <std::size_t N>
bool Holds(const std::array<TextView, N>& sorted, TextView word) {
    return std::binary_search(sorted.begin(), sorted.end(), word);
}

// A syllable's lower-case letters as one number, five bits a letter: every
// name of every record is split into syllables, and numbers compare at once.
constexpr std::uint32_t Packed(TextView letters) {
    std::uint32_t packed = 0;
    for (char16_t c : letters) packed = packed * 32 + static_cast<std::uint32_t>(c - u'a' + 1);
    return packed;
}
constexpr auto kPackedSyllables = [] {
    std::array<std::uint32_t, kPinyinSyllables.size()> packed{};
    for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = Packed(kPinyinSyllables[i]);
    std::sort(packed.begin(), packed.end());
    return packed;
}();

bool IsSyllable(TextView letters) {
    return letters.size() <= kLongestSyllable &&
           std::binary_search(kPackedSyllables.begin(), kPackedSyllables.end(), Packed(letters));
}

// For each suffix of the letters (in lower case), the fewest pinyin
// syllables that spell it; 0 where none do (and for the empty end).
using Fewest = std::array<int, kLongestGivenName + 1>;
Fewest FewestSyllables(TextView letters) {
    Fewest fewest{};
    for (std::size_t from = letters.size(); from-- > 0;) {
        int best = 0;
        for (std::size_t length = 1; length <= kLongestSyllable && from + length <= letters.size(); ++length) {
            std::size_t rest = from + length;
            if (rest < letters.size() && fewest[rest] == 0) continue;
            if (!IsSyllable(letters.substr(from, length))) continue;
            int count = fewest[rest] + 1;
            if (best == 0 || count < best) best = count;
        }
        fewest[from] = best;
    }
    return fewest;
}

// A name part's letters in lower case, in `room`; nothing where it holds
// another character or is longer than the room.
template <std::size_t N>
TextView LowerLetters(TextView text, std::array<char16_t, N>& room) {
    if (text.size() > N) return {};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsAsciiLetter(text[i])) return {};
        room[i] = AsciiLower(text[i]);
    }
    return TextView(room.data(), text.size());
}

bool IsChineseSurname(TextView surname) {
    std::array<char16_t, 12> room;  // the longest compound surname has 9 letters
    TextView letters = LowerLetters(surname, room);
    return !letters.empty() && (IsSyllable(letters) || Holds(kCompoundSurnames, letters));
}

// The initials of a given name's part: one per pinyin syllable of a Chinese
// author's name («Xiaoming» «XM»), else its first letter.
void AppendInitials(TextView part, bool chinese, Text& out) {
    if (part.empty()) return;
    if (chinese && part.size() <= kLongestGivenName) {
        std::array<char16_t, kLongestGivenName> room;
        TextView letters = LowerLetters(part, room);
        // Which letters begin the syllables: the split of fewest syllables, the longest first syllable on a tie.
        Fewest fewest = FewestSyllables(letters);
        if (!letters.empty() && fewest[0] > 1) {
            for (std::size_t from = 0; from < letters.size();) {
                out += AsciiUpper(letters[from]);
                std::size_t length = std::min(kLongestSyllable, letters.size() - from);
                for (; length > 1; --length) {
                    std::size_t rest = from + length;
                    if (IsSyllable(letters.substr(from, length)) && fewest[rest] + 1 == fewest[from])
                        break;
                }
                from += length;
            }
            return;
        }
    }
    Text first = part[0] < 0x80 ? Text(1, part[0]) : WithoutAccents(part.substr(0, 1));
    if (!first.empty() && (IsAsciiLetter(first[0]) || first[0] >= 0x80)) out += AsciiUpper(first[0]);
}

struct Split {
    TextView surname, given;
    bool comma = false;
};
Split SplitName(TextView name) {
    std::size_t comma = name.find(u',');
    if (comma == TextView::npos) return {Trimmed(name), {}, false};
    return {Trimmed(name.substr(0, comma)), Trimmed(name.substr(comma + 1)), true};
}

// The abbreviations by a hash of their word, in a table at least four times as large,
// so that every word of every address is looked for in a probe or two.
constexpr std::uint32_t WordHash(TextView lower) {
    std::uint32_t hash = 2166136261u;
    for (char16_t c : lower) hash = (hash ^ c) * 16777619u;
    return hash;
}
constexpr std::size_t kAbbreviationSlots = 2048;
static_assert(kAddressAbbreviations.size() * 4 <= kAbbreviationSlots);
constexpr auto kAbbreviationBySlot = [] {
    std::array<std::uint16_t, kAbbreviationSlots> slots{};  // an abbreviation's index + 1; 0 for none
    for (std::size_t i = 0; i < kAddressAbbreviations.size(); ++i) {
        std::size_t at = WordHash(kAddressAbbreviations[i].word) & (kAbbreviationSlots - 1);
        while (slots[at]) at = (at + 1) & (kAbbreviationSlots - 1);
        slots[at] = static_cast<std::uint16_t>(i + 1);
    }
    return slots;
}();

// The word in WOS's abbreviation, or nothing where it has none.
std::optional<TextView> AbbreviationOf(TextView word) {
    constexpr std::size_t kLongestWord = 32;
    char16_t lower[kLongestWord];
    if (word.size() > kLongestWord) return std::nullopt;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] >= 0x80) return std::nullopt;
        lower[i] = AsciiLower(word[i]);
    }
    TextView key(lower, word.size());
    for (std::size_t at = WordHash(key) & (kAbbreviationSlots - 1); kAbbreviationBySlot[at];
         at = (at + 1) & (kAbbreviationSlots - 1)) {
        const AddressAbbreviation& entry = kAddressAbbreviations[kAbbreviationBySlot[at] - 1u];
        if (entry.word == key) return entry.form;
    }
    return std::nullopt;
}

void AppendAbbreviated(TextView part, Text& out) {
    std::size_t start = out.size();
    bool any = false;
    for (std::size_t from = 0; from <= part.size();) {
        std::size_t end = part.find(u' ', from);
        if (end == TextView::npos) end = part.size();
        TextView word = part.substr(from, end - from);
        from = end + 1;
        if (word.empty()) continue;
        std::optional<TextView> form = AbbreviationOf(word);
        if (form && form->empty()) continue;
        if (any) out += u' ';
        out += form ? *form : word;
        any = true;
    }
    if (!any) {  // a part of left-out words alone stays as it is
        out.resize(start);
        out += part;
    }
}

}  // namespace

TextView FirstPart(TextView address) { return address.substr(0, address.find(u',')); }

TextView NameKeyIn(TextView name, KeyRoom& room) {
    bool ascii = IsAscii(name);
    if (!ascii || name.size() > room.units.size()) {
        room.spill = ascii ? Text(name) : WithoutAccents(name);
        name = room.spill;
    }
    // Written over the name's own units where it was spilt: a key is never longer than its name.
    char16_t* out = name.data() == room.spill.data() ? room.spill.data() : room.units.data();
    std::size_t size = 0;
    bool comma = false;
    for (char16_t c : name) {
        if (IsAsciiLetter(c) || c >= 0x80) {
            out[size++] = AsciiUpper(c);
        } else if (c == u',' && !comma) {
            out[size++] = c;
            comma = true;
        }
    }
    return TextView(out, size);
}

namespace {

const Name* NameOf(const Style& style, TextView name) {
    KeyRoom room;
    auto it = style.names.find(NameKeyIn(name, room));
    return it == style.names.end() ? nullptr : &it->second;
}

}  // namespace

Text NameKey(TextView name) {
    KeyRoom room;
    return Text(NameKeyIn(name, room));
}

Text OrganisationKey(TextView name) {
    // Word by word (a comma, «;» or space ends one, and so does a «.» after it), each in WOS's abbreviation.
    Text words;
    words.reserve(name.size());
    for (std::size_t from = 0; from < name.size();) {
        std::size_t end = name.find_first_of(u" ,;", from);
        if (end == TextView::npos) end = name.size();
        TextView word = name.substr(from, end - from);
        from = end + 1;
        while (!word.empty() && word.back() == u'.') word.remove_suffix(1);
        if (word.empty()) continue;
        std::optional<TextView> form = AbbreviationOf(word);
        if (form && form->empty()) continue;
        if (!words.empty()) words += u' ';
        words += form ? *form : word;
    }
    return ComparableWords(words);
}

Text Abbreviated(TextView part) {
    Text out;
    AppendAbbreviated(part, out);
    return out;
}

Text ShortName(TextView name) {
    Split split = SplitName(name);
    Text out = WithoutAccents(split.surname);
    if (!split.comma) return out;
    bool chinese = IsChineseSurname(split.surname);
    Text initials;
    for (std::size_t from = 0; from <= split.given.size();) {
        std::size_t end = split.given.find_first_of(u" -.\u2010", from);
        if (end == TextView::npos) end = split.given.size();
        AppendInitials(split.given.substr(from, end - from), chinese, initials);
        from = end + 1;
    }
    if (!initials.empty()) out.append(u", ").append(initials);
    return out;
}

Text AuOf(const Style& style, TextView name) {
    if (const Name* known = NameOf(style, name)) return known->au;
    return ShortName(name);
}

TextView AfOf(const Style& style, TextView name) {
    if (const Name* known = NameOf(style, name)) return known->af;
    return name;
}

bool IsGenericName(TextView name) {
    Text folded;
    for (char16_t c : name) folded += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    TextView text = folded;
    if (text.starts_with(u"the ")) text.remove_prefix(4);
    for (TextView start : ruvuvov1::Organisation::kGenericStarts)
        if (text.starts_with(start)) return true;
    // «First People's Hospital», «Second Affiliated Hospital»: a city's own, by its number.
    for (TextView hospital : ruvuvov1::Organisation::kGenericHospitals)
        if (text.find(hospital) != TextView::npos) return text.find(u',') == TextView::npos;
    return false;
}

Text PlaceKey(TextView address) {
    // The parts from the end: the country (a state's code and a postcode
    // beside it aside, «TX 77030 USA»), then the first part before it that
    // holds a word of letters: the city.
    auto words = [](TextView part) {
        Text kept;
        for (std::size_t from = 0; from <= part.size();) {
            std::size_t end = std::min(part.find(u' ', from), part.size());
            TextView word = part.substr(from, end - from);
            from = end + 1;
            bool digits = std::any_of(word.begin(), word.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
            bool state = word.size() == 2 && std::all_of(word.begin(), word.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; });
            if (word.empty() || digits || state) continue;
            if (!kept.empty()) kept += u' ';
            for (char16_t c : word)
                if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0x80) kept += AsciiUpper(c);
        }
        return kept;
    };
    TextView text = TrimSpaces(address);
    while (!text.empty() && text.back() == u'.') text.remove_suffix(1);
    Text country, city;
    for (std::size_t end = text.size(); end > 0 && city.empty();) {
        std::size_t comma = text.rfind(u',', end - 1);
        std::size_t from = comma == TextView::npos ? 0 : comma + 1;
        Text found = words(TrimSpaces(text.substr(from, end - from)));
        if (country.empty()) country = std::move(found);
        else city = std::move(found);
        if (comma == TextView::npos) break;
        end = comma;
    }
    return city + u" " + country;
}

Text OrganisationKey(TextView name, TextView wosAddress) {
    Text key = OrganisationKey(name);
    if (!key.empty() && IsGenericName(name)) key.append(u"|").append(PlaceKey(wosAddress));
    return key;
}

const Organisation* OrganisationOf(const Style& style, TextView name, TextView wosAddress) {
    if (style.organisations.empty()) return nullptr;
    auto it = style.organisations.find(OrganisationKey(name, wosAddress));
    return it == style.organisations.end() ? nullptr : &it->second;
}

const Organisation* AppendStyledAddress(const Style& style, TextView address, const std::optional<TextView>& organisation,
                                        bool country, OutputLines& out) {
    const Organisation* found = organisation ? OrganisationOf(style, *organisation, address) : nullptr;
    bool stop = !address.empty() && address.back() == u'.';
    if (stop) address.remove_suffix(1);
    Text styled;
    std::size_t index = 0;
    for (std::size_t from = 0; from <= address.size(); ++index) {
        std::size_t end = address.find(u", ", from);
        if (end == TextView::npos) end = address.size();
        TextView part = address.substr(from, end - from);
        bool last = end == address.size();
        from = end + 2;
        if (index > 0) styled += u", ";
        const Organisation* known = index == 0 ? found : nullptr;
        if (known && !known->spelling.empty()) styled += known->spelling;
        else if (last && country) styled += part;
        else AppendAbbreviated(part, styled);
    }
    if (stop) styled += u'.';
    out.Append(styled);
    return found;
}

}  // namespace ruvuvov1::WosStyle
