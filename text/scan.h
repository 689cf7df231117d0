// Fast scans over text and bytes for the reader's and writer's hot loops:
// sixteen bytes or eight code units at a time, with the compiler's portable
// vector types.
#pragma once

#include "text/primitives.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace ruvuvov1::scan {

using Units = std::uint16_t __attribute__((vector_size(16)));

inline Units Load(const char16_t* at) {
    Units v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// All eight units `u`. Comparing a vector with a bare char16_t crashes clang 14.
inline Units Splat(std::uint16_t u) { return Units{} + u; }

inline bool Any(Units v) {
    std::uint64_t halves[2];
    std::memcpy(halves, &v, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Index of the first unit equal to a or b at or after `from`, or npos.
// Sixteen units are tested at once where the text is long, then eight; the
// last few are tested with the eight that end the text, so that a text
// without either is never walked one unit at a time.
inline std::size_t FindEither(TextView text, char16_t a, char16_t b, std::size_t from = 0) {
    const std::size_t size = text.size();
    const Units va = Splat(a), vb = Splat(b);
    auto holds = [&](std::size_t at) {
        Units v = Load(text.data() + at);
        return Any((v == va) | (v == vb));
    };
    std::size_t i = from;
    if (i + 8 <= size) {
        for (; i + 16 <= size; i += 16) {
            Units v = Load(text.data() + i), w = Load(text.data() + i + 8);
            if (Any((v == va) | (v == vb) | (w == va) | (w == vb))) break;
        }
        for (; i + 8 <= size; i += 8)
            if (holds(i)) break;
        if (i + 8 > size && !holds(size - 8)) return TextView::npos;
    }
    for (; i < size; ++i)
        if (text[i] == a || text[i] == b) return i;
    return TextView::npos;
}

inline std::size_t FindUnit(TextView text, char16_t c, std::size_t from = 0) { return FindEither(text, c, c, from); }

// Index of the first occurrence of `pattern` at or after `from`, or npos; the
// first unit is found by the vector scan, the rest compared there.
inline std::size_t FindText(TextView text, TextView pattern, std::size_t from = 0) {
    if (pattern.empty()) return from <= text.size() ? from : TextView::npos;
    if (pattern.size() > text.size()) return TextView::npos;
    const std::size_t lastStart = text.size() - pattern.size();
    for (std::size_t i = FindUnit(text, pattern[0], from); i != TextView::npos && i <= lastStart;
         i = FindUnit(text, pattern[0], i + 1))
        if (text.compare(i, pattern.size(), pattern) == 0) return i;
    return TextView::npos;
}

// Widens the ASCII bytes at the start of `bytes` into `to`; returns how many.
inline std::size_t WidenAscii(std::string_view bytes, char16_t* to) {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Wide = std::uint16_t __attribute__((vector_size(32)));
    std::size_t i = 0;
    for (; i + 16 <= bytes.size(); i += 16) {
        Bytes v;
        std::memcpy(&v, bytes.data() + i, sizeof v);
        std::uint64_t halves[2];
        std::memcpy(halves, &v, sizeof halves);
        if ((halves[0] | halves[1]) & 0x8080808080808080ULL) break;
        Wide w = __builtin_convertvector(v, Wide);
        std::memcpy(to + i, &w, sizeof w);
    }
    for (; i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80; ++i) to[i] = static_cast<char16_t>(bytes[i]);
    return i;
}

// Narrows the ASCII code units at the start of `text` into `to`; returns how many.
inline std::size_t NarrowAscii(TextView text, char* to) {
    using Bytes = std::uint8_t __attribute__((vector_size(8)));
    const Units high = Splat(0xFF80);
    auto narrow = [to](std::size_t i, Units v) {
        Bytes b = __builtin_convertvector(v, Bytes);
        std::memcpy(to + i, &b, sizeof b);
    };
    std::size_t i = 0;
    for (; i + 16 <= text.size(); i += 16) {
        Units v = Load(text.data() + i), w = Load(text.data() + i + 8);
        if (Any((v | w) & high)) break;
        narrow(i, v);
        narrow(i + 8, w);
    }
    for (; i + 8 <= text.size(); i += 8) {
        Units v = Load(text.data() + i);
        if (Any(v & high)) break;
        narrow(i, v);
    }
    for (; i < text.size() && text[i] < 0x80; ++i) to[i] = static_cast<char>(text[i]);
    return i;
}

}  // namespace ruvuvov1::scan
