// The lines of the text export as they are built: each one ended by CR LF,
// never broken by a line break inside a value. Where lines are handed on as
// they grow, a long line goes in pieces, so that no line is held whole.
#pragma once

#include "text/primitives.h"
#include "text/scan.h"

#include <functional>
#include <vector>

namespace ruvuvov1 {

struct OutputLines {
    // Lines are handed on once `text` holds this many code units.
    static constexpr std::size_t kFlushUnits = 1 << 16;

    Text text;  // lines not yet handed on
    // Takes `text` (and leaves it empty) whenever it has grown long; none: `text` keeps everything.
    std::function<void(Text&)> flush;
    long long handedOn = 0;  // how often `text` was handed on
    // False while every piece comes from values known to hold no line break:
    // then no piece is searched for one.
    bool piecesMayHoldLineBreaks = true;

    // tag + value as one line; a line break inside the value becomes a space.
    void Add(TextView tag, TextView value = {}) {
        Begin(tag);
        Append(value);
        End();
    }
    // The same in pieces: the tag, then the value's pieces, then the line's end.
    void Begin(TextView tag) { text.append(tag); }
    void Append(TextView piece) {
        // Most pieces are short and hold no line break: they go in whole.
        if (piece.empty()) return;
        if (piece.size() > kFlushUnits || (piecesMayHoldLineBreaks && HasLineBreak(piece))) return AppendInSlices(piece);
        text.append(piece);
        FlushWhenLong();
    }
    void End() {
        text.append(u"\r\n", 2);
        FlushWhenLong();
    }
    // What `fill` writes into room for `most` units at the end of the text,
    // for a writer that makes its piece a unit at a time: fill(room) returns
    // how many it wrote. A CR or LF in them becomes a space.
    template <typename Fill>
    void AppendWritten(std::size_t most, Fill fill) {
        std::size_t from = text.size();
        text.resize(from + most);
        text.resize(from + fill(text.data() + from));
        if (piecesMayHoldLineBreaks) ReplaceLineBreaks(from);
        FlushWhenLong();
    }
    // The whole lines text[from, to) once more, their first tag as `tag` (of the same length).
    void AppendAgain(std::size_t from, std::size_t to, TextView tag);

private:
    static bool HasLineBreak(TextView piece) { return scan::FindBreakOrOtherSpace(piece) != TextView::npos; }
    void FlushWhenLong() {
        if (text.size() >= kFlushUnits && flush) HandOn();
    }
    void HandOn();
    void AppendInSlices(TextView piece);
    // Each line break in text[from, end) becomes a space: CR and LF, the
    // others that readers split lines at (scan::IsLineBreak), and the spaces
    // other than U+0020 (scan::IsOtherSpace).
    void ReplaceLineBreaks(std::size_t from);
};

// The lines of `text` (CR LF separated, a final CR LF optional), for tests and tools.
std::vector<Text> LinesOf(TextView text);

}  // namespace ruvuvov1
