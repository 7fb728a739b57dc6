/*
 * Checks the lift time formula against hand-computed results and its refusal of unusable input,
 * then the rounding to minutes, the GUID texts and the lookup of the program's own path. The
 * functions are called directly and no case depends on another.
 */
#include "common/tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "common/exception.h"
#include "platform/base/guid.h"

namespace {

TEST(CalcLiftTime, FormulaCases) {
    struct Case {
        const char* what;
        int32_t weight, deceleration, persons;
        double meanHeight, levelHeight, speed, capacity, loadingTime;
        double expected;
    };
    // Loads are the weight over the capacity, rounded up: 100 / 20 = 5, but 101 / 20 = 6. Without
    // deceleration, 3 m gives 5 × 3 × 3 / 15 = 3, while 3.5 m doubles the trips and adds the
    // loading time: 30 × 3.5 / 15 + 5 × 0.5 = 9.5. The last case multiplies up to 8e12, far above
    // the 32-bit limit.
    const Case cases[] = {
        // 5 loads, one level above the first: the speed drops from 15 to 14.
        {"deceleration", 100, 2, 3, 4.0, 2.0, 15.0, 20.0, 0.5, (15.0 * 4.0 / 14.0) / 60 * 86400},
        {"deceleration, first level only", 100, 2, 3, 2.0, 2.0, 15.0, 20.0, 0.5,
         (15.0 * 2.0 / 15.0) / 60 * 86400},
        {"no deceleration, 3 m", 100, 0, 3, 3.0, 2.0, 15.0, 20.0, 0.5,
         (15.0 * 3.0 / 15.0) / 60 * 86400},
        {"no deceleration, 3.5 m", 100, 0, 3, 3.5, 2.0, 15.0, 20.0, 0.5,
         (30.0 * 3.5 / 15.0 + 5 * 0.5) / 60 * 86400},
        {"loads round up", 101, 0, 1, 1.0, 2.0, 10.0, 20.0, 0.0, (6.0 * 1.0 / 10.0) / 60 * 86400},
        // The product persons × loads × factor would wrap in 32 bits.
        {"large product", 2000000000, 0, 2000, 4.0, 2.0, 1.0, 1.0, 0.0,
         (2000.0 * 2e9 * 2.0 * 4.0 / 1.0) / 60 * 86400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(common::CalcLiftTime(c.weight, c.deceleration, c.persons, c.meanHeight,
                                              c.levelHeight, c.speed, c.capacity, c.loadingTime),
                         c.expected);
    }
}

TEST(CalcLiftTime, InvalidDataRaisesInsteadOfDividingByZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        int32_t deceleration;
        double meanHeight, levelHeight, speed, capacity;
    };
    // Each row spoils one input or combination. NaN needs its own rows because every ordered
    // comparison with it is false, so a plain "<= 0" check would let it through.
    const Case cases[] = {
        {"capacity 0", 0, 4.0, 2.0, 15.0, 0.0},
        {"speed 0", 0, 4.0, 2.0, 0.0, 20.0},
        {"speed below 0", 0, 4.0, 2.0, -1.0, 20.0},
        {"deceleration eats the speed", 10, 6.0, 2.0, 5.0, 20.0},
        {"level height 0", 2, 4.0, 0.0, 15.0, 20.0},
        {"NaN height", 2, nan, 2.0, 15.0, 20.0},
        {"NaN capacity", 0, 4.0, 2.0, 15.0, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            common::CalcLiftTime(100, c.deceleration, 3, c.meanHeight, c.levelHeight, c.speed,
                                 c.capacity, 0.5);
            // Reached only if nothing was thrown. The try block is written out because the message
            // is compared as well as the type.
            ADD_FAILURE() << "no exception";
        } catch (const common::Exception& e) {
            EXPECT_STREQ(e.what(), "invalid lift data");
        }
    }
}

TEST(Tools, RoundDownToMinute) {
    // 1.999 × 60 = 119.94, cut to 119 whole minutes and divided by 60 again.
    EXPECT_DOUBLE_EQ(common::RoundDownToMinute(1.999), 119.0 / 60.0);
    EXPECT_DOUBLE_EQ(common::RoundDownToMinute(-1.999), -119.0 / 60.0);  // toward zero
    EXPECT_DOUBLE_EQ(common::RoundDownToMinute(0.5), 0.5);
    EXPECT_DOUBLE_EQ(common::RoundDownToMinute(0.0), 0.0);
}

TEST(Tools, GuidTextsAndOwnModule) {
    const std::string a = common::NewGuidText();
    ASSERT_EQ(a.size(), 36u);
    // The hyphens leave groups of 8, 4, 4, 4 and 12 digits, 36 characters in all.
    for (const size_t hyphen : {8u, 13u, 18u, 23u}) EXPECT_EQ(a[hyphen], '-');
    EXPECT_TRUE(platform::IsGuidText(a));
    EXPECT_EQ(a.find_first_of("abcdef"), std::string::npos);  // upper case
    EXPECT_NE(a, common::NewGuidText());

    // Linked statically into the test program, the own module is the program.
    EXPECT_EQ(std::filesystem::path(common::GetOwnModuleFileName()),
              std::filesystem::read_symlink("/proc/self/exe"));
}

}  // namespace
