#include "wos/address_form.h"

#include "wos/author_list.h"

#include <unicode/udata.h>
#include <unicode/ures.h>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>

namespace ruvuvov1::AddressForm {

namespace {

// WOS's own spellings, by region code; every other country stays as EI wrote it.
struct WosSpelling {
    const char* region;
    TextView name;
};
constexpr std::array<WosSpelling, 9> kWosSpellings{{
    {"US", u"USA"},
    {"CN", u"Peoples R China"},
    {"KR", u"South Korea"},
    {"RU", u"Russia"},
    {"IR", u"Iran"},
    {"VN", u"Vietnam"},
    {"TW", u"Taiwan"},
    {"TR", u"Turkey"},
    {"CZ", u"Czech Republic"},
}};

// Names EI and other databases write that ICU's English names do not hold.
struct Variant {
    TextView name;  // as Normalised() gives it
    const char* region;
};
constexpr std::array<Variant, 20> kVariants{{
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
}};

// A name as it is compared: without case and periods, with one space
// between words and a plain apostrophe.
Text Normalised(TextView name) {
    Text folded = FoldCase(name), out;
    out.reserve(folded.size());
    for (char16_t c : folded) {
        if (c == u'.') continue;
        if (c == u'\u2019') c = u'\'';
        if (c == u' ' && (out.empty() || out.back() == u' ')) continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == u' ') out.pop_back();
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
    }

    const std::string* RegionOf(TextView name) const {
        auto found = regions_.find(Normalised(name));
        return found == regions_.end() ? nullptr : &found->second;
    }

private:
    std::unordered_map<Text, std::string> regions_;
};

const CountryNames& Countries() {
    static const CountryNames names;
    return names;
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
    std::size_t comma = end == 0 ? TextView::npos : text.find_last_of(u",;", end - 1);
    if (comma == TextView::npos) return {};
    std::size_t at = comma + 1;
    while (at < end && text[at] == u' ') ++at;
    return {at, comma};
}

// Writes the address's own text in WOS form, without its country: no ";",
// no period that ends a word, single spaces and none before a comma; in
// pieces, so that an address of any length is never held whole.
class PlainWriter {
public:
    explicit PlainWriter(OutputLines& out) : out_(out) {}
    ~PlainWriter() { Flush(); }

    void Write(TextView text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            char16_t c = text[i];
            if (c == u';' && !AuthorList::EndsCharacterReference(text, i)) c = u',';
            if (c == u'.' && i > 0 && IsLetter(text[i - 1]) &&
                (i + 1 == text.size() || text[i + 1] == u' ' || text[i + 1] == u',' || text[i + 1] == u';'))
                continue;
            if (c == u' ') {
                space_ = written_;  // a space only between words, one, and none before a comma
                continue;
            }
            if (space_ && c != u',') Put(u' ');
            space_ = false;
            Put(c);
        }
    }
    // Text that goes as it is, after a pending space.
    void WriteAsIs(TextView text) {
        if (space_) Put(u' ');
        space_ = false;
        Flush();
        out_.Append(text);
        written_ = true;
    }
    bool Written() const { return written_; }
    void Flush() {
        if (!chunk_.empty()) out_.Append(chunk_);
        chunk_.clear();
    }

private:
    void Put(char16_t c) {
        chunk_.push_back(c);
        written_ = true;
        if (chunk_.size() >= 4096) Flush();
    }

    OutputLines& out_;
    Text chunk_;
    bool space_ = false, written_ = false;
};

// Country names are short; a longer part names none.
bool MayBeCountry(TextView part) { return part.size() <= 64 && Countries().RegionOf(part); }

}  // namespace

std::optional<TextView> WosCountry(TextView name) {
    const std::string* region = name.size() <= 64 ? Countries().RegionOf(name) : nullptr;
    return region ? SpellingOf(*region) : std::nullopt;
}

void AppendWos(TextView address, OutputLines& out) {
    TextView text = TrimSpaces(address);
    while (!text.empty() && (text.back() == u'.' || text.back() == u' ' || text.back() == u',' ||
                             (text.back() == u';' && !AuthorList::EndsCharacterReference(text, text.size() - 1))))
        text.remove_suffix(1);
    // The country is the last part, or the last two where they name one
    // country together ("Korea, Republic of").
    LastPart last = LastPartBefore(text, text.size());
    std::size_t country = text.size();
    if (last.comma != TextView::npos) {
        LastPart secondLast = LastPartBefore(text, last.comma);
        if (MayBeCountry(text.substr(secondLast.at))) country = secondLast.at;
        else if (MayBeCountry(text.substr(last.at))) country = last.at;
    } else if (MayBeCountry(text)) {
        country = 0;
    }
    PlainWriter writer(out);
    writer.Write(text.substr(0, country));
    if (country < text.size()) {
        TextView name = text.substr(country);
        std::optional<TextView> spelling = WosCountry(name);
        if (spelling) writer.WriteAsIs(*spelling);
        else writer.Write(name);
    }
    writer.Flush();
    if (writer.Written()) out.Append(u".");
}

Text Wos(TextView address) {
    OutputLines out;
    AppendWos(address, out);
    return out.text;
}

}  // namespace ruvuvov1::AddressForm
