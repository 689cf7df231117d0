// ruvuvov1-convert: the window's two conversions, for scripts and benchmarks.
#include "excel/excel_export.h"
#include "text/ansi_codec.h"
#include "text/files.h"
#include "wos/wos_export.h"

#include <clocale>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

using namespace ruvuvov1;

namespace {

constexpr const char* kUsage =
    "Usage: ruvuvov1-convert wos|xlsx [--encoding NAME] [FOLDER]\n"
    "\n"
    "Converts every EI export (*.txt) in FOLDER (default: the current folder):\n"
    "  wos   writes EI.txt, Web of Science field-tagged text\n"
    "  xlsx  writes EI.xlsx, one row per record under a header row\n"
    "\n"
    "  --encoding NAME  the code page of the exports and of EI.txt, such as GBK,\n"
    "                   UTF-8 or windows-1252 (default: the locale's; UTF-8 where\n"
    "                   the locale is plain ASCII). A file that begins with a UTF-8\n"
    "                   byte-order mark is read as UTF-8 whatever this says.\n"
    "  --help           shows this text.\n"
    "\n"
    "On success the end message goes to standard output and the exit status is 0.\n"
    "On failure the error goes to standard error, no file is written or changed,\n"
    "and the exit status is 1. A wrong call shows this text and exits with 2.\n";

struct Call {
    std::string command;
    std::optional<std::string> encoding;
    std::string folder = ".";
};

int Usage() {
    std::cerr << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    RemoveTemporaryFilesOnSignals();
    Call call;
    bool haveFolder = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--encoding") {
            if (i + 1 >= argc) return Usage();
            call.encoding = argv[++i];
        } else if (arg.rfind("--encoding=", 0) == 0) {
            call.encoding = arg.substr(std::strlen("--encoding="));
        } else if (arg.rfind("-", 0) == 0 && arg != "-") {
            return Usage();
        } else if (call.command.empty()) {
            call.command = arg;
        } else if (!haveFolder) {
            call.folder = arg;
            haveFolder = true;
        } else {
            return Usage();
        }
    }
    if (call.command != "wos" && call.command != "xlsx") return Usage();

    std::optional<AnsiCodec> codec;
    if (call.encoding) {
        Error error;
        codec = AnsiCodec::Named(*call.encoding, error);
        if (!codec) {
            std::cerr << Message(error) << "\n";
            return 2;
        }
    } else {
        codec = AnsiCodec::ForSystem();
    }

    CommandMessages messages;
    messages.finished = [](const std::string& text) { std::cout << text << "\n"; };
    messages.failed = [](const std::string& text) { std::cerr << text << "\n"; };
    bool written = call.command == "wos" ? WosExport::Run(call.folder, *codec, messages)
                                         : ExcelExport::Run(call.folder, *codec, messages);
    return written ? 0 : 1;
}
