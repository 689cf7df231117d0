#include "text/code_page_judge.h"

#include "test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace ruvuvov1 {
namespace {

using testing::T;

std::string In(const char* codePage, std::string_view utf8) {
    Error error;
    return AnsiCodec::Named(codePage, error)->Encode(T(utf8));
}

// The verdict on `bytes` under a locale whose code page is `locale`, fed in blocks of `block` bytes.
CodePageVerdict JudgedIn(const std::string& locale, const std::string& bytes, std::size_t block,
                         std::vector<AnsiCodec>* codecs = nullptr) {
    CodePageCandidates candidates(AnsiCodec::ForCodeset(locale));
    CodePageJudge judge(candidates, 0, ' ');
    for (std::size_t at = 0;; at += block) {
        bool last = at + block >= bytes.size();
        judge.Take(std::string_view(bytes).substr(std::min(at, bytes.size()), block), last);
        if (last) break;
    }
    if (codecs) *codecs = candidates.Codecs();
    return judge.Verdict();
}

// The name of the code page chosen.
std::string Chosen(const std::string& locale, const std::string& bytes, std::size_t block = 4096) {
    std::vector<AnsiCodec> codecs;
    CodePageVerdict verdict = JudgedIn(locale, bytes, block, &codecs);
    return codecs[verdict.chosen].Name();
}

// An export's lines around the text, as a file re-saved in some code page holds it.
std::string Record(const std::string& line) { return "<RECORD 1>\r\n\r\nAccession number:1\r\n" + line + "\r\nLanguage:English\r\n"; }

TEST(CodePageJudge, TellsTheCodePageOfEachKindOfText) {
    struct Case {
        const char* what;
        const char* locale;
        std::string bytes;
        const char* chosen;
    };
    const Case cases[] = {
        // GBK whose bytes are also valid UTF-8, where they read «лл Ԭ ֣ Ҷ», and valid windows-1252 («Ð»Ð»»).
        {"GBK Chinese that is valid UTF-8", "GBK", "Title:" + In("GBK", "谢谢 郑 袁 叶"), "GBK"},
        {"GBK Chinese", "GBK", "Title:" + In("GBK", "基于深度学习的图像分割"), "GBK"},
        {"GBK, two characters", "GBK", "Title:" + In("GBK", "中文"), "GBK"},
        {"GBK signs", "GBK", In("GBK", "25℃, α—β “x”"), "GBK"},
        {"GBK's own pinyin letters", "GBK", "Authors:" + In("GBK", "Lü, Wei; Müller, J."), "GBK"},
        {"UTF-8 with a stray byte before a space", "GBK", "Authors:M\xC3\xBCller; Universit\xC3\xA9 caf\xE9 x", "UTF-8"},
        {"UTF-8 with a stray byte before a letter", "GBK", "Title:M\xC3\xBCller, the author\x92s view", "UTF-8"},
        {"UTF-8 Chinese", "GBK", "Title:基于深度学习的图像分割", "UTF-8"},
        {"UTF-8 Russian", "GBK", "Title:Москва", "UTF-8"},
        {"UTF-8 Greek letter", "GBK", "Title:α-Fe2O3", "UTF-8"},
        {"UTF-8 micrometres", "GBK", "Title:5 μm", "UTF-8"},
        {"UTF-8 micro sign", "GBK", "Title:5 µm", "UTF-8"},
        {"UTF-8 degrees", "GBK", "Title:at 25 °C", "UTF-8"},
        {"UTF-8 Vietnamese", "GBK", "Authors:Nguyễn, Thị", "UTF-8"},
        {"UTF-8 Polish", "GBK", "Author affiliation:Łódź, Poland", "UTF-8"},
        {"UTF-8 Czech", "GBK", "Authors:Dvořák, Jiří", "UTF-8"},
        {"UTF-8 dash", "GBK", "Pages:12–18 x", "UTF-8"},
        {"UTF-8 São Paulo", "GBK", "Author affiliation:São Paulo, Brazil", "UTF-8"},
        {"GB18030 four-byte sequences", "GB18030", "Authors:" + In("GB18030", "Łukasz, Dvořák 😀"), "GB18030"},
        {"UTF-8 under GB18030", "GB18030", "Authors:Łukasz, Dvořák 😀", "UTF-8"},
        {"windows-1252", "windows-1252", "Authors:" + In("windows-1252", "Müller, García; Université"), "windows-1252"},
        {"UTF-8 under windows-1252", "windows-1252", "Authors:M\xC3\xBCller; Universit\xC3\xA9 caf\xE9 x", "UTF-8"},
        {"UTF-8 Chinese under windows-1252", "windows-1252", "Title:基于深度学习", "UTF-8"},
        {"Big5", "Big5", "Title:" + In("Big5", "研究 資料"), "Big5"},
        {"Shift_JIS", "Shift_JIS", "Title:" + In("Shift_JIS", "東京大学の研究"), "Shift_JIS"},
        {"EUC-KR", "EUC-KR", "Title:" + In("EUC-KR", "서울대학교"), "EUC-KR"},
        {"UTF-8 under a UTF-8 locale", "UTF-8", "Authors:Müller, J.; 王伟", "UTF-8"},
    };
    for (const Case& c : cases)
        for (std::size_t block : {std::size_t{1}, std::size_t{3}, c.bytes.size()})
            EXPECT_EQ(Chosen(c.locale, c.bytes, block), c.chosen) << c.what << ", blocks of " << block;
}

// ISO-8859-1, the code page the service's text download declares, reads
// right in every locale, and text in the other code pages stays theirs.
TEST(CodePageJudge, TheServicesOwnCodePageReadsRightInEveryLocale) {
    const char* texts[] = {"Author affiliation:São Paulo, Brazil", "Authors:Straße, K.", "Title:At 25 °C, 5 µm thick",
                           "Authors:Müller, J.", "Author affiliation:Montréal, Canada", "Authors:García, José Luis",
                           "Author affiliation:Université de Lyon", "Author affiliation:Zürich; Ærø; Ørsted",
                           "Title:Nuñez and Gonçalves", "Title:The «naïve» approach ± 2%"};
    for (const char* locale : {"GBK", "ANSI_X3.4-1968", "UTF-8", "Big5", "Shift_JIS"})
        for (const char* text : texts) {
            std::string bytes = Record(In("windows-1252", text));
            EXPECT_EQ(Chosen(locale, bytes), "windows-1252") << text << " in " << locale;
            EXPECT_EQ(Chosen(locale, Record(text)), "UTF-8") << text << " in UTF-8, in " << locale;
        }
    const char* chinese[] = {"Title:中文", "Title:基于深度学习的图像分割", "Author affiliation:清华大学, 北京",
                             "Authors:王伟 (1)", "Title:镁合金的腐蚀"};
    for (const char* text : chinese) EXPECT_EQ(Chosen("GBK", Record(In("GBK", text))), "GBK") << text;
}

// GB2312's most used characters whose GBK bytes are also valid UTF-8 (a
// name of one or two characters, the only Chinese of an export) read as
// GBK; each alone, and pairs of them.
TEST(CodePageJudge, ShortChineseNamesInGbkStayGbk) {
    AnsiCodec gbk = AnsiCodec::ForCodeset("GBK");
    std::vector<std::string> valid;  // GBK bytes of first-level characters that are valid UTF-8
    for (int lead = 0xB0; lead <= 0xD7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            Text decoded = gbk.Decode(bytes);
            if (decoded.size() != 1 || decoded[0] == u'\uFFFD') continue;
            long long replaced = 0;
            AnsiCodec::DecodeUtf8Append(bytes, decoded, &replaced);
            if (replaced == 0) valid.push_back(bytes);
        }
    ASSERT_EQ(valid.size(), 682u);
    std::vector<std::string> wrong;
    for (const std::string& name : valid)
        for (const std::string& line : {"Authors:" + name + " (1); Li, Ming (2)", "Title:" + name + " alloys"})
            if (Chosen("GBK", Record(line)) != "GBK") wrong.push_back(line);
    std::mt19937 random(20261230);  // fixed: the same pairs each run
    std::uniform_int_distribution<std::size_t> pick(0, valid.size() - 1);
    for (int i = 0; i < 300; ++i) {
        std::string line = "Authors:" + valid[pick(random)] + valid[pick(random)] + " (1)";
        if (Chosen("GBK", Record(line)) != "GBK") wrong.push_back(line);
    }
    std::string shown;
    for (const std::string& line : wrong) shown += testing::S(gbk.Decode(line)) + "\n";
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " read otherwise:\n" << shown;
}

// Judged as a whole: many accented names outweigh a few characters that
// would read well in the code page.
TEST(CodePageJudge, TheWholeFileDecides) {
    std::string names;
    for (int i = 0; i < 50; ++i) names += "Authors:Müller, J.; García, L.; Škoda, P.\r\n";
    EXPECT_EQ(Chosen("GBK", "Title:谢谢\r\n" + names), "UTF-8");
    EXPECT_EQ(Chosen("GBK", In("GBK", "Title:谢谢\r\n") + std::string(100000, 'a') + In("GBK", "基于深度学习")), "GBK");
}

// A file joined from a GBK part and a UTF-8 part (`copy /b`) reads each
// part in its own, from its first record on; whatever the blocks.
TEST(CodePageJudge, AJoinedFileReadsEachPartInItsOwn) {
    const std::string gbkPart = In("GBK", Record("Title:基于深度学习的图像分割") + Record("Authors:王伟; 李明"));
    const std::string utf8Part = Record("Authors:Müller und Straße") + Record("Title:Zürich, Genève");
    const std::string bytes = gbkPart + utf8Part;
    for (std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        std::vector<AnsiCodec> codecs;
        CodePageVerdict verdict = JudgedIn("GBK", bytes, block, &codecs);
        ASSERT_EQ(verdict.parts.size(), 1u) << block;
        EXPECT_EQ(codecs[verdict.chosen].Name(), "GBK");
        EXPECT_EQ(verdict.parts[0].offset, gbkPart.size());
        EXPECT_EQ(codecs[verdict.parts[0].candidate].Name(), "UTF-8");
    }
    // One file in one code page has one part.
    EXPECT_TRUE(JudgedIn("GBK", gbkPart + gbkPart, 4096).parts.empty());
    EXPECT_TRUE(JudgedIn("GBK", utf8Part + utf8Part, 4096).parts.empty());
    // Long parts, of which the first makes the verdict clear long before the
    // second begins, and a part that reads as the first in the middle.
    std::string longGbk, longUtf8;
    for (int i = 0; i < 300; ++i) longGbk += gbkPart;
    for (int i = 0; i < 50; ++i) longUtf8 += utf8Part;
    for (std::size_t block : {std::size_t{61}, std::size_t{1} << 16}) {
        std::vector<AnsiCodec> codecs;
        CodePageVerdict verdict = JudgedIn("GBK", longGbk + longUtf8 + gbkPart, block, &codecs);
        ASSERT_EQ(verdict.parts.size(), 2u) << block;
        EXPECT_EQ(codecs[verdict.chosen].Name(), "GBK");
        EXPECT_EQ(verdict.parts[0].offset, longGbk.size());
        EXPECT_EQ(codecs[verdict.parts[0].candidate].Name(), "UTF-8");
        EXPECT_EQ(verdict.parts[1].offset, longGbk.size() + longUtf8.size());
        EXPECT_EQ(codecs[verdict.parts[1].candidate].Name(), "GBK");
        EXPECT_GT(verdict.margin, 1000);
    }
}

// Big5 under a GBK locale reads as rare characters in GBK, and is told.
TEST(CodePageJudge, TextInACodePageNotTriedIsUnlikely) {
    const std::string big5 = Record(In("Big5", "Title:國立臺灣大學電機工程學系的研究報告"));
    EXPECT_TRUE(JudgedIn("GBK", big5, 4096).unlikely);
    EXPECT_FALSE(JudgedIn("GBK", Record(In("GBK", "Title:基于深度学习的图像分割")), 4096).unlikely);
    EXPECT_FALSE(JudgedIn("GBK", Record("Authors:Müller, J.; Nguyễn; 5 μm"), 4096).unlikely);
}

}  // namespace
}  // namespace ruvuvov1
