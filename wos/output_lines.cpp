#include "wos/output_lines.h"

#include "text/scan.h"

namespace ruvuvov1 {

void OutputLines::Add(TextView tag, TextView value) {
    text.append(tag);
    std::size_t from = text.size();
    text.append(value);
    for (std::size_t at = scan::FindEither(value, u'\r', u'\n'); at != TextView::npos;
         at = scan::FindEither(value, u'\r', u'\n', at + 1))
        text[from + at] = u' ';
    text.append(u"\r\n");
}

std::vector<Text> LinesOf(TextView text) {
    std::vector<Text> lines;
    for (TextView piece : SplitAll(text, u"\r\n")) lines.emplace_back(piece);
    if (!lines.empty() && lines.back().empty() && text.size() >= 2 && text.substr(text.size() - 2) == u"\r\n")
        lines.pop_back();
    return lines;
}

}  // namespace ruvuvov1
