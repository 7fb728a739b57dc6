/*
 * Checks how stripe settings are built, searched, copied and destroyed. The two helpers fill a
 * settings object's owning lists and hand back raw pointers, so a test can compare a lookup result
 * or a copy by address as well as by content. The copy tests at the centre share one fixture,
 * which fills a source with nonzero values and captures the model log, then checks both what a
 * copy transfers and what it must leave alone. The remaining tests cover the default article list
 * and the release of owned objects.
 */
#include "app/model/scaffold/stripe_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/scaffold/article.h"
#include "app/model/scaffold/model_log.h"

namespace {

// The list takes ownership through the unique_ptr; the returned pointer only observes and is valid
// as long as the list keeps the entry. Both remaining kind letters are fixed to 'H', since no test
// here looks at them.
TLF_Kind* AddLF(TStripeSettings& s, char level, char field, int width, int height) {
    return s.LF_Kinds.Add(std::make_unique<TLF_Kind>(level, field, 'H', 'H', width, height));
}

// Derives the other three values of each measurement from its length and its position, so that a
// field mixed up in copying shows. For {3070, 2570} the entries are (3070, 5070, 101, 1) and
// (2570, 4570, 102, 2), in the order measurement, anchor grid, service number, priority.
TLengthKind* AddLengths(TStripeSettings& s, char kind, std::initializer_list<int> lengths) {
    TLengthKind* lk = s.LengthKinds.Add(std::make_unique<TLengthKind>(kind));
    int priority = 1;
    for (const int length : lengths) {
        lk->Lengths.Add(
            std::make_unique<TMeasurement>(length, 2000 + length, 100 + priority, priority));
        ++priority;
    }
    return lk;
}

// The first constructor argument feeds both the stripe and the wall number, the second only the
// layer. Using 7 and 3 instead of equal numbers tells the two apart.
TEST(StripeSettings, ConstructionGivesNumbersAndZeroEverywhereElse) {
    const TStripeSettings s(7, 3);
    EXPECT_EQ(s.Stripe_No, 7);
    EXPECT_EQ(s.Wall_No, 7);
    EXPECT_EQ(s.Layer_No, 3);
    const int32_t values[] = {s.Manufact_No,
                              s.System_No,
                              s.Wrench_Size,
                              s.Y_Abs,
                              s.Wall_Distance,
                              s.Circle_Distance,
                              s.Eaves_Distance,
                              s.Roof_Distance,
                              s.Ladder_Access_Distance,
                              s.Ladder_Access_Offset,
                              s.Angle_Mode,
                              s.Circle_Mode,
                              s.Main_Service_No,
                              s.WandLaenge,
                              s.DurchWandHoehe,
                              s.DurchWandNiveau,
                              s.MaxWandDistanz,
                              s.MaxWandHoehe,
                              s.MinWandNiveau,
                              s.LeftOverstand,
                              s.RightOverstand};
    for (const int32_t v : values) EXPECT_EQ(v, 0);
    for (const int32_t v : s.SystemValues) EXPECT_EQ(v, 0);
    EXPECT_FALSE(s.OverstandsRead);
    EXPECT_FALSE(s.LeftLocked);
    EXPECT_FALSE(s.RightLocked);
    EXPECT_TRUE(s.System_ui.empty());
    EXPECT_EQ(s.ParkedScaffold, nullptr);
}

TEST(StripeSettings, LookupsSearchFromTheLastEntry) {
    TStripeSettings s(1, 0);
    EXPECT_EQ(s.FindLFKind('Z', 'H'), nullptr);
    EXPECT_EQ(s.FindLengthKind('S'), nullptr);

    TLF_Kind* first = AddLF(s, 'Z', 'H', 730, 2000);
    AddLF(s, 'Z', 'A', 360, 2000);
    TLF_Kind* later = AddLF(s, 'Z', 'H', 1090, 2000);
    // A non-matching entry comes last, so a lookup that simply returned the final element would
    // fail. The search has to step back from index 3 to index 2, and must stop there before
    // reaching the older match at index 0.
    AddLF(s, 'G', 'H', 730, 1000);
    EXPECT_EQ(s.FindLFKind('Z', 'H'), later);
    EXPECT_NE(s.FindLFKind('Z', 'H'), first);
    EXPECT_EQ(s.FindLFKind('Z', 'A')->Width, 360);
    EXPECT_EQ(s.FindLFKind('A', 'H'), nullptr);
    EXPECT_EQ(s.FindLFKind('H', 'Z'), nullptr);  // both letters must match in their places

    AddLengths(s, 'S', {3070});
    TLengthKind* laterS = AddLengths(s, 'S', {2570});
    // Again a different kind at the end: the search for 'S' must skip this entry and stop at the
    // 2570 list, not the 3070 one.
    AddLengths(s, 'R', {1090});
    EXPECT_EQ(s.FindLengthKind('S'), laterS);
    EXPECT_EQ(s.FindLengthKind('K'), nullptr);

    EXPECT_EQ(first->FindExtension('M'), nullptr);  // no extensions
    first->Extensions.Add(std::make_unique<TExtension>('M', 1, 1, 201));
    first->Extensions.Add(std::make_unique<TExtension>('R', 2, 1, 202));
    TExtension* laterM = first->Extensions.Add(std::make_unique<TExtension>('M', 3, 2, 203));
    EXPECT_EQ(first->FindExtension('M'), laterM);
    EXPECT_EQ(first->FindExtension('m'), nullptr);
}

// The constructor takes four plain integers, so swapped arguments would still compile. This pins
// the order on which the other tests' literals depend.
TEST(StripeSettings, MeasurementTakesServiceBeforePriority) {
    const TMeasurement m(2570, 2000, 201, 3);
    EXPECT_EQ(m.Measurement, 2570);
    EXPECT_EQ(m.Anchor_Grid, 2000);
    EXPECT_EQ(m.Service_No, 201);
    EXPECT_EQ(m.Priority, 3);
}

// The target starts with one kind the source lacks and one it shares. Appending would leave four
// entries and merging by kind three; only replacement leaves two, in the source's order.
TEST(StripeSettings, CopyLengthKindsReplacesTheTargetWithDeepCopies) {
    TStripeSettings source(0, 0), target(1, 0);
    AddLengths(source, 'S', {3070, 2570});
    AddLengths(source, 'R', {1090});
    AddLengths(target, 'K', {730});
    AddLengths(target, 'S', {100});

    // The direction is easy to misread: the object called is the source, and the argument is the
    // list that gets overwritten.
    source.CopyLengthKinds(target.LengthKinds);
    ASSERT_EQ(target.LengthKinds.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        const TLengthKind* from = source.LengthKinds[i];
        const TLengthKind* to = target.LengthKinds[i];
        // Each list owns its entries, so a shared pointer would be deleted twice. The same holds
        // for the measurements one level down.
        EXPECT_NE(from, to);
        EXPECT_EQ(to->LengthKind, from->LengthKind);
        ASSERT_EQ(to->Lengths.GetSize(), from->Lengths.GetSize());
        for (int j = 0; j < from->Lengths.GetSize(); ++j) {
            EXPECT_NE(to->Lengths[j], from->Lengths[j]);
            EXPECT_EQ(to->Lengths[j]->Measurement, from->Lengths[j]->Measurement);
            EXPECT_EQ(to->Lengths[j]->Anchor_Grid, from->Lengths[j]->Anchor_Grid);
            EXPECT_EQ(to->Lengths[j]->Priority, from->Lengths[j]->Priority);
            EXPECT_EQ(to->Lengths[j]->Service_No, from->Lengths[j]->Service_No);
        }
    }
    // The copies are independent of the source.
    source.LengthKinds[0]->Lengths[0]->Measurement = 1;
    EXPECT_EQ(target.LengthKinds[0]->Lengths[0]->Measurement, 3070);

    // A copy that cleared its target first would empty the very list it is about to read, so
    // source and target being the same list needs its own handling.
    source.CopyLengthKinds(source.LengthKinds);  // onto itself: nothing lost
    EXPECT_EQ(source.LengthKinds.GetSize(), 2);
}

TEST(StripeSettings, CopyLFKindsCopiesExtensions) {
    TStripeSettings source(0, 0), target(1, 0);
    TLF_Kind* kind = AddLF(source, 'A', 'H', 730, 2000);
    kind->Extensions.Add(std::make_unique<TExtension>('M', 4, 5, 201));
    AddLF(target, 'G', 'I', 1, 1);

    source.CopyLFKinds(target.LF_Kinds);
    ASSERT_EQ(target.LF_Kinds.GetSize(), 1);
    const TLF_Kind* copy = target.LF_Kinds[0];
    EXPECT_EQ(copy->LevelKind, 'A');
    EXPECT_EQ(copy->FieldKind, 'H');
    EXPECT_EQ(copy->Width, 730);
    EXPECT_EQ(copy->Height, 2000);
    const TExtension* ext = copy->FindExtension('M');
    ASSERT_NE(ext, nullptr);
    // Extensions are owned by their kind, so the copy needs its own object here too, not just
    // equal values.
    EXPECT_NE(ext, kind->Extensions[0]);
    EXPECT_EQ(ext->Ext_Typ, 4);
    EXPECT_EQ(ext->Ext_No, 5);
    EXPECT_EQ(ext->Service_No, 201);
}

// Supplies a source whose fields differ from the zero and empty defaults, so a copied field can be
// told from an untouched one. It also fills the staircases and a wall length, which neither copy
// method may transfer. Its stripe number 5 matches none of the targets, so a copied number would
// show.
class SettingsCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture, so TearDown must put the previous one back before the
        // fixture is destroyed. Each line is stored as a string of its own because a string_view
        // does not keep its text alive.
        previous = SetModelLogSink([this](std::string_view line) { log.emplace_back(line); });
        source.Manufact_No = 1;
        source.System_No = 2;
        source.Wrench_Size = 19;
        source.System_ui = "Modul 70";
        source.SystemValues = {1, 2, 3, 4, 5, 6};
        source.Y_Abs = 100;
        source.Wall_Distance = 300;
        source.Circle_Distance = 350;
        source.Eaves_Distance = 500;
        source.Roof_Distance = 600;
        source.Ladder_Access_Distance = 20000;
        source.Ladder_Access_Offset = 1500;
        source.Angle_Mode = 500;
        source.Circle_Mode = 2;
        AddLengths(source, 'S', {3070});
        AddLF(source, 'Z', 'H', 730, 2000);
        source.Staircases.Add(std::make_unique<TStaircase>(TStaircase{4000}));
        auto article = std::make_unique<TOptimiseArticle>(1, "2603.400");
        // A nonzero count, so that the reset to 0 in the copied article can be seen.
        article->count = 3;
        source.OptimiseArticles.Add(std::move(article));
        source.WandLaenge = 10000;
    }
    void TearDown() override { SetModelLogSink(previous); }

    ModelLogSink previous;
    std::vector<std::string> log;
    TStripeSettings source{5, 0};
};

TEST_F(SettingsCopyTest, ScaffoldPartCopiesSystemLaddersAndKindsOnly) {
    TStripeSettings target(2, 1);
    target.Wall_Distance = 250;
    target.Y_Abs = 7;
    target.Angle_Mode = 1;
    target.Circle_Mode = 1;
    // This entry must disappear: the copy replaces the target's length kinds, leaving just the
    // source's 'S'.
    AddLengths(target, 'R', {1});

    target.CopyScaffoldPart(source);
    EXPECT_EQ(target.Manufact_No, 1);
    EXPECT_EQ(target.System_No, 2);
    EXPECT_EQ(target.Wrench_Size, 19);
    EXPECT_EQ(target.System_ui, "Modul 70");
    EXPECT_EQ(target.SystemValues, source.SystemValues);
    EXPECT_EQ(target.Ladder_Access_Distance, 20000);
    EXPECT_EQ(target.Ladder_Access_Offset, 1500);
    ASSERT_EQ(target.LengthKinds.GetSize(), 1);
    EXPECT_EQ(target.LengthKinds[0]->LengthKind, 'S');
    ASSERT_NE(target.FindLFKind('Z', 'H'), nullptr);
    // Left alone:
    EXPECT_EQ(target.Stripe_No, 2);
    EXPECT_EQ(target.Layer_No, 1);
    EXPECT_EQ(target.Wall_Distance, 250);
    EXPECT_EQ(target.Y_Abs, 7);
    EXPECT_EQ(target.Circle_Distance, 0);
    EXPECT_EQ(target.Eaves_Distance, 0);
    EXPECT_EQ(target.Roof_Distance, 0);
    EXPECT_EQ(target.Angle_Mode, 1);
    EXPECT_EQ(target.Circle_Mode, 1);
    EXPECT_EQ(target.Staircases.GetSize(), 0);
    EXPECT_EQ(target.OptimiseArticles.GetSize(), 0);
    EXPECT_EQ(target.WandLaenge, 0);
    // Comparing the whole vector also proves that filling the source logged nothing and that the
    // copy wrote exactly one line. The leading letter differs between the two copy methods: B
    // here, A for CopySystemSettings.
    EXPECT_EQ(log, (std::vector<std::string>{"B System_ui (Modul 70, Modul 70)"}));
}

// The two targets are constructed with different first numbers, 0 for the project and 3 for the
// stripe, and receive the same source. Their results may differ only in the optimise articles.
TEST_F(SettingsCopyTest, SystemSettingsCopyOptimiseArticlesOnlyIntoTheProjectSettings) {
    TStripeSettings project(0, 0), stripe(3, 0);
    project.System_ui = "old";
    project.CopySystemSettings(source);
    stripe.CopySystemSettings(source);
    for (const TStripeSettings* s : {&project, &stripe}) {
        EXPECT_EQ(s->System_ui, "Modul 70");
        EXPECT_EQ(s->Y_Abs, 100);
        EXPECT_EQ(s->Wall_Distance, 300);
        EXPECT_EQ(s->Circle_Distance, 350);
        EXPECT_EQ(s->Eaves_Distance, 500);
        EXPECT_EQ(s->Roof_Distance, 600);
        EXPECT_EQ(s->Angle_Mode, 500);
        EXPECT_EQ(s->Circle_Mode, 2);
        EXPECT_EQ(s->SystemValues, source.SystemValues);
        EXPECT_EQ(s->LengthKinds.GetSize(), 1);
        EXPECT_EQ(s->LF_Kinds.GetSize(), 1);
        EXPECT_EQ(s->Staircases.GetSize(), 0);
        EXPECT_EQ(s->WandLaenge, 0);
    }
    EXPECT_EQ(stripe.Stripe_No, 3);
    EXPECT_EQ(stripe.OptimiseArticles.GetSize(), 0);
    ASSERT_EQ(project.OptimiseArticles.GetSize(), 1);
    EXPECT_EQ(project.OptimiseArticles[0]->Article_ID, "2603.400");
    EXPECT_EQ(project.OptimiseArticles[0]->count, 0);  // counts start again
    ASSERT_EQ(log.size(), 2u);
    // The project held "old" before the call, yet neither logged value shows it.
    EXPECT_EQ(log[0], "A System_ui (Modul 70, Modul 70)");
}

// Article lookup returns the first match, the opposite of the kind lookups, which return the last.
TEST(StripeSettings, OptimiseArticleLookupAndDefaults) {
    TStripeSettings s(0, 0);
    s.SetDefaultOptimiseArticles();
    ASSERT_EQ(s.OptimiseArticles.GetSize(), 7);
    EXPECT_EQ(s.OptimiseArticles[0]->Article_ID, "2603.400");
    EXPECT_EQ(s.OptimiseArticles[3]->Optimization_Kind, '*');
    EXPECT_EQ(s.OptimiseArticles[6]->Article_ID, "2604.050");
    EXPECT_EQ(s.OptimiseArticles[6]->Height, 0.5f);

    // Creates a duplicate at index 7 of an article the defaults already hold at index 3.
    s.OptimiseArticles.Add(std::make_unique<TOptimiseArticle>(1, "2603.200"));
    const TArticle post(1, "2603.200");
    EXPECT_EQ(s.FindOptimiseArticle(post), s.OptimiseArticles[3]);  // the first one
    EXPECT_EQ(s.FindOptimiseArticle(TArticle(2, "2603.200")), nullptr);
    // The identifier must match in full; a leading part of it is not enough.
    EXPECT_EQ(s.FindOptimiseArticle(TArticle(1, "2603.20")), nullptr);

    // A second filling would make 15 entries; the count stays at the seven defaults plus the one
    // added above.
    s.SetDefaultOptimiseArticles();  // a list with articles stays as it is
    EXPECT_EQ(s.OptimiseArticles.GetSize(), 8);
}

TEST(StripeSettings, DeletingSettingsDeletesEverythingTheyOwn) {
    // Run under the leak checker: the parked scaffold, kinds and articles go too.
    auto s = std::make_unique<TStripeSettings>(1, 0);
    s->ParkedScaffold = std::make_unique<TScaffold>();
    s->ParkedScaffold->Resize(2, 3, 4);
    // Hangs an extension on the kind, so that deletion has to pass through two levels of
    // ownership.
    AddLF(*s, 'Z', 'H', 730, 2000)->Extensions.Add(std::make_unique<TExtension>('M', 1, 1, 1));
    AddLengths(*s, 'S', {3070, 2570});
    s->SetDefaultOptimiseArticles();
    s->Staircases.Add(std::make_unique<TStaircase>());
    // Destroys the settings inside the test body. No expectation follows, because a double delete
    // or a leak shows up in the memory checker rather than in a value.
    s.reset();
    SUCCEED();
}

}  // namespace
