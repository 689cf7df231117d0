#include "pairing/style_learner.h"
#include "wos/wos_style.h"

#include "export/text_export.h"
#include "test_folder.h"
#include "wos/address_abbreviation_table.h"
#include "wos_files.h"

#include <gtest/gtest.h>

#include <list>

namespace ruvuvov1 {
namespace {

using testing::CrLfLines;
using testing::S;
using testing::SplitCrLf;
using testing::T;
using testing::TestFolder;
using Lines = std::vector<std::string>;

TEST(WosStyle, ShortNamesAsWosWritesThem) {
    const std::pair<std::string, std::string> cases[] = {
        {"García, José Luis", "Garcia, JL"},
        {"Wang, Xiaoming", "Wang, XM"},
        {"Li, Ming", "Li, M"},
        {"Lin, Jianhua", "Lin, JH"},
        {"Wang, Xiao-Ming", "Wang, XM"},
        {"Zhang, XiaoMing", "Zhang, XM"},
        {"Ouyang, Zhiwei", "Ouyang, ZW"},
        {"Chen, Xian", "Chen, X"},          // one syllable, not xi-an
        {"Zhou, Yuanan", "Zhou, YA"},       // the fewest syllables
        {"Owen-Smith, Jason", "Owen-Smith, J"},
        {"Müller, Anna Maria", "Muller, AM"},
        {"Nguyễn, Văn Thịnh", "Nguyen, VT"},
        {"Ito, Kenichi", "Ito, K"},         // no pinyin surname: no syllables
        {"Chen, J. L.", "Chen, JL"},
        {"Micha&lstrok;", "Micha&lstrok;"}, // no comma: the name as it is
        {"Michał", "Michal"},
        {"Kowalski, Michał", "Kowalski, M"},
        {"Dupont, élise", "Dupont, E"},
        {"Smith, (Jr)", "Smith"},         // no letter to take an initial from
    };
    for (const auto& [name, shortName] : cases) EXPECT_EQ(S(WosStyle::ShortName(T(name))), shortName) << name;
}

TEST(WosStyle, AddressWordsInWosAbbreviations) {
    const std::pair<std::string, std::string> cases[] = {
        {"Dept of Physics", "Dept Phys"},
        {"School of Materials Science and Engineering", "Sch Mat Sci & Engn"},
        {"The Hong Kong Polytechnic University", "Hong Kong Polytech Univ"},
        {"Institute of Applied Physics", "Inst Appl Phys"},
        {"Beijing 100084", "Beijing 100084"},
        {"of the", "of the"},  // nothing but left-out words: as it is
        {"Universität Stuttgart", "Universität Stuttgart"},
    };
    for (const auto& [part, abbreviated] : cases) EXPECT_EQ(S(WosStyle::Abbreviated(T(part))), abbreviated) << part;
    EXPECT_EQ(S(WosStyle::OrganisationKey(T("Tsinghua Univ."))), "TSINGHUA UNIV");
    EXPECT_EQ(S(WosStyle::OrganisationKey(T("Tsinghua  University"))), "TSINGHUA UNIV");

    // Every word of the table is found, in any case; a word beside it is not.
    for (const WosStyle::AddressAbbreviation& entry : WosStyle::kAddressAbbreviations) {
        if (entry.form.empty()) continue;
        Text upper(entry.word);
        for (char16_t& c : upper) c = AsciiUpper(c);
        EXPECT_EQ(WosStyle::Abbreviated(entry.word), entry.form) << S(entry.word);
        EXPECT_EQ(WosStyle::Abbreviated(upper), entry.form) << S(upper);
        EXPECT_EQ(WosStyle::Abbreviated(Text(entry.word) + u"x"), Text(entry.word) + u"x") << S(entry.word);
    }
}

// Where the files disagree, the spelling most of them give, then the first.
}  // namespace
}  // namespace ruvuvov1
