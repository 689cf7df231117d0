#include "wos/corresponding_author.h"

#include "test_folder.h"

#include <gtest/gtest.h>

namespace ruvuvov1 {
namespace {

using testing::S;
using testing::T;
using Lines = std::vector<std::string>;

Lines RpEm(const std::string& author, const std::string& affiliation) {
    OutputLines out;
    CorrespondingAuthor::Append(T(author), T(affiliation), out);
    return testing::Utf8Lines(out.text);
}

TEST(CorrespondingAuthor, NamesGoToRpAndAddressesToEm) {
    struct Case {
        const char* author;
        const char* affiliation;
        Lines lines;
    };
    const Case cases[] = {
        {"Zhang, Wei(zhangw@example.edu.cn)", "School A, Harbin 150001, China",
         {"RP Zhang, Wei (corresponding author), School A, Harbin 150001, China", "EM zhangw@example.edu.cn"}},
        {" Li, A.(a@x.cn)Wu, B.(b@y.cn)", " Lab X ",
         {"RP Li, A. (corresponding author); Wu, B. (corresponding author), Lab X", "EM a@x.cn; b@y.cn"}},
        {"Li, A.(a@x.cn); Wu, B. ( b@y.cn )", "", {"RP Li, A. (corresponding author); Wu, B. (corresponding author)",
                                                   "EM a@x.cn; b@y.cn"}},
        {"Zhang, Wei", "   ", {"RP Zhang, Wei (corresponding author)"}},
        {"Wang, X. (Dept. 3)(w@x.cn)", "", {"RP Wang, X. (Dept. 3) (corresponding author)", "EM w@x.cn"}},
        {"(nobody@x.cn)", "Lab", {"EM nobody@x.cn"}},
        {"Li (unclosed@x.cn", "", {"RP Li (unclosed@x.cn (corresponding author)"}},
        {"", "Lab", {}},
        {" ;, ", "Lab", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(RpEm(c.author, c.affiliation), c.lines) << c.author;
}

}  // namespace
}  // namespace ruvuvov1
