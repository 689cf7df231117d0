// Author lines, affiliation linking, corresponding authors and character
// references on arbitrary texts: the first line is the author text, the rest
// the affiliation text.
#include "ei/entities.h"
#include "text/ansi_codec.h"
#include "wos/affiliation_linker.h"
#include "wos/author_lines.h"
#include "wos/corresponding_author.h"

#include <cstddef>
#include <cstdint>

using namespace ruvuvov1;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Text all = AnsiCodec::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    std::size_t cut = all.find(u'\n');
    TextView authors = TextView(all).substr(0, cut);
    TextView affiliations = cut == Text::npos ? TextView() : TextView(all).substr(cut + 1);

    OutputLines out;
    AuthorLines::Append(authors, out);
    if (auto linked = AffiliationLinker::LinkedAddresses(authors, affiliations))
        AffiliationLinker::AppendC1Lines(*linked, out);
    CorrespondingAuthor::Append(authors, affiliations, out);
    DecodeEntities(all);
    // The one-pass marker removal must agree with the rule applied number by number.
    if (authors.size() < 512 && AuthorLines::RemoveMarkers(authors) != AuthorLines::RemoveMarkersOneByOne(authors))
        __builtin_trap();
    return 0;
}
