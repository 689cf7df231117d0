// Fast scans over text and bytes for the reader's and writer's hot loops:
// sixteen bytes or eight code units at a time, with the compiler's portable
// vector types, and SSE2 where a portable form compiles poorly.
#pragma once

#include "text/primitives.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ruvuvov1::scan {

using Units = std::uint16_t __attribute__((vector_size(16)));

// GCC 12 warns of this load where a short literal's scan is inlined, on the
// path that FindFirstMatch's test for texts shorter than eight never takes.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
inline Units Load(const char16_t* at) {
    Units v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// All eight units `u`. Comparing a vector with a bare char16_t crashes clang 14.
inline Units Splat(std::uint16_t u) { return Units{} + u; }

// Whether any unit of `v` has a bit set.
inline bool AnyBit(Units v) {
    std::uint64_t halves[2];
    std::memcpy(halves, &v, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// For the result of a comparison, each unit all ones or all zeros: whether
// any unit is set, and the index of the first that is (8 for none), units
// numbered from the low bytes up as x86 stores them. SSE2, which every
// x86-64 processor has, tells either with one instruction.
inline bool Any(Units mask) {
#if defined(__SSE2__)
    return _mm_movemask_epi8(reinterpret_cast<__m128i>(mask)) != 0;
#else
    return AnyBit(mask);
#endif
}
inline std::size_t FirstSet(Units mask) {
#if defined(__SSE2__)
    unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(mask)));
    return bits ? static_cast<std::size_t>(__builtin_ctz(bits)) / 2 : 8;
#else
    static_assert(std::endian::native == std::endian::little);
    std::uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    if (halves[0]) return static_cast<std::size_t>(__builtin_ctzll(halves[0])) / 16;
    if (halves[1]) return 4 + static_cast<std::size_t>(__builtin_ctzll(halves[1])) / 16;
    return 8;
#endif
}

// Index of the first unit at or after `from` for which `matches` (eight
// units at a time, a mask) and `matchesUnit` (one) hold, or npos. Sixteen
// units are tested at once where the text is long, then eight; the last few
// are tested with the eight that end the text, so that only a text shorter
// than eight is ever walked one unit at a time.
template <typename Matches, typename MatchesUnit>
[[gnu::always_inline]] inline std::size_t FindFirstMatch(TextView text, std::size_t from, Matches matches,
                                                         MatchesUnit matchesUnit) {
    const std::size_t size = text.size();
    auto at = [&](std::size_t i) { return matches(Load(text.data() + i)); };
    std::size_t i = from;
    if (i + 8 > size) {
        for (; i < size; ++i)
            if (matchesUnit(text[i])) return i;
        return TextView::npos;
    }
    for (; i + 16 <= size; i += 16) {
        Units first = at(i), second = at(i + 8);
        if (Any(first | second)) return Any(first) ? i + FirstSet(first) : i + 8 + FirstSet(second);
    }
    if (i + 8 <= size) {
        if (Units m = at(i); Any(m)) return i + FirstSet(m);
        i += 8;
    }
    if (i == size) return TextView::npos;
    // The units before `i` in these eight were found to hold none of them.
    Units last = at(size - 8);
    return Any(last) ? size - 8 + FirstSet(last) : TextView::npos;
}

// Index of the first unit equal to one of `units` at or after `from`, or npos.
template <std::size_t N>
[[gnu::always_inline]] inline std::size_t FindFirstOf(TextView text, const char16_t (&units)[N], std::size_t from) {
    Units splats[N];
    for (std::size_t k = 0; k < N; ++k) splats[k] = Splat(units[k]);
    return FindFirstMatch(
        text, from,
        [&](Units v) {
            Units m = static_cast<Units>(v == splats[0]);
            for (std::size_t k = 1; k < N; ++k) m |= static_cast<Units>(v == splats[k]);
            return m;
        },
        [&](char16_t c) {
            for (char16_t unit : units)
                if (c == unit) return true;
            return false;
        });
}

// The characters that break a line for one reader or another (Python's
// str.splitlines among them): LF, VT, FF, CR, the file, group and record
// separators, NEL, and the line and paragraph separators.
constexpr bool IsLineBreak(char16_t c) {
    return (c >= 0x0A && c <= 0x0D) || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2028 || c == 0x2029;
}
// The same but CR and LF, which exports hold in values as theirs.
constexpr bool IsOtherLineBreak(char16_t c) { return IsLineBreak(c) && c != u'\r' && c != u'\n'; }

inline Units LineBreaksIn(Units v) {
    Units m = static_cast<Units>(static_cast<Units>(v - Splat(0x0A)) <= Splat(3));
    m |= static_cast<Units>(static_cast<Units>(v - Splat(0x1C)) <= Splat(2));
    m |= static_cast<Units>(v == Splat(0x85));
    m |= static_cast<Units>(static_cast<Units>(v & Splat(0xFFFE)) == Splat(0x2028));
    return m;
}

// Index of the first line break of any kind (IsLineBreak) at or after `from`, or npos.
inline std::size_t FindLineBreak(TextView text, std::size_t from = 0) {
    return FindFirstMatch(text, from, LineBreaksIn, IsLineBreak);
}

// The spaces other than U+0020, Unicode's Zs (no-break, en, em, thin,
// ideographic, …): EI.txt writes them as spaces, as it writes line breaks,
// so that readers that key on titles find «77 K» and «77&nbsp;K» alike.
constexpr bool IsOtherSpace(char16_t c) {
    return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}
constexpr bool IsBreakOrOtherSpace(char16_t c) {
    return (c < 0x20 || c >= 0x7F) && (IsLineBreak(c) || IsOtherSpace(c));  // printable ASCII is neither, and most text
}

inline Units OtherSpacesIn(Units v) {
    Units m = static_cast<Units>(v == Splat(0xA0)) | static_cast<Units>(v == Splat(0x1680));
    m |= static_cast<Units>(static_cast<Units>(v - Splat(0x2000)) <= Splat(0x0A));
    m |= static_cast<Units>(v == Splat(0x202F)) | static_cast<Units>(v == Splat(0x205F)) |
         static_cast<Units>(v == Splat(0x3000));
    return m;
}

// Index of the first line break or other space at or after `from`, or npos.
// Eight units of printable ASCII, as most are, are told by one test.
inline std::size_t FindBreakOrOtherSpace(TextView text, std::size_t from = 0) {
    return FindFirstMatch(
        text, from,
        [](Units v) {
            if (!AnyBit(static_cast<Units>(static_cast<Units>(v - Splat(0x20)) > Splat(0x5E)))) return Units{};
            return static_cast<Units>(LineBreaksIn(v) | OtherSpacesIn(v));
        },
        IsBreakOrOtherSpace);
}

// The same for a NUL, a line break other than CR and LF, or another space:
// what the decoder notes in a file's text.
inline std::size_t FindNulOrOtherBreak(TextView text, std::size_t from = 0) {
    return FindFirstMatch(
        text, from,
        [](Units v) {
            Units crOrLf = static_cast<Units>(v == Splat(u'\r')) | static_cast<Units>(v == Splat(u'\n'));
            Units m = static_cast<Units>((LineBreaksIn(v) & ~crOrLf) | OtherSpacesIn(v));
            return static_cast<Units>(m | static_cast<Units>(v == Splat(0)));
        },
        [](char16_t c) { return c == 0 || IsOtherLineBreak(c) || IsOtherSpace(c); });
}

[[gnu::always_inline]] inline std::size_t FindAny(TextView text, char16_t a, char16_t b, char16_t c, std::size_t from = 0) {
    const char16_t units[] = {a, b, c};
    return FindFirstOf(text, units, from);
}
[[gnu::always_inline]] inline std::size_t FindEither(TextView text, char16_t a, char16_t b, std::size_t from = 0) {
    const char16_t units[] = {a, b};
    return FindFirstOf(text, units, from);
}
inline std::size_t FindUnit(TextView text, char16_t c, std::size_t from = 0) {
    const char16_t units[] = {c};
    return FindFirstOf(text, units, from);
}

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

// Whether `bytes` may decode to a NUL, a line break other than CR and LF, or
// another space: a control byte but tab, LF and CR, or the lead of UTF-8's
// NEL and no-break space (C2), Ogham's space (E1), LS, PS and the spaces of
// U+2000 (E2), the ideographic space (E3).
inline bool MayHoldNulOrOtherBreak(std::string_view bytes) {
    auto IsSuspect = [](unsigned char c) {
        return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xC2 || (c >= 0xE1 && c <= 0xE3);
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20), tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n'),
                  cr = _mm_set1_epi8('\r');
    // Signed: bytes of 0x80 and more are below 0x20 too, and are looked at one by one.
    auto suspect = [&](std::size_t at) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
        __m128i allowed = _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        return _mm_andnot_si128(allowed, _mm_cmplt_epi8(v, space));
    };
    for (; i + 64 <= bytes.size(); i += 64) {  // mostly there is none: four vectors, one test
        __m128i any = _mm_or_si128(_mm_or_si128(suspect(i), suspect(i + 16)), _mm_or_si128(suspect(i + 32), suspect(i + 48)));
        if (_mm_movemask_epi8(any) == 0) continue;
        break;
    }
    for (; i + 16 <= bytes.size(); i += 16) {
        if (_mm_movemask_epi8(suspect(i)) == 0) continue;
        for (std::size_t k = i; k < i + 16; ++k)
            if (IsSuspect(static_cast<unsigned char>(bytes[k]))) return true;
    }
#endif
    for (; i < bytes.size(); ++i)
        if (IsSuspect(static_cast<unsigned char>(bytes[i]))) return true;
    return false;
}

// How many bytes at the start of `bytes` are ASCII.
inline std::size_t AsciiPrefix(std::string_view bytes) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= bytes.size(); i += 16) {
        int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i)));
        if (high != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(high)));
    }
#endif
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    return i;
}

// Widens the ASCII bytes at the start of `bytes` into `to`; returns how many.
inline std::size_t WidenAscii(std::string_view bytes, char16_t* to) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes.size(); i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        if (_mm_movemask_epi8(v) != 0) break;  // a byte of 0x80 or more
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#else
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Wide = std::uint16_t __attribute__((vector_size(32)));
    for (; i + 16 <= bytes.size(); i += 16) {
        Bytes v;
        std::memcpy(&v, bytes.data() + i, sizeof v);
        std::uint64_t halves[2];
        std::memcpy(halves, &v, sizeof halves);
        if ((halves[0] | halves[1]) & 0x8080808080808080ULL) break;
        Wide w = __builtin_convertvector(v, Wide);
        std::memcpy(to + i, &w, sizeof w);
    }
#endif
    for (; i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80; ++i) to[i] = static_cast<char16_t>(bytes[i]);
    return i;
}

// Narrows the ASCII code units at the start of `text` into `to`; returns how many.
inline std::size_t NarrowAscii(TextView text, char* to) {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using HalfBytes = std::uint8_t __attribute__((vector_size(8)));
    const Units high = Splat(0xFF80);
    std::size_t i = 0;
    for (; i + 16 <= text.size(); i += 16) {
        Units v = Load(text.data() + i), w = Load(text.data() + i + 8);
        if (AnyBit((v | w) & high)) break;
        // The low byte of each unit, sixteen units into one vector.
        Bytes low = __builtin_shufflevector(reinterpret_cast<Bytes>(v), reinterpret_cast<Bytes>(w), 0, 2, 4, 6, 8, 10,
                                            12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        std::memcpy(to + i, &low, sizeof low);
    }
    for (; i + 8 <= text.size(); i += 8) {
        Units v = Load(text.data() + i);
        if (AnyBit(v & high)) break;
        HalfBytes b = __builtin_convertvector(v, HalfBytes);
        std::memcpy(to + i, &b, sizeof b);
    }
    for (; i < text.size() && text[i] < 0x80; ++i) to[i] = static_cast<char>(text[i]);
    return i;
}

}  // namespace ruvuvov1::scan
