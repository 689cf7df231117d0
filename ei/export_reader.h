// The record reader: finds the EI export files of a folder, cuts them into
// lines, and hands every recognised field value to a sink.
#pragma once

#include "ei/field_table.h"
#include "text/ansi_codec.h"
#include "text/error.h"
#include "text/files.h"
#include "text/messages.h"
#include "text/primitives.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace ruvuvov1 {

// Receives (recordOrdinal, field index 1..35, value). The value is a view
// that lives only for the call.
using RecordSink = std::function<void(long long recordOrdinal, int fieldIndex, TextView value)>;

namespace EiExportReader {

// The text export's own file, which the reader leaves out: it holds no records.
inline constexpr const char* kTextOutputName = "EI.txt";
inline constexpr std::string_view kTextOutputFirstLine = "FN Thomson Reuters Web of Knowledge";
inline constexpr const char* kWorkbookOutputName = "EI.xlsx";
// Both outputs: either export tidies the temporary files that a killed run of either left.
inline constexpr std::array<std::string_view, 2> kOutputNames{kTextOutputName, kWorkbookOutputName};

// The running state of one export, carried from file to file.
struct State {
    long long recordOrdinal = 1;              // the n-th record has ordinal n + 1
    std::bitset<kFieldCount + 1> taken;       // the labels the current record has taken
};

enum class OnUnreadableFile { kStop, kSkip };

// How far the reading has come, for a progress display. The counts cover
// the export files only: not the program's own earlier output, nor a file
// that could not be read.
struct Progress {
    std::size_t filesDone = 0, files = 0;
    std::uint64_t bytesDone = 0, bytes = 0;  // of all the files
    long long records = 0;
    std::string file;      // the name of the file being read
    bool writing = false;  // every file is read; the output is being finished
};

struct Options {
    OnUnreadableFile onUnreadable = OnUnreadableFile::kStop;
    // Files are read, decoded and cut in blocks of this many bytes, so memory
    // follows the longest line, not the largest file. Tests make it small.
    std::size_t blockBytes = 1 << 20;
    // Called after every block read; returning false stops the reading.
    std::function<bool(const Progress&)> progress;
};

struct Outcome {
    long long lastOrdinal = 1;
    std::vector<Error> skippedFiles;     // with kSkip: the files that could not be read
    std::vector<CharacterCount> undecodable;  // characters that are not text in the file's code page
    Error failure;                       // listing the folder failed, a file with kStop, or stopped

    long long Records() const { return lastOrdinal - 1; }
};

// The regular files of `folder` (also through links) whose names end in
// ".txt" in any case, in name order ignoring case, then exact.
std::vector<FolderEntry> ListExportFiles(const Folder& folder, Error& error);

// True when the bytes begin the text export's own file (after a UTF-8
// byte-order mark, if any).
bool IsTextOutput(std::string_view firstBytes);

// Cuts a whole decoded text into lines and hands its fields to the sink.
void ReadText(TextView text, State& state, const RecordSink& sink);

// One file's bytes to text, with the code page its byte-order mark names, if any.
Text DecodeExportFile(std::string_view bytes, const AnsiCodec& codec);

Outcome Read(const Folder& folder, const AnsiCodec& codec, const RecordSink& sink, const Options& options = {});
// The same for the folder at `path`.
Outcome Read(const std::filesystem::path& path, const AnsiCodec& codec, const RecordSink& sink,
             const Options& options = {});

// Tells the watcher that the output is being finished; false when it asks to stop.
bool StillWanted(const Options& options, const Outcome& read);

}  // namespace EiExportReader
}  // namespace ruvuvov1
