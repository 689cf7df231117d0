// The countries of addresses, as data: the names that WOS spells its own
// way, and the names EI and other databases write beside ICU's English ones.
#pragma once

#include "text/primitives.h"

namespace ruvuvov1::AddressForm {

// WOS's own spellings, by region code; every other country stays as EI wrote it.
struct WosSpelling {
    const char* region;
    TextView name;
};
inline constexpr WosSpelling kWosSpellings[] = {
    {"US", u"USA"},
    {"CN", u"Peoples R China"},
    {"KR", u"South Korea"},
    {"RU", u"Russia"},
    {"IR", u"Iran"},
    {"VN", u"Vietnam"},
    {"TW", u"Taiwan"},
    {"TR", u"Turkey"},
    {"CZ", u"Czech Republic"},
};

// The two-letter codes of the states of the USA (and its capital): an
// address that ends «CA 94551» without a country is in the USA.
inline constexpr TextView kUsStates[] = {
    u"AL", u"AK", u"AZ", u"AR", u"CA", u"CO", u"CT", u"DE", u"DC", u"FL", u"GA", u"HI", u"ID", u"IL", u"IN", u"IA", u"KS",
    u"KY", u"LA", u"ME", u"MD", u"MA", u"MI", u"MN", u"MS", u"MO", u"MT", u"NE", u"NV", u"NH", u"NJ", u"NM", u"NY", u"NC",
    u"ND", u"OH", u"OK", u"OR", u"PA", u"RI", u"SC", u"SD", u"TN", u"TX", u"UT", u"VT", u"VA", u"WA", u"WV", u"WI", u"WY",
};

// Names EI and other databases write that ICU's English names do not hold.
struct Variant {
    TextView name;  // as Normalised() gives it
    const char* region;
};
inline constexpr Variant kVariants[] = {
    {u"usa", "US"},
    {u"united states of america", "US"},
    {u"pr china", "CN"},
    {u"p r china", "CN"},
    {u"peoples r china", "CN"},
    {u"people's republic of china", "CN"},
    {u"peoples republic of china", "CN"},
    {u"prc", "CN"},
    {u"korea", "KR"},
    {u"republic of korea", "KR"},
    {u"korea, republic of", "KR"},
    {u"korea (south)", "KR"},
    {u"russian federation", "RU"},
    {u"iran, islamic republic of", "IR"},
    {u"islamic republic of iran", "IR"},
    {u"viet nam", "VN"},
    {u"taiwan, province of china", "TW"},
    {u"taiwan, republic of china", "TW"},
    {u"turkiye", "TR"},
    {u"czech rep", "CZ"},
    {u"the people's republic of china", "CN"},
    {u"the peoples republic of china", "CN"},
    {u"prchina", "CN"},
    {u"korea, south", "KR"},
    {u"south korea", "KR"},
    {u"türkiye", "TR"},
    {u"republic of türkiye", "TR"},
    {u"republic of turkiye", "TR"},
    {u"republic of turkey", "TR"},
    {u"socialist republic of viet nam", "VN"},
    {u"socialist republic of vietnam", "VN"},
};

}  // namespace ruvuvov1::AddressForm
