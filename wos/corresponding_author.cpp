#include "wos/corresponding_author.h"

namespace ruvuvov1::CorrespondingAuthor {

namespace {

void AddName(TextView piece, Parts& parts) {
    auto first = piece.find_first_not_of(u" ;,");
    if (first == TextView::npos) return;
    TextView name = TrimSpaces(piece.substr(first));
    if (!name.empty()) parts.names.emplace_back(name);
}

Text Joined(const std::vector<Text>& items, TextView suffix) {
    Text out;
    for (const Text& item : items) {
        if (!out.empty()) out += u"; ";
        out += item;
        out += suffix;
    }
    return out;
}

}  // namespace

Parts Split(TextView value) {
    Parts parts;
    std::size_t nameFrom = 0;
    std::size_t open = value.find(u'(');
    while (open != TextView::npos) {
        std::size_t next = value.find_first_of(u"()", open + 1);
        if (next == TextView::npos) break;
        if (value[next] == u'(') {  // only the innermost part counts
            open = next;
            continue;
        }
        TextView inside = value.substr(open + 1, next - open - 1);
        if (inside.find(u'@') != TextView::npos) {
            AddName(value.substr(nameFrom, open - nameFrom), parts);
            parts.emails.emplace_back(TrimSpaces(inside));
            nameFrom = next + 1;
        }
        open = value.find(u'(', next + 1);
    }
    AddName(value.substr(nameFrom), parts);
    return parts;
}

void Append(TextView correspondingAuthor, TextView affiliation, OutputLines& out) {
    Parts parts = Split(correspondingAuthor);
    if (!parts.names.empty()) {
        Text line = Joined(parts.names, u" (corresponding author)");
        TextView place = TrimSpaces(affiliation);
        if (!place.empty()) {
            line += u", ";
            line += place;
        }
        out.Add(u"RP ", line);
    }
    if (!parts.emails.empty()) out.Add(u"EM ", Joined(parts.emails, u""));
}

}  // namespace ruvuvov1::CorrespondingAuthor
