#include "ei/field_table.h"

#include <algorithm>
#include <cstdint>

namespace ruvuvov1 {

namespace {

bool StartsWith(TextView line, TextView prefix) {
    return line.size() >= prefix.size() && line.compare(0, prefix.size(), prefix) == 0;
}

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The labels by their first letter: every label begins with a capital.
struct LabelsByLetter {
    std::array<std::uint8_t, kKnownFieldCount> order{};
    std::array<std::uint8_t, 27> from{};  // order[from[l]..from[l + 1]) begin with 'A' + l

    constexpr LabelsByLetter() {
        std::size_t n = 0;
        for (int letter = 0; letter < 26; ++letter) {
            from[static_cast<std::size_t>(letter)] = static_cast<std::uint8_t>(n);
            for (std::size_t i = 0; i < EiFieldTable.size(); ++i)
                if (EiFieldTable[i].label[0] == u'A' + letter) order[n++] = static_cast<std::uint8_t>(i);
        }
        from[26] = static_cast<std::uint8_t>(n);
    }
};

constexpr LabelsByLetter kLabelsByLetter;

}  // namespace

const FieldLabel* KnownLabelAt(TextView line) {
    if (line.empty() || line[0] < u'A' || line[0] > u'Z') return nullptr;
    auto letter = static_cast<std::size_t>(line[0] - u'A');
    for (std::size_t k = kLabelsByLetter.from[letter]; k < kLabelsByLetter.from[letter + 1]; ++k) {
        const FieldLabel& entry = EiFieldTable[kLabelsByLetter.order[k]];
        if (StartsWith(line, entry.label)) return &entry;  // no label begins another
    }
    return nullptr;
}

std::size_t LabelFormAt(TextView line) {
    // Labels are short; a "." in one is followed by a space ("Corr. author"),
    // which tells a label from a copyright line with a label glued on
    // ("Copyright 2019, IEEE.Abstract type:").
    constexpr std::size_t kLongestLabel = 48;
    if (line.empty() || line[0] < u'A' || line[0] > u'Z') return 0;  // every label begins with a capital
    for (std::size_t i = 1; i < std::min(line.size(), kLongestLabel); ++i) {
        char16_t c = line[i];
        if (c == u':') return i + 1;
        bool allowed = IsLetter(c) || (c >= u'0' && c <= u'9') || c == u' ' || c == u'(' || c == u')' || c == u'.' ||
                       c == u',' || c == u'/' || c == u'-';
        if (!allowed || (c == u'.' && i + 1 < line.size() && IsLetter(line[i + 1]))) return 0;
    }
    return 0;
}

}  // namespace ruvuvov1
