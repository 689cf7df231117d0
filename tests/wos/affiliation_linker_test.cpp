#include "wos/affiliation_linker.h"

#include "wos/address_form.h"

#include "test_folder.h"

#include <gtest/gtest.h>

namespace ruvuvov1 {
namespace {

using testing::S;
using testing::T;
using Lines = std::vector<std::string>;

// The tag stands on the first line only, and later lines begin with three blanks, so the expected
// lines keep that indent. A false result is reported with EXPECT_TRUE, as the ASSERT macros cannot
// be used in a function that returns a value.
Lines C1Lines(const std::string& authors, const std::string& affiliations) {
    OutputLines out;
    EXPECT_TRUE(AffiliationLinker::AppendC1Lines(T(authors), T(affiliations), out));
    return testing::Utf8Lines(out.text);
}

TEST(AffiliationLinker, AffiliationsCarryTheNamesOfTheirAuthors) {
    struct Case {
        const char* authors;
        const char* affiliations;
        Lines lines;
    };
    const Case cases[] = {
        {"Zhang, Wei (1); Li, Ming (2); Wang, Fang (1)", "(1) School A, China; (2) School B, China",
         {"C1 [Zhang, Wei; Wang, Fang] School A, Peoples R China.", "   [Li, Ming] School B, Peoples R China."}},
        {"A (1); B (2); C (1); D (2)", "(1) X; (2) Y", {"C1 [A; C] X.", "   [B; D] Y."}},
        {"A (1); B (2)", "(1) X; (2) Y; (3) Z", {"C1 [A] X.", "   [B] Y.", "   Z."}},
        {"A (1); B (3)", "(1) X; (2) Y; (3) Z", {"C1 [A] X.", "   Y.", "   [B] Z."}},
        {"Solo, S.", "Lab of Things, Town", {"C1 Lab of Things, Town."}},
        {"Solo, S. (1)", "", {}},
        {"", "(1) X; (2) Y", {"C1 X.", "   Y."}},
        {"A (12); B (1)", "(1) X; (12) Y", {"C1 [B] X.", "   [A] Y."}},
        {"Gale, Gus (1); Hale, Hal; Ivy, Ian (2)", "(1) Lab One, A; (2) Lab Two, B",
         {"C1 [Gale, Gus] Lab One, A.", "   [Ivy, Ian] Lab Two, B."}},
        {"Kim, J. (1) (1); Lee, K. (1)", "(1) X", {"C1 [Kim, J.; Lee, K.] X."}},
        {"Wren, Wim (1) (2); Yew, Yaz (2)", "(1) Lab One, Wtown; (2) Lab Two, Ytown",
         {"C1 [Wren, Wim] Lab One, Wtown.", "   [Wren, Wim; Yew, Yaz] Lab Two, Ytown."}},
        // Inspec: every number on each author
        {"Lin, Jianhua (1, 2); Wang, Fang (2)", "(1) Xidian University, Xi'an; 710071, China; (2) SNU, Seoul; 08826, Korea, Republic of",
         {"C1 [Lin, Jianhua] Xidian University, Xi'an 710071, Peoples R China.",
          "   [Lin, Jianhua; Wang, Fang] SNU, Seoul 08826, South Korea."}},
        // "City; Postcode" is part of one address, as is "City; State; Postcode"
        {"A (1)", "(1) University of Waterloo, Waterloo; ON; N2L 3G1, Canada",
         {"C1 [A] University of Waterloo, Waterloo, ON N2L 3G1, Canada."}},
        {"Micha&2158; (1)", "(1) Lab&2158; X, Town", {"C1 [Micha&2158;] Lab&2158; X, Town."}},
        {"A (1)", "Front text; (1) X", {"C1 Front text.", "   [A] X."}},
        // one bracket, two addresses: a line for each, the same authors on both
        {"A (1); B (2)",
         "(1) School A, Tsinghua University, Beijing; 100084, China; Institute B, Chinese Academy of Sciences, Beijing; "
         "100190, China; (2) Lab C, Hong Kong; China",
         {"C1 [A] Tsinghua University, School A, Beijing 100084, Peoples R China.",
          "   [A] Chinese Academy of Sciences, Institute B, Beijing 100190, Peoples R China.",
          "   [B] Lab C, Hong Kong, Peoples R China."}},
    };
    for (const Case& c : cases) EXPECT_EQ(C1Lines(c.authors, c.affiliations), c.lines) << c.authors << " | " << c.affiliations;
}

// Addresses as WOS readers need them: bibliometrix cuts at "." and finds the
// country as "COUNTRY."; readers that split at ";" would cut "City; Postcode".
TEST(AddressForm, AddressesInWosForm) {
    // In the first row the dots after "Dept" and "Univ" go, the university moves to the front, the
    // postcode joins its city with a blank, and the country is respelled. Dots inside "3.5" and an
    // e-mail address stay. An empty address stays empty and gets no full stop.
    const std::pair<const char*, const char*> cases[] = {
        {"Dept. of Physics, Univ. A, Beijing; 100084, China", "Univ A, Dept of Physics, Beijing 100084, Peoples R China."},
        {"Lab 3.5, No. 2 Road, Hefei 230026, China.", "Lab 3.5, No 2 Road, Hefei 230026, Peoples R China."},
        {"Contact li@zju.edu.cn, Hangzhou, China", "Contact li@zju.edu.cn, Hangzhou, Peoples R China."},
        {"  School A ,  Town  ;  State , Germany  ", "School A, Town, State, Germany."},
        {"Lab A ; Town", "Lab A, Town."},
        {"Institute of Informatics, Warsaw; 00-927, Poland ", "Institute of Informatics, Warsaw 00-927, Poland."},
        {"St. Louis, MO 63130, U.S.A.", "St Louis, MO 63130, USA."},
        {"Beijing 100084", "Beijing 100084."},
        {"Kowloon, Hong Kong", "Kowloon, Hong Kong."},
        {"", ""},
    };
    for (const auto& [address, wos] : cases) EXPECT_EQ(S(AddressForm::Wos(T(address))), wos) << address;
}

TEST(AddressForm, CountriesInWosSpelling) {
    // A null spelling means that WosCountry returns no value, both for a country that needs no
    // change and for text that is no country.
    const std::pair<const char*, const char*> cases[] = {
        {"United States", "USA"}, {"U.S.A.", "USA"}, {"United States of America", "USA"}, {"USA", "USA"},
        {"China", "Peoples R China"}, {"P.R. China", "Peoples R China"}, {"People's Republic of China", "Peoples R China"},
        {"PEOPLES R CHINA", "Peoples R China"}, {"Korea", "South Korea"}, {"Republic of Korea", "South Korea"},
        {"Korea, Republic of", "South Korea"}, {"South Korea", "South Korea"}, {"Russian Federation", "Russia"},
        {"Iran, Islamic Republic of", "Iran"}, {"Viet Nam", "Vietnam"}, {"Taiwan, Province of China", "Taiwan"},
        {"Türkiye", "Turkey"}, {"Turkiye", "Turkey"}, {"Czechia", "Czech Republic"},
        {"Korea , Republic of", "South Korea"}, {"Korea,Republic of", "South Korea"}, {"Korea, South", "South Korea"},
        {"The People's Republic of China", "Peoples R China"}, {"P.R.China", "Peoples R China"},
        {"Republic of Türkiye", "Turkey"}, {"Socialist Republic of Viet Nam", "Vietnam"},
        // countries WOS spells as EI does, and what names no country
        {"Germany", nullptr}, {"Hong Kong", nullptr}, {"Beijing", nullptr}, {"100084", nullptr},
        {"North Korea", nullptr},
    };
    for (const auto& [name, wos] : cases) {
        // The spelling is read after the temporary made by T(name) is gone, so it must not be a
        // view into the argument.
        std::optional<TextView> spelling = AddressForm::WosCountry(T(name));
        EXPECT_EQ(spelling ? S(*spelling) : std::string("(none)"), wos ? wos : "(none)") << name;
    }
    // A comma form is one country, not two parts.
    EXPECT_EQ(S(AddressForm::Wos(u"Xidian University, Xi'an, Korea, Republic of")), "Xidian University, Xi'an, South Korea.");
    EXPECT_EQ(S(AddressForm::Wos(u"Tehran, Iran, Islamic Republic of")), "Tehran, Iran.");
    EXPECT_EQ(S(AddressForm::Wos(u"Seoul National University, Seoul; 08826, Korea , Republic of")),
              "Seoul National University, Seoul 08826, South Korea.");
    EXPECT_EQ(S(AddressForm::Wos(u"KAIST, Daejeon, Korea,Republic of")), "KAIST, Daejeon, South Korea.");
    // Compendex writes "&" bare: «R&D;» is no reference, and its ";" separates.
    EXPECT_EQ(S(AddressForm::Wos(u"Central R&D; Shenzhen, China")), "Central R&D, Shenzhen, Peoples R China.");
    // This comma form is not among those recognised, so it passes through as ordinary parts and
    // only gains the full stop.
    EXPECT_EQ(S(AddressForm::Wos(u"Dar es Salaam, Tanzania, United Republic of")),
              "Dar es Salaam, Tanzania, United Republic of.");
}

TEST(AffiliationLinker, ThousandsOfAuthorsAndAffiliations) {
    Text authors, affiliations;
    for (int i = 1; i <= 5000; ++i) {
        if (i > 1) authors += u"; ";
        // Integer division gives each number to two neighbouring authors: 1 and 2 carry (1), 4999
        // and 5000 carry (2500). So 5000 authors fill 2500 affiliations.
        authors += u"Author" + DecimalText(i) + u", A. (" + DecimalText((i + 1) / 2) + u")";
    }
    for (int n = 1; n <= 2500; ++n) affiliations += (n > 1 ? u"; (" : u"(") + DecimalText(n) + u") Lab " + DecimalText(n);
    OutputLines out;
    ASSERT_TRUE(AffiliationLinker::AppendC1Lines(authors, affiliations, out));
    Lines lines = testing::Utf8Lines(out.text);
    // This must stop the test on a wrong count, since front() and back() are undefined on an empty
    // vector.
    ASSERT_EQ(lines.size(), 2500u);
    EXPECT_EQ(lines.front(), "C1 [Author1, A.; Author2, A.] Lab 1.");
    EXPECT_EQ(lines.back(), "   [Author4999, A.; Author5000, A.] Lab 2500.");
}

}  // namespace
}  // namespace ruvuvov1
