#include "ei/export_reader.h"

#include "ei/entities.h"
#include "ei/field_table.h"
#include "text/files.h"
#include "text/scan.h"

#include <algorithm>
#include <string>

namespace ruvuvov1::EiExportReader {

namespace fs = std::filesystem;

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return LowerAscii(c); });
    return text;
}

bool HasTxtEnding(const std::string& name) {
    return name.size() >= 4 && LowerAscii(name.substr(name.size() - 4)) == ".txt";
}

bool StartsWith(TextView line, TextView prefix) {
    return line.size() >= prefix.size() && line.compare(0, prefix.size(), prefix) == 0;
}

void ReadLine(TextView line, State& state, const RecordSink& sink) {
    if (StartsWith(line, u"<RECORD")) {
        ++state.recordOrdinal;
        state.fieldCursor = 1;
    }
    if (state.recordOrdinal == 1) return;  // before the first record: nobody's field
    if (line.empty()) return;
    for (int i = state.fieldCursor; i <= kFieldCount; ++i) {
        TextView label = FieldLabel(i);
        if (line[0] == label[0] && StartsWith(line, label)) {
            TextView value = line.substr(label.size());
            if (MayHoldEntities(value)) sink(state.recordOrdinal, i, DecodeEntities(value));
            else sink(state.recordOrdinal, i, value);
            state.fieldCursor = i + 1;
            return;
        }
    }
}

}  // namespace

std::vector<fs::path> ListExportFiles(const fs::path& folder, Error& error) {
    struct Entry {
        std::string folded, name;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code typeError;
        if (HasTxtEnding(name) && it->is_regular_file(typeError)) entries.push_back({LowerAscii(name), name});
    }
    if (ec) {
        error = {ErrorCode::kListFolder, folder.string(), ec.message()};
        return {};
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
    });
    std::vector<fs::path> paths;
    paths.reserve(entries.size());
    for (const Entry& entry : entries) paths.push_back(InFolder(folder, entry.name));
    return paths;
}

void DecodeExportFileInto(std::string_view bytes, const AnsiCodec& codec, Text& out) {
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) AnsiCodec::DecodeUtf8Into(bytes.substr(kUtf8Mark.size()), out);
    else codec.DecodeInto(bytes, out);
}

Text DecodeExportFile(std::string_view bytes, const AnsiCodec& codec) {
    Text out;
    DecodeExportFileInto(bytes, codec, out);
    return out;
}

void ReadText(TextView text, State& state, const RecordSink& sink) {
    if (text.empty()) return;
    // Exports end lines in CR LF; a file with none that has LF was saved by
    // an editor that ends lines in LF alone.
    bool crlf = text.find(u"\r\n") != TextView::npos;
    if (!crlf && scan::FindUnit(text, u'\n') == TextView::npos) {
        ReadLine(text, state, sink);
        return;
    }
    // The line ends at the next LF, and in CR LF mode only at one that follows a CR.
    std::size_t from = 0;
    for (std::size_t at = scan::FindUnit(text, u'\n'); at != TextView::npos; at = scan::FindUnit(text, u'\n', at + 1)) {
        if (crlf && (at == from || text[at - 1] != u'\r')) continue;
        ReadLine(text.substr(from, at - from - (crlf ? 1 : 0)), state, sink);
        from = at + 1;
    }
    ReadLine(text.substr(from), state, sink);
}

Outcome Read(const fs::path& folder, const AnsiCodec& codec, const RecordSink& sink, OnUnreadableFile onUnreadable) {
    Outcome outcome;
    std::vector<fs::path> files = ListExportFiles(folder, outcome.failure);
    if (outcome.failure) return outcome;
    State state;
    std::string bytes;  // both buffers keep their storage from file to file
    Text text;
    for (const fs::path& file : files) {
        if (Error error = ReadWholeFile(file, bytes)) {
            if (onUnreadable == OnUnreadableFile::kStop) {
                outcome.failure = error;
                break;
            }
            outcome.skippedFiles.push_back(error);
            continue;
        }
        DecodeExportFileInto(bytes, codec, text);
        ReadText(text, state, sink);
        // An unusually large file's buffers are not kept for the files after it.
        constexpr std::size_t kKeptUnits = 1 << 24;
        if (text.capacity() > kKeptUnits) Text().swap(text);
        if (bytes.capacity() > 2 * kKeptUnits) std::string().swap(bytes);
    }
    outcome.lastOrdinal = state.recordOrdinal;
    return outcome;
}

}  // namespace ruvuvov1::EiExportReader
