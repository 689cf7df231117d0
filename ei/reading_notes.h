// What a reader tells of the files it read, beyond their records, for the
// end message.
#pragma once

#include <filesystem>
#include <string>

namespace ruvuvov1 {

// A file whose characters did not all come through as they were.
struct CharacterCount {
    std::filesystem::path file;
    long long characters = 0;
};

// How many records of one file something happened to.
struct FileCount {
    std::filesystem::path file;
    long long count = 0;
};

// A file whose code page its own bytes decided, where the user should know it.
struct CodePageNote {
    enum class Kind {
        kOther,     // clearly in `codePage`, which is not the locale's
        kClose,     // read in `codePage`, though it reads almost as well in `other`
        kMixed,     // joined from parts in different code pages: `codePage`, and `other` for some
        kUnlikely,  // unlikely text in `codePage` and in every other tried
    };
    std::filesystem::path file;
    Kind kind = Kind::kOther;
    std::string codePage, other;

    bool operator==(const CodePageNote&) const = default;
};

}  // namespace ruvuvov1
