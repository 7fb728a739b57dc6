/*
 * Builds walls through the document fixture and checks the corner points, neighbour links, undo
 * state and view hints that follow. Corner points are derived data: they are computed when a wall
 * is added, and again by ModelChanged, so tests that alter a layer or a roof outstanding
 * afterwards call it before reading corners. The new wall tests fill m_NewWallPoints and
 * m_bNewWallCircular themselves and call NewWall, which reaches the refused and the circular
 * walls. Plan positions are x and y, with z as the height.
 */
#include <cmath>

#include "app/doc/document/undo.h"
#include "app/doc/messages.h"
#include "document_fixture.h"

namespace {

using WallJoints = DocumentTest;

// Leaves z out, so callers that care about a height check it on their own. The tolerance absorbs
// float thicknesses: 0.3f differs from 0.3 by about 1e-8.
void ExpectPlan(const t_Point& p, double x, double y, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-5) << what;
    EXPECT_NEAR(p.y, y, 1e-5) << what;
}

TEST_F(WallJoints, RightAngleCornerMitresBackAndFront) {
    // Has to be set before the first AddWall, because a new wall takes its thickness from this
    // global default.
    g_GLSettings.m_wall.wallDefWidth = 0.3f;
    c_Wall* a = AddWall(0, 0, 10, 0);
    c_Wall* b = AddWall(10, 0, 10, 8);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(a->m_thickness, 0.3f);
    // The link follows direction: a ends at (10, 0) where b starts, so b is next to a. Nothing
    // ends at a's own start, which therefore has no previous wall.
    EXPECT_EQ(a->m_nextWall, b);
    EXPECT_EQ(b->m_prevWall, a);
    EXPECT_EQ(a->m_prevWall, nullptr);
    // Fronts face outward (a: -y, b: +x); the backs lie 0.3 m inside.
    ExpectPlan(a->m_backEnd, 9.7, 0.3, "a back end");
    ExpectPlan(b->m_backStart, 9.7, 0.3, "b back start");
    // Front construction lines 2 m out: they meet 2 m beyond the corner.
    ExpectPlan(a->m_frontEnd, 12.0, -2.0, "a front end");
    ExpectPlan(b->m_frontStart, 12.0, -2.0, "b front start");
    // The free ends keep their plain corners.
    ExpectPlan(a->m_backStart, 0.0, 0.3, "a back start");
}

TEST_F(WallJoints, LayersAndMultipleCandidates) {
    c_Wall* a = AddWall(0, 0, 10, 0);
    c_Wall* b = AddWall(10, 0, 10, 8);
    c_Wall* c = AddWall(10, 0, 20, 5);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(a->m_nextWall, b) << "of two walls starting there the lower number wins";
    EXPECT_EQ(c->m_prevWall, nullptr);

    // With b on layer 2, c is the remaining candidate on a's layer. Setting the field alone does
    // not relink anything; ModelChanged rebuilds the joints.
    b->m_layer = 2;
    doc->ModelChanged(nullptr, nullptr, 0x1000);
    EXPECT_EQ(a->m_nextWall, c);
    EXPECT_EQ(b->m_prevWall, nullptr);
    // b runs along +y with its front to +x, so its unjoined back corner lies one thickness towards
    // -x, still at y 0.
    ExpectPlan(b->m_backStart, 10.0 - b->m_thickness, 0.0, "plain corner on another layer");
}

TEST_F(WallJoints, RoofCornersOnlyAtEqualEaves) {
    struct Case {
        double heightB;
        bool roofMitred;
    };
    // Eaves that differ by 0.05 still count as equal, while a difference of 0.15 does not.
    for (const Case& c : {Case{6.0, true}, Case{6.05, true}, Case{6.15, false}}) {
        // Each height starts from its own SetUp, so the walls of the previous case cannot take
        // part in the joint.
        SetUp();
        c_Wall* a = AddWall(0, 0, 10, 0, 6.0);
        c_Wall* b = AddWall(10, 0, 10, 8, c.heightB);
        ASSERT_NE(b, nullptr);
        for (c_Wall* w : {a, b}) {
            // As the expectations below show, 0.5 is the overhang in plan and 0.2 the drop below
            // the wall height.
            for (RoofOutstanding& r : w->m_roofOutstanding) r = {0.5, 0.2, 0.0, 0.0};
        }
        doc->ModelChanged(nullptr, nullptr, 0x1000);
        // The back corner is mitred in all three cases; differing heights affect the roof corner
        // alone.
        ExpectPlan(a->m_backEnd, 10.0 - a->m_thickness, a->m_thickness, "back mitred");
        if (c.roofMitred) {
            ExpectPlan(a->m_roofEnd, 10.5, -0.5, "a roof end");
            ExpectPlan(b->m_roofStart, 10.5, -0.5, "b roof start");
            EXPECT_NEAR(a->m_roofEnd.z, 5.8, 1e-9);
            // The mitre joins the roofs in plan while each wall keeps its own height: for 6.05 a's
            // roof lies at 5.8 and b's at 5.85.
            EXPECT_NEAR(b->m_roofStart.z, c.heightB - 0.2, 1e-9);
        } else {
            // Without the mitre each roof moves out along its own normal only: a towards -y,
            // keeping x 10, and b towards +x, keeping y 0.
            ExpectPlan(a->m_roofEnd, 10.0, -0.5, "a roof end stays plain");
            ExpectPlan(b->m_roofStart, 10.5, 0.0, "b roof start stays plain");
        }
        TearDown();
    }
}

// Lines in the same direction have no intersection to mitre at. The walls are still linked, but
// both keep corners square to their ends.
TEST_F(WallJoints, ParallelWallsKeepPlainCorners) {
    c_Wall* a = AddWall(0, 0, 10, 0);
    c_Wall* b = AddWall(10, 0, 20, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->m_nextWall, b);
    ExpectPlan(a->m_backEnd, 10.0, a->m_thickness, "a back end");
    ExpectPlan(b->m_backStart, 10.0, b->m_thickness, "b back start");
}

TEST_F(WallJoints, StraightNewWallIsRefusedWithoutHeightOrLength) {
    struct Case {
        const char* what;
        t_Point p0, p1, p2, p3;
    };
    // The points are start bottom, start top, end bottom, end top. In the last case the ends are
    // 0.1 apart in x and y, about 0.14 in plan, which still counts as one point.
    const Case cases[] = {
        {"no height at the start", {0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {5, 0, 3}},
        {"no height at the end", {0, 0, 0}, {0, 0, 3}, {5, 0, 2}, {5, 0, 2}},
        {"start and end in one plan point", {0, 0, 0}, {0, 0, 3}, {0.1, 0.1, 0}, {0.1, 0.1, 3}},
    };
    for (const Case& c : cases) {
        doc->m_bNewWallCircular = false;
        doc->m_NewWallPoints = {c.p0, c.p1, c.p2, c.p3};
        EXPECT_FALSE(doc->NewWall(nullptr)) << c.what;
        EXPECT_EQ(doc->m_Walls.GetCount(), 0) << c.what;
        // The one entry exists before any wall does, so a refused wall leaves no settings behind.
        EXPECT_EQ(doc->m_StripeSettings.GetCount(), 1) << c.what;
        EXPECT_FALSE(doc->CanUndo()) << c.what;
    }
    EXPECT_TRUE(view.hints.empty());
}

TEST_F(WallJoints, StraightNewWall) {
    c_Wall* w = AddWall(0, 0, 10, 0, 6.0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_number, 1);
    EXPECT_EQ(w->m_kind, c_Wall::kStraightKind);
    EXPECT_EQ(doc->m_nEditorWall, 1);
    EXPECT_NEAR(w->m_normal.y, -1.0, 1e-12);
    EXPECT_NE(doc->GetStripeSettings(1), nullptr);
    EXPECT_NE(doc->GetStripe(1), nullptr);
    EXPECT_EQ(view.hints, std::vector<long>{kHintWallAdded});
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetUndoCount(), 2);
    EXPECT_EQ(doc->GetUndoDescription(), GetTranslatedString(300, "New wall ") + "1");

    // Numbers fill the first gap from 1.
    AddWall(10, 0, 10, 8);
    AddWall(10, 8, 0, 8);
    // Both the wall and its stripe settings go, which frees number 2 in both lists. Walls 1 and 3
    // remain, so the next wall gets 2 and not 4.
    doc->m_Walls.Delete(2);
    doc->DeleteStripeSettings(2);
    c_Wall* again = AddWall(10, 0, 10, 8);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_number, 2);
}

TEST_F(WallJoints, CircularNewWallTakesTheArcLength) {
    doc->m_bNewWallCircular = true;
    // Chord from x 0 to 8 at y 0, the arc rising 2 m at its middle.
    doc->m_NewWallPoints = {t_Point{0, 0, 0}, t_Point{0, 0, 5}, t_Point{8, 2, 0}, t_Point{8, 2, 5}};
    ASSERT_TRUE(doc->NewWall(nullptr));
    auto* w = dynamic_cast<c_CircWall*>(doc->GetWall(1));
    ASSERT_NE(w, nullptr);
    // The y offset of the end points, 2, is read as the height of the arc, not as an end position,
    // and is stored with the opposite sign.
    EXPECT_DOUBLE_EQ(w->m_rise, -2.0);
    // Radius of the circle through the chord ends and the apex: (4^2 + 2^2) / (2 * 2).
    EXPECT_NEAR(w->m_radius, 5.0, 1e-9);
    // Half the chord over the radius gives half the angle: asin(4 / 5) is about 0.927, so the arc
    // is about 9.27 long.
    const double arc = 2.0 * std::asin(4.0 / 5.0) * 5.0;
    const auto& p = doc->m_NewWallPoints;
    EXPECT_NEAR(p[2].x - p[0].x, arc, 1e-9) << "the chord was lengthened to the arc";
    // The added length is split evenly between both ends: (9.27 - 8) / 2 moves the start to about
    // -0.64.
    EXPECT_NEAR(p[0].x, -(arc - 8.0) / 2.0, 1e-9);
    EXPECT_EQ(p[2].y, p[0].y);
    EXPECT_EQ(p[3].y, p[0].y);
    EXPECT_EQ(view.hints, std::vector<long>{kHintWallAdded});
    EXPECT_EQ(doc->GetUndoDescription(), GetTranslatedString(300, "New wall ") + "1");
    ASSERT_NE(doc->GetStripe(1), nullptr);
}

TEST_F(WallJoints, WallPhotoSwitch) {
    int loads = 0;
    std::vector<bool> told;
    g_DocumentServices.loadWallPhotos = [&](CVELMDoc&) { ++loads; };
    g_DocumentServices.showWallPhotosInViews = [&](CVELMDoc&, bool on) { told.push_back(on); };
    // Two calls switch on and then off. The views are told each time, but the second call must not
    // load the photos again.
    doc->OnShowWallPhotos();
    doc->OnShowWallPhotos();
    EXPECT_EQ(loads, 1) << "photos load only when switched on";
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_EQ(view.hints, (std::vector<long>{0, 0}));
    EXPECT_FALSE(doc->m_bShowWallPhotos);
}

}  // namespace
