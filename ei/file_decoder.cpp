#include "ei/file_decoder.h"

#include "text/code_page_judge.h"
#include "text/scan.h"

#include <algorithm>

namespace ruvuvov1::EiExportReader {

// A byte-order mark decides; else a code page the user named; else the
// bytes, among the candidates (see Decode()).
FileDecoder::FileDecoder(const AnsiCodec& codec, const CodePageCandidates& candidates, std::string_view firstBlock,
                         std::size_t lookAt)
    : codec_(codec), candidates_(candidates), mark_(ByteOrderMark(firstBlock)) {
    if (!mark_.codePage && !codec.WasNamed()) mark_ = Utf16WithoutMark(firstBlock, lookAt);
    if (mark_.codePage) UseDecoder(NamedCodec(mark_.codePage));
    else if (!codec.KeepsAscii()) UseDecoder(codec);
}

FileDecoder::FileDecoder(const AnsiCodec& codec, const CodePageCandidates& candidates, const Marked& mark,
                         std::uint64_t start, SharedJudgement& judgement, ReadMore wholeFile)
    : codec_(codec), candidates_(candidates), mark_(mark), start_(start), shared_(&judgement),
      wholeFile_(std::move(wholeFile)) {
    if (mark_.codePage) UseDecoder(NamedCodec(mark_.codePage));
    else if (!codec.KeepsAscii()) UseDecoder(codec);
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
// that is not: from there on it is in the code page the user named, or in
// the one its bytes read best in (a file re-saved by an editor, or by a
// program of the user's system, or in the code page EI's downloads
// declare), each part of a joined file in its own.
Error FileDecoder::Decode(std::string_view bytes, std::uint64_t offset, bool last, Text& text, std::size_t& used,
                          const ReadMore& readMore) {
    const std::size_t start = used;
    const std::uint64_t next = offset + bytes.size();
    if (offset == 0) bytes.remove_prefix(std::min(bytes.size(), mark_.markBytes));
    bool byteForByte = byteForByte_;
    if (!decoder_) {
        // One pass finds the end of the ASCII and widens it, into room that
        // the buffer keeps from block to block.
        if (text.size() < start + bytes.size()) text.resize(start + bytes.size());
        std::size_t ascii = scan::WidenAscii(bytes, text.data() + start);
        used += ascii;
        if (ascii < bytes.size()) {
            // The character before the first that is not ASCII tells whether that one stands inside a word.
            char before = ascii > 0 ? bytes[ascii - 1] : used > 0 ? static_cast<char>(text[used - 1]) : ' ';
            const std::uint64_t at = next - (bytes.size() - ascii);
            if (codec_.WasNamed()) {
                UseDecoder(codec_);
            } else if (shared_) {
                if (Error error = JudgeShared(at, before)) return error;
                UseVerdictAt(at);
            } else {
                if (Error error = Judge(bytes.substr(ascii), at, before, last, readMore)) return error;
                UseDecoder(Candidates()[verdict_->chosen]);
            }
            byteForByte = byteForByte_;
            DecodeParts(bytes.substr(ascii), at, last, text, used);
        }
    } else {
        DecodeParts(bytes, next - bytes.size(), last, text, used);
    }
    byteForByte = byteForByte && byteForByte_;
    // NUL is no character of any text: it is shown and counted as one that
    // could not be decoded. A line break other than CR and LF is noted, for
    // EI.txt to write as a space. In ASCII and UTF-8 the bytes tell whether
    // to look.
    lastOtherLineBreak_ = TextView::npos;
    if (byteForByte && !scan::MayHoldNulOrOtherBreak(bytes)) return {};
    TextView decoded(text.data(), used);
    for (std::size_t at = scan::FindNulOrOtherBreak(decoded, start); at != Text::npos;
         at = scan::FindNulOrOtherBreak(decoded, at + 1)) {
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
    if (decoder_) replaced_ += decoder_->Replaced();
    decoder_.emplace(codec.NewDecoder());
    byteForByte_ = codec.Name() == "UTF-8";
}

void FileDecoder::DecodeParts(std::string_view bytes, std::uint64_t offset, bool last, Text& text, std::size_t& used) {
    const std::vector<CodePageVerdict::Part>* parts = verdict_ ? &verdict_->parts : nullptr;
    auto skipMark = [&] {  // a part's byte-order mark, which may go on in the next block
        std::size_t skipped = std::min(markLeft_, bytes.size());
        bytes.remove_prefix(skipped);
        offset += skipped;
        markLeft_ -= skipped;
    };
    skipMark();
    while (parts && nextPart_ < parts->size() && (*parts)[nextPart_].offset < offset + bytes.size()) {
        // A part begins at a record's start, in ASCII, or at a byte-order mark: no character is cut.
        const CodePageVerdict::Part& part = (*parts)[nextPart_++];
        std::size_t before = part.offset > offset ? static_cast<std::size_t>(part.offset - offset) : 0;
        decoder_->DecodeInto(bytes.substr(0, before), true, text, used);
        bytes.remove_prefix(before);
        offset += before;
        UseDecoder(Candidates()[part.candidate]);
        markLeft_ = part.markBytes;
        skipMark();
    }
    decoder_->DecodeInto(bytes, last, text, used);
}

// Judges `bytes` and the file's bytes from `offset` on, to its end.
Error FileDecoder::Judge(std::string_view bytes, std::uint64_t offset, char before, bool last,
                         const ReadMore& readMore) {
    CodePageJudge judge(candidates_, offset, before);
    judge.Take(bytes, last);
    std::string more;
    for (std::uint64_t at = offset + bytes.size(); !last; at += more.size()) {
        if (Error error = readMore(at, more, last)) return error;
        judge.Take(more, last);
    }
    verdict_ = judge.Verdict();
    return {};
}

// The file's first byte that is not ASCII may lie before the part: the
// verdict is the one the whole file's reading reaches there.
Error FileDecoder::JudgeShared(std::uint64_t at, char before) {
    CodePageVerdict verdict;
    Error error = shared_->Get(
        [&](CodePageVerdict& judged) -> Error {
            std::uint64_t first = at;
            char firstBefore = before;
            std::string bytes;
            bool last = false;
            char previous = ' ';
            for (std::uint64_t offset = 0; start_ > 0 && offset < at && !last; offset += bytes.size()) {
                if (Error error = wholeFile_(offset, bytes, last)) return error;
                std::string_view block = std::string_view(bytes).substr(0, static_cast<std::size_t>(
                                                                               std::min<std::uint64_t>(bytes.size(), at - offset)));
                std::size_t ascii = scan::AsciiPrefix(block);
                if (ascii < block.size()) {
                    first = offset + ascii;
                    firstBefore = ascii > 0 ? block[ascii - 1] : previous;
                    break;
                }
                if (!block.empty()) previous = block.back();
                if (bytes.empty()) break;
            }
            CodePageJudge judge(candidates_, first, firstBefore);
            last = false;
            for (std::uint64_t offset = first; !last; offset += bytes.size()) {
                if (Error error = wholeFile_(offset, bytes, last)) return error;
                judge.Take(bytes, last);
                if (bytes.empty()) break;
            }
            judged = judge.Verdict();
            return {};
        },
        verdict, judgedHere_);
    if (error) return error;
    verdict_ = std::move(verdict);
    return {};
}

void FileDecoder::UseVerdictAt(std::uint64_t at) {
    const CodePageVerdict& verdict = *verdict_;
    std::size_t candidate = verdict.chosen;
    nextPart_ = 0;
    for (; nextPart_ < verdict.parts.size() && verdict.parts[nextPart_].offset < at; ++nextPart_) {
        const CodePageVerdict::Part& part = verdict.parts[nextPart_];
        candidate = part.candidate;
        markLeft_ = part.offset + part.markBytes > at ? static_cast<std::size_t>(part.offset + part.markBytes - at) : 0;
    }
    UseDecoder(Candidates()[candidate]);
}

}  // namespace ruvuvov1::EiExportReader
