#include "ei/entities.h"

#include "test_folder.h"

#include <gtest/gtest.h>

namespace ruvuvov1 {
namespace {

using testing::S;
using testing::T;

TEST(DecodeEntities, DecodesAccentsReferencesAndLeavesTheRest) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        // a letter with a mark entity, composed where Unicode has the letter
        {"O&die;zsu, M. Tamer", "Özsu, M. Tamer"},
        {"Jo&die;rg", "Jörg"},
        {"S&caron;koda", "Škoda"},
        {"Garci&acute;a", "García"},
        {"a&grave; e&circ; n&tilde; c&cedil; a&ring; a&breve; z&dot; a&macr; a&ogon; o&dblac; u&uml;",
         "à ê ñ ç å ă ż ā ą ő ü"},
        {"q&acute;", "q\u0301"},         // no precomposed letter: the combining mark stays
        {"e&circ;&acute;", "ế"},          // marks stack on one letter
        {"o&slash; O&slash;", "ø Ø"},
        // a mark entity after no letter is the spacing accent
        {"&die; &acute; &grave; &circ; &tilde; &cedil; &ring; &caron; &breve; &dot; &macr; &ogon; &dblac;",
         "¨ ´ ` ^ ~ ¸ ˚ ˇ ˘ ˙ ¯ ˛ ˝"},
        {"1&acute;", "1´"},
        // named and numeric references
        {"&eacute;t&eacute; &amp; &lt;b&gt; &nbsp;|&euro;&thetasym;", "été & <b> \u00A0|€ϑ"},
        {"&#233; &#xE9; &#XE9; &#x1F600;", "é é é 😀"},
        // what stays as written
        {"R&D AT&T &amp &unknown; &Eacute", "R&D AT&T &amp &unknown; &Eacute"},
        {"&#31; &#x0; &#xD800; &#x110000; &#; &#x; &#12a;", "&#31; &#x0; &#xD800; &#x110000; &#; &#x; &#12a;"},
        {"x&slash; &slash;", "x&slash; &slash;"},
        {"&EACUTE;", "&EACUTE;"},
        {"&", "&"},
        {"&&amp;;", "&&;"},
        // decoded once
        {"&amp;eacute;", "&eacute;"},
        {"&amp;amp;", "&amp;"},
    };
    for (const Case& c : cases) EXPECT_EQ(S(DecodeEntities(T(c.in))), c.out) << c.in;
}

}  // namespace
}  // namespace ruvuvov1
