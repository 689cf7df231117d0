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
bool EndsWord(char16_t c) {
    return c == u' ' || c == u'-' || c == u'(' || c == u')' || c == u'/' || c == u'&' || c == u',' || c == u';' ||
           c == u'\'' || c == u'"' || c == u'\u2019';
}

char16_t Folded(char16_t c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    return static_cast<char16_t>(u_tolower(c));
}

// The words of a part, as views into it, a fixed number at most.
struct Words {
    static constexpr std::size_t kMost = 48;
    std::array<TextView, kMost> at{};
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
        if (end > start) words.at[words.count++] = part.substr(start, end - start);
    }
    return words;
}

// Whether `word` is `phraseWord` in any case; with `compound`, also where it ends a longer word.
bool SameWord(TextView word, TextView phraseWord, bool compound) {
    if (word.size() < phraseWord.size() || (!compound && word.size() != phraseWord.size())) return false;
    std::size_t from = word.size() - phraseWord.size();
    for (std::size_t i = 0; i < phraseWord.size(); ++i)
        if (Folded(word[from + i]) != phraseWord[i]) return false;
    return true;
}

// How many of `words` from `first` on the phrase takes, or 0 where it does not match there.
std::size_t Matches(const Phrase& phrase, const Words& words, std::size_t first) {
    if (phrase.place == Place::kAtStart && first != 0) return 0;
    std::size_t taken = 0;
    for (std::size_t from = 0; from <= phrase.words.size();) {
        std::size_t end = phrase.words.find(u' ', from);
        if (end == TextView::npos) end = phrase.words.size();
        bool last = end == phrase.words.size();
        if (first + taken >= words.count) return 0;
        TextView word = words.at[first + taken];
        // Only a phrase's last word may end a compound; the first may be a whole word only.
        if (!SameWord(word, phrase.words.substr(from, end - from), last && phrase.ending == Ending::kCompound)) return 0;
        ++taken;
        from = end + 1;
        if (last) break;
    }
    return taken;
}

// The phrases by their first letter, so that a word is compared with the
// few that can begin with it; phrases that may end a compound are compared
// with every word.
constexpr std::size_t kPhraseCount = std::size(kPhrases);
constexpr std::size_t kBuckets = 27;  // a to z, and any other first letter

constexpr std::size_t BucketOf(char16_t folded) {
    return folded >= u'a' && folded <= u'z' ? static_cast<std::size_t>(folded - u'a') : 26;
}

struct PhrasesByStart {
    std::array<std::uint8_t, kPhraseCount> order{};
    std::array<std::uint8_t, kBuckets + 1> from{};  // order[from[b]..from[b + 1]) begin with bucket b's letter
    std::array<std::uint8_t, kPhraseCount> compounds{};
    std::size_t compoundCount = 0;

    constexpr PhrasesByStart() {
        for (const Phrase& phrase : kPhrases) ++from[BucketOf(phrase.words[0]) + 1];
        for (std::size_t bucket = 0; bucket < kBuckets; ++bucket)
            from[bucket + 1] = static_cast<std::uint8_t>(from[bucket + 1] + from[bucket]);
        std::array<std::uint8_t, kBuckets + 1> next = from;
        for (std::size_t i = 0; i < kPhraseCount; ++i) {
            order[next[BucketOf(kPhrases[i].words[0])]++] = static_cast<std::uint8_t>(i);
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

bool IsCompanySuffix(TextView part) {
    Words words = WordsOf(part);
    if (words.count == 0 || words.count > 2) return false;
    for (TextView suffix : kCompanySuffixes) {
        Phrase phrase{suffix, Kind::kOrganisation};
        if (Matches(phrase, words, 0) == words.count) return true;
    }
    return false;
}

Kind KindOf(TextView part) {
    Words words = WordsOf(part);
    Kind kind = Kind::kUnknown;
    bool hospital = false, university = false, named = false;
    for (std::size_t i = 0; i < words.count;) {
        const Phrase* longest = nullptr;
        std::size_t longestTaken = 0;
        auto consider = [&](std::size_t index) {
            if (std::size_t taken = Matches(kPhrases[index], words, i); taken > longestTaken) {
                longest = &kPhrases[index];
                longestTaken = taken;
            }
        };
        std::size_t bucket = BucketOf(Folded(words.at[i][0]));
        for (std::size_t k = kPhrasesByStart.from[bucket]; k < kPhrasesByStart.from[bucket + 1]; ++k)
            consider(kPhrasesByStart.order[k]);
        for (std::size_t k = 0; k < kPhrasesByStart.compoundCount; ++k) consider(kPhrasesByStart.compounds[k]);
        if (!longest) {
            ++i;
            continue;
        }
        hospital = hospital || longest->hospital;
        university = university || longest->kind == Kind::kUniversity;
        // A ministry counts only where nothing else of the part does.
        if (!named || static_cast<int>(longest->kind) > static_cast<int>(kind)) kind = longest->kind;
        named = true;
        i += longestTaken;
    }
    if (hospital && university) return Kind::kUniversityHospital;
    if (!named && std::any_of(words.at.begin(), words.at.begin() + static_cast<std::ptrdiff_t>(words.count), IsAcronym))
        return Kind::kAcronym;
    return kind;
}

std::size_t OrganisationAmong(std::span<const Kind> kinds) {
    constexpr std::size_t kNone = TextView::npos;
    std::size_t best = kNone;
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] >= Kind::kInstitute && (best == kNone || kinds[i] > kinds[best])) best = i;
    if (best != kNone) return best;
    if (kinds.empty() || kinds[0] != Kind::kSubUnit) return TextView::npos;
    for (std::size_t i = 1; i < kinds.size(); ++i) {
        if (kinds[i] == Kind::kAcronym) return i;
        if (kinds[i] != Kind::kSubUnit && kinds[i] != Kind::kNotTheOrganisation) break;
    }
    return TextView::npos;
}

}  // namespace ruvuvov1::Organisation
