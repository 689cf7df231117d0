#include "export/text_export.h"

#include "ei/entities.h"
#include "ei/export_reader.h"
#include "export/workbook_export.h"
#include "platform/path_text.h"
#include "real_exports.h"
#include "ruvuvov1_release.h"
#include "test_folder.h"
#include "wos_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>

namespace ruvuvov1 {
namespace {

using testing::CrLfLines;
using testing::S;
using testing::SplitCrLf;
using testing::T;
using testing::Tagged;
using testing::TestFolder;
using testing::CopyFolder;
using Lines = std::vector<std::string>;

#ifndef _WIN32  // the command line's tests run a POSIX shell; the Windows tests run the tool under Wine
// The command-line tool: its output streams and exit status.
struct ToolRun {
    int status;
    std::string out, err;
};

// `arguments` after the tool, or with `prefixTool` false the whole command line.
ToolRun RunTool(const std::string& arguments, bool prefixTool = true) {
    TestFolder capture;
    std::string out = (capture.Path() / "out").string(), err = (capture.Path() / "err").string();
    std::string command = prefixTool ? std::string(RUVUVOV1_CONVERT) + " " + arguments : arguments;
    int status = std::system((command + " >" + out + " 2>" + err).c_str());
    return {WEXITSTATUS(status), capture.Read("out"), capture.Read("err")};
}

TEST(ConvertTool, ReportsByStreamAndExitStatus) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One"}));
    std::string dir = "'" + folder.Path().string() + "'";

    ToolRun ok = RunTool("wos --encoding UTF-8 " + dir);
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "转换完毕，文件所在位置：" + (folder.Path() / "EI.txt").string() + "\n\n1 record was converted.\n");
    EXPECT_EQ(ok.err, "");

    for (const char* command : {"wos", "xlsx"}) {  // the same message for both
        ToolRun failed = RunTool(std::string(command) + " --encoding UTF-8 /nonexistent/folder");
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.err, "Cannot list folder /nonexistent/folder: No such file or directory\n");
        ToolRun empty = RunTool(std::string(command) + " ''");
        EXPECT_EQ(empty.status, 1);
        EXPECT_EQ(empty.err, "No folder was given: name the folder that holds the EI exports.\n");
    }

    ToolRun help = RunTool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: ruvuvov1-convert wos|xlsx [--encoding NAME] [--output-encoding NAME] [--all-records] [--] [FOLDER]\n", 0),
              0u);
    ToolRun version = RunTool("--version");  // what the manual page is made from, with the usage
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "ruvuvov1-convert " RUVUVOV1_VERSION "\n");
}

TEST(ConvertTool, AWrongCallSaysWhatWasWrongBeforeTheUsage) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "no command given: wos or xlsx"},
        {"pdf", "unknown command \"pdf\": use wos or xlsx"},
        {"wos --encoding", "--encoding needs the name of a code page"},
        {"wos --encoding UTF-8 --encoding=GBK .", "--encoding is given twice"},
        {"wos --bogus", "unknown option \"--bogus\""},
        {"wos a b", "one folder only: \"b\" is one too many"},
        {"xlsx --all-records .", "--all-records decides what EI.txt holds, so it is for wos only"},
        {"wos --encoding nope .",
         "Unknown code page \"nope\". Names that work include GBK, GB18030, UTF-8, Big5, Shift_JIS and windows-1252."},
    };
    for (const auto& [arguments, what] : cases) {
        ToolRun usage = RunTool(arguments);
        EXPECT_EQ(usage.status, 2) << arguments;
        EXPECT_EQ(usage.out, "") << arguments;
        EXPECT_EQ(usage.err.substr(0, usage.err.find('\n')), std::string("ruvuvov1-convert: ") + what) << arguments;
    }
}

// Beside Web of Science files, EI.txt holds the papers they lack; --all-records keeps every record.
TEST(ConvertTool, AllRecordsKeepsThePapersOfTheWosFiles) {
    TestFolder folder;
    testing::WriteFolder(folder);
    for (const auto& [option, records] : {std::pair{"", 1u}, std::pair{"--all-records ", 3u}}) {
        ToolRun run = RunTool(std::string("wos --encoding UTF-8 ") + option + "'" + folder.Path().string() + "'");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Tagged(SplitCrLf(folder.Read("EI.txt")), "UT ").size(), records) << option;
    }
}

TEST(ConvertTool, AFolderMayBeginWithAHyphenAfterTheOptions) {
    TestFolder top;
    std::filesystem::create_directory(top.Path() / "-exports");
    std::ofstream(top.Path() / "-exports" / "a.txt", std::ios::binary) << CrLfLines({"<RECORD 1>", "Title:One"});
    ToolRun run = RunTool("cd '" + top.Path().string() + "' && " + RUVUVOV1_CONVERT + " wos --encoding UTF-8 -- -exports",
                          false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(top.Path() / "-exports" / "EI.txt"));
}

TEST(ConvertTool, TheExitStatusTellsTheTruthWhenTheEndMessageCannotBePrinted) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One"}));
    for (const char* output : {">&-", ">/dev/full", "| true"}) {
        std::filesystem::remove(folder.Path() / "EI.txt");
        std::string command = std::string("set -o pipefail; ") + RUVUVOV1_CONVERT + " wos --encoding UTF-8 '" +
                              folder.Path().string() + "' " + output;
        int status = std::system(("bash -c \"" + command + "\"").c_str());
        EXPECT_EQ(WEXITSTATUS(status), 0) << output;
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / "EI.txt")) << output;
    }
}

TEST(ConvertTool, SpeaksChineseInAChineseLocale) {
    ToolRun wrong = RunTool("LANG=zh_CN.UTF-8 LC_ALL= " + std::string(RUVUVOV1_CONVERT) + " pdf", false);
    EXPECT_EQ(wrong.err.substr(0, wrong.err.find('\n')), "ruvuvov1-convert: 未知的命令“pdf”：请用 wos 或 xlsx");
    EXPECT_NE(wrong.err.find("用法：ruvuvov1-convert"), std::string::npos);
    ToolRun missing = RunTool("LANG=zh_CN.UTF-8 LC_ALL= " + std::string(RUVUVOV1_CONVERT) + " wos /nonexistent/folder",
                              false);
    EXPECT_EQ(missing.err, "无法打开文件夹 /nonexistent/folder：文件或文件夹不存在\n");
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// bibutils' WOS reader (isi2xml) takes every record of the examples, and the first and last page of each that has them.
TEST(WosReaders, ReadEveryRecordOfTheExamples) {
    if (std::system("command -v isi2xml >/dev/null 2>&1") != 0) GTEST_SKIP() << "bibutils is not installed";
    TestFolder folder;
    for (const auto& example : std::filesystem::directory_iterator(RUVUVOV1_EXAMPLES))
        std::filesystem::copy_file(example.path(), folder.Path() / example.path().filename());
    ExportResult result = WosExport::Export(folder.Path(), testing::Utf8Codec());
    ASSERT_FALSE(result.error) << Message(result.error);
    ToolRun read = RunTool("isi2xml '" + result.written.string() + "'", false);
    ASSERT_EQ(read.status, 0) << read.err;
    auto records = static_cast<std::size_t>(result.records);
    EXPECT_EQ(Count(read.out, "<mods ID="), records);
    EXPECT_EQ(Count(read.out, "<identifier type=\"isi\">WOS:"), records);
    std::ifstream written(result.written, std::ios::binary);
    std::size_t pageRanges = Count(std::string(std::istreambuf_iterator<char>(written), {}), "\r\nBP ");
    EXPECT_GT(pageRanges, 0u);
    EXPECT_EQ(Count(read.out, "<start>"), pageRanges);
    EXPECT_EQ(Count(read.out, "<end>"), pageRanges);
}

// On a Chinese system (GBK): exports are read in GBK, EI.txt is written in
// UTF-8 with a byte-order mark as everywhere, and messages come in GBK.
TEST(ConvertTool, ReadsInTheLocalesCodePageAndWritesUtf8) {
    TestFolder locales, folder, examples, plain;
    std::string made = "localedef -i zh_CN -f GBK '" + (locales.Path() / "zh_CN.GBK").string() + "' >/dev/null 2>&1";
    if (std::system(made.c_str()) != 0) GTEST_SKIP() << "cannot make a GBK locale here";
    const std::string gbkLocale = "LOCPATH='" + locales.Path().string() + "' LC_ALL=zh_CN.GBK ";
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:\xD6\xD0\xCE\xC4"}));  // 中文 in GBK
    ToolRun run = RunTool(gbkLocale + RUVUVOV1_CONVERT + " wos '" + folder.Path().string() + "'", false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Tagged(SplitCrLf(folder.Read("EI.txt")), "TI"), Lines{"TI 中文"});

    // The examples give the same bytes as in the C locale, which Python reads as UTF-8, every name whole.
    CopyFolder(RUVUVOV1_EXAMPLES, examples);
    CopyFolder(RUVUVOV1_EXAMPLES, plain);
    ASSERT_EQ(RunTool(gbkLocale + RUVUVOV1_CONVERT + " wos '" + examples.Path().string() + "'", false).status, 0);
    ASSERT_EQ(RunTool("LC_ALL=C " + std::string(RUVUVOV1_CONVERT) + " wos '" + plain.Path().string() + "'", false).status, 0);
    std::string text = examples.Read("EI.txt");
    EXPECT_TRUE(text == plain.Read("EI.txt"));
    ToolRun python = RunTool(gbkLocale + "python3 -c 'import sys; sys.stdout.buffer.write(open(sys.argv[1], "
                             "encoding=\"utf-8-sig\", newline=\"\").read().encode())' '" +
                             (examples.Path() / "EI.txt").string() + "'", false);
    ASSERT_EQ(python.status, 0) << python.err;
    EXPECT_EQ("\xEF\xBB\xBF" + python.out, text);
    for (std::string name : {"Nguyễn, Văn Thịnh", "Öztürk, Şebnem", "Bjørnstad, Åse", "Straßer, Jürgen",
                             "Guðmundsdóttir, Sigrún", "Dvořák, Tomáš", "Yıldız, Ayşe"})
        EXPECT_TRUE(python.out.find("\r\nAU " + name + "\r\n") != std::string::npos ||
                    python.out.find("\r\n   " + name + "\r\n") != std::string::npos)
            << name;

    // Its messages come in the terminal's code page.
    ToolRun missing = RunTool(gbkLocale + RUVUVOV1_CONVERT + " wos /nonexistent/folder", false);
    Error error;
    EXPECT_EQ(missing.err, AnsiCodec::Named("GBK", error)->Encode(T("无法打开文件夹 /nonexistent/folder：文件或文件夹不存在\n")));
}

// --encoding names the exports' code page, --output-encoding EI.txt's.
TEST(ConvertTool, TheTwoEncodingOptions) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:\xC2\xA7 \xAC\xE3\xA8\x73 &Ouml;zsu"}));  // 禮 研究 in Big5
    ToolRun big5 = RunTool("wos --encoding Big5 '" + folder.Path().string() + "'");
    ASSERT_EQ(big5.status, 0) << big5.err;
    EXPECT_EQ(Tagged(SplitCrLf(folder.Read("EI.txt")), "TI"), Lines{"TI 禮 研究 Özsu"});
    ToolRun gbk = RunTool("wos --encoding=Big5 --output-encoding GBK '" + folder.Path().string() + "'");
    ASSERT_EQ(gbk.status, 0) << gbk.err;
    Error error;
    EXPECT_EQ(Tagged(SplitCrLf(folder.Read("EI.txt")), "TI"), Lines{AnsiCodec::Named("GBK", error)->Encode(T("TI 禮 研究 Ozsu"))});
    EXPECT_NE(gbk.out.find("1 character could not be written exactly in GBK"), std::string::npos) << gbk.out;

    const std::pair<const char*, const char*> wrong[] = {
        {"wos --output-encoding UTF-16LE .",
         "EI.txt cannot be written in UTF-16LE: WOS readers take only code pages that keep ASCII as it is, such as "
         "UTF-8 (the default), GBK, GB18030, Big5 or windows-1252."},
        {"wos --output-encoding nope .",
         "Unknown code page \"nope\". Names that work include GBK, GB18030, UTF-8, Big5, Shift_JIS and windows-1252."},
        {"wos --output-encoding", "--output-encoding needs the name of a code page"},
        {"wos --output-encoding GBK --output-encoding=GBK .", "--output-encoding is given twice"},
        {"xlsx --output-encoding GBK .", "--output-encoding names the code page of EI.txt, so it is for wos only"},
    };
    for (const auto& [arguments, what] : wrong) {
        ToolRun usage = RunTool(arguments);
        EXPECT_EQ(usage.status, 2) << arguments;
        EXPECT_EQ(usage.err.substr(0, usage.err.find('\n')), std::string("ruvuvov1-convert: ") + what) << arguments;
    }
}

#endif

}  // namespace
}  // namespace ruvuvov1
