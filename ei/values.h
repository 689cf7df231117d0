// What EI's values hold beyond their plain text: the inline markup of
// titles, abstracts and terms («H<inf>2</inf>O»), and page ranges. Both
// the WOS writer and the pairing read values so.
#pragma once

#include "text/primitives.h"
#include "text/scan.h"

#include <cstddef>

namespace ruvuvov1 {

// The markup at the start of `rest` that a line leaves out: its length (0
// for none) and what stands in its place. Inline tags go in every line; the
// abstract also turns a line break («<br/>», «<br>», «<br />») into a space
// and drops its «<div …>» wrapper.
std::size_t MarkupAt(TextView rest, bool abstract, TextView& replacement);

// Hands on the text's pieces between its markup, and what stands for the markup.
template <typename Piece>
void ForEachPieceWithoutMarkup(TextView text, bool abstract, Piece piece) {
    std::size_t from = 0;
    for (std::size_t open = scan::FindUnit(text, u'<'); open != TextView::npos; open = scan::FindUnit(text, u'<', open + 1)) {
        TextView replacement;
        std::size_t length = MarkupAt(text.substr(open), abstract, replacement);
        if (length == 0) continue;
        piece(text.substr(from, open - from));
        piece(replacement);
        from = open + length;
        open = from - 1;
    }
    piece(text.substr(from));
}

// The text without its inline markup; `scratch` holds it where anything went.
TextView WithoutMarkup(TextView text, Text& scratch);

// The title as the TI line writes it: without its inline markup («H<inf>2</inf>O» «H2O»).
Text TitleText(TextView title);

// Pages «a-b» give the first and the last page; any other form is the first
// page as it stands. A range is split where one dash stands: a hyphen, an
// en dash (EI's «&ndash;») or an em dash.
struct PageRange {
    TextView begin, end;
};
PageRange PagesOf(TextView pages);

// The first page of EI's «Pages:» value («101-110» «101»), or the value where it is no range.
TextView FirstPage(TextView pages);

}  // namespace ruvuvov1
