#include "text/code_page_judge.h"

#include "text/scan.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace ruvuvov1 {

namespace {

// What a character costs alone, by the block it is in: about how rarely it
// comes in the text of exports, their titles, names and addresses (bits,
// log2 of one over its likelihood; ASCII is free, as every reading shares
// it). Latin-1 and Latin Extended-A are scored letter by letter below.
struct BlockCost {
    char32_t first, last;
    int bits;
};
constexpr BlockCost kBlockCosts[] = {
    {0x0080, 0x009F, 24},    // C1 controls: no text holds them
    {0x0180, 0x024F, 12},    // Latin Extended-B
    {0x0250, 0x02FF, 14},    // phonetic letters, spacing modifiers
    {0x0300, 0x036F, 12},    // combining accents
    {0x0370, 0x0390, 14},    // Greek with accents, archaic Greek
    {0x0391, 0x03A9, 9},     // Greek capitals: Δ Σ Ω
    {0x03AA, 0x03B0, 14},
    {0x03B1, 0x03C9, 8},     // Greek small letters (the symbols' in kGreekSymbols)
    {0x03CA, 0x03FF, 14},
    {0x0400, 0x040F, 13},
    {0x0410, 0x044F, 11},    // Russian's Cyrillic
    {0x0450, 0x045F, 13},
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

// Latin-1's signs and letters one by one, from U+00A0: the signs of
// measures (° ± µ ²) and the letters of European names (é ü ö ñ ç ß) are
// common, capitals rarer, Icelandic's ð and þ and signs like ¤ ¶ ¸ rare.
constexpr std::array<unsigned char, 96> kLatin1Bits{
    //  NBSP ¡  ¢   £   ¤   ¥   ¦   §   ¨   ©  ª   «   ¬  SHY  ®   ¯
    9, 12, 12, 11, 14, 11, 14, 11, 13, 5, 13, 10, 13, 12, 8, 13,
    //  °  ±  ²  ³  ´   µ  ¶   ·  ¸   ¹   º   »   ¼   ½   ¾   ¿
    5, 5, 7, 8, 11, 7, 13, 9, 14, 11, 11, 10, 11, 11, 12, 12,
    //  À  Á   Â   Ã  Ä  Å  Æ   Ç   È  É  Ê   Ë   Ì   Í   Î   Ï
    11, 10, 11, 12, 9, 9, 11, 9, 11, 9, 11, 12, 12, 10, 11, 12,
    //  Ð  Ñ   Ò   Ó   Ô   Õ   Ö  ×  Ø   Ù   Ú   Û   Ü  Ý   Þ   ß
    13, 11, 12, 10, 11, 12, 9, 8, 10, 12, 10, 12, 9, 12, 13, 7,
    // à  á  â  ã  ä  å  æ  ç  è  é  ê  ë  ì  í  î  ï
    7, 6, 7, 7, 6, 7, 8, 6, 7, 5, 7, 7, 8, 6, 7, 7,
    // ð  ñ  ò  ó  ô  õ  ö  ÷   ø  ù  ú  û  ü  ý  þ   ÿ
    11, 6, 8, 6, 7, 7, 6, 10, 7, 8, 7, 8, 6, 9, 11, 11,
};

// The letters of Latin Extended-A that names in Polish, Czech, Turkish,
// Hungarian, Romanian and the Baltic languages use; the others are rare.
constexpr std::u16string_view kCommonExtendedA =
    u"ĀāĂăĄąĆćČčĎďĐđĒēĖėĘęĚěĞğĢģĪīĮįİıĶķĹĺĻļĽľŁłŃńŅņŇňŌōŐőŒœŔŕŘřŚśŞşŠšŢţŤťŪūŮůŰűŲųŸŹźŻżŽž";
constexpr int kCommonExtendedABits = 8, kRareExtendedABits = 13;

// The Greek letters that stand as symbols in titles and abstracts: «α-Fe2O3», «5 μm», «TNF-α».
constexpr std::u16string_view kGreekSymbols = u"αβγδεθκλμπρστφχω";
constexpr int kGreekSymbolBits = 5;
// A Greek letter standing alone, with no letter, digit or hyphen beside it.
constexpr int kGreekAloneBits = 6;

// An ideograph or syllable of the locale's most used ones, and any other.
constexpr int kCommonBits = 10;
constexpr int kRareBits = 17;
// A byte sequence that is no character in the reading.
constexpr int kInvalidBits = 20;
// Within a word: a letter outside ASCII right after another («ÖÐ»), a
// change of script («Mкller»; Greek aside, which stands beside Latin in
// «μm» and «Aβ»), a capital after a small letter («ùÓ»), a combining accent.
constexpr int kRunBits = 3, kScriptChangeBits = 8, kCaseBits = 4, kMarkOnLetterBits = 6;
// A word of accented Latin letters alone («þ», «áé») or of Greek ones
// («κΰ»): exports hold them inside ASCII words and as single symbols.
constexpr int kAloneBits = 10;
// An accent on nothing, and a Latin-1 sign between two letters («MÃ¼ller»
// is UTF-8's «Müller» read as windows-1252; the soft hyphen and the middle
// dot may). A sign of Latin-1 with no letter or digit next to it, spaces
// aside, and the signs of numbers with no digit: «25 °C», «5 ± 2», «µm»,
// «m²» and «© 2019» have theirs, «Title:° alloys» has none.
constexpr int kMarkAloneBits = 8, kSignInWordBits = 6, kSignAloneBits = 5;
// In a word of Cyrillic or another script of its own, each letter after
// the first: the script's words are written so.
constexpr int kWordOfItsScriptBonus = 2;
// A file in the locale's code page was most likely saved on the user's own
// system: a character's worth of evidence to the contrary is needed.
constexpr long long kLocalePriorBits = 4;
// An ideograph inside a Latin word («M眉ller» is UTF-8's «Müller» read as
// GBK), or beside one; one after another of its script.
constexpr int kGluedBothBits = 12, kGluedOneBits = 4, kSameScriptBonus = 2;
// A verdict reading worse than this, on average per character outside
// ASCII, is unlikely text: common ideographs cost 10, rare ones 17.
constexpr long long kUnlikelyBitsPerCharacter = 14;
// The evidence that a run of records reads better another way than the
// file as a whole, before it is read that way: a few characters' worth.
constexpr long long kPartBits = 30;
// A lead this large is not overturned by anything the rest of a file holds:
// from there on only the leading reading reads on, and a record is read
// every way only where it reads worse in that one than text does (rare
// ideographs cost 17), as a part in another code page does.
constexpr long long kClearBits = 4000;
constexpr long long kSuspectBitsPerCharacter = 12;
// What is kept of one record for that, at most.
constexpr std::size_t kKeptSegmentBytes = 1 << 20;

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

enum Script { kNoScript, kLatin, kGreek, kCyrillic, kOtherScript };

bool InRanges(char32_t c, const auto& ranges) {
    return std::any_of(std::begin(ranges), std::end(ranges), [c](const Range& r) { return c >= r.first && c <= r.last; });
}

int BlockCostOf(char32_t c) {
    const BlockCost* cost = std::lower_bound(std::begin(kBlockCosts), std::end(kBlockCosts), c,
                                             [](const BlockCost& block, char32_t c) { return block.last < c; });
    return cost == std::end(kBlockCosts) || c < cost->first ? 0 : cost->bits;
}

int CostAlone(char32_t c) {
    if (c >= 0xA0 && c <= 0xFF) return kLatin1Bits[c - 0xA0];
    if (c >= 0x3B1 && c <= 0x3C9 && kGreekSymbols.find(static_cast<char16_t>(c)) != std::u16string_view::npos)
        return kGreekSymbolBits;
    if (c >= 0x100 && c <= 0x17F)
        return kCommonExtendedA.find(static_cast<char16_t>(c)) != std::u16string_view::npos ? kCommonExtendedABits
                                                                                           : kRareExtendedABits;
    return BlockCostOf(c);
}

bool IsAsciiLetter(char32_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsAsciiLetterOrDigit(char32_t c) { return IsAsciiLetter(c) || (c >= u'0' && c <= u'9'); }

bool IsAttachedTo(char32_t c) { return IsAsciiLetterOrDigit(c) || c == u'-'; }

bool IsDigit(char32_t c) { return c >= u'0' && c <= u'9'; }

// What a Latin-1 sign stands beside, spaces aside: a number's sign (° ±) a
// digit, the copyright sign a year or a name, any other a letter or a digit.
bool Befits(char32_t sign, char32_t beside) {
    if (sign == 0xB0 || sign == 0xB1) return IsDigit(beside);
    if (sign == 0xA9) return IsDigit(beside) || (beside >= u'A' && beside <= u'Z');
    return IsAsciiLetterOrDigit(beside);
}

bool IsWide(char32_t c) {
    auto width = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH;
}

bool IsIdeographOrSyllable(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UNIFIED_IDEOGRAPH) || (c >= 0xAC00 && c <= 0xD7A3);
}

bool IsMark(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_NON_SPACING_MARK; }


Script ScriptOf(char32_t c) {
    if (c < 0x80 || (c >= 0xC0 && c <= 0x24F) || (c >= 0x1E00 && c <= 0x1EFF)) return kLatin;
    if (c == 0xB5 || (c >= 0x370 && c <= 0x3FF) || (c >= 0x1F00 && c <= 0x1FFF)) return kGreek;  // with the micro sign
    if (c >= 0x400 && c <= 0x52F) return kCyrillic;
    return kOtherScript;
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
    EndWord(u' ');
    if (std::exchange(signAlone_, 0)) bits_ += kSignAloneBits;
}

CharClasses::Class CharClasses::Compute(char32_t c) const {
    auto u = static_cast<UChar32>(c);
    Class k;
    k.script = static_cast<std::uint8_t>(ScriptOf(c));
    UErrorCode status = U_ZERO_ERROR;
    k.icuScript = static_cast<std::uint8_t>(uscript_getScript(u, &status));
    k.flags = kKnown;
    if (u_isalpha(u)) k.flags |= kAlpha;
    if (IsWide(c)) k.flags |= kWide;
    if (IsMark(c)) k.flags |= kMark;
    if (u_isupper(u)) k.flags |= kUpper;
    if (u_islower(u)) k.flags |= kLower;
    if (InRanges(c, kSignsOutsideWords)) k.flags |= kSignOutsideWords;
    int cost = CostAlone(c);
    if (common_ && IsIdeographOrSyllable(c)) cost = c < 0x10000 && common_->test(c) ? kCommonBits : kRareBits;
    k.cost = static_cast<std::uint8_t>(cost);
    return k;
}

CharClasses::Class CharClasses::Of(char32_t c) {
    if (c >= 0x10000) return Compute(c);
    if (bmp_.empty()) bmp_.resize(0x10000);
    Class& k = bmp_[c];
    if (!(k.flags & kKnown)) k = Compute(c);
    return k;
}

// Each character is scored once the one after it is known; a letter, with
// its word, once the word has ended.
void ReadingCost::Next(char32_t c) {
    if (signAlone_ && c != u' ') {  // the first character after the spaces behind a sign
        if (!Befits(signAlone_, c)) bits_ += kSignAloneBits;
        signAlone_ = 0;
    }
    const char32_t current = current_;
    if (current < 0x80) {
        if (IsAsciiLetter(current)) AddAsciiToWord(current);
        else EndWord(current);
    } else {
        const CharClasses::Class k = classes_.Of(current);
        const bool wide = k.flags & CharClasses::kWide;
        if ((k.flags & CharClasses::kAlpha && !wide) || (k.flags & CharClasses::kMark && word_.letters > 0)) {
            AddToWord(current, k);
        } else {
            EndWord(current);
            if (current != 0xFFFD) {  // U+FFFD: the decoder counted a sequence it could not read
                bits_ += wide ? CostOfWide(k, before_, c) : CostOfSign(current, k, before_, c);
                ++characters_;
            }
        }
    }
    if (current != u' ') lastNonSpace_ = current;
    before_ = current;
    current_ = c;
}

void ReadingCost::AddAsciiToWord(char32_t c) {
    if (word_.letters == 0) word_.before = before_;
    word_.ascii = true;
    if (word_.last >= 0x80 && word_.lastScript != kLatin && word_.lastScript != kGreek) word_.bits += kScriptChangeBits;
    word_.last = c;
    word_.lastScript = kLatin;
    word_.lastLower = c >= u'a';
    ++word_.letters;
}

void ReadingCost::AddToWord(char32_t c, CharClasses::Class k) {
    if (word_.letters == 0) word_.before = before_;
    if (k.flags & CharClasses::kMark) {
        word_.bits += kMarkOnLetterBits;
        ++characters_;
    } else {
        long long bits = k.cost;
        const int script = k.script;
        if (word_.letters > 0) {
            const int lastScript = word_.lastScript;
            if (word_.last >= 0x80 && script == lastScript)
                bits += script == kLatin || script == kGreek ? kRunBits : -kWordOfItsScriptBonus;
            if (script != lastScript && script != kGreek && lastScript != kGreek) bits += kScriptChangeBits;
            if (k.flags & CharClasses::kUpper && word_.lastLower) bits += kCaseBits;
        }
        word_.bits += bits;
        word_.script = script;
        word_.lastScript = script;
        word_.lastLower = k.flags & CharClasses::kLower;
        ++word_.others;
        ++characters_;
    }
    word_.last = c;
    ++word_.letters;
}

void ReadingCost::EndWord(char32_t after) {
    if (word_.letters == 0) return;
    if (word_.others > 0 && !word_.ascii) {
        if (word_.script == kLatin || (word_.script == kGreek && word_.letters > 1)) word_.bits += kAloneBits;
        else if (word_.script == kGreek && !IsAttachedTo(word_.before) && !IsAttachedTo(after)) word_.bits += kGreekAloneBits;
    }
    bits_ += word_.bits;
    word_ = {};
}

bool ReadingCost::IsLetter(char32_t c) {
    return c < 0x80 ? IsAsciiLetter(c) : (classes_.Of(c).flags & CharClasses::kAlpha) != 0;
}

int ReadingCost::CostOfSign(char32_t c, CharClasses::Class k, char32_t before, char32_t after) {
    int bits = k.cost;
    if (k.flags & CharClasses::kMark) bits += kMarkAloneBits;
    if (k.flags & CharClasses::kSignOutsideWords && IsLetter(before) && IsLetter(after)) bits += kSignInWordBits;
    if (c >= 0xA0 && c <= 0xFF && !Befits(c, lastNonSpace_) && !Befits(c, after)) {
        if (after == u' ') signAlone_ = c;  // told by what follows the spaces
        else bits += kSignAloneBits;
    }
    return bits;
}

int ReadingCost::CostOfWide(CharClasses::Class k, char32_t before, char32_t after) {
    int bits = k.cost;
    int glued = IsAsciiLetter(before) + IsAsciiLetter(after);
    bits += glued == 2 ? kGluedBothBits : kGluedOneBits * glued;
    if (before >= 0x80) {
        const CharClasses::Class b = classes_.Of(before);
        if (b.flags & CharClasses::kWide && b.icuScript == k.icuScript) bits -= kSameScriptBonus;
    }
    return bits;
}

CodePageCandidates::~CodePageCandidates() = default;

void CodePageCandidates::Prepare() const {
    if (prepared_) return;
    prepared_ = true;
    Error ignored;
    if (locale_.KeepsAscii()) codecs_.push_back(locale_);
    for (const char* name : {"UTF-8", "windows-1252"}) {
        AnsiCodec codec = *AnsiCodec::Named(name, ignored);
        if (std::none_of(codecs_.begin(), codecs_.end(), [&](const AnsiCodec& c) { return c.SameAs(codec); }))
            codecs_.push_back(codec);
    }
    common_ = FirstLevelOf(locale_);
    classes_ = std::make_unique<CharClasses>(common_.get());
}

bool CodePageCandidates::LocaleIsFirst() const { return locale_.KeepsAscii(); }

const std::vector<AnsiCodec>& CodePageCandidates::Codecs() const {
    Prepare();
    return codecs_;
}

CharClasses& CodePageCandidates::Classes() const {
    Prepare();
    return *classes_;
}

struct CodePageJudge::Reading {
    Reading(const AnsiCodec& codec, CharClasses& classes) : decoder(codec.NewDecoder()), cost(classes) {}

    long long Bits() const { return cost.Bits() + decoder.Replaced() * kInvalidBits; }
    long long Characters() const { return cost.Characters() + decoder.Replaced(); }

    AnsiCodec::Decoder decoder;
    ReadingCost cost;
};

// Records in a row that each read best the same way, and their bits in
// every reading; or records behind a byte-order mark, in UTF-8 whatever they read as.
struct CodePageJudge::Run {
    std::uint64_t start;
    std::size_t best;
    Bits bits;
    bool marked = false;
};

namespace {

constexpr std::string_view kRecordStart = "<RECORD";
// The bytes of an ASCII run that are decoded: at its start, the two that a
// code page may still read as part of the character before (GB18030's
// four-byte characters hold digits) and a few more for the word and the
// sign after it; at its end, a few for those before the next character.
// What lies between is ASCII, which costs nothing, reads alike in every
// code page and leaves no decoder in the middle of a character.
constexpr std::size_t kHeadBytes = 4, kTailBytes = 4;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Evidence this thin: a few characters outside ASCII, valid in both
// readings, which differ by no more than a few characters' worth (a common
// ideograph costs 10, «é» alone 15).
constexpr long long kThinCharacters = 8, kThinBits = 24;

}  // namespace

CodePageJudge::CodePageJudge(const CodePageCandidates& candidates, std::uint64_t offset, char before)
    : candidates_(candidates), lastByte_(before), offset_(offset), segmentStart_(offset) {
    for (const AnsiCodec& codec : candidates.Codecs())
        readings_.push_back(std::make_unique<Reading>(codec, candidates.Classes()));
    const char16_t context = static_cast<unsigned char>(before) < 0x80 ? static_cast<char16_t>(before) : u' ';
    for (auto& reading : readings_) reading->cost.Take(TextView(&context, 1));
}

CodePageJudge::~CodePageJudge() = default;

// The bytes gathered for the decoders, decoded and scored in every reading,
// or, once the verdict is clear, in its own, the record's kept for the others.
void CodePageJudge::Flush(bool last) {
    for (std::size_t k = 0; k < readings_.size(); ++k) {
        if (decided_ && k != decided_->chosen) continue;
        text_.clear();
        readings_[k]->decoder.DecodeAppend(digest_, last, text_);
        readings_[k]->cost.Take(text_);
    }
    if (decided_ && segmentDigestWhole_) {
        segmentDigestWhole_ = segmentDigest_.size() + digest_.size() <= kKeptSegmentBytes;
        if (segmentDigestWhole_) segmentDigest_ += digest_;
        else segmentDigest_.clear();
    }
    digest_.clear();
}

void CodePageJudge::Take(std::string_view bytes, bool last) {
    while (!bytes.empty()) {
        std::size_t ascii = scan::AsciiPrefix(bytes);
        if (ascii > 0) {
            DigestOther(std::exchange(markStart_, {}));
            TakeAscii(bytes.substr(0, ascii), offset_);
        } else {
            if (inAscii_) EndAsciiRun();
            ascii = 0;
            while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) >= 0x80) ++ascii;
            TakeOther(bytes.substr(0, ascii));
            lastByte_ = bytes[ascii - 1];
            recordMatched_ = -1;
        }
        offset_ += ascii;
        bytes.remove_prefix(ascii);
    }
    if (!last) {
        Flush(false);  // so that what is kept stays small, whatever the blocks
        return;
    }
    if (inAscii_) EndAsciiRun();
    DigestOther(std::exchange(markStart_, {}));  // a mark's start that no mark followed
    Flush(true);
    for (auto& reading : readings_) reading->cost.Finish();
    EndSegment(offset_);
}

// A run of bytes outside ASCII, at offset_ (it may go on in the next
// block): a UTF-8 byte-order mark in it ends the segment before it, and
// begins one that is UTF-8 for certain; the mark itself is no text.
void CodePageJudge::TakeOther(std::string_view run) {
    std::uint64_t at = offset_ - markStart_.size();  // where the bytes looked at begin
    std::string joined;
    if (!markStart_.empty()) {
        joined = std::exchange(markStart_, {}).append(run);
        run = joined;
    }
    for (std::size_t mark = run.find(kUtf8Mark); mark != std::string_view::npos; mark = run.find(kUtf8Mark)) {
        DigestOther(run.substr(0, mark));
        digest_ += "\n\n";  // as a record's start ends the word before it
        Flush(false);
        EndSegment(at + mark);
        segmentMarked_ = true;
        run.remove_prefix(mark + kUtf8Mark.size());
        at += mark + kUtf8Mark.size();
    }
    // The run's last bytes may begin a mark that the next bytes finish.
    for (std::size_t keep = std::min<std::size_t>(2, run.size()); keep > 0; --keep)
        if (kUtf8Mark.starts_with(run.substr(run.size() - keep))) {
            markStart_.assign(run.substr(run.size() - keep));
            run.remove_suffix(keep);
            break;
        }
    DigestOther(run);
}

void CodePageJudge::DigestOther(std::string_view bytes) { digest_.append(bytes); }

// A piece of a run of ASCII bytes, which may go on in the next block.
void CodePageJudge::TakeAscii(std::string_view run, std::uint64_t offset) {
    if (!inAscii_) {
        inAscii_ = true;
        headTaken_ = runBytes_ = 0;
        tail_.clear();
        recordInRun_ = false;
    }
    // Record starts: «<RECORD» right after a line break, maybe cut by the block's end.
    auto noteRecord = [this](std::uint64_t at) {
        if (!std::exchange(recordInRun_, true)) recordInRunAt_ = at;
    };
    std::size_t from = 0;
    if (recordMatched_ >= 0) {
        auto matched = static_cast<std::size_t>(std::exchange(recordMatched_, -1));
        std::size_t have = std::min(run.size(), kRecordStart.size() - matched);
        if (run.substr(0, have) == kRecordStart.substr(matched, have)) {
            from = have;
            if (matched + have == kRecordStart.size()) noteRecord(recordAt_);
            else recordMatched_ = static_cast<int>(matched + have);
        }
    }
    for (std::size_t k = run.find('<', from); k != std::string_view::npos; k = run.find('<', k + 1)) {
        char before = k > 0 ? run[k - 1] : lastByte_;
        if (before != '\n' && before != '\r') continue;
        std::size_t have = std::min(run.size() - k, kRecordStart.size());
        if (run.substr(k, have) != kRecordStart.substr(0, have)) continue;
        if (have == kRecordStart.size()) {
            noteRecord(offset + k);
        } else {
            recordMatched_ = static_cast<int>(have);
            recordAt_ = offset + k;
        }
    }
    lastByte_ = run.back();

    runBytes_ += run.size();
    if (headTaken_ < kHeadBytes) {
        std::size_t head = std::min(run.size(), kHeadBytes - headTaken_);
        digest_.append(run.substr(0, head));
        headTaken_ += head;
        run.remove_prefix(head);
    }
    tail_.append(run.substr(run.size() - std::min(run.size(), kTailBytes)));
    if (tail_.size() > kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
}

// The end of a run of ASCII: where it held a record start, the record
// before it is judged; the next begins with the run's last bytes.
void CodePageJudge::EndAsciiRun() {
    inAscii_ = false;
    if (recordInRun_) {
        // Everything the run could still change is decoded by now; two line
        // breaks end the last word and the sign behind it, as the run's own do.
        digest_ += "\n\n";
        Flush(false);
        EndSegment(recordInRunAt_);
    }
    // The run's last bytes that its first did not take; a space where some lie between.
    const std::size_t rest = std::min(tail_.size(), runBytes_ - headTaken_);
    if (rest < runBytes_ - headTaken_) digest_ += ' ';
    digest_.append(std::string_view(tail_).substr(tail_.size() - rest));
    tail_.clear();
}

void CodePageJudge::EndSegment(std::uint64_t next) {
    const std::size_t n = readings_.size();
    if (segmentMarked_) {  // behind a byte-order mark: UTF-8, and a part of its own
        runs_.push_back({segmentStart_, Utf8Candidate(), {}, true});
        StartSegment(next);
        return;
    }
    if (decided_ && !ReadTheRestOfTheSegment()) {
        // The record reads as the verdict does: it ends any run of records that read otherwise.
        if (runs_.empty() || runs_.back().best != decided_->chosen) runs_.push_back({segmentStart_, decided_->chosen, {}});
        StartSegment(next);
        return;
    }
    Bits bits{};
    for (std::size_t k = 0; k < n; ++k) bits[k] = readings_[k]->Bits() - segmentBits_[k];
    const std::uint64_t start = segmentStart_;
    StartSegment(next);
    if (!decided_) {
        if (Standing lead = Lead(); lead.margin >= kClearBits && lead.margin != std::numeric_limits<long long>::max())
            decided_ = lead;
    }
    if (std::all_of(bits.begin(), bits.begin() + n, [&](long long b) { return b == bits[0]; })) return;  // no evidence
    const auto best = static_cast<std::size_t>(std::min_element(bits.begin(), bits.begin() + n) - bits.begin());
    if (!runs_.empty() && runs_.back().best == best && !runs_.back().marked) {
        for (std::size_t k = 0; k < n; ++k) runs_.back().bits[k] += bits[k];
        return;
    }
    runs_.push_back({start, best, bits});
}

std::size_t CodePageJudge::Utf8Candidate() const {
    const std::vector<AnsiCodec>& codecs = candidates_.Codecs();
    for (std::size_t k = 0; k < codecs.size(); ++k)
        if (codecs[k].Name() == "UTF-8") return k;
    return 0;
}

void CodePageJudge::StartSegment(std::uint64_t at) {
    segmentStart_ = at;
    segmentMarked_ = false;
    for (std::size_t k = 0; k < readings_.size(); ++k) {
        segmentBits_[k] = readings_[k]->Bits();
        segmentCharacters_[k] = readings_[k]->Characters();
    }
    segmentDigest_.clear();
    segmentDigestWhole_ = true;
}

// Once the verdict is clear, only its reading reads on; a record that reads
// badly in it (a part joined on in another code page) is read every way
// after all, from what was kept of it. True where it was.
bool CodePageJudge::ReadTheRestOfTheSegment() {
    const std::size_t chosen = decided_->chosen;
    const long long bits = readings_[chosen]->Bits() - segmentBits_[chosen];
    const long long characters = readings_[chosen]->Characters() - segmentCharacters_[chosen];
    const bool readsBadly = characters > 0 && bits > kSuspectBitsPerCharacter * characters;
    if (!readsBadly || !segmentDigestWhole_) return false;
    for (std::size_t k = 0; k < readings_.size(); ++k) {
        if (k == chosen) continue;
        text_.clear();
        readings_[k]->decoder.DecodeAppend(segmentDigest_, false, text_);
        readings_[k]->cost.Take(text_);
    }
    return true;
}

// Which reading leads so far, by how much, and over which: a tie goes to
// the first, the locale's code page, which its prior favours anyway. Where
// every reading costs the same, nothing tells them apart: none is close.
CodePageJudge::Standing CodePageJudge::Lead() const {
    Bits totals{};
    const std::size_t n = readings_.size();
    for (std::size_t k = 0; k < n; ++k) totals[k] = readings_[k]->Bits();
    const bool evidence = std::any_of(totals.begin(), totals.begin() + n, [&](long long t) { return t != totals[0]; });
    if (candidates_.LocaleIsFirst() && evidence) totals[0] -= kLocalePriorBits;
    Standing standing;
    standing.chosen = static_cast<std::size_t>(std::min_element(totals.begin(), totals.begin() + n) - totals.begin());
    standing.margin = std::numeric_limits<long long>::max();
    for (std::size_t k = 0; k < n && evidence; ++k)
        if (k != standing.chosen && totals[k] - totals[standing.chosen] < standing.margin) {
            standing.runnerUp = k;
            standing.margin = totals[k] - totals[standing.chosen];
        }
    return standing;
}

CodePageVerdict CodePageJudge::Verdict() const {
    CodePageVerdict verdict;
    const Standing standing = decided_ ? *decided_ : Lead();
    verdict.chosen = standing.chosen;
    verdict.runnerUp = standing.runnerUp;
    verdict.margin = standing.margin;
    const Reading& chosen = *readings_[verdict.chosen];
    const long long characters = chosen.Characters();
    verdict.unlikely = characters > 0 && chosen.Bits() > kUnlikelyBitsPerCharacter * characters;
    // Thin: a few characters, each valid text in the runner-up's reading too, by little between them.
    const Reading& runnerUp = *readings_[verdict.runnerUp];
    verdict.thin = characters > 0 && characters <= kThinCharacters && verdict.runnerUp != verdict.chosen &&
                   runnerUp.decoder.Replaced() == 0 && standing.margin < kThinBits;
    // Runs of records that read clearly better another way than those
    // before them are read so; behind a byte-order mark, in UTF-8 (the
    // records after it too, until they read clearly better another way).
    std::size_t current = verdict.chosen, base = verdict.chosen;
    for (const Run& run : runs_) {
        std::size_t part = base;
        if (run.marked) part = base = run.best;
        else if (run.best != base && run.bits[base] - run.bits[run.best] >= kPartBits) part = run.best;
        if (part != current || run.marked) verdict.parts.push_back({run.start, part, run.marked ? kUtf8Mark.size() : 0});
        current = part;
    }
    return verdict;
}

}  // namespace ruvuvov1
