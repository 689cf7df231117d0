#include "wos/address_form.h"

#include "wos/wos_style.h"

#include "wos/author_list.h"
#include "wos/country_table.h"
#include "wos/organisation.h"

#include <unicode/udata.h>
#include <unicode/ures.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <span>
#include <vector>

namespace ruvuvov1::AddressForm {

namespace {

// A name as it is compared: without case and periods, with one space
// between words and after a comma and none before it («Korea , Republic
// of», «Korea,Republic of»), and a plain apostrophe. ASCII is folded on
// the way; other text through ICU's case folding.
void NormaliseInto(TextView name, Text& out) {
    Text folded;
    bool ascii = std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 0x80; });
    if (!ascii) name = folded = FoldCase(name);
    out.resize(2 * name.size());  // a space after each comma at most
    std::size_t used = 0;
    for (char16_t c : name) {
        if (c == u'.') continue;
        if (c == u'\u2019') c = u'\'';
        if (ascii && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        if (c == u' ' && (used == 0 || out[used - 1] == u' ')) continue;
        if (c == u',') {
            while (used > 0 && out[used - 1] == u' ') --used;
            out[used++] = u',';
            c = u' ';
        }
        out[used++] = c;
    }
    while (used > 0 && out[used - 1] == u' ') --used;
    out.resize(used);
}

Text Normalised(TextView name) {
    Text out;
    NormaliseInto(name, out);
    return out;
}

bool IsCountryCode(const char* key) {
    std::string code(key);
    return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z' && code != "EU" &&
           code != "EZ" && code != "UN" && code != "QO" && code != "ZZ";
}

// The region each English country name stands for: ICU's names, short
// names and variants, then the variants above.
class CountryNames {
public:
    CountryNames() {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UResourceBundle, decltype(&ures_close)> english(
            ures_open(U_ICUDATA_NAME U_TREE_SEPARATOR_STRING "region", "en", &status), ures_close);
        for (const char* table : {"Countries", "Countries%short", "Countries%variant"}) {
            UErrorCode found = U_ZERO_ERROR;
            std::unique_ptr<UResourceBundle, decltype(&ures_close)> names(
                ures_getByKey(english.get(), table, nullptr, &found), ures_close);
            while (U_SUCCESS(found) && ures_hasNext(names.get())) {
                int32_t length = 0;
                const char* region = nullptr;
                const UChar* name = ures_getNextString(names.get(), &length, &region, &found);
                if (U_SUCCESS(found) && IsCountryCode(region))
                    regions_.emplace(Normalised(TextView(reinterpret_cast<const char16_t*>(name), static_cast<std::size_t>(length))),
                                     region);
            }
        }
        for (const Variant& variant : kVariants) regions_.emplace(Text(variant.name), variant.region);
        // What follows the last comma of a name that has one («republic of»).
        for (const auto& [name, region] : regions_) {
            std::size_t comma = name.find_last_of(u",;");
            if (comma == Text::npos) continue;
            std::size_t tail = name.find_first_not_of(u' ', comma + 1);
            Text end = tail == Text::npos ? Text() : name.substr(tail);
            if (std::find(tails_.begin(), tails_.end(), end) == tails_.end()) tails_.push_back(end);
        }
    }

    // Whether a name with a comma in it may end in `part`, the text after an
    // address's last comma; `scratch` holds the part as it is compared.
    bool MayEnd(TextView part, Text& scratch) const {
        NormaliseInto(part, scratch);
        return std::find(tails_.begin(), tails_.end(), scratch) != tails_.end();
    }

    // `scratch` holds the name as it is compared.
    const std::string* RegionOf(TextView name, Text& scratch) const {
        NormaliseInto(name, scratch);
        auto found = regions_.find(TextView(scratch));
        return found == regions_.end() ? nullptr : &found->second;
    }

private:
    // Looked up by view, so that no lookup makes a string.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(TextView text) const { return std::hash<TextView>{}(text); }
    };
    std::unordered_map<Text, std::string, Hash, std::equal_to<>> regions_;
    std::vector<Text> tails_;
};

const CountryNames& Countries() {
    static const CountryNames names;
    return names;
}

// A country as EI wrote it, each word with a capital where EI wrote it in
// small letters alone («germany» → «Germany»), as WOS writes countries; the
// small words between stay so («Isle of Man»).
Text Capitalised(TextView country) {
    if (std::any_of(country.begin(), country.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; })) return Text(country);
    Text out(country);
    for (std::size_t i = 0; i < out.size(); ++i) {
        bool starts = i == 0 || out[i - 1] == u' ' || out[i - 1] == u'-';
        if (!starts || out[i] < u'a' || out[i] > u'z') continue;
        std::size_t end = out.find_first_of(u" -", i);
        TextView word = TextView(out).substr(i, (end == Text::npos ? out.size() : end) - i);
        if (i > 0 && (word == u"of" || word == u"and" || word == u"the")) continue;
        out[i] = static_cast<char16_t>(out[i] - 32);
    }
    return out;
}

std::optional<TextView> SpellingOf(const std::string& region) {
    for (const WosSpelling& spelling : kWosSpellings)
        if (region == spelling.region) return spelling.name;
    return std::nullopt;
}

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0xC0; }

// The parts of an address: where the part after the last comma (or ";")
// before `end` begins, after its spaces, and that comma; npos for no comma.
struct LastPart {
    std::size_t at = 0, comma = TextView::npos;
};
LastPart LastPartBefore(TextView text, std::size_t end) {
    std::size_t comma = end;
    while (comma > 0 && text[comma - 1] != u',' && text[comma - 1] != u';') --comma;
    if (comma-- == 0) return {};
    std::size_t at = comma + 1;
    while (at < end && text[at] == u' ') ++at;
    return {at, comma};
}

// Writes the address's own text in WOS form, without its country: no ";",
// no period that ends a word, single spaces and none before a comma; in
// slices, so that an address of any length is never held whole.
class PlainWriter {
public:
    explicit PlainWriter(OutputLines& out) : out_(out) {}

    void Write(TextView text) {
        constexpr std::size_t kSlice = 4096;
        for (std::size_t from = 0; from < text.size(); from += kSlice) {
            std::size_t to = std::min(text.size(), from + kSlice);
            // Each unit gives one unit at most, and a space held back from before one more.
            out_.AppendWritten(to - from + 1, [&](char16_t* room) { return WriteInto(text, from, to, room); });
        }
    }
    // A name, whose own commas and ";" are spaces.
    void WriteName(TextView text) {
        name_ = true;
        Write(text);
        name_ = false;
    }
    // Text that goes as it is, after a pending space.
    void WriteAsIs(TextView text) {
        if (space_) out_.Append(u" ");
        space_ = false;
        out_.Append(text);
        written_ = true;
    }
    bool Written() const { return written_; }

private:
    // Writes text[from, to) at `room`, the whole text at hand for what is
    // around each unit; returns how many units it wrote.
    std::size_t WriteInto(TextView text, std::size_t from, std::size_t to, char16_t* room) {
        std::size_t n = 0;
        for (std::size_t i = from; i < to; ++i) {
            char16_t c = text[i];
            if (c == u' ') {
                space_ = written_;  // a space only between words, one, and none before a comma
                continue;
            }
            if (c == u';' && !AuthorList::EndsCharacterReference(text, i)) c = u',';
            else if (c == u'.' && EndsWord(text, i)) continue;
            if (c == u',' && name_) {
                space_ = written_;
                continue;
            }
            if (space_ && c != u',') room[n++] = u' ';
            space_ = false;
            room[n++] = c;
            written_ = true;
        }
        return n;
    }

    // Whether the period at `i` ends a word: after a letter, before a space, a comma, a ";" or the end.
    static bool EndsWord(TextView text, std::size_t i) {
        return i > 0 && IsLetter(text[i - 1]) &&
               (i + 1 == text.size() || text[i + 1] == u' ' || text[i + 1] == u',' || text[i + 1] == u';');
    }

    OutputLines& out_;
    bool space_ = false, written_ = false, name_ = false;
};

// The region a part of an address names, if any. Country names are short
// and hold no digit: a longer part, a postcode or a street names none.
bool MayNameACountry(TextView part) {
    return part.size() <= 64 && std::none_of(part.begin(), part.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

const std::string* CountryOf(TextView part, Text& scratch) {
    return MayNameACountry(part) ? Countries().RegionOf(part, scratch) : nullptr;
}

// The text without the spaces, tabs and line breaks around it.
TextView TrimLayout(TextView text) {
    auto layout = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    std::size_t first = 0, last = text.size();
    while (first < last && layout(text[first])) ++first;
    while (last > first && layout(text[last - 1])) --last;
    return text.substr(first, last - first);
}

bool HasDigit(TextView text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// A postcode alone: digits, in groups joined by "-" or a space («150001»,
// «00-927»), or one or two groups of capitals and digits («N2L 3G1», «SW7 2AZ», «2628 CD»).
bool IsPostcode(TextView part) {
    constexpr std::size_t kLongest = 10;
    if (!HasDigit(part)) return false;
    if (std::all_of(part.begin(), part.end(), [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'-' || c == u' '; }))
        return true;
    // Its first group holds a digit: «CA 94551» is a state and a ZIP code.
    std::size_t spaces = static_cast<std::size_t>(std::count(part.begin(), part.end(), u' '));
    TextView firstGroup = part.substr(0, part.find(u' '));
    return part.size() <= kLongest && spaces <= 1 && part.front() != u' ' && part.back() != u' ' && HasDigit(firstGroup) &&
           std::all_of(part.begin(), part.end(), [](char16_t c) {
               return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u' ' || c == u'-';
           });
}

// «CA 94551», «NY 10024-5192»: a state of the USA and its ZIP code.
bool IsUsStateAndZip(TextView part) {
    if (part.size() < 8 || part[2] != u' ') return false;
    TextView zip = part.substr(3);
    bool digits5 = zip.size() >= 5 && std::all_of(zip.begin(), zip.begin() + 5, [](char16_t c) { return c >= u'0' && c <= u'9'; });
    bool rest = zip.size() == 5 || (zip.size() == 10 && zip[5] == u'-' &&
                                    std::all_of(zip.begin() + 6, zip.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }));
    return digits5 && rest && std::find(std::begin(kUsStates), std::end(kUsStates), part.substr(0, 2)) != std::end(kUsStates);
}

// The parts of an address before its country, in the order EI wrote them:
// where each one's text is, what it is, where the city, postcode and
// country that end it begin, and which part names the organisation.
struct Parts {
    static constexpr std::size_t kMost = 32;
    static constexpr std::size_t kLongest = 4096;  // longer is no address, and is written as it stands
    // Filled up to `count` only: an address is cut into parts once per line written.
    std::array<TextView, kMost> text;
    std::array<Organisation::Kind, kMost> kind;
    std::size_t count = 0;
    std::size_t tail = 0;
    std::size_t organisation = TextView::npos;
    // The organisation's last part: the next one where it holds a campus («University of California, Berkeley»).
    std::size_t organisationEnd = TextView::npos;

    // The organisation's text, its campus included.
    TextView Organisation() const {
        const TextView first = text[organisation], last = text[organisationEnd];
        return TextView(first.data(), static_cast<std::size_t>(last.data() + last.size() - first.data()));
    }
};

// Whether `part` is `phrase` (lower case, single spaces) with case, periods
// and the number of spaces aside; compared in place, as every address is.
bool IsPhrase(TextView part, TextView phrase) {
    std::size_t k = 0;
    bool space = false;
    for (char16_t c : part) {
        if (c == u'.') continue;
        if (c == u' ') {
            space = k > 0;
            continue;
        }
        if (space && (k >= phrase.size() || phrase[k++] != u' ')) return false;
        space = false;
        char16_t folded = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        if (k >= phrase.size() || phrase[k++] != folded) return false;
    }
    return k == phrase.size();
}

// Whether two parts are the same words, case and periods aside.
bool IsPhraseOf(TextView part, TextView other) {
    Text phrase;
    bool space = false;
    for (char16_t c : other) {
        if (c == u'.') continue;
        if (c == u' ') {
            space = !phrase.empty();
            continue;
        }
        if (space) phrase += u' ';
        space = false;
        phrase += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    }
    return IsPhrase(part, phrase);
}

// Whether a part names a university of several campuses («University of California»).
bool IsCampusSystem(TextView part) {
    return std::any_of(std::begin(Organisation::kCampusSystems), std::end(Organisation::kCampusSystems),
                       [&](TextView system) { return IsPhrase(part, system); });
}

// False where the text is too long or has too many parts to be an address.
bool SplitParts(TextView body, Parts& parts) {
    if (body.size() > Parts::kLongest) return false;
    std::size_t from = 0;
    for (std::size_t i = scan::FindEither(body, u',', u';'); from <= body.size();
         i = scan::FindEither(body, u',', u';', i + 1)) {
        if (i == TextView::npos) i = body.size();
        if (i < body.size() && body[i] == u';' && AuthorList::EndsCharacterReference(body, i)) continue;
        TextView part = TrimLayout(body.substr(from, i - from));
        from = i + 1;
        if (part.empty()) continue;
        // «Co., Ltd.»: a company form after a comma goes with the name before
        // it; one that begins a part («Ltd. Research Institute»), too.
        if (parts.count > 0) {
            std::size_t suffix = part.size();
            if (!Organisation::IsCompanySuffix(part)) {
                // Only where a unit or an organisation follows it: «Co. Cork» is a county.
                std::size_t space = part.find(u' ');
                suffix = space != TextView::npos && Organisation::IsCompanySuffix(part.substr(0, space)) &&
                                 Organisation::KindOf(part.substr(space + 1)) != Organisation::Kind::kUnknown
                             ? space
                             : 0;
            }
            if (suffix > 0) {
                TextView& before = parts.text[parts.count - 1];
                before = TextView(before.data(), static_cast<std::size_t>(part.data() + suffix - before.data()));
                part = TrimLayout(part.substr(suffix));
                if (part.empty()) continue;
            }
        }
        if (parts.count == Parts::kMost) return false;
        parts.text[parts.count++] = part;
    }
    for (std::size_t i = 0; i < parts.count; ++i) parts.kind[i] = Organisation::KindOf(parts.text[i]);
    // From the end: the postcodes and the street that hold digits, then the city.
    parts.tail = parts.count;
    while (parts.tail > 0 && HasDigit(parts.text[parts.tail - 1]) && parts.kind[parts.tail - 1] == Organisation::Kind::kUnknown)
        --parts.tail;
    if (parts.tail > 0 && parts.kind[parts.tail - 1] == Organisation::Kind::kUnknown) --parts.tail;
    parts.organisation = Organisation::OrganisationAmong(std::span(parts.kind.data(), parts.tail));
    parts.organisationEnd = parts.organisation;
    if (parts.organisation != TextView::npos && parts.organisation + 1 < parts.tail &&
        parts.kind[parts.organisation + 1] == Organisation::Kind::kUnknown && !HasDigit(parts.text[parts.organisation + 1]) &&
        IsCampusSystem(parts.text[parts.organisation]))
        parts.organisationEnd = parts.organisation + 1;
    return true;
}

// Writes the parts, the organisation first, its campus in its place (the
// city, as often as not: «University of California, Berkeley, CA» keeps
// Berkeley where WOS writes it, only C3 names the campus with the
// organisation); a city (or a state) and the postcode after it as one part
// («Harbin 150001», «ON N2L 3G1»), as WOS writes them. A part's own commas
// (a company's «Co., Ltd.») are spaces.
void WriteParts(const Parts& parts, PlainWriter& writer) {
    bool first = true;
    auto write = [&](std::size_t from, std::size_t to) {
        bool postcodeOfCity = from > 0 && IsPostcode(parts.text[from]) && !HasDigit(parts.text[from - 1]) &&
                              parts.kind[from - 1] == Organisation::Kind::kUnknown && from - 1 != parts.organisation;
        if (!first) writer.Write(postcodeOfCity ? TextView(u" ") : TextView(u", "));
        for (std::size_t i = from; i <= to; ++i) {
            if (i > from) writer.Write(u" ");
            writer.WriteName(parts.text[i]);
        }
        first = false;
    };
    // A campus named again as the city after it («University of California, Berkeley, Berkeley; CA») once.
    auto namedAgain = [&](std::size_t i) {
        for (std::size_t k = i + 1; k < parts.count; ++k)
            if (IsPhraseOf(parts.text[k], parts.text[i])) return true;
        return false;
    };
    if (parts.organisation != TextView::npos) write(parts.organisation, parts.organisation);
    for (std::size_t i = 0; i < parts.count; ++i)
        if (i != parts.organisation && !(i == parts.organisationEnd && i != parts.organisation && namedAgain(i))) write(i, i);
}

}  // namespace

std::optional<TextView> WosCountry(TextView name) {
    Text scratch;
    const std::string* region = CountryOf(name, scratch);
    return region ? SpellingOf(*region) : std::nullopt;
}

namespace {

// An address without the signs around it, and where its country begins
// (its length where it names none) and which region that is.
struct Country {
    TextView text;
    std::size_t at = 0;
    const std::string* region = nullptr;
};

Country CountryOfAddress(TextView address, Text& scratch) {
    Country found;
    TextView text = TrimSpaces(address);
    while (!text.empty() && (text.back() == u'.' || text.back() == u' ' || text.back() == u',' ||
                             (text.back() == u';' && !AuthorList::EndsCharacterReference(text, text.size() - 1))))
        text.remove_suffix(1);
    found.text = text;
    // The country is the last part, or the last two where they name one
    // country together ("Korea, Republic of").
    LastPart last = LastPartBefore(text, text.size());
    std::size_t& country = found.at;
    const std::string*& region = found.region;
    country = text.size();
    if (last.comma != TextView::npos) {
        // The last two parts are looked up together only where a name with a comma can end in the last.
        TextView lastPart = text.substr(last.at);
        if (MayNameACountry(lastPart) && Countries().MayEnd(lastPart, scratch)) {
            LastPart secondLast = LastPartBefore(text, last.comma);
            if ((region = CountryOf(text.substr(secondLast.at), scratch))) country = secondLast.at;
        }
        if (!region && (region = CountryOf(lastPart, scratch))) country = last.at;
    } else if ((region = CountryOf(text, scratch))) {
        country = 0;
    }
    return found;
}

}  // namespace

namespace {

// Writes the address found in WOS form; true where it ends in a country.
bool WriteWos(const Country& found, OutputLines& out, std::optional<TextView>* organisation) {
    TextView text = found.text;
    const std::size_t country = found.at;
    const std::string* region = found.region;
    PlainWriter writer(out);
    TextView body = text.substr(0, country);
    Parts parts;
    if (SplitParts(body, parts)) {
        if (organisation && parts.organisation != TextView::npos) *organisation = parts.Organisation();
        WriteParts(parts, writer);
        if (country < text.size() && writer.Written()) writer.Write(u", ");
    } else {
        writer.Write(body);
    }
    bool endsInCountry = true;
    if (country < text.size()) {
        std::optional<TextView> spelling = region ? SpellingOf(*region) : std::nullopt;
        if (spelling) writer.WriteAsIs(*spelling);
        else if (region) writer.WriteAsIs(Capitalised(text.substr(country)));
        else writer.Write(text.substr(country));
    } else if (parts.count > 0 && IsUsStateAndZip(parts.text[parts.count - 1])) {
        // «…, Livermore, CA 94551»: a state and its ZIP code, so the country is the USA, as WOS writes it.
        writer.Write(u", ");
        writer.WriteAsIs(u"USA");
    } else {
        endsInCountry = false;
    }
    if (writer.Written()) out.Append(u".");
    return endsInCountry;
}

}  // namespace

void AppendWos(TextView address, OutputLines& out, std::optional<TextView>* organisation, Text* scratch,
               const WosStyle::Style* style, const WosStyle::Organisation** known) {
    if (organisation) organisation->reset();
    if (known) *known = nullptr;
    Text own;
    Country found = CountryOfAddress(address, scratch ? *scratch : own);
    if (!style) {
        WriteWos(found, out, organisation);
        return;
    }
    // In WOS form first, then in the words of the folder's WOS files.
    OutputLines plain;
    std::optional<TextView> named;
    bool country = WriteWos(found, plain, &named);
    const WosStyle::Organisation* shown = WosStyle::AppendStyledAddress(*style, plain.text, named, country, out);
    if (organisation) *organisation = named;
    if (known) *known = shown;
}

void ForEachAddress(TextView affiliation, FunctionRef<void(TextView)> visit, Text* given) {
    Text own;
    Text& scratch = given ? *given : own;
    std::size_t start = 0;
    // A part that names a country and ends at a «;» behind which an address goes on.
    for (std::size_t at = scan::FindUnit(affiliation, u';'); at != TextView::npos; at = scan::FindUnit(affiliation, u';', at + 1)) {
        if (AuthorList::EndsCharacterReference(affiliation, at)) continue;
        LastPart last = LastPartBefore(affiliation, at);
        TextView part = TrimLayout(affiliation.substr(last.comma == TextView::npos ? start : last.at, at - (last.comma == TextView::npos ? start : last.at)));
        if (last.comma == TextView::npos || last.at < start || !CountryOf(part, scratch)) continue;
        std::size_t nextEnd = affiliation.find_first_of(u",;", at + 1);
        TextView next = TrimLayout(affiliation.substr(at + 1, (nextEnd == TextView::npos ? affiliation.size() : nextEnd) - at - 1));
        if (next.empty() || IsPostcode(next) || CountryOf(next, scratch) || nextEnd == TextView::npos) continue;
        visit(TrimLayout(affiliation.substr(start, at - start)));
        start = at + 1;
    }
    visit(TrimLayout(affiliation.substr(start)));
}

std::optional<TextView> OrganisationOf(TextView address, Text* given) {
    Text own;
    Country found = CountryOfAddress(address, given ? *given : own);
    Parts parts;
    if (!SplitParts(found.text.substr(0, found.at), parts) || parts.organisation == TextView::npos) return std::nullopt;
    return parts.Organisation();
}

void AppendWosName(TextView name, OutputLines& out) {
    PlainWriter writer(out);
    writer.WriteName(name);
}

void AppendWosPlain(TextView text, OutputLines& out) {
    PlainWriter writer(out);
    writer.Write(text);
}

Text WosPlain(TextView text) {
    OutputLines out;
    AppendWosPlain(text, out);
    return out.text;
}

Text Wos(TextView address) {
    OutputLines out;
    AppendWos(address, out);
    return out.text;
}

}  // namespace ruvuvov1::AddressForm
