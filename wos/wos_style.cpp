#include "wos/wos_style.h"

#include "wos/address_abbreviation_table.h"
#include "wos/address_form.h"
#include "wos/affiliation_linker.h"
#include "wos/author_list.h"
#include "wos/paper_keys.h"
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
    Text first = part[0] < 0x80 ? Text(1, part[0]) : PaperKeys::WithoutAccents(part.substr(0, 1));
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

// The first part of a WOS address: the organisation.
TextView FirstPart(TextView address) { return address.substr(0, address.find(u',')); }

}  // namespace

namespace {

// Room for a name's key: a name of ASCII letters, as most are, is keyed
// without an allocation; the others in `spill`.
struct KeyRoom {
    std::array<char16_t, 64> units;
    Text spill;
};

TextView NameKeyIn(TextView name, KeyRoom& room) {
    bool ascii = IsAscii(name);
    if (!ascii || name.size() > room.units.size()) {
        room.spill = ascii ? Text(name) : PaperKeys::WithoutAccents(name);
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
    return PaperKeys::TitleKey(words);
}

Text Abbreviated(TextView part) {
    Text out;
    AppendAbbreviated(part, out);
    return out;
}

Text ShortName(TextView name) {
    Split split = SplitName(name);
    Text out = PaperKeys::WithoutAccents(split.surname);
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

const Organisation* OrganisationOf(const Style& style, TextView name) {
    if (style.organisations.empty()) return nullptr;
    auto it = style.organisations.find(OrganisationKey(name));
    return it == style.organisations.end() ? nullptr : &it->second;
}

void AppendStyledAddress(const Style& style, TextView address, const std::optional<TextView>& organisation, bool country,
                         OutputLines& out) {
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
        const Organisation* known = index == 0 && organisation ? OrganisationOf(style, *organisation) : nullptr;
        if (known && !known->spelling.empty()) styled += known->spelling;
        else if (last && country) styled += part;
        else AppendAbbreviated(part, styled);
    }
    if (stop) styled += u'.';
    out.Append(styled);
}

void Learner::Tally::Add(TextView value, int more) {
    // Real files spell a name a few ways; past that many, a new spelling is not counted (a file made to be slow).
    constexpr std::size_t kMostSpellings = 32;
    for (auto& [text, count] : counts)
        if (text == value) return void(count += more);
    if (counts.size() < kMostSpellings) counts.emplace_back(Text(value), more);
}

void Learner::Merge(Learner&& other) {
    if (names_.empty() && spellings_.empty() && c3_.empty() && eiToWos_.empty()) {  // the first: taken whole
        *this = std::move(other);
        return;
    }
    auto merge = [](TextMap<Tally>& into, TextMap<Tally>& from) {
        for (auto& [key, tally] : from) {
            auto [at, fresh] = into.try_emplace(key);
            if (fresh) at->second = std::move(tally);
            else
                for (const auto& [value, count] : tally.counts) at->second.Add(value, count);
        }
    };
    merge(names_, other.names_);
    merge(spellings_, other.spellings_);
    merge(c3_, other.c3_);
    merge(eiToWos_, other.eiToWos_);
}

const Text* Learner::Tally::Winner() const {
    const std::pair<Text, int>* best = nullptr;
    for (const auto& entry : counts)
        if (!best || entry.second > best->second) best = &entry;
    return best ? &best->first : nullptr;
}

void Learner::NotePaper(const WosReference::Paper& paper) {
    if (paper.au.size() == paper.af.size()) {
        Text both;
        KeyRoom room;
        for (std::size_t i = 0; i < paper.af.size(); ++i) {
            both.assign(paper.af[i]).append(1, u'\x1F').append(paper.au[i]);
            // Most names come again, in other papers: their key is made in the room, and only a new one is kept.
            TextView key = NameKeyIn(paper.af[i], room);
            auto it = names_.find(key);
            if (it == names_.end()) it = names_.emplace(Text(key), Tally{}).first;
            it->second.Add(both);
        }
    }
    // Each organisation's spelling, and its C3 name: the one of the same key, else the one in the same place.
    std::vector<Text> keys;
    for (const WosReference::Address& address : paper.addresses) {
        TextView first = FirstPart(address.text);
        Text key = OrganisationKey(first);
        if (key.empty()) continue;
        spellings_[key].Add(first);
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
    }
    std::vector<bool> named(paper.c3.size(), false), linked(keys.size(), false);
    std::vector<Text> c3Keys;
    for (const Text& name : paper.c3) c3Keys.push_back(OrganisationKey(name));
    for (std::size_t k = 0; k < keys.size(); ++k)
        for (std::size_t c = 0; c < paper.c3.size(); ++c)
            if (!named[c] && c3Keys[c] == keys[k]) {
                c3_[keys[k]].Add(paper.c3[c]);
                named[c] = linked[k] = true;
                break;
            }
    std::vector<std::size_t> restKeys, restNames;
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (!linked[k]) restKeys.push_back(k);
    for (std::size_t c = 0; c < paper.c3.size(); ++c)
        if (!named[c]) restNames.push_back(c);
    if (restKeys.size() == restNames.size())
        for (std::size_t i = 0; i < restKeys.size(); ++i) c3_[keys[restKeys[i]]].Add(paper.c3[restNames[i]]);
}

Learner::PairVotes Learner::VotesOf(TextView authors, TextView affiliations, const WosReference::Paper& paper) {
    PairVotes votes;
    if (affiliations.empty() || paper.addresses.empty()) return votes;
    // The organisations of each affiliation number, and of each WOS author,
    // found once, in the order the record and the paper give them: a few
    // dozen each, looked through rather than hashed.
    std::vector<std::pair<long long, Text>> eiByNumber;
    AffiliationLinker::ForEachAffiliation(affiliations, [&](const AffiliationLinker::Affiliation& a) {
        AddressForm::ForEachAddress(a.text, [&](TextView address) {
            if (std::optional<TextView> name = AddressForm::OrganisationOf(address))
                eiByNumber.emplace_back(a.number, OrganisationKey(*name));
        });
        return true;
    });
    std::vector<Text> wosAll;                                // each address's organisation key
    std::vector<std::pair<Text, std::size_t>> wosByName;     // a bracketed name's key, and its address
    for (const WosReference::Address& address : paper.addresses) {
        for (TextView name : address.authors) wosByName.emplace_back(NameKey(name), wosAll.size());
        wosAll.push_back(OrganisationKey(FirstPart(address.text)));
    }
    std::vector<const Text*> ei, wos;
    auto vote = [&] {
        for (const Text* key : ei)
            if (std::find_if(wos.begin(), wos.end(), [&](const Text* w) { return *w == *key; }) != wos.end())
                votes.organisations.emplace_back(*key, *key);
        if (ei.size() == 1 && wos.size() == 1 && *ei[0] != *wos[0]) votes.organisations.emplace_back(*ei[0], *wos[0]);
    };
    // Files without names in brackets: a paper of one address, beside a record of one organisation.
    if (wosByName.empty()) {
        for (const auto& [number, key] : eiByNumber) ei.push_back(&key);
        for (const Text& key : wosAll) wos.push_back(&key);
        vote();
        return votes;
    }
    // The WOS organisations of a name's key, in the paper's order; false where it names none.
    auto wosOf = [&](TextView key) {
        wos.clear();
        for (const auto& [name, address] : wosByName)
            if (name == key) wos.push_back(&wosAll[address]);
        return !wos.empty();
    };
    // A name is found under its full key or under its initials' one, which
    // both begin with its family name: a name of none of the WOS names'
    // family names is neither, and its initials are not worked out.
    auto surnameOf = [](TextView key) { return key.substr(0, key.find(u',')); };
    for (const AuthorList::Carried& carried : AuthorList::CarriedNumbers(authors)) {
        ei.clear();
        for (const auto& [number, key] : eiByNumber)
            if (number == carried.number) ei.push_back(&key);
        if (ei.empty()) continue;
        TextView name = carried.NameIn(authors);
        Text key = NameKey(name);
        if (std::none_of(wosByName.begin(), wosByName.end(),
                         [&](const auto& w) { return surnameOf(w.first) == surnameOf(key); }))
            continue;
        if (wosOf(key) || wosOf(NameKey(ShortName(name)))) vote();
    }
    return votes;
}

void Learner::Keep(const PairVotes& votes) {
    for (const auto& [ei, wos] : votes.organisations) eiToWos_[ei].Add(wos);
}

Style Learner::Finish() const {
    Style style;
    for (const auto& [key, tally] : names_) {
        const Text& both = *tally.Winner();
        std::size_t cut = both.find(u'\x1F');
        style.names.emplace(key, Name{both.substr(0, cut), both.substr(cut + 1)});
    }
    auto organisation = [&](const Text& wosKey) {
        Organisation found;
        if (auto it = spellings_.find(wosKey); it != spellings_.end()) found.spelling = *it->second.Winner();
        if (auto it = c3_.find(wosKey); it != c3_.end()) found.c3 = *it->second.Winner();
        return found;
    };
    for (const auto& [key, tally] : spellings_) style.organisations.emplace(key, organisation(key));
    for (const auto& [key, tally] : eiToWos_) {
        Organisation found = organisation(*tally.Winner());
        if (!found.spelling.empty() || !found.c3.empty()) style.organisations[key] = std::move(found);
    }
    return style;
}

}  // namespace ruvuvov1::WosStyle
