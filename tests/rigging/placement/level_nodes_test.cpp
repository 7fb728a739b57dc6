/*
 * Runs PutLevelNodes and OnAnchorRhythm on hand-set stripe states and compares the recorded
 * components as kind, type and level. NodeFixture adds the call's arguments to the shared stripe;
 * a test changes single fields, makes the call and reads Summary. Components pile up in a fixture,
 * so each case starts with a new one.
 */
#include "rigging/placement/level_nodes.h"

#include <gtest/gtest.h>

#include "tests/rigging/placement/placement_support.h"

namespace bravik::test {
namespace {

using Strings = std::vector<std::string>;

// Post line 0 at the stripe start, level 4 of the upper part.
struct NodeFixture : PlacementFixture {
    LevelNodesArgs a;
    NodeFixture() {
        s.CurColumn = 1;
        s.EndColumn = 2;
        s.CurLevel = 4;
        s.StartCover = 10;
        s.FarHigh = 20;
        s.Ruestplan = 1;
        s.FieldCount = 3;
        s.FieldIndex = 1;
        a.Column = 0;
        a.TopLevelNo = 9;
        a.BaseLevel = 1;
        a.FirstAbove = 10;
        a.LowLimit = -5;
        a.NodeLevel = 20;
        // The shared ZH list has no 'N' entry; without this one the open start could not report
        // type 250.
        s.Ext.ZH.push_back(Ext('N', 250));
    }
};

TEST(PutLevelNodes, StartPairOnAnOpenStartElseAFrame) {
    NodeFixture f;
    PutLevelNodes(f.s, f.a);
    EXPECT_EQ(f.Summary(), (Strings{"S258@4", "R250@4"}));  // 'N' reported as 'R'

    NodeFixture c;
    c.s.InnerCorner[1] = true;  // start at an inner corner, covered above level 4
    PutLevelNodes(c.s, c.a);
    EXPECT_EQ(c.Summary(), (Strings{"R201@4"}));

    NodeFixture n;
    n.a.NoNodes = true;
    n.a.ColumnCode = 5;
    PutLevelNodes(n.s, n.a);
    EXPECT_TRUE(n.comps.empty());
    EXPECT_EQ(n.s.ColumnCode, 5);  // the flags are still set
}

TEST(PutLevelNodes, AnchorsOnTheRhythm) {
    // Level 5 leaves 1 on division by 4 where 0 is wanted, so that row expects the frame alone.
    struct Case {
        int32_t level;
        Strings expected;
    } const cases[] = {
        {4, {"R201@4", "V701@4"}},  // 4 mod (2 x 2) = 0 x 2
        {5, {"R201@5"}},
    };
    for (const Case& c : cases) {
        NodeFixture f;
        f.a.Column = 1;
        f.a.Anchors = true;
        f.a.ConsoleLevel = 8;
        f.a.Pitch = 2;
        f.a.Phase = 0;
        f.s.AnchorGrid = 2;
        f.s.CurLevel = c.level;
        PutLevelNodes(f.s, f.a);
        EXPECT_EQ(f.Summary(), c.expected) << c.level;
    }
}

TEST(OnAnchorRhythm, ZeroPitchOrGridNeverDivides) {
    PlacementState s;
    s.AnchorGrid = 0;
    EXPECT_FALSE(OnAnchorRhythm(s, 4, 2, 0));
    s.AnchorGrid = 2;
    EXPECT_FALSE(OnAnchorRhythm(s, 4, 0, 0));
    // A negative grid still gives a rhythm without a pitch: level 7 with pitch 0 and phase 1 is a
    // hit.
    s.AnchorGrid = -3;
    EXPECT_TRUE(OnAnchorRhythm(s, 7, 0, 1));
}

}  // namespace
}  // namespace bravik::test
