#include "text/ansi_codec.h"

#include "text/scan.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ruvuvov1 {

namespace {

constexpr UChar kReplacementCharacter = 0xFFFD;

// ICU substitutes U+001A for some code pages; the reader wants U+FFFD always.
void WriteReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                               UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) return;
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kReplacementCharacter, 1, 0, status);
}

UConverter* OpenConverter(const char* name, Error& error) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status) || status == U_AMBIGUOUS_ALIAS_WARNING) {
        // An ambiguous alias still opens, so only a failure is an error.
        if (U_FAILURE(status)) {
            error = {ErrorCode::kUnknownEncoding, name ? name : "(default)", u_errorName(status)};
            return nullptr;
        }
    }
    ucnv_setToUCallBack(converter, WriteReplacementCharacter, nullptr, nullptr, nullptr, &status);
    ucnv_setSubstChars(converter, "?", 1, &status);
    if (U_FAILURE(status)) {
        error = {ErrorCode::kUnknownEncoding, name ? name : "(default)", u_errorName(status)};
        ucnv_close(converter);
        return nullptr;
    }
    return converter;
}

bool IsUtf8(UConverter* converter) {
    UErrorCode status = U_ZERO_ERROR;
    return ucnv_compareNames(ucnv_getName(converter, &status), "UTF-8") == 0;
}

bool IsPlainAscii(UConverter* converter) {
    UErrorCode status = U_ZERO_ERROR;
    return ucnv_compareNames(ucnv_getName(converter, &status), "US-ASCII") == 0;
}

// ICU counts in int32_t; larger inputs are converted in slices.
constexpr std::size_t kSlice = 1 << 26;

}  // namespace

void AnsiCodec::Closer::operator()(UConverter* converter) const { ucnv_close(converter); }

AnsiCodec::AnsiCodec(std::shared_ptr<UConverter> converter)
    : converter_(std::move(converter)), utf8_(IsUtf8(converter_.get())) {}

AnsiCodec AnsiCodec::ForSystem() {
    Error error;
    UConverter* converter = OpenConverter(nullptr, error);
    if (converter && IsPlainAscii(converter)) {
        ucnv_close(converter);
        converter = nullptr;
    }
    if (!converter) converter = OpenConverter("UTF-8", error);
    return AnsiCodec(std::shared_ptr<UConverter>(converter, Closer{}));
}

std::optional<AnsiCodec> AnsiCodec::Named(const std::string& name, Error& error) {
    if (name.empty()) {
        error = {ErrorCode::kUnknownEncoding, "\"\"", "no name given"};
        return std::nullopt;
    }
    UConverter* converter = OpenConverter(name.c_str(), error);
    if (!converter) return std::nullopt;
    return AnsiCodec(std::shared_ptr<UConverter>(converter, Closer{}));
}

std::string AnsiCodec::Name() const {
    UErrorCode status = U_ZERO_ERROR;
    return ucnv_getName(converter_.get(), &status);
}

// Exports are mostly ASCII: runs of it are widened or narrowed directly, and
// only the other runs go through ICU.
void AnsiCodec::DecodeUtf8Into(std::string_view bytes, Text& out) {
    out.resize(bytes.size());  // UTF-8 never gives more code units than bytes
    char16_t* target = out.data();
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t ascii = scan::WidenAscii(bytes.substr(i), target);
        i += ascii;
        target += ascii;
        if (i == bytes.size()) break;
        std::size_t end = i;
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80 && end - i < kSlice) ++end;
        while (end - i == kSlice && end > i + 1 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(reinterpret_cast<UChar*>(target), static_cast<int32_t>(end - i), &length, bytes.data() + i,
                             static_cast<int32_t>(end - i), kReplacementCharacter, nullptr, &status);
        target += std::max(length, 0);
        i = end;
    }
    out.resize(static_cast<std::size_t>(target - out.data()));
}

Text AnsiCodec::DecodeUtf8(std::string_view bytes) {
    Text out;
    DecodeUtf8Into(bytes, out);
    return out;
}

void AnsiCodec::EncodeUtf8Append(TextView text, std::string& out) {
    std::size_t written = out.size();
    out.resize(written + text.size());  // room for ASCII; grown where other text comes
    char* target = out.data() + written;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t ascii = scan::NarrowAscii(text.substr(i), target);
        i += ascii;
        target += ascii;
        if (i == text.size()) break;
        std::size_t end = i;
        while (end < text.size() && text[end] >= 0x80 && end - i < kSlice) ++end;
        if (end < text.size() && U16_IS_LEAD(text[end - 1]) && end - i == kSlice) --end;
        // Three bytes at most for each code unit of this run; ASCII after it needs one.
        std::size_t used = static_cast<std::size_t>(target - out.data());
        out.resize(used + (end - i) * 3 + (text.size() - end));
        target = out.data() + used;
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        auto room = static_cast<int32_t>((end - i) * 3);
        u_strToUTF8WithSub(target, room, &length, reinterpret_cast<const UChar*>(text.data() + i),
                           static_cast<int32_t>(end - i), '?', nullptr, &status);
        target += std::max(length, 0);
        i = end;
    }
    out.resize(static_cast<std::size_t>(target - out.data()));
}

std::string AnsiCodec::EncodeUtf8(TextView text) {
    std::string out;
    EncodeUtf8Append(text, out);
    return out;
}

Text AnsiCodec::Decode(std::string_view bytes) const {
    Text out;
    DecodeInto(bytes, out);
    return out;
}

namespace {

// Runs one of ICU's streaming conversions from `source` into `out` behind
// `written`, growing `out` whenever the converter asks for room. ICU counts
// in int32_t, so both sides go in slices.
template <typename From, typename Out, typename Convert>
void ConvertInSlices(const From* source, const From* sourceEnd, Out& out, std::size_t written, Convert convert) {
    using To = typename Out::value_type;
    for (;;) {
        const From* sliceEnd = sourceEnd - source > static_cast<std::ptrdiff_t>(kSlice) ? source + kSlice : sourceEnd;
        To* targetStart = out.data() + written;
        To* target = targetStart;
        UErrorCode status = U_ZERO_ERROR;
        convert(&target, targetStart + std::min(out.size() - written, kSlice), &source, sliceEnd,
                sliceEnd == sourceEnd, &status);
        written += static_cast<std::size_t>(target - targetStart);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            if (out.size() - written < 64) out.resize(out.size() + out.size() / 2 + 64);
            continue;
        }
        if (U_FAILURE(status) || source == sourceEnd) break;
    }
    out.resize(written);
}

}  // namespace

void AnsiCodec::DecodeInto(std::string_view bytes, Text& out) const {
    if (utf8_) {
        DecodeUtf8Into(bytes, out);
        return;
    }
    UConverter* converter = converter_.get();
    ucnv_resetToUnicode(converter);
    out.resize(bytes.size() + 16);
    ConvertInSlices(bytes.data(), bytes.data() + bytes.size(), out, 0,
                    [converter](char16_t** target, char16_t* targetEnd, const char** source, const char* sourceEnd,
                                bool flush, UErrorCode* status) {
                        ucnv_toUnicode(converter, reinterpret_cast<UChar**>(target), reinterpret_cast<UChar*>(targetEnd),
                                       source, sourceEnd, nullptr, flush, status);
                    });
}

void AnsiCodec::EncodeAppend(TextView text, std::string& out) const {
    if (utf8_) {
        EncodeUtf8Append(text, out);
        return;
    }
    UConverter* converter = converter_.get();
    ucnv_resetFromUnicode(converter);
    std::size_t written = out.size();
    out.resize(written + text.size() * 2 + 16);
    ConvertInSlices(text.data(), text.data() + text.size(), out, written,
                    [converter](char** target, char* targetEnd, const char16_t** source, const char16_t* sourceEnd,
                                bool flush, UErrorCode* status) {
                        ucnv_fromUnicode(converter, target, targetEnd, reinterpret_cast<const UChar**>(source),
                                         reinterpret_cast<const UChar*>(sourceEnd), nullptr, flush, status);
                    });
}

std::string AnsiCodec::Encode(TextView text) const {
    std::string out;
    EncodeAppend(text, out);
    return out;
}

}  // namespace ruvuvov1
