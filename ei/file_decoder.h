// The record reader's first stage: one export file's bytes decoded block by
// block, in the form they were found to be in: a byte-order mark's, the
// code page the user named, or, judged by the bytes, UTF-8, windows-1252 or
// the locale's (each part in its own, in a file joined from parts).
#pragma once

#include "ei/encoding_marks.h"
#include "ei/file_parts.h"
#include "ei/line_cutter.h"
#include "text/ansi_codec.h"
#include "text/code_page_judge.h"
#include "text/error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ruvuvov1::EiExportReader {

// Reads the file's next bytes from `offset` into `bytes`; `last` when they end it.
using ReadMore = std::function<Error(std::uint64_t offset, std::string& bytes, bool& last)>;

class FileDecoder {
public:
    // `codec`: the code page the user named, or the locale's, judged among
    // `candidates`. `firstBlock`: the file's first bytes, of which the first
    // `lookAt` tell UTF-16 saved without a mark.
    FileDecoder(const AnsiCodec& codec, const CodePageCandidates& candidates, std::string_view firstBlock,
                std::size_t lookAt);
    // For a part of a file whose first bytes told `mark` (Mark()), from
    // `start` on: a file without a mark is judged once for all its parts,
    // through `judgement`, by `wholeFile`, which reads the file from any offset.
    FileDecoder(const AnsiCodec& codec, const CodePageCandidates& candidates, const Marked& mark, std::uint64_t start,
                SharedJudgement& judgement, ReadMore wholeFile);

    // What the first bytes told: a byte-order mark, UTF-16 without one, or nothing.
    const Marked& Mark() const { return mark_; }

    // The bytes of the first block that are its byte-order mark.
    std::size_t MarkBytes() const { return mark_.markBytes; }

    // Exports end lines in CR LF. A file without any was saved by an editor
    // that ends them in LF, or, without LF as well, in CR alone. Read on
    // from the first block while its bytes do not tell.
    Error FindLineEnds(std::string_view firstBlock, bool last, const ReadMore& readMore, LineEnds& ends) const;

    // Appends the text of `bytes`, which start at `offset` in the file, at
    // `text[used]`, moving `used` past it. `readMore` reads the rest of the
    // file where the judge of its code page needs it.
    Error Decode(std::string_view bytes, std::uint64_t offset, bool last, Text& text, std::size_t& used,
                 const ReadMore& readMore);

    // The characters shown as U+FFFD: byte sequences that are no character, and NUL.
    long long Undecodable() const { return replaced_ + (decoder_ ? decoder_->Replaced() : 0); }
    // What the bytes were judged to be, where they were; the candidates' codecs
    // by the verdict's numbers.
    const std::optional<CodePageVerdict>& Judged() const { return verdict_; }
    // False where another part of the file judged it: that part tells of it.
    bool JudgedHere() const { return judgedHere_; }
    const std::vector<AnsiCodec>& Candidates() const { return candidates_.Codecs(); }
    // Where in the text the last Decode() put the last line break other than
    // CR or LF (VT, FF, NEL, LS, …), or npos.
    std::size_t LastOtherLineBreak() const { return lastOtherLineBreak_; }

private:
    void UseDecoder(const AnsiCodec& codec);
    Error Judge(std::string_view bytes, std::uint64_t offset, char before, bool last, const ReadMore& readMore);
    // The same through the shared judgement, for the byte at `at` of a part.
    Error JudgeShared(std::uint64_t at, char before);
    // The decoder the verdict has at `at`, past the parts of a joined file that begin before it.
    void UseVerdictAt(std::uint64_t at);
    // Decodes with the decoder of each part of the file the bytes lie in.
    void DecodeParts(std::string_view bytes, std::uint64_t offset, bool last, Text& text, std::size_t& used);

    const AnsiCodec& codec_;
    const CodePageCandidates& candidates_;
    Marked mark_;
    std::optional<AnsiCodec::Decoder> decoder_;
    long long replaced_ = 0;
    std::size_t lastOtherLineBreak_ = TextView::npos;
    std::optional<CodePageVerdict> verdict_;
    std::size_t nextPart_ = 0;  // of the verdict's parts, the next to begin
    std::size_t markLeft_ = 0;  // bytes of a part's byte-order mark still to be skipped
    bool byteForByte_ = true;  // ASCII so far, or UTF-8: a character is NUL only where its byte is
    std::uint64_t start_ = 0;  // where the part begins in the file
    SharedJudgement* shared_ = nullptr;
    ReadMore wholeFile_;
    bool judgedHere_ = true;
};

}  // namespace ruvuvov1::EiExportReader
