// The Web of Science files of a folder (WOS's own savedrecs.txt), read as
// the reference that the folder's EI records are matched against, so that
// EI.txt and those files, read together, hold each paper once.
#pragma once

#include "platform/files.h"
#include "text/error.h"
#include "text/primitives.h"
#include "text/text_arena.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace ruvuvov1::WosReference {

// One C1 line: «[Li, Ming; Wang, Wei] Tsinghua Univ, Dept Phys, Beijing 100084, Peoples R China.»
struct Address {
    std::vector<TextView> authors;  // as the brackets name them (AF form); none without brackets
    TextView text;                  // after them
};

// One WOS record: the fields the matching and the names need, as the file holds them.
struct Paper {
    TextView ut, doi, year, firstPage, articleNumber;
    TextView issn, eIssn, volume;  // SN, EI, VL
    Text source;                   // SO, its lines joined
    Text title;                  // its lines joined by spaces
    std::vector<TextView> au, af;
    std::vector<Address> addresses;
    std::vector<Text> c3;        // the C3 names, in order
    std::uint32_t file = 0;      // in Reference::files
};

struct Reference {
    std::vector<std::filesystem::path> files;   // WOS's own files, read
    std::vector<std::filesystem::path> copies;  // copies of this program's EI.txt: no reference, left out
    std::vector<std::filesystem::path> unread;  // WOS files in which no record was found: named, never taken as read
    std::vector<Paper> papers;                  // each WOS record once, however many files hold it
    std::vector<std::unique_ptr<TextArena>> texts;  // the files' text, which the papers' views point into

    bool Empty() const { return papers.empty(); }
};

// Whether a UT is one this program writes for an EI record («WOS:» and an EI
// accession number, or «WOS:EI» and 13 hexadecimal digits), not WOS's own.
bool IsOwnUt(TextView ut);

// Reads one WOS file's text into the reference as file `file`: the plain
// text («PT J» … «ER», lines ended by CR LF, LF or CR) or the tab-delimited
// download (a header row of tags, then a record a line). False, and nothing
// kept, where its records carry this program's own UTs: it is a copy of
// EI.txt (for CiteSpace, say), no reference.
bool Parse(TextView text, std::uint32_t file, Reference& reference);

// The same for a file's bytes in UTF-8 (a byte-order mark aside), as WOS
// writes its files: only the fields a paper holds are decoded, and kept in
// the reference's texts. `threads` read parts of a long file at once, each
// handed on `blockBytes` at a time, as a file is read (tests make it small).
bool ParseUtf8(std::string_view bytes, std::uint32_t file, Reference& reference, unsigned threads = 1,
               std::size_t blockBytes = SIZE_MAX);

// The folder's Web of Science files (the .txt files the record reader
// leaves out as such; its own EI.txt aside), known by their first bytes,
// and how many bytes its other .txt files hold: the exports at most.
struct FolderFiles {
    std::vector<FolderEntry> wos;
    std::uint64_t otherBytes = 0;
};
FolderFiles FindFiles(const Folder& folder, Error& error);

// Reads the folder's Web of Science files `files` into the reference, each
// in stretches on `threads` at once, `blockBytes` at a time (tests make it
// small), as WOS writes its plain text (UTF-8, LF or CR LF); a file in any
// other form WOS or an editor saves (UTF-16 either way, CR line ends, the
// tab-delimited download) is read whole, decoded first.
Error Read(const Folder& folder, const std::vector<FolderEntry>& files, Reference& reference, unsigned threads = 1,
           std::size_t blockBytes = 1 << 20);

}  // namespace ruvuvov1::WosReference
