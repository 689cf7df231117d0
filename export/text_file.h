// EI.txt as the text export writes it: made in the run's scratch folder at
// the first write, so that a folder that cannot be read is reported as
// such; its lines encoded in the output's code page as they come; nothing
// written after a failure; put in place of the earlier file at the commit.
#pragma once

#include "platform/files.h"
#include "text/ansi_codec.h"
#include "text/error.h"
#include "text/primitives.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

namespace ruvuvov1::WosExport {

// An "EI.txt" that this program did not write may be an export the user
// named so: it is read, never replaced.
Error CheckOutputIsOurs(const Folder& folder);

class TextFile {
public:
    TextFile(const AnsiCodec& codec, const Folder& folder);

    // Encodes the lines of `text`, writes them and leaves `text` empty.
    void WriteLines(Text& text);
    // Writes bytes already encoded.
    void Write(std::string_view bytes);
    // Characters the code page could not hold as they are: those of lines
    // encoded elsewhere are added.
    void AddInexact(long long characters) { inexact_ += characters; }
    long long Inexact() const { return inexact_; }

    void Fail(const Error& error);
    // The first failure; Failed() may be asked on any thread.
    const Error& Failure() const { return error_; }
    bool Failed() const { return failed_; }
    // The file's path, for errors about it.
    std::filesystem::path Path() const;

    // Synced, then renamed over the earlier file, which is checked once more
    // to be ours: a user's export saved as EI.txt while the run went on is kept too.
    Error Commit();

private:
    const Folder& folder_;
    ScratchFolder runFolder_;  // before the file, which lies in it
    ReplacementFile file_;
    AnsiCodec::Encoder encoder_;
    std::string bytes_;  // used again as it is, never filled first
    long long inexact_ = 0;
    Error error_;
    std::atomic<bool> failed_ = false;
};

}  // namespace ruvuvov1::WosExport
