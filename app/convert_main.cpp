// ruvuvov1-convert: the window's two conversions, for scripts and benchmarks.
#include "export/text_export.h"
#include "export/workbook_export.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/path_text.h"
#include "platform/threads.h"
#include "ruvuvov1_release.h"
#include "text/ansi_codec.h"
#include "text/language.h"

#include <clocale>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace ruvuvov1;

namespace {

constexpr Bilingual kUsage{
    "Usage: ruvuvov1-convert wos|xlsx [--encoding NAME] [--output-encoding NAME] [--all-records] [--] [FOLDER]\n"
    "\n"
    "Converts every EI download in FOLDER (default: the current folder): Plain\n"
    "text (*.txt), CSV (*.csv), RIS (*.ris) and BibTeX (*.bib), each where its\n"
    "content has that download's shape:\n"
    "  wos   writes EI.txt, Web of Science field-tagged text, in UTF-8 with a\n"
    "        byte-order mark, as Web of Science writes its own files\n"
    "  xlsx  writes EI.xlsx, one row per record under a header row\n"
    "\n"
    "  --encoding NAME  the code page of the exports, such as GBK, Big5, UTF-8,\n"
    "                   UTF-16LE or windows-1252, for every file without a\n"
    "                   byte-order mark. Without it, a UTF-8 or UTF-16 mark\n"
    "                   decides, else each file's bytes decide among UTF-8,\n"
    "                   windows-1252 (the ISO-8859-1 that EI's downloads\n"
    "                   declare) and the locale's code page; the end message\n"
    "                   names a file where that was close.\n"
    "  --output-encoding NAME\n"
    "                   wos only: EI.txt in this code page instead, for a tool\n"
    "                   that reads nothing else; one that keeps ASCII as it is\n"
    "                   (GBK, windows-1252, …). A letter it lacks is written\n"
    "                   without its accents, anything else as \"?\", and counted.\n"
    "  --all-records    wos only: EI.txt holds every record, also those that are\n"
    "                   papers of the folder's Web of Science files (below).\n"
    "  --               ends the options, so that FOLDER may begin with \"-\".\n"
    "  --help           shows this text.\n"
    "  --version        shows the program's version.\n"
    "\n"
    "Web of Science files (WOS's own savedrecs.txt) in FOLDER are the reference\n"
    "for an analysis of both: each EI record that is one of their papers (the\n"
    "same DOI, or the same title, year, first author and first page or article\n"
    "number) is left out of EI.txt, so that EI.txt and those files, read\n"
    "together, count each paper once; the other records' authors, addresses\n"
    "and institutions are written as those files write them. The workbook keeps\n"
    "every record, with the paper's UT in its column \"WOS UT\". The end message\n"
    "says how many records were paired, and by which rule.\n"
    "\n"
    "On success the end message goes to standard output and the exit status is 0.\n"
    "On failure the error goes to standard error, no file is written or changed,\n"
    "and the exit status is 1. A wrong call shows this text and exits with 2.\n",
    "用法：ruvuvov1-convert wos|xlsx [--encoding 编码] [--output-encoding 编码] [--all-records] [--] [文件夹]\n"
    "\n"
    "转换文件夹（默认为当前文件夹）中的全部EI下载文件：Plain text（*.txt）、\n"
    "CSV（*.csv）、RIS（*.ris）和BibTeX（*.bib），按文件内容判断格式：\n"
    "  wos   写出 EI.txt，WOS格式的文本文件，与Web of Science自己的文件一样\n"
    "        采用带字节顺序标记（BOM）的UTF-8编码\n"
    "  xlsx  写出 EI.xlsx，每条记录一行，第一行为字段名\n"
    "\n"
    "  --encoding 编码  导出文件的编码，例如 GBK、Big5、UTF-8、UTF-16LE 或\n"
    "                   windows-1252，用于所有不带字节顺序标记的文件。不指定时，\n"
    "                   带UTF-8或UTF-16字节顺序标记的文件按该标记读取，其他文件\n"
    "                   根据其内容在UTF-8、windows-1252（EI下载文件声明的\n"
    "                   ISO-8859-1）和区域设置的编码之间判断；判断不够把握时，\n"
    "                   完成信息会指出该文件。\n"
    "  --output-encoding 编码\n"
    "                   仅用于 wos：改用该编码写出 EI.txt，供只认这种编码的\n"
    "                   工具使用；须与ASCII兼容（GBK、windows-1252等）。该编码没有的\n"
    "                   带重音字母写成不带重音的字母，其他字符写成“?”，并在完成提示中计数。\n"
    "  --all-records    仅用于 wos：EI.txt 保留全部记录，包括与文件夹中Web of Science\n"
    "                   文件里的论文相同的记录（见下文）。\n"
    "  --               选项到此为止，之后的文件夹名可以以“-”开头。\n"
    "  --help           显示本说明。\n"
    "  --version        显示程序的版本。\n"
    "\n"
    "文件夹中的Web of Science文件（WOS自己导出的 savedrecs.txt）作为合并分析的基准：\n"
    "与其中论文相同（DOI相同，或标题、年份、第一作者和起始页或文章编号都相同）的\n"
    "EI记录不写入 EI.txt，这样 EI.txt 与这些文件一起分析时每篇论文只计一次；其余\n"
    "记录的作者、地址和机构按这些文件的写法写出。Excel文件保留全部记录，并在\n"
    "“WOS UT”列给出对应论文的UT。完成信息会说明有多少条记录对应上、按哪条规则。\n"
    "\n"
    "成功时完成信息写到标准输出，退出状态为0。失败时错误信息写到标准错误，\n"
    "不写出也不改动任何文件，退出状态为1。调用方式有误时显示本说明，退出状态为2。\n"};

// What was wrong with a call, in one line.
constexpr Bilingual kNoCommand{"no command given: wos or xlsx", "没有指定命令：wos 或 xlsx"};
constexpr Bilingual kUnknownCommand{"unknown command \"%1\": use wos or xlsx", "未知的命令“%1”：请用 wos 或 xlsx"};
constexpr Bilingual kUnknownOption{"unknown option \"%1\"", "未知的选项“%1”"};
constexpr Bilingual kNoEncodingName{"%1 needs the name of a code page", "%1 后面需要编码名称"};
constexpr Bilingual kEncodingTwice{"%1 is given twice", "%1 指定了两次"};
constexpr Bilingual kOutputEncodingForText{"--output-encoding names the code page of EI.txt, so it is for wos only",
                                           "--output-encoding 指定的是 EI.txt 的编码，只能用于 wos"};
constexpr Bilingual kAllRecordsForText{"--all-records decides what EI.txt holds, so it is for wos only",
                                       "--all-records 决定 EI.txt 中有哪些记录，只能用于 wos"};
constexpr Bilingual kTooMany{"one folder only: \"%1\" is one too many", "只能指定一个文件夹：“%1”是多余的"};

struct Call {
    std::string command;
    std::optional<std::string> encoding, outputEncoding;
    bool allRecords = false;   // also the records that the folder's Web of Science files hold
    std::string folder = ".";  // UTF-8
    std::string wrong;  // what was wrong, for a wrong call
};

Call Parse(const std::vector<std::string>& args, Language language) {
    Call call;
    bool haveFolder = false, options = true;
    auto wrong = [&](const Bilingual& what, const std::string& about = {}) {
        if (call.wrong.empty()) call.wrong = Fill(what.In(language), about, {});
    };
    // "--name VALUE" or "--name=VALUE" into `value`, once; true when `arg` was that option.
    auto valueOption = [&](const std::string& name, std::size_t& i, std::optional<std::string>& value) {
        const std::string& arg = args[i];
        std::optional<std::string> given;
        if (arg == name) {
            if (i + 1 >= args.size()) wrong(kNoEncodingName, name);
            else given = args[++i];
        } else if (arg.rfind(name + "=", 0) == 0) {
            given = arg.substr(name.size() + 1);
        } else {
            return false;
        }
        if (given && value) wrong(kEncodingTwice, name);
        if (given) value = given;
        return true;
    };
    for (std::size_t i = 0; i < args.size() && call.wrong.empty(); ++i) {
        const std::string& arg = args[i];
        if (options && arg == "--") {
            options = false;
            continue;
        }
        if (options && (valueOption("--encoding", i, call.encoding) ||
                        valueOption("--output-encoding", i, call.outputEncoding))) {
            continue;
        } else if (options && arg == "--all-records") {
            call.allRecords = true;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            wrong(kUnknownOption, arg);
        } else if (call.command.empty()) {
            call.command = arg;
            if (arg != "wos" && arg != "xlsx") wrong(kUnknownCommand, arg);
        } else if (!haveFolder) {
            call.folder = arg;
            haveFolder = true;
        } else {
            wrong(kTooMany, arg);
        }
    }
    if (call.command.empty()) wrong(kNoCommand);
    if (call.command == "xlsx" && call.outputEncoding) wrong(kOutputEncodingForText);
    if (call.command == "xlsx" && call.allRecords) wrong(kAllRecordsForText);
    return call;
}

}  // namespace

int main(int argc, char** argv) {
    PrepareAllocatorForThreads();
    std::setlocale(LC_ALL, "");
    RemoveTemporaryFilesOnSignals();
    Console::Prepare();  // the exit status, not a signal, tells whether the file was written
    Language language = UserLanguage();

    std::vector<std::string> args = Console::Arguments(argc, argv);
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            Console::Print(Console::Stream::kOutput, kUsage.In(language));
            return 0;
        }
        if (arg == "--version") {
            Console::Print(Console::Stream::kOutput, "ruvuvov1-convert " RUVUVOV1_VERSION "\n");
            return 0;
        }
    }
    Call call = Parse(args, language);
    if (!call.wrong.empty()) {
        Console::Print(Console::Stream::kError, "ruvuvov1-convert: " + call.wrong + "\n\n" + kUsage.In(language));
        return 2;
    }

    auto refuse = [language](const Error& error) {
        Console::Print(Console::Stream::kError, "ruvuvov1-convert: " + Message(error, language) + "\n");
        return 2;
    };
    Error error;
    std::optional<AnsiCodec> codec = call.encoding ? AnsiCodec::Named(*call.encoding, error) : SystemCodePage();
    if (!codec) return refuse(error);
    std::optional<AnsiCodec> outputCodePage;
    if (call.outputEncoding) {
        if (!(outputCodePage = AnsiCodec::Named(*call.outputEncoding, error))) return refuse(error);
        if ((error = WosExport::CheckOutputCodePage(*outputCodePage))) return refuse(error);
    }

    CommandMessages messages;
    messages.language = language;
    messages.encodingOption = true;
    messages.finished = [](const std::string& text) { Console::Print(Console::Stream::kOutput, text + "\n"); };
    messages.failed = [](const std::string& text) { Console::Print(Console::Stream::kError, text + "\n"); };
    std::filesystem::path folder = PathFromText(call.folder);
    bool written = call.command == "wos" ? WosExport::Run(folder, *codec, messages, outputCodePage, call.allRecords)
                                         : ExcelExport::Run(folder, *codec, messages);
    return written ? 0 : 1;
}
