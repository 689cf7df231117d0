#include "wos/author_list.h"

#include <algorithm>
#include <limits>

namespace ruvuvov1::AuthorList {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsReferenceName(char16_t c) { return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'#'; }

TextView TrimEnd(TextView text) {
    std::size_t end = text.find_last_not_of(u' ');
    return end == TextView::npos ? TextView() : text.substr(0, end + 1);
}

// The numbers of a marker's inside, "1", "1, 2" or "1,2"; false when it is no marker.
bool ReadNumbers(TextView inside, std::vector<long long>* numbers) {
    // No number exceeds 999999, so each fits the 32 bits of Carried::number.
    constexpr std::size_t kLongestNumber = 6;
    std::size_t digits = 0, found = 0;
    long long number = 0;
    std::size_t before = numbers ? numbers->size() : 0;
    for (std::size_t i = 0; i <= inside.size(); ++i) {
        // A comma is supplied past the end, so "1, 2" stores 1 at its own comma and 2 at this one.
        // "1," and an empty inside reach it with no digits pending and are refused.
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

bool EndsCharacterReference(TextView text, std::size_t at) {
    constexpr std::size_t kLongestName = 32;
    // The look back is bounded, so testing many separators keeps the walk over a list linear.
    for (std::size_t i = at; i > 0 && at - i <= kLongestName; --i) {
        char16_t c = text[i - 1];
        if (c == u'&') return at - i >= 2;
        if (!IsReferenceName(c)) return false;
    }
    return false;
}

std::vector<TextView> Entries(TextView list, TextView separator) {
    std::vector<TextView> entries;
    ForEachEntry(list, [&](TextView entry) { entries.push_back(entry); }, separator);
    return entries;
}

TextView NameOf(TextView entry, std::vector<long long>* numbers) {
    TextView rest = TrimEnd(entry);
    // The markers come off from the end: each one's numbers are turned
    // round as they come, and all of them once more at the end.
    std::size_t first = numbers ? numbers->size() : 0;
    // «Lin (1, 2) (3)» gives 3, then 2 and 1, and the last turn makes 1, 2, 3. A bracket that is
    // no marker ends the loop and stays: «Lin (Jr) (1)» gives «Lin (Jr)».
    while (!rest.empty() && rest.back() == u')') {
        std::size_t open = rest.rfind(u'(');
        if (open == TextView::npos) break;
        std::size_t mark = numbers ? numbers->size() : 0;
        if (!ReadNumbers(rest.substr(open + 1, rest.size() - open - 2), numbers)) break;
        if (numbers) std::reverse(numbers->begin() + static_cast<std::ptrdiff_t>(mark), numbers->end());
        rest = TrimEnd(rest.substr(0, open));
    }
    if (numbers) std::reverse(numbers->begin() + static_cast<std::ptrdiff_t>(first), numbers->end());
    return TrimSpaces(rest);
}

std::vector<TextView> Names(TextView list, std::size_t most) { return ReadList(list, most, false).names; }

std::vector<Carried> CarriedNumbers(TextView list) { return ReadList(list, 0).carried; }

Read ReadList(TextView list, std::size_t mostNames, bool carried) {
    Read read;
    std::vector<long long> numbers;
    ReadListInto(list, mostNames, carried, read, numbers);
    return read;
}

void ReadListInto(TextView list, std::size_t mostNames, bool carried, Read& read, std::vector<long long>& numbers) {
    constexpr std::size_t kMostAuthorsOfARecord = 32;  // most records have fewer: they are not grown
    read.names.clear();
    read.carried.clear();
    read.allNames = true;
    read.names.reserve(std::min(mostNames, kMostAuthorsOfARecord));
    // Where a name stands must fit a Carried.
    bool placed = carried && list.size() <= std::numeric_limits<std::uint32_t>::max();
    ForEachEntry(list, [&](TextView entry) {
        numbers.clear();
        TextView name = NameOf(entry, &numbers);
        if (name.empty()) return;
        // Past the limit the walk goes on, as the numbers of later authors may still be wanted:
        // CarriedNumbers sets the limit to 0.
        if (read.names.size() < mostNames) read.names.push_back(name);
        else read.allNames = false;
        if (!placed) return;
        if (!numbers.empty() && read.carried.capacity() == 0) read.carried.reserve(kMostAuthorsOfARecord);
        auto at = static_cast<std::uint32_t>(name.data() - list.data());
        for (long long number : numbers)
            read.carried.push_back({static_cast<std::uint32_t>(number), at, static_cast<std::uint32_t>(name.size())});
    });
}

long long FirstNumberOf(TextView list, TextView name) {
    std::vector<long long> numbers;
    return FirstNumberOf(list, name, numbers);
}

void NumbersOf(TextView list, TextView name, std::vector<long long>& numbers) {
    bool found = false;
    ForEachEntry(list, [&](TextView entry) {
        if (found) return;
        numbers.clear();
        found = NameOf(entry, &numbers) == name;
    });
    if (!found) numbers.clear();
}

long long FirstNumberOf(TextView list, TextView name, std::vector<long long>& numbers) {
    long long first = 0;
    ForEachEntry(list, [&](TextView entry) {
        numbers.clear();
        // Once a number is found, later entries are no longer parsed. An author of that name
        // without numbers does not end the search, so a later namesake may supply one.
        if (first == 0 && NameOf(entry, &numbers) == name && !numbers.empty()) first = numbers.front();
    });
    return first;
}

}  // namespace ruvuvov1::AuthorList
