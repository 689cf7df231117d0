#include "wos/corresponding_author.h"

#include "test_folder.h"

#include <gtest/gtest.h>

namespace ruvuvov1 {
namespace {

using testing::T;
using Lines = std::vector<std::string>;

Lines RpEm(const std::string& author, const std::string& affiliation, const std::string& authors = "",
           const std::string& affiliations = "") {
    OutputLines out;
    CorrespondingAuthor::Append(T(author), T(affiliation), T(authors), T(affiliations), out);
    return testing::Utf8Lines(out.text);
}

TEST(CorrespondingAuthor, AsTheExportServiceWritesThem) {
    struct Case {
        const char* author;
        const char* affiliation;
        const char* authors;
        const char* affiliations;
        Lines lines;
    };
    const Case cases[] = {
        {"Zhao, Xiaoyu(zhao12@zju.edu.cn)", "College A, Hangzhou; 310027, China", "", "",
         {"RP Zhao, Xiaoyu (corresponding author), College A, Hangzhou 310027, Peoples R China.", "EM zhao12@zju.edu.cn"}},
        // two correspondents: both addresses mashed into each bracket
        {"Li, Ming(li61@zju.edu.cnemailhu12@tsinghua.edu.cn)Hu, Lei(li61@zju.edu.cnemailhu12@tsinghua.edu.cn)", "",
         "Li, Ming (1); Hu, Lei (2)", "(1) Zhejiang Univ., Hangzhou, China; (2) Tsinghua Univ., Beijing, China",
         {"RP Li, Ming (corresponding author), Zhejiang Univ, Hangzhou, Peoples R China.; Hu, Lei (corresponding "
          "author), Tsinghua Univ, Beijing, Peoples R China.",
          "EM li61@zju.edu.cn; hu12@tsinghua.edu.cn"}},
        // without e-mail the names run together; the record's authors tell them apart
        {"Deng, ZhenXu, Wei", "", "Deng, Zhen (1); Xu, Wei (2)", "(1) Lab A, Harbin, China; (2) Lab B, Xi'an, China",
         {"RP Deng, Zhen (corresponding author), Lab A, Harbin, Peoples R China.; Xu, Wei (corresponding author), "
          "Lab B, Xi'an, Peoples R China."}},
        // a name that is also a run of shorter names is the one name
        {"Li Wei", "", "Li (1); Wei (2); Li Wei (3)", "(1) Lab A, China; (2) Lab B, China; (3) Lab C, China",
         {"RP Li Wei (corresponding author), Lab C, Peoples R China."}},
        // text that matches no author is one name
        {"Deng, ZhenXu, Wei", "Lab X", "", "", {"RP Deng, ZhenXu, Wei (corresponding author), Lab X."}},
        {"Zhang, Wei", "   ", "Zhang, Wei", "", {"RP Zhang, Wei (corresponding author)"}},
        {" Li, A.(a@x.cn)Wu, B.(b@y.cn)", " Lab X ", "",  "",
         {"RP Li, A. (corresponding author), Lab X.; Wu, B. (corresponding author), Lab X.", "EM a@x.cn; b@y.cn"}},
        {"Wang, X. (Dept. 3)(w@x.cn)", "", "", "", {"RP Wang, X. (Dept. 3) (corresponding author)", "EM w@x.cn"}},
        {"(nobody@x.cn)", "Lab", "", "", {"EM nobody@x.cn"}},
        {"", "Lab", "", "", {}},
        {" ;, ", "Lab", "", "", {}},
        // an affiliation of punctuation alone is none: the author's own is taken
        {"Li, M.(li@x.cn)", ".", "Li, M. (1)", "(1) Lab A, Harbin, China",
         {"RP Li, M. (corresponding author), Lab A, Harbin, Peoples R China.", "EM li@x.cn"}},
        {"Li, M.", ".", "", "", {"RP Li, M. (corresponding author)"}},
        // one affiliation for two: each gets it where it names their organisation, else their own address
        {"Li, Ming(li@zju.edu.cn)Hu, Lei(hu@pku.edu.cn)", "College of Materials, Zhejiang University, Hangzhou; 310027, China",
         "Li, Ming (1); Hu, Lei (2)",
         "(1) School of Physics, Zhejiang University, Hangzhou; 310027, China; (2) School of Physics, Peking University, "
         "Beijing; 100871, China",
         {"RP Li, Ming (corresponding author), Zhejiang University, College of Materials, Hangzhou 310027, Peoples R "
          "China.; Hu, Lei (corresponding author), Peking University, School of Physics, Beijing 100871, Peoples R China.",
          "EM li@zju.edu.cn; hu@pku.edu.cn"}},
        // a name that ends in a reference left as written keeps its ";"
        {"Zed &2158;", "", "Zed &2158; (1)", "(1) Lab Z, Oslo, Norway",
         {"RP Zed &2158; (corresponding author), Lab Z, Oslo, Norway."}},
    };
    for (const Case& c : cases) EXPECT_EQ(RpEm(c.author, c.affiliation, c.authors, c.affiliations), c.lines) << c.author;
}

}  // namespace
}  // namespace ruvuvov1
