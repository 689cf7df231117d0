#include "pairing/paper_keys.h"

#include "text/folding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <array>

namespace ruvuvov1::PaperKeys {

namespace {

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

Text TitleKey(TextView title) { return ComparableWords(title); }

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
