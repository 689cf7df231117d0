// What the pairing tells the end message.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ruvuvov1 {

// What became of the EI records where the folder held Web of Science files.
struct WosMatchNote {
    std::vector<std::filesystem::path> files;   // WOS's own files, which the records were matched to
    std::vector<std::filesystem::path> copies;  // copies of EI.txt (this program's UTs): no reference, left out
    std::vector<std::filesystem::path> unread;  // WOS files in which no record was found
    long long byDoi = 0, byTitle = 0;           // EI records that are papers of those files, by each rule
    std::vector<std::string> ambiguous;         // records that matched more than one, kept: «file: accession number»
    std::vector<std::string> unkeyed;           // records with no key to be looked for by, kept
    bool leftOut = false;                       // the paired records are not in the output
    bool workbook = false;                      // the output is the workbook, whose column names each one's UT
};

}  // namespace ruvuvov1
