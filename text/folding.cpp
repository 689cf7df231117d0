#include "text/folding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <array>

namespace ruvuvov1 {

namespace {

// Letters that carry their mark in their own shape, so that no decomposition
// takes it off, and the letters WOS writes for them.
struct Plain {
    char16_t letter;
    TextView plain;
};
constexpr std::array<Plain, 16> kOwnShapes{{
    {u'ø', u"o"}, {u'Ø', u"O"}, {u'ł', u"l"}, {u'Ł', u"L"}, {u'đ', u"d"}, {u'Đ', u"D"}, {u'ß', u"ss"},
    {u'æ', u"ae"}, {u'Æ', u"AE"}, {u'œ', u"oe"}, {u'Œ', u"OE"}, {u'þ', u"th"}, {u'Þ', u"Th"}, {u'ð', u"d"},
    {u'Ð', u"D"}, {u'ı', u"i"},
}};

}  // namespace

Text ComparableWords(TextView text) {
    Text key;
    key.reserve(text.size());
    bool space = false;
    auto add = [&](UChar32 c) {
        if (c < 0x80) {  // most texts are ASCII: no table to look up
            bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
            if (c == u' ' || (c >= u'\t' && c <= u'\r')) {
                space = !key.empty();
            } else if (letter) {
                if (space) key += u' ';
                space = false;
                key += AsciiUpper(static_cast<char16_t>(c));
            }
            return;
        }
        if (u_isUWhiteSpace(c)) {
            space = !key.empty();
            return;
        }
        if (!u_isalnum(c)) return;
        if (space) key += u' ';
        space = false;
        UChar32 upper = c < 0x80 ? AsciiUpper(static_cast<char16_t>(c)) : u_toupper(c);
        if (U_IS_BMP(upper)) key += static_cast<char16_t>(upper);
        else key.append({U16_LEAD(upper), U16_TRAIL(upper)});
    };
    for (std::size_t i = 0; i < text.size();) {
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        add(c);
    }
    return key;
}

Text WithoutAccents(TextView text) {
    if (IsAscii(text)) return Text(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    Text out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        if (c < 0x80) {
            out += static_cast<char16_t>(c);
            continue;
        }
        bool own = false;
        for (const Plain& p : kOwnShapes)
            if (p.letter == c) {
                out += p.plain;
                own = true;
            }
        if (own) continue;
        // Latin, Greek and Cyrillic letters lose their marks (Vietnamese ones too); a Hangul
        // syllable would come apart into its letters, and no other script carries accents so.
        bool accented = c < 0x0530 || (c >= 0x1E00 && c < 0x2000);
        icu::UnicodeString decomposed;
        if (accented && U_SUCCESS(status) && nfd->getDecomposition(c, decomposed)) {
            for (int32_t k = 0; k < decomposed.length();) {
                UChar32 d = decomposed.char32At(k);
                k += U16_LENGTH(d);
                if (u_charType(d) == U_NON_SPACING_MARK) continue;
                if (U_IS_BMP(d)) out += static_cast<char16_t>(d);
                else out.append({U16_LEAD(d), U16_TRAIL(d)});
            }
        } else if (u_charType(c) != U_NON_SPACING_MARK) {
            if (U_IS_BMP(c)) out += static_cast<char16_t>(c);
            else out.append({U16_LEAD(c), U16_TRAIL(c)});
        }
    }
    return out;
}

}  // namespace ruvuvov1
