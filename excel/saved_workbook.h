// Reads a saved workbook back before it takes the place of the earlier one:
// the workbook library cannot tell when its scratch files fail, so only the
// archive itself shows that every part came through whole.
#pragma once

#include "text/error.h"

#include <filesystem>

namespace ruvuvov1 {

// Every part of the archive inflates to its recorded size and checksum, every
// XML part is complete, and the worksheet holds `rows` rows.
Error CheckSavedWorkbook(const std::filesystem::path& path, long long rows);

}  // namespace ruvuvov1
