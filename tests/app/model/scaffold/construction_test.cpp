/*
 * Checks the ordering of construction keys, the sorted list searched with that ordering, and the
 * building of a key from a placed component. CompareConstructionKeys fixes the order,
 * TConstructionList::Find relies on it to return an index or an insert position, and
 * MakeConstructionKey supplies the key that FindForComponent looks up. A change to the comparison
 * or to the key fields therefore affects every lookup. The last tests cover the article positions
 * held by a construction and the article list with its lookup by key.
 */
#include "app/model/scaffold/construction.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/model/scaffold/article.h"
#include "app/model/scaffold/scaffold_grid.h"

namespace {

// The argument order is not the comparison order: Ext_Kind 'M' is passed eighth, after the sizes,
// but is compared third.
TConstruction Key() {
    return TConstruction(1, 2, 12, 3, 2.57f, 0.73f, 2.0f, 'M', 'S', 'H', 'H', ' ');
}

// In the System_No row the base key has 2 against 1, giving 1, although the changed Ext_Kind 'Z'
// is above 'M' and would give -1 if it were compared first.
TEST(CompareConstructionKeys, FieldsDecideInTheirOrder) {
    // Each row changes one field of the right-hand key; the earlier field in
    // the comparison order must win over a later field changed the other way.
    struct Row {
        const char* name;
        void (*change)(TConstruction&);
        int expected;  // compare(Key(), changed)
    };
    // clang-format off
    const Row rows[] = {
        {"Manufact_No", [](TConstruction& k) { k.Manufact_No = 2; k.System_No = 0; }, -1},
        {"System_No", [](TConstruction& k) { k.System_No = 1; k.Ext_Kind = 'Z'; }, 1},
        {"Ext_Kind before Ext_Typ", [](TConstruction& k) { k.Ext_Kind = 'N'; k.Ext_Typ = 0; }, -1},
        {"Ext_Typ", [](TConstruction& k) { k.Ext_Typ = 11; k.Ext_No = 99; }, 1},
        {"Ext_No", [](TConstruction& k) { k.Ext_No = 4; k.L_Kind = 'A'; }, -1},
        {"L_Kind", [](TConstruction& k) { k.L_Kind = 'T'; k.W_Kind = 'A'; }, -1},
        {"W_Kind", [](TConstruction& k) { k.W_Kind = 'A'; k.H_Kind = 'Z'; }, 1},
        {"H_Kind", [](TConstruction& k) { k.H_Kind = 'I'; k.Neighbour_Kind = 0; }, -1},
        {"Neighbour_Kind", [](TConstruction& k) { k.Neighbour_Kind = 'N'; k.Length = 0.0f; }, -1},
        {"Length before Width", [](TConstruction& k) { k.Length = 2.0f; k.Width = 9.0f; }, 1},
        {"Width before Height", [](TConstruction& k) { k.Width = 1.09f; k.Height = 0.0f; }, -1},
        {"Height by 0.0001 m", [](TConstruction& k) { k.Height = 2.0001f; }, -1},
        {"equal", [](TConstruction&) {}, 0},
    };
    // clang-format on
    for (const Row& row : rows) {
        TConstruction changed = Key();
        row.change(changed);
        EXPECT_EQ(CompareConstructionKeys(Key(), changed), row.expected) << row.name;
        // Swapping the arguments must flip the sign, or a sorted search could go a different way
        // depending on which key comes first.
        EXPECT_EQ(CompareConstructionKeys(changed, Key()), -row.expected) << row.name;
    }
}

// As a signed character 0xE4 is -28, below 'N' at 78. Read as unsigned it would be 228 and the
// result would flip, so the order must not depend on whether plain char is signed on the platform.
TEST(CompareConstructionKeys, KindsCompareAsSignedCharacters) {
    TConstruction high = Key(), low = Key();
    high.Neighbour_Kind = 'N';
    low.Neighbour_Kind = static_cast<char>(0xE4);  // a byte above 127 sorts below ASCII
    EXPECT_EQ(CompareConstructionKeys(low, high), -1);
}

class ConstructionListTest : public ::testing::Test {
protected:
    // Keys that differ in Height only: 1.0, 2.0, 3.0 m.
    void Fill() {
        for (const float h : {1.0f, 2.0f, 3.0f}) {
            TConstruction key = Key();
            key.Height = h;
            int pos = -1;
            // Find returns -1 for a missing key and leaves the insert position in pos, which the
            // next line uses to keep the list sorted. A failed ASSERT leaves only Fill, not the
            // calling test, hence the size check after the call.
            ASSERT_EQ(list.Find(key, pos), -1);
            list.InsertAt(pos, key.CloneKey());
        }
    }
    int FindHeight(float h, int& pos) {
        TConstruction key = Key();
        key.Height = h;
        return list.Find(key, pos);
    }
    TConstructionList list;
};

TEST_F(ConstructionListTest, FindGivesIndexOrInsertPosition) {
    int pos = 99;
    EXPECT_EQ(FindHeight(2.0f, pos), -1);
    EXPECT_EQ(pos, 0);  // empty list

    Fill();
    ASSERT_EQ(list.GetSize(), 3);
    struct Row {
        float height;
        int index;
        int insertPos;
    };
    // On a hit the position is set to -1, on a miss the index is -1, so exactly one of the two is
    // usable. For 2.0001 the keys 1.0 and 2.0 are smaller, which gives position 2.
    const Row rows[] = {
        {0.5f, -1, 0},    {1.0f, 0, -1}, {1.5f, -1, 1}, {2.0f, 1, -1},
        {2.0001f, -1, 2}, {3.0f, 2, -1}, {4.0f, -1, 3},  // greater than all: the count
    };
    for (const Row& row : rows) {
        // Reset to a value that is not expected in any row, so a Find that leaves pos untouched is
        // noticed.
        pos = 99;
        EXPECT_EQ(FindHeight(row.height, pos), row.index) << row.height;
        EXPECT_EQ(pos, row.insertPos) << row.height;
    }
}

TEST_F(ConstructionListTest, FindOrInsertKeepsTheListSorted) {
    // The second 1.0 is found and not inserted again, while 2.0001 counts as a key of its own.
    // Five calls therefore leave four entries: 1.0, 2.0, 2.0001 and 3.0.
    for (const float h : {3.0f, 1.0f, 2.0f, 1.0f, 2.0001f}) {
        TConstruction key = Key();
        key.Height = h;
        list.FindOrInsert(key);
    }
    ASSERT_EQ(list.GetSize(), 4);
    for (int i = 1; i < list.GetSize(); ++i) {
        // Strictly less, so this rules out equal neighbours as well as a wrong order.
        EXPECT_LT(CompareConstructionKeys(*list.GetAt(i - 1), *list.GetAt(i)), 0);
    }
    list.RemoveAll();
    EXPECT_EQ(list.GetSize(), 0);
}

// A component placed on a level of a column, for key building.
struct Placement {
    TColumn column;
    TLevel level;
    TComponent component{'H', 'H', 'M', ' ', 12, 3, 201, false};
    Placement() {
        column.Length = 2.57f;
        column.L_Kind = 'S';
        level.Manufact_No = 1;
        level.System_No = 2;
        // Negative on purpose, since the key must hold the absolute value. The two console widths
        // below differ from it and from each other, so taking the wrong one shows up.
        level.Width = -0.73f;
        level.Height = 2.0f;
        level.H_Kind = 'H';
        level.Width_A = 0.36f;
        level.Width_I = 0.25f;
    }
};

TEST(MakeConstructionKey, TakesItsFieldsFromColumnLevelAndComponent) {
    Placement p;
    const TConstruction key = MakeConstructionKey(p.column, p.level, p.component);
    EXPECT_EQ(key.Manufact_No, 1);
    EXPECT_EQ(key.System_No, 2);
    EXPECT_EQ(key.Ext_Typ, 12);
    EXPECT_EQ(key.Ext_No, 3);
    EXPECT_EQ(key.Length, 2.57f);
    EXPECT_EQ(key.Width, 0.73f);  // absolute value of the level width
    EXPECT_EQ(key.Height, 2.0f);
    EXPECT_EQ(key.Ext_Kind, 'M');
    EXPECT_EQ(key.L_Kind, 'S');
    EXPECT_EQ(key.W_Kind, 'H');
    EXPECT_EQ(key.H_Kind, 'H');
    EXPECT_EQ(key.Neighbour_Kind, ' ');
}

// Only the u and U rows use the special measure, converted from millimetres to metres: 1250
// becomes 1.25. They also take L_Kind from the component instead of the column.
TEST(MakeConstructionKey, FoldsKindsAndTakesSpecialSizes) {
    struct Row {
        char extKind;
        char fieldKind;
        char expectedKind;
        float expectedLength;
        char expectedLKind;
        float expectedWidth;
    };
    const Row rows[] = {
        {'u', 'H', 'U', 1.25f, 'I', 0.73f},  // special measure 1250 mm, L_Kind from W_Kind
        {'U', 'H', 'U', 1.25f, 'I', 0.73f}, {'l', 'H', 'L', 2.57f, 'S', 0.73f},
        {'m', 'H', 'M', 2.57f, 'S', 0.73f}, {'y', 'H', 'Y', 2.57f, 'S', 0.73f},
        {'r', 'H', 'r', 2.57f, 'S', 0.73f},  // other lower-case kinds stay
        {'M', 'A', 'M', 2.57f, 'S', 0.36f},  // outer console
        {'M', 'I', 'M', 2.57f, 'S', 0.25f},  // inner console
        {'M', 0, 'M', 2.57f, 'S', 0.25f},    // any other field kind: the inner width
    };
    for (const Row& row : rows) {
        Placement p;
        p.component.Ext_Kind = row.extKind;
        p.component.Field_Kind = row.fieldKind;
        // Differs from the column's 'S', so the result shows which of the two L_Kind came from.
        p.component.W_Kind = 'I';
        p.component.Special_Measure = 1250;
        const TConstruction key = MakeConstructionKey(p.column, p.level, p.component);
        EXPECT_EQ(key.Ext_Kind, row.expectedKind) << row.extKind;
        EXPECT_EQ(key.Length, row.expectedLength) << row.extKind;
        EXPECT_EQ(key.L_Kind, row.expectedLKind) << row.extKind;
        EXPECT_EQ(key.Width, row.expectedWidth) << row.extKind << row.fieldKind;
    }
}

TEST(FindForComponent, FindsTheConstructionOfAPlacedComponent) {
    Placement p;
    p.component.Ext_Kind = 'u';
    p.component.Special_Measure = 1250;
    TConstructionList list;
    EXPECT_EQ(list.FindForComponent(p.column, p.level, p.component), -1);
    // This is the key that the placed component must produce: 'u' folded to 'U', length 1.25 from
    // the special measure, and 'H' from the component's W_Kind as L_Kind. With the column's 'S'
    // there, the lookup would miss.
    list.InsertAt(0, std::make_unique<TConstruction>(1, 2, 12, 3, 1.25f, 0.73f, 2.0f, 'U', 'H', 'H',
                                                     'H', ' '));
    EXPECT_EQ(list.FindForComponent(p.column, p.level, p.component), 0);
    p.component.Ext_Kind = 'U';  // upper and lower case meet in one construction
    EXPECT_EQ(list.FindForComponent(p.column, p.level, p.component), 0);
}

TEST(ArticlePositionArray, SizingRules) {
    TConstruction construction = Key();
    EXPECT_THROW(construction.SetPositionCount(-1, 0), std::invalid_argument);
    // The first count alone sizes ArticlePosition; the 4 does not show in it.
    construction.SetPositionCount(3, 4);
    ASSERT_EQ(construction.ArticlePosition.GetSize(), 3);
    EXPECT_TRUE(construction.ArticlePosition[2].Name.empty());
    TArticlePosition position;
    position.Name = "1.2603.200";
    position.Z_Rel = 1.09f;
    EXPECT_EQ(construction.ArticlePosition.Add(position), 3);
    // Growing from four elements to store at index 6 gives seven, so indices 4 and 5 come into
    // being without being set.
    construction.ArticlePosition.SetAtGrow(6, position);
    EXPECT_EQ(construction.ArticlePosition.GetSize(), 7);
    EXPECT_EQ(construction.ArticlePosition[6].Z_Rel, 1.09f);
    construction.SetPositionCount(0, 0);
    EXPECT_TRUE(construction.ArticlePosition.IsEmpty());
}

// The key is the number, a dot and the article text, and Lookup needs a full match: "10.2603.200"
// does not find the article with number 1.
TEST(ArticleList, KeyIndexAndReplacement) {
    TArticleList list;
    TArticle* first = list.Add(std::make_unique<TArticle>(1, "2603.200"));
    EXPECT_EQ(first->GetKey(), "1.2603.200");
    EXPECT_EQ(list.Lookup("1.2603.200"), first);
    EXPECT_EQ(list.Lookup("10.2603.200"), nullptr);
    // A second article with the same key takes over the lookup, while the first stays in the list.
    TArticle* second = list.Add(std::make_unique<TArticle>(1, "2603.200"));
    EXPECT_EQ(list.GetSize(), 2);  // both stay in the list
    EXPECT_EQ(list.Lookup("1.2603.200"), second);
    list.RemoveAll();
    EXPECT_EQ(list.GetSize(), 0);
    // RemoveAll has to clear the key index too, or Lookup would still return an article that is no
    // longer in the list.
    EXPECT_EQ(list.Lookup("1.2603.200"), nullptr);
}

}  // namespace
