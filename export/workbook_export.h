// The workbook export: every record of the folder's EI exports as one row
// of "EI.xlsx", under a header row of field names.
#pragma once

#include "ei/export_reader.h"
#include "export/command.h"
#include "export/messages.h"
#include "text/ansi_codec.h"

#include <filesystem>

namespace ruvuvov1::ExcelExport {

inline constexpr const char* kOutputName = "EI.xlsx";

// Reads the folder's exports and writes its "EI.xlsx", whole or not at all.
// Files that cannot be read are skipped and named in the result's notes.
// A run that finds no record writes nothing. `options` may watch and stop the reading.
ExportResult Export(const std::filesystem::path& folder, const AnsiCodec& codec,
                    const EiExportReader::Options& options = {});

bool Run(const std::filesystem::path& folder, const AnsiCodec& codec, const CommandMessages& messages);

}  // namespace ruvuvov1::ExcelExport
