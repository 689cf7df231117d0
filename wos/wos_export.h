// The text export: every record of the folder's EI exports as a block of
// Web of Science field-tagged lines in "EI.txt".
#pragma once

#include "ei/export_reader.h"
#include "text/ansi_codec.h"
#include "text/error.h"
#include "text/messages.h"
#include "wos/output_lines.h"

#include <filesystem>

namespace ruvuvov1::WosExport {

inline constexpr const char* kOutputName = EiExportReader::kTextOutputName;

// The record's keywords as one list: the main heading, then the controlled
// and the uncontrolled terms, each term once (whatever its case), joined by
// "; "; empty when the record has none.
Text KeywordText(const Record& record);

// The record's lines from "PT J" to "ER"; false, and no lines, when the
// record's linked affiliations would be too long to hold.
bool AppendRecordBlock(const Record& record, OutputLines& out);

// Reads the folder's exports and writes its "EI.txt", whole or not at all.
// A run that finds no record writes nothing. `options` may watch and stop the reading.
ExportResult Export(const std::filesystem::path& folder, const AnsiCodec& codec,
                    const EiExportReader::Options& options = {});

// The command: start message, export, then the end message or the error.
// True when the file was written.
bool Run(const std::filesystem::path& folder, const AnsiCodec& codec, const CommandMessages& messages);

}  // namespace ruvuvov1::WosExport
