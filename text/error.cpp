#include "text/error.h"

#include <array>
#include <cerrno>
#include <system_error>
#include <utility>

namespace ruvuvov1 {

namespace {

// One row of the message table. In the patterns %1 stands for the error's subject, such as a path,
// and %2 for the reason; a pattern may leave out either, and the value is then dropped.
struct Entry {
    ErrorCode code;
    Bilingual text;
};

constexpr std::array<Entry, 25> kMessages{{
    {ErrorCode::kNone, {"No error", "没有错误"}},
    {ErrorCode::kNoFolder,
     {"No folder was given: name the folder that holds the EI exports.",
      "没有指定文件夹。请指定存放EI导出文件的文件夹。"}},
    {ErrorCode::kListFolder, {"Cannot list folder %1: %2", "无法打开文件夹 %1：%2"}},
    {ErrorCode::kReadFile, {"Cannot read file %1: %2", "无法读取文件 %1：%2"}},
    {ErrorCode::kNotAFile, {"Cannot read file %1: it is not a regular file", "无法读取 %1：它不是普通文件"}},
    {ErrorCode::kWriteFile, {"Cannot write file %1: %2", "无法写入文件 %1：%2"}},
    {ErrorCode::kRecordTooLarge,
     {"Cannot write file %1: record %2 (counted across all export files) would give its authors' names to its "
      "affiliations in more than 16777216 characters",
      "无法写出文件 %1：第 %2 条记录（所有导出文件连续计数）的作者和机构太多，对应后超过16777216个字符。请检查这条记录。"}},
    {ErrorCode::kNoRecords,
     {"No EI records were found in %1, so nothing was written. The program reads the records that EI exports as "
      "\"Detailed record\" in \"Plain text\" format, saved as .txt files in that folder.",
      "在 %1 中没有找到EI记录，没有写出任何文件。请在EI中按“Detailed record”和“Plain text”格式导出检索结果，"
      "并把导出的.txt文件放在这个文件夹中。"}},
    {ErrorCode::kOutputInTheWay,
     {"Cannot write file %1: a file of that name is already there and was not written by this program, so it may "
      "be one of your exports. Nothing was written. Rename it (for example to EI-export.txt) and convert again.",
      "%1 已经存在，但不是本程序生成的，可能是您的导出文件，所以没有覆盖它，也没有写出任何文件。"
      "请把它改名（例如改为EI-export.txt）后重新转换。"}},
    {ErrorCode::kCreateWorkbook, {"Cannot create workbook %1: %2", "无法创建Excel文件 %1：%2"}},
    {ErrorCode::kSaveWorkbook, {"Cannot save workbook %1: %2", "无法保存Excel文件 %1：%2"}},
    {ErrorCode::kIncompleteWorkbook,
     {"Cannot save workbook %1: the saved file is incomplete (%2); the disk may be full",
      "无法保存Excel文件 %1：保存后的文件不完整（%2），可能是磁盘满了。请腾出磁盘空间后重新转换。"}},
    {ErrorCode::kWorkbookRowLimit,
     {"Cannot save workbook %1: record number %2 needs a row past the worksheet's limit of 1048576 rows",
      "无法保存Excel文件 %1：第 %2 条记录超出了Excel工作表1048576行的上限。请把导出文件分到几个文件夹中分别转换。"}},
    {ErrorCode::kUnknownEncoding,
     {"Unknown code page \"%1\". Names that work include GBK, GB18030, UTF-8, Big5, Shift_JIS and windows-1252.",
      "不认识编码“%1”。可以使用的编码名称有 GBK、GB18030、UTF-8、Big5、Shift_JIS、windows-1252 等。"}},
    {ErrorCode::kOutputEncodingNotAscii,
     {"EI.txt cannot be written in %1: WOS readers take only code pages that keep ASCII as it is, such as UTF-8 (the "
      "default), GBK, GB18030, Big5 or windows-1252.",
      "EI.txt 不能用 %1 编码写出：WOS格式的读取程序只认与ASCII兼容的编码，例如 UTF-8（默认）、GBK、GB18030、Big5 或 "
      "windows-1252。"}},
    {ErrorCode::kStopped, {"The conversion in %1 stopped: %2", "%1 中的转换中途停止了：%2"}},
    {ErrorCode::kOutOfMemory,
     {"The conversion in %1 stopped: there is not enough memory", "%1 中的转换因内存不足而停止。请关闭其他程序后重试，或把导出文件分成几批转换。"}},
    {ErrorCode::kCancelled,
     {"The conversion in %1 was cancelled. Nothing was written.", "已取消 %1 中的转换，没有写出任何文件。"}},
    {ErrorCode::kFileInUse,
     {"%1 is open in another program (Excel, for example): close it and convert again.",
      "%1 正被其他程序（例如Excel）打开，请关闭后重新转换。"}},
    {ErrorCode::kNotConfirmed,
     {"%1 was written and has taken the place of the earlier file, but the system did not confirm that it is safely "
      "on disk: %2",
      "%1 已经写出并替换了原来的文件，但系统没有确认它已保存到磁盘（%2）。建议重新转换一次。"}},
    {ErrorCode::kNoRecordsUnreadable,
     {"No EI records were found in %1, so nothing was written. These files could not be read:",
      "在 %1 中没有找到EI记录，没有写出任何文件。以下文件无法读取，这可能就是原因："}},
    {ErrorCode::kNotAnExport, {"%1: not an EI export, skipped", "%1：不是EI导出文件，已略过"}},
    {ErrorCode::kWosFileSkipped,
     {"%1: a Web of Science file, not an EI export, skipped", "%1：是Web of Science格式的文件，不是EI导出文件，已略过"}},
    {ErrorCode::kMoreFiles, {"and %2 more files", "以及另外 %2 个文件"}},
    {ErrorCode::kAllInWosFiles,
     {"All %2 EI records in %1 are papers of the Web of Science files there, so EI.txt would hold none and was not "
      "written: those files hold every paper already.",
      "%1 中的全部 %2 条EI记录都与那里的Web of Science文件中的论文相同，EI.txt中将没有任何记录，所以没有写出。"
      "这些论文在Web of Science文件中都已经有了。"}},
}};

// The reasons a user meets most, in Chinese; others come as the system words them.
struct Reason {
    // An errno value, compared as it is with the number kept in the error.
    int errorNumber;
    const char* chinese;
};
// Here too the size must match the rows: a spare row would hold error number 0 and a null pointer,
// from which no std::string can be made.
constexpr std::array<Reason, 16> kChineseReasons{{
    {ENOENT, "文件或文件夹不存在"},
    {EACCES, "没有访问权限"},
    {EPERM, "系统不允许这样操作"},
    {ENOSPC, "磁盘空间不足"},
    {EISDIR, "这是一个文件夹"},
    {ENOTDIR, "不是文件夹"},
    {EIO, "磁盘或网络读写出错"},
    {EROFS, "磁盘是只读的"},
    {EEXIST, "文件已存在"},
    {ENAMETOOLONG, "文件名太长"},
    {ELOOP, "链接的层数太多"},
    {EMFILE, "同时打开的文件太多"},
    {ENOMEM, "内存不足"},
    {EINVAL, "参数无效"},
    {EBUSY, "设备或文件正忙"},
    {EFBIG, "文件太大"},
}};

}  // namespace

Error SystemError(ErrorCode code, std::string subject, int errorNumber) {
    Error error(code, std::move(subject));
    // A number other than 0 makes Message() word the reason from it and pass over the detail; with
    // 0 the detail is used.
    error.systemError = errorNumber;
    return error;
}

std::string SystemReason(int errorNumber, Language language) {
    if (language == Language::kChinese)
        for (const Reason& reason : kChineseReasons)
            if (reason.errorNumber == errorNumber) return reason.chinese;
    // Reached for languages other than Chinese and for numbers the table lacks, so a Chinese
    // message can end in a reason that is not Chinese. The generic category expects errno values,
    // not a platform's native error codes.
    return std::generic_category().message(errorNumber);
}

// Replaces %1 to %9 by the values in one pass over the pattern. Inserted text is not scanned
// again, so a file name that contains "%2" comes out unchanged. Only one digit is read: "%10" is
// the first value followed by "0".
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The index is unsigned on purpose: a character below '1' gives a negative difference that
        // wraps to a huge number and fails the range test, as too large a digit does. With two
        // values "%2" gives 1 and is replaced, while "%3" gives 2 and "%%" wraps, so their percent
        // sign is copied. A percent sign that ends the pattern gets values.size(), which fails as
        // well.
        std::size_t place = i + 1 < pattern.size() ? static_cast<std::size_t>(pattern[i + 1] - '1') : values.size();
        if (pattern[i] == '%' && place < values.size()) {
            out += *(values.begin() + place);
            // Steps over the digit; the loop's own increment steps over the percent sign.
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// The list holds views of the two strings, which outlive the call because the result is built
// before it returns.
std::string Fill(std::string_view pattern, const std::string& first, const std::string& second) {
    return Fill(pattern, {first, second});
}

// For kReadFile with subject "a.txt" and ENOENT, the Chinese result is "无法读取文件 a.txt：文件或文件夹不存在".
std::string Message(const Error& error, Language language) {
    // Stays in force when no row has the code, and is English whatever the language.
    std::string_view pattern = "Unknown error %1: %2";
    for (const Entry& entry : kMessages)
        if (entry.code == error.code) pattern = entry.text.In(language);
    std::string message =
        Fill(pattern, error.subject, error.systemError ? SystemReason(error.systemError, language) : error.detail);
    // Each cause starts a new line and brings its own causes along, so nested ones follow their
    // parent, depth first, without indentation.
    for (const Error& cause : error.causes) message.append("\n").append(Message(cause, language));
    return message;
}

}  // namespace ruvuvov1
