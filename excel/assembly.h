// The workbook put together: the library's package, its worksheet given
// the deflated rows between its header row and what follows them, checked
// once written.
#pragma once

#include "excel/sheet_stream.h"
#include "excel/workbook.h"
#include "platform/files.h"
#include "text/error.h"

#include <filesystem>
#include <functional>

namespace ruvuvov1 {

// Writes into `output` the package of `package` with the rows of `rows`, as
// `sheet` deflated them; `target` names the workbook in errors. A cancel
// (`wanted` false) stops it within a block.
Error Assemble(const Folder& folder, const ReplacementFile& package, const ReplacementFile& rows,
               const SheetStream& sheet, const SheetLayout& layout, ReplacementFile& output,
               const std::filesystem::path& target, const std::function<bool()>& wanted);

}  // namespace ruvuvov1
