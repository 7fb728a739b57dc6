/*
 * Covers sections and the lists they collect amounts in. Amounts are added one by one and grouped
 * first by article or service, then by stripe, then into three slots chosen by level kind. The
 * lists own their rows, services and details but only point to the articles, which must therefore
 * live longer. Lookups go through an index that has to stay right when the underlying arrays are
 * changed directly.
 */
#include "app/model/scaffold/section.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "app/model/scaffold/article.h"

namespace {

// Number and kind must both fit: 1 counts only for an erection, 100 only for a dismantlement. The
// rows with the same numbers and the opposite kind give false for both questions.
TEST(Section, FirstErectionAndLastDismantlementNeedTheirKind) {
    struct Row {
        bool erection;
        int number;
        bool first;
        bool last;
    };
    const Row rows[] = {
        {true, 1, true, false},    {false, 1, false, false}, {true, 100, false, false},
        {false, 100, false, true}, {true, 2, false, false},
    };
    for (const Row& row : rows) {
        TSection section("s", row.erection);
        section.Section_No = row.number;
        EXPECT_EQ(section.IsFirstErection(), row.first) << row.erection << row.number;
        EXPECT_EQ(section.IsLastDismantlement(), row.last) << row.erection << row.number;
    }
}

TEST(Section, ConstructionDefaults) {
    // Read before the section is built, so the section's own time cannot be earlier. An exact
    // comparison could fail when the second changes in between.
    const std::time_t before = std::time(nullptr);
    const TSection section("First Errection", true);
    EXPECT_EQ(section.Section_Name, "First Errection");
    EXPECT_TRUE(section.IsErection);
    EXPECT_EQ(section.Section_No, 1);
    EXPECT_EQ(section.Status, 'A');
    EXPECT_GE(section.Begin_Date, before);
    EXPECT_EQ(section.End_Date, section.Begin_Date);
    EXPECT_EQ(section.MaterialList.GetCount(), 0);
}

TEST(Section, CopySettingsLeavesNumberNameAndDates) {
    TSection source("source", false), target("target", true);
    source.Section_No = 100;
    source.Begin_Date = 1;
    source.Status = 'B';
    source.Travelling_time = 1.5f;
    source.Horizontal_time_per_t = 0.8f;
    // The eight integer settings get the distinct values 1 to 8, so two fields mixed up in the
    // copy would show.
    source.Distance_in_km = 1;
    source.Assembly_persons = 2;
    source.Carrier_persons = 3;
    source.Lift_No = 4;
    source.Lift_persons = 5;
    source.Rail_count = 6;
    source.Lift_erections = 7;
    source.Lift_dismantlements = 8;
    source.Assembly_working_days = 2.5f;
    source.V_average_capacity_in_t = 7.5f;
    source.Vehicle_loadings = 3.0f;
    target.Section_No = 3;
    // Saved before the copy. The source has 1 as its begin date, so a date copied by mistake would
    // be noticed.
    const int64_t begin = target.Begin_Date;

    target.CopySettings(source);
    EXPECT_EQ(target.Status, 'B');
    EXPECT_FALSE(target.IsErection);
    EXPECT_EQ(target.Travelling_time, 1.5f);
    EXPECT_EQ(target.Horizontal_time_per_t, 0.8f);
    // Listed in the order in which the values 1 to 8 were assigned above, which is why the loop
    // can expect i + 1.
    const int32_t ints[] = {target.Distance_in_km,  target.Assembly_persons,
                            target.Carrier_persons, target.Lift_No,
                            target.Lift_persons,    target.Rail_count,
                            target.Lift_erections,  target.Lift_dismantlements};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ints[i], i + 1);
    EXPECT_EQ(target.Assembly_working_days, 2.5f);
    EXPECT_EQ(target.V_average_capacity_in_t, 7.5f);
    EXPECT_EQ(target.Vehicle_loadings, 3.0f);
    EXPECT_EQ(target.Section_No, 3);
    EXPECT_EQ(target.Section_Name, "target");
    EXPECT_EQ(target.Begin_Date, begin);
}

// Kinds 'A' and 'X' share slot 0, 'Z' goes to slot 1 and 'G' to slot 2. For service 201 and stripe
// 1, slot 0 therefore holds 2570 + 3070 = 5640. Stripe 2 gets a detail of its own, and service 305
// an entry of its own.
TEST(Section, AddCalcAmountSumsPerServiceStripeAndKind) {
    TSection section("s", true);
    section.AddCalcAmount(2570, 201, 1, 'A');
    section.AddCalcAmount(3070, 201, 1, 'X');
    section.AddCalcAmount(1000, 201, 1, 'Z');
    section.AddCalcAmount(500, 201, 1, 'G');
    section.AddCalcAmount(700, 201, 2, 'Z');
    section.AddCalcAmount(900, 305, 1, 'A');

    ASSERT_EQ(section.CalcServices.GetSize(), 2);
    const TCalcService* main = section.CalcServices[0];
    EXPECT_EQ(main->Service_No, 201);
    EXPECT_EQ(section.FindCalcService(305), section.CalcServices[1]);
    EXPECT_EQ(section.FindCalcService(999), nullptr);
    ASSERT_EQ(main->Details.GetSize(), 2);
    EXPECT_EQ(main->Details[0]->Stripe_No, 1);
    EXPECT_EQ(main->Details[0]->Amount, (std::array<int32_t, 3>{5640, 1000, 500}));
    EXPECT_EQ(main->Details[1]->Amount, (std::array<int32_t, 3>{0, 700, 0}));
    // Adding calculated amounts leaves the costed amounts at zero.
    EXPECT_EQ(main->Details[0]->CostedAmount, (std::array<int32_t, 3>{}));

    section.ServiceSums.Add(std::make_unique<TServiceSum>());
    section.MaterialList.AddArticle(nullptr, 1, 1, 1, 'A');  // no article: nothing
    TArticle article(1, "2603.200");
    section.MaterialList.AddArticle(&article, 1, 201, 1, 'A');
    // Each of the three lists got an entry before this call, so the zero counts below show that
    // Clear emptied them.
    section.Clear();
    EXPECT_EQ(section.CalcServices.GetSize(), 0);
    EXPECT_EQ(section.ServiceSums.GetSize(), 0);
    EXPECT_EQ(section.MaterialList.GetCount(), 0);
}

// A row's key is the manufacturer number padded with zeros to three digits, a space and the
// article id. Numbers 7 and 70 with the same id thus make separate rows, and 1234 keeps its four
// digits.
TEST(MaterialList, AddArticleAggregatesRowsServicesAndDetails) {
    TArticle post(1, "2603.200"), deck(7, "3812.257"), deck70(70, "3812.257"), big(1234, "9.9");
    TSection section("s", true);
    TMaterialList& list = section.MaterialList;
    list.AddArticle(&post, 3, 201, 1, 'Z');
    list.AddArticle(&post, 4, 201, 1, 'Z');  // same article, service, stripe and kind
    list.AddArticle(&deck, 2, 201, 1, 'A');
    list.AddArticle(&post, 5, 202, 1, 'G');
    list.AddArticle(&post, 1, 201, 2, 'X');
    list.AddArticle(&post, 6, 201, 2, 'Z');
    list.AddArticle(&deck70, 1, 201, 1, 'A');
    list.AddArticle(&big, 1, 201, 1, 'A');

    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetString(0), "001 2603.200");
    EXPECT_EQ(list.GetString(1), "007 3812.257");
    EXPECT_EQ(list.GetString(2), "070 3812.257");
    EXPECT_EQ(list.GetString(3), "1234 9.9");

    const TMaterialListObject* row = list.FindObject("001 2603.200");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row, list.GetObject(0));
    EXPECT_EQ(row->Article, &post);
    // The row total runs over services, stripes and kinds: 3 + 4 + 5 + 1 + 6 = 19.
    EXPECT_EQ(row->Amount, 19);
    ASSERT_EQ(row->Services.GetSize(), 2);
    const TService* s201 = row->Services[0];
    EXPECT_EQ(s201->Service_No, 201);
    ASSERT_EQ(s201->Details.GetSize(), 2);
    EXPECT_EQ(s201->Details[0]->Stripe_No, 1);
    // The first two calls agree in service, stripe and kind, so 3 and 4 end up in one slot.
    EXPECT_EQ(s201->Details[0]->Amount, (std::array<int32_t, 3>{0, 7, 0}));
    // Stripe 2 has one piece of kind 'X' in slot 0 and six of kind 'Z' in slot 1, and Total adds
    // the slots to 7.
    EXPECT_EQ(s201->Details[1]->Amount, (std::array<int32_t, 3>{1, 6, 0}));
    EXPECT_EQ(s201->Details[1]->Total(), 7);
    EXPECT_EQ(row->Services[1]->Details[0]->Amount, (std::array<int32_t, 3>{0, 0, 5}));
    EXPECT_EQ(list.GetObject(1)->Amount, 2);
}

// The negative count reaches both the row total and the detail slot, 4 - 2 = 2 in each. The two
// figures must stay in step.
TEST(MaterialList, NegativeCountsTakePiecesAway) {
    TArticle post(1, "2603.200");
    TMaterialList list;
    list.AddArticle(&post, 4, 201, 1, 'A');
    list.AddArticle(&post, -2, 201, 1, 'A');
    EXPECT_EQ(list.GetObject(0)->Amount, 2);
    EXPECT_EQ(list.GetObject(0)->Services[0]->Details[0]->Amount[0], 2);
}

// A service holds a detail per stripe; the lookup is indexed and must
// answer as the plain search does: the first detail of the stripe, in the
// order of first addition, also after the details were changed by other
// means.
TEST(MaterialList, ServiceDetailsOnePerStripeInTheOrderOfFirstAddition) {
    TService service(201);
    TCalcService calc(201);
    for (int round = 0; round < 3; ++round) {
        // Gives the 14 stripes 40, 37 and so on down to 1. Descending numbers tell the order of
        // addition from a sorted order, and the three rounds must reuse the details, leaving 3 in
        // each.
        for (int32_t stripe = 40; stripe >= 1; stripe -= 3) {
            service.FindOrAddDetail(stripe)->Amount[0] += 1;
            calc.FindOrAddDetail(stripe)->Amount[0] += 1;
        }
    }
    ASSERT_EQ(service.Details.GetSize(), 14);
    ASSERT_EQ(calc.Details.GetSize(), 14);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(service.Details[i]->Stripe_No, 40 - 3 * i);
        EXPECT_EQ(service.Details[i]->Amount[0], 3);
        EXPECT_EQ(calc.Details[i]->Stripe_No, 40 - 3 * i);
    }
    // The costing's lookup through a const service finds without adding.
    const TCalcService& costed = calc;
    EXPECT_EQ(costed.FindDetail(37), calc.Details[1]);
    EXPECT_EQ(costed.FindDetail(38), nullptr);
    // Removing the first detail directly moves stripe 37 from position 1 to 0. An index that still
    // trusted its old position would return the detail of stripe 34.
    calc.Details.RemoveAt(0);
    EXPECT_EQ(costed.FindDetail(37), calc.Details[0]);
    EXPECT_EQ(costed.FindDetail(40), nullptr);
    EXPECT_EQ(calc.Details.GetSize(), 13);
    // Removed, appended and emptied elsewhere.
    const auto lookup = [&](int32_t stripe) {
        const TArticle_Detail* found = service.FindOrAddDetail(stripe);
        for (int i = 0; i < service.Details.GetSize(); ++i) {
            if (service.Details[i] == found) return i;
        }
        return -1;
    };
    service.Details.RemoveAt(0);
    EXPECT_EQ(lookup(37), 0);
    // Thirteen details remain at positions 0 to 12, so the new one for stripe 40 lands at 13 and
    // not in its former place.
    EXPECT_EQ(lookup(40), 13);  // appended anew
    service.Details.Add(std::make_unique<TArticle_Detail>(99));
    EXPECT_EQ(lookup(99), 14);
    // Detach empties the slot but keeps it, so the size stays 15. Stripe 34 is therefore added at
    // 15, stripe 31 stays at 2, and the lookup has to step over the null entry.
    service.Details.Detach(1);  // stripe 34: an empty slot
    EXPECT_EQ(lookup(34), 15);
    EXPECT_EQ(lookup(31), 2);
    // After Clear the index must not hand out deleted details: stripe 37 gets a new one at
    // position 0.
    service.Details.Clear();
    EXPECT_EQ(lookup(37), 0);
    EXPECT_EQ(service.Details.GetSize(), 1);
}

struct Tracked {
    // Counts living objects through a reference, so the counter must be declared before the list
    // that owns them.
    explicit Tracked(int& alive) : alive(alive) { ++alive; }
    ~Tracked() { --alive; }
    int& alive;
};

// The second "a" redirects the lookup to itself but does not replace the first, which stays
// reachable by its position.
TEST(StringList, DuplicateTextsStayBothAndTheIndexTakesTheLater) {
    int alive = 0;
    TStringList<Tracked> list;
    EXPECT_EQ(list.FindObject("a"), nullptr);
    Tracked* first = list.AddObject("a", std::make_unique<Tracked>(alive));
    list.AddObject("b", nullptr);
    Tracked* second = list.AddObject("a", std::make_unique<Tracked>(alive));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.FindObject("a"), second);
    EXPECT_EQ(list.GetObject(0), first);
    EXPECT_EQ(list.GetObject(1), nullptr);
    EXPECT_EQ(list.GetObject(-1), nullptr);
    EXPECT_EQ(list.GetObject(3), nullptr);
    EXPECT_EQ(list.GetString(3), "");
    // Two objects for three rows, as "b" was added with null. The earlier "a" is still owned
    // although FindObject no longer returns it.
    EXPECT_EQ(alive, 2);
    // Clear has to empty the lookup together with the rows, otherwise FindObject would return a
    // deleted object.
    list.Clear();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.FindObject("a"), nullptr);
}

}  // namespace
