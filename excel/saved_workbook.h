// Reads back what went into the workbook before it takes the place of the
// earlier one. The workbook library cannot tell when its scratch files fail,
// so only its archive shows that every part came through whole and well
// formed; the workbook as saved must hold exactly what was written.
#pragma once

#include "excel/zip_archive.h"
#include "platform/files.h"
#include "text/error.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ruvuvov1 {

inline constexpr std::string_view kSheetPart = "xl/worksheets/sheet1.xml";

// Every part of the library's package inflates to its recorded size and
// checksum and, where it is XML, is well-formed XML (read with expat). Hands
// back the package's parts and the worksheet's XML.
Error CheckPackage(InputFile& package, const std::filesystem::path& shown, std::vector<Zip::Entry>& entries,
                   std::string& sheet);

// The saved workbook's directory lists the parts that were written, and
// each part's compressed data is, byte for byte, what was written.
Error CheckSavedWorkbook(InputFile& saved, const std::filesystem::path& shown, const Zip::Writer& written);

}  // namespace ruvuvov1
