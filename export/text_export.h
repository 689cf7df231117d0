// The text export: every record of the folder's EI exports as a block of
// Web of Science field-tagged lines in "EI.txt".
#pragma once

#include "ei/export_reader.h"
#include "export/command.h"
#include "export/messages.h"
#include "text/ansi_codec.h"
#include "text/error.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ruvuvov1::WosExport {

inline constexpr const char* kOutputName = EiExportReader::kTextOutputName;

// The threads the text export works on unless told: the machine's cores, up
// to eight. One reading thread keeps about six builders busy; more only
// compete with it for memory and slow the export down (a 100,000-record
// folder: 0.42 s on 6 to 8 threads, 0.57 s on 15).
unsigned DefaultThreads();

// Reads the folder's exports, decoded with `codec`, and writes its "EI.txt",
// whole or not at all. A run that finds no record writes nothing. `options`
// may watch and stop the reading.
//
// EI.txt is UTF-8 with a byte-order mark, as Web of Science writes its own
// files, in every locale: every WOS reader takes it, and every character
// comes through.
//
// Where the folder holds Web of Science files (WOS's own savedrecs.txt), the
// EI records that are papers of those files are left out, so that EI.txt
// and those files, read together, count each paper once; `allRecords` keeps
// them (wos/wos_matching.h).
ExportResult Export(const std::filesystem::path& folder, const AnsiCodec& codec,
                    const EiExportReader::Options& options = {});
// Beside Web of Science files the records are paired with their papers, and
// written in their forms, once all are read. Exports of up to this many
// bytes are held until then (decoded, in about twice as much memory: a byte
// is a character at most, of two bytes), and so read once, while the WOS
// files are read beside them; larger ones are read once first, to pair
// them, and then again.
inline constexpr std::uint64_t kHeldExportBytes = 128ull << 20;

// The same with EI.txt in `outputCodePage`, without a mark, for a tool that
// reads nothing else; a character the code page lacks is written as its
// nearest letter or "?", and counted. Tests make `heldExportBytes` small.
ExportResult ExportInCodePage(const std::filesystem::path& folder, const AnsiCodec& codec,
                              const AnsiCodec& outputCodePage, const EiExportReader::Options& options = {},
                              bool allRecords = false, std::uint64_t heldExportBytes = kHeldExportBytes);

// An error unless EI.txt can be written in the code page: WOS readers look
// for ASCII tags, so UTF-16, UTF-32 and the like are refused.
Error CheckOutputCodePage(const AnsiCodec& codePage);

// The command: start message, export, then the end message or the error.
// True when the file was written.
bool Run(const std::filesystem::path& folder, const AnsiCodec& codec, const CommandMessages& messages,
         const std::optional<AnsiCodec>& outputCodePage = std::nullopt, bool allRecords = false);

}  // namespace ruvuvov1::WosExport
