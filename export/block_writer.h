// The text export's writer of record blocks: each part of the reading
// builds the blocks of its records on its reading thread as they come, or
// copies them where they are to be held (beside Web of Science files) or
// built later; one more thread writes them to EI.txt in the records'
// order, so that the file is what one thread writes. A record too large
// for a batch is written by the thread that read it, once every record
// before it is written. On one thread the reading thread writes too.
#pragma once

#include "ei/export_reader.h"
#include "export/batches.h"
#include "export/held_batches.h"
#include "export/text_file.h"
#include "pairing/wos_matching.h"
#include "platform/files.h"
#include "platform/ordered_work.h"
#include "platform/threads.h"
#include "text/ansi_codec.h"
#include "wos/output_lines.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ruvuvov1::WosExport {

class BlockWriter {
public:
    // kHeld holds the batches until every record is read and paired
    // (Release()); kBuilt builds them as they fill.
    enum class Batches { kBuilt, kHeld };
    // `paired`, where given, are the records that the folder's Web of Science
    // files hold, which are left out; `style`, where given, the forms those
    // files write names and addresses in.
    BlockWriter(const AnsiCodec& codec, const Folder& folder, unsigned threads, const WosMatching::Matching* paired,
                const WosStyle::Style* style, Batches batches = Batches::kBuilt);

    // The PartRecords of a part of the reading, made on its reading thread.
    std::unique_ptr<EiExportReader::PartRecords> NewPart();

    // Held batches: looked up among `pairer`'s papers as they fill, on
    // another thread than the reading one, until the reading ends
    // (StopHolding(), whose `wanted` false stops the pairing at once); then,
    // once the pairer has settled the pairs (Release(); `pairer` null where
    // the WOS files hold no paper), the paired records left out where
    // `leaveOut`, the others built and written in the forms the pairs teach.
    void PairAsHeld(WosMatching::Pairer& pairer);
    void StopHolding(bool wanted);
    void Release(WosMatching::Matching& matching, WosMatching::Pairer* pairer, bool leaveOut);

    // The end marker, after every block: written first, then Commit()
    // syncs the file and puts it in place of the earlier one.
    Error WriteEnd();
    Error Commit() { return file_.Commit(); }

    // Characters the code page could not hold as they are.
    long long Inexact() const { return file_.Inexact(); }
    // Records left out: papers of the Web of Science files.
    long long LeftOut() const { return leftOut_; }

private:
    class Part;
    std::shared_ptr<Batch> FreshBatch(std::size_t units);
    std::shared_ptr<Batch> NewBatch(const WosStyle::Style* style, std::size_t units = kBatchUnits) const;
    static constexpr int kBatchesMadeAhead = 2;
    void MakeBatchAhead();
    void Build(std::shared_ptr<Batch> batch);
    void WaitForTheWrites();
    void Hand(std::shared_ptr<Batch> batch);
    void Recycle(std::shared_ptr<Batch> batch);
    void WriteBatch(Batch& batch);
    void WriteBlock(const Record& record);

    const AnsiCodec& codec_;
    const unsigned threads_;
    const WosMatching::Matching* paired_;
    const WosStyle::Style* style_;
    bool holding_;
    bool reuseBatches_ = true;  // false once the held batches are released: the writing thread frees them
    HeldBatches held_;
    long long leftOut_ = 0;
    TextFile file_;
    OutputLines out_;  // lines written here go to the file as they grow
    // Whoever holds the file builds blocks with these, used again.
    Record loaded_;
    BlockScratch scratch_;
    Mutex spareMutex_;
    std::vector<std::shared_ptr<Batch>> spare_;  // written, to be filled again
    std::optional<SerialWork> writer_;          // none on one thread
    OrderedWork<std::shared_ptr<Batch>> work_;  // last: its workers stop first
};

}  // namespace ruvuvov1::WosExport
