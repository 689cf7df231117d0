#include "text/code_page_judge.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace ruvuvov1 {

namespace {

// What a character costs alone, by the block it is in: about how rarely it
// comes in the text of exports, their titles, names and addresses (bits,
// log2 of one over its likelihood; ASCII is free, as both readings share it).
struct BlockCost {
    char32_t first, last;
    int bits;
};
constexpr BlockCost kBlockCosts[] = {
    {0x0080, 0x009F, 24},    // C1 controls: no text holds them
    {0x00A0, 0x00BF, 9},     // Latin-1 signs: ° ± µ ·
    {0x00C0, 0x017F, 8},     // accented Latin letters: é ü ł š
    {0x0180, 0x024F, 11},    // Latin Extended-B
    {0x0250, 0x02FF, 14},    // phonetic letters, spacing modifiers
    {0x0300, 0x036F, 12},    // combining accents
    {0x0370, 0x03FF, 8},     // Greek: α β μ
    {0x0400, 0x045F, 12},    // Cyrillic
    {0x0460, 0x052F, 16},    // Cyrillic beyond Russian's
    {0x0530, 0x1DFF, 18},    // Armenian, Hebrew, Arabic, Indic, …
    {0x1E00, 0x1EFF, 10},    // Latin Extended Additional: Vietnamese
    {0x1F00, 0x1FFF, 16},    // polytonic Greek
    {0x2000, 0x206F, 9},     // punctuation: – — ‘ ’ “ ” • …
    {0x2070, 0x209F, 10},    // superscripts and subscripts
    {0x20A0, 0x20CF, 11},    // currency: €
    {0x20D0, 0x20FF, 16},    // combining marks for symbols
    {0x2100, 0x214F, 10},    // letterlike: ℃ Å ™
    {0x2150, 0x218F, 12},    // number forms: Ⅱ
    {0x2190, 0x22FF, 10},    // arrows, mathematical operators
    {0x2300, 0x24FF, 13},    // technical signs, enclosed numbers ①
    {0x2500, 0x25FF, 12},    // box drawing, shapes ■ △
    {0x2600, 0x2BFF, 14},    // symbols, dingbats
    {0x2C00, 0x2E7F, 17},
    {0x2E80, 0x2FFF, 16},    // CJK radicals
    {0x3000, 0x303F, 10},    // CJK punctuation: 、。《》
    {0x3040, 0x30FF, 11},    // kana
    {0x3100, 0x33FF, 14},
    {0x3400, 0x4DBF, 16},    // rare ideographs
    {0x4DC0, 0x4DFF, 18},
    {0x4E00, 0x9FFF, 11},    // ideographs
    {0xA000, 0xABFF, 18},
    {0xAC00, 0xD7AF, 11},    // Hangul syllables
    {0xD7B0, 0xDFFF, 18},
    {0xE000, 0xF8FF, 22},    // private use: a code page's user-defined area
    {0xF900, 0xFAFF, 15},    // compatibility ideographs
    {0xFB00, 0xFE0F, 16},
    {0xFE10, 0xFE6F, 13},    // vertical and small forms
    {0xFE70, 0xFEFF, 18},
    {0xFF00, 0xFFEF, 10},    // full-width forms: ，（）：
    {0xFFF0, 0xFFFF, 20},
    {0x10000, 0x1F2FF, 18},
    {0x1F300, 0x1FAFF, 16},  // emoji
    {0x1FB00, 0x1FFFF, 18},
    {0x20000, 0x3FFFF, 17},  // ideographs beyond the first plane
    {0x40000, 0x10FFFF, 22},
};

// An ideograph or syllable of the locale's most used ones, and any other.
constexpr int kCommonBits = 10;
constexpr int kRareBits = 17;
// A byte sequence that is no character in the reading.
constexpr int kInvalidBits = 20;
// A lead this large is not overturned by anything a file goes on to hold.
constexpr long long kClearBits = 10000;

// The Latin-1 signs that no word holds between its letters («MÃ¼ller» is
// UTF-8's «Müller» read as windows-1252); the soft hyphen and the middle dot may.
struct Range {
    char32_t first, last;
};
constexpr Range kSignsOutsideWords[] = {{0x00A0, 0x00AC}, {0x00AE, 0x00B6}, {0x00B8, 0x00BF}, {0x00D7, 0x00D7}, {0x00F7, 0x00F7}};

// The first level of a double-byte code page: the characters its language
// uses most, in a block of lead and trail bytes. The code page is known by
// the character that the block's first two bytes stand for in it.
struct FirstLevel {
    unsigned char lead, trail;
    char32_t first;
    unsigned char leadFirst, leadLast;
    std::array<Range, 2> trails;
};
constexpr FirstLevel kFirstLevels[] = {
    {0xB0, 0xA1, U'啊', 0xB0, 0xD7, {{{0xA1, 0xFE}, {0xA1, 0xFE}}}},  // GB2312's first level, in GBK and GB18030
    {0xA4, 0x40, U'一', 0xA4, 0xC6, {{{0x40, 0x7E}, {0xA1, 0xFE}}}},  // Big5's frequently used characters
    {0x88, 0x9F, U'亜', 0x88, 0x98, {{{0x40, 0x7E}, {0x80, 0xFC}}}},  // JIS level 1, in Shift_JIS
    {0xB0, 0xA1, U'亜', 0xB0, 0xCF, {{{0xA1, 0xFE}, {0xA1, 0xFE}}}},  // JIS level 1, in EUC-JP
    {0xB0, 0xA1, U'가', 0xB0, 0xC8, {{{0xA1, 0xFE}, {0xA1, 0xFE}}}},  // KS X 1001's syllables, in EUC-KR
};

bool InRanges(char32_t c, const auto& ranges) {
    return std::any_of(std::begin(ranges), std::end(ranges), [c](const Range& r) { return c >= r.first && c <= r.last; });
}

int BlockCostOf(char32_t c) {
    const BlockCost* cost = std::lower_bound(std::begin(kBlockCosts), std::end(kBlockCosts), c,
                                             [](const BlockCost& block, char32_t c) { return block.last < c; });
    return cost == std::end(kBlockCosts) ? 0 : cost->bits;
}

bool IsAsciiLetter(char32_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsWide(char32_t c) {
    auto width = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH;
}

bool IsIdeographOrSyllable(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UNIFIED_IDEOGRAPH) || (c >= 0xAC00 && c <= 0xD7A3);
}

// The characters of the code page's first level, where it has one.
std::unique_ptr<std::bitset<0x10000>> FirstLevelOf(const AnsiCodec& codePage) {
    for (const FirstLevel& level : kFirstLevels) {
        Text probe = codePage.Decode(std::string{static_cast<char>(level.lead), static_cast<char>(level.trail)});
        if (probe.size() != 1 || probe[0] != level.first) continue;
        // Each pair on a line of its own, so that a pair the code page lacks
        // cannot take the next one's bytes.
        std::string pairs;
        for (int lead = level.leadFirst; lead <= level.leadLast; ++lead)
            for (const Range& trails : level.trails)
                for (char32_t trail = trails.first; trail <= trails.last; ++trail)
                    pairs += {static_cast<char>(lead), static_cast<char>(trail), '\n'};
        Text text = codePage.Decode(pairs);
        auto set = std::make_unique<std::bitset<0x10000>>();
        for (std::size_t at = 0; at + 1 < text.size(); ++at)
            if ((at == 0 || text[at - 1] == u'\n') && text[at + 1] == u'\n' && text[at] != u'\uFFFD') set->set(text[at]);
        return set;
    }
    return nullptr;
}

}  // namespace

void ReadingCost::Take(TextView text) {
    for (char16_t unit : text) {
        if (lead_) {
            char16_t lead = std::exchange(lead_, 0);
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                Next(0x10000 + ((static_cast<char32_t>(lead) - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            Next(lead);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) lead_ = unit;
        else Next(unit);
    }
}

void ReadingCost::Finish() {
    if (lead_) Next(std::exchange(lead_, 0));
    Next(u' ');
}

// Each character is scored once the one after it is known.
void ReadingCost::Next(char32_t c) {
    if (current_ >= 0x80) bits_ += CostOf(current_, before_, c);
    before_ = current_;
    current_ = c;
}

int ReadingCost::CostOf(char32_t c, char32_t before, char32_t after) const {
    if (c == 0xFFFD) return 0;  // the decoder counted it as a sequence it could not read
    int bits = BlockCostOf(c);
    if (common_ && IsIdeographOrSyllable(c)) bits = c < 0x10000 && common_->test(c) ? kCommonBits : kRareBits;
    auto before32 = static_cast<UChar32>(before), c32 = static_cast<UChar32>(c);
    // An accent on nothing: a byte of some other character read as one.
    if (u_charType(c32) == U_NON_SPACING_MARK && !u_isalpha(before32)) bits += 8;
    // An ideograph inside a Latin word («M眉ller» is UTF-8's «Müller» read as GBK).
    int gluedLetters = IsAsciiLetter(before) + IsAsciiLetter(after);
    if (IsWide(c)) bits += gluedLetters == 2 ? 12 : 3 * gluedLetters;
    else if (InRanges(c, kSignsOutsideWords) && u_isalpha(before32) && u_isalpha(static_cast<UChar32>(after))) bits += 6;
    // Letters come in words of one script.
    UErrorCode status = U_ZERO_ERROR;
    if (u_isalpha(c32) && u_isalpha(before32) && uscript_getScript(c32, &status) == uscript_getScript(before32, &status))
        bits -= 2;
    return bits;
}

struct CodePageJudge::Reading {
    Reading(const AnsiCodec& codec, const std::bitset<0x10000>* common) : decoder(codec.NewDecoder()), cost(common) {}

    long long Bits() const { return cost.Bits() + decoder.Replaced() * kInvalidBits; }

    AnsiCodec::Decoder decoder;
    ReadingCost cost;
};

CodePageJudge::CodePageJudge(const AnsiCodec& codePage, char before) : common_(FirstLevelOf(codePage)) {
    Error ignored;
    utf8_ = std::make_unique<Reading>(*AnsiCodec::Named("UTF-8", ignored), common_.get());
    codePage_ = std::make_unique<Reading>(codePage, common_.get());
    const char16_t context = static_cast<unsigned char>(before) < 0x80 ? static_cast<char16_t>(before) : u' ';
    for (Reading* reading : {utf8_.get(), codePage_.get()}) reading->cost.Take(TextView(&context, 1));
}

CodePageJudge::~CodePageJudge() = default;

bool CodePageJudge::Take(std::string_view bytes, bool last) {
    while (!decided_) {
        std::string_view piece = bytes.substr(0, kCheckBytes - judged_ % kCheckBytes);
        bytes.remove_prefix(piece.size());
        judged_ += piece.size();
        Judge(piece, last && bytes.empty());
        decided_ = (last && bytes.empty()) || (judged_ % kCheckBytes == 0 && std::llabs(Difference()) >= kClearBits);
        if (bytes.empty()) break;
    }
    return !decided_;
}

void CodePageJudge::Judge(std::string_view bytes, bool last) {
    for (Reading* reading : {utf8_.get(), codePage_.get()}) {
        text_.clear();
        reading->decoder.DecodeAppend(bytes, last, text_);
        reading->cost.Take(text_);
        if (last) reading->cost.Finish();
    }
}

long long CodePageJudge::Difference() const { return utf8_->Bits() - codePage_->Bits(); }

bool CodePageJudge::IsUtf8() const { return Difference() < 0; }

}  // namespace ruvuvov1
