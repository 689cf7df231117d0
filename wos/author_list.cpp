#include "wos/author_list.h"

#include <algorithm>

namespace ruvuvov1::AuthorList {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsReferenceName(char16_t c) { return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'#'; }

}  // namespace

bool EndsCharacterReference(TextView text, std::size_t at) {
    constexpr std::size_t kLongestName = 32;
    for (std::size_t i = at; i > 0 && at - i <= kLongestName; --i) {
        char16_t c = text[i - 1];
        if (c == u'&') return i < at;
        if (!IsReferenceName(c)) return false;
    }
    return false;
}

namespace {

TextView TrimEnd(TextView text) {
    std::size_t end = text.find_last_not_of(u' ');
    return end == TextView::npos ? TextView() : text.substr(0, end + 1);
}

// The numbers of a marker's inside, "1", "1, 2" or "1,2"; false when it is no marker.
bool ReadNumbers(TextView inside, std::vector<long long>* numbers) {
    constexpr std::size_t kLongestNumber = 6;
    std::size_t digits = 0, found = 0;
    long long number = 0;
    std::size_t before = numbers ? numbers->size() : 0;
    for (std::size_t i = 0; i <= inside.size(); ++i) {
        char16_t c = i < inside.size() ? inside[i] : u',';
        if (IsDigit(c)) {
            if (++digits > kLongestNumber) break;
            number = number * 10 + (c - u'0');
            continue;
        }
        if (c == u' ' && digits == 0) continue;
        if ((c == u',' || c == u' ') && digits > 0) {
            if (numbers) numbers->push_back(number);
            ++found;
            digits = 0;
            number = 0;
            continue;
        }
        if (numbers) numbers->resize(before);
        return false;
    }
    if (digits > kLongestNumber || found == 0) {
        if (numbers) numbers->resize(before);
        return false;
    }
    return true;
}

}  // namespace

long long Authors::FirstNumber(std::size_t author) const {
    for (const Carried& c : carried)
        if (c.author == author) return c.number;
    return 0;
}

std::vector<TextView> Entries(TextView list, TextView separator) {
    std::vector<TextView> entries;
    if (list.empty()) return entries;
    std::size_t from = 0;
    for (std::size_t at = list.find(separator); at != TextView::npos; at = list.find(separator, at + 1)) {
        if (separator[0] == u';' && EndsCharacterReference(list, at)) continue;
        entries.push_back(list.substr(from, at - from));
        from = at + separator.size();
        at = from - 1;
    }
    entries.push_back(list.substr(from));
    return entries;
}

TextView NameOf(TextView entry, std::vector<long long>* numbers) {
    TextView rest = TrimEnd(entry);
    std::vector<long long> found;  // the markers come off from the end: their numbers in reverse
    while (!rest.empty() && rest.back() == u')') {
        std::size_t open = rest.rfind(u'(');
        if (open == TextView::npos) break;
        std::size_t mark = found.size();
        if (!ReadNumbers(rest.substr(open + 1, rest.size() - open - 2), &found)) break;
        std::reverse(found.begin() + static_cast<std::ptrdiff_t>(mark), found.end());
        rest = TrimEnd(rest.substr(0, open));
    }
    if (numbers) numbers->insert(numbers->end(), found.rbegin(), found.rend());
    return TrimSpaces(rest);
}

Authors Parse(TextView list) {
    Authors authors;
    std::vector<long long> numbers;
    for (TextView entry : Entries(list)) {
        numbers.clear();
        TextView name = NameOf(entry, &numbers);
        if (name.empty()) continue;
        for (long long number : numbers) authors.carried.push_back({number, authors.names.size()});
        authors.names.push_back(name);
    }
    return authors;
}

}  // namespace ruvuvov1::AuthorList
