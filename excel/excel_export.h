// The workbook export: every record of the folder's EI exports as one row
// of "EI.xlsx", under a header row of field names.
#pragma once

#include "text/ansi_codec.h"
#include "text/messages.h"

#include <filesystem>

namespace ruvuvov1::ExcelExport {

inline constexpr const char* kOutputName = "EI.xlsx";

// Reads the folder's exports and writes its "EI.xlsx", whole or not at all.
// Files that cannot be read are skipped and named in the result's notes.
ExportResult Export(const std::filesystem::path& folder, const AnsiCodec& codec);

bool Run(const std::filesystem::path& folder, const AnsiCodec& codec, const CommandMessages& messages);

}  // namespace ruvuvov1::ExcelExport
