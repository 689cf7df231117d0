// Web of Science's own files, as fixtures: WOS's savedrecs.txt beside EI
// exports of some of the same papers.
#pragma once

#include "real_exports.h"
#include "test_folder.h"

#include <string>

namespace ruvuvov1::testing {

// A paper that EI has with no DOI: the title rule finds it. Its title holds
// a no-break space, which WOS writes as a space.
inline const std::string kTitleOnlyArticle =
    "Accession number:20201208123456\r\n"
    "Title:Thermal transport at 77&nbsp;K in few-layer graphene\r\n"
    "Authors:Garc&iacute;a, Jos&eacute; Luis (1); Wang, Xiaoming (2) \r\n"
    "Author affiliation:(1) Department of Applied Physics, Universidad de Granada, Granada; 18071, Spain; "
    "(2) Dept. of Physics, Tsinghua Univ., Beijing; 100084, China \r\n"
    "Source title:Physical Review B\r\n"
    "Publication year:2020\r\n"
    "Pages:101-110\r\n"
    "Language:English\r\n"
    "Document type:Journal article (JA)\r\n"
    "Database:Compendex\r\n"
    "Compilation and indexing terms, Copyright 2020 Elsevier Inc.\r\n";

// A paper only EI has.
inline const std::string kEiOnlyArticle =
    "Accession number:20211509876543\r\n"
    "Title:Phonons in strained silicon\r\n"
    "Authors:Li, Ming (1); Chen, Xiaoyu (1) \r\n"
    "Author affiliation:(1) Department of Physics, Tsinghua University, Beijing; 100084, China \r\n"
    "Source title:Applied Physics Letters\r\n"
    "Publication year:2021\r\n"
    "Pages:55-60\r\n"
    "Language:English\r\n"
    "Document type:Journal article (JA)\r\n"
    "DOI:10.1063/5.0099999\r\n"
    "Database:Compendex\r\n"
    "Compilation and indexing terms, Copyright 2021 Elsevier Inc.\r\n";

// WOS's own savedrecs.txt, as its "Other file formats > Plain text" download
// writes it: a byte-order mark, LF line ends, long fields wrapped with three
// spaces. It holds kCompendexArticle (by its DOI, in other case and as a
// link), kTitleOnlyArticle (no DOI) and a paper that EI lacks.
inline const std::string kSavedRecs =
    "\xEF\xBB\xBF" "FN Clarivate Analytics Web of Science\n"
    "VR 1.0\n"
    "PT J\n"
    "AU Li, M\n"
    "   Michal\n"
    "   Hu, L\n"
    "AF Li, Ming\n"
    "   Michal\n"
    "   Hu, Lei\n"
    "TI Deep learning for Lukasiewicz logic(2)\n"
    "SO NEUROCOMPUTING\n"
    "C1 [Li, Ming] Zhejiang Univ, Coll Comp Sci, Hangzhou 310027, Peoples R China.\n"
    "   [Hu, Lei] Tsinghua Univ, Dept Phys, Beijing 100084, Peoples R China.\n"
    "   [Michal] Inst Informat, Warsaw, Poland.\n"
    "C3 Zhejiang University; Tsinghua University\n"
    "PY 2019\n"
    "VL 338\n"
    "BP 1\n"
    "EP 12\n"
    "DI https://doi.org/10.1016/J.NEUCOM.2019.01.001\n"
    "UT WOS:000462345600001\n"
    "ER\n"
    "\n"
    "PT J\n"
    "AU Garcia, JL\n"
    "   Wang, XM\n"
    "AF Garcia, Jose Luis\n"
    "   Wang, Xiaoming\n"
    "TI Thermal transport at 77 K in few-layer\n"
    "   graphene\n"
    "SO PHYSICAL REVIEW B\n"
    "C1 [Garcia, Jose Luis] Univ Granada, Dept Appl Phys, Granada 18071, Spain.\n"
    "   [Wang, Xiaoming] Tsinghua Univ, Dept Phys, Beijing 100084, Peoples R China.\n"
    "C3 University of Granada; Tsinghua University\n"
    "PY 2020\n"
    "BP 101\n"
    "EP 110\n"
    "UT WOS:000512345600002\n"
    "ER\n"
    "\n"
    "PT J\n"
    "AU Zhou, Y\n"
    "AF Zhou, Yan\n"
    "TI A paper only Web of Science holds\n"
    "PY 2020\n"
    "BP 7\n"
    "DI 10.1000/only.wos\n"
    "UT WOS:000512345600003\n"
    "ER\n"
    "\n"
    "EF\n";

// An export of the three EI papers, and the WOS file beside it.
inline void WriteFolder(const TestFolder& folder) {
    folder.Write("export-1.txt", Basket({&kCompendexArticle, &kTitleOnlyArticle, &kEiOnlyArticle}));
    folder.Write("savedrecs.txt", kSavedRecs);
}

}  // namespace ruvuvov1::testing
