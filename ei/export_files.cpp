#include "ei/export_files.h"

#include "ei/encoding_marks.h"
#include "ei/field_table.h"
#include "text/scan.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace ruvuvov1::EiExportReader {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return LowerAscii(c); });
    return text;
}

// The endings of the service's downloads: plain text, CSV, RIS and BibTeX.
constexpr std::array<std::string_view, 4> kEndings{".txt", ".csv", ".ris", ".bib"};

bool HasDownloadEnding(std::string_view name) {
    if (name.size() < 4) return false;
    std::string ending = LowerAscii(std::string(name.substr(name.size() - 4)));
    return std::find(kEndings.begin(), kEndings.end(), ending) != kEndings.end();
}

}  // namespace

std::vector<FolderEntry> ListExportFiles(const Folder& folder, Error& error) {
    std::vector<FolderEntry> files;
    if ((error = folder.ListFiles([](std::string_view name) { return HasDownloadEnding(name); }, files))) return {};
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

// The forms a file's ASCII can be in: UTF-8 or a code page that keeps
// ASCII, UTF-16 and UTF-32 (the program's own output was written so through
// --encoding in earlier versions); each with its byte-order mark or without.
struct UnicodeForm {
    std::size_t unitBytes;
    bool bigEndian;
};
constexpr UnicodeForm kUnicodeForms[] = {{1, false}, {2, false}, {2, true}, {4, false}, {4, true}};

// The bytes in the form after its byte-order mark, each unit that is an
// ASCII character as it, any other (and NUL) as U+FFFD, so that a line's
// ASCII start reads whatever characters follow (a «™» after «FN …»).
Text AsciiView(std::string_view bytes, const UnicodeForm& form) {
    std::string mark = form.unitBytes == 1 ? std::string(kUtf8Mark)
                       : form.bigEndian     ? std::string(form.unitBytes - 2, '\0') + "\xFE\xFF"
                                            : "\xFF\xFE" + std::string(form.unitBytes - 2, '\0');
    if (bytes.starts_with(mark)) bytes.remove_prefix(mark.size());
    Text view;
    if (form.unitBytes == 1) {  // the usual case, made for each file several times: widened 16 bytes at a time
        view.resize(bytes.size());
        for (std::size_t at = 0; at < bytes.size();) {
            at += scan::WidenAscii(bytes.substr(at), view.data() + at);
            if (at < bytes.size()) view[at++] = u'\uFFFD';  // a byte of 0x80 or more
        }
        for (std::size_t nul = bytes.find('\0'); nul != std::string_view::npos; nul = bytes.find('\0', nul + 1))
            view[nul] = u'\uFFFD';
        return view;
    }
    view.reserve(bytes.size() / form.unitBytes);
    for (std::size_t at = 0; at + form.unitBytes <= bytes.size(); at += form.unitBytes) {
        std::string_view unit = bytes.substr(at, form.unitBytes);
        char c = unit[form.bigEndian ? form.unitBytes - 1 : 0];
        std::size_t zeros = static_cast<std::size_t>(std::count(unit.begin(), unit.end(), '\0'));
        bool ascii = static_cast<unsigned char>(c) < 0x80 && c != '\0' && zeros == form.unitBytes - 1;
        view += ascii ? static_cast<char16_t>(c) : u'\uFFFD';
    }
    return view;
}

// The forms worth looking at: wider ones only where NUL bytes are.
bool MayBeInForm(std::string_view bytes, const UnicodeForm& form) {
    return form.unitBytes == 1 || bytes.find('\0') != std::string_view::npos;
}

bool StartsWithAscii(TextView text, std::string_view ascii) {
    return text.size() >= ascii.size() && std::equal(ascii.begin(), ascii.end(), text.begin(),
                                                     [](char a, char16_t c) { return c == static_cast<unsigned char>(a); });
}

// Whether the bytes begin with `first` as a whole line, then, if given, a line that begins with `second`.
bool BeginsWithLines(std::string_view bytes, std::string_view first, std::string_view second) {
    bytes = bytes.substr(0, kTextOutputCheckBytes);
    return std::any_of(std::begin(kUnicodeForms), std::end(kUnicodeForms), [&](const UnicodeForm& form) {
        if (!MayBeInForm(bytes, form)) return false;
        Text text = AsciiView(bytes, form);
        if (!StartsWithAscii(text, first)) return false;
        TextView rest = TextView(text).substr(first.size());
        if (second.empty()) return rest.empty() || rest[0] == u'\r' || rest[0] == u'\n';
        std::size_t end = rest.find_first_of(u"\r\n");
        if (end == TextView::npos) return false;
        rest.remove_prefix(end + (rest.substr(end).starts_with(u"\r\n") ? 2 : 1));
        return StartsWithAscii(rest, second);
    });
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// An export's shape in its first lines: a record start («<RECORD 12>»), an
// accession number, three different labels of the service with their
// values, or a record of the Citation and Abstract forms, which a single
// record's download writes without its start line: a «Source:» after the
// authors, and EI's database line.
bool HasExportShape(TextView text) {
    constexpr int kLabelsThatTell = 3;
    std::array<bool, kKnownFieldEnd> seen{};
    int labels = 0;
    bool source = false, database = false;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = std::min(text.find_first_of(u"\r\n", from), text.size());
        TextView line = text.substr(from, end - from);
        from = end + 1;
        while (!line.empty() && line[0] == u'\uFFFD') line.remove_prefix(1);  // the mark of a file joined on
        if (line.starts_with(u"<RECORD") && (line.size() == 7 || !IsAsciiLetter(line[7]))) return true;
        source = source || line.starts_with(u"Source: ") || line.find(u" Source: ") != TextView::npos;
        database = database || line.starts_with(u"Database: ");
        if (source && database) return true;
        const FieldLabel* label = KnownLabelAt(line);
        if (!label) continue;
        if (label->field == kAccessionNumber) return true;
        bool valueFollows = line.size() > label->label.size() && line[label->label.size()] != u' ';
        if (valueFollows && !std::exchange(seen[static_cast<std::size_t>(label->field)], true) &&
            ++labels == kLabelsThatTell)
            return true;
    }
    return false;
}

// The first line of the text that is not blank, without a joined file's mark.
TextView FirstLine(TextView text) {
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = std::min(text.find_first_of(u"\r\n", from), text.size());
        TextView line = text.substr(from, end - from);
        from = end + 1;
        while (!line.empty() && line[0] == u'\uFFFD') line.remove_prefix(1);
        if (line.find_first_not_of(u" \t") != TextView::npos) return line;
    }
    return {};
}

// The service's CSV download: a header row of the Detailed record's labels
// (or the brief forms'), from «Accession number» or «Title» to «Data Provider».
bool HasCsvShape(TextView text) {
    TextView header = FirstLine(text);
    return (header.starts_with(u"Accession number,") || header.starts_with(u"Title,")) &&
           header.ends_with(u",Data Provider");
}

// The RIS download: «TY  - JOUR» first, and the service's «U1», the
// accession number, in the first record: a reference manager's own RIS has none.
bool HasRisShape(TextView text) {
    if (!FirstLine(text).starts_with(u"TY  - ")) return false;
    std::size_t end = text.find(u"\nER  -");
    std::size_t u1 = text.find(u"\nU1  - ");
    return u1 != TextView::npos && (end == TextView::npos || u1 < end);
}

// The BibTeX download: «@article{20151234567890 ,» first, its key the
// accession number and a space before the comma, as only the service writes
// it; then «name = {value},» lines.
bool HasBibtexShape(TextView text) {
    TextView first = FirstLine(text);
    if (first.size() < 3 || first[0] != u'@' || !IsAsciiLetter(first[1])) return false;
    std::size_t brace = first.find(u'{');
    if (brace == TextView::npos || !std::all_of(first.begin() + 1, first.begin() + static_cast<std::ptrdiff_t>(brace), IsAsciiLetter))
        return false;
    TextView key = first.substr(brace + 1);
    if (key.size() < 3 || !key.ends_with(u" ,")) return false;
    return std::all_of(key.begin(), key.end() - 2, [](char16_t c) { return c >= u'0' && c <= u'9'; }) &&
           text.find(u" = {") != TextView::npos;
}

DownloadFormat FormatOfText(TextView text) {
    if (HasCsvShape(text)) return DownloadFormat::kCsv;
    if (HasRisShape(text)) return DownloadFormat::kRis;
    if (HasBibtexShape(text)) return DownloadFormat::kBibtex;
    return DownloadFormat::kPlainText;
}

}  // namespace

DownloadFormat FormatOf(std::string_view bytes) {
    bytes = bytes.substr(0, kKindCheckBytes);
    for (const UnicodeForm& form : kUnicodeForms) {
        if (!MayBeInForm(bytes, form)) continue;
        DownloadFormat format = FormatOfText(AsciiView(bytes, form));
        if (format != DownloadFormat::kPlainText) return format;
    }
    return DownloadFormat::kPlainText;
}

bool IsTextOutput(std::string_view bytes) { return BeginsWithLines(bytes, kTextOutputFirstLine, {}); }

bool IsWosFile(std::string_view bytes) { return BeginsWithLines(bytes, "FN ", "VR ") || IsWosTabDelimited(bytes); }

bool IsWosTabDelimited(std::string_view bytes) {
    bytes = bytes.substr(0, kTextOutputCheckBytes);
    return std::any_of(std::begin(kUnicodeForms), std::end(kUnicodeForms), [&](const UnicodeForm& form) {
        if (!MayBeInForm(bytes, form)) return false;
        Text text = AsciiView(bytes, form);
        return StartsWithAscii(text, "PT\tAU\t");
    });
}

FileKind KindOf(std::string_view bytes) {
    if (IsWosFile(bytes)) return FileKind::kWosFile;
    if (FormatOf(bytes) != DownloadFormat::kPlainText) return FileKind::kExport;
    // An export shows its shape in its first lines: those are looked at first.
    constexpr std::size_t kFirstLook = 4096;
    for (std::size_t look : {kFirstLook, kKindCheckBytes}) {
        std::string_view start = bytes.substr(0, look);
        bool shaped = std::any_of(std::begin(kUnicodeForms), std::end(kUnicodeForms), [&](const UnicodeForm& form) {
            return MayBeInForm(start, form) && HasExportShape(AsciiView(start, form));
        });
        if (shaped) return FileKind::kExport;
        if (bytes.size() <= look) break;
    }
    return FileKind::kNoExport;
}

// The text export's own earlier output holds no records and is no export.
bool IsOwnOutput(const Folder& folder, const FolderEntry& file) {
    if (file.name != kTextOutputName) return false;
    InputFile input;
    std::string start;
    return !input.Open(folder, file.name) && !input.ReadAt(0, kTextOutputCheckBytes, start) && IsTextOutput(start);
}


}  // namespace ruvuvov1::EiExportReader
