// Manual edits of a scaffold grid on the sample house's first stripe: the
// layer-selection test, field lengths, inserted fields and layers, and the
// refusal of edits whose indices do not fit the grid.
#include "app/views/facade/scaffold_grid_edits.h"

#include <gtest/gtest.h>

#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/stripes/stripe.h"
#include "app/rigging/link/rigging_link.h"
#include "tests/app/doc/document/document_fixture.h"

namespace {

using namespace facade_edits;

// Columns: frame, bay 2.0, frame, bay 2.5, frame; four levels each (Z, Z, A,
// X), a deck component on every used bay level.
TScaffold& GiveGrid(CVELMDoc& d, int depths = 1) {
    TStripe& stripe = *d.GetStripe(1);
    stripe.Scaffold = std::make_unique<TScaffold>();
    for (int k = 0; k < depths; ++k) {
        TDepth& depth = *stripe.Scaffold->Depths.Add(std::make_unique<TDepth>());
        for (const float length : {0.0f, 2.0f, 0.0f, 2.5f, 0.0f}) {
            TColumn& c = *depth.Columns.Add(std::make_unique<TColumn>());
            c.Length = length;
            c.X_Rel = length;
            c.L_Kind = length > 0 ? 'S' : 'X';
            for (const char kind : {'Z', 'Z', 'A', 'X'}) {
                TLevel& l = *c.Levels.Add(std::make_unique<TLevel>());
                l.Level_Kind = kind;
                l.Height = 2.0f;
                l.Y_Rel = 2.0f;
                if (length > 0 && kind != 'X')
                    l.Components.Add(
                        std::make_unique<TComponent>('H', 'S', 'B', ' ', 411, 1, 0, false));
            }
        }
    }
    return *stripe.Scaffold;
}

std::vector<float> Lengths(const TDepth& d) {
    std::vector<float> out;
    for (const auto& c : d.Columns) out.push_back(c->Length);
    return out;
}

std::vector<char> Kinds(const TColumn& c) {
    std::vector<char> out;
    for (const auto& l : c.Levels) out.push_back(l->Level_Kind);
    return out;
}

}  // namespace

class GridEditsTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        ASSERT_TRUE(
            doc->OnOpenDocument(std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp"));
        g_CurrentDoc = doc.get();
        boxes->Clear();
    }
};

TEST_F(GridEditsTest, LayerSelectionNamesTheOneSharedLevel) {
    TScaffold& grid = GiveGrid(*doc);
    struct Case {
        std::vector<std::pair<int, int>> selected;  // column, level
        char kindOfSecond;                          // level kind given to the second pick
        int expected;
        bool g;
    };
    const std::vector<Case> cases = {
        {{}, 0, kNoSelection, false},
        {{{1, 1}, {3, 1}}, 'Z', 1, false},
        {{{1, 1}, {3, 0}}, 'Z', kNotLayerEditable, false},  // two heights
        {{{1, 1}, {3, 0}}, 'G', kNotLayerEditable, true},   // 'Z' and 'G' at different heights
        {{{1, 2}}, 0, kNotLayerEditable, false},            // an 'A' level
        {{{1, 0}, {1, 1}}, 'G', kNotLayerEditable, true},   // two 'G' on top of each other
    };
    for (const Case& c : cases) {
        grid.SelectAll(false);
        for (const auto& column : grid.Depths[0]->Columns)
            for (int i = 0; i < 4; ++i) column->Levels[i]->Level_Kind = "ZZAX"[i];
        for (size_t i = 0; i < c.selected.size(); ++i) {
            TLevel* l = grid.GetLevel(0, c.selected[i].first, c.selected[i].second);
            l->sel = true;
            if (i == 1 && c.kindOfSecond) l->Level_Kind = c.kindOfSecond;
            if (i == 1 && c.kindOfSecond == 'G' && c.selected[0].first == c.selected[1].first)
                grid.GetLevel(0, c.selected[0].first, c.selected[0].second)->Level_Kind = 'G';
        }
        bool g = false;
        EXPECT_EQ(CheckLayerSelection(grid, g), c.expected) << c.selected.size();
        EXPECT_EQ(g, c.g) << c.selected.size();
    }
}

TEST_F(GridEditsTest, DeletingAndChangingFieldsMovesTheDepthByTheAnchor) {
    TScaffold& grid = GiveGrid(*doc);
    TDepth& depth = *grid.Depths[0];
    TStripe& stripe = *doc->GetStripe(1);
    stripe.LeftOverstand = 500;

    // Delete the 2.0 m bay, keeping the right end: the depth moves by 2.0,
    // the stripe's left end by 2000 mm.
    ASSERT_TRUE(ChangeFieldLength(*doc, 1, {1}, 0.0f, 'R'));
    EXPECT_EQ(Lengths(depth), (std::vector<float>{0.0f, 2.5f, 0.0f}));
    EXPECT_FLOAT_EQ(depth.X_Rel, 2.0f);
    EXPECT_EQ(stripe.LeftOverstand, 500 - 2000);
    EXPECT_TRUE(doc->m_bScaffoldKept);

    // Change 2.5 to 3.0: 'r' moves by the difference, 'R' by the whole length.
    ASSERT_TRUE(ChangeFieldLength(*doc, 1, {1}, 3.0f, 'r'));
    EXPECT_FLOAT_EQ(depth.X_Rel, 1.5f);
    EXPECT_EQ(Lengths(depth), (std::vector<float>{0.0f, 3.0f, 0.0f}));
    // The bay's components went back through the rigging link.
    EXPECT_EQ(depth.Columns[1]->Levels[0]->Components.GetSize(), 1);
    ASSERT_TRUE(ChangeFieldLength(*doc, 1, {1}, 3.0f, 'R'));
    EXPECT_FLOAT_EQ(depth.X_Rel, -1.5f);

    // Anchored left: nothing moves.
    const int32_t left = stripe.LeftOverstand;
    GiveGrid(*doc);
    TDepth& fresh = *doc->GetStripe(1)->Scaffold->Depths[0];
    ASSERT_TRUE(ChangeFieldLength(*doc, 1, {1}, 0.0f, 'L'));
    EXPECT_FLOAT_EQ(fresh.X_Rel, 0.0f);
    EXPECT_EQ(doc->GetStripe(1)->LeftOverstand, left);
}

TEST_F(GridEditsTest, AnEditOutsideTheGridChangesNothing) {
    GiveGrid(*doc, 2);
    // The second depth lacks the last columns.
    TDepth& second = *doc->GetStripe(1)->Scaffold->Depths[1];
    second.Columns.RemoveAt(4);
    second.Columns.RemoveAt(3);
    const std::string before = ProjectText(*doc);
    doc->SetModifiedFlag(false);
    EXPECT_FALSE(ChangeFieldLength(*doc, 1, {3}, 0.0f, 'R'));
    EXPECT_FALSE(ChangeFieldLength(*doc, 1, {1, 9}, 3.0f, 'L'));
    EXPECT_FALSE(ChangeFieldLength(*doc, 1, {1}, 3.0f, 'x'));
    EXPECT_FALSE(InsertFields(*doc, 1, 3, 1, 2.0f, 'L'));
    EXPECT_FALSE(InsertFields(*doc, 1, 0, 1, 2.0f, 'L'));
    EXPECT_FALSE(InsertDeleteLayers(*doc, 1, 7, 1, false));
    EXPECT_FALSE(InsertDeleteLayers(*doc, 2, 1, 1, false)) << "a stripe without scaffold";
    EXPECT_EQ(ProjectText(*doc), before);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(GridEditsTest, InsertedFieldsAreCopiesWithTheNewLength) {
    // Five more columns: frame, bay, frame, bay, frame, bay, frame ...
    TScaffold& grid = GiveGrid(*doc);
    TDepth& depth = *grid.Depths[0];
    grid.GetLevel(0, 3, 1)->sel = true;
    ASSERT_TRUE(InsertFields(*doc, 1, 3, 2, 3.0f, 'L'));
    EXPECT_EQ(Lengths(depth),
              (std::vector<float>{0.0f, 2.0f, 0.0f, 2.5f, 0.0f, 3.0f, 0.0f, 3.0f, 0.0f}));
    EXPECT_FALSE(grid.GetLevel(0, 3, 1)->sel) << "the copied bay is deselected";
    EXPECT_EQ(depth.Columns[5]->Levels[0]->Components.GetSize(), 1);
    EXPECT_FLOAT_EQ(depth.X_Rel, 0.0f);

    // Right-anchored: the new bay stands before the copied one.
    GiveGrid(*doc);
    TDepth& right = *doc->GetStripe(1)->Scaffold->Depths[0];
    ASSERT_TRUE(InsertFields(*doc, 1, 3, 1, 1.5f, 'R'));
    EXPECT_EQ(Lengths(right), (std::vector<float>{0.0f, 2.0f, 0.0f, 1.5f, 0.0f, 2.5f, 0.0f}));
    EXPECT_FLOAT_EQ(right.X_Rel, -1.5f);
}

TEST_F(GridEditsTest, LayersAreInsertedAboveAndDeletedAtTheSelectedLevel) {
    TScaffold& grid = GiveGrid(*doc);
    TDepth& depth = *grid.Depths[0];
    for (int c = 0; c < 5; ++c) grid.GetLevel(0, c, 1)->sel = true;
    // No free level above the 'A' level: both new layers grow the columns.
    ASSERT_TRUE(InsertDeleteLayers(*doc, 1, 1, 2, false));
    EXPECT_EQ(Kinds(*depth.Columns[1]), (std::vector<char>{'Z', 'Z', 'Z', 'Z', 'A', 'X'}));
    EXPECT_EQ(depth.Columns[1]->Levels[2]->Components.GetSize(), 1) << "copies of a 'Z' level";
    EXPECT_FALSE(depth.Columns[1]->Levels[2]->sel);
    EXPECT_TRUE(doc->m_bScaffoldKept);

    ASSERT_TRUE(InsertDeleteLayers(*doc, 1, 1, 2, true));
    // Every column is selected, so the freed top levels go as well.
    EXPECT_EQ(Kinds(*depth.Columns[1]), (std::vector<char>{'Z', 'Z', 'A', 'X'}));
    EXPECT_TRUE(depth.Columns[1]->Levels[1]->sel);
}
