// Helpers shared by the core tests: a scratch folder, and UTF-8 spellings of text.
#pragma once

#include "ei/reading_notes.h"

#include "text/ansi_codec.h"
#include "text/primitives.h"

#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ruvuvov1 {
// A note as a failed check shows it.
inline void PrintTo(const CodePageNote& note, std::ostream* out) {
    static const char* const kKinds[] = {"other", "close", "mixed", "unlikely"};
    *out << "{" << note.file.filename().string() << " " << kKinds[static_cast<int>(note.kind)] << " " << note.codePage
         << (note.other.empty() ? "" : " / " + note.other) << "}";
}
}  // namespace ruvuvov1

namespace ruvuvov1::testing {

// A fresh folder under the system's temporary folder, removed with its content.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // The names in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path path_;
};

inline Text T(std::string_view utf8) { return AnsiCodec::DecodeUtf8(utf8); }
inline std::string S(TextView text) { return AnsiCodec::EncodeUtf8(text); }

// The CR LF lines of a text, each in UTF-8 (a last line break is optional).
std::vector<std::string> Utf8Lines(TextView text);

// Lines joined by CR LF, each ended by it, as EI writes its exports.
std::string CrLfLines(std::initializer_list<std::string> lines);
// The lines of a CR LF text (the last line needs no line break).
std::vector<std::string> SplitCrLf(const std::string& text);

AnsiCodec Utf8Codec();

// The lines that begin with `tag`.
std::vector<std::string> Tagged(const std::vector<std::string>& lines, const std::string& tag);
// The same of a CR LF text's lines.
std::vector<std::string> Tagged(const std::string& text, const std::string& tag);

// Copies every file of `from` into `to` as «export-1.txt», «export-2.txt», …
void CopyFolder(const std::filesystem::path& from, const TestFolder& to);

// The steps at which a run killed outright can have stopped, and what it
// leaves: its scratch folder; with the new output half written in it; with
// the workbook library's files beside it; with the output whole, just
// before it was to replace the earlier one.
enum class RunStep { kScratchFolderMade, kTemporaryWritten, kLibraryFilesMade, kBeforeTheRename };
// Leaves in `folder` what a run for `target` killed at `step` leaves: the
// run is made by a child process that ends there, without a clean-up.
void LeaveAKilledRun(const std::filesystem::path& folder, const std::string& target, RunStep step);
// The run itself, in the process that is to end at `step` (the child).
[[noreturn]] void RunUntilKilled(const std::filesystem::path& folder, const std::string& target, RunStep step);

// The text files the Windows zip holds beside the programs, where users put
// their exports: the instructions (from the source tree) and the licence notes.
void WriteProgramTextFiles(const TestFolder& folder);

// The records of the export files in `folder`, in file-name order, as
// labelled lines ("Label", value without its trailing spaces), found by the
// export's plain form rather than by the record reader: a record starts at
// "Accession number:". For checks that an output holds every value.
struct ExportedRecord {
    std::string accessionNumber;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string ValueOf(const std::string& label) const;
};
std::vector<ExportedRecord> ExportedRecords(const std::filesystem::path& folder);

// The form of a path that the system takes at any length: on Windows the
// "\\?\" form, which lifts the 260-character limit of the C library's calls.
std::filesystem::path LongPathForm(const std::filesystem::path& path);

}  // namespace ruvuvov1::testing
