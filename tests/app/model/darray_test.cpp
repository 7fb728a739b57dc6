#include "app/model/darray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item {
    int32_t key;
    int32_t value;
};

// A sorted array of Items keyed by a signed integer at offset 0.
t_Darray<Item, int32_t> SortedItems(uint32_t duplicateMode, std::initializer_list<int32_t> keys) {
    t_Darray<Item, int32_t> a(duplicateMode);
    a.SetKey(0, 4, 1);
    int32_t v = 0;
    for (int32_t k : keys) {
        Item* it = static_cast<Item*>(a.Add(&k, nullptr, false));
        if (it) it->value = v++;
    }
    return a;
}

std::vector<int32_t> Keys(const t_Darray<Item, int32_t>& a) {
    std::vector<int32_t> out;
    for (const Item& it : a) out.push_back(it.key);
    return out;
}

TEST(Darray, GrowthRule) {
    // Each case fills an empty array with `fill` elements in one insertion
    // (which sizes the block to exactly that), then inserts `more`.
    const struct {
        uint32_t fill, more, capacity;
    } cases[] = {
        {10, 1, 20},      // a tenth of 10 is raised to the minimum of 10
        {500, 1, 550},    // a tenth
        {2000, 1, 2100},  // a tenth, capped at 100
        {20, 150, 170},   // at least what is inserted
    };
    for (const auto& c : cases) {
        t_Darray<int> a;
        ASSERT_NE(a.InsertN(0, c.fill), nullptr);
        EXPECT_EQ(a.Capacity(), c.fill);
        ASSERT_NE(a.InsertN(a.Count(), c.more), nullptr);
        EXPECT_EQ(a.Capacity(), c.capacity) << c.fill << " + " << c.more;
        EXPECT_EQ(a.Count(), c.fill + c.more);
    }
    // Growth also happens when the insertion would just fit.
    t_Darray<int> a;
    a.InsertN(0, 1);
    EXPECT_EQ(a.Capacity(), 10u);
    a.InsertN(1, 8);
    EXPECT_EQ(a.Capacity(), 10u);
    a.InsertN(9, 1);
    EXPECT_EQ(a.Capacity(), 19u);
}

TEST(Darray, InsertRemoveAndAccess) {
    t_Darray<int> a;
    for (int v : {1, 2, 3}) a.Append(v);
    int* p = a.InsertN(3 + 5, 1);  // clamped to the count
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, a.Get(3));
    EXPECT_EQ(*p, 0);  // new elements are zero-filled
    ASSERT_TRUE(a.Insert(1, 7));
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 7, 2, 3, 0}));
    a.RemoveAt(0);
    a.RemoveAt(99);  // ignored
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{7, 2, 3, 0}));
    EXPECT_EQ(a.Get(4), nullptr);
    EXPECT_EQ(a.InsertN(0, 0), nullptr);

    t_Darray<int> raw(c_Darray::kAppendMode | c_Darray::kNoZeroFill);
    raw.Append(5);
    raw.Truncate(1);
    EXPECT_EQ(*raw.InsertN(0, 1), 5);  // the old bytes stay when zero-fill is off
}

TEST(Darray, TruncateKeepsAndFreeExtraReleasesTheBlock) {
    t_Darray<int> a;
    a.InsertN(0, 3);
    EXPECT_EQ(a.Truncate(5), 0u);
    EXPECT_EQ(a.Capacity(), 10u);
    EXPECT_NE(a.Data(), nullptr);

    t_Darray<int> b;
    ASSERT_TRUE(b.Reserve(20));
    EXPECT_EQ(b.Capacity(), 20u);
    EXPECT_EQ(b.FreeExtra(0), 0u);
    EXPECT_EQ(b.Capacity(), 0u);
    EXPECT_EQ(b.Data(), nullptr);

    t_Darray<int> c;
    c.InsertN(0, 12);
    c.Reserve(15);
    EXPECT_EQ(c.FreeExtra(4), 12u);  // only 3 free: kept
    EXPECT_EQ(c.Capacity(), 15u);
    c.FreeExtra(3);
    EXPECT_EQ(c.Capacity(), 12u);
}

TEST(Darray, MaximumBoundsIndicesAndReservations) {
    t_Darray<int> a;
    a.SetMaximum(4);
    EXPECT_NE(a.InsertN(0, 4), nullptr);
    EXPECT_EQ(a.InsertN(4, 1), nullptr);
    EXPECT_FALSE(a.Reserve(4));
    EXPECT_TRUE(a.Reserve(3));
}

TEST(Darray, CopyFrom) {
    t_Darray<int> src;
    for (int v : {10, 11, 12, 13}) src.Append(v);
    t_Darray<int> dst;
    dst.Append(1);

    EXPECT_EQ(dst.CopyFrom(src, 1, 2), c_Darray::kCopyDone);
    EXPECT_EQ(std::vector<int>(dst.begin(), dst.end()), (std::vector<int>{1, 11, 12}));
    EXPECT_EQ(dst.CopyFrom(src, 3, 100), c_Darray::kCopyDone);  // only what remains
    EXPECT_EQ(dst.Count(), 4u);
    EXPECT_EQ(dst.CopyFrom(src, 4, 1), c_Darray::kCopyFromBeyondEnd);

    t_Darray<double> other;
    other.Append(1.0);
    EXPECT_EQ(dst.CopyFrom(other, 0, 1), c_Darray::kCopySizeMismatch);
    EXPECT_EQ(dst.Count(), 4u);

    // When the room cannot be reserved nothing is copied and it says so.
    t_Darray<int> bounded;
    bounded.SetMaximum(3);
    bounded.Append(1);
    EXPECT_EQ(bounded.CopyFrom(src, 0, 4), c_Darray::kCopyNoMemory);
    EXPECT_EQ(bounded.Count(), 1u);
    EXPECT_EQ(bounded[0], 1);

    // Copying an array onto itself reads the right elements after growth.
    t_Darray<int> self;
    for (int v : {1, 2, 3}) self.Append(v);
    self.FreeExtra(0);
    EXPECT_EQ(self.CopyFrom(self, 0, 3), c_Darray::kCopyDone);
    EXPECT_EQ(std::vector<int>(self.begin(), self.end()), (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST(Darray, SetKey) {
    const struct {
        int32_t offset;
        uint32_t size;
        int32_t type;
        uint32_t keyType;
        int32_t keyOffset;
        uint32_t keySize;
    } cases[] = {
        {0, 8, -1, 0, 0, 8},  // type left alone
        {0, 0, 1, 1, 0, 4},   // int32 forces size 4
        {4, 0, 2, 2, 4, 4},   // uint32
        {8, 4, 1, 1, -1, 0},  // offset past the element: no key
        {6, 8, 6, 6, 6, 2},   // cut at the element's end
    };
    for (const auto& c : cases) {
        t_Darray<double> a(0);
        a.SetKey(c.offset, c.size, c.type);
        EXPECT_EQ(a.KeyType(), c.keyType);
        EXPECT_EQ(a.KeyOffset(), c.keyOffset);
        EXPECT_EQ(a.KeySize(), c.keySize);
    }
}

TEST(Darray, SortedFindAndAddWithoutDuplicates) {
    auto a = SortedItems(0, {3, 1, 2});
    EXPECT_EQ(Keys(a), (std::vector<int32_t>{1, 2, 3}));
    // A second 2: duplicate mode 0 refuses it.
    int32_t two = 2;
    uint32_t pos = 99;
    EXPECT_EQ(a.Add(&two, &pos, false), nullptr);
    EXPECT_EQ(pos, 1u);

    // Build 1, 2, 2, 3 by hand to search among duplicates.
    Item* extra = a.InsertN(1, 1);
    *extra = {2, 42};
    void* found = a.Find(&two, &pos, 0, 0);
    EXPECT_EQ(found, a.Get(1));
    EXPECT_EQ(pos, 1u);
    EXPECT_EQ(static_cast<Item*>(found)->value, 42);  // the leftmost 2

    // Keys outside the range: the search must end at the bounds, including
    // a probe at position 0 that finds a greater key.
    for (int32_t k : {0, -5}) {
        EXPECT_EQ(a.Find(&k, &pos, 0, 0), nullptr);
        EXPECT_EQ(pos, 0u) << k;
    }
    int32_t big = 9;
    EXPECT_EQ(a.Find(&big, &pos, 0, 0), nullptr);
    EXPECT_EQ(pos, 4u);
    int32_t zero = 0;
    ASSERT_NE(a.Add(&zero, &pos, false), nullptr);
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(Keys(a), (std::vector<int32_t>{0, 1, 2, 2, 3}));

    // A single element and a key below it.
    auto one = SortedItems(0, {5});
    int32_t four = 4;
    EXPECT_EQ(one.Find(&four, &pos, 0, 0, 0), nullptr);
    EXPECT_EQ(pos, 0u);

    EXPECT_EQ(a.Find(nullptr, &pos, 0, 0), nullptr);
    EXPECT_EQ(pos, a.Count());
}

TEST(Darray, SortedAddInsertsDuplicatesInFrontOfTheFirstMet) {
    auto a = SortedItems(0x80, {1, 2, 3});
    int32_t two = 2;
    Item* it = static_cast<Item*>(a.Add(&two, nullptr, false));
    ASSERT_NE(it, nullptr);
    it->value = 100;
    uint32_t pos = 0;
    ASSERT_NE(a.Add(&two, &pos, false), nullptr);
    EXPECT_EQ(pos, 1u);  // in front of the 2 met first by the search
    EXPECT_EQ(Keys(a), (std::vector<int32_t>{1, 2, 2, 2, 3}));
    EXPECT_EQ(a.Add(&two, &pos, true), nullptr);  // refused on request
    EXPECT_EQ(a.Count(), 5u);

    // Other non-zero modes stop at the first equal element but refuse.
    auto b = SortedItems(0x20, {1, 2, 3});
    EXPECT_EQ(b.Add(&two, &pos, false), nullptr);
}

TEST(Darray, UnsignedAndByteKeys) {
    t_Darray<uint32_t, uint32_t> u(0);
    u.SetKey(0, 4, 2);
    for (uint32_t k : {0x80000000u, 1u, 0xFFFFFFFFu}) u.Add(&k, nullptr, false);
    EXPECT_EQ(u[0], 1u);
    EXPECT_EQ(u[2], 0xFFFFFFFFu);

    t_Darray<unsigned char, unsigned char> b(0);
    b.SetKey(0, 1, 6);
    for (unsigned char k : {200, 3, 90}) b.Add(&k, nullptr, false);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[2], 200);
}

TEST(Darray, AppendModeSearchesLinearly) {
    t_Darray<Item, int32_t> a;  // append mode
    a.SetKey(4, 4, 1);          // search by value
    for (int32_t v : {7, 8, 7}) {
        Item* it = a.InsertN(a.Count(), 1);
        it->value = v;
        it->key = int32_t(a.Count());
    }
    int32_t seven = 7;
    uint32_t pos = 0;
    EXPECT_EQ(a.Find(&seven, &pos, 1, 0), a.Get(2));
    EXPECT_EQ(pos, 2u);
    int32_t nine = 9;
    EXPECT_EQ(a.Find(&nine, &pos, 0, 0), nullptr);
    EXPECT_EQ(pos, 3u);
    // Add in append mode goes to the end and copies the key in.
    Item* added = static_cast<Item*>(a.Add(&nine, &pos, false));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(added->value, 9);

    t_Darray<Item> unkeyed;
    unkeyed.Append({1, 1});
    EXPECT_EQ(unkeyed.Find(&seven, &pos, 0, 0), nullptr);
    // Adding with a key but no key offset marks the array so later adds skip
    // the copy.
    EXPECT_NE(unkeyed.Add(&seven, nullptr, false), nullptr);
    EXPECT_TRUE(unkeyed.Flags() & c_Darray::kNoKeyCopy);
}

// Key type 0 goes through the virtual comparison.
class DescendingInts : public t_Darray<int, int> {
public:
    DescendingInts() : t_Darray<int, int>(0) { SetKey(0, 4, -1); }
    int CompareKeys(const void* key, const void* element) const override {
        const int a = *static_cast<const int*>(key);
        const int b = *static_cast<const int*>(element);
        return a > b ? -1 : (a < b ? 1 : 0);
    }
};

TEST(Darray, VirtualComparison) {
    DescendingInts a;
    for (int k : {3, 9, 1, 5}) a.Add(&k, nullptr, false);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{9, 5, 3, 1}));
}

TEST(Darray, CopiesAreDeep) {
    t_Darray<int> a;
    for (int v : {1, 2, 3}) a.Append(v);
    t_Darray<int> b = a;
    b[0] = 50;
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(b.Count(), 3u);
    t_Darray<int> c;
    c = b;
    EXPECT_EQ(c[0], 50);
    t_Darray<int> d = std::move(c);
    EXPECT_EQ(d.Count(), 3u);
    EXPECT_EQ(c.Count(), 0u);
}

}  // namespace
