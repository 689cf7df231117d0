#include "excel/workbook.h"

#include "excel/saved_workbook.h"
#include "text/ansi_codec.h"
#include "text/files.h"
#include "text/path_text.h"

#include <cerrno>
#include <cstdio>

#include <unicode/utf16.h>
#include <xlsxwriter.h>

#include <algorithm>

namespace ruvuvov1 {

struct ExcelHandles {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* worksheet = nullptr;
    lxw_format* header = nullptr;  // bold
    std::string path;
    std::string scratch;
};

void ExcelHandlesCloser::operator()(ExcelHandles* handles) const {
    // An abandoned workbook is freed unwritten. The library closes a
    // worksheet's scratch file only when it writes the worksheet, so here it
    // is closed first, and goes (on Windows it is removed when closed).
    if (handles->workbook) {
        if (handles->worksheet && handles->worksheet->optimize_tmpfile) {
            std::fclose(handles->worksheet->optimize_tmpfile);
            handles->worksheet->optimize_tmpfile = nullptr;
            handles->worksheet->file = nullptr;
        }
        lxw_workbook_free(handles->workbook);
    }
    delete handles;
}

namespace {

// The library's failures in the system's words: its own texts name its
// internals ("ZIP_ERRNO"), which tell a user nothing.
Error LibraryFailure(ErrorCode code, const std::string& path, lxw_error status, int systemError) {
    if (status == LXW_ERROR_MEMORY_MALLOC_FAILED) systemError = ENOMEM;
    return SystemError(code, path, systemError ? systemError : EIO);
}

}  // namespace

ExcelHandlesPtr NewWorkbook(const std::string& path, const std::string& scratchFolder,
                            const std::vector<double>& columnWidths, Error& error) {
    ExcelHandlesPtr handles(new ExcelHandles);
    handles->path = path;
    handles->scratch = scratchFolder;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    options.tmpdir = handles->scratch.data();
    int systemError = 0;
    WithoutStandardError([&] {
        errno = 0;
        handles->workbook = workbook_new_opt(handles->path.c_str(), &options);
        systemError = errno;
    });
    if (!handles->workbook) {
        error = LibraryFailure(ErrorCode::kCreateWorkbook, handles->path, LXW_ERROR_CREATING_TMPFILE, systemError);
        return nullptr;
    }
    handles->worksheet = workbook_add_worksheet(handles->workbook, nullptr);
    handles->header = workbook_add_format(handles->workbook);
    if (!handles->worksheet || !handles->header) {
        error = LibraryFailure(ErrorCode::kCreateWorkbook, handles->path, LXW_ERROR_CREATING_TMPFILE, errno);
        return nullptr;
    }
    format_set_bold(handles->header);
    // Widths and the frozen header row come before the rows in the file, so
    // they are set before any row is written.
    for (std::size_t c = 0; c < columnWidths.size(); ++c) {
        auto column = static_cast<lxw_col_t>(c);
        if (lxw_error status = worksheet_set_column(handles->worksheet, column, column, columnWidths[c], nullptr)) {
            error = LibraryFailure(ErrorCode::kCreateWorkbook, handles->path, status, errno);
            return nullptr;
        }
    }
    worksheet_freeze_panes(handles->worksheet, 1, 0);
    return handles;
}

namespace {

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

bool LooksLikeEscape(TextView value, std::size_t i) {
    return value[i] == u'_' && i + 6 < value.size() && value[i + 1] == u'x' && IsHexDigit(value[i + 2]) &&
           IsHexDigit(value[i + 3]) && IsHexDigit(value[i + 4]) && IsHexDigit(value[i + 5]) && value[i + 6] == u'_';
}

// The library writes these control characters as "_xHHHH_"; tab and line feed stay.
bool IsEscapedControl(char16_t c) { return c < 0x20 && c != u'\t' && c != u'\n'; }

// The cell's text as the workbook stores it, cut to the worksheet's limit.
// The library escapes control characters as "_xHHHH_", which readers decode;
// text that already reads like such an escape gets its "_" escaped so that it
// comes back as written. NUL, U+FFFE and U+FFFF cannot stand in a cell at all.
// The limit counts the stored form, escapes included, and a cut never splits
// an escape or a character.
Text CellText(TextView value, bool& cut) {
    Text out;
    out.reserve(std::min(value.size(), kCellCharacters));
    std::size_t stored = 0;
    cut = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char16_t c = value[i];
        if (c == u'\0' || c == u'\uFFFE' || c == u'\uFFFF') c = u'\uFFFD';
        bool escape = LooksLikeEscape(value, i);
        bool pair = U16_IS_LEAD(c) && i + 1 < value.size() && U16_IS_TRAIL(value[i + 1]);
        std::size_t size = escape ? 6 + 7 : IsEscapedControl(c) ? 7 : pair ? 2 : 1;
        if (stored + size > kCellCharacters) {
            cut = true;
            break;
        }
        stored += size;
        if (escape) {
            out.append(u"_x005F");
            out.append(value.substr(i, 7));
            i += 6;
        } else {
            out.push_back(c);
            if (pair) out.push_back(value[++i]);
        }
    }
    return out;
}

Error WriteCell(ExcelHandles& handles, long long row, int column, TextView value, lxw_format* format, bool* cut) {
    bool wasCut = false;
    std::string utf8 = AnsiCodec::EncodeUtf8(CellText(value, wasCut));
    if (cut) *cut = wasCut;
    lxw_error status = worksheet_write_string(handles.worksheet, static_cast<lxw_row_t>(row - 1),
                                              static_cast<lxw_col_t>(column - 1), utf8.c_str(), format);
    if (status != LXW_NO_ERROR) return LibraryFailure(ErrorCode::kSaveWorkbook, handles.path, status, errno);
    return {};
}

}  // namespace

Error SetHeaderCell(ExcelHandles& handles, int column, TextView value) {
    return WriteCell(handles, 1, column, value, handles.header, nullptr);
}

Error SetTextCell(ExcelHandles& handles, long long row, int column, TextView value, bool* cut) {
    return WriteCell(handles, row, column, value, nullptr, cut);
}

Error SetFilter(ExcelHandles& handles, long long lastRow, int lastColumn) {
    lxw_error status = worksheet_autofilter(handles.worksheet, 0, 0, static_cast<lxw_row_t>(lastRow - 1),
                                            static_cast<lxw_col_t>(lastColumn - 1));
    if (status != LXW_NO_ERROR) return LibraryFailure(ErrorCode::kSaveWorkbook, handles.path, status, errno);
    return {};
}

Error SaveWorkbook(ExcelHandlesPtr handles, long long rows) {
    lxw_workbook* workbook = handles->workbook;
    handles->workbook = nullptr;
    lxw_error status = LXW_NO_ERROR;
    int systemError = 0;
    WithoutStandardError([&] {
        errno = 0;
        status = workbook_close(workbook);
        systemError = errno;
    });
    if (status != LXW_NO_ERROR) return LibraryFailure(ErrorCode::kSaveWorkbook, handles->path, status, systemError);
    return CheckSavedWorkbook(PathFromText(handles->path), rows);
}

}  // namespace ruvuvov1
