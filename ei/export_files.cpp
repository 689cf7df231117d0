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

// The ASCII text the bytes begin with in the form, after its byte-order
// mark: up to the first unit that is no ASCII character.
std::string AsciiStart(std::string_view bytes, const UnicodeForm& form) {
    std::string mark = form.unitBytes == 1 ? std::string(kUtf8Mark)
                       : form.bigEndian     ? std::string(form.unitBytes - 2, '\0') + "\xFE\xFF"
                                            : "\xFF\xFE" + std::string(form.unitBytes - 2, '\0');
    if (bytes.starts_with(mark)) bytes.remove_prefix(mark.size());
    std::string ascii;
    for (std::size_t at = 0; at + form.unitBytes <= bytes.size(); at += form.unitBytes) {
        std::string_view unit = bytes.substr(at, form.unitBytes);
        char c = unit[form.bigEndian ? form.unitBytes - 1 : 0];
        std::size_t zeros = static_cast<std::size_t>(std::count(unit.begin(), unit.end(), '\0'));
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\0' || zeros != form.unitBytes - 1) break;
        ascii += c;
    }
    return ascii;
}

// Whether the bytes begin with `first` as a whole line, then, if given, a line that begins with `second`.
bool BeginsWithLines(std::string_view bytes, std::string_view first, std::string_view second) {
    bytes = bytes.substr(0, kTextOutputCheckBytes);
    return std::any_of(std::begin(kOutputForms), std::end(kOutputForms), [&](const UnicodeForm& form) {
        std::string text = AsciiStart(bytes, form);
        if (!text.starts_with(first)) return false;
        std::string_view rest = std::string_view(text).substr(first.size());
        if (second.empty()) return rest.empty() || rest[0] == '\r' || rest[0] == '\n';
        std::size_t end = rest.find_first_of("\r\n");
        if (end == std::string_view::npos) return false;
        rest.remove_prefix(end + (rest.substr(end).starts_with("\r\n") ? 2 : 1));
        return rest.starts_with(second);
    });
}

}  // namespace

bool IsTextOutput(std::string_view bytes) { return BeginsWithLines(bytes, kTextOutputFirstLine, {}); }

bool IsWosFile(std::string_view bytes) { return BeginsWithLines(bytes, "FN ", "VR "); }

// The text export's own earlier output holds no records and is no export.
bool IsOwnOutput(const Folder& folder, const FolderEntry& file) {
    if (file.name != kTextOutputName) return false;
    InputFile input;
    std::string start;
    return !input.Open(folder, file.name) && !input.ReadAt(0, kTextOutputCheckBytes, start) && IsTextOutput(start);
}


}  // namespace ruvuvov1::EiExportReader
