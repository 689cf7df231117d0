#include "export/text_file.h"

#include "ei/export_files.h"
#include "platform/path_text.h"

#include <cerrno>

namespace ruvuvov1::WosExport {

Error CheckOutputIsOurs(const Folder& folder) {
    InputFile file;
    std::string start;
    if (Error error = file.Open(folder, EiExportReader::kTextOutputName)) {
        // Absent, or not a file: nothing to keep, and the write says what is in the way.
        if (error.code == ErrorCode::kNotAFile || error.systemError == ENOENT) return {};
        return error;
    }
    if (Error error = file.ReadAt(0, EiExportReader::kTextOutputCheckBytes, start)) return error;
    if (EiExportReader::IsTextOutput(start)) return {};
    return {ErrorCode::kOutputInTheWay, PathText(folder.PathOf(EiExportReader::kTextOutputName)), ""};
}

TextFile::TextFile(const AnsiCodec& codec, const Folder& folder) : folder_(folder), encoder_(codec.NewEncoder()) {}

void TextFile::WriteLines(Text& text) {
    std::size_t used = 0;
    if (!failed_) encoder_.EncodeInto(text, bytes_, used, &inexact_);
    Write(std::string_view(bytes_).substr(0, used));
    text.clear();
}

void TextFile::Write(std::string_view bytes) {
    if (failed_) return;
    if (!file_.IsOpen()) {
        if (Error error = runFolder_.Open(folder_, EiExportReader::kTextOutputName, EiExportReader::kOutputNames))
            return Fail(error);
        if (Error error = file_.Open(runFolder_, EiExportReader::kTextOutputName)) return Fail(error);
        file_.WriteBehind();
    }
    if (!bytes.empty())
        if (Error error = file_.Write(bytes)) Fail(error);
}

void TextFile::Fail(const Error& error) {
    error_ = error;
    failed_ = true;
}

std::filesystem::path TextFile::Path() const { return folder_.PathOf(EiExportReader::kTextOutputName); }

Error TextFile::Commit() {
    return file_.Commit([this] { return CheckOutputIsOurs(folder_); });
}

}  // namespace ruvuvov1::WosExport
