#include "wos/output_lines.h"

#include <unicode/utf16.h>

namespace ruvuvov1 {

// Keeps back a lead surrogate at the text's end, so that no pair is ever
// encoded in two halves.
void OutputLines::HandOn() {
    ++handedOn;
    if (!U16_IS_LEAD(text.back())) return flush(text);
    char16_t lead = text.back();
    text.pop_back();
    flush(text);
    text.push_back(lead);
}

void OutputLines::AppendInSlices(TextView piece) {
    while (!piece.empty()) {
        // A long piece goes in slices, never cutting a pair of surrogates.
        std::size_t take = flush ? std::min(piece.size(), kFlushUnits) : piece.size();
        std::size_t from = text.size();
        text.append(piece.substr(0, take));
        if (piecesMayHoldLineBreaks) ReplaceLineBreaks(from);
        piece.remove_prefix(take);
        FlushWhenLong();
    }
}

void OutputLines::ReplaceLineBreaks(std::size_t from) {
    for (std::size_t at = scan::FindBreakOrOtherSpace(text, from); at != TextView::npos;
         at = scan::FindBreakOrOtherSpace(text, at + 1))
        text[at] = u' ';
}

void OutputLines::AppendAgain(std::size_t from, std::size_t to, TextView tag) {
    if (from >= to) return;
    std::size_t at = text.size();
    text.reserve(at + (to - from));  // so that the copy's source stays where it is
    text.append(text, from, to - from);
    text.replace(at, tag.size(), tag);
    FlushWhenLong();
}

std::vector<Text> LinesOf(TextView text) {
    std::vector<Text> lines;
    for (TextView piece : SplitAll(text, u"\r\n")) lines.emplace_back(piece);
    if (!lines.empty() && lines.back().empty() && text.size() >= 2 && text.substr(text.size() - 2) == u"\r\n")
        lines.pop_back();
    return lines;
}

}  // namespace ruvuvov1
