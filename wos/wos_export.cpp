#include "wos/wos_export.h"

#include "ei/export_reader.h"
#include "text/files.h"
#include "text/path_text.h"

#include <cerrno>
#include <array>
#include <vector>

namespace ruvuvov1::WosExport {

namespace fs = std::filesystem;

namespace {

// An "EI.txt" that this program did not write may be an export the user
// named so: it is read, never replaced.
Error CheckOutputIsOurs(const Folder& folder) {
    InputFile file;
    std::string start;
    if (Error error = file.Open(folder, kOutputName)) {
        // Absent, or not a file: nothing to keep, and the write says what is in the way.
        if (error.code == ErrorCode::kNotAFile || error.systemError == ENOENT) return {};
        return error;
    }
    if (Error error = file.ReadAt(0, 64, start)) return error;
    if (EiExportReader::IsTextOutput(start)) return {};
    return {ErrorCode::kOutputInTheWay, PathText(folder.PathOf(kOutputName)), ""};
}

// Writes each record's block as the reader hands the record on, so that
// only the record being read is held.
class BlockWriter {
public:
    BlockWriter(const AnsiCodec& codec, const Folder& folder) : codec_(codec), folder_(folder) {
        // A long record goes to the file as its lines grow.
        out_.flush = [this](Text& text) { Flush(text); };
        out_.Add(u"FN Thomson Reuters Web of Knowledge");
        out_.Add(u"VR 1.0");
    }

    void Put(const Record& record) {
        if (error_) return;
        if (!AppendRecordBlock(record, out_)) {
            error_ = {ErrorCode::kRecordTooLarge, PathText(folder_.PathOf(kOutputName)), std::to_string(record.number)};
            return;
        }
        out_.Add(u"");
    }

    // The end marker, and the file in place of the earlier one.
    Error Finish() {
        out_.text += u"EF";  // the end marker has no line break after it
        Flush(out_.text);
        if (error_) return error_;
        // A user's export saved as EI.txt while this run went on is kept, too.
        return file_.Commit([this] { return CheckOutputIsOurs(folder_); });
    }

    // Characters the code page could not hold as they are.
    long long Inexact() const { return inexact_; }

private:
    // Encodes the lines into the file, and empties them. The file is made at
    // the first flush, so that a folder that cannot be read is reported as such.
    void Flush(Text& text) {
        if (!error_ && !file_.IsOpen()) error_ = file_.Open(folder_, kOutputName, EiExportReader::kOutputNames);
        if (!error_) {
            bytes_.clear();
            codec_.EncodeAppend(text, bytes_, &inexact_);
            error_ = file_.Write(bytes_);
        }
        text.clear();
    }

    const AnsiCodec& codec_;
    const Folder& folder_;
    ReplacementFile file_;
    OutputLines out_;
    std::string bytes_;
    long long inexact_ = 0;
    Error error_;            // the first failure; nothing more is written after it
};

}  // namespace

ExportResult Export(const fs::path& path, const AnsiCodec& codec, const EiExportReader::Options& options) {
    Folder folder;
    Error error;
    if ((error = folder.Open(path))) return Failure(error);
    if ((error = CheckOutputIsOurs(folder))) return Failure(error);

    BlockWriter writer(codec, folder);
    EiExportReader::Options reading = options;
    reading.onUnreadable = EiExportReader::OnUnreadableFile::kStop;
    EiExportReader::Outcome read =
        EiExportReader::Read(folder, codec, [&writer](const Record& record) { writer.Put(record); }, reading);
    if (read.failure) return Failure(read.failure);
    if (read.Records() == 0) return Failure({ErrorCode::kNoRecords, PathText(folder.Path()), ""});
    if (!EiExportReader::StillWanted(reading, read)) return Failure({ErrorCode::kCancelled, PathText(folder.Path())});
    if ((error = writer.Finish())) return Failure(error);

    ExportResult result = ResultOf(read);
    result.written = folder.CurrentPath() / kOutputName;
    result.inexact = writer.Inexact();
    result.outputCodePage = codec.Name();
    return result;
}

bool Run(const fs::path& folder, const AnsiCodec& codec, const CommandMessages& messages) {
    return RunCommand(messages, folder, [&] { return Export(folder, codec); });
}

}  // namespace ruvuvov1::WosExport
