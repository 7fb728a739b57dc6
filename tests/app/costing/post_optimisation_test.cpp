// The modular post optimisation of one post column: the 2.00 m posts of a
// run of levels replaced by longer posts, written as delta articles.
#include <gtest/gtest.h>

#include "app/costing/post_optimisation.h"
#include "costing_fixture.h"

namespace costing_test {
namespace {

// The delta articles of a level as "key side:count" texts.
std::vector<std::string> Deltas(const TLevel& level) {
    std::vector<std::string> texts;
    for (const auto& d : level.DeltaArticles) {
        if (d->count == 0) continue;
        texts.push_back(d->article->GetKey() + (d->width != 0.0f ? " inner:" : " outer:") +
                        std::to_string(d->count));
    }
    return texts;
}

TEST_F(CostingTest, PostsOfARunOfFramesAreReplacedByLongerPosts) {
    RigAndLoad();
    ASSERT_EQ(doc->GetStripeSettings(0)->OptimiseArticles.GetSize(), 7);  // the defaults
    const std::string log = LogOf([&] { OptimiseModularPosts(*doc, 1); });

    // Post line 0: levels 0-2 carry 2.00 m frames with "2603.200" posts
    // ('*'), the top level a 1.50 m frame.  The run that begins at the
    // scaffold's base is taken as not begun, so the run is levels 1 and 2
    // (4.00 m per side); the top level's frame ends it, and one 4.00 m post
    // per side ("2603.400", '+') replaces the two 2.00 m posts.  It is
    // placed on level 2, where it ends.
    for (const int column : {0, 2}) {
        SCOPED_TRACE(column);
        EXPECT_TRUE(Deltas(*Level(column, 0)).empty());
        EXPECT_EQ(Deltas(*Level(column, 1)),
                  (std::vector<std::string>{"1.2603.200 outer:-1", "1.2603.200 inner:-1"}));
        EXPECT_EQ(Deltas(*Level(column, 2)),
                  (std::vector<std::string>{"1.2603.200 outer:-1", "1.2603.400 outer:1",
                                            "1.2603.200 inner:-1", "1.2603.400 inner:1"}));
        EXPECT_TRUE(Deltas(*Level(column, 3)).empty());
        // Inner entries carry the level's width, the piece ends at the band top.
        for (const auto& d : Level(column, 2)->DeltaArticles) {
            EXPECT_FLOAT_EQ(d->width, d->width != 0.0f ? 0.73f : 0.0f);
            EXPECT_NEAR(d->value, 0.0f, 1e-6f);
        }
    }
    // The bay column is no post line and stays untouched.
    EXPECT_TRUE(Level(1, 2)->DeltaArticles.GetSize() == 0);
    // The new post was entered into the article list (values read later).
    const TArticle* longPost = doc->m_Articles.Lookup("1.2603.400");
    ASSERT_NE(longPost, nullptr);
    EXPECT_FALSE(longPost->ValuesRead);

    // Before: 12 posts of 2.00 m.  After, with the switch on: 12 - 8 = 4,
    // and 4 posts of 4.00 m (two post lines, two sides), 80 kg.
    doc->ModularFrameOptimization = true;
    doc->RebuildScaffoldLists();
    EXPECT_EQ(Row(Erection(), "001 2603.200")->Amount, 4);
    EXPECT_EQ(Row(Erection(), "001 2603.400")->Amount, 4);
    EXPECT_DOUBLE_EQ(Row(Erection(), "001 2603.400")->Article->Weight, 20.0);
    EXPECT_EQ(Row(Dismantlement(), "001 2603.400")->Amount, 4);

    // The log tells the steps.
    for (const char* line :
         {"   ModFraOpt: 1.2603.200|   optimize *  Height 2.000 =2  optimiereNurAbschluss? .*+",
          " Col[ 0 ] Len X = 0.000, ", "   Lev[ 3 ]  Level_Kind A   Height 7.500",
          "  Optimiere (0):  von[1]  Height = 2.000  bis[2]  Height = 6.000  gesamte zu "
          "optimierende Höhe = 4.000",
          ">>> Lösung AUSSEN mit 1 verschiedenen Artikeln.  Lev 1 .. 2",
          ">>> Lösung INNEN mit 1 verschiedenen Artikeln.  Lev 1 .. 2"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }

    // A second run gives the same delta articles.
    OptimiseModularPosts(*doc, 1);
    EXPECT_EQ(Deltas(*Level(0, 2)),
              (std::vector<std::string>{"1.2603.200 outer:-1", "1.2603.400 outer:1",
                                        "1.2603.200 inner:-1", "1.2603.400 inner:1"}));
}

TEST_F(CostingTest, PostLinesWithoutAnIncompleteFrameAreNotOptimised) {
    RigAndLoad();
    // Every level 2.00 m with 2.00 m frames: the runs are never closed.
    for (const int column : {0, 2}) {
        TLevel* top = Level(column, 3);
        top->Height = top->Y_Rel = 2.0f;
        top->Components.Clear();
        top->Components.Add(std::make_unique<TComponent>('H', 'S', 'R', ' ', 501, 0, 116, false));
    }
    ASSERT_TRUE(g_DocumentServices.loadConstructions(*doc));
    OptimiseModularPosts(*doc, 1);
    for (int l = 0; l < 4; ++l) {
        EXPECT_TRUE(Deltas(*Level(0, l)).empty()) << l;
        EXPECT_TRUE(Deltas(*Level(2, l)).empty()) << l;
    }
}

TEST_F(CostingTest, OptimisationNeedsStripeScaffoldAndOptimiseArticles) {
    RigAndLoad();
    OptimiseModularPosts(*doc, 5);  // no stripe
    OptimiseModularPosts(*doc, -1);
    doc->GetStripeSettings(0)->OptimiseArticles.Clear();
    OptimiseModularPosts(*doc, 1);
    EXPECT_TRUE(Deltas(*Level(0, 2)).empty());

    // A frame position whose article is not in the list: skipped, logged.
    doc->GetStripeSettings(0)->SetDefaultOptimiseArticles();
    for (const auto& c : doc->m_Constructions.Constructions())
        if (c->Ext_Kind == 'R') c->ArticlePosition[1].Name = "1.FEHLT";
    const std::string log = LogOf([&] { OptimiseModularPosts(*doc, 1); });
    EXPECT_NE(log.find("Artikel 1.FEHLT fehlt"), std::string::npos);
    // The outer posts are still optimised.
    EXPECT_EQ(Deltas(*Level(0, 2)),
              (std::vector<std::string>{"1.2603.200 outer:-1", "1.2603.400 outer:1"}));
}

}  // namespace
}  // namespace costing_test
