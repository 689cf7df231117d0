#include "excel/workbook.h"

#include "text/ansi_codec.h"

#include <xlsxwriter.h>

namespace ruvuvov1 {

struct ExcelHandles {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* worksheet = nullptr;
    std::string path;
    std::string scratch;
};

void ExcelHandlesCloser::operator()(ExcelHandles* handles) const {
    // The library frees a workbook only by writing it; an abandoned one is
    // written to its temporary path, which the caller removes.
    if (handles->workbook) workbook_close(handles->workbook);
    delete handles;
}

ExcelHandlesPtr NewWorkbook(const std::filesystem::path& path, const std::filesystem::path& scratchFolder,
                            Error& error) {
    ExcelHandlesPtr handles(new ExcelHandles);
    handles->path = path.string();
    handles->scratch = scratchFolder.string();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    // The scratch files go beside the workbook, where the space it needs is,
    // not to a temporary folder that may be small.
    options.tmpdir = handles->scratch.data();
    handles->workbook = workbook_new_opt(handles->path.c_str(), &options);
    if (!handles->workbook) {
        error = {ErrorCode::kCreateWorkbook, handles->path, "the workbook could not be set up"};
        return nullptr;
    }
    handles->worksheet = workbook_add_worksheet(handles->workbook, nullptr);
    if (!handles->worksheet) {
        error = {ErrorCode::kCreateWorkbook, handles->path, "the worksheet could not be added"};
        return nullptr;
    }
    return handles;
}

namespace {

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// The library escapes control characters as "_xHHHH_", which readers decode;
// text that already reads like such an escape gets its "_" escaped so that it
// comes back as written. U+FFFE and U+FFFF cannot stand in XML at all.
Text CellText(TextView value) {
    Text out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        char16_t c = value[i];
        if (c == u'\uFFFE' || c == u'\uFFFF') {
            out.push_back(u'\uFFFD');
            continue;
        }
        if (c == u'_' && i + 6 < value.size() && value[i + 1] == u'x' && IsHexDigit(value[i + 2]) &&
            IsHexDigit(value[i + 3]) && IsHexDigit(value[i + 4]) && IsHexDigit(value[i + 5]) && value[i + 6] == u'_')
            out.append(u"_x005F");
        out.push_back(c);
    }
    return out;
}

}  // namespace

Error SetTextCell(ExcelHandles& handles, long long row, int column, TextView value) {
    std::string utf8 = AnsiCodec::EncodeUtf8(CellText(value));
    lxw_error status = worksheet_write_string(handles.worksheet, static_cast<lxw_row_t>(row - 1),
                                              static_cast<lxw_col_t>(column - 1), utf8.c_str(), nullptr);
    if (status != LXW_NO_ERROR) return {ErrorCode::kSaveWorkbook, handles.path, lxw_strerror(status)};
    return {};
}

Error SaveWorkbook(ExcelHandlesPtr handles) {
    lxw_workbook* workbook = handles->workbook;
    handles->workbook = nullptr;
    lxw_error status = workbook_close(workbook);
    if (status != LXW_NO_ERROR) return {ErrorCode::kSaveWorkbook, handles->path, lxw_strerror(status)};
    return {};
}

}  // namespace ruvuvov1
