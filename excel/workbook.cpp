#include "excel/workbook.h"

#include "excel/sheet_xml.h"
#include "platform/files.h"
#include "text/ansi_codec.h"

#include <cerrno>
#include <xlsxwriter.h>


namespace ruvuvov1 {

namespace {

// The library's failures in the system's words: its own texts name its
// internals ("ZIP_ERRNO"), which tell a user nothing.
Error LibraryFailure(const std::string& path, lxw_error status, int systemError) {
    if (status == LXW_ERROR_MEMORY_MALLOC_FAILED) systemError = ENOMEM;
    return SystemError(ErrorCode::kSaveWorkbook, path, systemError ? systemError : EIO);
}

// Fills the worksheet: widths and the frozen header row first, as they come
// before the rows in the file, then the header row and the filter.
lxw_error FillSheet(lxw_workbook* workbook, const SheetLayout& layout) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* bold = workbook_add_format(workbook);
    if (!sheet || !bold) return LXW_ERROR_MEMORY_MALLOC_FAILED;
    format_set_bold(bold);
    for (std::size_t c = 0; c < layout.widths.size(); ++c) {
        auto column = static_cast<lxw_col_t>(c);
        if (lxw_error status = worksheet_set_column(sheet, column, column, layout.widths[c], nullptr)) return status;
    }
    worksheet_freeze_panes(sheet, 1, 0);
    for (std::size_t c = 0; c < layout.headers.size(); ++c) {
        bool cut = false;
        std::string header = AnsiCodec::EncodeUtf8(SheetXml::CellText(layout.headers[c], cut));
        if (lxw_error status = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), header.c_str(), bold))
            return status;
    }
    return worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(layout.lastRow - 1),
                                static_cast<lxw_col_t>(layout.headers.size() - 1));
}

}  // namespace

Error WritePackage(const std::string& path, const std::string& scratchFolder, const SheetLayout& layout) {
    std::string scratch = scratchFolder;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    options.tmpdir = scratch.data();
    lxw_error status = LXW_NO_ERROR;
    int systemError = 0;
    WithoutStandardError([&] {
        errno = 0;
        lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
        if (!workbook) {
            status = LXW_ERROR_CREATING_TMPFILE;
        } else {
            status = FillSheet(workbook, layout);
            // Closing frees the workbook and its scratch files; what it wrote after a failure is not used.
            lxw_error closed = workbook_close(workbook);
            if (status == LXW_NO_ERROR) status = closed;
        }
        systemError = errno;
    });
    if (status != LXW_NO_ERROR) return LibraryFailure(path, status, systemError);
    return {};
}

}  // namespace ruvuvov1
