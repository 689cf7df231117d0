#include "ei/export_files.h"

#include "ei/encoding_marks.h"

#include <algorithm>
#include <string>
#include <utility>

namespace ruvuvov1::EiExportReader {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return LowerAscii(c); });
    return text;
}

bool HasTxtEnding(std::string_view name) {
    return name.size() >= 4 && LowerAscii(std::string(name.substr(name.size() - 4))) == ".txt";
}

}  // namespace

std::vector<FolderEntry> ListExportFiles(const Folder& folder, Error& error) {
    std::vector<FolderEntry> files;
    if ((error = folder.ListFiles([](std::string_view name) { return HasTxtEnding(name); }, files))) return {};
    std::vector<std::pair<std::string, std::size_t>> order;  // (folded name, index)
    order.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) order.emplace_back(LowerAscii(files[i].name), i);
    std::sort(order.begin(), order.end(), [&files](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : files[a.second].name < files[b.second].name;
    });
    std::vector<FolderEntry> sorted;
    sorted.reserve(files.size());
    for (const auto& [folded, i] : order) sorted.push_back(std::move(files[i]));
    return sorted;
}

namespace {

// The forms the program's own output has been written in: UTF-8 or a code
// page that keeps ASCII, and, through --encoding in earlier versions, UTF-16
// and UTF-32; each with its byte-order mark or without.
struct UnicodeForm {
    std::size_t unitBytes;
    bool bigEndian;
};
constexpr UnicodeForm kOutputForms[] = {{1, false}, {2, false}, {2, true}, {4, false}, {4, true}};

// `ascii` in the form.
std::string Encoded(std::string_view ascii, const UnicodeForm& form) {
    std::string bytes;
    for (char c : ascii) {
        std::string unit(form.unitBytes, '\0');
        unit[form.bigEndian ? form.unitBytes - 1 : 0] = c;
        bytes += unit;
    }
    return bytes;
}

bool StartsTextOutput(std::string_view bytes, const UnicodeForm& form) {
    std::string mark = form.unitBytes == 1 ? std::string(kUtf8Mark)
                       : form.bigEndian     ? std::string(form.unitBytes - 2, '\0') + "\xFE\xFF"
                                            : "\xFF\xFE" + std::string(form.unitBytes - 2, '\0');
    if (bytes.starts_with(mark)) bytes.remove_prefix(mark.size());
    std::string line = Encoded(kTextOutputFirstLine, form);
    if (!bytes.starts_with(line)) return false;
    bytes.remove_prefix(line.size());
    return bytes.empty() || bytes.starts_with(Encoded("\r", form)) || bytes.starts_with(Encoded("\n", form));
}

}  // namespace

bool IsTextOutput(std::string_view bytes) {
    return std::any_of(std::begin(kOutputForms), std::end(kOutputForms),
                       [bytes](const UnicodeForm& form) { return StartsTextOutput(bytes, form); });
}

// The text export's own earlier output holds no records and is no export.
bool IsOwnOutput(const Folder& folder, const FolderEntry& file) {
    if (file.name != kTextOutputName) return false;
    InputFile input;
    std::string start;
    return !input.Open(folder, file.name) && !input.ReadAt(0, kTextOutputCheckBytes, start) && IsTextOutput(start);
}


}  // namespace ruvuvov1::EiExportReader
