// The record reader's second stage: decoded text cut into lines at its
// line ends, each line handed on with what the search found in it.
#pragma once

#include "text/primitives.h"
#include "text/scan.h"

#include <algorithm>
#include <cstddef>

namespace ruvuvov1::EiExportReader {

// How a file ends its lines: EI's CR LF, an editor's LF, or an old Mac
// editor's CR.
enum class LineEnds { kCrLf, kLf, kCr };

enum class LoneLf { kEndsLine, kInValue, kUndecided };

// In a file with CR LF line ends, a lone LF ends a line only where a new line
// plainly begins behind it: a record start, a field label, another line end
// or the end of the file. Any other stays in its value, as a line break of an
// abstract does. Undecided while the text behind it is too short to tell.
LoneLf ClassifyLoneLf(TextView after, bool final);

// Looking this far behind a lone LF decides it: the longest label, and more.
constexpr std::size_t kLoneLfLookahead = 32;

// Hands on the complete lines at the start of `text` and returns where the
// unfinished rest begins; with `final` the rest is the last line. The search
// for line ends starts at `resume`: what comes before it is known to hold
// none, so that a line longer than a block is not searched again and again.
// The same search notes the lines that hold an "&" or a line break that ends
// no line, so that no other line is searched again for either.
template <bool kNotesLineBreaks, typename HandLine>
std::size_t CutLinesNoting(TextView text, LineEnds ends, bool final, std::size_t resume, const HandLine& handLine) {
    constexpr std::size_t kNone = TextView::npos;
    std::size_t from = 0;
    // The first "&" and line break in the current line; before `resume` not known, so maybe.
    std::size_t ampersand = resume > 0 ? 0 : kNone, lineBreak = ampersand;
    auto hand = [&](std::size_t end, std::size_t next) {
        handLine(text.substr(from, end - from), ampersand < end, !kNotesLineBreaks || lineBreak < end);
        from = next;
        if (ampersand < from) ampersand = kNone;
        if (lineBreak < from) lineBreak = kNone;
    };
    const char16_t separator = ends == LineEnds::kCr ? u'\r' : u'\n';
    const char16_t other = ends == LineEnds::kCr ? u'\n' : u'\r';  // a line break in a value, or the CR of a CR LF
    auto find = [&](std::size_t at) {
        if constexpr (kNotesLineBreaks) return scan::FindAny(text, separator, u'&', other, at);
        else return scan::FindEither(text, separator, u'&', at);
    };
    for (std::size_t at = find(resume); at != kNone; at = find(at + 1)) {
        if (text[at] == u'&') {
            ampersand = std::min(ampersand, at);
            continue;
        }
        if (text[at] == other) {
            if (ends == LineEnds::kCrLf && at + 1 < text.size() && text[at + 1] == u'\n') {
                hand(at, at + 2);  // the line's CR LF, found at its CR
                ++at;
            } else {
                lineBreak = std::min(lineBreak, at);
            }
            continue;
        }
        if (ends != LineEnds::kCrLf) {
            hand(at, at + 1);
            continue;
        }
        if (at > from && text[at - 1] == u'\r') {
            hand(at - 1, at + 1);
            continue;
        }
        LoneLf lone = ClassifyLoneLf(text.substr(at + 1), final);
        if (lone == LoneLf::kUndecided) return from;
        if (lone == LoneLf::kEndsLine) hand(at, at + 1);
        else lineBreak = std::min(lineBreak, at);
    }
    if (!final) return from;
    hand(text.size(), text.size());
    return text.size();
}

// `handLine(line, mayHoldReferences, mayHoldBreaks)` takes each line. With
// `notesLineBreaks` false every line may hold a break, as far as it is told.
template <typename HandLine>
std::size_t CutLines(TextView text, LineEnds ends, bool final, bool notesLineBreaks, const HandLine& handLine,
                     std::size_t resume = 0) {
    return notesLineBreaks ? CutLinesNoting<true>(text, ends, final, resume, handLine)
                           : CutLinesNoting<false>(text, ends, final, resume, handLine);
}

}  // namespace ruvuvov1::EiExportReader
