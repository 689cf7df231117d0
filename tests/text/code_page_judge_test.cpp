/*
 * Checks the choice between UTF-8 and the locale's code page for bytes of unknown encoding. In
 * makes code page bytes from UTF-8 literals, and Verdict feeds them to a new judge block by block
 * and turns its answer into a name. The tables pair texts that both encodings could claim with the
 * answer a reader would give, and the last test shows that evidence from the whole input counts.
 */
#include "text/code_page_judge.h"

#include "test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ruvuvov1 {
namespace {

using testing::T;

std::string In(const char* codePage, std::string_view utf8) {
    Error error;
    return AnsiCodec::Named(codePage, error)->Encode(T(utf8));
}

// The verdict on `bytes` fed in blocks of `block` bytes: "UTF-8" or the code page's name.
std::string Verdict(const std::string& codePage, const std::string& bytes, std::size_t block) {
    CodePageJudge judge(AnsiCodec::ForCodeset(codePage), ' ');
    // The block that reaches the end is marked as last: 7 bytes in blocks of 3 are taken at 0, 3
    // and 6. Empty input still gets one call, marked as last. A block size of 0 would never
    // advance.
    for (std::size_t at = 0;; at += block) {
        bool last = at + block >= bytes.size();
        // Take can end the feeding early by returning false, and IsUtf8 is then asked without the
        // remaining bytes.
        if (!judge.Take(std::string_view(bytes).substr(std::min(at, bytes.size()), block), last) || last) break;
    }
    return judge.IsUtf8() ? "UTF-8" : codePage;
}

TEST(CodePageJudge, TellsUtf8FromTheLocalesCodePage) {
    struct Case {
        const char* what;
        const char* codePage;  // the locale's
        std::string bytes;
        const char* verdict;
    };
    // The two stray-byte rows under GBK differ in kind: E9 before a space is invalid in GBK as
    // well, while 92 before "s" makes a valid GBK pair, so validity alone cannot settle them. The
    // short rows matter for the same reason: the UTF-8 bytes of α, CE B1, are also one GBK
    // character.
    const Case cases[] = {
        // GBK whose bytes are also valid UTF-8, where they read «лл Ԭ ֣ Ҷ».
        {"GBK Chinese that is valid UTF-8", "GBK", "Title:" + In("GBK", "谢谢 郑 袁 叶"), "GBK"},
        {"GBK Chinese", "GBK", "Title:" + In("GBK", "基于深度学习的图像分割"), "GBK"},
        {"GBK signs", "GBK", In("GBK", "25℃, α—β “x”"), "GBK"},
        {"UTF-8 with a stray byte before a space", "GBK", "Authors:M\xC3\xBCller; Universit\xC3\xA9 caf\xE9 x", "UTF-8"},
        {"UTF-8 with a stray byte before a letter", "GBK", "Title:M\xC3\xBCller, the author\x92s view", "UTF-8"},
        {"UTF-8 Chinese", "GBK", "Title:基于深度学习的图像分割", "UTF-8"},
        {"UTF-8 Russian", "GBK", "Title:Москва", "UTF-8"},
        {"UTF-8 Greek letter", "GBK", "Title:α-Fe2O3", "UTF-8"},
        {"UTF-8 micrometres", "GBK", "Title:5 μm", "UTF-8"},
        {"UTF-8 degrees", "GBK", "Title:at 25 °C", "UTF-8"},
        {"UTF-8 Vietnamese", "GBK", "Authors:Nguyễn, Thị", "UTF-8"},
        {"UTF-8 Polish", "GBK", "Author affiliation:Łódź, Poland", "UTF-8"},
        {"UTF-8 dash", "GBK", "Pages:12–18 x", "UTF-8"},
        {"GB18030 four-byte sequences", "GB18030", "Authors:" + In("GB18030", "Łukasz, Dvořák 😀"), "GB18030"},
        {"UTF-8 under GB18030", "GB18030", "Authors:Łukasz, Dvořák 😀", "UTF-8"},
        {"windows-1252", "windows-1252", "Authors:" + In("windows-1252", "Müller, García; Université"), "windows-1252"},
        {"UTF-8 under windows-1252", "windows-1252", "Authors:M\xC3\xBCller; Universit\xC3\xA9 caf\xE9 x", "UTF-8"},
        {"UTF-8 Chinese under windows-1252", "windows-1252", "Title:基于深度学习", "UTF-8"},
        {"Big5", "Big5", "Title:" + In("Big5", "研究 資料"), "Big5"},
        {"Shift_JIS", "Shift_JIS", "Title:" + In("Shift_JIS", "東京大学の研究"), "Shift_JIS"},
        {"EUC-KR", "EUC-KR", "Title:" + In("EUC-KR", "서울대학교"), "EUC-KR"},
    };
    for (const Case& c : cases)
        for (std::size_t block : {std::size_t{1}, std::size_t{3}, c.bytes.size()})
            EXPECT_EQ(Verdict(c.codePage, c.bytes, block), c.verdict) << c.what << ", blocks of " << block;
}

// Judged as a whole: many accented names outweigh a few characters that
// would read well in the code page.
TEST(CodePageJudge, TheWholeFileDecides) {
    std::string names;
    for (int i = 0; i < 50; ++i) names += "Authors:Müller, J.; García, L.; Škoda, P.\r\n";
    EXPECT_EQ(Verdict("GBK", "Title:谢谢\r\n" + names, 4096), "UTF-8");
    // The first characters are valid UTF-8 too, and those that are not come only after 100000
    // ASCII letters, some 24 blocks later. A judge that settled on UTF-8 early would fail here.
    EXPECT_EQ(Verdict("GBK", In("GBK", "Title:谢谢\r\n") + std::string(100000, 'a') + In("GBK", "基于深度学习"), 4096), "GBK");
}

}  // namespace
}  // namespace ruvuvov1
