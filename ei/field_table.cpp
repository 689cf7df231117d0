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

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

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
        for (std::size_t i = 0; i < entry.label.size() && same; ++i) same = FoldAscii(rest[i]) == FoldAscii(entry.label[i]);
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
    // type:"). The service writes the value right after the colon, where
    // prose puts a space: «The contributions are: a solver» is no field.
    constexpr std::size_t kLongestLabel = 48, kMostWords = 5;
    if (line.empty() || line[0] < u'A' || line[0] > u'Z') return 0;  // every label begins with a capital
    std::size_t words = 1;
    for (std::size_t i = 1; i < std::min(line.size(), kLongestLabel); ++i) {
        char16_t c = line[i];
        if (c == u':') return i + 1 < line.size() && line[i + 1] != u' ' && line[i + 1] != u'\t' ? i + 1 : 0;
        if (c == u' ' && (line[i - 1] == u' ' || ++words > kMostWords)) return 0;
        bool allowed = IsLetter(c) || (c >= u'0' && c <= u'9') || c == u' ' || c == u'(' || c == u')' || c == u'.' ||
                       c == u'/' || c == u'-';
        if (!allowed || (c == u'.' && i + 1 < line.size() && IsLetter(line[i + 1]))) return 0;
    }
    return 0;
}

}  // namespace ruvuvov1
