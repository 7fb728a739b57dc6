// Constructions and articles from the catalogue: the keys of the placed
// components, the article positions through the article relations, and
// the names, weights, times and prices of the articles.
#include <gtest/gtest.h>

#include "app/costing/catalogue_access.h"
#include "app/costing/catalogue_loading.h"
#include "costing_fixture.h"
#include "platform/catalogue/catalogue.h"

namespace costing_test {
namespace {

const TConstruction* Find(const CVELMDoc& doc, char extKind, float height = -1.0f) {
    for (const auto& c : doc.m_Constructions.Constructions()) {
        if (c && c->Ext_Kind == extKind && (height < 0.0f || c->Height == height)) return c.get();
    }
    return nullptr;
}

std::vector<std::string> Names(const TConstruction& c) {
    std::vector<std::string> names;
    for (const TArticlePosition& p : c.ArticlePosition) names.push_back(p.Name);
    return names;
}

TEST_F(CostingTest, ComponentsOfTheGridGiveOneConstructionPerKey) {
    RigByHand();
    // The rigging link entered the keys while the components came in:
    // frames of 2.00 and 1.50 m, decks on levels of 2.00 and 1.50 m, side
    // protection and anchor.
    EXPECT_EQ(doc->m_Constructions.GetSize(), 6);
    doc->m_Constructions.RemoveAll();
    EXPECT_TRUE(CollectConstructions(*doc));
    EXPECT_EQ(doc->m_Constructions.GetSize(), 6);
    EXPECT_TRUE(CollectConstructions(*doc));
    EXPECT_EQ(doc->m_Constructions.GetSize(), 6);

    // 'u' and 'U' give one key, its length the special measure.
    TLevel* level = Level(1, 0);
    for (const char kind : {'u', 'U'}) {
        auto c = std::make_unique<TComponent>('H', 'S', kind, ' ', 6, 0, 141, false);
        c->Special_Measure = 5000;
        level->Components.Add(std::move(c));
    }
    CollectConstructions(*doc);
    EXPECT_EQ(doc->m_Constructions.GetSize(), 7);
    const TConstruction* bridge = Find(*doc, 'U');
    ASSERT_NE(bridge, nullptr);
    EXPECT_FLOAT_EQ(bridge->Length, 5.0f);
    EXPECT_EQ(bridge->L_Kind, 'S');
}

TEST_F(CostingTest, ConstructionsReadTheirArticlePositionsThroughTheRelations) {
    RigByHand();
    ASSERT_TRUE(LoadConstructions(*doc, doc->m_Constructions.GetSize()));
    EXPECT_TRUE(boxes->Shown().empty());

    const TConstruction* frame = Find(*doc, 'R', 2.0f);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Names(*frame), (std::vector<std::string>{"1.2603.200", "1.2603.200", "1.RIEGEL073"}));
    EXPECT_FLOAT_EQ(frame->ArticlePosition[0].Z_Rel, 0.0f);
    EXPECT_FLOAT_EQ(frame->ArticlePosition[1].Z_Rel, 0.73f);
    // The deck group stands for steel decks (extension number 0).
    EXPECT_EQ(Names(*Find(*doc, 'B')), (std::vector<std::string>{"1.BST250", "1.BST250"}));
    // The coupler of wrench size 19; the marker is an article id too.
    EXPECT_EQ(Names(*Find(*doc, 'V')),
              (std::vector<std::string>{"1.GHA095", "1.KUN019", "1._ANKERPUNKT"}));
    for (const char* key : {"1.2603.200", "1.2603.150", "1.RIEGEL073", "1.BST250", "1.GEL250",
                            "1.BRD250", "1.GHA095", "1.KUN019", "1._ANKERPUNKT"}) {
        EXPECT_NE(doc->m_Articles.Lookup(key), nullptr) << key;
    }
    EXPECT_EQ(doc->m_Articles.Lookup("1.KUN022"), nullptr);
    // Without a context no display list was made; without the drawing hook
    // CompileConstructionLists leaves them alone too.
    EXPECT_EQ(frame->DisplayList, 0u);

    // Positions are read once: a second call adds none.
    ASSERT_TRUE(LoadConstructions(*doc, doc->m_Constructions.GetSize()));
    EXPECT_EQ(frame->ArticlePosition.GetSize(), 3);
}

TEST_F(CostingTest, WrenchRelationsNeedTheWrenchOfStripeOne) {
    struct Case {
        std::optional<int> wrench;  // none: no stripe settings 1
        const char* coupler;        // null: no coupler
    };
    const Case cases[] = {
        {19, "1.KUN019"}, {22, "1.KUN022"}, {27, nullptr}, {std::nullopt, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrench ? *c.wrench : -1);
        doc->m_Constructions.RemoveAll();
        doc->m_Articles.RemoveAll();
        auto anchor =
            std::make_unique<TConstruction>(1, 2, 6, 0, 0.0f, 0.0f, 0.0f, 'V', 'X', 'S', 'S', ' ');
        doc->m_Constructions.InsertAt(0, std::move(anchor));
        std::unique_ptr<TStripeSettings> parked;
        if (c.wrench) {
            settings->Wrench_Size = *c.wrench;
        } else {
            parked = doc->m_StripeSettings.Detach(1);
        }
        ASSERT_TRUE(LoadConstructions(*doc, 1));
        const std::vector<std::string> names = Names(*doc->m_Constructions.GetAt(0));
        if (c.coupler) {
            EXPECT_EQ(names, (std::vector<std::string>{"1.GHA095", c.coupler, "1._ANKERPUNKT"}));
        } else {
            EXPECT_EQ(names, (std::vector<std::string>{"1.GHA095", "1._ANKERPUNKT"}));
        }
        if (parked) {
            ASSERT_TRUE(doc->m_StripeSettings.Add(parked));
            settings = doc->GetStripeSettings(1);
        }
    }
}

TEST_F(CostingTest, NeighbourLettersChooseTheRecordsOfAConstruction) {
    struct Case {
        char neighbour;
        std::vector<std::string> taken;
    };
    const Case cases[] = {
        {' ', {"1.NB_b", "1.NB_n", "1.NB_p", "1.NB_x", "1.NB_blank"}},
        {'N', {"1.NB_N", "1.NB_b", "1.NB_p", "1.NB_x", "1.NB_blank"}},
        {'P', {"1.NB_P", "1.NB_b", "1.NB_n", "1.NB_x", "1.NB_blank"}},
        {'B', {"1.NB_n", "1.NB_p", "1.NB_x", "1.NB_blank"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.neighbour));
        doc->m_Constructions.RemoveAll();
        doc->m_Constructions.InsertAt(
            0, std::make_unique<TConstruction>(1, 2, 9, 0, 0.0f, 0.0f, 0.0f, 'Q', 'S', 'S', 'S',
                                               c.neighbour));
        ASSERT_TRUE(LoadConstructions(*doc, 1));
        EXPECT_EQ(Names(*doc->m_Constructions.GetAt(0)), c.taken);
    }
}

TEST_F(CostingTest, KeyTextsNameEveryPositionInTheKeyMode) {
    Catalogue().keyTexts = [] { return true; };
    doc->m_Constructions.InsertAt(0, std::make_unique<TConstruction>(
                                         1, 2, 501, 0, 0.0f, 0.73f, 2.0f, 'R', 'X', 'S', 'S', ' '));
    doc->m_Constructions.InsertAt(1, std::make_unique<TConstruction>(
                                         1, 2, 411, 0, 2.5f, 0.73f, 2.0f, 'B', 'S', 'S', 'S', ' '));
    ASSERT_TRUE(LoadConstructions(*doc, 2));
    // Length 0 leaves its place empty; blanks are removed.
    EXPECT_EQ(doc->m_Constructions.GetAt(0)->ArticlePosition[2].KeyText,
              "1_2_R_501_X_S_S__730_2000_1_RIEGEL073_3");
    EXPECT_EQ(doc->m_Constructions.GetAt(1)->ArticlePosition[1].KeyText,
              "1_2_B_411_S_S_S_2500_730_2000_1_BOD250_2");
}

TEST_F(CostingTest, ArticlesTakeNameWeightTimeAndPriceOfTheLanguageTable) {
    RigByHand();
    ASSERT_TRUE(LoadConstructions(*doc, doc->m_Constructions.GetSize()));
    doc->m_Articles.Add(std::make_unique<TArticle>(1, "PREIS"));
    doc->m_Articles.Add(std::make_unique<TArticle>(7, "UNBEKANNT"));
    ASSERT_EQ(doc->Project_Country_KZ, "DE");
    ASSERT_TRUE(LoadArticles(*doc));
    const TArticle* post = doc->m_Articles.Lookup("1.2603.200");
    EXPECT_TRUE(post->ValuesRead);
    EXPECT_EQ(post->Article_Name, "Stiel 2,00 m");
    EXPECT_DOUBLE_EQ(post->Weight, 10.5);
    EXPECT_DOUBLE_EQ(post->Time, 0.125);
    EXPECT_EQ(post->Price.Raw(), 200000);
    EXPECT_EQ(doc->m_Articles.Lookup("1.GEL250")->Article_Name, "Geländer 2,50 m");
    // 12.34567 is 12 units and 3457 ten-thousandths.
    EXPECT_EQ(doc->m_Articles.Lookup("1.PREIS")->Price.Raw(), 123457);
    // Not in the table: unread, asked again next time.
    EXPECT_FALSE(doc->m_Articles.Lookup("7.UNBEKANNT")->ValuesRead);
    EXPECT_FALSE(doc->m_Articles.Lookup("1._ANKERPUNKT")->ValuesRead);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(CostingTest, LanguageTablesAcceptOnlyTwoOrThreeLetters) {
    EXPECT_EQ(LanguageTableName("Art_", "DE"), "Art_DE");
    EXPECT_EQ(LanguageTableName("Serv_", "usa"), "Serv_usa");
    for (const char* bad : {"", "D", "DEUT", "D1", "DE;", "D E", "\xC3\x84T", "DE\"", "../"})
        EXPECT_EQ(LanguageTableName("Art_", bad), std::nullopt) << bad;

    // A language the catalogue has no table of, and one that is no language:
    // message 208, nothing read, the articles unchanged.
    doc->m_Articles.Add(std::make_unique<TArticle>(1, "2603.200"));
    for (const char* language : {"FR", "DE\" OR 1=1 --"}) {
        boxes->Clear();
        doc->Project_Country_KZ = language;
        EXPECT_FALSE(LoadArticles(*doc)) << language;
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_NE(boxes->Shown()[0].text.find(std::string("DB table - Art_") + language),
                  std::string::npos)
            << boxes->Shown()[0].text;
        EXPECT_FALSE(doc->m_Articles.Lookup("1.2603.200")->ValuesRead);
    }
    ServiceTable services;
    boxes->Clear();
    EXPECT_FALSE(LoadServiceTable(*doc, services));
    EXPECT_EQ(services.GetCount(), 1);  // only the entry for all services
    EXPECT_EQ(boxes->Shown().size(), 1u);
}

TEST_F(CostingTest, MissingCatalogueFailsTheLoadingWithItsMessage) {
    Catalogue().database = fs::current_path() / "nowhere.db";
    RigByHand();
    boxes->Clear();
    EXPECT_FALSE(g_DocumentServices.loadConstructions(*doc));
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find("Construc"), std::string::npos);
    EXPECT_TRUE(Find(*doc, 'R')->ArticlePosition.IsEmpty());
}

TEST_F(CostingTest, ServiceTableListsTheCatalogueServicesAfterTheEntryForAll) {
    ServiceTable services;
    ASSERT_TRUE(LoadServiceTable(*doc, services));
    ASSERT_EQ(services.GetCount(), 5);
    EXPECT_EQ(services.GetObject(0)->Service_No, 0);
    EXPECT_TRUE(services.GetObject(0)->Used);
    EXPECT_EQ(services.GetString(1), "Fassadengerüst W06");
    EXPECT_EQ(services.GetObject(1)->CodeText(), "qm");
    EXPECT_EQ(services.GetObject(3)->Service_No, 161);
    EXPECT_FALSE(services.GetObject(3)->Used);
    EXPECT_EQ(FindServiceEntry(services, 161), 3);
    EXPECT_EQ(FindServiceEntry(services, 999), -1);
}

// The document's part: constructions with positions and without a display
// list get one from the drawing hook; the others are left alone.
TEST_F(CostingTest, ConstructionListsAreCompiledOnlyForReadConstructions) {
    RigByHand();
    ASSERT_TRUE(LoadConstructions(*doc, doc->m_Constructions.GetSize()));
    doc->m_Constructions.InsertAt(
        0, std::make_unique<TConstruction>(9, 9, 0, 0, 0.f, 0.f, 0.f, 'Z', 'Z', 'Z', 'Z', ' '));
    doc->m_Constructions.GetAt(1)->DisplayList = 77;
    std::vector<const TConstruction*> compiled;
    uint32_t next = 100;
    g_DocumentServices.compileConstructionList = [&](CVELMDoc&, const TConstruction& c) {
        compiled.push_back(&c);
        return next++;
    };
    EXPECT_TRUE(doc->CompileConstructionLists(doc->m_Constructions.GetSize()));
    // Seven constructions: one without positions, one with a list already.
    EXPECT_EQ(compiled.size(), 5u);
    EXPECT_EQ(doc->m_Constructions.GetAt(0)->DisplayList, 0u);
    EXPECT_EQ(doc->m_Constructions.GetAt(1)->DisplayList, 77u);
    EXPECT_EQ(doc->m_Constructions.GetAt(2)->DisplayList, 100u);
    // A hook that made no list (no context current) leaves 0 for later.
    g_DocumentServices.compileConstructionList = [](CVELMDoc&, const TConstruction&) { return 0u; };
    doc->m_Constructions.GetAt(2)->DisplayList = 0;
    doc->CompileConstructionLists(doc->m_Constructions.GetSize());
    EXPECT_EQ(doc->m_Constructions.GetAt(2)->DisplayList, 0u);
}

TEST_F(CostingTest, RedrawOfTheMeasurementDisplayMarksItShown) {
    doc->m_nMeasurement = 2;
    doc->UpdateWallHeights();
    EXPECT_EQ(doc->m_nMeasurement, 1);
}

}  // namespace
}  // namespace costing_test

namespace costing_test {
namespace {

TEST_F(CostingTest, EachConstructionWeighsWhatItsArticlesWeigh) {
    RigAndLoad();
    struct Expected {
        char extKind;
        float height;
        int pieces;     // article positions that are articles of the list
        double weight;  // kg
    };
    const Expected expected[] = {
        {'R', 2.0f, 3, 2 * 10.5 + 3.5},  // two 2.00 m posts and a ledger
        {'R', 1.5f, 3, 2 * 8.0 + 3.5},   // two 1.50 m posts and a ledger
        {'B', 2.0f, 2, 2 * 18.5},        // two steel decks
        {'B', 1.5f, 2, 2 * 18.5},       {'G', 1.5f, 3, 2 * 4.5 + 6.0},  // two rails and a toe board
        {'V', 2.0f, 2, 3.0 + 1.25},  // tie and coupler; the marker weighs nothing
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(1, e.extKind) + " " + std::to_string(e.height));
        const TConstruction* c = Find(*doc, e.extKind, e.height);
        ASSERT_NE(c, nullptr);
        int pieces = 0;
        double weight = 0.0;
        for (const TArticlePosition& p : c->ArticlePosition) {
            const TArticle* a = doc->m_Articles.Lookup(p.Name);
            ASSERT_NE(a, nullptr) << p.Name;
            if (!a->ValuesRead) continue;
            ++pieces;
            weight += a->Weight;
        }
        EXPECT_EQ(pieces, e.pieces);
        EXPECT_DOUBLE_EQ(weight, e.weight);
    }
}

}  // namespace
}  // namespace costing_test
