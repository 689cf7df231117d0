// The workbook export on one arbitrary export file in a scratch folder.
#include "export/workbook_export.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace ruvuvov1;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "ruvuvov1-fuzz-XXXXXX").string();
        if (!mkdtemp(name.data())) std::abort();
        return std::filesystem::path(name);
    }();
    static const AnsiCodec codec = [] {
        Error error;
        return *AnsiCodec::Named("UTF-8", error);
    }();
    {
        std::ofstream file(folder / "a.txt", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ExportResult result = ExcelExport::Export(folder, codec);
    // A readable folder always gives a workbook, or says that it holds no records.
    if (result.error && result.error.code != ErrorCode::kNoRecords) std::abort();
    return 0;
}
