#include "text/error.h"

#include <array>
#include <system_error>
#include <utility>

namespace ruvuvov1 {

namespace {

constexpr std::array<std::pair<ErrorCode, const char*>, 14> kMessages{{
    {ErrorCode::kNone,             "No error"},
    {ErrorCode::kNoFolder,         "No folder was given: name the folder that holds the EI exports."},
    {ErrorCode::kListFolder,       "Cannot list folder %1: %2"},
    {ErrorCode::kReadFile,         "Cannot read file %1: %2"},
    {ErrorCode::kWriteFile,        "Cannot write file %1: %2"},
    {ErrorCode::kRecordTooLarge,   "Cannot write file %1: record %2 (counted across all export files) would give "
                                   "its authors' names to its affiliations in more than 16777216 characters"},
    {ErrorCode::kNoRecords,        "No EI records were found in %1, so nothing was written. The program reads the "
                                   "records that EI exports as \"Detailed record\" in \"Plain text\" format, "
                                   "saved as .txt files in that folder."},
    {ErrorCode::kOutputInTheWay,   "Cannot write file %1: a file of that name is already there and was not written "
                                   "by this program, so it may be one of your exports. Nothing was written. Rename "
                                   "it (for example to EI-export.txt) and convert again."},
    {ErrorCode::kCreateWorkbook,   "Cannot create workbook %1: %2"},
    {ErrorCode::kSaveWorkbook,     "Cannot save workbook %1: %2"},
    {ErrorCode::kWorkbookRowLimit, "Cannot save workbook %1: record number %2 needs a row past the "
                                   "worksheet's limit of 1048576 rows"},
    {ErrorCode::kUnknownEncoding,  "Unknown encoding %1: %2"},
    {ErrorCode::kStopped,          "The conversion in %1 stopped: %2"},
    {ErrorCode::kCancelled,        "The conversion in %1 was cancelled. Nothing was written."},
}};

}  // namespace

std::string Message(const Error& error) {
    std::string pattern = "Unknown error %1: %2";
    for (const auto& [code, text] : kMessages)
        if (code == error.code) pattern = text;
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            out += pattern[i + 1] == '1' ? error.subject : error.detail;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string SystemReason(int errorNumber) { return std::generic_category().message(errorNumber); }

}  // namespace ruvuvov1
