// Analyse: stripe-relative positions become absolute ones.  Expected values
// are worked out by hand from the records below.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "rigging/storage/field_store.h"
#include "tests/rigging/storage/storage_fixture.h"

namespace {

using bravik::TFieldRecC;
using bravik::TFieldRecStorage;
using storagetest::Field;
using storagetest::Walls;

constexpr double kTol = 1e-6;

TFieldRec Stripe(int32_t no, int32_t columns, int32_t levels, float x0, float z0, float y0) {
    TFieldRec r = Field(no, 1, columns, levels);
    r.X_Pos = x0;
    r.Z_Pos = z0;
    r.Y_Pos = y0;
    return r;
}

TFieldRec Column(int32_t no, int32_t c, float x, float z, float turn, float width, float length) {
    TFieldRec r = Field(no, 0, c, -1);
    r.X_Pos = x;
    r.Z_Pos = z;
    r.Y_Turn = turn;
    r.Width = width;
    r.Length = length;
    return r;
}

TFieldRec Bay(int32_t no, int32_t c, int32_t l, float step, float height, float width = 0,
              float length = 0) {
    TFieldRec r = Field(no, 0, c, l);
    r.Y_Pos = step;
    r.Height = height;
    r.Width = width;
    r.Length = length;
    return r;
}

void ExpectPlace(TFieldRecStorage& store, int32_t c, int32_t l, double x, double z, double y,
                 double turn, double length) {
    const TFieldRecC* r = store.FindFieldRec(1, 0, c, l);
    ASSERT_NE(r, nullptr) << c << "," << l;
    EXPECT_NEAR(r->X_Pos, x, kTol) << c << "," << l;
    EXPECT_NEAR(r->Z_Pos, z, kTol) << c << "," << l;
    EXPECT_NEAR(r->Y_Pos, y, kTol) << c << "," << l;
    EXPECT_NEAR(r->Y_Turn, turn, kTol) << c << "," << l;
    EXPECT_NEAR(r->Length, length, kTol) << c << "," << l;
}

TEST(StorageAnalyse, WallDirectionAndBeginPoint) {
    struct Case {
        TRecPoint begin, end;
        double turn;
    };
    const Case cases[] = {
        {{0, 0}, {0, 5000}, 90},     {{0, 0}, {0, -5000}, 270},  {{1000, 2500}, {4000, 2500}, 0},
        {{0, 0}, {-3000, 0}, 180},   {{0, 0}, {3000, 3000}, 45}, {{0, 0}, {3000, -3000}, 315},
        {{500, 500}, {500, 500}, 0},  // no length: no NaN, along x
    };
    for (const Case& c : cases) {
        Walls walls;
        walls.Add(1, c.begin, c.end);
        TFieldRecStorage store;
        store.Add(Stripe(1, 0, 0, 7.0f, 8.0f, 9.0f));
        store.Analyse(walls.Lookup());
        const TFieldRecC& s = *store.FindFieldRec(1, 1);
        EXPECT_NEAR(s.Y_Turn, c.turn, 1e-9) << c.end.X << "," << c.end.Y;
        EXPECT_DOUBLE_EQ(s.X_Pos, c.begin.X / 1000.0);
        EXPECT_DOUBLE_EQ(s.Z_Pos, c.begin.Y / 1000.0);
        EXPECT_EQ(s.Y_Pos, 0.0);
    }
}

TEST(StorageAnalyse, StraightWall) {
    Walls walls;
    walls.Add(1, {1000, 0}, {11000, 0});
    TFieldRecStorage store;
    store.Add(Stripe(1, 3, 2, 0.5f, -0.75f, 0.5f));
    store.Add(Column(1, -1, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f));  // start record
    store.Add(Column(1, 0, 0.0f, 0.0f, 0.0f, 0.125f, 0.0f));
    store.Add(Column(1, 1, 0.25f, 0.0f, 0.0f, 0.75f, 2.5f));
    store.Add(Column(1, 2, -0.125f, 0.0f, 0.0f, 0.0625f, 0.0f));  // steps back by its width
    store.Add(Bay(1, 0, 0, 2.0f, 2.0f, 0.25f, 0.5f));
    store.Add(Bay(1, 1, 0, 2.0f, 2.0f, 0.25f, 2.5f));
    store.Add(Bay(1, 1, 1, 2.0f, 1.0f, 0.25f, 3.0f));
    store.Add(Bay(1, 2, 0, 2.0f, 2.0f, 0.5f, 0.25f));

    store.Analyse(walls.Lookup());

    const TFieldRecC& s = *store.FindFieldRec(1, 1);
    EXPECT_DOUBLE_EQ(s.X_Pos, 1.0);
    EXPECT_DOUBLE_EQ(s.Z_Pos, 0.0);
    EXPECT_DOUBLE_EQ(s.Y_Turn, 0.0);
    // Bays stand out from the post line by their width (to -z along +x);
    // y = base + step - height, steps adding up within a column.
    ExpectPlace(store, 0, 0, 0.5, -1.0, 0.5, 0, 0.5);
    ExpectPlace(store, 1, 0, 0.5, -1.0, 0.5, 0, 3.0);  // odd column: its longest bay
    ExpectPlace(store, 1, 1, 0.5, -1.0, 2.5 + 2.0 - 1.0, 0, 3.0);
    ExpectPlace(store, 2, 0, 3.0 - 0.0625, -1.25, 0.5, 0, 0.25);
    // Column and start records keep their values.
    EXPECT_FLOAT_EQ(store.FindFieldRec(1, 0, 2, -1)->X_Pos, -0.125f);
    EXPECT_FLOAT_EQ(store.FindFieldRec(1, 0, -1, -1)->X_Pos, 0.25f);
}

TEST(StorageAnalyse, StraightWallAlongY) {
    Walls walls;
    walls.Add(1, {0, 0}, {0, 5000});
    TFieldRecStorage store;
    store.Add(Stripe(1, 3, 1, 0.0f, 0.0f, 0.0f));
    store.Add(Column(1, -1, 0, 0, 0, 0, 0));
    store.Add(Column(1, 0, 0, 0, 0, 0, 1.5f));
    store.Add(Column(1, 1, 0, 0, 0, 0, 0));
    store.Add(Bay(1, 1, 0, 2.0f, 2.0f, 0.5f, 1.0f));
    store.Analyse(walls.Lookup());
    ExpectPlace(store, 1, 0, 0.5, 1.5, 0.0, 90, 1.0);
}

TEST(StorageAnalyse, ArcWall) {
    Walls walls;
    walls.Add(1, {0, 0}, {10000, 0}, TRecPoint{5000, -3000});
    TFieldRecStorage store;
    store.Add(Stripe(1, 3, 1, 1.0f, 2.0f, 0.5f));
    store.Add(Column(1, -1, 0.5f, 0.25f, 10.0f, 0, 0));  // start: offset and turn
    store.Add(Column(1, 0, 0.125f, 0.25f, 5.0f, 0, 0));
    store.Add(Column(1, 1, 2.0f, 0.5f, 350.0f, 0, 1.0f));  // the sum passes 360
    store.Add(Column(1, 2, 0, 0, 0, 0, 0));
    store.Add(Bay(1, 0, 0, 2.0f, 2.0f));
    store.Add(Bay(1, 1, 0, 2.0f, 1.5f));
    store.Add(Bay(1, 2, 0, 2.0f, 2.0f));

    store.Analyse(walls.Lookup());

    // Column 0 adds its vector before its bays, the others after them.
    const double d0 = std::hypot(0.125, 0.25);
    const double d1 = std::hypot(2.0, 0.5);
    ExpectPlace(store, 0, 0, 1.625, 2.5, 0.5, 15, d0);
    ExpectPlace(store, 1, 0, 1.625, 2.5, 1.0, 5, d1);  // longer vector than Length
    ExpectPlace(store, 2, 0, 3.625, 3.0, 0.5, 5, 0);
}

TEST(StorageAnalyse, EmptyBaysAndOddColumnsWithoutStartRecord) {
    // No start record: the positions stay as reported, the last two steps
    // still run.
    Walls walls;
    walls.Add(1, {0, 0}, {10000, 0}, TRecPoint{5000, -3000});
    TFieldRecStorage store;
    store.Add(Stripe(1, 4, 2, 0, 0, 0));
    TFieldRec b10 = Bay(1, 1, 0, 0.3f, 2.0f, 0, 2.57f);
    store.Add(b10);
    store.Add(Bay(1, 1, 1, 2.3f, 2.0f, 0, 3.07f));
    store.Add(Bay(1, 2, 0, 0.0f, 0.0f, 0, 1.0f));    // empty: takes (0.3, 2.0)
    store.Add(Bay(1, 0, 1, 0.0f, 0.0f, 0, 0.5f));    // carried from level 0's last
    store.Add(Bay(1, 3, 1, 9.0f, 1e-13f, 0, 0.0f));  // "zero" within 1e-12

    store.Analyse(walls.Lookup());

    const auto yh = [&](int c, int l) {
        const TFieldRecC* r = store.FindFieldRec(1, 0, c, l);
        return std::make_pair(r->Y_Pos, r->Height);
    };
    EXPECT_EQ(yh(2, 0), std::make_pair(double{0.3f}, 2.0));
    EXPECT_EQ(yh(0, 1), std::make_pair(double{0.3f}, 2.0));
    EXPECT_EQ(yh(3, 1), std::make_pair(double{2.3f}, 2.0));
    EXPECT_DOUBLE_EQ(store.FindFieldRec(1, 0, 1, 0)->Length, double{3.07f});
    EXPECT_DOUBLE_EQ(store.FindFieldRec(1, 0, 1, 1)->Length, double{3.07f});
    EXPECT_DOUBLE_EQ(store.FindFieldRec(1, 0, 2, 0)->Length, 1.0);  // even column keeps
    EXPECT_DOUBLE_EQ(store.FindFieldRec(1, 0, 3, 1)->Length, 0.0);  // odd, never below 0
}

TEST(StorageAnalyse, StopsAtTheFirstStripeWithoutRecordOrWall) {
    struct Case {
        std::vector<int32_t> stripes, walls;
        std::vector<bool> analysed;  // per stripe of `stripes`
    };
    const Case cases[] = {
        {{1, 3}, {1, 2, 3}, {true, false}},
        {{1, 2, 3}, {1, 3}, {true, false, false}},
        {{2}, {1, 2}, {false}},
    };
    for (const Case& c : cases) {
        Walls walls;
        for (const int32_t w : c.walls) walls.Add(w, {0, 0}, {0, 5000});
        TFieldRecStorage store;
        for (const int32_t s : c.stripes) store.Add(Stripe(s, 0, 0, 7.0f, 7.0f, 7.0f));
        store.Analyse(walls.Lookup());
        for (size_t i = 0; i < c.stripes.size(); ++i) {
            EXPECT_EQ(store.FindFieldRec(c.stripes[i], 1)->X_Pos == 0.0, c.analysed[i])
                << "stripe " << c.stripes[i];
        }
    }
}

TEST(StorageAnalyse, RunningTwiceTransformsTwice) {
    Walls walls;
    walls.Add(1, {0, 0}, {10000, 0});
    TFieldRecStorage store;
    store.Add(Stripe(1, 1, 1, 0, 0, 1.0f));
    store.Add(Column(1, -1, 0, 0, 0, 0, 0));
    store.Add(Column(1, 0, 0, 0, 0, 0, 0));
    store.Add(Bay(1, 0, 0, 2.0f, 1.5f));
    store.Analyse(walls.Lookup());
    EXPECT_DOUBLE_EQ(store.FindFieldRec(1, 0, 0, 0)->Y_Pos, 1.5);
    store.Analyse(walls.Lookup());  // the stripe's base is 0 now, the step 1.5
    EXPECT_DOUBLE_EQ(store.FindFieldRec(1, 0, 0, 0)->Y_Pos, 0.0);
}

TEST(StorageAnalyse, HugeCountsOnTheStripeRecordWalkOnlyTheRecordsPresent) {
    Walls walls;
    walls.Add(1, {0, 0}, {10000, 0});
    TFieldRecStorage store;
    store.Add(Stripe(1, INT_MAX, INT_MAX, 0, 0, 0));
    store.Add(Column(1, -1, 0, 0, 0, 0, 0));
    store.Add(Column(1, 0, 0, 0, 0, 0, 2.0f));
    store.Add(Column(1, 1, 0, 0, 0, 0, 0));
    store.Add(Bay(1, 1, 0, 2.0f, 2.0f, 0.5f, 2.57f));
    store.Analyse(walls.Lookup());  // walks the records present, not 2^31 columns
    ExpectPlace(store, 1, 0, 2.0, -0.5, 0.0, 0, double{2.57f});
}

}  // namespace

namespace {

// Analyse gathers each stripe's records once for all stripes; the result is
// the same as analysing the stripes one by one, each walking the whole
// store: records of several stripes interleaved, a stripe reported again
// with fewer columns, a second record with the same keys (the first
// counts), an arc stripe, and depth-1 and depth-2 records that are no bays.
void FillInterleaved(TFieldRecStorage& store) {
    store.Add(Stripe(1, 4, 2, 1.0f, 2.0f, 0.5f));
    store.Add(Stripe(2, 3, 2, 0.0f, 0.0f, 0.0f));
    for (int32_t s : {1, 2}) store.Add(Column(s, -1, 0.2f, 0.1f, 3.0f, 0, 0));
    for (int32_t c = 0; c < 4; ++c) {
        for (int32_t s : {2, 1}) {
            store.Add(Column(s, c, 0.5f * float(c), -0.25f, 10.0f * float(c), 0.3f * float(s),
                             1.5f + float(c)));
            for (int32_t l = 0; l < 2; ++l) {
                store.Add(
                    Bay(s, c, l, 2.0f, l == 1 && c == 2 ? 0.0f : 1.8f, 0.7f, 1.0f + float(l + c)));
            }
        }
    }
    store.Add(Stripe(2, 2, 2, 0.0f, 0.0f, 0.0f));  // again: loses column 2
    auto twin = std::make_unique<TFieldRecC>();
    twin->CopyFrom(Bay(1, 1, 1, 9.0f, 9.0f, 9.0f, 9.0f));
    store.Add(std::move(twin));
    store.Add(Field(1, 2, 0, 0));
    store.Add(Stripe(3, 2, 1, 0.0f, 0.0f, 0.0f));
    store.Add(Column(3, -1, 1.0f, 1.0f, 0, 0, 0));
    store.Add(Column(3, 0, 1.0f, 0.5f, 15.0f, 0, 2.0f));
    store.Add(Column(3, 1, 2.0f, 0.5f, 15.0f, 0, 2.0f));
    store.Add(Bay(3, 0, 0, 2.0f, 2.0f));
    store.Add(Bay(3, 1, 0, 2.0f, 2.0f));
}

TEST(StorageAnalyse, AllStripesAtOnceEqualOneByOne) {
    Walls walls;
    walls.Add(1, {1000, 2000}, {9000, 8000});
    walls.Add(2, {0, 0}, {0, -5000});
    walls.Add(3, {0, 0}, {10000, 0}, TRecPoint{5000, 0});
    TFieldRecStorage all, one, raw;
    FillInterleaved(all);
    FillInterleaved(one);
    FillInterleaved(raw);
    all.Analyse(walls.Lookup());
    int32_t analysed = 0;
    while (one.AnalyseStripe(analysed + 1, walls.Lookup())) ++analysed;
    EXPECT_EQ(analysed, 3);
    EXPECT_EQ(all.FileText(true), one.FileText(true));
    EXPECT_NE(all.FileText(true), raw.FileText(true));
}

}  // namespace
