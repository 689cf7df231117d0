// Web of Science files on arbitrary texts: the file read as the reference,
// its names and spellings learnt, and its names and addresses written in
// its forms, as an EI record beside it would be. Every step is linear: the
// target runs on inputs of a megabyte within a few seconds.
#include "pairing/style_learner.h"
#include "pairing/wos_reference.h"
#include "text/ansi_codec.h"
#include "wos/address_form.h"
#include "wos/wos_style.h"

#include <cstddef>
#include <cstdint>

using namespace ruvuvov1;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Text text = AnsiCodec::DecodeUtf8(bytes);
    WosReference::Reference reference, fromBytes, inBlocks;
    bool taken = WosReference::Parse(text, 0, reference);
    // The bytes read as the export reads them hold the same papers, whole or
    // handed on a few bytes at a time (as many as the first byte says).
    if (WosReference::ParseUtf8(bytes, 0, fromBytes, 2) != taken || fromBytes.papers.size() != reference.papers.size())
        __builtin_trap();
    std::size_t block = size ? 1 + data[0] % 16 : 1;
    if (WosReference::ParseUtf8(bytes, 0, inBlocks, 2, block) != taken || inBlocks.papers.size() != reference.papers.size())
        __builtin_trap();
    for (std::size_t i = 0; i < reference.papers.size(); ++i) {
        const WosReference::Paper &whole = fromBytes.papers[i], &cut = inBlocks.papers[i];
        if (cut.ut != whole.ut || cut.title != whole.title || cut.doi != whole.doi || cut.au != whole.au ||
            cut.af != whole.af || cut.c3 != whole.c3 || cut.addresses.size() != whole.addresses.size())
            __builtin_trap();
    }
    if (!taken) return 0;
    WosStyle::Learner learner;
    for (const WosReference::Paper& paper : reference.papers) learner.NotePaper(paper);
    for (const WosReference::Paper& paper : reference.papers) {
        Text authors, affiliations;  // the paper's own, as an EI record of it would give them
        for (TextView name : paper.af) authors.append(name).append(u" (1); ");
        for (const WosReference::Address& address : paper.addresses) affiliations.append(u"(1) ").append(address.text).append(u"; ");
        learner.Keep(WosStyle::Learner::VotesOf(authors, affiliations, paper));
    }
    WosStyle::Style style = learner.Finish();
    OutputLines out;
    for (const WosReference::Paper& paper : reference.papers) {
        for (TextView name : paper.af) {
            out.Append(WosStyle::AuOf(style, name));
            out.Append(WosStyle::AfOf(style, name));
        }
        for (const WosReference::Address& address : paper.addresses) {
            std::optional<TextView> organisation;
            AddressForm::AppendWos(address.text, out, &organisation, nullptr, &style);
        }
        if (out.text.size() > (1 << 24)) out.text.clear();
    }
    WosStyle::ShortName(text);
    return 0;
}
