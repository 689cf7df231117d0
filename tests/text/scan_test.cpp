#include "text/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ruvuvov1 {
namespace {

// The vector scans take sixteen units, eight, then the last eight again:
// every length around those steps, every start and every place of the unit
// sought, against a plain walk.
TEST(Scans, AgreeWithAPlainWalkAtEveryLengthStartAndPlace) {
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t place = 0; place <= length; ++place) {  // place == length: nothing to find
            Text text(length, u'x');
            if (place < length) text[place] = u'\n';
            for (std::size_t from = 0; from <= length; ++from) {
                std::size_t expected = place < length && place >= from ? place : TextView::npos;
                EXPECT_EQ(scan::FindEither(text, u'\r', u'\n', from), expected) << length << " " << place << " " << from;
                EXPECT_EQ(scan::FindUnit(text, u'\n', from), expected) << length << " " << place << " " << from;
                EXPECT_EQ(scan::FindAny(text, u'&', u'\r', u'\n', from), expected) << length << " " << place << " " << from;
            }
            TextView pattern = u"\nx";
            EXPECT_EQ(scan::FindText(text, pattern), TextView(text).find(pattern)) << length << " " << place;
        }
    }
}

TEST(Scans, NarrowAsciiStopsAtTheFirstOtherUnit) {
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t place = 0; place <= length; ++place) {
            Text text(length, u'a');
            if (place < length) text[place] = u'\u00E9';
            std::string bytes(length, '-');
            std::size_t narrowed = scan::NarrowAscii(text, bytes.data());
            EXPECT_EQ(narrowed, place) << length << " " << place;
            EXPECT_EQ(bytes.substr(0, narrowed), std::string(narrowed, 'a'));
            EXPECT_EQ(bytes.substr(narrowed), std::string(length - narrowed, '-'));  // nothing written past it
        }
    }
}

}  // namespace
}  // namespace ruvuvov1
