/*
 * Exercises the scaffold grid, in which a scaffold owns depths, a depth owns columns, a column
 * owns levels, and a level owns its components and delta articles. Raw pointers into the grid hold
 * only while their owner keeps the element, so shrinking or clearing ends them. The selection
 * lives in the sel flag of the levels: some methods set it, others count or collect from it. Level
 * kinds come from two passes over a column, one from the top and one from the bottom, and their
 * results depend on the kinds found on the way. Section numbers on the levels link them to
 * erection and dismantlement sections.
 */
#include "app/model/scaffold/scaffold_grid.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/model/scaffold/article.h"
#include "app/model/scaffold/section.h"
#include "tests/app/model/scaffold/grid_builder.h"

namespace {

// --- owning arrays ---------------------------------------------------------

struct Probe {
    // The log is held by reference and written in the destructor, so it must outlive the array
    // that owns the probes. Its contents then show the order of deletion.
    Probe(int id, std::vector<int>& log) : id(id), log(log) {}
    ~Probe() { log.push_back(id); }
    int id;
    std::vector<int>& log;
};

// Clear deletes the slots from index 4 down to 0, and the empty slot 3 writes nothing, which gives
// 4, 2, 1, 0. The array stays usable after that, and its own destructor follows the same order,
// adding 8 and then 7.
TEST(OwningArray, DeletesFromLastToFirstOnClearAndDestruction) {
    std::vector<int> log;
    {
        // The inner scope ends the array's life before the last check, while the log is still
        // there to be read.
        OwningArray<Probe> array;
        for (int i = 0; i < 3; ++i) array.Add(std::make_unique<Probe>(i, log));
        array.Add(nullptr);  // an empty slot, as the project reader keeps them
        array.Add(std::make_unique<Probe>(4, log));
        array.Clear();
        EXPECT_EQ(log, (std::vector<int>{4, 2, 1, 0}));
        EXPECT_EQ(array.GetSize(), 0);
        array.Add(std::make_unique<Probe>(7, log));
        array.Add(std::make_unique<Probe>(8, log));
    }
    EXPECT_EQ(log, (std::vector<int>{4, 2, 1, 0, 8, 7}));
}

// With one element, index 1 is the first position past the end. Negative indices and the empty
// array are answered with null as well.
TEST(OwningArray, SafeAccessOutsideTheArrayGivesNull) {
    OwningArray<int> array;
    EXPECT_EQ(array.GetAt(0), nullptr);
    array.Add(std::make_unique<int>(5));
    EXPECT_EQ(array.GetAt(-1), nullptr);
    EXPECT_EQ(array.GetAt(1), nullptr);
    ASSERT_NE(array.GetAt(0), nullptr);
    EXPECT_EQ(*array.GetAt(0), 5);
}

// --- level kinds -----------------------------------------------------------

struct LevelSpec {
    // The starting kind affects the result: below the top level the first pass goes on only over
    // some kinds. Levels without components above the first filled one become 'X' whatever they
    // held.
    char kind;
    bool components;
    float height;
};

struct LevelKindCase {
    const char* name;
    std::vector<LevelSpec> levels;  // bottom first
    // Given in whole millimetres, while the levels store metres: 2000 matches a level of 2.0f.
    int gHeightMm;
    std::string expected;  // kinds bottom first
};

void PrintTo(const LevelKindCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateLevelKindsTest : public ::testing::TestWithParam<LevelKindCase> {};

// Trace of "GZAXX": from the top, the two levels without components become 'X', the first one with
// components becomes 'A', and the two below become 'Z'. The second pass starts at the bottom,
// finds a level of 2.0 for 2000 mm, marks it 'G' and stops, so the next level of the same height
// stays 'Z'.
TEST_P(UpdateLevelKindsTest, GivesKindsTopDownThenMarksTheSpecialHeight) {
    const LevelKindCase& c = GetParam();
    TScaffold scaffold;
    // Two depths with the same column: every column of every depth is handled.
    for (int d = 0; d < 2; ++d) {
        TColumn* column = AddColumn(*AddDepth(scaffold), 2.57f, 'S');
        for (const LevelSpec& level : c.levels)
            AddLevel(*column, level.kind, level.height, level.components);
    }
    // One call covers the whole scaffold. Both depths start out equal and must therefore end with
    // the same kinds.
    scaffold.UpdateLevelKinds(c.gHeightMm);
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(KindsOf(*scaffold.Depths[d]->Columns[0]), c.expected) << c.name << " depth " << d;
    }
}

// The float nearest to 2.07 lies slightly below it, about 2.0699999. Multiplied by 1000 in double
// precision and cut to an integer it would give 2069, so the comparison with 2070 has to allow for
// rounding.
const float k2070 = static_cast<float>(2070 / 1000.0);  // as the project reader stores 2070 mm

// A kind other than 'X' below the top filled level ends the first pass, so in "XGA" and "XZA" the
// bottom level keeps its 'X' although it has components. In the "GZA" case the middle level also
// has the special height. The 'G' already at the bottom ends the second pass, otherwise there
// would be a second 'G'.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateLevelKindsTest,
    ::testing::Values(LevelKindCase{"no components: all empty, nothing special",
                                    {{'Z', false, 2.0f}, {'A', false, 2.0f}, {0, false, 2.0f}},
                                    2000,
                                    "XXX"},
                      LevelKindCase{"top with components; first special from the bottom only",
                                    {{'X', true, 2.0f},
                                     {'X', true, 2.0f},
                                     {'A', true, 2.0f},
                                     {'A', false, 2.0f},
                                     {'X', false, 2.0f}},
                                    2000,
                                    "GZAXX"},
                      LevelKindCase{"empty level below the top still becomes Z",
                                    {{'X', false, 2.0f}, {'X', true, 2.0f}},
                                    3000,
                                    "ZA"},
                      LevelKindCase{"a G below stops the top-down pass",
                                    {{'X', true, 2.5f}, {'G', true, 2.5f}, {'X', true, 2.5f}},
                                    2000,
                                    "XGA"},
                      LevelKindCase{"any other kind below stops it too",
                                    {{'X', true, 2.0f}, {'Z', true, 2.0f}, {'X', true, 2.0f}},
                                    3000,
                                    "XZA"},
                      LevelKindCase{"a G of the special height ends the bottom-up pass",
                                    {{'G', true, 2.0f}, {'X', true, 2.0f}, {'X', true, 2.0f}},
                                    2000,
                                    "GZA"},
                      LevelKindCase{"height other than the special one stays Z",
                                    {{'X', true, 2.0f}, {'X', true, 2.0f}},
                                    2070,
                                    "ZA"},
                      LevelKindCase{"special height not in whole metres",
                                    {{'X', true, 2.0f}, {'X', true, k2070}, {'X', true, 2.0f}},
                                    2070,
                                    "ZGA"}));

// --- selection -------------------------------------------------------------

// One depth: a frame, then bays of the kinds K, R, S, R; three levels each
// (bottom first G, Z, A).
class SelectionGrid : public ::testing::Test {
protected:
    // GoogleTest runs this before each test of the fixture, so no test sees another one's
    // selection. Column 0 has length 0 and is counted as a frame, while columns 1 to 4 are counted
    // as decks.
    void SetUp() override {
        TDepth* depth = AddDepth(scaffold);
        const std::pair<float, char> columns[] = {
            {0.0f, 0}, {2.57f, 'K'}, {2.07f, 'R'}, {3.07f, 'S'}, {1.57f, 'R'}};
        for (const auto& [length, kind] : columns) {
            TColumn* column = AddColumn(*depth, length, kind);
            AddLevel(*column, 'G', 2.0f, true);
            AddLevel(*column, 'Z', 2.0f, true);
            AddLevel(*column, 'A', 2.0f, true);
        }
    }
    // Both indices start at 0, and levels count from the bottom, so level 2 is the 'A' level.
    TLevel* Level(int column, int level) { return scaffold.GetLevel(0, column, level); }

    TScaffold scaffold;
};

struct CountCase {
    const char* name;
    std::vector<std::pair<int, int>> selected;  // (column, level)
    int frames;
    int decks;
    char levelKind;
    char lengthKind;
    // The selected level visited last. Columns run from last to first and levels from top to
    // bottom, so it is the lowest selected level of the leftmost selected column.
    std::pair<int, int> returned;  // (-1, -1): null
};

// The level kind is the one shared by the selected levels, or 'X' if they differ or none is
// selected. The length kind starts as 'S' and takes the kind of the first deck visited. A later
// 'S' replaces it, but another kind does not: column 2 ('R') comes before column 1 ('K') and gives
// 'R', while column 4 ('R') before column 3 ('S') gives 'S'. Frames leave it alone.
TEST_F(SelectionGrid, CountSelectedFields) {
    const CountCase cases[] = {
        {"nothing selected", {}, 0, 0, 'X', 'S', {-1, -1}},
        {"frame and deck on A levels", {{0, 2}, {1, 2}}, 1, 1, 'A', 'K', {0, 2}},
        {"only Z levels", {{1, 1}, {2, 1}}, 0, 2, 'Z', 'R', {1, 1}},
        {"only G", {{1, 0}}, 0, 1, 'G', 'K', {1, 0}},
        {"A and Z mixed", {{1, 2}, {1, 1}}, 0, 2, 'X', 'K', {1, 1}},
        {"frames only keep the standard length kind", {{0, 0}, {0, 1}}, 2, 0, 'X', 'S', {0, 0}},
        {"R then S gives S", {{4, 2}, {3, 2}}, 0, 2, 'A', 'S', {3, 2}},
        {"S then R gives S", {{3, 2}, {2, 2}}, 0, 2, 'A', 'S', {2, 2}},
        {"R then K gives R", {{2, 2}, {1, 2}}, 0, 2, 'A', 'R', {1, 2}},
    };
    for (const CountCase& c : cases) {
        // The cases share one scaffold, so the selection of the previous case must go first.
        scaffold.SelectAll(false);
        for (const auto& [column, level] : c.selected) Level(column, level)->sel = true;
        // Start values that no case expects, so an output left unwritten would fail the checks.
        int frames = -1, decks = -1;
        char levelKind = 0, lengthKind = 0;
        const TLevel* last = scaffold.CountSelectedFields(frames, decks, levelKind, lengthKind);
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(decks, c.decks) << c.name;
        EXPECT_EQ(levelKind, c.levelKind) << c.name;
        EXPECT_EQ(lengthKind, c.lengthKind) << c.name;
        const TLevel* expected =
            c.returned.first < 0 ? nullptr : Level(c.returned.first, c.returned.second);
        EXPECT_EQ(last, expected) << c.name;
    }
}

// The outputs are written even when there is nothing to visit, so a caller can read them without
// testing the returned pointer.
TEST(CountSelectedFields, ScaffoldWithoutDepths) {
    TScaffold scaffold;
    int frames = -1, decks = -1;
    char levelKind = 0, lengthKind = 0;
    EXPECT_EQ(scaffold.CountSelectedFields(frames, decks, levelKind, lengthKind), nullptr);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(decks, 0);
    EXPECT_EQ(levelKind, 'X');
    EXPECT_EQ(lengthKind, 'S');
}

// The deck of kind 'K' in the second depth sets the length kind, and the 'R' visited after it
// cannot replace it. The returned level is the last one visited and thus lies in the first depth.
// Walking forwards would swap both answers.
TEST(CountSelectedFields, VisitsTheLastDepthFirst) {
    TScaffold scaffold;
    TLevel* inFirstDepth =
        AddLevel(*AddColumn(*AddDepth(scaffold), 2.57f, 'R'), 'A', 2.0f, true, true);
    AddLevel(*AddColumn(*AddDepth(scaffold), 0.73f, 'K'), 'A', 2.0f, true, true);
    int frames, decks;
    char levelKind, lengthKind;
    EXPECT_EQ(scaffold.CountSelectedFields(frames, decks, levelKind, lengthKind), inFirstDepth);
    EXPECT_EQ(lengthKind, 'K');  // the console deck of the second depth came first
}

// A level counts for this check only if it has a height and neither Level_Kind nor H_Kind is 'X'.
// A bay is listed when its counting levels are all selected, so one unselected real level, as in
// the column named partial, keeps it out.
TEST(CollectSelectedColumns, ListsBaysWhoseRealLevelsAreAllSelected) {
    TScaffold scaffold;
    TDepth* d0 = AddDepth(scaffold);
    TColumn* frame = AddColumn(*d0, 0.0f, 0);  // frames never count
    AddLevel(*frame, 'A', 2.0f, true, true);
    TColumn* topEmpty = AddColumn(*d0, 2.57f, 'S');  // an unselected 'X' level is ignored
    AddLevel(*topEmpty, 'Z', 2.0f, true, true);
    AddLevel(*topEmpty, 'X', 2.0f, false, false);
    TColumn* partial = AddColumn(*d0, 2.57f, 'S');
    AddLevel(*partial, 'Z', 2.0f, true, false);
    AddLevel(*partial, 'A', 2.0f, true, true);
    TColumn* zeroHeight = AddColumn(*d0, 3.07f, 'S');  // a level without height is ignored
    AddLevel(*zeroHeight, 'Z', 0.0f, true, false);
    AddLevel(*zeroHeight, 'A', 2.0f, true, true);
    TDepth* d1 = AddDepth(scaffold);
    AddLevel(*AddColumn(*d1, 0.73f, 'K'), 'A', 2.0f, true, true);
    TColumn* hKindX = AddColumn(*d1, 0.73f, 'K');
    AddLevel(*hKindX, 'A', 2.0f, true, true);
    // This level is not selected, but its H_Kind takes it out of the check, so the column is still
    // listed.
    AddLevel(*hKindX, 'Z', 2.0f, true, false)->H_Kind = 'X';

    std::vector<int> indices{42};  // the list is appended to, never emptied
    // Four bays are listed and the result is still 0, so it must not be read as their number.
    EXPECT_EQ(scaffold.CollectSelectedColumns(indices), 0);
    // Only column indices are stored, without the depth. Depths and columns are walked backwards:
    // the second depth adds 1 and 0, then the first adds 3 and 1. Column 2 is only partly selected
    // and column 0 is a frame.
    EXPECT_EQ(indices, (std::vector<int>{42, 1, 0, 3, 1}));
}

TEST(SectionLevels, SelectAndReassignFollowTheSectionKind) {
    TScaffold scaffold;
    TColumn* column = AddColumn(*AddDepth(scaffold), 2.57f, 'S');
    TLevel* low = AddLevel(*column, 'Z', 2.0f);
    TLevel* high = AddLevel(*column, 'A', 2.0f);
    low->Erection_No = 1;
    high->Erection_No = 2;
    high->Dismantlement_No = 2;

    TSection erection2("E2", true);
    erection2.Section_No = 2;
    // Section_No stays at its default of 1, the number the low level carries as Erection_No.
    TSection erection1("E1", true);
    TSection dismantlement2("D2", false);
    dismantlement2.Section_No = 2;

    // Selected beforehand to show that the call also clears the flag of levels that do not belong
    // to the section.
    low->sel = true;
    scaffold.SelectSectionLevels(erection2);
    EXPECT_FALSE(low->sel);
    EXPECT_TRUE(high->sel);
    scaffold.SelectSectionLevels(dismantlement2);  // compares Dismantlement_No
    EXPECT_FALSE(low->sel);
    EXPECT_TRUE(high->sel);

    // Both sections carry the number 2, so only the differing kinds stop the change.
    scaffold.ReassignSection(erection2, dismantlement2);  // different kinds: nothing
    EXPECT_EQ(high->Erection_No, 2);
    EXPECT_EQ(high->Dismantlement_No, 2);
    // Levels with Erection_No 2 move to 1. The Dismantlement_No of the high level is also 2 but
    // must stay, because an erection section refers to the other field.
    scaffold.ReassignSection(erection2, erection1);
    EXPECT_EQ(high->Erection_No, 1);
    EXPECT_EQ(high->Dismantlement_No, 2);
    EXPECT_EQ(low->Erection_No, 1);
}

// --- delta articles --------------------------------------------------------

TEST(FindOrAddDeltaArticle, FlagChoosesBetweenWidthBoundAndPlainEntries) {
    // Entries refer to these articles by address, so the articles have to outlive the level. Flag
    // 0 looks for an entry of width zero, flag 1 for one with a width, and -1 takes the first
    // entry of the article whatever its width. If none fits, an entry is added.
    TArticle post(1, "2603.200"), other(1, "2603.300");
    TLevel level;
    TDeltaArticle* plain = level.FindOrAddDeltaArticle(&post, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->article, &post);
    EXPECT_EQ(plain->count, 0);
    EXPECT_EQ(plain->width, 0.0f);

    // Flag 1 ignores the zero-width entry and appends a new one.
    TDeltaArticle* bound = level.FindOrAddDeltaArticle(&post, 1);
    EXPECT_NE(bound, plain);
    // The caller supplies the width. It is what lets the next search with flag 1 find this entry.
    bound->width = 1.09f;
    EXPECT_EQ(level.DeltaArticles.GetSize(), 2);

    EXPECT_EQ(level.FindOrAddDeltaArticle(&post, 1), bound);
    EXPECT_EQ(level.FindOrAddDeltaArticle(&post, 0), plain);
    EXPECT_EQ(level.FindOrAddDeltaArticle(&post, -1), plain);  // first of the article
    EXPECT_NE(level.FindOrAddDeltaArticle(&other, -1), plain);
    // Three entries: two for post, with and without width, and one that the search with -1 added
    // for the other article.
    EXPECT_EQ(level.DeltaArticles.GetSize(), 3);
}

// --- sizing and copies -----------------------------------------------------

TEST(ScaffoldResize, DeletesSurplusFromTheEndAndAppendsDefaults) {
    TScaffold scaffold;
    scaffold.Resize(1, 4, 2);
    // Kept to check by address that resizing leaves the surviving columns in place and does not
    // rebuild them.
    TColumn* keep = scaffold.Depths[0]->Columns[1];
    // Column 3 goes away in the next Resize together with its levels and this component, so no
    // pointer into it may be used afterwards.
    scaffold.GetLevel(0, 3, 1)->Components.Add(std::make_unique<TComponent>());
    scaffold.GetLevel(0, 1, 0)->Level_Kind = 'A';

    scaffold.Resize(2, 2, 3);  // fewer columns, more levels, a new depth
    ASSERT_EQ(scaffold.Depths.GetSize(), 2);
    EXPECT_EQ(scaffold.Depths[0]->Columns.GetSize(), 2);
    EXPECT_EQ(scaffold.Depths[0]->Columns[1], keep);
    EXPECT_EQ(scaffold.GetLevel(0, 1, 0)->Level_Kind, 'A');
    for (const auto& depth : scaffold.Depths) {
        ASSERT_EQ(depth->Columns.GetSize(), 2);
        for (const auto& column : depth->Columns) EXPECT_EQ(column->Levels.GetSize(), 3);
    }
    // The newest corner of the grid: new depth, last column, added level. Its defaults 1 and 100
    // are the numbers that TSection takes for the first erection and the last dismantlement.
    const TLevel* fresh = scaffold.GetLevel(1, 1, 2);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Erection_No, 1);
    EXPECT_EQ(fresh->Dismantlement_No, 100);

    scaffold.SetLevelSystems(1, 2);
    EXPECT_EQ(fresh->Manufact_No, 1);
    EXPECT_EQ(fresh->System_No, 2);
    // A level that existed before the second Resize gets the system as well, not just the added
    // ones.
    EXPECT_EQ(scaffold.GetLevel(0, 0, 0)->System_No, 2);
    // Two columns are left, so index 2 is out of range and gives null.
    EXPECT_EQ(scaffold.GetLevel(0, 2, 0), nullptr);
}

TEST(LevelCopy, CopiesComponentsDeeplyButNotTheDeltaArticles) {
    TArticle post(1, "2603.200");
    TLevel level;
    level.sel = true;
    level.Height = 2.0f;
    level.Width_A = 0.73f;
    level.Level_Kind = 'G';
    level.Erection_No = 3;
    auto component = std::make_unique<TComponent>('H', 'H', 'u', 'N', 12, 1, 201, true);
    component->Special_Measure = 1250;
    component->Text = "note";
    level.Components.Add(std::move(component));
    // Adds an entry to the original so that the copy's empty DeltaArticles list proves something.
    level.FindOrAddDeltaArticle(&post, 0)->count = -2;

    const TLevel copy(level);
    EXPECT_TRUE(copy.sel);
    EXPECT_EQ(copy.Height, 2.0f);
    EXPECT_EQ(copy.Width_A, 0.73f);
    EXPECT_EQ(copy.Level_Kind, 'G');
    EXPECT_EQ(copy.Erection_No, 3);
    EXPECT_EQ(copy.DeltaArticles.GetSize(), 0);
    ASSERT_EQ(copy.Components.GetSize(), 1);
    const TComponent* copied = copy.Components[0];
    // The copy needs a component object of its own. Each level deletes what it owns, so a shared
    // pointer value would be deleted twice.
    EXPECT_NE(copied, level.Components[0]);
    EXPECT_EQ(copied->Field_Kind, 'H');
    EXPECT_EQ(copied->Ext_Kind, 'u');
    EXPECT_EQ(copied->Neighbour_Kind, 'N');
    EXPECT_EQ(copied->Ext_Typ, 12);
    EXPECT_EQ(copied->Service_No, 201);
    EXPECT_EQ(copied->Special_Measure, 1250);
    EXPECT_TRUE(copied->LeftRightMirror);
    EXPECT_EQ(copied->Text, "note");
}

}  // namespace
