// Real Web of Science files, each split into papers only WOS holds, papers
// both hold and papers only EI holds, the EI side written as the EI service
// writes records (full given names, departments first, full words, «United
// States»); then EI.txt beside the WOS side, counted as bibliometrix counts
// them: each paper once (by DOI, then by title and year), and each
// institution (its C3 names where a record has them, else its addresses'
// first parts) under no more spellings than WOS's own records of the same
// papers give, plus two.
#include "export/text_export.h"

#include "pairing/wos_reference.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace ruvuvov1 {
namespace {

using testing::S;
using testing::T;
using testing::TestFolder;
namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// WOS's abbreviations, back to the words EI writes: the first word of the table for each.
const std::map<std::string, std::string>& FullWords() {
    static const std::map<std::string, std::string> words = [] {
        std::map<std::string, std::string> full;
        std::istringstream table(Read(fs::path(RUVUVOV1_DATA) / "wos-address-abbreviations.tsv"));
        for (std::string line; std::getline(table, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::size_t tab = line.find('\t');
            if (tab == std::string::npos || tab + 1 >= line.size()) continue;
            full.emplace(line.substr(tab + 1), line.substr(0, tab));
        }
        return full;
    }();
    return words;
}

std::string Expanded(const std::string& part) {
    std::istringstream words(part);
    std::string out;
    for (std::string word; words >> word;) {
        auto it = FullWords().find(word);
        out += (out.empty() ? "" : " ") + (it == FullWords().end() ? word : it->second);
    }
    return out;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        std::size_t end = text.find(separator, from);
        parts.push_back(text.substr(from, end - from));
        if (end == std::string::npos) return parts;
        from = end + separator.size();
    }
}

// A WOS address as EI writes it: the units first, then the organisation,
// every word in full, the postcode after the city and its country in EI's words.
std::string EiAddress(std::string wos) {
    if (!wos.empty() && wos.back() == '.') wos.pop_back();
    std::vector<std::string> parts = Split(wos, ", ");
    std::string country = parts.back();
    parts.pop_back();
    std::string postcode;
    // «MI 48104 USA», «Peoples R China»: a state and ZIP code with the country.
    if (country.size() > 4 && country.ends_with(" USA")) {
        postcode = country.substr(0, country.size() - 4);
        country = "USA";
    }
    const std::map<std::string, std::string> countries{{"USA", "United States"}, {"Peoples R China", "China"},
                                                       {"England", "United Kingdom"}, {"Scotland", "United Kingdom"}};
    if (auto it = countries.find(country); it != countries.end()) country = it->second;
    std::string city = parts.empty() ? "" : parts.back();
    if (!parts.empty()) parts.pop_back();
    std::string out;
    for (std::size_t i = 1; i < parts.size(); ++i) out += Expanded(parts[i]) + ", ";
    if (!parts.empty()) out += Expanded(parts[0]) + ", ";
    std::size_t digit = city.find_first_of("0123456789");
    if (digit != std::string::npos && digit > 0) {  // «Hangzhou 310027»
        postcode = city.substr(digit) + (postcode.empty() ? "" : " " + postcode);
        city = city.substr(0, digit - 1);
    }
    return out + city + (postcode.empty() ? "" : "; " + postcode) + ", " + country;
}

// A WOS paper as the EI service's Detailed record writes it.
std::string EiRecord(const WosReference::Paper& p, int number) {
    std::vector<std::string> addresses;
    std::map<std::string, std::vector<int>> numbersOf;  // an author's affiliation numbers
    for (const WosReference::Address& address : p.addresses) {
        addresses.push_back(EiAddress(S(address.text)));
        for (TextView name : address.authors) numbersOf[S(name)].push_back(static_cast<int>(addresses.size()));
    }
    std::string authors;
    for (TextView name : p.af) {
        authors += (authors.empty() ? "" : "; ") + S(name);
        std::vector<int>& numbers = numbersOf[S(name)];
        if (numbers.empty() && addresses.size() == 1) numbers.push_back(1);
        if (!numbers.empty()) authors += " (" + std::to_string(numbers[0]) + ")";
    }
    std::string affiliations;
    for (std::size_t i = 0; i < addresses.size(); ++i)
        affiliations += (i ? "; (" : "(") + std::to_string(i + 1) + ") " + addresses[i];
    std::string record = "Accession number:" + std::to_string(20000000000000LL + number) + "\r\nTitle:" + S(p.title) +
                         "\r\nAuthors:" + authors + " \r\n";
    if (!affiliations.empty()) record += "Author affiliation:" + affiliations + " \r\n";
    record += "Source title:" + S(p.source) + "\r\nPublication year:" + S(p.year) + "\r\n";
    if (!p.volume.empty()) record += "Volume:" + S(p.volume) + "\r\n";
    if (!p.firstPage.empty()) record += "Pages:" + S(p.firstPage) + "\r\n";
    if (!p.articleNumber.empty()) record += "Article number:" + S(p.articleNumber) + "\r\n";
    if (!p.issn.empty()) record += "ISSN:" + S(p.issn).erase(4, 1) + "\r\n";
    if (!p.doi.empty()) record += "DOI:" + S(p.doi) + "\r\n";
    return record + "Database:Compendex\r\nCompilation and indexing terms, Copyright 2020 Elsevier Inc.\r\n";
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// bibliometrix's reading of a WOS text: each record's DOI, title and year, and its institutions.
struct Counted {
    std::set<std::string> dois, titles;  // the keys seen
    std::size_t papers = 0;              // each once, by its DOI, else its title and year
    std::set<std::string> institutions;  // the spellings
};
void Count(std::string text, Counted& counted) {
    // EI.txt's UTs are this program's own, which the reference would take for a copy of EI.txt.
    for (std::size_t at = text.find("\nUT WOS:"); at != std::string::npos; at = text.find("\nUT WOS:", at + 1)) text[at + 4] = 'X';
    WosReference::Reference reference;
    Text decoded = T(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text);
    WosReference::Parse(decoded, 0, reference);
    for (const WosReference::Paper& p : reference.papers) {
        std::string title;
        for (char c : Upper(S(p.title)))
            if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ') title += c;
        std::string doi = Upper(S(p.doi)), titleYear = title + "|" + S(p.year);
        bool seen = (!doi.empty() && counted.dois.contains(doi)) || counted.titles.contains(titleYear);
        if (!seen) ++counted.papers;
        if (!doi.empty()) counted.dois.insert(doi);
        counted.titles.insert(titleYear);
        if (!p.c3.empty()) {
            for (const Text& name : p.c3) counted.institutions.insert(Upper(S(name)));
        } else {
            for (const WosReference::Address& address : p.addresses)
                counted.institutions.insert(Upper(S(address.text.substr(0, address.text.find(u',')))));
        }
    }
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : " | ") + item;
    return out;
}

TEST(RealWosFiles, EachPaperOnceAndEachInstitutionUnderTheWosSpelling) {
    for (const char* name : {"wos-savedrecs-2016.txt", "wos-savedrecs-c3.txt"}) {
        const std::string whole = Read(fs::path(RUVUVOV1_REAL_EXPORTS) / name);
        if (whole.empty()) GTEST_SKIP() << "no real WOS files beside the project";
        // The papers, every third only WOS's, every third both's, every third only EI's.
        std::vector<std::string> records;
        for (std::size_t at = whole.find("\nPT "); at != std::string::npos;) {
            std::size_t end = whole.find("\nER\n", at);
            records.push_back(whole.substr(at + 1, end + 4 - at - 1) + "\n");
            at = whole.find("\nPT ", end);
        }
        std::string header = whole.substr(0, whole.find("\nPT ") + 1), wosSide = header, allOfThem = header, exports;
        int eiRecords = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            allOfThem += records[i];
            if (i % 3 != 2) wosSide += records[i];
            if (i % 3 == 0) continue;
            WosReference::Reference one;
            Text text = T(records[i]);
            ASSERT_TRUE(WosReference::Parse(text, 0, one));
            ASSERT_EQ(one.papers.size(), 1u);
            exports += "<RECORD " + std::to_string(++eiRecords) + ">\r\n\r\n" + EiRecord(one.papers[0], static_cast<int>(i)) + "\r\n";
        }
        TestFolder folder;
        folder.Write("savedrecs.txt", wosSide + "EF\n");
        folder.Write("Engineering_Village_detailed.txt", exports);
        ExportResult result = WosExport::Export(folder.Path(), testing::Utf8Codec());
        ASSERT_FALSE(result.error) << name << ": " << Message(result.error);
        // The papers both hold are left out: EI.txt holds the EI-only ones.
        std::size_t eiOnly = records.size() / 3;
        EXPECT_EQ(static_cast<std::size_t>(result.records), eiOnly) << name << "\n" << Notes(result);
        Counted merged, wos;
        Count(wosSide + "EF\n", merged);
        Count(folder.Read("EI.txt"), merged);
        Count(allOfThem + "EF\n", wos);
        EXPECT_EQ(merged.papers, wos.papers) << name;
        std::vector<std::string> extra;
        for (const std::string& spelling : merged.institutions)
            if (!wos.institutions.contains(spelling)) extra.push_back(spelling);
        EXPECT_LE(merged.institutions.size(), wos.institutions.size() + 2) << name << ": " << Joined(extra);
    }
}

}  // namespace
}  // namespace ruvuvov1
