#include "ei/field_table.h"

#include <algorithm>
#include <cstdint>

namespace ruvuvov1 {

namespace {

// Compared in line, not with memcmp: labels are a dozen characters, shorter
// than a library call's set-up, and Windows' C library (Wine's too) compares
// short spans byte by byte.
bool StartsWith(TextView line, TextView prefix) {
    if (line.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (line[i] != prefix[i]) return false;
    return true;
}

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Labels the service numbers, one for each of the record's values
// («Funding text 1:», «Funding text 2:»): their words before the number.
constexpr std::array<TextView, 1> kNumberedLabels{u"Funding text"};

// Whether `label` (without its colon) is one of those with its number.
bool IsNumberedLabel(TextView label) {
    std::size_t space = label.rfind(u' ');
    if (space == TextView::npos || space + 1 == label.size()) return false;
    TextView number = label.substr(space + 1);
    if (number.size() > 2 || !std::all_of(number.begin(), number.end(), IsDigit)) return false;
    return std::find(kNumberedLabels.begin(), kNumberedLabels.end(), label.substr(0, space)) != kNumberedLabels.end();
}

// Whether the words before a number, `before` with its space, begin such a label.
bool IsNumberedStart(TextView before) {
    return !before.empty() && before.back() == u' ' &&
           std::find(kNumberedLabels.begin(), kNumberedLabels.end(), before.substr(0, before.size() - 1)) != kNumberedLabels.end();
}

// The labels by their first two characters, so that a line is compared
// with the one or two labels that can begin it: every label begins with a
// capital, and goes on with a letter of either case or a "-".
constexpr std::size_t kSecondKinds = 28;

constexpr std::size_t SecondKind(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<std::size_t>(c - u'a');
    if (c >= u'A' && c <= u'Z') return static_cast<std::size_t>(c - u'A');
    return c == u'-' ? 26 : 27;
}

constexpr std::size_t BucketOf(char16_t first, char16_t second) {
    return static_cast<std::size_t>(first - u'A') * kSecondKinds + SecondKind(second);
}

struct LabelsByStart {
    static constexpr std::size_t kBuckets = 26 * kSecondKinds;
    std::array<std::uint8_t, kKnownFieldCount> order{};
    std::array<std::uint8_t, kBuckets + 1> from{};  // order[from[b]..from[b + 1]) begin as bucket b

    // A counting sort, in table order within a bucket: few enough steps for any compiler's constant evaluation.
    constexpr LabelsByStart() {
        for (const FieldLabel& entry : EiFieldTable) ++from[BucketOf(entry.label[0], entry.label[1]) + 1];
        for (std::size_t bucket = 0; bucket < kBuckets; ++bucket)
            from[bucket + 1] = static_cast<std::uint8_t>(from[bucket + 1] + from[bucket]);
        std::array<std::uint8_t, kBuckets + 1> next = from;
        for (std::size_t i = 0; i < EiFieldTable.size(); ++i)
            order[next[BucketOf(EiFieldTable[i].label[0], EiFieldTable[i].label[1])]++] = static_cast<std::uint8_t>(i);
    }
};

constexpr LabelsByStart kLabelsByStart;

}  // namespace

const FieldLabel* KnownLabelAt(TextView line) {
    if (line.size() < 2 || line[0] < u'A' || line[0] > u'Z') return nullptr;
    std::size_t bucket = BucketOf(line[0], line[1]);
    for (std::size_t k = kLabelsByStart.from[bucket]; k < kLabelsByStart.from[bucket + 1]; ++k) {
        const FieldLabel& entry = EiFieldTable[kLabelsByStart.order[k]];
        if (StartsWith(line, entry.label)) return &entry;  // no label begins another
    }
    return nullptr;
}

const FieldLabel* KnownLabelInAnyCaseAt(TextView line, std::size_t& end) {
    std::size_t from = line.find_first_not_of(u' ');
    if (from == TextView::npos || line.size() - from < 2 || !IsLetter(line[from])) return nullptr;
    TextView rest = line.substr(from);
    char16_t first = rest[0] >= u'a' ? static_cast<char16_t>(rest[0] - u'a' + u'A') : rest[0];
    std::size_t bucket = BucketOf(first, rest[1]);
    for (std::size_t k = kLabelsByStart.from[bucket]; k < kLabelsByStart.from[bucket + 1]; ++k) {
        const FieldLabel& entry = EiFieldTable[kLabelsByStart.order[k]];
        if (rest.size() < entry.label.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < entry.label.size() && same; ++i) same = AsciiLower(rest[i]) == AsciiLower(entry.label[i]);
        if (same) {
            end = from + entry.label.size();
            return &entry;
        }
    }
    return nullptr;
}

std::size_t LabelFormAt(TextView line) {
    // Labels are short, a few words without sentence punctuation; a "." in
    // one is followed by a space ("Corr. author"), which tells a label from
    // a copyright line with a label glued on ("Copyright 2019, IEEE.Abstract
    // type:"). A word may hold digits after its letters ("ISBN-10"), never
    // begin with one: «Molar ratio 1:2», «At 10:30» are prose. The service
    // writes the value right after the colon, where prose puts a space (the
    // contributions are: a solver), and no value begins with a slash (the
    // «//» of an address: «Available at https://…»).
    constexpr std::size_t kLongestLabel = 48, kMostWords = 5;
    if (line.empty() || line[0] < u'A' || line[0] > u'Z') return 0;  // every label begins with a capital
    std::size_t words = 1, wordStart = 0;
    for (std::size_t i = 1; i < std::min(line.size(), kLongestLabel); ++i) {
        char16_t c = line[i];
        if (c == u':') {
            if (i + 1 >= line.size() || line[i + 1] == u' ' || line[i + 1] == u'\t' || line[i + 1] == u'/') return 0;
            bool numbered = IsDigit(line[wordStart]);  // «Funding text 2»: a numbered label of the service's
            return !numbered || IsNumberedLabel(line.substr(0, i)) ? i + 1 : 0;
        }
        if (c == u' ') {
            if (line[i - 1] == u' ' || ++words > kMostWords) return 0;
            wordStart = i + 1;
            continue;
        }
        bool allowed = IsLetter(c) || IsDigit(c) || c == u'(' || c == u')' || c == u'.' || c == u'/' || c == u'-';
        if (!allowed || (c == u'.' && i + 1 < line.size() && IsLetter(line[i + 1]))) return 0;
        // A digit begins no word, but the last word of a numbered label.
        if (IsDigit(c) && i == wordStart && !IsNumberedStart(line.substr(0, i))) return 0;
    }
    return 0;
}

std::size_t NumberedLabelAt(TextView line) {
    std::size_t label = LabelFormAt(line);
    return label > 1 && IsNumberedLabel(line.substr(0, label - 1)) ? label : 0;
}

}  // namespace ruvuvov1
