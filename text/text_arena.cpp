#include "text/text_arena.h"

#include <algorithm>

namespace ruvuvov1 {

namespace {

constexpr std::size_t kBlockUnits = 1 << 20;

}  // namespace

char16_t* TextArena::Allocate(std::size_t units) {
    if (units > kBlockUnits / 4) {
        large_.push_back(std::unique_ptr<char16_t[]>(new char16_t[units]));  // left unfilled, as it is written first
        return large_.back().get();
    }
    if (blocks_.empty() || units > kBlockUnits - used_) {
        if (!blocks_.empty()) ++current_;
        if (current_ == blocks_.size()) blocks_.push_back(std::unique_ptr<char16_t[]>(new char16_t[kBlockUnits]));
        used_ = 0;
    }
    char16_t* at = blocks_[current_].get() + used_;
    used_ += units;
    return at;
}

void TextArena::Shrink(char16_t* last, std::size_t used) {
    // Room from large_ lies outside the current block and keeps its full size.
    if (blocks_.empty() || current_ >= blocks_.size()) return;
    char16_t* block = blocks_[current_].get();
    if (last >= block && last <= block + used_) used_ = static_cast<std::size_t>(last - block) + used;
}

TextView TextArena::Keep(TextView text) {
    if (text.empty()) return {};
    char16_t* at = Allocate(text.size());
    std::copy(text.begin(), text.end(), at);
    return TextView(at, text.size());
}

void TextArena::Adopt(Text&& text) { adopted_.push_back(std::move(text)); }

void TextArena::Clear() {
    large_.clear();
    for (Text& text : adopted_) retired_.push_back(std::move(text));
    adopted_.clear();
    current_ = 0;
    used_ = 0;
}

void TextArena::ReleaseAdopted() { retired_.clear(); }

}  // namespace ruvuvov1
