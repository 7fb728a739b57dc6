// Undo and redo of a whole document: every state comes back as it was
// written, with its display state, and nothing points into a document state
// that was thrown away.
#include "app/doc/messages.h"
#include "document_fixture.h"

namespace {

// Every pointer of the model leads to an element the document holds.
void ExpectConsistent(CVELMDoc& d) {
    // The elements are listed once and neighbours are compared by address, so a pointer to a
    // discarded wall is found without being followed. Null passes, as a wall may have no
    // neighbour.
    const auto walls = d.m_Walls.Elements();
    const auto held = [&](const c_Wall* w) {
        return w == nullptr || std::find(walls.begin(), walls.end(), w) != walls.end();
    };
    for (const c_Wall* w : walls) {
        EXPECT_EQ(w->m_doc, &d);
        EXPECT_TRUE(held(w->m_nextWall));
        EXPECT_TRUE(held(w->m_prevWall));
    }
    for (const TStripe* s : d.m_Stripes.Elements()) {
        // The stripe holds its wall both as pointer and as number. After a restore both must lead
        // to the same object.
        EXPECT_EQ(s->Wall, d.GetWall(s->Wall_No));
    }
    // Relations name their stripes by number, so what matters is that the numbers still resolve.
    for (const auto& r : d.m_Relations) {
        EXPECT_NE(d.GetStripe(r->Prim_Stripe_No), nullptr);
        EXPECT_NE(d.GetStripe(r->Sec_Stripe_No), nullptr);
    }
}

using DocumentUndo = DocumentTest;

TEST_F(DocumentUndo, RoundTripsRestoreEveryState) {
    // texts[i] is the project with i walls, starting with the empty one, so index and wall count
    // agree in both loops.
    std::vector<std::string> texts{ProjectText(*doc)};
    const double corners[][4] = {{0, 0, 10, 0}, {10, 0, 10, 8}, {10, 8, 0, 8}, {0, 8, 0, 0}};
    for (const auto& c : corners) {
        ASSERT_NE(AddWall(c[0], c[1], c[2], c[3]), nullptr);
        texts.push_back(ProjectText(*doc));
    }
    // The new project's own state and one for each of the four walls.
    EXPECT_EQ(doc->GetUndoCount(), 5);

    for (int i = 3; i >= 0; --i) {
        // Adding walls and earlier steps may have left hints, so the list is emptied to see just
        // those of this undo.
        view.hints.clear();
        ASSERT_TRUE(doc->Undo()) << i;
        EXPECT_EQ(ProjectText(*doc), texts[std::size_t(i)]) << "after undo to state " << i;
        EXPECT_EQ(doc->m_Walls.GetCount(), i);
        EXPECT_EQ(doc->m_Stripes.GetCount(), i);
        ExpectConsistent(*doc);
        EXPECT_TRUE(view.hints.empty()) << "the caller updates the views";
    }
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_NE(doc->GetStripeSettings(0), nullptr) << "the presettings ride with the text";
    EXPECT_EQ(doc->m_Erections.GetSize(), 1);

    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(doc->Redo()) << i;
        EXPECT_EQ(ProjectText(*doc), texts[std::size_t(i)]) << "after redo to state " << i;
        ExpectConsistent(*doc);
    }
    EXPECT_EQ(doc->m_Relations.GetSize(), 4);
    // The description belongs to the state reached, here the fourth wall: the prefix followed by
    // the wall number.
    EXPECT_EQ(doc->GetUndoDescription(), GetTranslatedString(300, "New wall ") + "4");
}

TEST_F(DocumentUndo, CircularWallsComeBackToo) {
    BuildLShape();
    const std::string built = ProjectText(*doc);
    const auto* arc = dynamic_cast<const c_CircWall*>(doc->GetWall(1));
    ASSERT_NE(arc, nullptr);
    // The number is copied because arc points into a state that undo throws away. The wall has to
    // be fetched anew after the redos.
    const double radius = arc->m_radius;
    while (doc->Undo()) ExpectConsistent(*doc);
    EXPECT_EQ(doc->m_Walls.GetCount(), 0);
    while (doc->Redo()) ExpectConsistent(*doc);
    EXPECT_EQ(ProjectText(*doc), built);
    arc = dynamic_cast<const c_CircWall*>(doc->GetWall(1));
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->m_radius, radius, 1e-6);
    EXPECT_EQ(doc->m_Relations.GetSize(), 6);
}

TEST_F(DocumentUndo, DisplayStateComesFromTheSnapshot) {
    BuildHouse();
    doc->m_bShowStripes = true;
    doc->m_nFieldDimensions = 2;
    doc->m_FacadeSelection[2] = 7;
    doc->m_nCurrentStripe = 3;
    // The flag is part of the snapshot, so it must be set before SaveUndoState: "display" is kept
    // as unmodified and "other" as modified.
    doc->SetModifiedFlag(false);
    doc->SaveUndoState("display");
    doc->m_bShowStripes = false;
    doc->m_nFieldDimensions = 0;
    doc->m_FacadeSelection[2] = -1;
    doc->m_nCurrentStripe = 1;
    doc->SetModifiedFlag(true);
    doc->SaveUndoState("other");

    ASSERT_TRUE(doc->Undo());
    EXPECT_TRUE(doc->m_bShowStripes);
    EXPECT_EQ(doc->m_nFieldDimensions, 2);
    EXPECT_EQ(doc->m_FacadeSelection[2], 7);
    EXPECT_EQ(doc->m_nCurrentStripe, 3);
    EXPECT_FALSE(doc->IsModified());
    ASSERT_TRUE(doc->Redo());
    EXPECT_FALSE(doc->m_bShowStripes);
    EXPECT_EQ(doc->m_nCurrentStripe, 1);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentUndo, KeptScaffoldGoesWithoutAQuestionDuringUndo) {
    BuildHouse();
    // With these flags set, an undo must go through without a question. From four walls it leads
    // back to three.
    doc->m_bScaffoldKept = true;
    doc->m_bScaffoldExists = true;
    ASSERT_TRUE(doc->Undo());
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(doc->m_Walls.GetCount(), 3);
    ExpectConsistent(*doc);
}

TEST_F(DocumentUndo, ImportedStripesDoNotOutliveTheirWalls) {
    BuildHouse();
    // The stripe points to wall 1, which undo replaces with another object, so the list must be
    // emptied with the walls.
    auto stripe = std::make_unique<TStripe>(doc->GetWall(1), *doc->GetStripeSettings(1));
    ASSERT_TRUE(doc->m_ImportedStripes.Add(stripe));
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(doc->m_ImportedStripes.GetCount(), 0);
}

}  // namespace
