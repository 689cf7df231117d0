// ruvuvov1-convert: the window's two conversions, for scripts and benchmarks.
#include "app/console.h"
#include "excel/excel_export.h"
#include "text/ansi_codec.h"
#include "text/files.h"
#include "text/language.h"
#include "text/path_text.h"
#include "wos/wos_export.h"

#include <clocale>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace ruvuvov1;

namespace {

constexpr Bilingual kUsage{
    "Usage: ruvuvov1-convert wos|xlsx [--encoding NAME] [--] [FOLDER]\n"
    "\n"
    "Converts every EI export (*.txt) in FOLDER (default: the current folder):\n"
    "  wos   writes EI.txt, Web of Science field-tagged text\n"
    "  xlsx  writes EI.xlsx, one row per record under a header row\n"
    "\n"
    "  --encoding NAME  the code page of the exports and of EI.txt, such as GBK,\n"
    "                   UTF-8 or windows-1252 (default: the locale's; UTF-8 where\n"
    "                   the locale is plain ASCII). A file that begins with a\n"
    "                   UTF-8 or UTF-16 byte-order mark is read in that form.\n"
    "  --               ends the options, so that FOLDER may begin with \"-\".\n"
    "  --help           shows this text.\n"
    "\n"
    "On success the end message goes to standard output and the exit status is 0.\n"
    "On failure the error goes to standard error, no file is written or changed,\n"
    "and the exit status is 1. A wrong call shows this text and exits with 2.\n",
    "用法：ruvuvov1-convert wos|xlsx [--encoding 编码] [--] [文件夹]\n"
    "\n"
    "转换文件夹（默认为当前文件夹）中的全部EI导出文件（*.txt）：\n"
    "  wos   写出 EI.txt，WOS格式的文本文件\n"
    "  xlsx  写出 EI.xlsx，每条记录一行，第一行为字段名\n"
    "\n"
    "  --encoding 编码  导出文件和 EI.txt 的编码，例如 GBK、UTF-8 或 windows-1252\n"
    "                   （默认为当前区域设置的编码；区域设置为纯ASCII时为UTF-8）。\n"
    "                   以UTF-8或UTF-16字节顺序标记开头的文件按该编码读取。\n"
    "  --               选项到此为止，之后的文件夹名可以以“-”开头。\n"
    "  --help           显示本说明。\n"
    "\n"
    "成功时完成信息写到标准输出，退出状态为0。失败时错误信息写到标准错误，\n"
    "不写出也不改动任何文件，退出状态为1。调用方式有误时显示本说明，退出状态为2。\n"};

// What was wrong with a call, in one line.
constexpr Bilingual kNoCommand{"no command given: wos or xlsx", "没有指定命令：wos 或 xlsx"};
constexpr Bilingual kUnknownCommand{"unknown command \"%1\": use wos or xlsx", "未知的命令“%1”：请用 wos 或 xlsx"};
constexpr Bilingual kUnknownOption{"unknown option \"%1\"", "未知的选项“%1”"};
constexpr Bilingual kNoEncodingName{"--encoding needs the name of a code page", "--encoding 后面需要编码名称"};
constexpr Bilingual kEncodingTwice{"--encoding is given twice", "--encoding 指定了两次"};
constexpr Bilingual kTooMany{"one folder only: \"%1\" is one too many", "只能指定一个文件夹：“%1”是多余的"};

struct Call {
    std::string command;
    std::optional<std::string> encoding;
    std::string folder = ".";  // UTF-8
    std::string wrong;  // what was wrong, for a wrong call
};

Call Parse(const std::vector<std::string>& args, Language language) {
    Call call;
    bool haveFolder = false, options = true;
    auto wrong = [&](const Bilingual& what, const std::string& about = {}) {
        if (call.wrong.empty()) call.wrong = Fill(what.In(language), about, {});
    };
    for (std::size_t i = 0; i < args.size() && call.wrong.empty(); ++i) {
        const std::string& arg = args[i];
        std::optional<std::string> encoding;
        if (options && arg == "--") {
            options = false;
            continue;
        }
        if (options && arg == "--encoding") {
            if (i + 1 >= args.size()) wrong(kNoEncodingName);
            else encoding = args[++i];
        } else if (options && arg.rfind("--encoding=", 0) == 0) {
            encoding = arg.substr(std::string_view("--encoding=").size());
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
        if (encoding) {
            if (call.encoding) wrong(kEncodingTwice);
            call.encoding = encoding;
        }
    }
    if (call.command.empty()) wrong(kNoCommand);
    return call;
}

}  // namespace

int main(int argc, char** argv) {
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
    }
    Call call = Parse(args, language);
    if (!call.wrong.empty()) {
        Console::Print(Console::Stream::kError, "ruvuvov1-convert: " + call.wrong + "\n\n" + kUsage.In(language));
        return 2;
    }

    std::optional<AnsiCodec> codec;
    if (call.encoding) {
        Error error;
        codec = AnsiCodec::Named(*call.encoding, error);
        if (!codec) {
            Console::Print(Console::Stream::kError, "ruvuvov1-convert: " + Message(error, language) + "\n");
            return 2;
        }
    } else {
        codec = AnsiCodec::ForSystem();
    }

    CommandMessages messages;
    messages.language = language;
    messages.finished = [](const std::string& text) { Console::Print(Console::Stream::kOutput, text + "\n"); };
    messages.failed = [](const std::string& text) { Console::Print(Console::Stream::kError, text + "\n"); };
    std::filesystem::path folder = PathFromText(call.folder);
    bool written = call.command == "wos" ? WosExport::Run(folder, *codec, messages)
                                         : ExcelExport::Run(folder, *codec, messages);
    return written ? 0 : 1;
}
