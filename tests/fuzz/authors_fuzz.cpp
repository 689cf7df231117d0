// Author lists, affiliation linking, corresponding authors, addresses and
// character references on arbitrary texts: the first line is the author
// text, the second the affiliation text, the rest the corresponding author.
// Every step is linear: the target runs on inputs of a megabyte within a
// few seconds.
#include "ei/entities.h"
#include "text/ansi_codec.h"
#include "wos/address_form.h"
#include "wos/affiliation_linker.h"
#include "wos/author_lines.h"
#include "wos/author_list.h"
#include "wos/corresponding_author.h"

#include <cstddef>
#include <cstdint>

using namespace ruvuvov1;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Text all = AnsiCodec::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<TextView> lines = AuthorList::Entries(all, u"\n");
    TextView authorText = lines.size() > 0 ? lines[0] : TextView();
    TextView affiliationText = lines.size() > 1 ? lines[1] : TextView();
    TextView corresponding = lines.size() > 2 ? lines[2] : TextView();

    // Lines handed on in pieces as they grow must be the lines built whole.
    auto appendAll = [&](OutputLines& out) {
        AuthorLines::Append(authorText, {}, out);
        AffiliationLinker::AppendC1Lines(authorText, affiliationText, out);
        CorrespondingAuthor::Append(corresponding, affiliationText, authorText, affiliationText, out);
    };
    OutputLines whole, pieces;
    Text handedOn;
    pieces.flush = [&](Text& text) {
        handedOn += text;
        text.clear();
    };
    appendAll(whole);
    appendAll(pieces);
    handedOn += pieces.text;
    if (handedOn != whole.text) __builtin_trap();
    AddressForm::Wos(all);
    DecodeEntities(all);
    return 0;
}
