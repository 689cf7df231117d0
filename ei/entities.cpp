#include "ei/entities.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <optional>
#include <array>
#include <utility>

namespace ruvuvov1 {

namespace {

struct NamedCharacter {
    TextView name;
    char32_t first, second;  // second is 0 for a name of one code point
};

// HTML's named character references, sorted by name.
constexpr NamedCharacter kHtmlNames[] = {
#include "ei/html_entities.inc"
};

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

constexpr std::size_t kLongestName = 31;  // "CounterClockwiseContourIntegral"

const AccentEntity* FindAccent(TextView name) {
    for (const AccentEntity& accent : kAccents)
        if (accent.name == name) return &accent;
    return nullptr;
}

const NamedCharacter* FindHtmlName(TextView name) {
    auto at = std::lower_bound(std::begin(kHtmlNames), std::end(kHtmlNames), name,
                               [](const NamedCharacter& entry, TextView wanted) { return entry.name < wanted; });
    return (at != std::end(kHtmlNames) && at->name == name) ? &*at : nullptr;
}

bool IsReferable(char32_t c) { return c >= 0x20 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

// Decoded text written into room of its own, as a Text would take it. A
// decoded value is shorter than the value but for composed letters that
// Unicode writes longer; what does not fit is told, not written.
class Room {
public:
    Room(char16_t* at, std::size_t capacity) : at_(at), capacity_(capacity) {}
    // Decoding in place: nothing may be written past what was read.
    void Consumed(std::size_t read) { capacity_ = read; }
    std::size_t size() const { return size_; }
    const char16_t* data() const { return at_; }
    char16_t& back() { return at_[size_ - 1]; }
    void push_back(char16_t c) {
        if (Fits(1)) at_[size_++] = c;
    }
    void append(TextView text) {
        if (!Fits(text.size())) return;
        std::copy(text.begin(), text.end(), at_ + size_);
        size_ += text.size();
    }
    void append(const char16_t* text, std::size_t count) { append(TextView(text, count)); }
    void resize(std::size_t size) { size_ = std::min(size, size_); }
    bool empty() const { return size_ == 0; }
    bool Overflowed() const { return overflowed_; }

private:
    bool Fits(std::size_t more) {
        overflowed_ = overflowed_ || size_ + more > capacity_;
        return !overflowed_;
    }

    char16_t* at_;
    std::size_t capacity_, size_ = 0;
    bool overflowed_ = false;
};

template <typename Out>
void AppendCodePoint(Out& out, char32_t c) {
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
template <typename Out>
std::size_t LastLetterStart(const Out& out) {
    std::size_t i = out.size();
    while (i > 0) {
        UChar32 c;
        U16_PREV(out.data(), 0, i, c);
        if (u_charType(c) == U_NON_SPACING_MARK) continue;
        return u_isalpha(c) ? i : TextView::npos;
    }
    return TextView::npos;
}

// Appends the combining mark to the letter before it and composes the two
// where Unicode has a precomposed character.
template <typename Out>
void CombineWithLetter(Out& out, std::size_t letterStart, char16_t mark) {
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
template <typename Out>
bool AppendReference(Out& out, TextView name) {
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
        if (letter != TextView::npos && out.size() - letter < 32) CombineWithLetter(out, letter, accent->combining);
        else out.push_back(accent->spacing);
        return true;
    }
    if (name == u"slash" && !out.empty() && (out.back() == u'o' || out.back() == u'O')) {
        out.back() = out.back() == u'o' ? u'\u00F8' : u'\u00D8';
        return true;
    }
    if (const NamedCharacter* named = FindHtmlName(name)) {
        AppendCodePoint(out, named->first);
        if (named->second) AppendCodePoint(out, named->second);
        return true;
    }
    return false;
}

// Tells the output how far the value has been read, where it must know.
template <typename Out>
void NoteRead(Out& out, std::size_t read) {
    if constexpr (requires { out.Consumed(read); }) out.Consumed(read);
}

template <typename Out>
void Decode(TextView value, Out& out) {
    std::size_t from = 0;
    for (std::size_t amp = value.find(u'&'); amp != TextView::npos; amp = value.find(u'&', from)) {
        NoteRead(out, amp);
        out.append(value.substr(from, amp - from));
        std::size_t semicolon = value.find_first_of(u";& ", amp + 1);
        bool decoded = false;
        if (semicolon != TextView::npos && value[semicolon] == u';' && semicolon - amp - 1 <= kLongestName + 2) {
            NoteRead(out, semicolon + 1);
            decoded = AppendReference(out, value.substr(amp + 1, semicolon - amp - 1));
        }
        if (decoded) {
            from = semicolon + 1;
        } else {
            NoteRead(out, amp + 1);
            out.push_back(u'&');
            from = amp + 1;
        }
    }
    NoteRead(out, value.size());
    out.append(value.substr(from));
}

}  // namespace

Text DecodeEntities(TextView value) {
    Text out;
    out.reserve(value.size());
    Decode(value, out);
    return out;
}

std::optional<std::size_t> DecodeEntitiesInto(TextView value, char16_t* room) {
    Room out(room, value.size());
    Decode(value, out);
    if (out.Overflowed()) return std::nullopt;
    return out.size();
}

std::optional<std::size_t> DecodeEntitiesInPlace(char16_t* value, std::size_t size) {
    // Only a letter's accent can compose into something longer than what
    // was read; a value with one is left for DecodeEntities.
    TextView text(value, size);
    for (std::size_t amp = text.find(u'&'); amp != TextView::npos; amp = text.find(u'&', amp + 1)) {
        std::size_t semicolon = text.find(u';', amp + 1);
        if (semicolon != TextView::npos && semicolon - amp <= kLongestName + 2 && FindAccent(text.substr(amp + 1, semicolon - amp - 1)))
            return std::nullopt;
    }
    Room out(value, 0);
    Decode(TextView(value, size), out);
    if (out.Overflowed()) return std::nullopt;
    return out.size();
}

}  // namespace ruvuvov1
