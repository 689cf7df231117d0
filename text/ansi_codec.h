// Conversion between file bytes and text in one narrow code page.
#pragma once

#include "text/error.h"
#include "text/primitives.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct UConverter;
struct USet;

namespace ruvuvov1 {

class AnsiCodec {
    struct Shared;

public:
    // The code page for a C library codeset name («ANSI_X3.4-1968», «GB2312»,
    // «windows-936»): UTF-8 for plain ASCII or a name ICU does not know.
    static AnsiCodec ForCodeset(const std::string& codeset);
    // A named code page such as "GBK", "UTF-8" or "windows-1252".
    static std::optional<AnsiCodec> Named(const std::string& name, Error& error);

    // Decodes one stream of bytes block by block: a character split by the end
    // of a block is decoded whole with the next one. Each decoder has its own
    // conversion state and counts the invalid sequences it replaced by U+FFFD.
    class Decoder {
    public:
        // Appends the text of `bytes`; `last` ends the stream.
        void DecodeAppend(std::string_view bytes, bool last, Text& out);
        // The same, written at `buffer[used]` on, `used` moved past it: the
        // units beyond `used` are room, and the buffer grows only where
        // that is too small, so that a buffer used again is not filled first.
        void DecodeInto(std::string_view bytes, bool last, Text& buffer, std::size_t& used);
        long long Replaced() const { return replaced_; }

    private:
        friend class AnsiCodec;
        struct Closer {
            void operator()(UConverter* converter) const;
        };
        std::unique_ptr<UConverter, Closer> converter_;  // null for UTF-8
        std::string carry_;  // UTF-8: the start of a character cut by the block end
        long long replaced_ = 0;
        const long long* callbackCounts_ = nullptr;  // where the converter's callback counts
    };
    Decoder NewDecoder() const;

    // Encodes as EncodeAppend() does, with a conversion state of its own:
    // each thread that encodes at once needs its own encoder.
    class Encoder {
    public:
        void EncodeAppend(TextView text, std::string& out, long long* inexact = nullptr);
        // The same, written at `buffer[used]` on, as DecodeInto() writes.
        void EncodeInto(TextView text, std::string& buffer, std::size_t& used, long long* inexact = nullptr);

    private:
        friend class AnsiCodec;
        std::shared_ptr<const Shared> shared_;
        std::unique_ptr<UConverter, Decoder::Closer> converter_;  // null for UTF-8
    };
    Encoder NewEncoder() const;

    // The whole of `bytes`; invalid byte sequences become U+FFFD. No
    // byte-order mark is looked at.
    Text Decode(std::string_view bytes) const;

    // Appends `text` in the code page. A letter the code page cannot hold is
    // written without its accents where the code page holds the bare letter
    // ("Özsu" as "Ozsu" in GBK), anything else it cannot hold as "?".
    // `inexact`, when given, counts the characters not written as they are.
    // Not for several threads at once: they take an Encoder each.
    void EncodeAppend(TextView text, std::string& out, long long* inexact = nullptr) const;
    std::string Encode(TextView text) const;

    // The code page's name, as it was asked for.
    std::string Name() const;
    // Whether both are the same code page, by whatever names they were asked for.
    bool SameAs(const AnsiCodec& other) const;

    // True for a code page the user named (Named()), which is taken as it is
    // for every file without a byte-order mark; false for the locale's
    // (SystemCodePage(), ForCodeset()), which a file's own bytes may overrule.
    bool WasNamed() const;
    // True where the bytes of printable ASCII, tab, LF and CR stand for those
    // characters, alone and in both directions (UTF-8, GBK, Big5, Shift_JIS,
    // windows-1252, …), so that a search for ASCII bytes finds characters;
    // false for UTF-16, UTF-32, EBCDIC and the code pages that shift their
    // meaning (ISO-2022, UTF-7, HZ).
    bool KeepsAscii() const;

    // UTF-8, whatever the code page; invalid sequences become U+FFFD, lone
    // surrogates "?". `replaced` counts either.
    static Text DecodeUtf8(std::string_view bytes);
    static void DecodeUtf8Append(std::string_view bytes, Text& out, long long* replaced = nullptr);
    // Writes the text of `bytes` at `target`, which has room for bytes.size()
    // units (UTF-8 never gives more); returns how many it wrote.
    static std::size_t DecodeUtf8Into(std::string_view bytes, char16_t* target, long long* replaced = nullptr);
    static std::string EncodeUtf8(TextView text);
    static void EncodeUtf8Append(TextView text, std::string& out, long long* replaced = nullptr);
    static void EncodeUtf8Into(TextView text, std::string& buffer, std::size_t& used, long long* replaced = nullptr);

private:
    explicit AnsiCodec(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
};

}  // namespace ruvuvov1
