// The storage and stripe callbacks fed with hand-made records.
#include <cmath>
#include <limits>

#include "tests/app/rigging/link/link_fixture.h"

namespace {

// Feeds hand-built records to PutField, PutComp and GetStripe and reads the results back from the
// document's scaffold grid, its construction list and the message boxes. A stripe record must come
// first, because it gives the stripe its depths, columns and levels; element and component records
// then address that grid by zero-based index. The tests share the fixture's document, its message
// boxes and the global MeasuringPass flag, under which the storage callbacks accept records
// without storing them. The last test stands apart and checks the conversion from metres to
// millimetres without a document.
TFieldRec StripeRecord(int32_t stripe, int32_t depths, int32_t columns, int32_t levels) {
    TFieldRec rec{};
    rec.StripeNo = stripe;
    // In a stripe record these three fields are counts, so 1, 3, 2 asks for one depth with three
    // columns of two levels. In the element records further down the same fields are indices.
    rec.DepthNo = depths;
    rec.ColumnNo = columns;
    rec.LevelNo = levels;
    rec.X_Pos = 1.5f;
    rec.Y_Pos = -0.25f;
    rec.Z_Pos = 2.5f;
    rec.Y_Turn = 90.0f;
    // The stripe records here carry 'X', while the element records carry another kind or leave it
    // zero. A record with all three numbers zero can therefore either empty the grid or fill level
    // 0 of column 0.
    rec.W_Kind = 'X';
    return rec;
}

// DepthNo is left at zero, so the component goes to the first depth unless the caller sets it.
// aiWidth is in millimetres: 1250 ends up as a construction length of 1.25 m.
TCompRec Component(int32_t stripe, int32_t column, int32_t level, char extKind, char fieldKind,
                   int32_t aiWidth = 0) {
    TCompRec rec{};
    rec.StripeNo = stripe;
    rec.ColumnNo = column;
    rec.LevelNo = level;
    rec.ServiceNo = 116;
    rec.FExtTyp = 3;
    rec.ExtNo = 7;
    rec.AI_Width = aiWidth;
    rec.ExtKind = extKind;
    rec.W_Kind = 'S';
    rec.FieldKind = fieldKind;
    rec.Neighbour_Kind = 'N';
    rec.LRMirror = 1;
    return rec;
}

}  // namespace

TEST_F(RiggingLinkTest, StripeRecordShapesTheGridAndKeepsWhatSurvives) {
    TStripe* stripe = doc->GetStripe(1);
    ASSERT_NE(stripe, nullptr);
    const TStripeSettings* settings = doc->GetStripeSettings(1);
    ASSERT_NE(settings, nullptr);

    const TFieldRec first = StripeRecord(1, 1, 3, 2);
    ASSERT_TRUE(PutField(&first));
    ASSERT_NE(stripe->Scaffold, nullptr);
    // This reference is read again after two more stripe records, so PutField has to reshape the
    // existing scaffold in place and not replace it.
    const TScaffold& scaffold = *stripe->Scaffold;
    ASSERT_EQ(scaffold.Depths.GetSize(), 1);
    ASSERT_EQ(scaffold.Depths[0]->Columns.GetSize(), 3);
    for (int c = 0; c < 3; ++c) {
        const TColumn* column = scaffold.Depths[0]->Columns[c];
        ASSERT_EQ(column->Levels.GetSize(), 2);
        for (int l = 0; l < 2; ++l) {
            // The record carries neither number; new levels take both from the settings of the
            // stripe.
            EXPECT_EQ(column->Levels[l]->Manufact_No, settings->Manufact_No);
            EXPECT_EQ(column->Levels[l]->System_No, settings->System_No);
        }
    }
    EXPECT_FLOAT_EQ(scaffold.X_Abs, 1.5f);
    EXPECT_FLOAT_EQ(scaffold.Y_Abs, -0.25f);
    EXPECT_FLOAT_EQ(scaffold.Z_Abs, 2.5f);
    EXPECT_FLOAT_EQ(scaffold.Y_Turn_Abs, 90.0f);

    // Column 1, level 1 is the last position that survives when the next record cuts the columns
    // from three to two, so a grid rebuilt from scratch would lose this component.
    const TCompRec comp = Component(1, 1, 1, 'R', 'H');
    ASSERT_TRUE(PutComp(&comp));
    const TFieldRec smaller = StripeRecord(1, 1, 2, 2);
    ASSERT_TRUE(PutField(&smaller));
    ASSERT_EQ(scaffold.Depths[0]->Columns.GetSize(), 2);
    EXPECT_EQ(scaffold.Depths[0]->Columns[1]->Levels[1]->Components.GetSize(), 1)
        << "a surviving level keeps its components";

    // Zero counts empty the grid but leave the scaffold itself, whose position can still be read.
    const TFieldRec none = StripeRecord(1, 0, 0, 0);
    ASSERT_TRUE(PutField(&none));
    EXPECT_EQ(scaffold.Depths.GetSize(), 0);
    EXPECT_FLOAT_EQ(scaffold.X_Abs, 1.5f);
}

TEST_F(RiggingLinkTest, ElementRecordsFillTheElementTheirIndicesName) {
    const TFieldRec shape = StripeRecord(2, 1, 2, 2);
    ASSERT_TRUE(PutField(&shape));
    TFieldRec rec{};
    rec.StripeNo = 2;
    rec.X_Pos = 0.5f;
    rec.Z_Pos = 0.3f;
    rec.Y_Turn = 12.0f;
    rec.Y_Pos = 2.0f;
    rec.Width = 0.73f;
    rec.Length = 2.57f;
    rec.Height = 2.0f;
    rec.W_Kind = 'H';
    rec.L_Kind = 'S';
    rec.H_Kind = 'N';
    rec.Level_Kind = 'Z';

    // The same record is sent three times and only its indices change. Column -1 addresses the
    // depth, level -1 with column 1 addresses that column, and column 1 with level 1 addresses the
    // level. Each target takes its own share of the fields, such as Width for the depth, Length
    // for the column and Height for the level.
    rec.ColumnNo = -1;
    ASSERT_TRUE(PutField(&rec));
    rec.ColumnNo = 1;
    rec.LevelNo = -1;
    ASSERT_TRUE(PutField(&rec));
    rec.LevelNo = 1;
    ASSERT_TRUE(PutField(&rec));

    const TScaffold& scaffold = *doc->GetStripe(2)->Scaffold;
    const TDepth& depth = *scaffold.Depths[0];
    EXPECT_FLOAT_EQ(depth.X_Rel, 0.5f);
    EXPECT_FLOAT_EQ(depth.Width, 0.73f);
    EXPECT_EQ(depth.W_Kind, 'H');
    const TColumn& column = *depth.Columns[1];
    EXPECT_FLOAT_EQ(column.Length, 2.57f);
    EXPECT_EQ(column.L_Kind, 'S');
    EXPECT_FLOAT_EQ(depth.Columns[0]->Length, 0.0f) << "other columns untouched";
    const TLevel& level = *column.Levels[1];
    EXPECT_FLOAT_EQ(level.Y_Rel, 2.0f);
    EXPECT_FLOAT_EQ(level.Height, 2.0f);
    EXPECT_EQ(level.H_Kind, 'N');
    EXPECT_EQ(level.Level_Kind, 'Z');
    // The level below in the same column shows that the height went to level 1 alone.
    EXPECT_FLOAT_EQ(column.Levels[0]->Height, 0.0f);
}

// Indices the kernel never sends after a stripe record must not reach the
// grid: each is refused with a message (the string table's texts of 211 and
// 212) and nothing changes.
TEST_F(RiggingLinkTest, IndicesOutsideTheGridAreRefused) {
    // Two columns and three levels make 0 to 1 and 0 to 2 the valid indices, so the cases below
    // use the first value past each end and -1.
    const TFieldRec shape = StripeRecord(1, 1, 2, 3);
    ASSERT_TRUE(PutField(&shape));
    struct Case {
        int32_t depth, column, level;
        const char* message;
    };
    // A wrong depth has no text of its own. It is reported as a column outside a grid with a field
    // count of 0, even for column 0, since a depth that does not exist has no columns.
    const Case cases[] = {
        {0, 2, 0, "Außerhalb des Feldrasters! StripeNo: 1, ColumnNo: 2 >= FieldCount: 2"},
        {0, 1, 3,
         "Außerhalb des Lagenrasters! StripeNo: 1, ColumnNo: 1, LevelNo: 3 >= LevelCount: 3"},
        {0, -1, 0, "Außerhalb des Feldrasters! StripeNo: 1, ColumnNo: -1 >= FieldCount: 2"},
        {0, 0, -1,
         "Außerhalb des Lagenrasters! StripeNo: 1, ColumnNo: 0, LevelNo: -1 >= LevelCount: 3"},
        {1, 0, 0, "Außerhalb des Feldrasters! StripeNo: 1, ColumnNo: 0 >= FieldCount: 0"},
        {-1, 0, 0, "Außerhalb des Feldrasters! StripeNo: 1, ColumnNo: 0 >= FieldCount: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Clearing the boxes for each case lets the size check prove that one refusal shows
        // exactly one message.
        boxes->Clear();
        TCompRec comp = Component(1, c.column, c.level, 'R', 'A', 700);
        comp.DepthNo = c.depth;
        EXPECT_FALSE(PutComp(&comp));
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_NE(Messages()[0].find(c.message), std::string::npos) << Messages()[0];
    }
    // Element records: a missing depth, column or level.
    const int32_t elements[][3] = {{1, -1, 0}, {-1, -1, 0}, {0, 2, -1}, {0, 0, 3}};
    // Column -1 addresses the depth itself, so the first two rows can fail only on depths 1 and
    // -1. The third addresses column 2 as a whole, and the last asks for level 3 where the highest
    // is 2.
    for (const auto& e : elements) {
        TFieldRec element{};
        element.StripeNo = 1;
        element.DepthNo = e[0];
        element.ColumnNo = e[1];
        element.LevelNo = e[2];
        element.Height = 9.0f;
        EXPECT_FALSE(PutField(&element)) << e[0] << " " << e[1] << " " << e[2];
    }
    const TScaffold& scaffold = *doc->GetStripe(1)->Scaffold;
    for (int c = 0; c < 2; ++c) {
        for (int l = 0; l < 3; ++l) {
            EXPECT_EQ(scaffold.Depths[0]->Columns[c]->Levels[l]->Components.GetSize(), 0);
            EXPECT_FLOAT_EQ(scaffold.Depths[0]->Columns[c]->Levels[l]->Width_A, 0.0f);
        }
    }
    // A refused component must not leave a construction behind either, so the indices have to be
    // checked before anything is registered.
    EXPECT_EQ(doc->m_Constructions.GetSize(), 0);

    // A negative count is refused before the grid is touched: both columns from the first record
    // are still there.
    const TFieldRec negative = StripeRecord(1, 1, -2, 3);
    EXPECT_FALSE(PutField(&negative));
    EXPECT_EQ(scaffold.Depths[0]->Columns.GetSize(), 2);
}

TEST_F(RiggingLinkTest, UnknownStripesAreReported) {
    const TFieldRec field = StripeRecord(99, 1, 1, 1);
    EXPECT_FALSE(PutField(&field));
    const TCompRec comp = Component(99, 0, 0, 'R', 'H');
    EXPECT_FALSE(PutComp(&comp));
    TStripeRec rec{};
    // An arbitrary preset number, so that any write to the record by the failing call would show.
    rec.Stripe_No = 4711;
    EXPECT_FALSE(GetStripe(99, &rec));
    EXPECT_EQ(rec.Stripe_No, 4711) << "the record is left untouched";
    // The string table's texts of messages 209, 210 and 213.
    const std::vector<std::string> expected = {"PutField() Anfrage für Rüstbahn 99. nicht gefunden",
                                               "PutComp()Anfrage für Rüstbahn 99. nicht gefunden",
                                               "GetStripe: kann Rüstbahn 99 nicht finden"};
    // The texts are compared by position, so each of the three calls must show one box, in the
    // order of the calls.
    ASSERT_EQ(Messages().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(Messages()[i].find(expected[i]), std::string::npos) << Messages()[i];
    }
}

TEST_F(RiggingLinkTest, ComponentsAreStoredWithTheirConstructions) {
    const TFieldRec shape = StripeRecord(1, 1, 1, 1);
    ASSERT_TRUE(PutField(&shape));
    TFieldRec column{};
    // Depth and column stay at zero from the initialisation; level -1 makes this the record of
    // column 0, which supplies the length and length kind of the constructions below.
    column.StripeNo = 1;
    column.LevelNo = -1;
    column.Length = 2.572f;
    column.L_Kind = 'S';
    ASSERT_TRUE(PutField(&column));
    TFieldRec levelRec{};
    levelRec.StripeNo = 1;
    // The sign is deliberate: the level width may be negative, while the construction key takes
    // its absolute value, 0.732.
    levelRec.Width = -0.732f;
    levelRec.Height = 2.0f;
    levelRec.H_Kind = 'N';
    ASSERT_TRUE(PutField(&levelRec));

    // Storing the same component twice adds two components to the level but only one construction,
    // which is why the next component is found at index 2.
    const TCompRec deck = Component(1, 0, 0, 'R', 'H');
    ASSERT_TRUE(PutComp(&deck));
    ASSERT_TRUE(PutComp(&deck));
    ASSERT_EQ(doc->m_Constructions.GetSize(), 1) << "same key, one construction";
    // The reference is used again after further constructions have been inserted, so it relies on
    // the stored object staying where it is while the list grows.
    const TConstruction& plain = *doc->m_Constructions.GetAt(0);
    EXPECT_FLOAT_EQ(plain.Length, 2.572f);
    EXPECT_FLOAT_EQ(plain.Width, 0.732f) << "absolute level width";
    EXPECT_EQ(plain.L_Kind, 'S');
    EXPECT_EQ(plain.Manufact_No, 1);
    EXPECT_EQ(plain.System_No, 2);

    const TLevel& level = *doc->GetStripe(1)->Scaffold->GetLevel(0, 0, 0);
    // For kind 'u' the component keeps the small letter and its measure of 1250 mm, while its
    // construction is filed under 'U' with a length of 1.25 m in place of the column's 2.572 m.
    const TCompRec special = Component(1, 0, 0, 'u', 'H', 1250);
    ASSERT_TRUE(PutComp(&special));
    const TComponent& u = *level.Components[2];
    EXPECT_EQ(u.Ext_Kind, 'u');
    EXPECT_EQ(u.Special_Measure, 1250);
    EXPECT_TRUE(u.LeftRightMirror);
    EXPECT_EQ(u.Service_No, 116);
    int pos = -1;
    // The key is derived from column, level and component, so the lookup succeeds only if PutComp
    // filed the construction under the same values.
    TConstruction key =
        MakeConstructionKey(*doc->GetStripe(1)->Scaffold->Depths[0]->Columns[0], level, u);
    const int index = doc->m_Constructions.Find(key, pos);
    ASSERT_GE(index, 0);
    const TConstruction& uc = *doc->m_Constructions.GetAt(index);
    EXPECT_EQ(uc.Ext_Kind, 'U');
    EXPECT_FLOAT_EQ(uc.Length, 1.25f);
    EXPECT_EQ(uc.L_Kind, 'S') << "the component's width kind";

    struct Console {
        char fieldKind;
        float widthA, widthI;
    };
    // The widths build up on one level, so the order matters. 700 with 'A' sets the outer width to
    // 0.7, 300 with 'I' adds the inner width 0.3 and leaves the outer one, and 999 with 'H'
    // changes neither.
    const Console consoles[] = {{'A', 0.7f, 0.0f}, {'I', 0.7f, 0.3f}, {'H', 0.7f, 0.3f}};
    const int32_t widths[] = {700, 300, 999};
    for (int i = 0; i < 3; ++i) {
        const TCompRec console = Component(1, 0, 0, 'K', consoles[i].fieldKind, widths[i]);
        ASSERT_TRUE(PutComp(&console));
        EXPECT_FLOAT_EQ(level.Width_A, consoles[i].widthA) << consoles[i].fieldKind;
        EXPECT_FLOAT_EQ(level.Width_I, consoles[i].widthI) << consoles[i].fieldKind;
    }
    // Starts from the plain construction and swaps in the console kind and 0.7 m, so a console
    // filed under the level width of 0.732 m would not be found.
    TConstruction outer = plain;
    outer.Ext_Kind = 'K';
    outer.Width = 0.7f;
    EXPECT_GE(doc->m_Constructions.Find(outer, pos), 0) << "keyed with the console width";
    // The list stays sorted.
    for (int i = 1; i < doc->m_Constructions.GetSize(); ++i) {
        // The strict comparison also rules out two neighbours with equal keys.
        EXPECT_LT(CompareConstructionKeys(*doc->m_Constructions.GetAt(i - 1),
                                          *doc->m_Constructions.GetAt(i)),
                  0);
    }
}

TEST_F(RiggingLinkTest, MeasuringPassStoresNothing) {
    const TFieldRec shape = StripeRecord(1, 1, 1, 1);
    // The grid is shaped before the flag is set, so there is something the ignored records could
    // have changed.
    ASSERT_TRUE(PutField(&shape));
    MeasuringPass = true;
    const TFieldRec other = StripeRecord(1, 2, 4, 4);
    EXPECT_TRUE(PutField(&other));
    const TCompRec comp = Component(1, 0, 0, 'R', 'A', 700);
    EXPECT_TRUE(PutComp(&comp));
    // Stripe 99 does not exist, yet the call succeeds without a message, so the flag has to be
    // tested before the stripe is looked up.
    const TFieldRec unknown = StripeRecord(99, 1, 1, 1);
    EXPECT_TRUE(PutField(&unknown));
    MeasuringPass = false;
    const TScaffold& scaffold = *doc->GetStripe(1)->Scaffold;
    EXPECT_EQ(scaffold.Depths.GetSize(), 1);
    EXPECT_EQ(scaffold.GetLevel(0, 0, 0)->Components.GetSize(), 0);
    EXPECT_FLOAT_EQ(scaffold.GetLevel(0, 0, 0)->Width_A, 0.0f);
    EXPECT_EQ(doc->m_Constructions.GetSize(), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RiggingLinkTest, GetStripeFillsTheRecordFromStripeAndSettings) {
    TStripe* stripe = doc->GetStripe(1);
    TStripeSettings* settings = doc->GetStripeSettings(1);
    ASSERT_NE(stripe, nullptr);
    ASSERT_NE(settings, nullptr);
    // Every coordinate gets a different value, so a swap of sides, axes or points shows up in the
    // comparisons below.
    stripe->RightSnapMax = {11, 12};
    stripe->LeftSnapMax = {13, 14};
    stripe->RightOverstand = 250;
    stripe->LeftOverstand = std::numeric_limits<int32_t>::min();
    // The cut points: each end's base point and end point.
    stripe->RightBasePoint = {21, 22};
    stripe->LeftBasePoint = {23, 24};
    stripe->RightEndPoint = {25, 26};
    stripe->LeftEndPoint = {27, 28};
    settings->Stripe_No = 1;
    // Without the outer console of level kind A and the main field of Z.
    for (int i = settings->LF_Kinds.GetSize() - 1; i >= 0; --i) {
        // Going from the last index down keeps the indices still to be visited valid after a
        // removal.
        const TLF_Kind* lf = settings->LF_Kinds[i];
        if (lf && ((lf->LevelKind == 'A' && lf->FieldKind == 'A') ||
                   (lf->LevelKind == 'Z' && lf->FieldKind == 'H'))) {
            settings->LF_Kinds.RemoveAt(i);
        }
    }
    TStripeRec rec{};
    // Nonzero presets tell a field that was written from one left alone: 3333 must become 0, while
    // 1111 and 2222 must stay.
    rec.Height_ZH = 1111;
    rec.Width_ZH = 2222;
    rec.Width_AA = 3333;
    ASSERT_TRUE(GetStripe(1, &rec));
    EXPECT_EQ(rec.Stripe_No, 1);
    EXPECT_EQ(rec.Wall_No, 1);
    EXPECT_EQ(rec.Manufact_No, settings->Manufact_No);
    EXPECT_EQ(rec.Wall_Distance, settings->Wall_Distance);
    EXPECT_EQ(rec.Circle_Mode, settings->Circle_Mode);
    EXPECT_EQ(rec.RightSnapMax.X, 11);
    EXPECT_EQ(rec.RightSnapMax.Y, 12);
    EXPECT_EQ(rec.LeftSnapMax.X, 13);
    EXPECT_EQ(rec.RightOverstand, 250);
    EXPECT_EQ(rec.LeftOverstand, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(rec.RightCut1.X, 21);
    EXPECT_EQ(rec.RightCut1.Y, 22);
    EXPECT_EQ(rec.LeftCut1.X, 23);
    EXPECT_EQ(rec.LeftCut1.Y, 24);
    EXPECT_EQ(rec.RightCut2.X, 25);
    EXPECT_EQ(rec.RightCut2.Y, 26);
    EXPECT_EQ(rec.LeftCut2.X, 27);
    EXPECT_EQ(rec.LeftCut2.Y, 28);
    EXPECT_EQ(rec.Width_AA, 0) << "a missing console kind is 0";
    EXPECT_EQ(rec.Height_ZH, 1111) << "a missing main-field kind keeps the kernel's value";
    EXPECT_EQ(rec.Width_ZH, 2222);
    const TLF_Kind* gh = settings->FindLFKind('G', 'H');
    ASSERT_NE(gh, nullptr);
    EXPECT_EQ(rec.Height_GH, gh->Height);
    EXPECT_EQ(rec.W_Kind_GH, gh->W_Kind);
}

// The record is packed and the kernel may hand it over at any address: the
// callback writes it field by field (the sanitizer build checks alignment).
TEST_F(RiggingLinkTest, GetStripeFillsARecordAtAnOddAddress) {
    // The aligned start makes the address one byte further certain to be odd, and the extra byte
    // keeps the shifted record inside the buffer.
    alignas(8) unsigned char buffer[sizeof(TStripeRec) + 1] = {};
    auto* rec = reinterpret_cast<TStripeRec*>(buffer + 1);
    ASSERT_TRUE(GetStripe(1, rec));
    const TLF_Kind* zh = doc->GetStripeSettings(1)->FindLFKind('Z', 'H');
    ASSERT_NE(zh, nullptr);
    // The packed member is copied into a plain integer first, because EXPECT_EQ takes its
    // arguments by reference and a reference to the member would be misaligned.
    EXPECT_EQ(int32_t{rec->Width_ZH}, zh->Width);
    EXPECT_EQ(int32_t{rec->Height_ZH}, zh->Height);
}

TEST(MetresToMm, TruncatesTowardZeroAndBoundsWhatDoesNotFit) {
    struct Case {
        double metres;
        int32_t mm;
    };
    // 1.2349 m is 1234.9 mm and becomes 1234, and -0.4 mm becomes 0. NaN gives 0, and values
    // beyond the range stop at its limits, which has to happen before the cast because converting
    // such a double to an integer is undefined in C++.
    const Case cases[] = {
        {0.365, 365},
        {-0.0004, 0},
        {1.2349, 1234},
        {-1.2349, -1234},
        {std::nan(""), 0},
        {1e12, std::numeric_limits<int32_t>::max()},
        {-1e12, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) EXPECT_EQ(MetresToMm(c.metres), c.mm) << c.metres;
}
