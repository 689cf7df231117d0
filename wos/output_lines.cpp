#include "wos/output_lines.h"

#include "text/scan.h"

#include <unicode/utf16.h>

namespace ruvuvov1 {

namespace {

constexpr std::size_t kFlushUnits = 1 << 16;

// Hands the text on once it is long, keeping back a lead surrogate at its
// end, so that no pair is ever encoded in two halves.
void FlushWhenLong(OutputLines& out) {
    if (!out.flush || out.text.size() < kFlushUnits) return;
    ++out.handedOn;
    if (!U16_IS_LEAD(out.text.back())) return out.flush(out.text);
    char16_t lead = out.text.back();
    out.text.pop_back();
    out.flush(out.text);
    out.text.push_back(lead);
}

}  // namespace

void OutputLines::Add(TextView tag, TextView value) {
    Begin(tag);
    Append(value);
    End();
}

void OutputLines::Begin(TextView tag) { text.append(tag); }

void OutputLines::Append(TextView piece) {
    while (!piece.empty()) {
        // A long piece goes in slices, never cutting a pair of surrogates.
        std::size_t take = flush ? std::min(piece.size(), kFlushUnits) : piece.size();
        std::size_t from = text.size();
        text.append(piece.substr(0, take));
        for (std::size_t at = scan::FindEither(text, u'\r', u'\n', from); at != TextView::npos;
             at = scan::FindEither(text, u'\r', u'\n', at + 1))
            text[at] = u' ';
        piece.remove_prefix(take);
        FlushWhenLong(*this);
    }
}

void OutputLines::End() {
    text.append(u"\r\n");
    FlushWhenLong(*this);
}

void OutputLines::AppendAgain(std::size_t from, std::size_t to, TextView tag) {
    if (from >= to) return;
    std::size_t at = text.size();
    text.reserve(at + (to - from));  // so that the copy's source stays where it is
    text.append(text, from, to - from);
    text.replace(at, tag.size(), tag);
    FlushWhenLong(*this);
}

std::vector<Text> LinesOf(TextView text) {
    std::vector<Text> lines;
    for (TextView piece : SplitAll(text, u"\r\n")) lines.emplace_back(piece);
    if (!lines.empty() && lines.back().empty() && text.size() >= 2 && text.substr(text.size() - 2) == u"\r\n")
        lines.pop_back();
    return lines;
}

}  // namespace ruvuvov1
