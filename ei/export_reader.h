// The record reader: finds the EI export files of a folder, cuts them into
// lines, and hands every recognised field value to a sink.
#pragma once

#include "text/ansi_codec.h"
#include "text/error.h"
#include "text/primitives.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace ruvuvov1 {

// Receives (recordOrdinal, field index 1..35, value). The value is a view
// that lives only for the call.
using RecordSink = std::function<void(long long recordOrdinal, int fieldIndex, TextView value)>;

namespace EiExportReader {

// The running state of one export, carried from file to file.
struct State {
    long long recordOrdinal = 1;  // the n-th record has ordinal n + 1
    int fieldCursor = 1;          // first label still to be tried
};

enum class OnUnreadableFile { kStop, kSkip };

struct Outcome {
    long long lastOrdinal = 1;
    std::vector<Error> skippedFiles;  // with kSkip: the files that could not be read
    Error failure;                    // listing the folder failed, or a file with kStop
};

// The regular files of `folder` (also through links) whose names end in
// ".txt" in any case, in name order ignoring case, then exact.
std::vector<std::filesystem::path> ListExportFiles(const std::filesystem::path& folder, Error& error);

// One file's bytes to text: a leading UTF-8 byte-order mark means UTF-8.
Text DecodeExportFile(std::string_view bytes, const AnsiCodec& codec);
void DecodeExportFileInto(std::string_view bytes, const AnsiCodec& codec, Text& out);

// Cuts decoded text into lines and hands its fields to the sink.
void ReadText(TextView text, State& state, const RecordSink& sink);

Outcome Read(const std::filesystem::path& folder, const AnsiCodec& codec, const RecordSink& sink,
             OnUnreadableFile onUnreadable);

}  // namespace EiExportReader
}  // namespace ruvuvov1
