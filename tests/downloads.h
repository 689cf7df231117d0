// EI's other downloads of the papers in real_exports.h, in exactly the bytes
// the service writes them: CSV (a header row of the labels, every cell in
// quotes but the raw ones, «'» for «"», bare empty cells, entities decoded,
// markup stripped, affiliations separated by their markers alone, every
// affiliation number of each author), RIS (glued affiliations, ASCII
// titles, «SP» for the sponsor where there are no pages) and BibTeX
// (nothing escaped). CR LF line ends, no byte-order mark.
#pragma once

#include <string>

namespace ruvuvov1::testing {

// The Detailed record's CSV header, as the service writes the columns its records hold.
inline const std::string kCsvDetailedHeader =
    "Accession number,Title,Authors,Author affiliation,Corresponding author,Source title,Abbreviated source title,"
    "Volume,Issue date,Publication year,Pages,Language,ISSN,E-ISSN,CODEN,Document type,Publisher,Abstract,"
    "Number of references,Main Heading,Controlled terms,Uncontrolled terms,Classification code,Funding details,DOI,"
    "Database,Copyright,Data Provider\r\n";

// kCompendexArticle as a CSV line: its Corresponding author and Copyright raw.
inline const std::string kCsvCompendexArticle =
    "\"20191506758341\",\"Deep learning for \xC5\x81ukasiewicz logic2\",\"Li, Ming (1); Micha\xC5\x82 (3); Hu, Lei (2)\","
    "\"(1) College of Computer Science, Zhejiang University, Hangzhou; 310027, China (2) Dept. of Physics, Tsinghua "
    "Univ., Beijing; 100084, China (3) Institute of Informatics, Warsaw; 00-927, Poland\","
    "Li, Ming(li61@zju.edu.cnemailhu12@tsinghua.edu.cn)Hu, Lei(li61@zju.edu.cnemailhu12@tsinghua.edu.cn),"
    "\"Neurocomputing\",\"Neurocomputing\",\"338\",\"21 April 2019\",\"2019\",\"1-12\",\"English\",\"09252312\","
    "\"18728286\",\"NRCGEO\",\"Journal article (JA)\",\"Elsevier B.V.\",\"We study logic. Results \xE2\x88\x93 2%.\","
    "\"41\",\"Deep learning\",\"Neural networks - Logic programming\",\"Fuzzy logic - Real-time systems\","
    "\"723.4 Artificial Intelligence - 721.1 Computer Theory\",\"Number: 61772456, Acronym: NSFC\","
    "\"10.1016/j.neucom.2019.01.001\",\"Compendex\",Compilation and indexing terms, Copyright 2019 Elsevier Inc.,"
    "\"Engineering Village\"\r\n";

// A second record: «'» for a «"» of its title, bare empty cells, an author
// with two affiliations, an entity the service could not decode gone.
inline const std::string kCsvSecondArticle =
    "\"20201012345678\",\"The 'smart' grid of Dvo\xC3\xA1k\",\"Wang, Fang (1, 2)\","
    "\"(1) State Key Laboratory of Power Systems, Tsinghua University, Beijing; 100084, China (2) School of Electrical "
    "Engineering, Xi'an Jiaotong University, Xi'an; 710049, China\",,\"Energy\",,\"12\",,\"2020\",\"5-9\",\"English\","
    "\"03605442\",,,\"Journal article (JA)\",\"Elsevier Ltd\",\"A grid.\",,,,,,,\"10.1016/j.energy.2020.1\","
    "\"Compendex\",Compilation and indexing terms, Copyright 2020 Elsevier Inc.,\"Engineering Village\"\r\n";

// The Citation form's CSV: no accession number.
inline const std::string kCsvCitationFile =
    "Title,Authors,Author affiliation,Source title,Volume,Issue,Issue date,Publication year,Pages,Language,Database,"
    "Data Provider\r\n"
    "\"Targeted advertising in public transportation systems\",\"Zhang, Dongxiang (1); Guo, Long\","
    "\"(1) University of Electronic Science and Technology of China, Chengdu, China\",\"ACM Transactions on Information "
    "Systems\",\"35\",\"3\",\"January 2017\",\"2017\",,\"English\",\"Compendex\",\"Engineering Village\"\r\n";

// kCompendexArticle as RIS: an ASCII title and abstract, its affiliations glued together.
inline const std::string kRisCompendexArticle =
    "TY  - JOUR\r\n"
    "U1  - 20191506758341\r\n"
    "TI  - Deep learning for Lukasiewicz logic2\r\n"
    "A1  - Li, Ming\r\n"
    "A1  - Michal\r\n"
    "A1  - Hu, Lei\r\n"
    "AD  - College of Computer Science, Zhejiang University, Hangzhou; 310027, ChinaDept. of Physics, Tsinghua Univ., "
    "Beijing; 100084, ChinaInstitute of Informatics, Warsaw; 00-927, Poland\r\n"
    "JO  - Neurocomputing\r\n"
    "VL  - 338\r\n"
    "SP  - 1\r\n"
    "EP  - 12\r\n"
    "PY  - 2019\r\n"
    "SN  - 09252312\r\n"
    "PB  - Elsevier B.V.\r\n"
    "N2  - We study logic. Results -+ 2%.\r\n"
    "KW  - Deep learning\r\n"
    "KW  - Neural networks\r\n"
    "KW  - Logic programming\r\n"
    "U2  - 723.4\r\n"
    "DO  - 10.1016/j.neucom.2019.01.001\r\n"
    "L2  - http://dx.doi.org/10.1016/j.neucom.2019.01.001\r\n"
    "N1  - Compilation and indexing terms, Copyright 2019 Elsevier Inc.\r\n"
    "ER  - \r\n\r\n\r\n";

// An Inspec conference record: its sponsor in «SP», no pages; a year of «2013/03/».
inline const std::string kRisConferenceArticle =
    "TY  - CONF\r\n"
    "U1  - 13456789\r\n"
    "TI  - Graph neural networks on FPGAs\r\n"
    "A1  - Lin, Jianhua\r\n"
    "AD  - School of Electronic Engineering, Xidian University, Xi'an, China\r\n"
    "T3  - 2013 International Conference on Field-Programmable Technology\r\n"
    "SP  - IEEE Circuits and Systems Society\r\n"
    "PY  - 2013/03/\r\n"
    "BT  - 2013 International Conference on Field-Programmable Technology, 9-11 Dec. 2013\r\n"
    "CY  - Kyoto, Japan\r\n"
    "BN  - 9781479921980\r\n"
    "ER  - \r\n\r\n\r\n";

// kCompendexArticle as BibTeX: braces, «&» and «%» inside values as they are.
inline const std::string kBibtexCompendexArticle =
    "@article{20191506758341 ,\r\n"
    "author = {Li, Ming and Michal and Hu, Lei},\r\n"
    "title = {Deep learning for {&Lstrok;ukasiewicz} logic<inf>2</inf>},\r\n"
    "journal = {Neurocomputing},\r\n"
    "volume = {338},\r\n"
    "year = {2019},\r\n"
    "pages = {1 - 12},\r\n"
    "issn = {09252312},\r\n"
    "language = {English},\r\n"
    "abstract = {<div data-language=\"eng\" data-ev-field=\"abstract\">We study logic.<br/>Results &mnplus; 2%.</div>},\r\n"
    "key = {Deep learning},\r\n"
    "keywords = {Neural networks;Logic programming;},\r\n"
    "URL = {http://dx.doi.org/10.1016/j.neucom.2019.01.001},\r\n"
    "copyright = {Compilation and indexing terms, Copyright 2019 Elsevier Inc.},\r\n"
    "copyright = {Compendex},\r\n"
    "}\r\n\r\n";

}  // namespace ruvuvov1::testing
