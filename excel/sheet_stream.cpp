/*
 * Turns worksheet rows into consecutive stretches of one raw deflate stream. Add gathers XML in a
 * buffer, Submit queues each full buffer together with the tail of the text before it, and Deliver
 * folds the results into the running checksum, sizes and scratch file. The totals cover the whole
 * sheet only after Finish. No piece submitted here closes the deflate stream, so its closing piece
 * has to be added by whoever joins them.
 */
#include "excel/sheet_stream.h"

#include <zlib.h>

#include <stdexcept>

namespace ruvuvov1 {

namespace {

constexpr std::size_t kPieceBytes = 1 << 19;
constexpr std::size_t kHistoryBytes = 1 << 15;  // deflate's window

}  // namespace

std::string DeflatePiece(std::string_view bytes, std::string_view before, bool last) {
    z_stream stream{};
    // Level 6 and these settings are the workbook library's (minizip's) own.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    if (!before.empty())
        deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(before.data()), static_cast<uInt>(before.size()));
    // A single deflate call has to fit its whole result here, including the empty block that a
    // sync flush adds.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    out.resize(out.size() - stream.avail_out);
    out.shrink_to_fit();  // a piece waits for its turn at a fifth of the room it was given
    deflateEnd(&stream);
    if (status != (last ? Z_STREAM_END : Z_OK)) throw std::runtime_error("deflate failed");
    return out;
}

SheetStream::SheetStream(ReplacementFile& scratch, unsigned threads)
    : scratch_(scratch), work_(std::make_unique<OrderedWork<Piece>>(threads, [this](Piece& p) { Deliver(p); })) {
    crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    xml_.reserve(kPieceBytes + (1 << 16));
}

Error SheetStream::Add(long long row, const std::vector<SheetXml::Cell>& cells) {
    if (error_) return error_;
    if (SheetXml::AppendRow(row, cells, xml_, cut_)) {
        ++rows_;
        lastRow_ = row;
    }
    // Tested after a whole row, so pieces break between rows and may run past the limit.
    if (xml_.size() >= kPieceBytes) Submit();
    return error_;
}

void SheetStream::Submit() {
    if (xml_.empty()) return;
    auto bytes = std::make_shared<std::string>(std::move(xml_));
    auto before = std::make_shared<std::string>(std::move(history_));
    // Keeps at most the last 32768 bytes: a piece of 524300 is copied from 491532 on, one of 1000
    // from 0.
    history_.assign(*bytes, bytes->size() - std::min(bytes->size(), kHistoryBytes), std::string::npos);
    xml_.clear();
    xml_.reserve(kPieceBytes + (1 << 16));
    work_->Submit([bytes, before] {
        Piece piece;
        piece.deflated = DeflatePiece(*bytes, *before, false);
        piece.crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(bytes->data()), static_cast<uInt>(bytes->size())));
        piece.size = bytes->size();
        return piece;
    });
}

void SheetStream::Deliver(Piece& piece) {
    if (error_) return;
    // Each piece's checksum starts afresh, so combining needs its length and the pieces in row
    // order.
    crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, piece.crc, static_cast<z_off_t>(piece.size)));
    size_ += piece.size;
    compressed_ += piece.deflated.size();
    error_ = scratch_.Write(piece.deflated);
}

Error SheetStream::Finish() {
    // After a failed write the remaining rows are dropped, but queued work is still waited for.
    if (!error_) Submit();
    work_->Finish();
    return error_;
}

}  // namespace ruvuvov1
