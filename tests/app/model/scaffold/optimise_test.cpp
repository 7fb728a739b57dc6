/*
 * Checks how a height is divided into whole pieces of the available articles. Calculate writes the
 * number of pieces into each article's count and reports through Found, KindsUsed and Height, all
 * kept on the optimiser, so a second run starts from what the first one left. SetArticles filters
 * a source list into the optimiser, FindAvailable looks for an article with unused pieces, and
 * Reset drops the result. Articles are identified by their position, so the order of the heights
 * in a case is also the order of its expected counts.
 */
#include "app/model/scaffold/optimise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

void Add(OptArticlesArray& array, const char* id, char kind, float height) {
    auto article = std::make_unique<TOptimiseArticle>(1, id);
    article->Optimization_Kind = kind;
    article->Height = height;
    array.Add(std::move(article));
}

// The articles share the id "p", so only their index tells them apart. The optimiser owns them,
// and pointers to them last as long as the returned object.
std::unique_ptr<TOptimiseHeight> WithHeights(const std::vector<float>& heights) {
    auto optimiser = std::make_unique<TOptimiseHeight>("AUSSEN");
    for (const float h : heights) Add(optimiser->Articles, "p", '+', h);
    return optimiser;
}

double PostsTotal(const TOptimiseHeight& optimiser) {
    double total = 0.0;
    for (const auto& a : optimiser.Articles) total += a->count * static_cast<double>(a->Height);
    return total;
}

struct SplitCase {
    const char* name;
    std::vector<float> heights;
    float height;
    bool found;
    // Expected KindsUsed: the number of articles with a count above zero after a split, -1 when
    // the search fails, and 0 when the height is already within the tolerance.
    int kinds;
    std::vector<int> counts;
};

// GoogleTest finds this function through the type's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class CalculateTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CalculateTest, SplitsIntoWholePieces) {
    const SplitCase& c = GetParam();
    const auto owner = WithHeights(c.heights);
    TOptimiseHeight& optimiser = *owner;
    optimiser.Calculate(c.height);
    EXPECT_EQ(optimiser.Found, c.found);
    EXPECT_EQ(optimiser.KindsUsed, c.kinds);
    // The requested height is stored unchanged even if no split is found, so an exact float
    // comparison works here.
    EXPECT_EQ(optimiser.Height, c.height);
    std::vector<int> counts;
    for (const auto& a : optimiser.Articles) counts.push_back(a->count);
    EXPECT_EQ(counts, c.counts);
    if (c.found) {
        // A split may miss the height by less than 0.1: two pieces of 2.0 for 4.05 leave 0.05. The
        // sum is checked apart from the counts, so a wrong expectation in the table shows up too.
        EXPECT_LT(std::fabs(PostsTotal(optimiser) - c.height), 0.1);
    }
}

// Trace of the 8.5 case: two pieces of 4.0 leave 0.5, which no article can fill. With the first
// kind lowered to one piece, 4.5 remains, and three pieces of 1.5 fill it exactly. The 0.05 case
// differs from the failures: Found is false there as well, but KindsUsed is 0 and not -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalculateTest,
    ::testing::Values(
        SplitCase{"first article alone", {1.0f, 0.5f}, 2.0f, true, 1, {2, 0}},
        SplitCase{"no piece fits", {1.0f}, 0.35f, false, -1, {0}},
        // Abandoned candidates (1 x 2.0 m, 2 x 1.0 m) must not stay counted:
        // the split is 5 x 0.5 m, not 3.5 m of posts.
        SplitCase{"abandoned candidates are dropped",
                  {3.0f, 2.0f, 1.0f, 0.5f},
                  2.5f,
                  true,
                  1,
                  {0, 0, 0, 5}},
        // With the default post heights: 4.0 + 3 x 1.5, not 10.5 m with a stale 2.0 m.
        SplitCase{"first kind lowered, stale candidate dropped",
                  {4.0f, 3.0f, 2.0f, 1.5f},
                  8.5f,
                  true,
                  2,
                  {1, 0, 0, 3}},
        SplitCase{"three kinds", {4.0f, 3.0f, 2.0f, 1.5f}, 9.0f, true, 3, {1, 1, 1, 0}},
        SplitCase{"four kinds", {3.0f, 2.0f, 1.0f, 0.5f}, 6.5f, true, 4, {1, 1, 1, 1}},
        // The search gives up on 3.5 m here (3.0 + 0.5 is never tried): no
        // split, and no counts left behind.
        SplitCase{"search without result", {4.0f, 3.0f, 2.0f, 1.5f}, 3.5f, false, -1, {0, 0, 0, 0}},
        SplitCase{"within the tolerance", {2.0f}, 4.05f, true, 1, {2}},
        SplitCase{"nothing to split", {2.0f}, 0.05f, false, 0, {0}},
        SplitCase{"no articles", {}, 2.0f, false, -1, {}},
        SplitCase{"negative height", {2.0f}, -1.0f, false, -1, {0}}));

// The first run leaves the counts {1, 1, 0}. If they survived, the second run for 3.0 would still
// show a piece of 2.0 and cover 5.0.
TEST(Calculate, CountsOfAnEarlierSplitAreNotCarriedOver) {
    const auto owner = WithHeights({3.0f, 2.0f, 1.0f});
    TOptimiseHeight& optimiser = *owner;
    optimiser.Calculate(5.0f);
    ASSERT_TRUE(optimiser.Found);
    EXPECT_EQ(optimiser.KindsUsed, 2);  // 3.0 + 2.0
    optimiser.Calculate(3.0f);          // without Reset in between
    EXPECT_TRUE(optimiser.Found);
    EXPECT_EQ(optimiser.KindsUsed, 1);
    EXPECT_EQ(optimiser.Articles[0]->count, 1);
    EXPECT_EQ(optimiser.Articles[1]->count, 0);
}

// Kinds '-' and ' ' are filtered out, and so is the article of height 0.1 in spite of its usable
// kind '+'. The remaining articles keep their source order. They replace the old list, start with
// count and used at zero, and the earlier result is withdrawn because it belonged to other
// articles.
TEST(SetArticles, KeepsOnlyUsableKindsAboveTheMinimumHeight) {
    OptArticlesArray source;
    Add(source, "plus", '+', 4.0f);
    Add(source, "minus", '-', 0.5f);
    Add(source, "blank", ' ', 2.5f);
    Add(source, "short", '+', 0.1f);
    Add(source, "star", '*', 2.0f);
    Add(source, "a", 'A', 1.5f);
    source[0]->count = 4;
    source[0]->used = 2;

    TOptimiseHeight optimiser;
    Add(optimiser.Articles, "old", '+', 1.0f);
    optimiser.Found = true;
    optimiser.KindsUsed = 3;
    optimiser.SetArticles(source);
    std::vector<std::string> ids;
    for (const auto& a : optimiser.Articles) ids.push_back(a->Article_ID);
    EXPECT_EQ(ids, (std::vector<std::string>{"plus", "star", "a"}));
    EXPECT_EQ(optimiser.Articles[0]->count, 0);
    EXPECT_EQ(optimiser.Articles[0]->used, 0);
    EXPECT_EQ(optimiser.Articles[0]->Height, 4.0f);
    EXPECT_EQ(optimiser.KindsUsed, -1);
    EXPECT_FALSE(optimiser.Found);
}

// An article has pieces left while count is greater than used. The scan runs from the end: index 3
// has none and index 2 is used up, so height 0, which accepts any height, gives index 1. Height
// 2.0 skips the used up index 2 and reaches index 0. Height 1.0 matches only index 3, which has no
// pieces.
TEST(FindAvailable, SearchesFromTheLastArticleWithPiecesLeft) {
    const auto owner = WithHeights({2.0f, 1.5f, 2.0f, 1.0f});
    TOptimiseHeight& optimiser = *owner;
    optimiser.Articles[0]->count = 1;
    optimiser.Articles[1]->count = 2;
    optimiser.Articles[2]->count = 1;
    optimiser.Articles[2]->used = 1;  // used up
    optimiser.Articles[3]->count = 0;
    EXPECT_EQ(optimiser.FindAvailable(0.0f), optimiser.Articles[1]);
    EXPECT_EQ(optimiser.FindAvailable(2.0f), optimiser.Articles[0]);
    EXPECT_EQ(optimiser.FindAvailable(1.0f), nullptr);
    // After Reset no article has pieces left, so even the search that accepts any height finds
    // nothing.
    optimiser.Reset();
    EXPECT_EQ(optimiser.FindAvailable(0.0f), nullptr);
    EXPECT_EQ(optimiser.Height, 0.0f);
    EXPECT_EQ(optimiser.KindsUsed, -1);
}

// The old target entry must disappear, and the copied articles keep their order, kind and height.
// The count of 3 in the source belongs to its own split and is not taken over.
TEST(OptArticles, CopyToReplacesTheTargetAndRestartsCounts) {
    OptArticlesArray source, target;
    Add(source, "a", '+', 2.0f);
    Add(source, "b", '-', 0.5f);
    source[1]->count = 3;
    Add(target, "old", '+', 1.0f);
    source.CopyTo(target);
    ASSERT_EQ(target.GetSize(), 2);
    EXPECT_EQ(target[1]->Article_ID, "b");
    EXPECT_EQ(target[1]->Optimization_Kind, '-');
    EXPECT_EQ(target[1]->Height, 0.5f);
    EXPECT_EQ(target[1]->count, 0);
    // Source and target are the same array here. Clearing the target before reading the source
    // would delete the articles about to be copied.
    source.CopyTo(source);  // onto itself: nothing lost
    EXPECT_EQ(source.GetSize(), 2);
}

}  // namespace
