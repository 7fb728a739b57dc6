// The store of reported field records and components: replacing records
// reported again, the surplus columns of a stripe reported again, counting
// components, lookups, and the protective service numbers.

#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <string>
#include <vector>

#include "rigging/storage/field_store.h"
#include "tests/rigging/storage/storage_fixture.h"

namespace {

using bravik::TFieldRecC;
using bravik::TFieldRecStorage;
using storagetest::Comp;
using storagetest::Field;

TEST(StorageFieldStore, LevelRecordReportedAgainKeepsItsCountAndSums) {
    TFieldRecStorage store;
    TFieldRec bay = Field(1, 0, 1, 0);
    bay.Length = 2.57f;
    store.Add(bay);
    store.PutComp(Comp(1, 0, 1, 0));
    store.PutComp(Comp(1, 0, 1, 0));
    store.GetItems(0).Weight = 12.5;
    store.GetItems(0).IsSchutz = true;

    bay.Length = 3.07f;
    bay.W_Kind = 'S';
    store.Add(bay);

    ASSERT_EQ(store.Count(), 1u);
    const TFieldRecC& r = store.GetItems(0);
    EXPECT_DOUBLE_EQ(r.Length, double{3.07f});
    EXPECT_EQ(r.W_Kind, 'S');
    EXPECT_EQ(r.CompCount, 2);
    EXPECT_DOUBLE_EQ(r.Weight, 12.5);
    EXPECT_TRUE(r.IsSchutz);
    EXPECT_EQ(store.Comps().Count(), 2u);
}

TEST(StorageFieldStore, StripeReportedAgainLosesItsSurplusColumns) {
    TFieldRecStorage store;
    store.Add(Field(1, 1, 9, 3));  // 9 columns, 3 levels
    store.Add(Field(1, 0, -1, -1));
    for (int c = 0; c < 9; ++c) {
        for (int l = -1; l < 3; ++l) store.Add(Field(1, 0, c, l));
    }
    store.Add(Field(1, 0, 2, 3));  // above the old level count: stays
    store.Add(Field(1, 0, 7, 3));  // likewise, though its column goes
    store.Add(Field(2, 0, 6, 0));  // another stripe: stays

    TFieldRec again = Field(1, 1, 5, 2);
    again.X_Pos = 4.0f;
    store.Add(again);

    for (int c = 0; c < 9; ++c) {
        for (int l = -1; l < 3; ++l) {
            EXPECT_EQ(store.FindFieldRec(1, 0, c, l) != nullptr, c < 5) << c << "," << l;
        }
    }
    EXPECT_NE(store.FindFieldRec(1, 0, -1, -1), nullptr);
    EXPECT_NE(store.FindFieldRec(1, 0, 2, 3), nullptr);
    EXPECT_NE(store.FindFieldRec(1, 0, 7, 3), nullptr);
    EXPECT_NE(store.FindFieldRec(2, 0, 6, 0), nullptr);

    const TFieldRecC* stripe = store.FindFieldRec(1, 1);
    ASSERT_NE(stripe, nullptr);
    EXPECT_EQ(stripe, &store.GetItems(0));  // refilled in place
    EXPECT_EQ(stripe->CompCount, -1);
    EXPECT_EQ(stripe->ColumnNo, 5);
    EXPECT_EQ(stripe->LevelNo, 2);
    EXPECT_DOUBLE_EQ(stripe->X_Pos, 4.0);
}

TEST(StorageFieldStore, ComponentsAreCountedOnTheRecordOfTheirKeys) {
    TFieldRecStorage store;
    store.Add(Field(1, 0, 1, 0));
    store.Add(Field(1, 0, 1, 1));
    store.PutComp(Comp(1, 0, 1, 1, 116));
    store.PutComp(Comp(1, 0, 3, 0, 5));  // no such record: stored, counted nowhere
    store.PutComp(Comp(1, 1, 1, 0, 7));  // depth differs: counted nowhere

    EXPECT_EQ(store.GetItems(0).CompCount, 0);
    EXPECT_EQ(store.GetItems(1).CompCount, 1);
    ASSERT_EQ(store.Comps().Count(), 3u);
    EXPECT_EQ(store.Comps().GetItems(1).ServiceNo, 5);
}

TEST(StorageFieldStore, ComponentCopiesEveryField) {
    TFieldRecStorage store;
    TCompRec c = Comp(3, 0, 2, 1, 116);
    c.FExtTyp = 411;
    c.ExtNo = 2;
    c.AI_Width = 732;
    c.ExtKind = 'B';
    c.W_Kind = 'S';
    c.FieldKind = 'H';
    c.Neighbour_Kind = 'N';
    c.LRMirror = 2;  // any non-zero byte is "mirrored"
    store.PutComp(c);
    const bravik::TCompRecC& k = store.Comps().GetItems(0);
    EXPECT_EQ(std::vector<int32_t>({k.StripeNo, k.DepthNo, k.ColumnNo, k.LevelNo, k.ServiceNo,
                                    k.ExtTyp, k.ExtNo, k.AI_Width}),
              std::vector<int32_t>({3, 0, 2, 1, 116, 411, 2, 732}));
    EXPECT_EQ(std::string({k.ExtKind, k.W_Kind, k.FieldKind, k.Neighbour_Kind}), "BSHN");
    EXPECT_TRUE(k.LRMirror);
}

TEST(StorageFieldStore, LookupsTakeTheFirstMatch) {
    TFieldRecStorage store;
    for (const double x : {1.0, 2.0}) {  // two records with the same keys
        auto r = std::make_unique<TFieldRecC>();
        r->StripeNo = 1;
        r->ColumnNo = 3;
        r->LevelNo = 0;
        r->X_Pos = x;
        store.Add(std::move(r));
    }
    store.Add(Field(1, 1, 3, 0));

    EXPECT_DOUBLE_EQ(store.FindFieldRec(1, 0, 3, 0)->X_Pos, 1.0);
    EXPECT_EQ(store.FindFieldRecI(1, 0, 3, 0), 0);
    EXPECT_EQ(store.FindFieldRecI(1, 0, 3, 1), -1);
    EXPECT_EQ(store.FindFieldRec(1, 3, 0), &store.GetItems(0));  // any depth
    EXPECT_EQ(store.FindFieldRec(1, 1), &store.GetItems(2));
    EXPECT_EQ(store.FindFieldRec(2, 0), nullptr);

    // Replacing the first changes which record the keys find.
    auto other = std::make_unique<TFieldRecC>();
    other->StripeNo = 9;
    store.SetItems(0, std::move(other));
    EXPECT_DOUBLE_EQ(store.FindFieldRec(1, 0, 3, 0)->X_Pos, 2.0);
    EXPECT_EQ(store.FindFieldRecI(9, 0, 0, 0), 0);

    EXPECT_THROW(store.GetItems(3), std::out_of_range);
}

// With a key held twice the store is walked; otherwise the index finds the
// block's records, which leave the store at its next use of positions.
TEST(StorageFieldStore, DeleteFieldsRemovesTheFirstRecordOfEachKeyInTheBlock) {
    using Cells = std::vector<std::pair<int32_t, int32_t>>;  // (column, level) remaining
    struct Case {
        int32_t a, b, bLevel;
        Cells leftWithTwin, leftAlone;
    };
    const Cells all = {{0, -1}, {0, 0}, {1, -1}, {1, 0}, {2, -1}, {2, 0}};
    Cells allWithTwin = all;
    allWithTwin.emplace_back(2, 0);
    const std::vector<Case> cases = {
        {2, 2, 5, allWithTwin, all},  // empty range
        {3, 1, 5, allWithTwin, all},  // b < a
        {1, 3, -1, allWithTwin, all},  // no levels
        {1, 3, 1, {{0, -1}, {0, 0}, {2, 0}}, {{0, -1}, {0, 0}}},  // the second (2,0) stays
        {0, 3, 0, {{0, 0}, {1, 0}, {2, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}},  // the pair's first goes
    };
    for (const Case& c : cases) {
        for (const bool twin : {true, false}) {
            TFieldRecStorage store;
            for (const auto& [col, lev] : all) store.Add(Field(1, 0, col, lev));
            store.Add(Field(2, 0, 0, 0));  // another stripe
            if (twin) store.Add(std::make_unique<TFieldRecC>(store.GetItems(5)));  // a second (2, 0)
            store.DeleteFields(1, 0, c.a, 0, c.b, c.bLevel);
            const Cells& expected = twin ? c.leftWithTwin : c.leftAlone;
            ASSERT_EQ(store.Count(), expected.size() + 1) << c.a << ".." << c.b << " " << twin;
            // What is left is found, in store order, and so is what comes after.
            EXPECT_EQ(store.FindFieldRec(1, 0), &store.GetItems(0));
            Cells left;
            for (size_t i = 0; i < store.Count(); ++i) {
                if (store.GetItems(i).StripeNo == 1)
                    left.emplace_back(store.GetItems(i).ColumnNo, store.GetItems(i).LevelNo);
            }
            EXPECT_EQ(left, expected) << c.a << ".." << c.b << " levels below " << c.bLevel;
            for (const auto& [col, lev] : all) {
                const bool kept = std::find(left.begin(), left.end(), std::pair{col, lev}) != left.end();
                EXPECT_EQ(store.FindFieldRec(1, 0, col, lev) != nullptr, kept) << col << "," << lev;
            }
            // The twin comes after the other stripe's record and always stays.
            EXPECT_EQ(store.FindFieldRecI(2, 0, 0, 0),
                      static_cast<int>(expected.size()) - (twin ? 1 : 0));
            store.Add(Field(1, 0, 1, -1));
            EXPECT_EQ(&store.GetItems(store.Count() - 1) == store.FindFieldRec(1, 0, 1, -1),
                      std::find(left.begin(), left.end(), std::pair{1, -1}) == left.end());
        }
    }
}

TEST(StorageFieldStore, ServiceNumbers) {
    TFieldRecStorage store;
    EXPECT_EQ(store.ServiceNoCount(), 0);
    EXPECT_EQ(store.GetService(0), -1);  // no list yet
    for (const int32_t n : {116, 117, 116}) store.AddServiceNo(n);
    EXPECT_EQ(store.ServiceNoCount(), 2);
    EXPECT_EQ(store.GetService(1), 117);
    EXPECT_THROW(store.GetService(2), std::out_of_range);
    EXPECT_THROW(store.GetService(-1), std::out_of_range);

    TFieldRecC r;
    EXPECT_FALSE(r.HasServiceNo(116));
    r.AddServiceNo(116);
    r.AddServiceNo(116);
    EXPECT_TRUE(r.HasServiceNo(116));
    EXPECT_FALSE(r.HasServiceNo(117));
    r.Length = 2.5;
    r.Height = 2.0;
    EXPECT_DOUBLE_EQ(r.Area(), 5.0);
}

TEST(StorageFieldStore, ProtectiveServiceNumbers) {
    struct Case {
        std::string text;
        std::vector<int32_t> values;
        std::string asString;
    };
    const std::vector<Case> cases = {
        {"17, 23", {17, 23}, "17,23"},
        {"", {}, ""},
        {"  5 ,\t6  ", {5, 6}, "5,6"},
        {"17 23", {-2}, "-2"},           // blanks do not split
        {"a,3", {-2, 3}, "-2,3"},        // no number
        {"7,", {7, -2}, "7,-2"},         // a trailing comma adds an empty item
        {"\"4\",5", {4, 5}, "4,5"},      // quotes group
        {"\"1,2\",3", {-2, 3}, "-2,3"},  // a quoted comma does not split
        {"99999999999,-1", {-2, -1}, "-2,-1"},
    };
    for (const Case& c : cases) {
        bravik::TIsSchutzServiceNo set;
        set.SetAsString("1,2");  // refilled, not appended to
        set.SetAsString(c.text);
        EXPECT_EQ(set.Values(), c.values) << c.text;
        EXPECT_EQ(set.AsString(), c.asString) << c.text;
    }
    bravik::TIsSchutzServiceNo set;
    set.SetAsString("17, 23");
    EXPECT_TRUE(set.IsSchutz(23));
    EXPECT_FALSE(set.IsSchutz(2));
}

TEST(StorageFieldStore, ProtectionPassesToTheStripeRecordBeforeIt) {
    TFieldRecStorage store;
    store.Add(Field(1, 0, 1, 0));  // before its stripe record: not looked at
    store.Add(Field(1, 1, 3, 1));
    store.Add(Field(2, 1, 3, 1));
    store.Add(Field(2, 0, 1, 0));
    store.Add(Field(3, 1, 3, 1));
    store.Add(Field(3, 0, 1, 0));
    store.GetItems(0).IsSchutz = true;
    store.GetItems(3).IsSchutz = true;

    store.UpdateIsSchutz();
    EXPECT_FALSE(store.FindFieldRec(1, 1)->IsSchutz);
    EXPECT_TRUE(store.FindFieldRec(2, 1)->IsSchutz);
    EXPECT_FALSE(store.FindFieldRec(3, 1)->IsSchutz);
}

TEST(StorageFieldStore, ClearingTwiceLeavesBothStoresEmpty) {
    bravik::ResultStores stores;
    stores.Fields.Add(Field(1, 0, 1, 0));
    stores.Fields.PutComp(Comp(1, 0, 1, 0));
    EXPECT_EQ(stores.Comps.Count(), 1u);  // the pair shares its component store
    stores.Clear();
    stores.Clear();
    EXPECT_EQ(stores.Fields.Count(), 0u);
    EXPECT_EQ(stores.Comps.Count(), 0u);
    stores.Fields.Add(Field(1, 0, 1, 0));  // the index starts afresh
    EXPECT_EQ(stores.Fields.FindFieldRecI(1, 0, 1, 0), 0);
}

}  // namespace
