// The one error type of the core, with one table of messages.
#pragma once

#include <string>

namespace ruvuvov1 {

enum class ErrorCode {
    kNone,
    kNoFolder,
    kListFolder,
    kReadFile,
    kWriteFile,
    kRecordTooLarge,
    kNoRecords,
    kOutputInTheWay,
    kCreateWorkbook,
    kSaveWorkbook,
    kWorkbookRowLimit,
    kUnknownEncoding,
    kStopped,
    kCancelled,
};

struct Error {
    ErrorCode code = ErrorCode::kNone;
    std::string subject;  // the file, folder or name the error is about
    std::string detail;   // the system's reason, or the count that was reached

    explicit operator bool() const { return code != ErrorCode::kNone; }
};

// The user's message for an error: its template with %1 = subject, %2 = detail.
std::string Message(const Error& error);

// The system's reason for an errno value.
std::string SystemReason(int errorNumber);

}  // namespace ruvuvov1
