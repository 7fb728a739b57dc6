/*
 * Checks the generator of GUID texts and their recogniser together: new texts must pass
 * IsGuidText, which takes either letter case but only the bare hyphenated form.
 */
#include "platform/base/guid.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace platform;

TEST(Guid, NewTextsAreUpperCaseUniqueAndWellFormed) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string g = NewGuidText();
        ASSERT_EQ(g.size(), 36u);
        EXPECT_TRUE(IsGuidText(g)) << g;
        EXPECT_EQ(g.find_first_of("abcdef{}"), std::string::npos) << g;
        seen.insert(g);
    }
    // The set drops duplicates, so a full count means no text came twice.
    EXPECT_EQ(seen.size(), 100u);
    const std::string lower = NewGuidText(LetterCase::Lower);
    EXPECT_TRUE(IsGuidText(lower));
    EXPECT_EQ(lower.find_first_of("ABCDEF"), std::string::npos) << lower;
}

TEST(Guid, RecognisesOnlyTheBareForm) {
    EXPECT_TRUE(IsGuidText("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_TRUE(IsGuidText("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    // The third text has 36 characters too, but lacks a hyphen, so checking the length alone would
    // accept it.
    for (const char* bad :
         {"{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "6F9619FF-8B86-D011-B42D-00C04FC964F",
          "6F9619FF8B86-D011-B42D-00C04FC964FF0", "6F9619FG-8B86-D011-B42D-00C04FC964FF", ""}) {
        EXPECT_FALSE(IsGuidText(bad)) << bad;
    }
}

}  // namespace
