// Small exports in exactly the form EI's "Detailed record" + "Plain text"
// download writes: no header, «<RECORD n>» and an empty line before each
// record of a basket, one unwrapped "Label:value" line per field, trailing
// spaces after names and affiliations, a copyright line, CR LF CR LF after
// the record; a single-record download without the «<RECORD n>» line.
// Compendex and Inspec records differ as they do in a default EI search.
#pragma once

#include <string>

namespace ruvuvov1::testing {

// A Compendex journal article: one number per author, references the
// program must decode, a mashed pair of corresponding authors, an abstract
// in its «<div>» with a line break.
inline const std::string kCompendexArticle =
    "Accession number:20191506758341\r\n"
    "Title:Deep learning for &Lstrok;ukasiewicz logic<inf>2</inf>\r\n"
    "Authors:Li, Ming (1); Micha&lstrok; (3); Hu, Lei (2) \r\n"
    "Author affiliation:(1) College of Computer Science, Zhejiang University, Hangzhou; 310027, China; "
    "(2) Dept. of Physics, Tsinghua Univ., Beijing; 100084, China; (3) Institute of Informatics, Warsaw; "
    "00-927, Poland \r\n"
    "Corresponding author:Li, Ming(li61@zju.edu.cnemailhu12@tsinghua.edu.cn)Hu, "
    "Lei(li61@zju.edu.cnemailhu12@tsinghua.edu.cn)\r\n"
    "Source title:Neurocomputing\r\n"
    "Abbreviated source title:Neurocomputing\r\n"
    "Volume:338\r\n"
    "Issue date:21 April 2019\r\n"
    "Publication year:2019\r\n"
    "Pages:1-12\r\n"
    "Language:English\r\n"
    "ISSN:09252312\r\n"
    "E-ISSN:18728286\r\n"
    "CODEN:NRCGEO\r\n"
    "Document type:Journal article (JA)\r\n"
    "Publisher:Elsevier B.V.\r\n"
    "Abstract:<div data-language=\"eng\" data-ev-field=\"abstract\">We study logic.<br/>Results &mnplus; 2%.</div>\r\n"
    "Number of references:41\r\n"
    "Main heading:Deep learning\r\n"
    "Controlled terms:Neural networks - Logic programming\r\n"
    "Uncontrolled terms:Fuzzy logic - Real-time systems\r\n"
    "Classification code:723.4 Artificial Intelligence - 721.1 Computer Theory\r\n"
    "Funding details:Number: 61772456, Acronym: NSFC\r\n"
    "DOI:10.1016/j.neucom.2019.01.001\r\n"
    "Database:Compendex\r\n"
    "Compilation and indexing terms, Copyright 2019 Elsevier Inc.\r\n";

// An Inspec conference article: all numbers on each author, Inspec's labels,
// "Source:" and "Publication date:", "&amp;", a comma-form country.
inline const std::string kInspecConferenceArticle =
    "Accession number:21426190\r\n"
    "Title:Graph neural networks on FPGAs &amp; GPUs\r\n"
    "Authors:Lin, Jianhua (1, 2); Wang, Fang (2) \r\n"
    "Author affiliation:(1) School of Electronic Engineering, Xidian University, Xi'an; 710071, China; "
    "(2) Department of Electrical Engineering, Seoul National University, Seoul; 08826, Korea, Republic of \r\n"
    "Source:2021 International Conference on Field-Programmable Technology (ICFPT)\r\n"
    "Publication date:6-10 Dec. 2021\r\n"
    "Pages:1-9\r\n"
    "Language:English\r\n"
    "ISBN-13:9781665420105\r\n"
    "Document type:Conference article (CA)\r\n"
    "Conference name:2021 International Conference on Field-Programmable Technology\r\n"
    "Conference date:6-10 Dec. 2021\r\n"
    "Conference location:Auckland, New Zealand\r\n"
    "Publisher:IEEE\r\n"
    "Abstract:Graph neural networks (GNNs) run on FPGAs.\r\n"
    "Number of references:35\r\n"
    "Inspec controlled terms:field programmable gate arrays - graph theory - neural nets\r\n"
    "Uncontrolled terms:graph neural network - FPGA accelerator\r\n"
    "Inspec classification codes:B1265B Logic circuits - C5210B Computer-aided logic design\r\n"
    "Treatment:Practical (P); Experimental (X)\r\n"
    "Discipline:Electrical/Electronic engineering; Computer science\r\n"
    "DOI:10.1109/ICFPT52863.2021.9609876\r\n"
    "Database:Inspec\r\n"
    "Copyright 2022, The Institution of Engineering and Technology\r\n";

// A proceedings volume: editors only, a sponsor, a page count; its
// copyright line has the next label glued on.
inline const std::string kCompendexProceedings =
    "Accession number:20200108001234\r\n"
    "Title:Proceedings of the 3rd Workshop on Testing\r\n"
    "Editors:Zhao, Xiaoyu (1); Sun, Hao \r\n"
    "Source title:Lecture Notes in Testing\r\n"
    "Publication year:2020\r\n"
    "Language:English\r\n"
    "Document type:Conference proceeding (CP)\r\n"
    "Sponsor:IEEE Computer Society\r\n"
    "Page count:312\r\n"
    "Database:Compendex\r\n"
    "Compilation and indexing terms, Copyright 2020 Elsevier Inc.Patent issue date:June 12, 2019\r\n";

// An article in press: no code in its document type, its corresponding
// authors run together without an e-mail address.
inline const std::string kArticleInPress =
    "Accession number:20230512345678\r\n"
    "Title:Early results\r\n"
    "Authors:Deng, Zhen (1); Xu, Wei (1) \r\n"
    "Author affiliation:(1) Dept. of Mechanics, Harbin Inst. of Technology, Harbin; 150001, China \r\n"
    "Corresponding author:Deng, ZhenXu, Wei\r\n"
    "Source title:Journal of Testing\r\n"
    "Publication year:2023\r\n"
    "Language:English\r\n"
    "Document type:Article in Press\r\n"
    "Database:Compendex\r\n"
    "Compilation and indexing terms, Copyright 2023 Elsevier Inc.\r\n";

// The same paper as downloaded in the service's older form (its template
// before 2014): the title glued onto the accession number, the corresponding
// authors over several lines (lone LFs), indented with tabs.
inline const std::string kOlderFormArticle =
    "Accession number:20191506758341Title:Deep learning for &Lstrok;ukasiewicz logic<inf>2</inf>\r\n"
    "Authors:Li, Ming (1); Micha&lstrok; (3); Hu, Lei (2)\r\n"
    "Author affiliation:(1) College of Computer Science, Zhejiang University, Hangzhou 310027, China; "
    "(2) Dept. of Physics, Tsinghua Univ., Beijing 100084, China; (3) Institute of Informatics, Warsaw 00-927, Poland\r\n"
    "Corresponding author:Li, Ming\n   \t  (li61@zju.edu.cn)\n\t   Hu, Lei\n\t   (hu12@tsinghua.edu.cn)\r\n"
    "Source title:Neurocomputing\r\n"
    "Volume:338\r\n"
    "Publication year:2019\r\n"
    "Pages:1-12\r\n"
    "Language:English\r\n"
    "ISSN:09252312\r\n"
    "Document type:Journal article (JA)\r\n"
    "Abstract:We study logic.\r\n"
    "Database:Compendex\r\n"
    "Compilation and indexing terms, Copyright 2019 Elsevier Inc.\r\n";

// An Inspec record in the current form whose IPC code runs on into the
// copyright text without a line end.
inline const std::string kInspecWithIpcCode =
    "Accession number:18230571\r\n"
    "Title:Segmenting cells with U-Net\r\n"
    "Authors:Ito, Ken (1)\r\n"
    "Author affiliation:(1) Graduate School of Informatics, Kyoto University, Kyoto; 606-8501, Japan\r\n"
    "Source:Pattern Recognition\r\n"
    "Publication date:March 2018\r\n"
    "Language:English\r\n"
    "Document type:Journal article (JA)\r\n"
    "Database:Inspec\r\n"
    "IPC Code:G06N3/08; G06T7/11Copyright 2018, The Institution of Engineering and Technology\r\n";

// The service's Abstract form, as its stylesheet writes it (CR LF): the
// affiliation numbers glued onto the names and onto the end of each
// affiliation, the identifiers on a line of their own, labels running together.
inline const std::string kAbstractFormRecord =
    "<RECORD 1>\r\n"
    "Deep reinforcement learning for the control of flows\r\n"
    "Liu, Zhiwei1; Luo, Yu1, 3; Wang, Lei2 Source: Physics of Fluids,  v 32, n 5,  p 1-12,  May 1, 2020\r\n"
    ";  ISSN: 10706631,  E-ISSN: 10897666; DOI: 10.1063/5.0006492; Article number: 053605;  \r\n"
    "Publisher: American Institute of Physics Inc.Author affiliation: 1 College of Mechanical Engineering, Central "
    "South University, Changsha; 410083, China2 Department of Mechanical Engineering, The Hong Kong Polytechnic "
    "University, Hong Kong3 State Key Laboratory of High Performance Complex Manufacturing, Changsha; 410082, China\r\n"
    "Abstract:  We control flows with deep reinforcement learning. The main results are: a faster controller. (65 "
    "refs.)Main Heading: Reinforcement learningControlled terms:  Optimization - Deep learningUncontrolled terms:  "
    "Flow control - Drag reductionClassification Code:  931.2 Physical Properties of Gases, Liquids and Solids - "
    "723.4 Artificial Intelligence\r\n"
    "Database: Compendex\r\n"
    "\r\n"
    "Compilation and indexing terms, Copyright 2020 Elsevier Inc.\r\n"
    "\r\n";

// The Citation form of a conference paper in press, in another language, as the stylesheet writes it.
inline const std::string kCitationFormInPress =
    "<RECORD 1>\r\n"
    "Fault diagnosis of bearings with O&die;zsu's method\r\n"
    "Wang, Wei (School of Mechanical Engineering, Tsinghua University (THU), Beijing; 100084, China); Li, Ming "
    "Source: 2021 IEEE Conference on Prognostics, p 12-18,  July 7, 2021,  Proceedings of the 2021 IEEE "
    "Conference on Prognostics Language: Chinese\r\n"
    "\r\n"
    "Article in Press\r\n"
    "Database: Compendex \r\n"
    "\r\n"
    "Compilation and indexing terms, Copyright 2021 Elsevier Inc.\r\n"
    "\r\n";

// A basket download of the records: each behind «<RECORD n>» and an empty line, each ended by CR LF CR LF.
inline std::string Basket(std::initializer_list<const std::string*> records, int first = 1) {
    std::string file;
    int n = first;
    for (const std::string* record : records) file += "<RECORD " + std::to_string(n++) + ">\r\n\r\n" + *record + "\r\n";
    return file;
}

// "Download this record": the record alone.
inline std::string SingleRecord(const std::string& record) { return record + "\r\n"; }

}  // namespace ruvuvov1::testing
