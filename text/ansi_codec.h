// Conversion between file bytes and text in one narrow code page.
#pragma once

#include "text/error.h"
#include "text/primitives.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct UConverter;

namespace ruvuvov1 {

class AnsiCodec {
public:
    // The code page of the user's locale (call setlocale(LC_ALL, "") first);
    // UTF-8 where the locale's is plain ASCII.
    static AnsiCodec ForSystem();
    // A named code page such as "GBK", "UTF-8" or "windows-1252".
    static std::optional<AnsiCodec> Named(const std::string& name, Error& error);

    // Invalid byte sequences become U+FFFD. No byte-order mark is looked at.
    Text Decode(std::string_view bytes) const;
    // The same into `out`, whose storage is reused.
    void DecodeInto(std::string_view bytes, Text& out) const;
    // Characters the code page cannot hold become "?". Appends to `out`.
    void EncodeAppend(TextView text, std::string& out) const;
    std::string Encode(TextView text) const;

    // The code page's canonical name.
    std::string Name() const;

    // UTF-8 decoding with U+FFFD for invalid sequences, whatever the code page.
    static Text DecodeUtf8(std::string_view bytes);
    static void DecodeUtf8Into(std::string_view bytes, Text& out);
    static std::string EncodeUtf8(TextView text);
    static void EncodeUtf8Append(TextView text, std::string& out);

private:
    struct Closer {
        void operator()(UConverter* converter) const;
    };
    explicit AnsiCodec(std::shared_ptr<UConverter> converter);

    std::shared_ptr<UConverter> converter_;
    bool utf8_ = false;
};

}  // namespace ruvuvov1
