// The reading of one part of a run: a file of the folder, or bytes in memory,
// read block by block, decoded, cut into lines and built into records for
// the part's PartRecords. One reading thread has one PartReading, used again
// from part to part so that its buffers are made only a few times.
#pragma once

#include "ei/bibtex_records.h"
#include "ei/csv_records.h"
#include "ei/download_merge.h"
#include "ei/export_files.h"
#include "ei/export_reader.h"
#include "ei/file_parts.h"
#include "ei/line_cutter.h"
#include "ei/record.h"
#include "ei/record_builder.h"
#include "ei/record_forms.h"
#include "ei/ris_records.h"
#include "platform/files.h"
#include "text/ansi_codec.h"
#include "text/code_page_judge.h"
#include "text/error.h"
#include "text/primitives.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ruvuvov1::EiExportReader {

// A part as the run hands it to its reading thread, and as it comes back.
struct Part {
    std::size_t index = 0;  // in the run
    std::string name;       // of its file, UTF-8
    std::filesystem::path path;
    std::uint64_t size = 0;  // of the file, as the folder listed it
    // A part of a large file: its bytes [begin, end), and what its file's
    // first bytes told. Else the whole file.
    std::shared_ptr<FilePlan> plan;
    std::uint64_t begin = 0, end = UINT64_MAX;
    bool FirstOfFile() const { return begin == 0; }
    bool LastOfFile() const { return end == UINT64_MAX; }
    std::unique_ptr<PartRecords> records;
    // What reading the part found besides its records: the notes of its
    // file, the lines left out, the empty records, and its own unknown labels.
    Outcome notes;
    Error error;
    bool partial = false;  // the error came after the file's first byte
    FileKind kind = FileKind::kExport;
    std::uint64_t bytesRead = 0;

    // The records put and not yet taken, with what the run's order needs of them.
    struct Pending {
        std::size_t accessionAt, accessionSize;  // in `accessions`
        RecordForm form;
        DownloadFormat format;
        bool repeatedField;
    };
    std::vector<Pending> pending;
    Text accessions;
    std::vector<int> fields;  // the run's field of each unknown label of the part mapped so far
};

// What a part's reading thread asks of the run, for a record its
// PartRecords does not keep.
struct PartTurns {
    // Waits until every part before `part` is taken; false where the run stops first.
    std::function<bool(const Part& part)> await;
    // With the turn: takes the part's pending records, then numbers `record`
    // (the part's next) in the run and gives it the run's fields, the part's
    // unknown labels being `labels`; false where an earlier record had its
    // accession number.
    std::function<bool(Part& part, const std::vector<Text>& labels, Record& record)> takeThrough;
    // `bytes` more of the part are read; `last` where they end it.
    std::function<void(const Part& part, std::uint64_t bytes, bool last)> read;
};

class PartReading {
public:
    // `candidates`: what a file without a mark is judged among, where the
    // caller keeps them (used on this reading's thread alone); else its own.
    // `supplements`, where given: the folder's lesser downloads, whose
    // records of a paper add what they hold to a richer one's.
    PartReading(const AnsiCodec& codec, const Options& options, const CodePageCandidates* candidates,
                const std::atomic<bool>& stopped, const PartTurns& turns, const Supplements* supplements = nullptr);

    // Reads the part's file of `folder` into part.records.
    void Read(const Folder& folder, Part& part);
    // Reads bytes in memory as a file named part.name.
    void ReadBytes(std::string_view bytes, Part& part);
    // Reads decoded text, its line ends found in it.
    void ReadText(TextView text, Part& part);

private:
    class FileReader;
    void Start(Part& part);
    void End(Part& part);
    void Deliver(const Record& record);
    void PutInTurn(const Record& record);
    void Note(const Record& record);
    std::size_t Cut(TextView text, LineEnds ends, bool final, std::size_t resume = 0);
    bool KeepGoing() const { return !stopped_.load(std::memory_order_relaxed); }

    const AnsiCodec& codec_;
    std::unique_ptr<CodePageCandidates> ownCandidates_;
    const CodePageCandidates& candidates_;
    const Options& options_;
    const std::atomic<bool>& stopped_;
    const PartTurns& turns_;
    const Supplements* supplements_;
    Record enriched_;         // a record with what a lesser download adds to it
    std::deque<Text> made_;   // the values made for it
    Part* part_ = nullptr;  // being read
    Outcome outcome_;       // the part's notes as they are found
    RecordSink sink_;
    RecordBuilder builder_;
    UnknownLabels labels_;
    // Each record's lines to the reader of its download's format: the plain
    // text's by its form, or the CSV, RIS and BibTeX downloads'.
    DownloadFormat format_ = DownloadFormat::kPlainText;
    RecordForms forms_;
    CsvRecords csv_;
    RisRecords ris_;
    BibtexRecords bibtex_;
    void StartFormat(DownloadFormat format);
    void Line(TextView line, bool mayHoldReferences, bool mayHoldBreaks);
    void EndFormat();
    std::string bytes_;  // both buffers keep their storage from part to part
    // The decoded text not yet cut, in text_[0, used_); the rest is room that
    // the next block is decoded into without being filled first.
    Text text_;
    std::size_t used_ = 0;
};

}  // namespace ruvuvov1::EiExportReader
