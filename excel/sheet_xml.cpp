#include "excel/sheet_xml.h"

#include "text/ansi_codec.h"

#include <unicode/utf16.h>

#include <algorithm>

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

// The UTF-8 text as XML character data: control characters as "_xHHHH_", "&", "<" and ">" as references.
void AppendEscaped(std::string_view utf8, std::string& xml) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : utf8) {
        auto u = static_cast<unsigned char>(c);
        if (IsEscapedControl(u)) {
            xml += "_x00";
            xml += kHex[u >> 4];
            xml += kHex[u & 0xF];
            xml += '_';
        } else if (c == '&') {
            xml += "&amp;";
        } else if (c == '<') {
            xml += "&lt;";
        } else if (c == '>') {
            xml += "&gt;";
        } else {
            xml += c;
        }
    }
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
    std::string number = std::to_string(row), utf8;
    std::size_t start = xml.size();
    bool any = false;
    xml += "<row r=\"" + number + "\">";
    for (const Cell& cell : cells) {
        bool wasCut = false;
        utf8.clear();
        AnsiCodec::EncodeUtf8Append(CellText(cell.text, wasCut), utf8);
        cut += wasCut;
        if (utf8.empty()) continue;
        any = true;
        xml += "<c r=\"" + ColumnName(cell.column) + number + "\" t=\"inlineStr\"><is>";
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
