// The record reader: finds the EI export files of a folder, decodes them,
// cuts them into lines, and hands every complete record to a sink.
#pragma once

#include "ei/export_files.h"
#include "ei/field_table.h"
#include "ei/reading_notes.h"
#include "ei/record.h"
#include "platform/files.h"
#include "text/ansi_codec.h"
#include "text/code_page_judge.h"
#include "text/error.h"
#include "text/primitives.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ruvuvov1 {

namespace EiExportReader {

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
    // kSkip leaves out a file that cannot be opened or whose first read
    // fails; a file that fails after its first byte stops the run either way.
    OnUnreadableFile onUnreadable = OnUnreadableFile::kStop;
    // Files are read, decoded and cut in blocks of this many bytes, so memory
    // follows the longest line, not the largest file. Tests make it small.
    std::size_t blockBytes = 1 << 18;
    // Beside other threads, a file of twice this size or more is read in
    // parts of about this many bytes, cut at record starts, at once.
    std::uint64_t partBytes = 1 << 19;
    // Called after every block read; returning false stops the reading.
    std::function<bool(const Progress&)> progress;
    // The threads that read the files, the calling one included; 0 for as
    // many as the machine has cores. The output is the same.
    unsigned threads = 0;
    // What a file without a mark is judged among, where the caller keeps
    // them from reading to reading (a tool that reads many files alone);
    // they must be the locale's, the codec's of the reading. Made for each
    // reading otherwise.
    const CodePageCandidates* candidates = nullptr;
};

struct Outcome {
    long long records = 0;               // handed to the sink
    std::vector<Error> skippedFiles;     // with kSkip: the files that could not be read
    std::vector<CharacterCount> undecodable;  // characters that are not text in the file's code page
    std::vector<CodePageNote> codePages;  // files without a byte-order mark, where the user should know their code page
    std::vector<FileCount> duplicates;   // records whose accession number an earlier record of the same download format had
    std::vector<FileCount> inOtherDownloads;  // the same, where that record came in another format: one paper
    // The records handed on, by download format and form.
    std::array<std::array<long long, kRecordForms>, kDownloadFormats> downloads{};
    long long emptyRecords = 0;          // record starts with no field after them
    long long citationRecords = 0, abstractRecords = 0;  // handed on from the forms that carry less
    long long repeatedFields = 0;        // records with a field given twice: both kept
    std::vector<FileCount> linesLeftOut;  // lines of no record and no value, by file
    std::vector<std::filesystem::path> changedFiles;  // their size changed while they were read
    std::vector<std::filesystem::path> wosFiles;      // Web of Science files, which are no exports
    std::vector<std::filesystem::path> notExports;    // text files without an export's shape
    std::vector<Text> unknownLabels;     // of the fields past the known ones, colon included
    Error failure;                       // listing the folder failed, a file with kStop, or stopped

    long long Records() const { return records; }
    // A field's label without its colon, as the workbook's header shows it.
    Text HeaderOf(int field) const;
    // The label of a field, colon included.
    TextView LabelOfField(int field) const;
};

// The records of one part of a run: a file, or a part of a large one. The
// parts are read at once on several threads, each into its own PartRecords;
// the run takes each part's records in the run's order, numbers them and
// leaves out repeated accession numbers, so that a caller keeps what one
// thread reading file after file would give it.
class PartRecords {
public:
    virtual ~PartRecords() = default;

    // On the part's reading thread: its next complete record, numbered in
    // the part from 1, its unknown fields in the part's own numbers; its
    // values live only for the call. False asks for the record once more,
    // with the turn (PutInTurn()): a record too large to be kept.
    virtual bool Put(const Record& record) = 0;
    // With the turn (every earlier part taken, and no other part's records
    // taken meanwhile), on any thread: the records put since the last take,
    // each with its number in the run, or 0 where an earlier record had its
    // accession number; `fields` are the run's fields of the part's unknown
    // fields (kFirstUnknownField + n is fields[n]).
    virtual void Take(const std::vector<long long>& numbers, const std::vector<int>& fields) = 0;
    // With the turn, right after the records before it were taken: the
    // record that Put() did not keep, numbered in the run, its fields the run's.
    virtual void PutInTurn(const Record& record) = 0;
};
// Makes the PartRecords of a new part, on the thread that reads it.
using NewPart = std::function<std::unique_ptr<PartRecords>()>;

// Reads every export of the folder into parts made by `newPart`.
Outcome ReadInParts(const Folder& folder, const AnsiCodec& codec, const NewPart& newPart, const Options& options = {});

// Reads every export of the folder and hands each complete record to the
// sink, in the run's order, on the calling thread.
Outcome Read(const Folder& folder, const AnsiCodec& codec, const RecordSink& sink, const Options& options = {});
// The same for the folder at `path`.
Outcome Read(const std::filesystem::path& path, const AnsiCodec& codec, const RecordSink& sink,
             const Options& options = {});

// Reads one file's bytes, in memory, as Read() reads a file of the folder
// (on the calling thread alone): for tools and the fuzz targets.
Outcome ReadBytes(std::string_view bytes, const AnsiCodec& codec, const RecordSink& sink, const Options& options = {},
                  std::string_view name = "export.txt");

// Reads one decoded export file's text as Read() reads a file, for tests and tools.
Outcome ReadText(TextView text, const RecordSink& sink, std::string_view file = "export.txt");

// The error of a run that found no record: the files that could not be
// read, that are no export and that are Web of Science files may be why.
Error NoRecords(const std::filesystem::path& folder, const Outcome& read);

// Tells the watcher that the output is being finished; false when it asks to stop.
bool StillWanted(const Options& options, const Outcome& read);

}  // namespace EiExportReader
}  // namespace ruvuvov1
