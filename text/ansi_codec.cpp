#include "text/ansi_codec.h"

#include "text/scan.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace ruvuvov1 {

namespace {

constexpr UChar kReplacementCharacter = 0xFFFD;

// ICU counts in int32_t; larger inputs are converted in slices.
constexpr std::size_t kSlice = 1 << 26;

// ICU substitutes U+001A for some code pages; the reader wants U+FFFD always,
// and counts how often.
void WriteReplacementCharacter(const void* context, UConverterToUnicodeArgs* args, const char*, int32_t,
                               UConverterCallbackReason reason, UErrorCode* status) {
    // Reasons above UCNV_IRREGULAR are reset, close and clone notices, not bad input. Nothing may
    // be written or counted for them, and the context may no longer be alive when they arrive.
    if (reason > UCNV_IRREGULAR) return;
    ++*static_cast<long long*>(const_cast<void*>(context));
    *status = U_ZERO_ERROR;
    // Goes through ICU's callback writer rather than straight to the target, so that a full target
    // is handled as an overflow and the character is not lost.
    ucnv_cbToUWriteUChars(args, &kReplacementCharacter, 1, 0, status);
}

// What the encoder's callback needs: the characters the code page holds, and
// where to count the ones it cannot write as they are.
struct EncodeContext {
    // Borrowed from the codec's shared state, which must outlive the encoding call.
    const USet* encodable;
    long long inexact = 0;
};

// A character the code page lacks: its letter without accents when the code
// page holds that, else "?".
void WriteNearestCharacter(const void* context, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                           UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* status) {
    // This must come before the context is touched. EncodeWith passes a context on its own stack,
    // and the converter still holds that pointer when a later reset, clone or close calls back.
    if (reason > UCNV_IRREGULAR) return;
    auto* encode = static_cast<EncodeContext*>(const_cast<void*>(context));
    ++encode->inexact;
    *status = U_ZERO_ERROR;
    // Only a valid character the code page lacks is worth decomposing. Malformed input, such as an
    // unpaired surrogate, goes straight to "?".
    if (reason == UCNV_UNASSIGNED) {
        UErrorCode normStatus = U_ZERO_ERROR;
        const UNormalizer2* nfd = unorm2_getNFDInstance(&normStatus);
        UChar decomposed[32], bare[32];
        // The length is negative when the character has no decomposition, and a result longer than
        // 32 units sets an error. Both lead to "?".
        int32_t length = U_SUCCESS(normStatus) ? unorm2_getDecomposition(nfd, codePoint, decomposed, 32, &normStatus) : -1;
        int32_t kept = 0;
        bool holds = length > 0 && U_SUCCESS(normStatus);
        // For U+00E9 the decomposition is "e" and U+0301. The accent is a non-spacing mark and is
        // skipped, so "e" alone is kept. One base character outside the code page rejects the
        // whole result, so no partial letter is written.
        for (int32_t i = 0; holds && i < length;) {
            UChar32 c;
            int32_t start = i;
            U16_NEXT(decomposed, i, length, c);
            if (u_charType(c) == U_NON_SPACING_MARK) continue;
            if (!uset_contains(encode->encodable, c)) holds = false;
            while (start < i) bare[kept++] = decomposed[start++];
        }
        // When the decomposition holds nothing but marks, nothing is kept and "?" is written
        // instead of dropping the character silently.
        if (holds && kept > 0) {
            const UChar* from = bare;
            // These units are encoded by the same converter. The check against the encodable set
            // keeps them from being unassigned in turn and calling back here.
            ucnv_cbFromUWriteUChars(args, &from, bare + kept, 0, status);
            return;
        }
    }
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, status);
}

// ICU's comparison ignores case and separators, so "utf8" and "UTF-8" are the same name.
bool SameName(const char* a, const char* b) { return ucnv_compareNames(a, b) == 0; }

// Whether each printable ASCII character, tab, LF and CR, and the shifts
// and escape that stateful code pages begin with, decoded alone, is its
// byte, and is encoded as it. (IBM's Shift_JIS swaps some other controls.)
bool HoldsAsciiAsItIs(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    // A converter of its own, so the probing leaves no state in the shared one.
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status)) return false;
    bool keeps = true;
    for (int c = 0; c < 0x7F && keeps; ++c) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != 0x0E && c != 0x0F && c != 0x1B) continue;
        const char byte = static_cast<char>(c);
        const UChar unit = static_cast<UChar>(c);
        UChar decoded[4];
        char encoded[8];
        status = U_ZERO_ERROR;
        // ucnv_toUChars and ucnv_fromUChars reset the converter first, so each character is tested
        // from the initial state. UTF-16 fails here, as one byte is not a whole code unit.
        int32_t units = ucnv_toUChars(converter, decoded, 4, &byte, 1, &status);
        keeps = U_SUCCESS(status) && units == 1 && decoded[0] == unit;
        status = U_ZERO_ERROR;
        int32_t bytes = ucnv_fromUChars(converter, encoded, 8, &unit, 1, &status);
        keeps = keeps && U_SUCCESS(status) && bytes == 1 && encoded[0] == byte;
    }
    ucnv_close(converter);
    return keeps;
}

// Returns null and fills in the error when ICU does not know the name. The caller owns the
// converter it gets.
UConverter* OpenConverter(const std::string& name, Error& error) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status)) {
        error = {ErrorCode::kUnknownEncoding, name};
        return nullptr;
    }
    return converter;
}

// Slices of one of ICU's streaming conversions from `source` into `out`
// behind `written`, growing `out` whenever the converter asks for room.
template <typename From, typename Out, typename Convert>
void ConvertInSlices(const From* source, const From* sourceEnd, Out& out, std::size_t written, bool flush,
                     Convert convert) {
    using To = typename Out::value_type;
    // Requires `written` to be no more than the size of `out`. The converter moves `source`
    // forward itself, so each round resumes where the last one stopped, and an empty source still
    // gets one call, which lets a flush bring out a character left pending.
    for (;;) {
        const From* sliceEnd = sourceEnd - source > static_cast<std::ptrdiff_t>(kSlice) ? source + kSlice : sourceEnd;
        To* targetStart = out.data() + written;
        To* target = targetStart;
        UErrorCode status = U_ZERO_ERROR;
        // Flushing is allowed only with the final slice. Flushing earlier would make a character
        // cut at a slice end count as truncated.
        convert(&target, targetStart + std::min(out.size() - written, kSlice), &source, sliceEnd,
                flush && sliceEnd == sourceEnd, &status);
        written += static_cast<std::size_t>(target - targetStart);
        // Tested before the end of the source, because ICU may have read everything and still hold
        // output that did not fit. The target is also capped at kSlice, so an overflow does not
        // prove that `out` is full. It grows only when fewer than 64 elements are free: 100
        // becomes 100 + 50 + 64 = 214.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            if (out.size() - written < 64) out.resize(out.size() + out.size() / 2 + 64);
            continue;
        }
        if (U_FAILURE(status) || source == sourceEnd) break;
    }
    // Cuts off the spare room, leaving just what was converted.
    out.resize(written);
}

// The bytes at the end of a UTF-8 block that begin a character the block
// does not finish.
std::size_t UnfinishedTail(std::string_view bytes) {
    // Looks back for a lead byte. A block ending in E2 82 finds E2 at k = 2, which needs 3 bytes,
    // so 2 are held back. With E2 82 AC the lead is at k = 3 and the character is complete, so the
    // result is 0.
    for (std::size_t k = 1; k <= 3 && k <= bytes.size(); ++k) {
        auto c = static_cast<unsigned char>(bytes[bytes.size() - k]);
        if (c < 0x80) return 0;
        if (c >= 0xC0) {
            std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            return need > k ? k : 0;
        }
    }
    // Three continuation bytes without a lead: either a four-byte character ends here or the bytes
    // are malformed, and waiting for more would help neither.
    return 0;
}

// Expects a lead byte of 0xC0 or above; anything lower also yields 2.
std::size_t Utf8SequenceLength(unsigned char lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2; }

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

struct AnsiCodec::Shared {
    std::string name;                 // as it was asked for
    UConverter* converter = nullptr;  // shared by the copies of one codec; used for encoding
    USet* encodable = nullptr;        // what the code page holds, for the encoder's nearest letter
    // When set, `encodable` stays null and neither encoding nor decoding uses the converter.
    bool utf8 = false;
    // False when the codec came from a codeset lookup instead of a caller's explicit name.
    bool named = true;
    bool keepsAscii = false;

    // Null checks are needed because Named drops a half-built object when the converter cannot be
    // opened, and UTF-8 has no set.
    ~Shared() {
        if (encodable) uset_close(encodable);
        if (converter) ucnv_close(converter);
    }
};

void AnsiCodec::Decoder::Closer::operator()(UConverter* converter) const { ucnv_close(converter); }

AnsiCodec::AnsiCodec(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

std::optional<AnsiCodec> AnsiCodec::Named(const std::string& name, Error& error) {
    if (name.empty()) {
        error = {ErrorCode::kUnknownEncoding, ""};
        return std::nullopt;
    }
    auto shared = std::make_shared<Shared>();
    shared->name = name;
    shared->converter = OpenConverter(name, error);
    if (!shared->converter) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Compares ICU's own name for the converter, so aliases of UTF-8 take the direct path too.
    shared->utf8 = SameName(ucnv_getName(shared->converter, &status), "UTF-8");
    if (!shared->utf8) {
        shared->encodable = uset_openEmpty();
        UErrorCode setStatus = U_ZERO_ERROR;
        ucnv_getUnicodeSet(shared->converter, shared->encodable, UCNV_ROUNDTRIP_SET, &setStatus);
        if (U_FAILURE(setStatus)) uset_addRange(shared->encodable, 0, 0x10FFFF);  // the Unicode forms hold all
        // A frozen set cannot change, so encoders on several threads can read it together.
        uset_freeze(shared->encodable);
    }
    if (U_FAILURE(status)) {
        error = {ErrorCode::kUnknownEncoding, name};
        return std::nullopt;
    }
    shared->keepsAscii = shared->utf8 || HoldsAsciiAsItIs(name);
    return AnsiCodec(std::move(shared));
}

AnsiCodec AnsiCodec::ForCodeset(const std::string& codeset) {
    Error error;
    bool plainAscii = codeset.empty() || SameName(codeset.c_str(), "ANSI_X3.4-1968") ||
                      SameName(codeset.c_str(), "US-ASCII") || SameName(codeset.c_str(), "ASCII");
    std::optional<AnsiCodec> codec;
    if (!plainAscii) codec = Named(codeset, error);
    if (!codec) codec = Named("UTF-8", error);
    codec->shared_->named = false;
    return *codec;
}

std::string AnsiCodec::Name() const { return shared_->name; }

bool AnsiCodec::SameAs(const AnsiCodec& other) const {
    UErrorCode status = U_ZERO_ERROR;
    return shared_ == other.shared_ ||
           SameName(ucnv_getName(shared_->converter, &status), ucnv_getName(other.shared_->converter, &status));
}

bool AnsiCodec::WasNamed() const { return shared_->named; }

bool AnsiCodec::KeepsAscii() const { return shared_->keepsAscii; }

AnsiCodec::Decoder AnsiCodec::NewDecoder() const {
    Decoder decoder;
    if (!shared_->utf8) {
        UErrorCode status = U_ZERO_ERROR;
        // A clone keeps its own position inside a character, so decoders do not disturb each
        // other. For UTF-8 `converter_` stays empty, which is how the decoder recognizes that
        // case.
        decoder.converter_.reset(ucnv_clone(shared_->converter, &status));
        ucnv_resetToUnicode(decoder.converter_.get());
    }
    return decoder;
}

// `used` is the real length of the text and `buffer` may be longer. On the UTF-8 path the buffer
// only grows, so a caller can reuse it for block after block without refilling it.
void AnsiCodec::Decoder::DecodeInto(std::string_view bytes, bool last, Text& buffer, std::size_t& used) {
    if (converter_) {
        buffer.resize(used);
        DecodeAppend(bytes, last, buffer);
        used = buffer.size();
        return;
    }
    if (buffer.size() < used + carry_.size() + bytes.size()) buffer.resize(used + carry_.size() + bytes.size());
    if (!carry_.empty()) {
        // The character cut by the last block end, with the bytes that finish it.
        std::size_t need = Utf8SequenceLength(static_cast<unsigned char>(carry_[0]));
        // With E2 82 carried over and AC starting this block, AC is taken and the three bytes are
        // decoded as one character. If another kind of byte comes first, the carried bytes are
        // decoded as they are and end up replaced.
        while (carry_.size() < need && !bytes.empty() && IsContinuation(bytes[0])) {
            carry_.push_back(bytes[0]);
            bytes.remove_prefix(1);
        }
        if (carry_.size() < need && bytes.empty() && !last) return;  // still unfinished
        used += DecodeUtf8Into(carry_, buffer.data() + used, &replaced_);
        carry_.clear();
    }
    // In the last block nothing can follow, so an unfinished character is decoded now and replaced
    // rather than held.
    std::size_t tail = last ? 0 : UnfinishedTail(bytes);
    // The carry begins with a lead byte, as UnfinishedTail counts back to one, and
    // Utf8SequenceLength relies on that above.
    carry_.assign(bytes.substr(bytes.size() - tail));
    used += DecodeUtf8Into(bytes.substr(0, bytes.size() - tail), buffer.data() + used, &replaced_);
}

void AnsiCodec::Decoder::DecodeAppend(std::string_view bytes, bool last, Text& out) {
    if (!converter_) {
        std::size_t used = out.size();
        DecodeInto(bytes, last, out, used);
        out.resize(used);
        return;
    }
    UConverter* converter = converter_.get();
    UErrorCode status = U_ZERO_ERROR;
    // The callback counts into this decoder, wherever it was moved to since.
    if (std::exchange(callbackCounts_, &replaced_) != &replaced_)
        ucnv_setToUCallBack(converter, WriteReplacementCharacter, &replaced_, nullptr, nullptr, &status);
    std::size_t written = out.size();
    out.resize(written + bytes.size() + 16);
    ConvertInSlices(bytes.data(), bytes.data() + bytes.size(), out, written, last,
                    [converter](char16_t** target, char16_t* targetEnd, const char** source, const char* sourceEnd,
                                bool flush, UErrorCode* status) {
                        ucnv_toUnicode(converter, reinterpret_cast<UChar**>(target), reinterpret_cast<UChar*>(targetEnd),
                                       source, sourceEnd, nullptr, flush, status);
                    });
}

Text AnsiCodec::Decode(std::string_view bytes) const {
    Text out;
    // A new decoder for each call, with the input marked as last, so nothing carries over between
    // calls.
    NewDecoder().DecodeAppend(bytes, true, out);
    return out;
}

// Exports are mostly ASCII: runs of it are widened or narrowed directly, and
// only the other runs go through ICU.
void AnsiCodec::DecodeUtf8Append(std::string_view bytes, Text& out, long long* replaced) {
    std::size_t written = out.size();
    out.resize(written + bytes.size());  // UTF-8 never gives more code units than bytes
    out.resize(written + DecodeUtf8Into(bytes, out.data() + written, replaced));
}

// `start` needs room for one unit per input byte. Returns the number of units written; `replaced`
// may be null.
std::size_t AnsiCodec::DecodeUtf8Into(std::string_view bytes, char16_t* const start, long long* replaced) {
    char16_t* target = start;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t ascii = scan::WidenAscii(bytes.substr(i), target);
        i += ascii;
        target += ascii;
        if (i == bytes.size()) break;
        std::size_t end = i;
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80 && end - i < kSlice) ++end;
        while (end - i == kSlice && end > i + 1 && IsContinuation(bytes[end])) --end;
        int32_t length = 0, substitutions = 0;
        UErrorCode status = U_ZERO_ERROR;
        // The run's byte count is enough capacity: sequences of two or three bytes give one unit,
        // and four bytes give two.
        u_strFromUTF8WithSub(reinterpret_cast<UChar*>(target), static_cast<int32_t>(end - i), &length, bytes.data() + i,
                             static_cast<int32_t>(end - i), kReplacementCharacter, &substitutions, &status);
        if (replaced) *replaced += substitutions;
        target += std::max(length, 0);
        i = end;
    }
    return static_cast<std::size_t>(target - start);
}

Text AnsiCodec::DecodeUtf8(std::string_view bytes) {
    Text out;
    DecodeUtf8Append(bytes, out);
    return out;
}

void AnsiCodec::EncodeUtf8Append(TextView text, std::string& out, long long* replaced) {
    std::size_t used = out.size();
    EncodeUtf8Into(text, out, used, replaced);
    out.resize(used);
}

// Writes from `used` on and moves it to the new end. The buffer is never shrunk, so its size may
// exceed `used` afterwards.
void AnsiCodec::EncodeUtf8Into(TextView text, std::string& buffer, std::size_t& used, long long* replaced) {
    std::size_t at = used;
    auto makeRoom = [&](std::size_t bytes) {
        if (buffer.size() < at + bytes) buffer.resize(at + bytes);
    };
    makeRoom(text.size());  // room for ASCII; grown where other text comes
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t ascii = scan::NarrowAscii(text.substr(i), buffer.data() + at);
        i += ascii;
        at += ascii;
        if (i == text.size()) break;
        std::size_t end = i;
        while (end < text.size() && text[end] >= 0x80 && end - i < kSlice) ++end;
        // Keeps a surrogate pair together when the slice limit falls between its halves; otherwise
        // each half would become "?".
        if (end < text.size() && U16_IS_LEAD(text[end - 1]) && end - i == kSlice) --end;
        // Three bytes at most for each code unit of this run; ASCII after it needs one.
        makeRoom((end - i) * 3 + (text.size() - end));
        int32_t length = 0, substitutions = 0;
        UErrorCode status = U_ZERO_ERROR;
        auto room = static_cast<int32_t>((end - i) * 3);
        // An unpaired surrogate is written as "?" and counted.
        u_strToUTF8WithSub(buffer.data() + at, room, &length, reinterpret_cast<const UChar*>(text.data() + i),
                           static_cast<int32_t>(end - i), '?', &substitutions, &status);
        if (replaced) *replaced += substitutions;
        at += static_cast<std::size_t>(std::max(length, 0));
        i = end;
    }
    used = at;
}

std::string AnsiCodec::EncodeUtf8(TextView text) {
    std::string out;
    EncodeUtf8Append(text, out);
    return out;
}

namespace {

void EncodeWith(UConverter* converter, const USet* encodable, TextView text, std::string& out, long long* inexact) {
    EncodeContext context{encodable};
    UErrorCode status = U_ZERO_ERROR;
    // The context lives only for this call, so the callback must be set anew each time.
    ucnv_setFromUCallBack(converter, WriteNearestCharacter, &context, nullptr, nullptr, &status);
    // Starts from the initial shift state, whatever the previous text left behind. Together with
    // the flush below, this makes each call's output complete in itself.
    ucnv_resetFromUnicode(converter);
    std::size_t written = out.size();
    out.resize(written + text.size() * 2 + 16);
    ConvertInSlices(text.data(), text.data() + text.size(), out, written, true,
                    [converter](char** target, char* targetEnd, const char16_t** source, const char16_t* sourceEnd,
                                bool flush, UErrorCode* status) {
                        ucnv_fromUnicode(converter, target, targetEnd, reinterpret_cast<const UChar**>(source),
                                         reinterpret_cast<const UChar*>(sourceEnd), nullptr, flush, status);
                    });
    if (inexact) *inexact += context.inexact;
}

}  // namespace

// Though const, this changes the state of the converter that copies of the codec share. Two
// threads must not encode through it at once; each should take its own from NewEncoder.
void AnsiCodec::EncodeAppend(TextView text, std::string& out, long long* inexact) const {
    if (shared_->utf8) return EncodeUtf8Append(text, out, inexact);
    EncodeWith(shared_->converter, shared_->encodable, text, out, inexact);
}

AnsiCodec::Encoder AnsiCodec::NewEncoder() const {
    Encoder encoder;
    // Keeps the name and the encodable set alive even after the codec is gone.
    encoder.shared_ = shared_;
    if (!shared_->utf8) {
        // A converter opened afresh, not cloned: the shared one may be encoding on another thread.
        UErrorCode status = U_ZERO_ERROR;
        encoder.converter_.reset(ucnv_open(shared_->name.c_str(), &status));
        // The name was already opened once in Named, so a failure here is treated as lack of
        // memory.
        if (U_FAILURE(status)) throw std::bad_alloc();
    }
    return encoder;
}

void AnsiCodec::Encoder::EncodeAppend(TextView text, std::string& out, long long* inexact) {
    if (!converter_) return EncodeUtf8Append(text, out, inexact);
    EncodeWith(converter_.get(), shared_->encodable, text, out, inexact);
}

void AnsiCodec::Encoder::EncodeInto(TextView text, std::string& buffer, std::size_t& used, long long* inexact) {
    if (!converter_) return EncodeUtf8Into(text, buffer, used, inexact);
    // EncodeWith appends at the end of the string, so the spare part behind `used` has to go
    // first.
    buffer.resize(used);
    EncodeWith(converter_.get(), shared_->encodable, text, buffer, inexact);
    used = buffer.size();
}

std::string AnsiCodec::Encode(TextView text) const {
    std::string out;
    EncodeAppend(text, out);
    return out;
}

}  // namespace ruvuvov1
