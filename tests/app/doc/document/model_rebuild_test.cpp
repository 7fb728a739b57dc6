#include <cmath>

#include "app/doc/messages.h"
#include "document_fixture.h"

namespace {

using ModelRebuild = DocumentTest;

TEST_F(ModelRebuild, HouseGetsOneStripePerWallAndFourOpenCorners) {
    BuildHouse();
    for (int n = 1; n <= 4; ++n) {
        ASSERT_NE(doc->GetStripe(n), nullptr) << n;
        const c_Wall* w = doc->GetWall(n);
        EXPECT_EQ(w->m_nextWall, doc->GetWall(n % 4 + 1)) << n;
        EXPECT_EQ(w->m_prevWall, doc->GetWall((n + 2) % 4 + 1)) << n;
    }
    ASSERT_EQ(doc->m_Relations.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        const TRelation* r = doc->m_Relations.GetAt(i);
        EXPECT_EQ(r->Prim_Stripe_No, i + 1);
        EXPECT_EQ(r->Sec_Stripe_No, (i + 1) % 4 + 1);
        EXPECT_EQ(r->Prim_Connect_Kind, 'E');
        EXPECT_EQ(r->Sec_Connect_Kind, 'B');
        EXPECT_NEAR(r->CornerAngle, 90.0f, 1e-3);
        EXPECT_FALSE(r->Joined);  // a right angle is outside the 45 degree tolerance
    }
    // Open corners alternate around the building, walked from the last
    // relation: odd positions put the primary end at its minimum, even ones
    // at its maximum, and the secondary's meeting end the other way.
    struct Ends {
        int32_t left, right;
    };
    const Ends expected[] = {{kOverstandAtMax, kOverstandAtMax},
                             {kOverstandAtMin, kOverstandAtMin},
                             {kOverstandAtMax, kOverstandAtMax},
                             {kOverstandAtMin, kOverstandAtMin}};
    for (int n = 1; n <= 4; ++n) {
        const TStripe* s = doc->GetStripe(n);
        EXPECT_EQ(s->LeftOverstand, expected[n - 1].left) << n;
        EXPECT_EQ(s->RightOverstand, expected[n - 1].right) << n;
        const t_IntPoint& left =
            expected[n - 1].left == kOverstandAtMax ? s->LeftSnapMax : s->LeftSnapMin;
        EXPECT_EQ(s->LeftEndPoint, left) << n;
        EXPECT_EQ(s->LeftBasePoint, left) << n;
    }
    EXPECT_NEAR(doc->m_SceneCentre.x, 5.0, 0.5);
    EXPECT_NEAR(doc->m_SceneCentre.y, 4.0, 0.5);
    EXPECT_NEAR(doc->m_SceneCentre.z, 3.0, 1e-9);
}

TEST_F(ModelRebuild, LShapeWithACircularWall) {
    BuildLShape();
    const auto* arc = dynamic_cast<const c_CircWall*>(doc->GetWall(1));
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->m_radius, 7.25, 1e-9);
    for (int n = 1; n <= 6; ++n) {
        ASSERT_NE(doc->GetStripe(n), nullptr) << n;
        EXPECT_EQ(doc->GetWall(n)->m_nextWall, doc->GetWall(n % 6 + 1)) << n;
    }
    // Six corners, the re-entrant one (3 to 4) at 270 degrees; the arc meets
    // its straight neighbours at about 46 degrees, just outside the tolerance.
    ASSERT_EQ(doc->m_Relations.GetSize(), 6);
    const float angles[] = {46.4f, 90.0f, 270.0f, 90.0f, 90.0f, 46.4f};
    for (int i = 0; i < 6; ++i) {
        const TRelation* r = doc->m_Relations.GetAt(i);
        EXPECT_EQ(r->Prim_Stripe_No, i + 1);
        EXPECT_NEAR(r->CornerAngle, angles[i], 0.01f) << i;
        EXPECT_FALSE(r->Joined) << i;
    }
    // The straight wall's back line meets the arc's back circle.
    const c_Wall* east = doc->GetWall(2);
    EXPECT_NEAR(arc->m_backEnd.x, east->m_backStart.x, 1e-9);
    EXPECT_NEAR(arc->m_backEnd.y, east->m_backStart.y, 1e-9);
    EXPECT_NEAR(std::hypot(arc->m_backEnd.x - arc->m_centreX, arc->m_backEnd.y - arc->m_centreY),
                arc->m_surfaceRadius, 1e-5);
    EXPECT_NEAR(east->m_backStart.x, 10.0 - east->m_thickness, 1e-5);
}

TEST_F(ModelRebuild, ModelChangedSendsTheHintAndRebuildsStripesUnlessWallsOnly) {
    BuildHouse();
    RecordingView sender;
    doc->AddView(sender);
    struct Case {
        long hint;
        long sent;
        bool stripesRebuilt;
    };
    const Case cases[] = {{0, 0, true}, {5, 5, true}, {0x1000, 0, false}, {0x1005, 5, false}};
    for (const Case& c : cases) {
        view.hints.clear();
        sender.hints.clear();
        doc->SetModifiedFlag(false);
        const TStripe* before = doc->GetStripe(1);
        EXPECT_TRUE(doc->ModelChanged(&sender, doc->GetWall(1), c.hint));
        EXPECT_EQ(view.hints, std::vector<long>{c.sent}) << c.hint;
        EXPECT_TRUE(sender.hints.empty()) << "the sender is not told";
        EXPECT_EQ(doc->GetStripe(1) != before, c.stripesRebuilt) << c.hint;
        EXPECT_TRUE(doc->IsModified());
    }
    doc->RemoveView(sender);
}

TEST_F(ModelRebuild, WallsAreRecomputedWithoutAnyDisplay) {
    BuildHouse();
    std::vector<int> lists;
    g_DocumentServices.buildWallDisplayLists = [&](c_Wall& w) { lists.push_back(w.m_number); };
    c_Wall* w = doc->GetWall(2);
    // Move wall 2 one metre east: its joints dissolve, the model follows.
    w->Translate(1.0, 0.0, 0.0);
    doc->ModelChanged(nullptr, w, 0);
    // No context: the walls still reach the hook, which marks their lists
    // pending (the old lists must not be drawn later).
    EXPECT_EQ(lists, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(doc->GetWall(1)->m_nextWall, nullptr);
    EXPECT_EQ(w->m_prevWall, nullptr);
    EXPECT_NEAR(w->m_planStart.x, 11.0, 1e-9);

    // With a context: the wall and its present neighbours.
    lists.clear();
    g_DocumentServices.makeContextCurrent = [](CVELMDoc&) { return true; };
    int released = 0;
    g_DocumentServices.releaseContext = [&](CVELMDoc&) { ++released; };
    w->Translate(-1.0, 0.0, 0.0);
    doc->RebuildWalls(false, w);
    EXPECT_EQ(lists, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(released, 1);
    EXPECT_EQ(doc->GetWall(1)->m_nextWall, w);

    // Moved away again: the former neighbours lose their corners and are
    // rebuilt too.
    lists.clear();
    w->Translate(1.0, 0.0, 0.0);
    doc->RebuildWalls(true, w);
    EXPECT_EQ(lists, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(released, 1) << "a context made current by the caller stays";
}

TEST_F(ModelRebuild, StripeSettingsFollowTheWallTop) {
    BuildHouse(6.0);
    const TStripeSettings* s = doc->GetStripeSettings(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Y_Abs, 6000 - s->Eaves_Distance);
    EXPECT_EQ(s->Layer_No, doc->GetWall(1)->m_layer);
}

TEST(CornerJoin, StrictToleranceBands) {
    struct Case {
        float angle;
        bool joined;
    };
    // Tolerance 45 degrees.
    const Case cases[] = {{0.0f, true},    {44.99f, true},  {45.0f, false},  {90.0f, false},
                          {135.0f, false}, {135.01f, true}, {179.99f, true}, {180.0f, false},
                          {270.0f, false}, {315.0f, false}, {315.01f, true}, {359.9f, true}};
    for (const Case& c : cases) EXPECT_EQ(CornerJoined(c.angle, 4500), c.joined) << c.angle;
    EXPECT_FALSE(CornerJoined(10.0f, 0)) << "no tolerance, no join";
}

TEST_F(ModelRebuild, SharpCornerIsJoinedAndEndsMeetAtTheIntersection) {
    // Wall 2 turns back by 150 degrees: inside the 135..180 band.
    ASSERT_NE(AddWall(0, 0, 10, 0), nullptr);
    const double a = 150.0 * M_PI / 180.0;
    ASSERT_NE(AddWall(10, 0, 10 + 6 * std::cos(a), 6 * std::sin(a)), nullptr);
    ASSERT_EQ(doc->m_Relations.GetSize(), 1);
    const TRelation* r = doc->m_Relations.GetAt(0);
    EXPECT_NEAR(r->CornerAngle, 150.0f, 1e-3);
    EXPECT_TRUE(r->Joined);
    const TStripe* p = doc->GetStripe(1);
    const TStripe* s = doc->GetStripe(2);
    EXPECT_TRUE(p->RightJoined);
    EXPECT_TRUE(s->LeftJoined);
    EXPECT_EQ(p->RightOverstand, 0);
    EXPECT_EQ(p->RightEndPoint, p->RightSnapInt);
    EXPECT_EQ(s->LeftEndPoint, s->LeftSnapInt);
}

TEST_F(ModelRebuild, LayerRelationsOnlyBetweenLayers) {
    // Wall 2 starts where wall 1 ends but stands on another layer: no
    // neighbours, yet a layer relation joins their stripes.
    ASSERT_NE(AddWall(0, 0, 10, 0), nullptr);
    c_Wall* b = AddWall(10, 0, 10, 8);
    ASSERT_NE(b, nullptr);
    b->m_layer = 1;
    doc->ModelChanged(nullptr, nullptr, 0);
    EXPECT_EQ(doc->GetWall(1)->m_nextWall, nullptr);
    ASSERT_EQ(doc->m_Relations.GetSize(), 1);
    const TRelation* r = doc->m_Relations.GetAt(0);
    EXPECT_EQ(r->Prim_Stripe_No, 1);
    EXPECT_EQ(r->Sec_Stripe_No, 2);
    EXPECT_EQ(r->Prim_Connect_Kind, 'E');
    EXPECT_EQ(r->Sec_Connect_Kind, 'B');

    // Two walls on one layer that do not meet get no relation at all.
    b->m_layer = 0;
    b->Translate(0.0, 0.5, 0.0);
    doc->ModelChanged(nullptr, nullptr, 0);
    EXPECT_EQ(doc->m_Relations.GetSize(), 0);
}

TEST_F(ModelRebuild, StripeEndRunningIntoAWallOnAnotherLayer) {
    // Wall 1 ends at (10, 0), where wall 2 (layer 1, running north) steps
    // down from 6 m to 4 m: a vertical edge of its top at that point.
    ASSERT_NE(AddWall(0, 0, 10, 0), nullptr);
    auto step = std::make_unique<c_FlatWall>(2, doc.get());
    for (const t_Point& p : {t_Point{10, -5, 6}, t_Point{10, 0, 6}, t_Point{10, 0, 4},
                             t_Point{10, 5, 4}, t_Point{10, 5, 0}, t_Point{10, -5, 0}}) {
        step->AppendPoint(p, 1, -1);
    }
    step->m_layer = 1;
    ASSERT_TRUE(step->NormalFromFirstPoints(false));
    step->CalcPlacementFromNormal();
    c_Wall* b = step.get();
    ASSERT_TRUE(doc->m_Walls.Add(step));
    ASSERT_NE(doc->AddStripeSettings(*b), nullptr);
    doc->ModelChanged(nullptr, b, 0);

    ASSERT_EQ(doc->m_Relations.GetSize(), 1);
    const TRelation* r = doc->m_Relations.GetAt(0);
    EXPECT_EQ(r->Prim_Stripe_No, 1);
    EXPECT_EQ(r->Sec_Stripe_No, 2);
    EXPECT_EQ(r->Prim_Connect_Kind, 'E');
    EXPECT_EQ(r->Sec_Connect_Kind, 'I');
    // Only the meeting end moves: stripe 2's left end is not part of it.
    const TStripe* s2 = doc->GetStripe(2);
    EXPECT_NE(doc->GetStripe(1)->RightOverstand, 0);
    EXPECT_EQ(s2->LeftOverstand, 0);
    EXPECT_EQ(s2->LeftEndPoint, s2->LeftSnapInt);

    // The wall transfer finds wall 1 at the contour points of the step.
    int atStep = 0;
    for (int i = 0; i < int(b->PointCount()); ++i) {
        const t_Point& p = b->m_worldPoints[uint32_t(i)];
        const bool onStep = std::fabs(p.x - 10.0) < 1e-9 && std::fabs(p.y) < 1e-9;
        EXPECT_EQ(doc->FindConnectedWall(*b, i, 'I'), onStep ? 1 : 0) << i;
        atStep += onStep;
    }
    EXPECT_EQ(atStep, 2);
    EXPECT_EQ(doc->FindConnectedWall(*doc->GetWall(1), 0, 'I'), 0);
}

TEST_F(ModelRebuild, StripeWithoutPartnerKeepsItsResetEnds) {
    BuildHouse();
    doc->GetWall(2)->m_scaffold = 0;
    doc->ModelChanged(nullptr, nullptr, 0);
    EXPECT_EQ(doc->GetStripe(2), nullptr);
    EXPECT_EQ(doc->GetRelation(1, 2), nullptr);
    const TStripe* s = doc->GetStripe(1);
    EXPECT_EQ(s->RightOverstand, 0);
    EXPECT_EQ(s->RightEndPoint, s->RightSnapInt);
}

TEST_F(ModelRebuild, LockedEndsSurviveTheRebuild) {
    BuildHouse();
    TStripe* s = doc->GetStripe(1);
    s->RightLocked = true;
    s->SetEndPosition(StripeSide::Right, 450);
    const t_IntPoint lockedAt = s->RightEndPoint;
    doc->ModelChanged(nullptr, nullptr, 0);
    const TStripe* rebuilt = doc->GetStripe(1);
    EXPECT_TRUE(rebuilt->RightLocked);
    EXPECT_EQ(rebuilt->RightOverstand, 450);
    EXPECT_EQ(rebuilt->RightEndPoint, lockedAt);
    EXPECT_FALSE(rebuilt->LeftLocked);
}

TEST_F(ModelRebuild, EditedStripePullsBackAnOverlappingNeighbour) {
    BuildHouse();
    // Corner 1-2: stripe 1's right end reaches out; put stripe 2's left end
    // out too, so that both overlap.
    TStripe* s2 = doc->GetStripe(2);
    s2->SetEndPosition(StripeSide::Left, kOverstandAtMax);
    ASSERT_TRUE(doc->GetRelation(1, 2)->stripesCross());
    doc->RemoveRelationsOf(doc->GetStripe(1));
    EXPECT_EQ(s2->LeftOverstand, kOverstandAtMin);
    EXPECT_EQ(s2->LeftEndPoint, s2->LeftSnapMin);
    EXPECT_EQ(doc->m_Relations.GetSize(), 4) << "relations of kind D stay";
}

TEST_F(ModelRebuild, RelationOffsetsTurnSnappedEndsBackIntoMarkers) {
    BuildHouse();
    TStripe* p = doc->GetStripe(1);
    TStripe* s = doc->GetStripe(2);
    // An end dragged exactly onto its snap point becomes the marker again.
    p->RightEndPoint = p->RightSnapMin;
    s->LeftEndPoint = s->LeftSnapMax;
    doc->UpdateRelationOffsets();
    EXPECT_EQ(p->RightOverstand, kOverstandAtMin);
    EXPECT_EQ(s->LeftOverstand, kOverstandAtMax);

    // A locked end at the corner point moves 10 mm off it, away from the
    // partner.
    p->RightLocked = true;
    p->SetEndPosition(StripeSide::Right, 0);
    s->SetEndPosition(StripeSide::Left, 0);
    doc->UpdateRelationOffsets();
    EXPECT_EQ(p->RightOverstand, 10);
    EXPECT_EQ(s->LeftOverstand, -10);
}

TEST_F(ModelRebuild, StripeHeightMovesTheTopByTheEavesChange) {
    BuildHouse();
    TStripe* s = doc->GetStripe(3);
    TStripeSettings* settings = doc->GetStripeSettings(3);
    const int32_t top = s->TopHeight;
    const int32_t eaves = settings->Eaves_Distance;
    doc->SetStripeHeight(3, eaves - 500);
    EXPECT_EQ(s->TopHeight, top + 500);
    EXPECT_EQ(settings->Eaves_Distance, eaves - 500);
    doc->SetStripeHeight(99, 0);  // no such stripe: nothing happens
    doc->SetStripeHeight(-1, 0);
}

TEST_F(ModelRebuild, KeptScaffoldIsDiscardedOnlyWhenThePlannerAgrees) {
    BuildHouse();
    for (int n = 1; n <= 4; ++n) doc->GetStripe(n)->Scaffold = std::make_unique<TScaffold>();
    doc->m_bScaffoldExists = true;
    doc->m_bScaffoldKept = true;

    boxes->QueueAnswer(platform::IDNO);
    doc->ModelChanged(nullptr, nullptr, 0);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find(GetTranslatedString(
                  196, "This will delete manual changes in scaffold.\nContinue")),
              std::string::npos);
    EXPECT_TRUE(doc->m_bScaffoldKept);
    for (int n = 1; n <= 4; ++n) EXPECT_NE(doc->GetStripe(n)->Scaffold, nullptr) << n;

    boxes->QueueAnswer(platform::IDYES);
    doc->ModelChanged(nullptr, nullptr, 0);
    EXPECT_EQ(boxes->Shown().size(), 2u);
    EXPECT_FALSE(doc->m_bScaffoldKept);
    EXPECT_FALSE(doc->m_bScaffoldExists);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(doc->GetStripe(n)->Scaffold, nullptr) << n;
}

TEST_F(ModelRebuild, DecliningKeepsStripesOfLiveWallsOnly) {
    BuildHouse();
    doc->GetStripe(2)->Scaffold = std::make_unique<TScaffold>();
    doc->m_bScaffoldKept = true;
    // Wall 4 goes (as the plan editor deletes it); its stripe must not
    // survive with a pointer to the freed wall.
    doc->m_Walls.Delete(4);
    doc->DeleteStripeSettings(4);
    boxes->QueueAnswer(platform::IDNO);
    doc->ModelChanged(nullptr, nullptr, 0);
    EXPECT_EQ(doc->GetStripe(4), nullptr);
    ASSERT_NE(doc->GetStripe(2), nullptr);
    EXPECT_NE(doc->GetStripe(2)->Scaffold, nullptr);
    EXPECT_EQ(doc->GetStripe(1)->Wall, doc->GetWall(1));
    EXPECT_EQ(doc->m_Relations.GetSize(), 2) << "corners 1-2 and 2-3, no duplicates";
}

TEST_F(ModelRebuild, ScaffoldListsOnlyWithAScaffold) {
    BuildHouse();
    std::vector<std::pair<char, int>> calls;
    g_DocumentServices.buildScaffoldList = [&](CVELMDoc&, char kind, int i) {
        calls.emplace_back(kind, i);
    };
    doc->RebuildScaffoldLists();
    EXPECT_TRUE(calls.empty());
    doc->m_bScaffoldExists = true;
    doc->m_bListsDirty = true;
    doc->RebuildScaffoldLists();
    EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'M', 1}, {'M', 2}, {'M', 3}, {'M', 4}}));
    EXPECT_FALSE(doc->m_bListsDirty);
}

TEST_F(ModelRebuild, ConnectedWallsByRelation) {
    BuildHouse();
    const c_Wall& w2 = *doc->GetWall(2);
    EXPECT_EQ(doc->FindConnectedWall(w2, 0, 'B'), 1);
    EXPECT_EQ(doc->FindConnectedWall(w2, 0, 'E'), 3);
    EXPECT_EQ(doc->FindConnectedWall(w2, 0, 'I'), 0);
    EXPECT_EQ(doc->FindConnectedWall(w2, 0, 'X'), 0);
    EXPECT_EQ(doc->FindConnectedWall(w2, 9999, 'I'), 0);
}

TEST_F(ModelRebuild, OnlyRectanglesThatCountAreSent) {
    c_Wall* w = AddWall(0, 0, 10, 0);
    w->m_release.m_openings = {TWallRectRec{1, 2, 3, 4, 0, 0, 1},
                               TWallRectRec{5, 6, 7, 8, 0, 0, 0}};
    std::vector<int32_t> sent;
    g_DocumentServices.putWallRect = [&](const TWallRectRec& r) { sent.push_back(r.Left); };
    doc->SendWallRects(*w);
    EXPECT_EQ(sent, std::vector<int32_t>{1});
}

}  // namespace
