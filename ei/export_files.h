// The record reader's first step: which files of a folder are EI exports.
// Every regular file of the service's download endings, in name order, but
// the text export's own earlier output, Web of Science files, and files that
// have no download's shape (instructions, licences, the user's own tables).
#pragma once

#include "ei/record.h"
#include "platform/files.h"
#include "text/error.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace ruvuvov1::EiExportReader {

// The text export's own file, which the reader leaves out: it holds no records.
inline constexpr const char* kTextOutputName = "EI.txt";
inline constexpr std::string_view kTextOutputFirstLine = "FN Thomson Reuters Web of Knowledge";
inline constexpr const char* kWorkbookOutputName = "EI.xlsx";
// Both outputs: either export tidies the temporary files that a killed run of either left.
inline constexpr std::array<std::string_view, 2> kOutputNames{kTextOutputName, kWorkbookOutputName};

// The regular files of `folder` (also through links) whose names end in
// ".txt", ".csv", ".ris" or ".bib" in any case, in name order ignoring
// case, then exact.
std::vector<FolderEntry> ListExportFiles(const Folder& folder, Error& error);

// True when the bytes begin the text export's own file, in any form it has
// been written in: UTF-8 or a code page, UTF-16 or UTF-32, each with its
// byte-order mark or without. The first kTextOutputCheckBytes tell.
bool IsTextOutput(std::string_view firstBytes);
inline constexpr std::size_t kTextOutputCheckBytes = 256;

// True when the bytes begin a Web of Science file: «FN …», then «VR …», or
// the header row of WOS's tab-delimited download («PT», tab, «AU», …), in
// any of those forms. Such a file (EI.txt copied for CiteSpace, WOS's own
// savedrecs.txt) is no EI export.
bool IsWosFile(std::string_view firstBytes);
// The tab-delimited one alone.
bool IsWosTabDelimited(std::string_view firstBytes);

// What a file is, by its first kKindCheckBytes: an export has «<RECORD n>»
// lines, or an «Accession number:» line, or three of the service's labels
// with their values at line starts, in UTF-8, a code page or UTF-16.
enum class FileKind { kExport, kWosFile, kNoExport };
FileKind KindOf(std::string_view firstBytes);

// The download format of an export by its first kKindCheckBytes: the CSV
// download's header row, RIS's «TY  - », BibTeX's «@article{…», else the
// plain text. The shape decides, not the name: a CSV of the user's own is no export.
DownloadFormat FormatOf(std::string_view firstBytes);
inline constexpr std::size_t kKindCheckBytes = 1 << 16;

// Whether `file` is the text export's own earlier output, which holds no records.
bool IsOwnOutput(const Folder& folder, const FolderEntry& file);

}  // namespace ruvuvov1::EiExportReader
