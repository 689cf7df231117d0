#include "export/text_export.h"

#include "ei/export_reader.h"
#include "export/block_writer.h"
#include "export/text_file.h"
#include "pairing/wos_matching.h"
#include "pairing/wos_reference.h"
#include "platform/files.h"
#include "platform/ordered_work.h"
#include "platform/path_text.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ruvuvov1::WosExport {

namespace fs = std::filesystem;

namespace {

// What every way of the run works with.
struct Settings {
    const Folder& folder;
    const AnsiCodec& codec;   // of the exports
    const AnsiCodec& output;  // of EI.txt
    EiExportReader::Options reading;
    bool allRecords;
};

EiExportReader::Options ReadingOptions(const EiExportReader::Options& options) {
    EiExportReader::Options reading = options;
    reading.threads = options.threads ? options.threads : DefaultThreads();
    reading.onUnreadable = EiExportReader::OnUnreadableFile::kStop;
    return reading;
}

// Every record of the folder's exports handed to the writer; with whether
// the reading ended as the watcher still wants.
struct Reading {
    EiExportReader::Outcome outcome;
    bool wanted = false;
};
Reading ReadInto(BlockWriter& writer, const Settings& run, const EiExportReader::Options& options) {
    Reading read;
    read.outcome = EiExportReader::ReadInParts(run.folder, run.codec, [&writer] { return writer.NewPart(); }, options);
    read.wanted = !read.outcome.failure && EiExportReader::StillWanted(options, read.outcome);
    return read;
}

// Once every record is read: what was wrong with the reading, else EI.txt
// ended and put in place, and what the end message tells. `whileSyncing`
// runs as the file is synced.
ExportResult Finish(const Settings& run, BlockWriter& writer, const Reading& read, const WosMatching::Matching* matching,
                    const std::function<void()>& whileSyncing = {}) {
    const EiExportReader::Outcome& outcome = read.outcome;
    if (outcome.failure) return Failure(outcome.failure);
    if (outcome.Records() == 0) return Failure(EiExportReader::NoRecords(run.folder.Path(), outcome));
    if (outcome.Records() == writer.LeftOut())
        return Failure({ErrorCode::kAllInWosFiles, PathText(run.folder.Path()), std::to_string(outcome.Records())});
    if (!read.wanted) return Failure({ErrorCode::kCancelled, PathText(run.folder.Path())});
    if (Error error = writer.WriteEnd()) return Failure(error);

    ExportResult result = ResultOf(outcome);
    result.written = run.folder.CurrentPath() / kOutputName;
    result.records = outcome.Records() - writer.LeftOut();
    result.inexact = writer.Inexact();
    result.outputCodePage = run.output.Name();
    if (matching) AddMatchNote(result, WosMatching::NoteOf(*matching, !run.allRecords, false));
    if (whileSyncing) whileSyncing();
    if (Error error = writer.Commit()) return Failure(error);
    return result;
}

// A folder without Web of Science files: each block built as its record comes.
ExportResult WriteAlone(const Settings& run) {
    BlockWriter writer(run.output, run.folder, run.reading.threads, nullptr, nullptr);
    Reading read = ReadInto(writer, run, run.reading);
    return Finish(run, writer, read, nullptr);
}

// Exports too large to hold beside Web of Science files: read once to pair
// them, then again to write them, in the forms the pairs taught.
ExportResult WriteAfterPairing(const Settings& run, const std::vector<FolderEntry>& wos) {
    Error error;
    std::unique_ptr<WosMatching::Matching> matching = WosMatching::Prepare(run.folder, wos, run.codec, run.reading, error);
    if (error) return Failure(error);
    bool paired = matching && !matching->reference.Empty();
    EiExportReader::Options reading = paired ? WosMatching::AfterPairing(run.reading) : run.reading;
    BlockWriter writer(run.output, run.folder, reading.threads, run.allRecords ? nullptr : matching.get(),
                       paired ? &matching->style : nullptr);
    Reading read = ReadInto(writer, run, reading);
    return Finish(run, writer, read, matching.get());
}

// The pairing beside one reading of the exports: the WOS files read on a
// thread of their own, which then pairs the writer's held records as they
// fill. The pairing's share is kept apart, so that it may be freed on that
// thread and two others while EI.txt is synced. Made after the writer, and
// gone before it: the pairing uses it.
class PairingBesideReading {
public:
    PairingBesideReading(const Settings& run, const std::vector<FolderEntry>& wos, BlockWriter& writer)
        : writer_(writer), leaveOut_(!run.allRecords), share_(std::make_shared<Share>()) {
        share_->matching = std::make_unique<WosMatching::Matching>();
        thread_.Post([this, &run, &wos, threads = run.reading.threads] {
            Share& share = *share_;
            error_ = WosReference::Read(run.folder, wos, share.matching->reference, threads);
            if (error_ || share.matching->reference.Empty()) return;
            share.pairer.emplace(*share.matching, run.folder.Path(), threads);
            // Without threads the held records are paired once all are read (Finish()).
            if constexpr (kHasThreads) writer_.PairAsHeld(*share.pairer);
        });
    }
    // On every way out: the pairing stops, and takes the writer no further.
    ~PairingBesideReading() {
        writer_.StopHolding(false);
        thread_.Wait();
        for (SerialWork& freeing : freeing_) freeing.Wait();
    }

    // Once the reading has ended: the pairing ends with the held records,
    // and where they are `wanted` they are released to be written.
    Error Finish(bool wanted) {
        writer_.StopHolding(wanted);
        thread_.Drain();
        if constexpr (!kHasThreads)
            if (share_->pairer && wanted) writer_.PairAsHeld(*share_->pairer);
        if (error_) return error_;
        if (wanted) writer_.Release(*share_->matching, share_->pairer ? &*share_->pairer : nullptr, leaveOut_);
        return {};
    }

    const WosMatching::Matching* Matching() const { return share_->matching.get(); }

    // The papers, their text and what the pairing made of them each take
    // milliseconds to free (14 ms in all beside a 41 MB WOS file): that is
    // done on three threads at once, the pairing's and two more. A paper's
    // views into the text are not read as it goes.
    void FreeLater() {
        WosReference::Reference& reference = share_->matching->reference;
        auto papers = std::make_shared<std::vector<WosReference::Paper>>(std::move(reference.papers));
        auto texts = std::make_shared<std::vector<std::unique_ptr<TextArena>>>(std::move(reference.texts));
        freeing_[0].Post([gone = std::move(papers)]() mutable { gone.reset(); });
        freeing_[1].Post([gone = std::move(texts)]() mutable { gone.reset(); });
        thread_.Post([gone = std::move(share_)]() mutable { gone.reset(); });
    }

private:
    struct Share {
        std::unique_ptr<WosMatching::Matching> matching;
        std::optional<WosMatching::Pairer> pairer;
    };
    BlockWriter& writer_;
    const bool leaveOut_;
    std::shared_ptr<Share> share_;
    Error error_;
    std::array<SerialWork, 2> freeing_;  // idle until the end
    SerialWork thread_{1};  // last: it starts once the rest is ready
};

// Exports small enough to hold beside Web of Science files: read once,
// paired as they are held, then built and written.
ExportResult WriteHeld(const Settings& run, const std::vector<FolderEntry>& wos, unsigned threadsAsked) {
    // Held records are built once all are read, when no reading competes with the builders: on every core.
    unsigned building = threadsAsked ? run.reading.threads : MachineThreads();
    BlockWriter writer(run.output, run.folder, building, nullptr, nullptr, BlockWriter::Batches::kHeld);
    PairingBesideReading pairing(run, wos, writer);
    Reading read = ReadInto(writer, run, run.reading);
    if (Error error = pairing.Finish(read.wanted)) return Failure(error);
    return Finish(run, writer, read, pairing.Matching(), [&pairing] { pairing.FreeLater(); });
}

}  // namespace

unsigned DefaultThreads() { return MachineThreads(); }

Error CheckOutputCodePage(const AnsiCodec& codePage) {
    if (codePage.KeepsAscii()) return {};
    return {ErrorCode::kOutputEncodingNotAscii, codePage.Name()};
}

ExportResult Export(const fs::path& path, const AnsiCodec& codec, const EiExportReader::Options& options) {
    Error error;
    return ExportInCodePage(path, codec, *AnsiCodec::Named("UTF-8", error), options);
}

ExportResult ExportInCodePage(const fs::path& path, const AnsiCodec& codec, const AnsiCodec& output,
                              const EiExportReader::Options& options, bool allRecords, std::uint64_t heldExportBytes) {
    Error error;
    if ((error = CheckOutputCodePage(output))) return Failure(error);
    Folder folder;
    if ((error = folder.Open(path))) return Failure(error);
    if ((error = CheckOutputIsOurs(folder))) return Failure(error);
    WosReference::FolderFiles files = WosReference::FindFiles(folder, error);
    if (error) return Failure(error);

    Settings run{folder, codec, output, ReadingOptions(options), allRecords};
    if (files.wos.empty()) return WriteAlone(run);
    if (files.otherBytes <= heldExportBytes) return WriteHeld(run, files.wos, options.threads);
    return WriteAfterPairing(run, files.wos);
}

bool Run(const fs::path& folder, const AnsiCodec& codec, const CommandMessages& messages,
         const std::optional<AnsiCodec>& outputCodePage, bool allRecords) {
    return RunCommand(messages, folder, [&] {
        Error error;
        return ExportInCodePage(folder, codec, outputCodePage ? *outputCodePage : *AnsiCodec::Named("UTF-8", error), {},
                                allRecords);
    });
}

}  // namespace ruvuvov1::WosExport
