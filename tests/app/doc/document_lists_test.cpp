/*
 * Checks two containers: an array that owns elements in slots given by their own numbers, and a
 * map that owns relations between two stripes. Add on the array takes the caller's unique_ptr by
 * reference and empties it only on success, so a refused element stays with the caller. The map
 * keeps its relations in insertion order and finds them through a normalised couple, which makes a
 * lookup independent of the order of the two numbers. Item counts its own destructions so that
 * ownership can be observed.
 */
#include "app/doc/document_lists.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace doclists {

// The optional counter goes up in the destructor, which shows when and how often the array frees
// an element. It must outlive the items that point to it.
struct Item {
    explicit Item(int n, int* deletions = nullptr) : number(n), deleted(deletions) {}
    ~Item() {
        if (deleted) ++*deleted;
    }
    int number;
    int* deleted;
};
// Add receives nothing but the item, so the slot comes from this overload.
int IdNumberOf(const Item& item) {
    return item.number;
}

// The map's Add is given no separate key: it builds the couple from these two members.
struct Relation {
    std::int32_t Prim_Stripe_No;
    std::int32_t Sec_Stripe_No;
};

using Array = t_IdArray<Item>;

// Fills slots from a pattern: a number for an element, -1 for an empty slot.
void Fill(Array& array, const std::vector<int>& pattern) {
    // The value decides the slot, not its position in the pattern, so a pattern has to list each
    // number at its own index to read correctly.
    for (int n : pattern) {
        if (n < 0) continue;
        auto item = std::make_unique<Item>(n);
        ASSERT_TRUE(array.Add(item));
    }
}

std::vector<int> Numbers(const Array& array) {
    std::vector<int> out;
    for (const Item* item : array.Elements()) out.push_back(item->number);
    return out;
}

TEST(IdArray, AddChecksTheNumberRangeAndTakenSlots) {
    Array array;
    struct Case {
        int number;
        bool added;
    };
    // 10000 is the highest number accepted. It comes first, so 0 and 7 are then added below an
    // occupied slot; the second 7 is refused because its slot is taken.
    const Case cases[] = {{10000, true}, {10001, false}, {-1, false}, {INT_MIN, false},
                          {0, true},     {7, true},      {7, false}};
    for (const auto& c : cases) {
        auto item = std::make_unique<Item>(c.number);
        EXPECT_EQ(array.Add(item), c.added) << c.number;
        EXPECT_EQ(item == nullptr, c.added) << "the caller keeps a refused item";
    }
    // The size is the highest used index plus one, whereas the count covers occupied slots only.
    EXPECT_EQ(array.GetSize(), 10001);
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(Numbers(array), (std::vector<int>{0, 7, 10000}));
    EXPECT_EQ(array.GetAt(7)->number, 7);
    EXPECT_EQ(array.GetAt(8), nullptr);
    // An index outside the array gives null, just like an empty slot, so callers need one check
    // for both.
    EXPECT_EQ(array.GetAt(-1), nullptr);
    EXPECT_EQ(array.GetAt(10001), nullptr);
}

TEST(IdArray, DeleteAllFreesEachElementOnce) {
    int deletions = 0;
    {
        Array array;
        for (int n : {5, 1, 3}) {
            auto item = std::make_unique<Item>(n, &deletions);
            ASSERT_TRUE(array.Add(item));
        }
        array.DeleteAll();
        EXPECT_EQ(deletions, 3);
        EXPECT_EQ(array.GetSize(), 0);
        EXPECT_EQ(array.GetCount(), 0);
        // The array stays usable after DeleteAll. Deleting the same number twice reports false the
        // second time and frees nothing more.
        auto again = std::make_unique<Item>(2, &deletions);
        ASSERT_TRUE(array.Add(again));
        EXPECT_TRUE(array.Delete(2));
        EXPECT_FALSE(array.Delete(2));
        EXPECT_EQ(array.GetCount(), 0);
        // Left in the array so that the end of the scope frees it: three by DeleteAll, one by
        // Delete(2) and this one make five.
        auto kept = std::make_unique<Item>(4, &deletions);
        ASSERT_TRUE(array.Add(kept));
    }
    EXPECT_EQ(deletions, 5) << "the destructor frees what is left";
}

TEST(IdArray, FirstFreeIndex) {
    struct Case {
        std::vector<int> slots;
        int start;
        int expected;
    };
    // A search that finds no gap returns the index just past the end, as 3 for slots 1 and 2. A
    // start beyond the end is itself free, and a negative start searches from 0.
    const Case cases[] = {
        {{-1, 1, 2}, 1, 3}, {{-1, 1, -1, 3}, 1, 2}, {{}, 1, 1},
        {{0, 1, 2}, 5, 5},  {{-1, 1, 2}, 0, 0},     {{0, 1, -1, 3}, -4, 2},
    };
    for (const auto& c : cases) {
        Array array;
        Fill(array, c.slots);
        EXPECT_EQ(array.FirstFreeIndex(c.start), c.expected);
    }
}

TEST(IdArray, NextAfterAndPrevBefore) {
    Array array;
    Fill(array, {-1, 1, -1, 3, 4});
    // Maps null to -99, a number that no slot can have.
    auto number = [](const Item* item) { return item ? item->number : -99; };
    struct Case {
        int n;
        int next;
        int prev;
    };
    // The number asked for need not be occupied: 0 leads to 1, and 100 leads back to 4. The
    // extreme values are there because stepping by one from them would overflow an int.
    const Case cases[] = {
        {-5, 1, -99}, {0, 1, -99},   {1, 3, -99},       {3, 4, 1},
        {4, -99, 3},  {100, -99, 4}, {INT_MAX, -99, 4}, {INT_MIN, 1, -99},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(number(array.NextAfter(c.n)), c.next) << c.n;
        EXPECT_EQ(number(array.PrevBefore(c.n)), c.prev) << c.n;
    }
    Array empty;
    EXPECT_EQ(empty.NextAfter(-1), nullptr);
    EXPECT_EQ(empty.PrevBefore(5), nullptr);
}

TEST(Couple, HashInUnsignedArithmetic) {
    struct Case {
        c_Couple key;
        std::uint32_t hash;
    };
    // The signs are dropped and the first number is shifted by five bits: 3 * 32 + 7 is 103. The
    // shift works in 32 bits, so 0x08000000 loses its only set bit and leaves just the 1.
    const Case cases[] = {
        {{3, -7}, 103},
        {{0, 0}, 0},
        {{-3, 7}, 103},
        {{INT_MIN, 0}, 0},  // |INT_MIN| << 5 wraps to 0
        {{INT_MIN, INT_MIN}, 0x80000000u},
        {{0x08000000, 1}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HashKey(c.key), c.hash) << c.key.first << "," << c.key.second;
    }
    EXPECT_EQ(c_Couple::Normalised(5, 3), c_Couple(3, 5));
    EXPECT_EQ(c_Couple::Normalised(3, 5), c_Couple(3, 5));
    // Two equal numbers become (-1, -1), so every couple of a stripe with itself shares one key.
    EXPECT_EQ(c_Couple::Normalised(4, 4), c_Couple(-1, -1));
    EXPECT_TRUE(c_Couple(3, 5).Matches(3, 5));
    // Matches compares in the given order, so a couple has to be normalised before its order stops
    // mattering.
    EXPECT_FALSE(c_Couple(3, 5).Matches(5, 3));
}

TEST(RelationsMapTest, LookupInEitherOrderAndInsertionOrder) {
    t_RelationsMap<Relation> map;
    // Add returns a plain pointer to a relation that the map keeps owning; the test uses these
    // pointers to tell relations of the same couple apart.
    Relation* r35 = map.Add(std::make_unique<Relation>(Relation{3, 5}));
    Relation* r12 = map.Add(std::make_unique<Relation>(Relation{2, 1}));
    Relation* self = map.Add(std::make_unique<Relation>(Relation{4, 4}));
    EXPECT_EQ(map.Lookup(5, 3), r35);
    EXPECT_EQ(map.Lookup(3, 5), r35);
    EXPECT_EQ(map.Lookup(1, 2), r12);
    EXPECT_EQ(map.Lookup(7, 7), self) << "any stripe with itself finds (-1, -1)";
    EXPECT_EQ(map.Lookup(3, 4), nullptr);

    // A second relation of the same couple: the map points to it, both stay.
    Relation* newer = map.Add(std::make_unique<Relation>(Relation{5, 3}));
    EXPECT_EQ(map.Lookup(3, 5), newer);
    ASSERT_EQ(map.GetSize(), 4);

    map.Remove(3, 4);  // not present: nothing changes
    EXPECT_EQ(map.GetSize(), 4);
    // Removes the newer relation, the one the couple points to. The older r35 stays in the list
    // but is no longer found by lookup, as the order check below shows.
    map.Remove(3, 5);
    EXPECT_EQ(map.Lookup(3, 5), nullptr);
    std::vector<Relation*> order;
    for (const auto& r : map) order.push_back(r.get());
    EXPECT_EQ(order, (std::vector<Relation*>{r35, r12, self}));

    map.RemoveAll();
    EXPECT_EQ(map.GetSize(), 0);
    EXPECT_EQ(map.Lookup(1, 2), nullptr);
}

}  // namespace doclists
