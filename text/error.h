// The one error type of the core, with one table of messages in both of the
// user's languages.
#pragma once

#include "text/language.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ruvuvov1 {

enum class ErrorCode {
    kNone,
    kNoFolder,
    kListFolder,
    kReadFile,
    kNotAFile,
    kWriteFile,
    kRecordTooLarge,
    kNoRecords,
    kOutputInTheWay,
    kCreateWorkbook,
    kSaveWorkbook,
    kIncompleteWorkbook,
    kWorkbookRowLimit,
    kUnknownEncoding,
    kOutputEncodingNotAscii,
    kStopped,
    kOutOfMemory,
    kCancelled,
    kFileInUse,
    kNotConfirmed,
    kNoRecordsUnreadable,
    kNotAnExport,
    kWosFileSkipped,
    kMoreFiles,
    kAllInWosFiles,
};

struct Error {
    Error() = default;
    Error(ErrorCode c, std::string s = {}, std::string d = {}) : code(c), subject(std::move(s)), detail(std::move(d)) {}

    ErrorCode code = ErrorCode::kNone;
    std::string subject;   // the file, folder or name the error is about
    std::string detail;    // a count or a description, where no system error says why
    int systemError = 0;   // the errno value that says why, if any
    std::vector<Error> causes;  // errors that led to this one, each told on a line of its own

    explicit operator bool() const { return code != ErrorCode::kNone; }
};

// An error whose reason is the system's: `errorNumber` is an errno value.
Error SystemError(ErrorCode code, std::string subject, int errorNumber);

// The user's message for an error: its template with %1 = subject, %2 = the
// detail or the system's reason.
std::string Message(const Error& error, Language language = Language::kEnglish);

// `pattern` with %1 = first and %2 = second.
std::string Fill(std::string_view pattern, const std::string& first, const std::string& second);
// `pattern` with %1, %2, … %9 = the values in order.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values);

// The system's reason for an errno value.
std::string SystemReason(int errorNumber, Language language = Language::kEnglish);

}  // namespace ruvuvov1
