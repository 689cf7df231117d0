#include "ei/record_key.h"

#include "ei/entities.h"
#include "text/ansi_codec.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace ruvuvov1::EiExportReader {

namespace {

TextView Trimmed(TextView text) {
    std::size_t first = 0, last = text.size();
    while (first < last && (text[first] == u' ' || text[first] == u'\t')) ++first;
    while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t')) --last;
    return text.substr(first, last - first);
}

// A part as it is compared: its references decoded, in capitals, letters, digits and spaces alone.
void AppendPart(TextView part, Text& key) {
    for (char16_t c : UpperCase(DecodeEntities(part)))
        if (u_isalnum(c) || c == u' ') key += c;
}

}  // namespace

Text PaperKey(const PaperKeyParts& parts) {
    Text key;
    AppendPart(parts.title, key);
    TextView author = parts.firstAuthor.substr(0, std::min(parts.firstAuthor.find(u';'), parts.firstAuthor.size()));
    TextView surname = Trimmed(author.substr(0, std::min(author.find(u','), author.size())));
    for (TextView part : {surname, parts.year, parts.source, parts.volume, parts.issue, parts.pages}) {
        key += u'\x1F';
        AppendPart(Trimmed(part), key);
    }
    // FNV-1a over the key's UTF-8: the same on every platform and run.
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char byte : AnsiCodec::EncodeUtf8(key)) hash = (hash ^ byte) * 1099511628211ULL;
    Text out = u"EI";
    for (int shift = 48; shift >= 0; shift -= 4) out += u"0123456789ABCDEF"[(hash >> shift) & 0xF];
    return out;
}

Text PaperKeyOf(const Record& r) {
    TextView source = r[kSourceTitle].empty() ? r[kSource] : r[kSourceTitle];
    return PaperKey({r[kTitle], r[kAuthors], r[kPublicationYear], source, r[kVolume], r[kIssue], r[kPages]});
}

}  // namespace ruvuvov1::EiExportReader
