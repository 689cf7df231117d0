// The messages both export commands show, the way a caller shows them, and
// the flow they share: start message, export, end message or error.
#pragma once

#include "text/error.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ruvuvov1 {

inline constexpr const char* kStartMessage = "转换开始，请先去干点别的吧，转换完毕后会提醒您";
inline constexpr const char* kEndMessage = "转换完毕，文件所在位置：";

// Each callback shows one message and returns when the user has seen it.
struct CommandMessages {
    std::function<void(const std::string&)> started;
    std::function<void(const std::string&)> finished;
    std::function<void(const std::string&)> failed;
    Language language = Language::kEnglish;  // of the errors and notes
    bool encodingOption = false;  // the notes may tell of the tool's --encoding
};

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

// What became of the EI records where the folder held Web of Science files.
struct WosMatchNote {
    std::vector<std::filesystem::path> files;   // WOS's own files, which the records were matched to
    std::vector<std::filesystem::path> copies;  // copies of EI.txt (this program's UTs): no reference, left out
    long long byDoi = 0, byTitle = 0;           // EI records that are papers of those files, by each rule
    std::vector<std::string> ambiguous;         // records that matched more than one, kept: «file: accession number»
    bool leftOut = false;                       // the paired records are not in the output
    bool workbook = false;                      // the output is the workbook, whose column names each one's UT
};

struct ExportResult {
    Error error;
    std::filesystem::path written;  // the output file, when there is no error
    long long records = 0;          // the records converted
    std::vector<Error> skippedFiles;           // left out because they could not be read
    std::vector<CharacterCount> undecodable;   // input characters shown as U+FFFD
    std::vector<CodePageNote> codePages;  // files whose bytes decided their code page
    std::vector<FileCount> duplicates;          // records left out: their accession number came before
    long long emptyRecords = 0;                 // record starts with no field after them, left out
    long long citationRecords = 0, abstractRecords = 0;  // records in the forms that carry less
    long long repeatedFields = 0;               // records with a field given twice
    std::vector<FileCount> linesLeftOut;        // lines of no record and no value
    std::vector<std::filesystem::path> changedFiles;  // their size changed while they were read
    std::vector<std::filesystem::path> wosFiles;      // left out: Web of Science files, no exports
    std::vector<std::filesystem::path> notExports;    // left out: text files that are no EI export
    long long inexact = 0;          // characters the output's code page could not hold as they are
    std::string outputCodePage;     // the code page of a text output
    long long cutCells = 0;         // values cut to fit a worksheet cell
    long long labelsWithoutColumn = 0;  // labels past the worksheet's last column
    bool encodingOption = false;    // the user can name the exports' code page (the tool's --encoding)
    std::optional<WosMatchNote> wos;  // where the folder held Web of Science files
};

inline ExportResult Failure(Error error) {
    ExportResult result;
    result.error = std::move(error);
    return result;
}

// What the user should know beyond the path: the record count, then
// anything that did not come through as it was. Each list of files names
// `filesPerList` at most, then how many more there are («以及另外 N 个文件»),
// so that a window's box fits its screen.
inline constexpr std::size_t kAllFiles = static_cast<std::size_t>(-1);
std::string Notes(const ExportResult& result, Language language = Language::kEnglish, std::size_t filesPerList = kAllFiles);

// The end message for a result without error.
std::string EndMessage(const ExportResult& result, Language language = Language::kEnglish,
                       std::size_t filesPerList = kAllFiles);

// Runs an export; one that runs out of memory or meets a system failure
// ends with an error too.
ExportResult RunGuarded(const std::filesystem::path& folder, const std::function<ExportResult()>& runExport);

// Shows the start message, runs the export on `folder`, then shows the end
// message or the error. True when the file was written.
bool RunCommand(const CommandMessages& messages, const std::filesystem::path& folder,
                const std::function<ExportResult()>& runExport);

}  // namespace ruvuvov1
