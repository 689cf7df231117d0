// Which code page a file without a byte-order mark is in: UTF-8 (saved so by
// an editor), windows-1252 (the ISO-8859-1 that the service's text download
// declares), or the locale's (GBK, Big5, Shift_JIS, …: saved by a program
// of the user's own system). All of them read ASCII alike and most other
// bytes as something: Chinese in GBK is often valid UTF-8 ("谢谢" reads as
// "лл") and always valid windows-1252 ("中文" reads as "ÖÐÎÄ"). So each
// reading is scored by how likely its characters are as the text of an
// export, and the most likely one wins. A file joined from parts in
// different code pages (`copy /b`) is judged again from each record's start.
#pragma once

#include "text/ansi_codec.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace ruvuvov1 {

// What the cost of a reading needs to know of a character, looked up once
// for each (the first time a run meets it).
class CharClasses {
public:
    // `common`: the ideographs or syllables that the locale's language uses
    // most, or null where the code page names no such set.
    explicit CharClasses(const std::bitset<0x10000>* common) : common_(common) {}

    enum : std::uint8_t { kKnown = 1, kAlpha = 2, kWide = 4, kMark = 8, kUpper = 16, kLower = 32, kSignOutsideWords = 64 };
    struct Class {
        std::uint8_t cost = 0;       // bits, alone
        std::uint8_t script = 0;     // Latin, Greek, Cyrillic or another
        std::uint8_t icuScript = 0;  // ICU's code, which tells ideographs from kana
        std::uint8_t flags = 0;
    };
    Class Of(char32_t c);

private:
    Class Compute(char32_t c) const;

    const std::bitset<0x10000>* common_;
    std::vector<Class> bmp_;  // the first plane's, filled as they are asked for
};

// How unlikely one reading of the bytes is as text, in bits: the sum over
// its characters outside ASCII of how rare each is where it stands. Letters
// are scored by the word they are in: an accented letter inside an ASCII
// word («Müller») is likely, one alone («þ») or in a run of others
// («ÖÐÎÄ») is not.
class ReadingCost {
public:
    explicit ReadingCost(CharClasses& classes) : classes_(classes) {}

    void Take(TextView text);
    // The last character is scored as if a space followed it.
    void Finish();
    long long Bits() const { return bits_; }
    // The characters outside ASCII scored so far.
    long long Characters() const { return characters_; }

private:
    void Next(char32_t c);
    void AddAsciiToWord(char32_t c);
    void AddToWord(char32_t c, CharClasses::Class k);
    // `after`: the character that ends the word.
    void EndWord(char32_t after);
    bool IsLetter(char32_t c);
    int CostOfSign(char32_t c, CharClasses::Class k, char32_t before, char32_t after);
    int CostOfWide(CharClasses::Class k, char32_t before, char32_t after);

    CharClasses& classes_;
    long long bits_ = 0, characters_ = 0;
    char32_t before_ = u' ', current_ = u' ';
    char32_t lastNonSpace_ = u' ';  // before the current character
    char32_t signAlone_ = 0;        // a sign with nothing it befits before it, and spaces after it so far
    char16_t lead_ = 0;  // a lead surrogate cut off by the end of a block
    // The word being read: its cost so far, its last letter, what it holds.
    struct Word {
        long long bits = 0;
        char32_t before = 0, last = 0;  // the character before its first letter, and its last letter
        int letters = 0, others = 0;  // letters in all, those outside ASCII
        bool ascii = false;           // holds an ASCII letter
        int script = 0;               // of its letters outside ASCII
        int lastScript = 0;           // of its last letter
        bool lastLower = false;       // its last letter is a small one
    } word_;
};

// The code pages a run judges between, the locale's first (a tie goes to
// it), each once. What they share is made once, when a file first needs it.
class CodePageCandidates {
public:
    // `locale`: the locale's code page, judged beside the others where it keeps ASCII as it is.
    explicit CodePageCandidates(const AnsiCodec& locale) : locale_(locale) {}
    CodePageCandidates(const CodePageCandidates&) = delete;
    CodePageCandidates& operator=(const CodePageCandidates&) = delete;
    ~CodePageCandidates();

    const std::vector<AnsiCodec>& Codecs() const;
    CharClasses& Classes() const;
    // Whether the first codec is the locale's: one that keeps ASCII as it is.
    bool LocaleIsFirst() const;

private:
    void Prepare() const;

    AnsiCodec locale_;
    mutable std::vector<AnsiCodec> codecs_;
    mutable std::unique_ptr<std::bitset<0x10000>> common_;
    mutable std::unique_ptr<CharClasses> classes_;
    mutable bool prepared_ = false;
};

// What the bytes were judged to be.
struct CodePageVerdict {
    std::size_t chosen = 0;    // of the candidates
    std::size_t runnerUp = 0;  // the next most likely
    long long margin = 0;      // bits by which the runner-up read less likely
    // Even the chosen reading is unlikely text: the file may be in a code page not tried.
    bool unlikely = false;
    // So few characters tell the readings apart, and by so little, that the
    // verdict may be wrong however far ahead it is: the file is named as
    // close ones are («O que é a vida» in UTF-8 reads as well in GBK).
    bool thin = false;
    // Parts of a joined file in another code page than the rest: from
    // `offset` on, the bytes are in `candidate`, up to the next part.
    struct Part {
        std::uint64_t offset;
        std::size_t candidate;
        std::size_t markBytes = 0;  // a UTF-8 byte-order mark that begins it, and is no text
    };
    std::vector<Part> parts;
};

// Reads the bytes every way, block by block, and gives the verdict. Only
// the bytes outside ASCII and the words around them are decoded, so that a
// file that is mostly ASCII costs little more than a search for those.
class CodePageJudge {
public:
    // `offset`: where in the file the first byte to be judged is; `before`:
    // the ASCII character before it, or a space.
    CodePageJudge(const CodePageCandidates& candidates, std::uint64_t offset, char before);
    ~CodePageJudge();

    // The next bytes of the file; `last` ends them. The verdict is the same
    // however the bytes come in blocks.
    void Take(std::string_view bytes, bool last);
    // After the last bytes.
    CodePageVerdict Verdict() const;

    // A verdict this close may be wrong: the file is named.
    static constexpr long long kCloseBits = 8;

private:
    struct Reading;
    struct Run;

    void Flush(bool last);
    void TakeAscii(std::string_view run, std::uint64_t offset);
    void EndAsciiRun();
    void TakeOther(std::string_view run);
    void DigestOther(std::string_view bytes);
    void EndSegment(std::uint64_t next);
    void StartSegment(std::uint64_t at);
    bool ReadTheRestOfTheSegment();
    struct Standing {
        std::size_t chosen = 0, runnerUp = 0;
        long long margin = 0;
    };
    std::size_t Utf8Candidate() const;
    Standing Lead() const;

    static constexpr std::size_t kMostCandidates = 3;
    using Bits = std::array<long long, kMostCandidates>;

    const CodePageCandidates& candidates_;
    std::vector<std::unique_ptr<Reading>> readings_;
    // The bytes the decoders are to read next: those outside ASCII, and the
    // start and end of each run of ASCII between them.
    std::string digest_;
    Text text_;
    // The ASCII run being read: its length, how much of its start was taken, and its last bytes.
    bool inAscii_ = false;
    std::size_t runBytes_ = 0, headTaken_ = 0;
    std::string tail_;
    // The record start being matched («<RECORD» after a line break), across
    // blocks, and the first in the ASCII run.
    char lastByte_;
    int recordMatched_ = -1;
    std::uint64_t recordAt_ = 0, offset_;
    bool recordInRun_ = false;
    std::uint64_t recordInRunAt_ = 0;
    // Each record's evidence, gathered into runs of records that read best the same way.
    std::uint64_t segmentStart_;
    Bits segmentBits_{}, segmentCharacters_{};
    std::vector<Run> runs_;
    // Once the verdict is clear: it, and what the decoders read of the record so far.
    std::optional<Standing> decided_;
    std::string segmentDigest_;
    bool segmentDigestWhole_ = true;
    // A byte-order mark's first bytes at the end of the bytes taken so far,
    // told once the next bytes come; the segment that one began.
    std::string markStart_;
    bool segmentMarked_ = false;
};

}  // namespace ruvuvov1
