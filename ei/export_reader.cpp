// The record reader's run: the folder's export files read as parts on
// several threads at once, each part's records taken in the run's order.
#include "ei/export_reader.h"

#include "ei/download_merge.h"
#include "ei/encoding_marks.h"
#include "ei/file_parts.h"
#include "ei/part_reader.h"
#include "ei/record_order.h"
#include "platform/files.h"
#include "platform/ordered_work.h"
#include "platform/path_text.h"
#include "platform/threads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace ruvuvov1::EiExportReader {

namespace fs = std::filesystem;

namespace {

// The run's side of its parts: their order, the run's unknown labels, and
// the turn, which passes from part to part as each is taken.
class Run {
public:
    Run(Outcome& outcome, const Options& options) : outcome_(outcome), options_(options), order_(outcome),
          labels_(outcome.unknownLabels) {}

    const std::atomic<bool>& Stopped() const { return stopped_; }
    const PartTurns& Turns() const { return turns_; }
    // Before the reading: the files and their bytes.
    void Plan(std::size_t files, std::uint64_t bytes) {
        progress_.files = files;
        progress_.bytes = bytes;
    }

    // Every part that comes after a failure or a stop is left untaken, and
    // a reading thread that waits for its turn waits no longer.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        turnChanged_.notify_all();
    }

    // On the calling thread, in the parts' order: the part's notes, then its
    // records; the turn passes on.
    void Deliver(Part& part) {
        if (stopped_) return;
        if (!part.FirstOfFile() && leftOutFile_ == part.path) return;  // its first part was left out
        if (part.error) {
            // A file cut short by a read error would give a record cut short: only
            // a file that could not be read at all may be left out.
            if (options_.onUnreadable == OnUnreadableFile::kStop || part.partial) {
                outcome_.failure = part.error;
                return Stop();
            }
            outcome_.skippedFiles.push_back(part.error);
            LeaveOut(part);
        } else if (part.kind != FileKind::kExport) {
            (part.kind == FileKind::kWosFile ? outcome_.wosFiles : outcome_.notExports).push_back(part.path);
            LeaveOut(part);
        } else {
            AddNotes(part.path, part.notes);
            Take(part, part.notes.unknownLabels);
            if (part.LastOfFile()) {
                order_.EndFile(part.path);
                std::lock_guard lock(progressMutex_);
                ++progress_.filesDone;
            }
        }
        {
            std::lock_guard lock(progressMutex_);
            progress_.records = order_.Records();
        }
        PassTurn(part.index);
        if (!Report(part, true)) outcome_.failure = {ErrorCode::kCancelled, PathText(folder_), ""};
    }

    // Every part is delivered: a stop the watcher asked for on a reading thread is the run's end.
    void End() {
        if (cancelled_ && !outcome_.failure) outcome_.failure = {ErrorCode::kCancelled, PathText(folder_), ""};
    }

    void SetFolder(const fs::path& folder) { folder_ = folder; }

private:
    bool Await(const Part& part) {
        std::unique_lock lock(mutex_);
        turnChanged_.wait(lock, [&] { return stopped_ || turn_ == part.index; });
        return !stopped_;
    }

    // With the turn: the records the part put since its last take, numbered in the run.
    void Take(Part& part, const std::vector<Text>& labels) {
        for (std::size_t n = part.fields.size(); n < labels.size(); ++n) part.fields.push_back(labels_.FieldOf(labels[n]));
        if (part.pending.empty()) return;
        numbers_.clear();
        for (const Part::Pending& record : part.pending)
            numbers_.push_back(order_.Take(TextView(part.accessions).substr(record.accessionAt, record.accessionSize),
                                           record.form, record.format, record.repeatedField));
        part.pending.clear();
        part.accessions.clear();
        part.records->Take(numbers_, part.fields);
    }

    bool TakeThrough(Part& part, const std::vector<Text>& labels, Record& record) {
        Take(part, labels);
        if (!order_.Take(record)) return false;
        for (Record::Value& value : record.values)
            if (value.field >= kFirstUnknownField)
                value.field = part.fields[static_cast<std::size_t>(value.field - kFirstUnknownField)];
        return true;
    }

    // The watcher is told how far the reading has come: at each part taken,
    // and as the parts are read, block by block but their last (one thread
    // at a time; a reading thread does not wait for another's telling).
    // False where it asks to stop.
    bool Report(const Part& part, bool delivered) {
        if (!options_.progress) return true;
        std::unique_lock lock(progressMutex_, std::defer_lock);
        if (delivered) lock.lock();
        else if (!lock.try_lock()) return true;
        Progress shown = progress_;
        shown.file = part.name;
        shown.bytesDone = std::min(bytesRead_.load(), shown.bytes);
        if (options_.progress(shown)) return true;
        cancelled_ = true;
        Stop();
        return false;
    }

    void Read(const Part& part, std::uint64_t bytes, bool last) {
        bytesRead_ += bytes;
        if (!last) Report(part, false);
    }

    void PassTurn(std::size_t taken) {
        {
            std::lock_guard lock(mutex_);
            turn_ = taken + 1;
        }
        turnChanged_.notify_all();
    }

    // The notes of a file's parts add up to the file's.
    void AddNotes(const fs::path& file, Outcome& notes) {
        auto append = [](auto& to, auto& from) { to.insert(to.end(), from.begin(), from.end()); };
        auto add = [&file](auto& to, const auto& from) {
            for (const auto& note : from) {
                if (!to.empty() && to.back().file == file) to.back() = {file, CountOf(to.back()) + CountOf(note)};
                else to.push_back(note);
            }
        };
        add(outcome_.undecodable, notes.undecodable);
        add(outcome_.linesLeftOut, notes.linesLeftOut);
        append(outcome_.codePages, notes.codePages);
        append(outcome_.changedFiles, notes.changedFiles);
        outcome_.emptyRecords += notes.emptyRecords;
    }
    static long long CountOf(const CharacterCount& note) { return note.characters; }
    static long long CountOf(const FileCount& note) { return note.count; }

    // A file left out is no part of the work.
    void LeaveOut(const Part& part) {
        leftOutFile_ = part.path;
        std::lock_guard lock(progressMutex_);
        --progress_.files;
        progress_.bytes -= std::min(progress_.bytes, part.size);
    }

    Outcome& outcome_;
    const Options& options_;
    fs::path folder_;
    fs::path leftOutFile_;  // the last file left out
    RecordOrder order_;
    UnknownLabels labels_;
    std::vector<long long> numbers_;
    Mutex progressMutex_;
    Progress progress_;  // but the bytes read, which the reading threads count
    std::atomic<std::uint64_t> bytesRead_ = 0;
    std::atomic<bool> cancelled_ = false;
    Mutex mutex_;
    Condition turnChanged_;
    std::size_t turn_ = 0;  // the part whose records are taken next
    std::atomic<bool> stopped_ = false;
    const PartTurns turns_{[this](const Part& part) { return Await(part); },
                           [this](Part& part, const std::vector<Text>& labels, Record& record) {
                               return TakeThrough(part, labels, record);
                           },
                           [this](const Part& part, std::uint64_t bytes, bool last) { Read(part, bytes, last); }};
};

// The reading threads' PartReadings, each used by one part at a time.
class Readings {
public:
    Readings(const AnsiCodec& codec, const Options& options, const Run& run, const Supplements& supplements)
        : codec_(codec), options_(options), run_(run), supplements_(supplements) {}

    std::unique_ptr<PartReading> Take() {
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                std::unique_ptr<PartReading> reading = std::move(free_.back());
                free_.pop_back();
                return reading;
            }
        }
        return std::make_unique<PartReading>(codec_, options_, nullptr, run_.Stopped(), run_.Turns(), &supplements_);
    }
    void Give(std::unique_ptr<PartReading> reading) {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(reading));
    }

private:
    const AnsiCodec& codec_;
    const Options& options_;
    const Run& run_;
    const Supplements& supplements_;
    Mutex mutex_;
    std::vector<std::unique_ptr<PartReading>> free_;
};

// Stops the run on every way out, before the reading threads are joined.
struct StopOnExit {
    Run& run;
    ~StopOnExit() { run.Stop(); }
};

// A part whose records go straight to a sink: every record is put with the
// turn, which a part read on the calling thread always has.
class SinkPart : public PartRecords {
public:
    explicit SinkPart(const RecordSink& sink) : sink_(sink) {}
    bool Put(const Record&) override { return false; }
    void Take(const std::vector<long long>&, const std::vector<int>&) override {}
    void PutInTurn(const Record& record) override { sink_(record); }

private:
    const RecordSink& sink_;
};

// A part read on a thread of its own whose records go to a sink on the
// calling thread: copied as they come, and handed on as they are taken. A
// record too large to copy waits for the part's turn and goes on uncopied.
class CopiedPart : public PartRecords {
public:
    explicit CopiedPart(const RecordSink& sink) : sink_(sink) {}

    bool Put(const Record& record) override {
        std::size_t units = 0;
        for (const Record::Value& value : record.values) units += value.text.size();
        if (units > kMostCopiedUnits) return false;
        if (file_.empty()) file_ = record.file;
        records_.push_back({record.slot, record.mayHoldLineBreaks, record.form, record.repeatedField, values_.size(),
                            record.values.size()});
        for (const Record::Value& value : record.values) {
            values_.push_back({value.field, text_.size(), value.text.size()});
            text_.append(value.text);
        }
        return true;
    }

    void Take(const std::vector<long long>& numbers, const std::vector<int>& fields) override {
        Record record;
        record.file = file_;
        for (std::size_t i = 0; i < records_.size(); ++i) {
            if (numbers[i] == 0) continue;
            const Stored& stored = records_[i];
            record.number = numbers[i];
            record.slot = stored.slot;
            record.mayHoldLineBreaks = stored.mayHoldLineBreaks;
            record.form = stored.form;
            record.repeatedField = stored.repeatedField;
            record.values.clear();
            for (std::size_t v = stored.firstValue; v < stored.firstValue + stored.valueCount; ++v) {
                const Value& value = values_[v];
                int field = value.field < kFirstUnknownField
                                ? value.field
                                : fields[static_cast<std::size_t>(value.field - kFirstUnknownField)];
                record.values.push_back({field, TextView(text_).substr(value.at, value.size)});
            }
            sink_(record);
        }
        records_.clear();
        values_.clear();
        text_.clear();
    }

    void PutInTurn(const Record& record) override { sink_(record); }

private:
    static constexpr std::size_t kMostCopiedUnits = 1 << 20;
    struct Stored {
        std::array<int, kKnownFieldEnd> slot;
        bool mayHoldLineBreaks;
        RecordForm form;
        bool repeatedField;
        std::size_t firstValue, valueCount;
    };
    struct Value {
        int field;
        std::size_t at, size;
    };
    const RecordSink& sink_;
    std::string file_;
    std::vector<Stored> records_;
    std::vector<Value> values_;
    Text text_;
};

// A part whose records are kept, each paper once, as the folder's lesser downloads.
class SupplementPart : public PartRecords {
public:
    explicit SupplementPart(Supplements& supplements) : supplements_(supplements) {}
    bool Put(const Record& record) override {
        supplements_.Add(record);
        return true;
    }
    void Take(const std::vector<long long>&, const std::vector<int>&) override {}
    void PutInTurn(const Record& record) override { supplements_.Add(record); }

private:
    Supplements& supplements_;
};

// The download format of each file, from its first bytes (plain text where it cannot be read here).
std::vector<DownloadFormat> FormatsOf(const Folder& folder, const std::vector<FolderEntry>& files) {
    constexpr std::size_t kFormatBytes = 4096;
    std::vector<DownloadFormat> formats;
    std::string start;
    for (const FolderEntry& file : files) {
        InputFile input;
        bool read = !input.Open(folder, file.name) && !input.ReadAt(0, kFormatBytes, start);
        formats.push_back(read ? FormatOf(start) : DownloadFormat::kPlainText);
    }
    return formats;
}

// A folder of downloads in several formats: the richest first (the plain
// text, CSV, RIS, BibTeX), each format's files in name order; and the
// records of all but the richest read ahead, so that a paper the richest
// holds takes from them what only they hold.
void PlanDownloads(const Folder& folder, std::vector<FolderEntry>& files, const AnsiCodec& codec,
                   const Options& options, Supplements& supplements) {
    std::vector<DownloadFormat> formats = FormatsOf(folder, files);
    auto [least, most] = std::minmax_element(formats.begin(), formats.end());
    if (formats.empty() || *least == *most) return;
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return formats[a] < formats[b]; });
    std::vector<FolderEntry> sorted;
    for (std::size_t i : order) sorted.push_back(std::move(files[i]));
    files = std::move(sorted);
    const DownloadFormat richest = *least;
    std::sort(formats.begin(), formats.end());

    Outcome ahead;  // what reading them tells is told when they are read in the run
    Options quiet = options;
    quiet.progress = {};
    Run run(ahead, quiet);
    PartReading reading(codec, quiet, options.candidates, run.Stopped(), run.Turns());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (formats[i] == richest) continue;
        Part part;
        part.name = files[i].name;
        part.path = folder.PathOf(files[i].name);
        part.size = files[i].size;
        part.records = std::make_unique<SupplementPart>(supplements);
        reading.Read(folder, part);
    }
}

// One part read on the calling thread, its records straight to the sink.
Outcome ReadOnePart(const AnsiCodec& codec, const RecordSink& sink, const Options& options, std::string_view name,
                    std::uint64_t size, const std::function<void(PartReading&, Part&)>& read) {
    Outcome outcome;
    Run run(outcome, options);
    run.Plan(1, size);
    PartReading reading(codec, options, options.candidates, run.Stopped(), run.Turns());
    Part part;
    part.name = name;
    part.path = PathFromText(name);
    part.size = size;
    part.records = std::make_unique<SinkPart>(sink);
    read(reading, part);
    run.Deliver(part);
    run.End();
    return outcome;
}

}  // namespace

TextView Outcome::LabelOfField(int field) const {
    return field < kKnownFieldEnd ? LabelOf(field)
                                  : TextView(unknownLabels[static_cast<std::size_t>(field - kFirstUnknownField)]);
}

Text Outcome::HeaderOf(int field) const { return ReplaceAll(LabelOfField(field), u":", u""); }

Outcome ReadInParts(const Folder& folder, const AnsiCodec& codec, const NewPart& newPart, const Options& options) {
    Outcome outcome;
    std::vector<FolderEntry> files = ListExportFiles(folder, outcome.failure);
    if (outcome.failure) return outcome;
    std::erase_if(files, [&folder](const FolderEntry& file) { return IsOwnOutput(folder, file); });
    Supplements supplements;
    PlanDownloads(folder, files, codec, options, supplements);
    Run run(outcome, options);
    run.SetFolder(folder.Path());
    std::uint64_t bytes = 0;
    for (const FolderEntry& file : files) bytes += file.size;
    run.Plan(files.size(), bytes);

    const unsigned threads = options.threads ? options.threads : MachineThreads();
    // On one thread the calling one reads each part as it is submitted, and
    // may use the caller's candidates; else it hands the parts out and takes
    // them back.
    std::unique_ptr<PartReading> own;
    if (threads == 1)
        own = std::make_unique<PartReading>(codec, options, options.candidates, run.Stopped(), run.Turns(), &supplements);
    Readings readings(codec, options, run, supplements);
    // The calling thread mostly waits: as many threads read beside it. A part
    // read waits for those before it with what it holds: only a few more
    // than the threads are begun.
    OrderedWork<std::unique_ptr<Part>> work(
        threads == 1 ? 1 : threads + 1, [&run](std::unique_ptr<Part>& part) { run.Deliver(*part); }, threads + 2);
    StopOnExit stop{run};
    // Beside other threads a large file is read in parts, found on this one.
    CodePageCandidates candidates(codec);
    const std::uint64_t partBytes = std::max<std::uint64_t>(options.partBytes, 1);
    std::size_t index = 0;
    for (std::size_t i = 0; i < files.size() && !run.Stopped(); ++i) {
        std::shared_ptr<FilePlan> plan;
        if (threads > 1) plan = PlanParts(folder, files[i], codec, candidates, partBytes);
        for (std::size_t k = 0; k < (plan ? plan->starts.size() : 1) && !run.Stopped(); ++k)
            work.Submit([&, i, plan, k, index = index++] {
                auto part = std::make_unique<Part>();
                part->index = index;
                part->name = files[i].name;
                part->path = folder.PathOf(files[i].name);
                part->size = files[i].size;
                if (plan) {
                    part->plan = plan;
                    part->begin = plan->starts[k];
                    if (k + 1 < plan->starts.size()) part->end = plan->starts[k + 1];
                }
                part->records = newPart();
                if (own) {
                    own->Read(folder, *part);
                    return part;
                }
                std::unique_ptr<PartReading> reading = readings.Take();
                reading->Read(folder, *part);
                readings.Give(std::move(reading));
                return part;
            });
    }
    work.Finish();
    run.End();
    return outcome;
}

Outcome Read(const fs::path& path, const AnsiCodec& codec, const RecordSink& sink, const Options& options) {
    Folder folder;
    if (Error error = folder.Open(path)) {
        Outcome outcome;
        outcome.failure = error;
        return outcome;
    }
    return Read(folder, codec, sink, options);
}

Outcome Read(const Folder& folder, const AnsiCodec& codec, const RecordSink& sink, const Options& options) {
    const unsigned threads = options.threads ? options.threads : MachineThreads();
    if (threads == 1) return ReadInParts(folder, codec, [&sink] { return std::make_unique<SinkPart>(sink); }, options);
    return ReadInParts(folder, codec, [&sink] { return std::make_unique<CopiedPart>(sink); }, options);
}

Outcome ReadBytes(std::string_view bytes, const AnsiCodec& codec, const RecordSink& sink, const Options& options,
                  std::string_view name) {
    return ReadOnePart(codec, sink, options, name, bytes.size(),
                       [bytes](PartReading& reading, Part& part) { reading.ReadBytes(bytes, part); });
}

Outcome ReadText(TextView text, const RecordSink& sink, std::string_view file) {
    AnsiCodec utf8 = NamedCodec("UTF-8");
    return ReadOnePart(utf8, sink, {}, file, text.size(),
                       [text](PartReading& reading, Part& part) { reading.ReadText(text, part); });
}

Error NoRecords(const fs::path& folder, const Outcome& read) {
    Error error(read.skippedFiles.empty() ? ErrorCode::kNoRecords : ErrorCode::kNoRecordsUnreadable, PathText(folder));
    error.causes = read.skippedFiles;
    // A few of the files left out by their form, so that the message fits its box.
    constexpr std::size_t kNamed = 10;
    std::size_t named = 0, more = 0;
    for (const auto& [files, code] : {std::pair{&read.notExports, ErrorCode::kNotAnExport},
                                      std::pair{&read.wosFiles, ErrorCode::kWosFileSkipped}})
        for (const fs::path& file : *files) {
            if (named++ < kNamed) error.causes.emplace_back(code, PathText(file));
            else ++more;
        }
    if (more > 0) error.causes.emplace_back(ErrorCode::kMoreFiles, "", std::to_string(more));
    return error;
}

bool StillWanted(const Options& options, const Outcome& read) {
    if (!options.progress) return true;
    Progress progress;
    progress.records = read.Records();
    progress.writing = true;
    return options.progress(progress);
}

}  // namespace ruvuvov1::EiExportReader
