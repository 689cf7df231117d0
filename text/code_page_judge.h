// Which form a file without a byte-order mark is in: UTF-8 (saved so by an
// editor) or the locale's code page (saved by a program of the user's own
// system). Both read most bytes alike, and Chinese text in GBK is often valid
// UTF-8 too ("谢谢" reads as "лл"), so validity alone cannot tell: each
// reading is scored by how likely its characters are as text, and the more
// likely one wins.
#pragma once

#include "text/ansi_codec.h"

#include <bitset>
#include <memory>
#include <string_view>

namespace ruvuvov1 {

// How unlikely one reading of the bytes is as text, in bits: the sum over
// its characters outside ASCII of how rare each is where it stands.
class ReadingCost {
public:
    // `common`: the ideographs or syllables that the locale's language uses
    // most, or null where the code page names no such set.
    explicit ReadingCost(const std::bitset<0x10000>* common) : common_(common) {}

    void Take(TextView text);
    // The last character is scored as if a space followed it.
    void Finish();
    long long Bits() const { return bits_; }

private:
    void Next(char32_t c);
    int CostOf(char32_t c, char32_t before, char32_t after) const;

    const std::bitset<0x10000>* common_;
    long long bits_ = 0;
    char32_t before_ = u' ', current_ = u' ';
    char16_t lead_ = 0;  // a lead surrogate cut off by the end of a block
};

// Reads the bytes both ways, block by block, and gives the verdict.
class CodePageJudge {
public:
    // `codePage`: the locale's, which must keep ASCII as it is. `before`:
    // the ASCII character before the first byte to be judged, or a space.
    CodePageJudge(const AnsiCodec& codePage, char before);
    ~CodePageJudge();

    // The next bytes of the file; `last` ends them. False once the verdict
    // is so clear that more bytes cannot change it. That is looked at every
    // kCheckBytes of the bytes judged, so the verdict does not depend on how
    // the bytes come in blocks.
    bool Take(std::string_view bytes, bool last);
    static constexpr std::size_t kCheckBytes = 1 << 16;
    // True where the UTF-8 reading is the more likely; a tie goes to the code page.
    bool IsUtf8() const;

private:
    struct Reading;

    void Judge(std::string_view bytes, bool last);
    long long Difference() const;

    std::unique_ptr<std::bitset<0x10000>> common_;
    std::size_t judged_ = 0;  // bytes so far
    bool decided_ = false;
    std::unique_ptr<Reading> utf8_, codePage_;
    Text text_;
};

}  // namespace ruvuvov1
