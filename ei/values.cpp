#include "ei/values.h"

#include <array>

namespace ruvuvov1 {

namespace {

constexpr std::array<TextView, 6> kInlineMarkup{u"<inf>", u"</inf>", u"<sup>", u"</sup>", u"<sub>", u"</sub>"};

}  // namespace

std::size_t MarkupAt(TextView rest, bool abstract, TextView& replacement) {
    replacement = {};
    for (TextView tag : kInlineMarkup)
        if (rest.starts_with(tag)) return tag.size();
    if (!abstract) return 0;
    for (TextView lineBreak : {TextView(u"<br/>"), TextView(u"<br>"), TextView(u"<br />")})
        if (rest.starts_with(lineBreak)) {
            replacement = u" ";
            return lineBreak.size();
        }
    if (rest.starts_with(u"</div>")) return 6;
    if (rest.starts_with(u"<div") && rest.size() > 4 && (rest[4] == u'>' || rest[4] == u' ')) {
        std::size_t close = rest.find(u'>');
        if (close != TextView::npos) return close + 1;
    }
    return 0;
}

TextView WithoutMarkup(TextView text, Text& scratch) {
    if (scan::FindUnit(text, u'<') == TextView::npos) return text;
    scratch.clear();
    ForEachPieceWithoutMarkup(text, false, [&](TextView piece) { scratch.append(piece); });
    return scratch;
}

Text TitleText(TextView title) {
    Text scratch;
    return Text(WithoutMarkup(title, scratch));
}

PageRange PagesOf(TextView pages) {
    constexpr TextView kDashes = u"-\u2013\u2014";
    std::size_t dash = pages.find_first_of(kDashes);
    if (dash != TextView::npos && pages.find_first_of(kDashes, dash + 1) == TextView::npos) {
        TextView begin = TrimSpaces(pages.substr(0, dash)), end = TrimSpaces(pages.substr(dash + 1));
        if (!begin.empty() && !end.empty()) return {begin, end};
    }
    return {pages, {}};
}

TextView FirstPage(TextView pages) { return PagesOf(pages).begin; }

}  // namespace ruvuvov1
