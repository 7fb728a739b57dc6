// The material lists and costing amounts of the sections, built from the
// grid: per construction the articles and their weights, per level the
// amounts of the main service and of the other services counted by length.
#include <gtest/gtest.h>

#include "app/costing/scaffold_lists.h"
#include "app/rigging/records/material_merge.h"
#include "platform/ui/beep_count.h"
#include "costing_fixture.h"

namespace costing_test {
namespace {

struct Expected {
    const char* key;
    int count;
    double weight;  // kg, all pieces
};

// Rows of a material list as (key, count, weight) in list order.
std::vector<std::tuple<std::string, int, double>> RowsOf(const TSection& s) {
    std::vector<std::tuple<std::string, int, double>> rows;
    const TMaterialList& list = s.MaterialList;
    for (int i = 0; i < list.GetCount(); ++i) {
        const TMaterialListObject* row = list.GetObject(i);
        rows.emplace_back(list.GetString(i), row->Amount, row->Amount * row->Article->Weight);
    }
    return rows;
}

const TCalc_Detail* Detail(const TSection& s, int service, int stripe) {
    const TCalcService* c = s.FindCalcService(service);
    if (c == nullptr) return nullptr;
    for (const auto& d : c->Details)
        if (d->Stripe_No == stripe) return d.get();
    return nullptr;
}

TEST_F(CostingTest, ConstructionsOfTheStripeMakeItsMaterialList) {
    RigAndLoad();
    // Each frame: two posts and a ledger; each deck: two steel decks; the
    // side protection: two rails and a toe board; the anchor: a wall tie
    // and the coupler of wrench 19 (its marker is no article of the list).
    const Expected expected[] = {
        {"001 2603.200", 12, 126.0},  // 2 posts x 3 levels x 2 post lines x 10.5 kg
        {"001 RIEGEL073", 8, 28.0},   // 4 levels x 2 post lines x 3.5 kg
        {"001 GHA095", 1, 3.0},      {"001 KUN019", 1, 1.25},
        {"001 2603.150", 4, 32.0},  // 2 posts x 2 post lines x 8 kg (top level)
        {"001 BST250", 8, 148.0},   // 2 decks x 4 levels x 18.5 kg
        {"001 GEL250", 2, 9.0},      {"001 BRD250", 1, 6.0},
    };
    for (const TSection* s : {&Erection(), &Dismantlement()}) {
        const auto rows = RowsOf(*s);
        ASSERT_EQ(rows.size(), std::size(expected)) << s->Section_Name;
        double total = 0.0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(std::get<0>(rows[i]), expected[i].key);
            EXPECT_EQ(std::get<1>(rows[i]), expected[i].count) << expected[i].key;
            EXPECT_DOUBLE_EQ(std::get<2>(rows[i]), expected[i].weight) << expected[i].key;
            total += std::get<2>(rows[i]);
        }
        EXPECT_DOUBLE_EQ(total, 353.25);
    }
    // By kind: the posts of levels 0-2 are 'Z' pieces, those of the top 'A'.
    const TArticle_Detail* ledger = Row(Erection(), "001 RIEGEL073")->Services[0]->Details[0];
    EXPECT_EQ(ledger->Stripe_No, 1);
    EXPECT_EQ(ledger->Amount, (std::array<int32_t, 3>{2, 6, 0}));
    // Side protection belongs to its own service.
    EXPECT_EQ(Row(Erection(), "001 GEL250")->Services[0]->Service_No, 161);
}

TEST_F(CostingTest, BayLengthsAreCountedOncePerLevelAndService) {
    RigAndLoad();
    for (const TSection* s : {&Erection(), &Dismantlement()}) {
        // Main service 116: 2500 mm on each of three 'Z' levels of standard
        // height and on the 'A' level; the decks of the same service add
        // nothing more.  Service 161 on the top level: 2500 mm once.
        const TCalc_Detail* main = Detail(*s, 116, 1);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->Amount, (std::array<int32_t, 3>{2500, 7500, 0}));
        const TCalc_Detail* guard = Detail(*s, 161, 1);
        ASSERT_NE(guard, nullptr);
        EXPECT_EQ(guard->Amount, (std::array<int32_t, 3>{2500, 0, 0}));
        EXPECT_EQ(s->CalcServices.GetSize(), 2);
    }
    // Rebuilding gives the same lists, not twice as much.
    doc->RebuildScaffoldLists();
    EXPECT_EQ(Row(Erection(), "001 2603.200")->Amount, 12);
    EXPECT_EQ(Detail(Erection(), 116, 1)->Amount[1], 7500);
}

// One bay level at a time: what a level of each kind adds.
TEST_F(CostingTest, LevelKindsAndServicesDecideWhatIsCountedByLength) {
    RigByHand();
    ASSERT_TRUE(g_DocumentServices.loadConstructions(*doc));
    struct Case {
        const char* what;
        char kind;
        float height;
        int service;                               // of the side protection on the level
        std::vector<std::pair<int, int>> amounts;  // (service, amount) on the level
    };
    const Case cases[] = {
        {"'A' level: main and other service", 'A', 2.0f, 161, {{116, 2500}, {161, 2500}}},
        {"standard 'Z' level", 'Z', 2.0f, 161, {{116, 2500}, {161, 2500}}},
        {"'Z' of other height: no main service", 'Z', 1.5f, 161, {{161, 2500}}},
        {"'Z' of other height, service in square metres", 'Z', 1.5f, 241, {}},
        {"'Z' of other height, main service", 'Z', 1.5f, 116, {}},
        {"'G' of the special height", 'G', 1.5f, 161, {{116, 2500}, {161, 2500}}},
        {"'G' of other height, unknown service", 'G', 2.0f, 999, {}},
    };
    TLevel* level = Level(1, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level->Level_Kind = c.kind;
        level->Height = c.height;
        level->Components.Clear();
        level->Components.Add(
            std::make_unique<TComponent>('H', 'S', 'G', ' ', 251, 0, c.service, false));
        level->Components.Add(
            std::make_unique<TComponent>('H', 'S', 'G', ' ', 251, 0, c.service, false));
        for (const auto& s : doc->m_Erections) s->Clear();
        for (const auto& s : doc->m_Dismantlements) s->Clear();
        // Only the top level of the bay: the others are emptied.
        for (int l = 0; l < 3; ++l) {
            Level(1, l)->Components.Clear();
            Level(1, l)->Level_Kind = 'X';
        }
        ASSERT_TRUE(g_DocumentServices.loadConstructions(*doc));  // the level's new key
        BuildSectionAmounts(*doc, 1);
        std::vector<std::pair<int, int>> got;
        for (const auto& service : Erection().CalcServices) {
            int sum = 0;
            for (const auto& d : service->Details)
                sum += d->Amount[0] + d->Amount[1] + d->Amount[2];
            got.emplace_back(service->Service_No, sum);
        }
        EXPECT_EQ(got, c.amounts);
    }
}

TEST_F(CostingTest, SpecialMeasuresFramesMarkersAndMissingSectionsInTheLists) {
    // A bridging ledger of 5 m ('u') on the bay, counted with its own length.
    RigByHand({{1, 1, 'u', 6, 141, 'S', ' ', 0, 5000}});
    // Level 2 of every column belongs to erection section 3, which the
    // project does not have yet.
    for (int c = 0; c < 3; ++c) Level(c, 2)->Erection_No = 3;
    ASSERT_TRUE(g_DocumentServices.loadConstructions(*doc));
    const int beeps = platform::MessageBeepCount();
    doc->RebuildScaffoldLists();
    // The missing section is made once, with three warnings.
    EXPECT_EQ(platform::MessageBeepCount(), beeps + 3);

    ASSERT_EQ(doc->m_Erections.GetSize(), 2);
    const TSection& third = *doc->m_Erections.GetAt(1);
    EXPECT_EQ(third.Section_No, 3);
    EXPECT_TRUE(third.IsErection);
    EXPECT_EQ(third.Assembly_persons, 2);
    EXPECT_FLOAT_EQ(third.V_average_capacity_in_t, 0.1f);
    EXPECT_EQ(third.Section_Name, "Aufbau");
    // Level 2: frames of two post lines and the deck.
    EXPECT_EQ(Row(third, "001 2603.200")->Amount, 4);
    EXPECT_EQ(Detail(third, 116, 1)->Amount[1], 2500);
    EXPECT_EQ(Row(Erection(), "001 2603.200")->Amount, 8);
    // The dismantlement section gets every level, as before.
    EXPECT_EQ(Row(Dismantlement(), "001 2603.200")->Amount, 12);

    // The bridge: its special measure, not the bay length, once.
    EXPECT_EQ(Detail(Erection(), 141, 1)->Amount[1], 5000);
    EXPECT_EQ(Row(Erection(), "001 UEB500")->Amount, 1);
    // The anchor's marker article never appears.
    EXPECT_EQ(Row(Erection(), "001 _ANKERPUNKT"), nullptr);
    // Frames stand on post lines of length 0: material but no amounts of
    // their own (the 116 amounts are those of the bay).
    EXPECT_EQ(Detail(Dismantlement(), 116, 1)->Amount, (std::array<int32_t, 3>{2500, 7500, 0}));
}

// A dismantlement section the project lacks is made without a sound.
TEST_F(CostingTest, AMissingDismantlementSectionIsMadeSilently) {
    RigByHand();
    for (int c = 0; c < 3; ++c) Level(c, 2)->Dismantlement_No = 101;
    ASSERT_TRUE(g_DocumentServices.loadConstructions(*doc));
    const int beeps = platform::MessageBeepCount();
    doc->RebuildScaffoldLists();
    EXPECT_EQ(platform::MessageBeepCount(), beeps);
    ASSERT_EQ(doc->m_Dismantlements.GetSize(), 2);
    EXPECT_EQ(doc->m_Dismantlements.GetAt(1)->Section_No, 101);
    EXPECT_FALSE(doc->m_Dismantlements.GetAt(1)->IsErection);
}

TEST_F(CostingTest, AnArticleMissingFromTheListIsSkippedNotFollowed) {
    RigByHand();
    ASSERT_TRUE(g_DocumentServices.loadConstructions(*doc));
    // A position naming an article the list does not hold (a damaged
    // project file): the position is skipped with a log line.
    for (const auto& c : doc->m_Constructions.Constructions()) {
        if (c->Ext_Kind == 'G') c->ArticlePosition[2].Name = "1.VERLOREN";
    }
    const std::string log = LogOf([&] { doc->RebuildScaffoldLists(); });
    EXPECT_EQ(Row(Erection(), "001 GEL250")->Amount, 2);
    EXPECT_EQ(Row(Erection(), "001 BRD250"), nullptr);
    EXPECT_NE(log.find("Artikel 1.VERLOREN fehlt"), std::string::npos) << log;
}

TEST_F(CostingTest, StripesWithoutSettingsOrKindsAreGuarded) {
    RigAndLoad();
    // Without the standard heights no level counts as standard: only the
    // 'A' level keeps its main amount.
    settings->LF_Kinds.Clear();
    doc->RebuildScaffoldLists();
    EXPECT_EQ(Detail(Erection(), 116, 1)->Amount, (std::array<int32_t, 3>{2500, 0, 0}));
    EXPECT_EQ(Row(Erection(), "001 2603.200")->Amount, 12);
    // Without settings the stripe adds nothing; indexes without a stripe
    // and unknown kinds are left alone.
    auto parked = doc->m_StripeSettings.Detach(1);
    doc->RebuildScaffoldLists();
    EXPECT_EQ(Erection().MaterialList.GetCount(), 0);
    BuildScffoldList(*doc, 'M', 7);
    BuildScffoldList(*doc, 'M', -1);
    BuildScffoldList(*doc, 'Q', 1);
    EXPECT_EQ(Erection().CalcServices.GetSize(), 0);
    ASSERT_TRUE(doc->m_StripeSettings.Add(parked));
}

TEST_F(CostingTest, DeltaArticlesCountOnlyWithTheOptimisationSwitch) {
    RigAndLoad();
    TArticle* post = doc->m_Articles.Lookup("1.2603.200");
    Level(0, 1)->FindOrAddDeltaArticle(post, 0)->count = -2;
    doc->ModularFrameOptimization = false;
    doc->RebuildScaffoldLists();
    EXPECT_EQ(Row(Erection(), "001 2603.200")->Amount, 12);
    doc->ModularFrameOptimization = true;
    doc->RebuildScaffoldLists();
    EXPECT_EQ(Row(Erection(), "001 2603.200")->Amount, 10);
    EXPECT_EQ(Row(Dismantlement(), "001 2603.200")->Amount, 10);
}

TEST_F(CostingTest, ARebuiltDisplayListFreesThePreviousOne) {
    RigByHand();
    std::vector<uint32_t> freed;
    uint32_t next = 40;
    g_DocumentServices.compileScaffoldList = [&](CVELMDoc&, const TScaffold&) { return next++; };
    g_DocumentServices.deleteDisplayList = [&](uint32_t list) { freed.push_back(list); };
    TScaffold& scaffold = *doc->GetStripe(1)->Scaffold;
    BuildScffoldList(*doc, 'D', 1);
    EXPECT_EQ(scaffold.DisplayList, 40u);
    BuildScffoldList(*doc, 'D', 1);
    EXPECT_EQ(scaffold.DisplayList, 41u);
    EXPECT_EQ(freed, std::vector<uint32_t>{40});
    // No list name: message 248, the scaffold is not drawn.
    g_DocumentServices.compileScaffoldList = [](CVELMDoc&, const TScaffold&) { return 0u; };
    BuildScffoldList(*doc, 'D', 1);
    EXPECT_EQ(scaffold.DisplayList, 0u);
    EXPECT_EQ(freed, (std::vector<uint32_t>{40, 41}));
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find("BuildScffoldList"), std::string::npos);
}

}  // namespace
}  // namespace costing_test
