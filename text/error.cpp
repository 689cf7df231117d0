#include "text/error.h"

#include <array>
#include <system_error>
#include <utility>

namespace ruvuvov1 {

namespace {

constexpr std::array<std::pair<ErrorCode, const char*>, 12> kMessages{{
    {ErrorCode::kNone,             "No error"},
    {ErrorCode::kListFolder,       "Cannot list folder %1: %2"},
    {ErrorCode::kReadFile,         "Cannot read file %1: %2"},
    {ErrorCode::kWriteFile,        "Cannot write file %1: %2"},
    {ErrorCode::kRecordLimit,      "Cannot write file %1: the exports hold records up to number %2, "
                                   "past the limit of 500000 (at most 499999 records, numbered from 2)"},
    {ErrorCode::kLineLimit,        "Cannot write file %1: the records need %2 lines, past the limit of 500000 lines"},
    {ErrorCode::kRecordTooLarge,   "Cannot write file %1: record %2 (counted across all export files) would give "
                                   "its authors' names to its affiliations in more than 16777216 characters"},
    {ErrorCode::kCreateWorkbook,   "Cannot create workbook %1: %2"},
    {ErrorCode::kSaveWorkbook,     "Cannot save workbook %1: %2"},
    {ErrorCode::kWorkbookRowLimit, "Cannot save workbook %1: record number %2 needs a row past the "
                                   "worksheet's limit of 1048576 rows"},
    {ErrorCode::kUnknownEncoding,  "Unknown encoding %1: %2"},
    {ErrorCode::kStopped,          "The conversion in %1 stopped: %2"},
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
