// What a run of an export ends with: the file written and everything the
// end message tells of it, or the error.
#pragma once

#include "ei/export_reader.h"
#include "ei/reading_notes.h"
#include "pairing/match_note.h"
#include "text/error.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ruvuvov1 {

struct ExportResult {
    Error error;
    std::filesystem::path written;  // the output file, when there is no error
    long long records = 0;          // the records converted
    std::vector<Error> skippedFiles;           // left out because they could not be read
    std::vector<CharacterCount> undecodable;   // input characters shown as U+FFFD
    std::vector<CodePageNote> codePages;  // files whose bytes decided their code page
    std::vector<FileCount> duplicates;          // records left out: their accession number came before
    std::vector<FileCount> inOtherDownloads;    // the same, from another download of the paper: written once
    long long csvRecords = 0, risRecords = 0, bibtexRecords = 0;  // records from the downloads other than plain text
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

// The note of the pairing with the folder's Web of Science files: those it
// read, and the copies of EI.txt, are no longer listed as files left out.
void AddMatchNote(ExportResult& result, WosMatchNote note);

// What the run read, as the end message tells it.
ExportResult ResultOf(const EiExportReader::Outcome& read);

}  // namespace ruvuvov1
