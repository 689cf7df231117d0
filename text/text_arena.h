// Storage for the values of one record at a time: texts kept in large blocks
// that never move, so that keeping one is one copy and its view stays valid
// until Clear(), which keeps the blocks for the next record.
#pragma once

#include "text/primitives.h"

#include <memory>
#include <vector>

namespace ruvuvov1 {

class TextArena {
public:
    // Room for `units` code units, valid until Clear(); Shrink() gives back
    // what the last allocation did not use.
    char16_t* Allocate(std::size_t units);
    void Shrink(char16_t* last, std::size_t used);

    TextView Keep(TextView text);
    // Takes a whole text over, its storage unmoved, so that a long value in
    // it is kept without a copy.
    void Adopt(Text&& text);
    // Drops what was kept. Adopted texts live on until ReleaseAdopted(): the
    // caller may still be reading them.
    void Clear();
    void ReleaseAdopted();

private:
    using Block = std::unique_ptr<char16_t[]>;
    std::vector<Block> blocks_;  // of kBlockUnits each; blocks_[current_] is being filled
    std::vector<Block> large_;   // one for each text too large to share a block
    std::vector<Text> adopted_, retired_;
    std::size_t current_ = 0, used_ = 0;
};

}  // namespace ruvuvov1
