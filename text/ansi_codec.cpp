#include "text/ansi_codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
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

Text AnsiCodec::DecodeUtf8(std::string_view bytes) {
    Text out;
    while (!bytes.empty()) {
        // Cut a slice only before a lead byte, so no sequence is split.
        std::size_t take = std::min(bytes.size(), kSlice);
        while (take < bytes.size() && take > 0 && (static_cast<unsigned char>(bytes[take]) & 0xC0) == 0x80) --take;
        if (take == 0) take = std::min(bytes.size(), kSlice);
        std::size_t used = out.size();
        out.resize(used + take);
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data() + used), static_cast<int32_t>(take), &length,
                             bytes.data(), static_cast<int32_t>(take), kReplacementCharacter, nullptr, &status);
        out.resize(used + static_cast<std::size_t>(std::max(length, 0)));
        bytes.remove_prefix(take);
    }
    return out;
}

std::string AnsiCodec::EncodeUtf8(TextView text) {
    std::string out;
    while (!text.empty()) {
        std::size_t take = std::min(text.size(), kSlice);
        if (take < text.size() && U16_IS_LEAD(text[take - 1])) --take;
        if (take == 0) take = 1;
        std::size_t used = out.size();
        out.resize(used + take * 3);
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strToUTF8WithSub(out.data() + used, static_cast<int32_t>(take * 3), &length,
                           reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(take), '?', nullptr,
                           &status);
        out.resize(used + static_cast<std::size_t>(std::max(length, 0)));
        text.remove_prefix(take);
    }
    return out;
}

Text AnsiCodec::Decode(std::string_view bytes) const {
    if (utf8_) return DecodeUtf8(bytes);
    UConverter* converter = converter_.get();
    ucnv_resetToUnicode(converter);
    Text out(bytes.size() + 16, u'\0');
    const char* source = bytes.data();
    const char* sourceEnd = bytes.data() + bytes.size();
    std::size_t written = 0;
    for (;;) {
        const char* sliceEnd = sourceEnd - source > static_cast<std::ptrdiff_t>(kSlice) ? source + kSlice : sourceEnd;
        UChar* targetStart = reinterpret_cast<UChar*>(out.data() + written);
        std::size_t room = std::min(out.size() - written, kSlice);
        UChar* target = targetStart;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, targetStart + room, &source, sliceEnd, nullptr,
                       sliceEnd == sourceEnd, &status);
        written += static_cast<std::size_t>(target - targetStart);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            if (out.size() - written < 64) out.resize(out.size() + out.size() / 2 + 64);
            continue;
        }
        if (U_FAILURE(status) || (source == sourceEnd && sliceEnd == sourceEnd)) break;
    }
    out.resize(written);
    return out;
}

void AnsiCodec::EncodeAppend(TextView text, std::string& out) const {
    if (utf8_) {
        out += EncodeUtf8(text);
        return;
    }
    UConverter* converter = converter_.get();
    ucnv_resetFromUnicode(converter);
    const UChar* source = reinterpret_cast<const UChar*>(text.data());
    const UChar* sourceEnd = source + text.size();
    std::size_t written = out.size();
    out.resize(written + text.size() * 2 + 16);
    for (;;) {
        char* targetStart = out.data() + written;
        std::size_t room = std::min(out.size() - written, kSlice);
        char* target = targetStart;
        const UChar* sliceEnd = sourceEnd - source > static_cast<std::ptrdiff_t>(kSlice) ? source + kSlice : sourceEnd;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter, &target, targetStart + room, &source, sliceEnd, nullptr,
                         sliceEnd == sourceEnd, &status);
        written += static_cast<std::size_t>(target - targetStart);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            if (out.size() - written < 64) out.resize(out.size() + out.size() / 2 + 64);
            continue;
        }
        if (U_FAILURE(status) || (source == sourceEnd && sliceEnd == sourceEnd)) break;
    }
    out.resize(written);
}

std::string AnsiCodec::Encode(TextView text) const {
    std::string out;
    EncodeAppend(text, out);
    return out;
}

}  // namespace ruvuvov1
