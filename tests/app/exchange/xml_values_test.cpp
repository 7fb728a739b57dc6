// Numbers of the XML project format: attributes read like "%d" and "%f",
// settings texts in metres with a decimal comma, end offsets, staircases.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "app/exchange/xml_values.h"
#include "app/model/scaffold/stripe_settings.h"

using exchange::ScanFloat;
using exchange::ScanInt;

// Checks the number readers of the XML format with tables of texts and results. The two scanners
// take the number a text begins with and return no value when there is none. The metre readers
// write millimetres into a target passed in, so what happens to its old value is part of the
// check.
TEST(XmlValues, IntegersReadLikePercentD) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    // Text after the digits is ignored, and a value beyond 32 bits is clamped to the nearest
    // limit, not refused.
    for (const Case& c : {Case{"7", 7}, Case{" 3", 3}, Case{"-12x", -12}, Case{"+4", 4},
                          Case{"x1", std::nullopt}, Case{"", std::nullopt}, Case{"-", std::nullopt},
                          Case{"99999999999", std::numeric_limits<int32_t>::max()},
                          Case{"-99999999999", std::numeric_limits<int32_t>::min()}}) {
        EXPECT_EQ(ScanInt(c.text), c.value) << c.text;
    }
}

TEST(XmlValues, DecimalsReadLikePercentFInSinglePrecision) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    // A comma ends the number, so "0,25" reads as 0. An exponent without digits is dropped, and an
    // overflow such as 1e99 gives no value, unlike the clamped integers.
    for (const Case& c :
         {Case{"0.25", 0.25f}, Case{" -1.5", -1.5f}, Case{"0,25", 0.0f}, Case{"2e1", 20.0f},
          Case{"3e", 3.0f}, Case{".5", 0.5f}, Case{"5.", 5.0f}, Case{"1.5m", 1.5f},
          Case{"m1", std::nullopt}, Case{".", std::nullopt}, Case{"inf", std::nullopt},
          Case{"nan", std::nullopt}, Case{"1e99", std::nullopt}}) {
        EXPECT_EQ(ScanFloat(c.text), c.value) << c.text;
    }
}

TEST(XmlValues, MetreTextsBecomeTruncatedMillimetres) {
    struct Case {
        const char* text;
        int32_t result;  // from a target of 77
    };
    // Comma and point both separate decimals here. 0.7 in single precision lies just below 0.7, so
    // 699.99999 is cut to 699. 3000000 m would be 3e9 mm, beyond 32 bits, and leaves the 77.
    for (const Case& c : {Case{"0,3", 300}, Case{"0.7", 699}, Case{"1.5m", 1500}, Case{"m1.5", 77},
                          Case{"-0,25", -250}, Case{"3000000", 77}}) {
        int32_t target = 77;
        exchange::MetresTextToMm(c.text, target);
        EXPECT_EQ(target, c.result) << c.text;
    }
    // A lone sign stands for the largest or smallest integer, with blanks around it allowed.
    // Unreadable text sets 0 here, where the metre reader keeps the target.
    for (const auto& [text, result] : {std::pair{" + ", std::numeric_limits<int32_t>::max()},
                                       std::pair{"-", std::numeric_limits<int32_t>::min()},
                                       std::pair{"x", 0}, std::pair{"0,5", 500}}) {
        int32_t target = 77;
        exchange::EndOffsetTextToMm(text, target);
        EXPECT_EQ(target, result) << text;
    }
}

TEST(XmlValues, StaircaseListsAppendPositivePositions) {
    TStripeSettings s(1, 0);
    s.Ladder_Access_Distance = 5;
    // The 0 is dropped, leaving 1200 and 3400; the first piece also replaces the ladder distance
    // of 5.
    exchange::ReadStaircaseList("1,2;0;3,4", s);
    ASSERT_EQ(s.Staircases.GetSize(), 2);
    EXPECT_EQ(s.Staircases[0]->Wall_Offset, 1200);
    EXPECT_EQ(s.Staircases[1]->Wall_Offset, 3400);
    EXPECT_EQ(s.Ladder_Access_Distance, 1200);

    // The first piece does not count: the ladder access stays; the list is
    // not emptied.
    exchange::ReadStaircaseList("0;1", s);
    ASSERT_EQ(s.Staircases.GetSize(), 3);
    EXPECT_EQ(s.Staircases[2]->Wall_Offset, 1000);
    EXPECT_EQ(s.Ladder_Access_Distance, 1200);
}
