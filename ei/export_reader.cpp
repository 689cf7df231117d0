#include "ei/export_reader.h"

#include "ei/entities.h"
#include "ei/field_table.h"
#include "text/files.h"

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
    for (int i = state.fieldCursor; i <= kFieldCount; ++i) {
        TextView label = FieldLabel(i);
        if (StartsWith(line, label)) {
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

Text DecodeExportFile(std::string_view bytes, const AnsiCodec& codec) {
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) return AnsiCodec::DecodeUtf8(bytes.substr(kUtf8Mark.size()));
    return codec.Decode(bytes);
}

void ReadText(TextView text, State& state, const RecordSink& sink) {
    if (text.empty()) return;
    // Exports end lines in CR LF; a file with none that has LF was saved by
    // an editor that ends lines in LF alone.
    TextView separator = u"\r\n";
    if (text.find(separator) == TextView::npos && text.find(u'\n') != TextView::npos) separator = u"\n";
    std::size_t from = 0;
    for (;;) {
        std::size_t at = text.find(separator, from);
        if (at == TextView::npos) {
            ReadLine(text.substr(from), state, sink);
            return;
        }
        ReadLine(text.substr(from, at - from), state, sink);
        from = at + separator.size();
    }
}

Outcome Read(const fs::path& folder, const AnsiCodec& codec, const RecordSink& sink, OnUnreadableFile onUnreadable) {
    Outcome outcome;
    std::vector<fs::path> files = ListExportFiles(folder, outcome.failure);
    if (outcome.failure) return outcome;
    State state;
    std::string bytes;
    for (const fs::path& file : files) {
        if (Error error = ReadWholeFile(file, bytes)) {
            if (onUnreadable == OnUnreadableFile::kStop) {
                outcome.failure = error;
                break;
            }
            outcome.skippedFiles.push_back(error);
            continue;
        }
        Text text = DecodeExportFile(bytes, codec);
        bytes.clear();
        bytes.shrink_to_fit();
        ReadText(text, state, sink);
    }
    outcome.lastOrdinal = state.recordOrdinal;
    return outcome;
}

}  // namespace ruvuvov1::EiExportReader
