#include "wos/paper_keys.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <array>

namespace ruvuvov1::PaperKeys {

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

TextView Trimmed(TextView text) {
    auto isSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool StartsWithAsciiFolded(TextView text, TextView prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (AsciiUpper(text[i]) != AsciiUpper(prefix[i])) return false;
    return true;
}

}  // namespace

Text DoiKey(TextView doi) {
    doi = Trimmed(doi);
    for (TextView prefix : {TextView(u"https://doi.org/"), TextView(u"http://doi.org/"), TextView(u"https://dx.doi.org/"),
                            TextView(u"http://dx.doi.org/"), TextView(u"doi:")})
        if (StartsWithAsciiFolded(doi, prefix)) {
            doi = Trimmed(doi.substr(prefix.size()));
            break;
        }
    Text key(doi);
    for (char16_t& c : key) c = AsciiLower(c);
    return key;
}

Text TitleKey(TextView title) {
    Text key;
    key.reserve(title.size());
    bool space = false;
    auto add = [&](UChar32 c) {
        if (c < 0x80) {  // most titles are ASCII: no table to look up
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
    for (std::size_t i = 0; i < title.size();) {
        UChar32 c;
        U16_NEXT(title.data(), i, title.size(), c);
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

Text SurnameKey(TextView name) {
    TextView family = name.substr(0, name.find(u','));
    Text plain = WithoutAccents(family), key;
    for (std::size_t i = 0; i < plain.size();) {
        UChar32 c;
        U16_NEXT(plain.data(), i, plain.size(), c);
        if (!u_isalpha(c)) continue;
        UChar32 upper = u_toupper(c);
        if (U_IS_BMP(upper)) key += static_cast<char16_t>(upper);
        else key.append({U16_LEAD(upper), U16_TRAIL(upper)});
    }
    return key;
}

Text TitleYearAuthorPageKey(TextView title, TextView year, TextView firstAuthor, TextView page) {
    Text titleKey = TitleKey(title), surname = SurnameKey(firstAuthor);
    year = Trimmed(year);
    Text pageKey = TitleKey(page);  // «e1023», «E1023» and «1023.» alike
    if (titleKey.empty() || year.empty() || surname.empty() || pageKey.empty()) return {};
    Text key = titleKey;
    for (TextView part : {year, TextView(surname), TextView(pageKey)}) {
        key += u'\x1F';
        key += part;
    }
    return key;
}

}  // namespace ruvuvov1::PaperKeys
