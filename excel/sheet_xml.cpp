#include "excel/sheet_xml.h"

#include "text/ansi_codec.h"
#include "text/scan.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <cstdio>

namespace ruvuvov1::SheetXml {

namespace {

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

bool LooksLikeEscape(TextView value, std::size_t i) {
    return value[i] == u'_' && i + 6 < value.size() && value[i + 1] == u'x' && IsHexDigit(value[i + 2]) &&
           IsHexDigit(value[i + 3]) && IsHexDigit(value[i + 4]) && IsHexDigit(value[i + 5]) && value[i + 6] == u'_';
}

// Written as "_xHHHH_"; tab and line feed stay.
bool IsEscapedControl(unsigned c) { return c >= 1 && c < 0x20 && c != u'\t' && c != u'\n'; }

// White space at an end of the stored text: the others are written as "_xHHHH_".
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The UTF-8 text as XML character data: control characters as "_xHHHH_",
// "&", "<" and ">" as references; the runs between them appended whole.
void AppendEscaped(std::string_view utf8, std::string& xml) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::size_t from = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto u = static_cast<unsigned char>(utf8[i]);
        if (u > '>' || (u >= 0x20 && u != '&' && u != '<' && u != '>') || u == '\t' || u == '\n') continue;
        xml.append(utf8, from, i - from);
        from = i + 1;
        if (u == '&') xml += "&amp;";
        else if (u == '<') xml += "&lt;";
        else if (u == '>') xml += "&gt;";
        else if (IsEscapedControl(u)) xml.append("_x00").append(1, kHex[u >> 4]).append(1, kHex[u & 0xF]).append(1, '_');
        else xml += utf8[i];  // NUL, which no stored text holds
    }
    xml.append(utf8, from);
}

// Whether the value is stored as it stands: short enough, and nothing in it
// that a cell changes or counts longer (control characters, "_", the two
// non-characters).
bool StoredAsItStands(TextView value) {
    if (value.size() > kCellCharacters) return false;
    for (char16_t c : value)
        if ((c < 0x20 && c != u'\t' && c != u'\n') || c == u'_' || c >= 0xFFFE) return false;
    return true;
}

// Appends the leading units of `text` that stand in the XML as they are
// (printable ASCII but "&", "<", ">" and "_", and tab and line feed),
// eight at a time; returns how many.
std::size_t AppendPlainAscii(TextView text, std::string& xml) {
    using Mask = std::int16_t __attribute__((vector_size(16)));
    using Bytes = std::uint8_t __attribute__((vector_size(8)));
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        scan::Units v = scan::Load(text.data() + i);
        using scan::Splat;
        Mask printable = (v >= Splat(0x20)) & (v < Splat(0x7F));
        Mask special = (v == Splat(u'&')) | (v == Splat(u'<')) | (v == Splat(u'>')) | (v == Splat(u'_'));
        Mask kept = (printable & ~special) | (v == Splat(u'\t')) | (v == Splat(u'\n'));
        if (scan::Any(reinterpret_cast<scan::Units>(~kept))) break;
        Bytes narrow = __builtin_convertvector(v, Bytes);
        xml.append(reinterpret_cast<const char*>(&narrow), sizeof narrow);
    }
    for (; i < text.size(); ++i) {
        char16_t c = text[i];
        bool kept = (c >= 0x20 && c < 0x7F && c != u'&' && c != u'<' && c != u'>' && c != u'_') || c == u'\t' || c == u'\n';
        if (!kept) break;
        xml += static_cast<char>(c);
    }
    return i;
}

bool IsSpaceUnit(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

void AppendColumnName(int column, std::string& xml) {
    char name[8];
    std::size_t size = 0;
    for (int n = column; n > 0 && size < sizeof name; n = (n - 1) / 26) name[size++] = static_cast<char>('A' + (n - 1) % 26);
    while (size > 0) xml += name[--size];
}

}  // namespace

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

std::string ColumnName(int column) {
    std::string name;
    for (int n = column; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

bool AppendRow(long long row, const std::vector<Cell>& cells, std::string& xml, long long& cut) {
    char number[24];
    std::string_view digits(number, static_cast<std::size_t>(std::snprintf(number, sizeof number, "%lld", row)));
    std::size_t start = xml.size();
    bool any = false;
    xml.append("<row r=\"").append(digits).append("\">");
    std::string utf8;
    Text stored;
    for (const Cell& cell : cells) {
        if (cell.text.empty()) continue;
        // Most values are plain ASCII: they go into the XML as they are, in one pass.
        if (cell.text.size() <= kCellCharacters) {
            std::size_t before = xml.size();
            xml += "<c r=\"";
            AppendColumnName(cell.column, xml);
            xml.append(digits).append("\" t=\"inlineStr\"><is>");
            xml += IsSpaceUnit(cell.text.front()) || IsSpaceUnit(cell.text.back()) ? "<t xml:space=\"preserve\">" : "<t>";
            if (AppendPlainAscii(cell.text, xml) == cell.text.size()) {
                xml += "</t></is></c>";
                any = true;
                continue;
            }
            xml.resize(before);
        }
        utf8.clear();
        if (StoredAsItStands(cell.text)) {
            AnsiCodec::EncodeUtf8Append(cell.text, utf8);
        } else {
            bool wasCut = false;
            stored = CellText(cell.text, wasCut);
            cut += wasCut;
            AnsiCodec::EncodeUtf8Append(stored, utf8);
        }
        if (utf8.empty()) continue;
        any = true;
        xml += "<c r=\"";
        AppendColumnName(cell.column, xml);
        xml.append(digits).append("\" t=\"inlineStr\"><is>");
        // Excel keeps a value's outer white space only where it is told to.
        xml += IsSpace(utf8.front()) || IsSpace(utf8.back()) ? "<t xml:space=\"preserve\">" : "<t>";
        AppendEscaped(utf8, xml);
        xml += "</t></is></c>";
    }
    if (!any) {
        xml.resize(start);
        return false;
    }
    xml += "</row>";
    return true;
}

}  // namespace ruvuvov1::SheetXml
