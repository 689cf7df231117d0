// Files in the service's Citation and Abstract forms, written as its
// download writes them, of papers made up here: titles with colons, names
// with numeric references, prose with label words in it, addresses with
// street numbers, conferences, translations. Each record's values are kept,
// so that a test can check that the reader gives every value back.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ruvuvov1::testing {

struct BriefPaper {
    std::string title, translation;
    struct Author {
        std::string name;           // as the record writes it, references included
        std::vector<int> numbers;   // of its affiliations
    };
    std::vector<Author> authors;
    std::vector<std::string> affiliations;
    std::string source, volume, issue, pages, date, year, monograph, language;
    std::string issn, eIssn, isbn13, doi, articleNumber, conference, publisher;
    std::string abstract, references, mainHeading, controlled, uncontrolled, classification;
    bool pagesWithoutP = false;  // the Abstract form writes some without «p»
};

// The paper's record in the Citation form: the title; the authors, the
// first one with its affiliation in brackets, and the source on one line;
// the language at its end where not English; «Database: Compendex»; the copyright.
inline std::string CitationRecord(const BriefPaper& p) {
    std::string authors;
    for (std::size_t i = 0; i < p.authors.size(); ++i) {
        authors += (i ? "; " : "") + p.authors[i].name;
        if (i == 0 && !p.affiliations.empty()) authors += " (" + p.affiliations[0] + ")";
    }
    std::string source = p.source;
    if (!p.volume.empty()) source += ",  v " + p.volume;
    if (!p.issue.empty()) source += (p.volume.empty() ? ",  n " : ", n ") + p.issue;
    if (!p.pages.empty()) source += ",  p " + p.pages;
    source += ",  " + p.date;
    if (!p.monograph.empty()) source += ",  " + p.monograph;
    if (!p.language.empty() && p.language != "English") source += " Language: " + p.language;
    return p.title + "\r\n" + authors + (authors.empty() ? "" : " ") + "Source: " + source + "\r\n\r\n\r\n" +
           "Database: Compendex \r\n\r\nCompilation and indexing terms, Copyright 2021 Elsevier Inc.\r\n\r\n";
}

// The paper's record in the Abstract form: the title, its translation in
// brackets; the authors with their affiliation numbers glued on and the
// source; the identifiers, «;»-joined; the publisher and the numbered
// affiliations run together; the abstract and the terms run together; the database.
inline std::string AbstractRecord(const BriefPaper& p) {
    std::string authors;
    for (std::size_t i = 0; i < p.authors.size(); ++i) {
        authors += (i ? "; " : "") + p.authors[i].name;
        for (std::size_t k = 0; k < p.authors[i].numbers.size(); ++k)
            authors += (k ? ", " : "") + std::to_string(p.authors[i].numbers[k]);
    }
    std::string source = p.source;
    if (!p.volume.empty()) source += ",  v " + p.volume;
    if (!p.issue.empty()) source += (p.volume.empty() ? ",  n " : ", n ") + p.issue;
    if (!p.pages.empty()) source += (p.pagesWithoutP ? ",  " : ",  p ") + p.pages;
    source += ",  " + p.date;
    if (!p.language.empty() && p.language != "English") source += " Language: " + p.language;
    std::string identifiers;
    auto identifier = [&](const char* label, const std::string& value, const char* before) {
        if (!value.empty()) identifiers += before + std::string(label) + " " + value;
    };
    identifier("ISSN:", p.issn, ";  ");
    identifier("E-ISSN:", p.eIssn, ",  ");
    identifier("ISBN-13:", p.isbn13, ";  ");
    identifier("DOI:", p.doi, "; ");
    identifier("Article number:", p.articleNumber, "; ");
    identifier("Conference:", p.conference, ";  ");
    std::string record = p.title + "\r\n";
    if (!p.translation.empty()) record += "(" + p.translation + ")\r\n";
    record += authors + (authors.empty() ? "" : " ") + "Source: " + source + "\r\n";
    if (!identifiers.empty()) record += identifiers + ";  \r\n";
    std::string affiliations;
    for (std::size_t i = 0; i < p.affiliations.size(); ++i) affiliations += std::to_string(i + 1) + " " + p.affiliations[i];
    record += "Publisher: " + p.publisher + "Author affiliation: " + affiliations + "\r\n";
    record += "Abstract:  " + p.abstract + " (" + p.references + " refs.)Main Heading: " + p.mainHeading +
              "Controlled terms:  " + p.controlled + "Uncontrolled terms:  " + p.uncontrolled +
              "Classification Code:  " + p.classification + "\r\n";
    return record + "Database: Compendex\r\n\r\nCompilation and indexing terms, Copyright 2021 Elsevier Inc.\r\n\r\n";
}

// A basket of records in a form: each behind «<RECORD n>».
template <typename Form>
std::string BriefBasket(const std::vector<BriefPaper>& papers, Form form) {
    std::string file;
    for (std::size_t i = 0; i < papers.size(); ++i) file += "<RECORD " + std::to_string(i + 1) + ">\r\n" + form(papers[i]);
    return file;
}

// `count` papers of every kind these forms carry, the same on every run.
inline std::vector<BriefPaper> MadeUpPapers(int count) {
    const char* titles[] = {"Nd:YAG laser welding of titanium alloys", "Ti:sapphire femtosecond laser ablation",
                            "iGlasses: a recommendation system", "Preface", "Editorial",
                            "Design of an intelligent control system", "Graphene (2D) oxide membranes",
                            "H<inf>2</inf>O splitting on TiO<inf>2</inf>"};
    const char* names[] = {"Nguy&#7877;n, V&#259;n An", "&Lstrok;ukasiewicz, Jan", "Wang, Wei", "Smith, John",
                           "M&uuml;ller, Hans", "Li, Ming", "Garc&iacute;a, Jos&eacute; Luis", "Zhang, Dongxiang"};
    const char* places[] = {"School of Physics, Dalian University of Technology, No.2 Linggong Road, Dalian; 116024, China",
                            "Department of Chemistry, University of Hong Kong, Hong Kong",
                            "College of Computer Science, Zhejiang University, Hangzhou; 310027, China",
                            "Institute of Physics, Belgrade; 11080, Serbia"};
    const char* abstracts[] = {
        "We design a Domain Specific Language: its compiler checks types. Molar ratio 1:2 gave the best yield.",
        "At 10:30 the reactor was stopped; see https://example.org for the data.",
        "Nd:YAG lasers are used. The results are: a faster weld.", "A short abstract."};
    std::vector<BriefPaper> papers;
    for (int n = 0; n < count; ++n) {
        BriefPaper p;
        p.title = std::string(titles[n % 8]) + " " + std::to_string(n);
        if (n % 5 == 0) p.translation = "Translated title " + std::to_string(n);
        int authorCount = 1 + n % 4;
        int placeCount = 1 + n % 3;
        for (int a = 0; a < authorCount; ++a) {
            BriefPaper::Author author{names[(n + a) % 8], {}};
            author.numbers.push_back(1 + a % placeCount);
            if (a == 1 && placeCount > 1) author.numbers.push_back(placeCount);
            p.authors.push_back(author);
        }
        for (int k = 0; k < placeCount; ++k) p.affiliations.push_back(places[(n + k) % 4]);
        p.source = n % 3 == 2 ? "Proceedings of the 2016 IEEE International Conference on Control" : "Journal of Physics " + std::to_string(n % 7);
        if (n % 3 != 2) p.volume = std::to_string(3 + n % 40);
        if (n % 3 == 0) p.issue = std::to_string(1 + n % 12);
        p.pages = n % 11 == 10 ? "" : std::to_string(10 + n) + "-" + std::to_string(20 + n);
        p.pagesWithoutP = n % 2 == 1;
        p.year = std::to_string(2010 + n % 12);
        p.date = (n % 3 == 2 ? "July 7, " : "May ") + p.year;
        if (n % 3 == 2) p.monograph = "Proceedings - 2016 IEEE Conference on Control";
        p.language = n % 4 == 1 ? "Chinese" : "English";
        p.issn = n % 3 == 2 ? "" : "0258" + std::to_string(8000 + n % 1000).substr(0, 4);
        p.eIssn = n % 6 == 0 ? "2050749X" : "";
        p.isbn13 = n % 3 == 2 ? "978146739" + std::to_string(1000 + n % 9000) : "";
        p.doi = n % 9 == 8 ? "" : "10.1000/test." + std::to_string(n);
        p.articleNumber = n % 4 == 3 ? std::to_string(7000000 + n) : "";
        if (n % 3 == 2) p.conference = "2016 IEEE Conference on Control, CCC 2016, July 7, 2016 - July 9, 2016";
        p.publisher = "Institute of Physics Publishing";
        p.abstract = abstracts[n % 4];
        p.references = std::to_string(10 + n % 50);
        p.mainHeading = "Laser beam welding";
        p.controlled = "Titanium alloys - Welds";
        p.uncontrolled = "Femtosecond lasers - Nd:YAG";
        p.classification = "538.2.1 Welding - 744.1 Lasers, General";
        papers.push_back(p);
    }
    return papers;
}

}  // namespace ruvuvov1::testing
