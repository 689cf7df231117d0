#include "ei/file_decoder.h"

#include "text/code_page_judge.h"
#include "text/scan.h"

#include <algorithm>

namespace ruvuvov1::EiExportReader {

// A byte-order mark decides; else a code page the user named; else the
// bytes, between UTF-8 and the locale's code page (see Decode()).
FileDecoder::FileDecoder(const AnsiCodec& codec, std::string_view firstBlock, std::size_t lookAt)
    : codec_(codec), mark_(ByteOrderMark(firstBlock)) {
    if (!mark_.codePage && !codec.WasNamed()) mark_ = Utf16WithoutMark(firstBlock, lookAt);
    if (mark_.codePage) UseDecoder(NamedCodec(mark_.codePage));
    else if (codec.Name() == "UTF-8" || !codec.KeepsAscii()) UseDecoder(codec);
}

// The bytes tell in any code page that keeps ASCII as it is; UTF-16 and
// the other forms are decoded.
Error FileDecoder::FindLineEnds(std::string_view firstBlock, bool last, const ReadMore& readMore, LineEnds& ends) const {
    std::optional<AnsiCodec::Decoder> decoder;
    if (mark_.codePage && std::string_view(mark_.codePage).starts_with("UTF-16"))
        decoder.emplace(NamedCodec(mark_.codePage).NewDecoder());
    else if (!mark_.codePage && !codec_.KeepsAscii())
        decoder.emplace(codec_.NewDecoder());
    bool lf = false, cr = false, endsInCr = false;
    std::string bytes;
    Text text;
    for (std::uint64_t offset = 0;;) {
        std::string_view block = offset == 0 ? firstBlock : std::string_view(bytes);
        if (decoder) {
            text.clear();
            decoder->DecodeAppend(offset == 0 ? block.substr(mark_.markBytes) : block, last, text);
            for (char16_t c : text) {
                if (c == u'\n' && endsInCr) {
                    ends = LineEnds::kCrLf;
                    return {};
                }
                lf = lf || c == u'\n';
                cr = cr || c == u'\r';
                endsInCr = c == u'\r';
            }
        } else {
            if ((endsInCr && !block.empty() && block[0] == '\n') || block.find("\r\n") != std::string_view::npos) {
                ends = LineEnds::kCrLf;
                return {};
            }
            lf = lf || block.find('\n') != std::string_view::npos;
            cr = cr || block.find('\r') != std::string_view::npos;
            endsInCr = !block.empty() && block.back() == '\r';
        }
        if (last) break;
        offset += block.size();
        if (Error error = readMore(offset, bytes, last)) return error;
    }
    ends = lf || !cr ? LineEnds::kLf : LineEnds::kCr;
    return {};
}

// A file without a byte-order mark is read as ASCII until its first byte
// that is not: from there on it is in the code page the user named, or, in
// the locale's, judged by the rest of its bytes against UTF-8 (a file
// re-saved by an editor).
Error FileDecoder::Decode(std::string_view bytes, std::uint64_t offset, bool last, Text& text, std::size_t& used,
                          const ReadMore& readMore) {
    const std::size_t start = used;
    const std::uint64_t next = offset + bytes.size();
    if (offset == 0) bytes.remove_prefix(std::min(bytes.size(), mark_.markBytes));
    if (!decoder_) {
        // One pass finds the end of the ASCII and widens it, into room that
        // the buffer keeps from block to block.
        if (text.size() < start + bytes.size()) text.resize(start + bytes.size());
        std::size_t ascii = scan::WidenAscii(bytes, text.data() + start);
        used += ascii;
        if (ascii < bytes.size()) {
            bool utf8 = false;
            // The character before the first that is not ASCII tells whether that one stands inside a word.
            char before = ascii > 0 ? bytes[ascii - 1] : used > 0 ? static_cast<char>(text[used - 1]) : ' ';
            if (!codec_.WasNamed())
                if (Error error = RestIsUtf8(bytes.substr(ascii), before, next, last, readMore, utf8))
                    return error;
            readAsUtf8_ = utf8;
            UseDecoder(utf8 ? NamedCodec("UTF-8") : codec_);
            decoder_->DecodeInto(bytes.substr(ascii), last, text, used);
        }
    } else {
        decoder_->DecodeInto(bytes, last, text, used);
    }
    // NUL is no character of any text: it is shown and counted as one that
    // could not be decoded. A line break other than CR and LF is noted, for
    // EI.txt to write as a space. In ASCII and UTF-8 the bytes tell whether
    // to look.
    lastOtherLineBreak_ = TextView::npos;
    if (byteForByte_ && !scan::MayHoldNulOrOtherLineBreak(bytes)) return {};
    TextView decoded(text.data(), used);
    for (std::size_t at = scan::FindNulOrOtherLineBreak(decoded, start); at != Text::npos;
         at = scan::FindNulOrOtherLineBreak(decoded, at + 1)) {
        if (text[at] != 0) {
            lastOtherLineBreak_ = at;
            continue;
        }
        text[at] = u'\uFFFD';
        ++replaced_;
    }
    return {};
}

void FileDecoder::UseDecoder(const AnsiCodec& codec) {
    decoder_.emplace(codec.NewDecoder());
    byteForByte_ = codec.Name() == "UTF-8";
}

// Whether `bytes` and the file's bytes from `offset` on read better as
// UTF-8 than in the locale's code page.
Error FileDecoder::RestIsUtf8(std::string_view bytes, char before, std::uint64_t offset, bool last,
                              const ReadMore& readMore, bool& utf8) const {
    CodePageJudge judge(codec_, before);
    bool undecided = judge.Take(bytes, last);
    std::string more;
    while (undecided && !last) {
        if (Error error = readMore(offset, more, last)) return error;
        offset += more.size();
        undecided = judge.Take(more, last);
    }
    utf8 = judge.IsUtf8();
    return {};
}

}  // namespace ruvuvov1::EiExportReader
