// The worksheet's rows deflated as they come, a piece of about half a
// megabyte at a time, on worker threads where the machine has them, into a
// scratch file: the sheet's XML is never held whole, in memory or on disk.
// The pieces are joined as one deflate stream (each ends on a byte, none is
// the last; each knows the end of the one before, as parallel gzip tools
// do), so that a workbook's part can take them as they are.
#pragma once

#include "excel/sheet_xml.h"
#include "platform/files.h"
#include "platform/ordered_work.h"
#include "text/error.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvuvov1 {

class SheetStream {
public:
    SheetStream(ReplacementFile& scratch, unsigned threads);

    // Appends a row; rows come in rising order.
    Error Add(long long row, const std::vector<SheetXml::Cell>& cells);
    // Deflates what is left and waits for every piece.
    Error Finish();

    std::uint32_t Crc() const { return crc_; }          // of the rows' XML
    std::uint64_t Size() const { return size_; }        // of the rows' XML
    std::uint64_t Compressed() const { return compressed_; }
    long long Rows() const { return rows_; }
    long long LastRow() const { return lastRow_; }
    long long CutCells() const { return cut_; }

private:
    struct Piece {
        std::string deflated;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
    };
    void Submit();
    void Deliver(Piece& piece);

    ReplacementFile& scratch_;
    std::string xml_, history_;  // the XML not yet submitted; the end of what was
    std::unique_ptr<OrderedWork<Piece>> work_;
    Error error_;
    std::uint32_t crc_ = 0;
    std::uint64_t size_ = 0, compressed_ = 0;
    long long rows_ = 0, lastRow_ = 1, cut_ = 0;
};

// `bytes` deflated on their own (raw deflate, level 6), ended on a byte with
// a sync flush, or as the stream's last piece with `last`; primed with the
// text that comes before them, if any.
std::string DeflatePiece(std::string_view bytes, std::string_view before, bool last);

}  // namespace ruvuvov1
