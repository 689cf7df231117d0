#include "wos/organisation.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace ruvuvov1::Organisation {

namespace {

// Words end at spaces and at the signs between words; a period ends one
// only at its end («Univ.», «S.A.»).
constexpr auto kEndsWord = [] {
    std::array<bool, 0x80> ends{};
    for (char16_t c : TextView(u" -()/&,;'\"")) ends[c] = true;
    return ends;
}();

bool EndsWord(char16_t c) { return c < 0x80 ? kEndsWord[c] : c == u'\u2019'; }

char16_t Folded(char16_t c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    return static_cast<char16_t>(u_tolower(c));
}

// The words of a part, as views into it, a fixed number at most; left
// unfilled beyond `count`, as a part is cut into words many times over.
struct Words {
    static constexpr std::size_t kMost = 48;
    struct Span {
        const char16_t* data;
        std::size_t size;
        operator TextView() const { return TextView(data, size); }
    };
    std::array<Span, kMost> at;
    std::size_t count = 0;
};

Words WordsOf(TextView part) {
    Words words;
    for (std::size_t i = 0; i < part.size() && words.count < Words::kMost;) {
        while (i < part.size() && EndsWord(part[i])) ++i;
        std::size_t start = i;
        while (i < part.size() && !EndsWord(part[i])) ++i;
        std::size_t end = i;
        while (end > start && part[end - 1] == u'.') --end;
        if (end > start) words.at[words.count++] = {part.data() + start, end - start};
    }
    return words;
}

// Whether `word` is `phraseWord` in any case; with `compound`, also where it ends a longer word.
bool SameWord(TextView word, TextView phraseWord, bool compound) {
    if (word.size() < phraseWord.size() || (!compound && word.size() != phraseWord.size())) return false;
    // Words of one length and first letter mostly differ at their ends («university», «universite»).
    if (Folded(word.back()) != phraseWord.back()) return false;
    std::size_t from = word.size() - phraseWord.size();
    for (std::size_t i = 0; i < phraseWord.size(); ++i)
        if (Folded(word[from + i]) != phraseWord[i]) return false;
    return true;
}

// A phrase's words, cut apart once.
struct PhraseWords {
    static constexpr std::size_t kMost = 4;
    std::array<TextView, kMost> at{};
    std::size_t count = 0;
};

constexpr PhraseWords WordsOfPhrase(TextView phrase) {
    PhraseWords words;
    for (std::size_t from = 0; from <= phrase.size() && words.count < PhraseWords::kMost;) {
        std::size_t end = phrase.find(u' ', from);
        if (end == TextView::npos) end = phrase.size();
        words.at[words.count++] = phrase.substr(from, end - from);
        from = end + 1;
    }
    return words;
}

constexpr auto kPhraseWords = [] {
    std::array<PhraseWords, std::size(kPhrases)> all{};
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = WordsOfPhrase(kPhrases[i].words);
    return all;
}();

// How many of `words` from `first` on the phrase takes, or 0 where it does not match there.
std::size_t Matches(std::size_t phrase, const Words& words, std::size_t first) {
    const Phrase& p = kPhrases[phrase];
    const PhraseWords& phraseWords = kPhraseWords[phrase];
    if ((p.place == Place::kAtStart && first != 0) || first + phraseWords.count > words.count) return 0;
    for (std::size_t k = 0; k < phraseWords.count; ++k) {
        // Only a phrase's last word may end a compound.
        bool compound = k + 1 == phraseWords.count && p.ending == Ending::kCompound;
        if (!SameWord(words.at[first + k], phraseWords.at[k], compound)) return 0;
    }
    return phraseWords.count;
}

// The phrases by their first word's first letter and length, so that a
// word is compared with the one or two that can begin with it; phrases that
// may end a compound are compared with every word long enough.
constexpr std::size_t kPhraseCount = std::size(kPhrases);
constexpr std::size_t kLengths = 32;                  // lengths from 0 to 31, and all longer as 31
constexpr std::size_t kBuckets = 27 * kLengths;       // a to z, and any other first letter

constexpr std::size_t BucketOf(char16_t folded, std::size_t length) {
    std::size_t letter = folded >= u'a' && folded <= u'z' ? static_cast<std::size_t>(folded - u'a') : 26;
    return letter * kLengths + std::min(length, kLengths - 1);
}

struct PhrasesByStart {
    std::array<std::uint8_t, kPhraseCount> order{};
    std::array<std::uint8_t, kBuckets + 1> from{};  // order[from[b]..from[b + 1]) begin as bucket b
    std::array<std::uint8_t, kPhraseCount> compounds{};
    std::size_t compoundCount = 0;

    constexpr PhrasesByStart() {
        auto bucketOf = [](std::size_t i) { return BucketOf(kPhrases[i].words[0], kPhraseWords[i].at[0].size()); };
        for (std::size_t i = 0; i < kPhraseCount; ++i) ++from[bucketOf(i) + 1];
        for (std::size_t bucket = 0; bucket < kBuckets; ++bucket)
            from[bucket + 1] = static_cast<std::uint8_t>(from[bucket + 1] + from[bucket]);
        std::array<std::uint8_t, kBuckets + 1> next = from;
        for (std::size_t i = 0; i < kPhraseCount; ++i) {
            order[next[bucketOf(i)]++] = static_cast<std::uint8_t>(i);
            if (kPhrases[i].ending == Ending::kCompound) compounds[compoundCount++] = static_cast<std::uint8_t>(i);
        }
    }
};
static_assert(kPhraseCount < 256);
constexpr PhrasesByStart kPhrasesByStart;

// A word of three capitals or more and nothing else: a name, not a city.
bool IsAcronym(TextView word) {
    return word.size() >= 3 && std::all_of(word.begin(), word.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; });
}

}  // namespace

constexpr auto kSuffixWords = [] {
    std::array<PhraseWords, std::size(kCompanySuffixes)> all{};
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = WordsOfPhrase(kCompanySuffixes[i]);
    return all;
}();

bool IsCompanySuffix(TextView part) {
    constexpr std::size_t kLongest = 8;  // «Co., Ltd», «S.p.A.»
    if (part.empty() || part.size() > kLongest) return false;
    // A state or a province («CO», «AG» would be a canton's too): two capitals alone.
    if (part.size() == 2 && part[0] >= u'A' && part[0] <= u'Z' && part[1] >= u'A' && part[1] <= u'Z') return false;
    const char16_t first = Folded(part[0]);
    if (std::none_of(std::begin(kCompanySuffixes), std::end(kCompanySuffixes),
                     [first](TextView suffix) { return suffix[0] == first; }))
        return false;
    Words words = WordsOf(part);
    if (words.count == 0 || words.count > 2) return false;
    for (const PhraseWords& suffixWords : kSuffixWords) {
        if (suffixWords.count != words.count) continue;
        bool same = true;
        for (std::size_t k = 0; k < words.count && same; ++k) same = SameWord(words.at[k], suffixWords.at[k], false);
        if (same) return true;
    }
    return false;
}

bool IsUnit(Kind kind) { return kind == Kind::kSubUnit || kind == Kind::kCentre || kind == Kind::kGroup; }

Kind KindOf(TextView part) {
    Words words = WordsOf(part);
    Kind kind = Kind::kUnknown;
    bool hospital = false, university = false, named = false, beginsWithUnit = false;
    for (std::size_t i = 0; i < words.count;) {
        const Phrase* longest = nullptr;
        std::size_t longestTaken = 0;
        auto consider = [&](std::size_t index) {
            const Phrase& phrase = kPhrases[index];
            // A legal form or a name's last word counts after a name, in a part that is no unit.
            if (phrase.after == After::kName && (i == 0 || beginsWithUnit)) return;
            if (std::size_t taken = Matches(index, words, i); taken > longestTaken) {
                longest = &phrase;
                longestTaken = taken;
            }
        };
        const TextView word = words.at[i];
        std::size_t bucket = BucketOf(Folded(word[0]), word.size());
        for (std::size_t k = kPhrasesByStart.from[bucket]; k < kPhrasesByStart.from[bucket + 1]; ++k)
            consider(kPhrasesByStart.order[k]);
        for (std::size_t k = 0; k < kPhrasesByStart.compoundCount; ++k) {
            std::size_t phrase = kPhrasesByStart.compounds[k];
            TextView end = kPhraseWords[phrase].at[0];
            if (word.size() > end.size() && Folded(word.back()) == end.back()) consider(phrase);
        }
        if (!longest) {
            ++i;
            continue;
        }
        if (i == 0 && IsUnit(longest->kind)) beginsWithUnit = true;
        hospital = hospital || longest->hospital;
        university = university || longest->kind == Kind::kUniversity;
        // A ministry counts only where nothing else of the part does.
        if (!named || static_cast<int>(longest->kind) > static_cast<int>(kind)) kind = longest->kind;
        named = true;
        i += longestTaken;
    }
    if (hospital && university) return Kind::kUniversityHospital;
    if (!named && std::any_of(words.at.begin(), words.at.begin() + static_cast<std::ptrdiff_t>(words.count),
                              [](const Words::Span& word) { return IsAcronym(word); }))
        return Kind::kAcronym;
    return kind;
}

std::size_t OrganisationAmong(std::span<const Kind> kinds) {
    constexpr std::size_t kNone = TextView::npos;
    auto highest = [&](Kind from) {
        std::size_t best = kNone;
        for (std::size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i] >= from && (best == kNone || kinds[i] > kinds[best])) best = i;
        return best;
    };
    if (std::size_t best = highest(Kind::kInstitute); best != kNone) return best;
    // Units first, then a name of capitals: the organisation («Department of Physics, ETH Zurich»).
    if (!kinds.empty() && IsUnit(kinds[0]))
        for (std::size_t i = 1; i < kinds.size(); ++i) {
            if (kinds[i] == Kind::kAcronym) return i;
            if (!IsUnit(kinds[i]) && kinds[i] != Kind::kNotTheOrganisation) break;
        }
    // No organisation named: a group or a centre stands for it («NSF Center for Adaptive Optics»).
    return highest(Kind::kCentre);
}

}  // namespace ruvuvov1::Organisation
