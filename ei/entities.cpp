#include "ei/entities.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <utility>

namespace ruvuvov1 {

namespace {

struct NamedCharacter {
    TextView name;
    char32_t character;
};

// HTML 4's 252 named character references, sorted by name.
constexpr std::array<NamedCharacter, 252> kHtmlNames{{
    {u"AElig", 0x00C6},
    {u"Aacute", 0x00C1},
    {u"Acirc", 0x00C2},
    {u"Agrave", 0x00C0},
    {u"Alpha", 0x0391},
    {u"Aring", 0x00C5},
    {u"Atilde", 0x00C3},
    {u"Auml", 0x00C4},
    {u"Beta", 0x0392},
    {u"Ccedil", 0x00C7},
    {u"Chi", 0x03A7},
    {u"Dagger", 0x2021},
    {u"Delta", 0x0394},
    {u"ETH", 0x00D0},
    {u"Eacute", 0x00C9},
    {u"Ecirc", 0x00CA},
    {u"Egrave", 0x00C8},
    {u"Epsilon", 0x0395},
    {u"Eta", 0x0397},
    {u"Euml", 0x00CB},
    {u"Gamma", 0x0393},
    {u"Iacute", 0x00CD},
    {u"Icirc", 0x00CE},
    {u"Igrave", 0x00CC},
    {u"Iota", 0x0399},
    {u"Iuml", 0x00CF},
    {u"Kappa", 0x039A},
    {u"Lambda", 0x039B},
    {u"Mu", 0x039C},
    {u"Ntilde", 0x00D1},
    {u"Nu", 0x039D},
    {u"OElig", 0x0152},
    {u"Oacute", 0x00D3},
    {u"Ocirc", 0x00D4},
    {u"Ograve", 0x00D2},
    {u"Omega", 0x03A9},
    {u"Omicron", 0x039F},
    {u"Oslash", 0x00D8},
    {u"Otilde", 0x00D5},
    {u"Ouml", 0x00D6},
    {u"Phi", 0x03A6},
    {u"Pi", 0x03A0},
    {u"Prime", 0x2033},
    {u"Psi", 0x03A8},
    {u"Rho", 0x03A1},
    {u"Scaron", 0x0160},
    {u"Sigma", 0x03A3},
    {u"THORN", 0x00DE},
    {u"Tau", 0x03A4},
    {u"Theta", 0x0398},
    {u"Uacute", 0x00DA},
    {u"Ucirc", 0x00DB},
    {u"Ugrave", 0x00D9},
    {u"Upsilon", 0x03A5},
    {u"Uuml", 0x00DC},
    {u"Xi", 0x039E},
    {u"Yacute", 0x00DD},
    {u"Yuml", 0x0178},
    {u"Zeta", 0x0396},
    {u"aacute", 0x00E1},
    {u"acirc", 0x00E2},
    {u"acute", 0x00B4},
    {u"aelig", 0x00E6},
    {u"agrave", 0x00E0},
    {u"alefsym", 0x2135},
    {u"alpha", 0x03B1},
    {u"amp", 0x0026},
    {u"and", 0x2227},
    {u"ang", 0x2220},
    {u"aring", 0x00E5},
    {u"asymp", 0x2248},
    {u"atilde", 0x00E3},
    {u"auml", 0x00E4},
    {u"bdquo", 0x201E},
    {u"beta", 0x03B2},
    {u"brvbar", 0x00A6},
    {u"bull", 0x2022},
    {u"cap", 0x2229},
    {u"ccedil", 0x00E7},
    {u"cedil", 0x00B8},
    {u"cent", 0x00A2},
    {u"chi", 0x03C7},
    {u"circ", 0x02C6},
    {u"clubs", 0x2663},
    {u"cong", 0x2245},
    {u"copy", 0x00A9},
    {u"crarr", 0x21B5},
    {u"cup", 0x222A},
    {u"curren", 0x00A4},
    {u"dArr", 0x21D3},
    {u"dagger", 0x2020},
    {u"darr", 0x2193},
    {u"deg", 0x00B0},
    {u"delta", 0x03B4},
    {u"diams", 0x2666},
    {u"divide", 0x00F7},
    {u"eacute", 0x00E9},
    {u"ecirc", 0x00EA},
    {u"egrave", 0x00E8},
    {u"empty", 0x2205},
    {u"emsp", 0x2003},
    {u"ensp", 0x2002},
    {u"epsilon", 0x03B5},
    {u"equiv", 0x2261},
    {u"eta", 0x03B7},
    {u"eth", 0x00F0},
    {u"euml", 0x00EB},
    {u"euro", 0x20AC},
    {u"exist", 0x2203},
    {u"fnof", 0x0192},
    {u"forall", 0x2200},
    {u"frac12", 0x00BD},
    {u"frac14", 0x00BC},
    {u"frac34", 0x00BE},
    {u"frasl", 0x2044},
    {u"gamma", 0x03B3},
    {u"ge", 0x2265},
    {u"gt", 0x003E},
    {u"hArr", 0x21D4},
    {u"harr", 0x2194},
    {u"hearts", 0x2665},
    {u"hellip", 0x2026},
    {u"iacute", 0x00ED},
    {u"icirc", 0x00EE},
    {u"iexcl", 0x00A1},
    {u"igrave", 0x00EC},
    {u"image", 0x2111},
    {u"infin", 0x221E},
    {u"int", 0x222B},
    {u"iota", 0x03B9},
    {u"iquest", 0x00BF},
    {u"isin", 0x2208},
    {u"iuml", 0x00EF},
    {u"kappa", 0x03BA},
    {u"lArr", 0x21D0},
    {u"lambda", 0x03BB},
    {u"lang", 0x2329},
    {u"laquo", 0x00AB},
    {u"larr", 0x2190},
    {u"lceil", 0x2308},
    {u"ldquo", 0x201C},
    {u"le", 0x2264},
    {u"lfloor", 0x230A},
    {u"lowast", 0x2217},
    {u"loz", 0x25CA},
    {u"lrm", 0x200E},
    {u"lsaquo", 0x2039},
    {u"lsquo", 0x2018},
    {u"lt", 0x003C},
    {u"macr", 0x00AF},
    {u"mdash", 0x2014},
    {u"micro", 0x00B5},
    {u"middot", 0x00B7},
    {u"minus", 0x2212},
    {u"mu", 0x03BC},
    {u"nabla", 0x2207},
    {u"nbsp", 0x00A0},
    {u"ndash", 0x2013},
    {u"ne", 0x2260},
    {u"ni", 0x220B},
    {u"not", 0x00AC},
    {u"notin", 0x2209},
    {u"nsub", 0x2284},
    {u"ntilde", 0x00F1},
    {u"nu", 0x03BD},
    {u"oacute", 0x00F3},
    {u"ocirc", 0x00F4},
    {u"oelig", 0x0153},
    {u"ograve", 0x00F2},
    {u"oline", 0x203E},
    {u"omega", 0x03C9},
    {u"omicron", 0x03BF},
    {u"oplus", 0x2295},
    {u"or", 0x2228},
    {u"ordf", 0x00AA},
    {u"ordm", 0x00BA},
    {u"oslash", 0x00F8},
    {u"otilde", 0x00F5},
    {u"otimes", 0x2297},
    {u"ouml", 0x00F6},
    {u"para", 0x00B6},
    {u"part", 0x2202},
    {u"permil", 0x2030},
    {u"perp", 0x22A5},
    {u"phi", 0x03C6},
    {u"pi", 0x03C0},
    {u"piv", 0x03D6},
    {u"plusmn", 0x00B1},
    {u"pound", 0x00A3},
    {u"prime", 0x2032},
    {u"prod", 0x220F},
    {u"prop", 0x221D},
    {u"psi", 0x03C8},
    {u"quot", 0x0022},
    {u"rArr", 0x21D2},
    {u"radic", 0x221A},
    {u"rang", 0x232A},
    {u"raquo", 0x00BB},
    {u"rarr", 0x2192},
    {u"rceil", 0x2309},
    {u"rdquo", 0x201D},
    {u"real", 0x211C},
    {u"reg", 0x00AE},
    {u"rfloor", 0x230B},
    {u"rho", 0x03C1},
    {u"rlm", 0x200F},
    {u"rsaquo", 0x203A},
    {u"rsquo", 0x2019},
    {u"sbquo", 0x201A},
    {u"scaron", 0x0161},
    {u"sdot", 0x22C5},
    {u"sect", 0x00A7},
    {u"shy", 0x00AD},
    {u"sigma", 0x03C3},
    {u"sigmaf", 0x03C2},
    {u"sim", 0x223C},
    {u"spades", 0x2660},
    {u"sub", 0x2282},
    {u"sube", 0x2286},
    {u"sum", 0x2211},
    {u"sup", 0x2283},
    {u"sup1", 0x00B9},
    {u"sup2", 0x00B2},
    {u"sup3", 0x00B3},
    {u"supe", 0x2287},
    {u"szlig", 0x00DF},
    {u"tau", 0x03C4},
    {u"there4", 0x2234},
    {u"theta", 0x03B8},
    {u"thetasym", 0x03D1},
    {u"thinsp", 0x2009},
    {u"thorn", 0x00FE},
    {u"tilde", 0x02DC},
    {u"times", 0x00D7},
    {u"trade", 0x2122},
    {u"uArr", 0x21D1},
    {u"uacute", 0x00FA},
    {u"uarr", 0x2191},
    {u"ucirc", 0x00FB},
    {u"ugrave", 0x00F9},
    {u"uml", 0x00A8},
    {u"upsih", 0x03D2},
    {u"upsilon", 0x03C5},
    {u"uuml", 0x00FC},
    {u"weierp", 0x2118},
    {u"xi", 0x03BE},
    {u"yacute", 0x00FD},
    {u"yen", 0x00A5},
    {u"yuml", 0x00FF},
    {u"zeta", 0x03B6},
    {u"zwj", 0x200D},
    {u"zwnj", 0x200C},
}};

// The accent entities: the combining mark for a letter before it, and the
// spacing character where no letter stands before it.
struct AccentEntity {
    TextView name;
    char16_t combining;
    char16_t spacing;
};

constexpr std::array<AccentEntity, 14> kAccents{{
    {u"die",   0x0308, 0x00A8},
    {u"uml",   0x0308, 0x00A8},
    {u"acute", 0x0301, 0x00B4},
    {u"grave", 0x0300, 0x0060},
    {u"circ",  0x0302, 0x005E},
    {u"tilde", 0x0303, 0x007E},
    {u"cedil", 0x0327, 0x00B8},
    {u"ring",  0x030A, 0x02DA},
    {u"caron", 0x030C, 0x02C7},
    {u"breve", 0x0306, 0x02D8},
    {u"dot",   0x0307, 0x02D9},
    {u"macr",  0x0304, 0x00AF},
    {u"ogon",  0x0328, 0x02DB},
    {u"dblac", 0x030B, 0x02DD},
}};

constexpr std::size_t kLongestName = 8;  // "thetasym"

const AccentEntity* FindAccent(TextView name) {
    for (const AccentEntity& accent : kAccents)
        if (accent.name == name) return &accent;
    return nullptr;
}

const NamedCharacter* FindHtmlName(TextView name) {
    auto at = std::lower_bound(kHtmlNames.begin(), kHtmlNames.end(), name,
                               [](const NamedCharacter& entry, TextView wanted) { return entry.name < wanted; });
    return (at != kHtmlNames.end() && at->name == name) ? &*at : nullptr;
}

bool IsReferable(char32_t c) { return c >= 0x20 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

void AppendCodePoint(Text& out, char32_t c) {
    if (c <= 0xFFFF) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        out.push_back(static_cast<char16_t>(U16_LEAD(c)));
        out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
}

// "#233" or "#xE9": the code point, or 0 when the digits are not a valid reference.
char32_t NumericReference(TextView body) {
    bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
    TextView digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    char32_t value = 0;
    for (char16_t c : digits) {
        int digit;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else return 0;
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        if (value > 0x10FFFF) return 0;
    }
    return value;
}

// Where the base letter of the output's last character starts, walking back
// over combining marks; npos when the output does not end in a letter.
std::size_t LastLetterStart(const Text& out) {
    std::size_t i = out.size();
    while (i > 0) {
        UChar32 c;
        U16_PREV(out.data(), 0, i, c);
        if (u_charType(c) == U_NON_SPACING_MARK) continue;
        return u_isalpha(c) ? i : Text::npos;
    }
    return Text::npos;
}

// Appends the combining mark to the letter before it and composes the two
// where Unicode has a precomposed character.
void CombineWithLetter(Text& out, std::size_t letterStart, char16_t mark) {
    out.push_back(mark);
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) return;
    const UChar* source = reinterpret_cast<const UChar*>(out.data() + letterStart);
    auto sourceLength = static_cast<int32_t>(out.size() - letterStart);
    std::array<UChar, 64> composed{};
    int32_t length = unorm2_normalize(nfc, source, sourceLength, composed.data(), composed.size(), &status);
    if (U_FAILURE(status)) return;
    out.resize(letterStart);
    out.append(reinterpret_cast<const char16_t*>(composed.data()), static_cast<std::size_t>(length));
}

// Decodes the reference `name` (the text between "&" and ";") onto `out`;
// false when it is no reference this decoder knows.
bool AppendReference(Text& out, TextView name) {
    if (name.empty()) return false;
    if (name[0] == u'#') {
        char32_t c = NumericReference(name);
        if (!IsReferable(c)) return false;
        AppendCodePoint(out, c);
        return true;
    }
    if (const AccentEntity* accent = FindAccent(name)) {
        std::size_t letter = LastLetterStart(out);
        // A long run of marks is left as it is rather than composed.
        if (letter != Text::npos && out.size() - letter < 32) CombineWithLetter(out, letter, accent->combining);
        else out.push_back(accent->spacing);
        return true;
    }
    if (name == u"slash" && !out.empty() && (out.back() == u'o' || out.back() == u'O')) {
        out.back() = out.back() == u'o' ? u'\u00F8' : u'\u00D8';
        return true;
    }
    if (const NamedCharacter* named = FindHtmlName(name)) {
        AppendCodePoint(out, named->character);
        return true;
    }
    return false;
}

}  // namespace

Text DecodeEntities(TextView value) {
    Text out;
    out.reserve(value.size());
    std::size_t from = 0;
    for (std::size_t amp = value.find(u'&'); amp != TextView::npos; amp = value.find(u'&', from)) {
        out.append(value.substr(from, amp - from));
        std::size_t semicolon = value.find_first_of(u";& ", amp + 1);
        bool decoded = false;
        if (semicolon != TextView::npos && value[semicolon] == u';' && semicolon - amp - 1 <= kLongestName + 2)
            decoded = AppendReference(out, value.substr(amp + 1, semicolon - amp - 1));
        if (decoded) {
            from = semicolon + 1;
        } else {
            out.push_back(u'&');
            from = amp + 1;
        }
    }
    out.append(value.substr(from));
    return out;
}

}  // namespace ruvuvov1
