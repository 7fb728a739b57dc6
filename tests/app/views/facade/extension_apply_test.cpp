// Extensions put on one field of the rigged house's south wall through the
// extensions panel: a new main-field width with and without the extension
// at that width, access decks and decks replacing each other, outer
// consoles of both width kinds, a level of the special height changing its
// width kind, the mirror of a field, a bridging ledger, and kinds that do
// not fit the field.  Each case checks the level's sizes and kinds, its
// components with their service numbers, what the material list and the
// costing count, and that one undo gives the grid back.
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "app/costing/catalogue_access.h"
#include "app/costing/costing_services.h"
#include "app/model/scaffold/section.h"
#include "app/model/scaffold/stripe_settings.h"
#include "tests/app/views/facade/facade_editor_fixture.h"

namespace {

// A level's width kind, height kind, width, height and outer console width,
// then its components: kind, type/number, service number, field kind, 'm'
// when mirrored, '@' and the special measure.
std::string LevelText(const TLevel& l) {
    char head[96];
    std::snprintf(head, sizeof head, "%c%c %.3f %.3f A%.3f |", l.W_Kind, l.H_Kind, l.Width,
                  l.Height, l.Width_A);
    std::string out = head;
    for (const auto& p : l.Components) {
        out += std::string(" ") + p->Ext_Kind + std::to_string(p->Ext_Typ) + "/" +
               std::to_string(p->Ext_No) + "s" + std::to_string(p->Service_No) + p->Field_Kind +
               (p->LeftRightMirror ? "m" : "");
        if (p->Special_Measure != 0) out += "@" + std::to_string(p->Special_Measure);
    }
    return out;
}

// The whole grid of the shown stripe, level by level.
std::string GridText(const TScaffold& grid) {
    std::string out;
    for (const auto& d : grid.Depths)
        for (const auto& c : d->Columns)
            for (const auto& l : c->Levels) out += LevelText(*l) + "\n";
    return out;
}

}  // namespace

class ExtensionApplyTest : public FacadeEditorTest {
protected:
    void SetUp() override {
        FacadeEditorTest::SetUp();
        InstallCostingServices(g_DocumentServices);
        Catalogue().database = std::filesystem::path(SHIPPED_CATALOGUE_DIR) / "catalogue.db";
        Rig();
        doc->SaveUndoState("Rüstung");  // as the rigging command does
        OpenEditor(1);
        ASSERT_TRUE(Send(c_SideView::kCmdManual));
        bar = frame->Extensions();
    }

    TLevel& Select(int column, int level) {
        Click(CellAt(column, level));
        TLevel& l = *side->CurrentScaffold()->GetLevel(0, column, level);
        EXPECT_TRUE(l.sel);
        return l;
    }
    void ChoosePart(int part) {
        const int ids[] = {c_ExtentionsBar::kInner, c_ExtentionsBar::kMain,
                           c_ExtentionsBar::kOuter};
        bar->GetDlgItem(ids[part])->UserClick();
        ASSERT_EQ(bar->m_fieldPart, part);
    }
    void ChooseKind(char kind) {
        platform::Control& kinds = *bar->GetDlgItem(c_ExtentionsBar::kKinds);
        const std::string letter = std::string("(") + kind + ")";
        for (int i = 0; i < kinds.GetCount(); ++i)
            if (kinds.GetLBText(i).find(letter) != std::string::npos) kinds.UserSelect(i);
        ASSERT_EQ(bar->CurrentKind()->Kind, kind);
    }
    void ChooseWidth(const std::string& text) {
        platform::Control& widths = *bar->GetDlgItem(c_ExtentionsBar::kWidths);
        ASSERT_GE(widths.SelectString(-1, text), 0) << text;
        widths.UserSelect(widths.GetCurSel());
    }
    // What the lists count for the south wall, as the material list command
    // builds them: the costing's amount by service ("s117") and the
    // material list's pieces by article and service ("BOD257 s117").
    std::map<std::string, int32_t> Counted() {
        doc->RebuildScaffoldLists();
        std::map<std::string, int32_t> counted;
        const TSection& erection = *doc->m_Erections.GetAt(0);
        for (const auto& s : erection.CalcServices)
            if (const TCalc_Detail* d = s->FindDetail(1))
                counted["s" + std::to_string(s->Service_No)] +=
                    d->Amount[0] + d->Amount[1] + d->Amount[2];
        const TMaterialList& list = erection.MaterialList;
        for (int i = 0; i < list.GetCount(); ++i) {
            const TMaterialListObject& row = *list.GetObject(i);
            for (const auto& s : row.Services)
                for (const auto& d : s->Details)
                    if (d->Stripe_No == 1)
                        counted[row.Article->Article_ID + " s" + std::to_string(s->Service_No)] +=
                            d->Total();
        }
        return counted;
    }
    // What changed between two counts: "key old>new" for each.
    static std::string Changes(const std::map<std::string, int32_t>& before,
                               const std::map<std::string, int32_t>& after) {
        std::map<std::string, std::pair<int32_t, int32_t>> both;
        for (const auto& [k, v] : before) both[k].first = v;
        for (const auto& [k, v] : after) both[k].second = v;
        std::string out;
        for (const auto& [k, v] : both)
            if (v.first != v.second)
                out += (out.empty() ? "" : ", ") + k + " " + std::to_string(v.first) + ">" +
                       std::to_string(v.second);
        return out;
    }

    c_ExtentionsBar* bar = nullptr;
};

// One extension put on one field of the south wall.  `prepare` runs after
// the field is selected and the part and width are chosen; `level` is the
// field's level text afterwards, `lists` what changed in the lists, and
// `step` whether the operation changed anything (an undo step).
struct Case {
    const char* name;
    int column, level, part;
    const char* width;
    TExtension e;
    const char* levelAfter;
    const char* lists;
    bool step = true;
    std::function<void(c_ExtentionsBar&, CVELMDoc&, TLevel&)> prepare = {};
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.name;
}

class ExtensionCaseTest : public ExtensionApplyTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ExtensionCaseTest, LevelListsAndUndo) {
    const Case& c = GetParam();
    TScaffold& grid = *side->CurrentScaffold();
    TLevel* l = &Select(c.column, c.level);
    if (c.part != 1) ChoosePart(c.part);
    if (c.e.Ext_Kind != bar->CurrentKind()->Kind) ChooseKind(c.e.Ext_Kind);
    ChooseWidth(c.width);
    if (c.prepare) c.prepare(*bar, *doc, *l);
    const std::string before = GridText(grid);
    const auto counted = Counted();
    const int undoSteps = doc->GetUndoCount();

    bar->ApplyExtension(&c.e);
    l = grid.GetLevel(0, c.column, c.level);
    EXPECT_EQ(LevelText(*l), c.levelAfter);
    EXPECT_EQ(Changes(counted, Counted()), c.lists);
    if (!c.step) {
        EXPECT_EQ(GridText(grid), before);
        EXPECT_EQ(doc->GetUndoCount(), undoSteps);
        return;
    }
    // One undo step gives back the grid and with it the lists.
    EXPECT_EQ(doc->GetUndoCount(), undoSteps + 1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(GridText(*side->CurrentScaffold()), before);
    EXPECT_EQ(Changes(counted, Counted()), "");
}

// The deck field of the second bay on the third level (a 'Z' level): side
// protection, diagonal and deck, all of the 0.73 m width's service 116.
constexpr int kBay = 1, kDeckLevel = 4;

// The cases, one a paragraph.
// clang-format off
INSTANTIATE_TEST_SUITE_P(SouthWall, ExtensionCaseTest, ::testing::Values(
    // The field takes the new width at once; the extension is not in the
    // catalogue, so the field's own parts move to the width's service number,
    // those the catalogue holds at that width: the deck takes a third board.
    Case{"NewWidthWithoutTheExtension", kBay, kDeckLevel, 1, "1.09", {'B', 999, 1, 0},
         "SS 1.088 2.000 A0.000 | G251/1s117H D6/1s117H B411/1s117H",
         "BRD257 s116 8>7, BRD257 s117 0>1, BST257 s116 16>14, BST257 s117 0>3, "
         "DIA257 s116 3>2, DIA257 s117 0>1, GEL257 s116 16>14, GEL257 s117 0>2, s117 0>2572"},
    // The catalogue's aluminium deck at the new width replaces the deck.
    Case{"NewWidthWithTheExtension", kBay, kDeckLevel, 1, "1.09", {'B', 411, 2, 0},
         "SS 1.088 2.000 A0.000 | G251/1s117H D6/1s117H B411/2s117H",
         "BAL257 s117 0>3, BRD257 s116 8>7, BRD257 s117 0>1, BST257 s116 16>14, "
         "DIA257 s116 3>2, DIA257 s117 0>1, GEL257 s116 16>14, GEL257 s117 0>2, s117 0>2572"},
    // An access deck replaces the main field's deck, and a deck the access
    // deck.
    Case{"AccessDeckOverDeck", kBay, kDeckLevel, 1, "0.73", {'E', 411, 1, 0},
         "SS 0.732 2.000 A0.000 | G251/1s116H D6/1s116H E411/1s116H",
         "BST257 s116 16>14, DAL257L s116 0>1"},
    Case{"DeckOverAccessDeck", kBay, kDeckLevel, 1, "0.73", {'B', 411, 1, 0},
         "SS 0.732 2.000 A0.000 | G251/1s116H D6/1s116H B411/1s116H",
         "BST257 s116 14>16, DAL257L s116 1>0", true,
         [](c_ExtentionsBar& bar, CVELMDoc&, TLevel&) {
             const TExtension access('E', 411, 1, 0);
             bar.ApplyExtension(&access);
         }},
    // An outer console of a roof-catch bracket width ('T') takes the field's
    // side protection away; one of a bracket width takes it over at its own
    // width.
    Case{"OuterConsoleOfWidthKindT", kBay, kDeckLevel, 2, "0.73 (T)", {'B', 411, 1, 0},
         "SS 0.732 2.000 A0.732 | D6/1s116H B411/1s116H B411/1s231A",
         "BRD257 s116 8>7, BST257 s231 0>2, GEL257 s116 16>14, s231 0>2572"},
    Case{"OuterConsoleOfAnotherWidthKind", kBay, kDeckLevel, 2, "0.36 (K)", {'B', 411, 1, 0},
         "SS 0.732 2.000 A0.362 | G251/1s116A D6/1s116H B411/1s116H B411/1s121A",
         "BST257 s121 0>1, s121 0>2572"},
    // A level of the special height ('G') whose kind's fields are of width
    // kind 'D' takes a main-field width of another kind with that kind's
    // height (the 'Z' levels').  The catalogue has no 'D' fields: the level
    // counted for nothing before and is a standard field now.
    Case{"SpecialLevelChangesItsWidthKind", kBay, 3, 1, "1.09", {'B', 411, 1, 0},
         "SS 1.088 2.000 A0.000 | G251/1s117H D6/1s117Hm B411/1s117H",
         "BRD257 s117 0>1, BST257 s117 0>3, DIA257 s117 0>1, GEL257 s117 0>2, "
         "s116 30436>33008, s117 0>2572", true,
         [](c_ExtentionsBar&, CVELMDoc& doc, TLevel& level) {
             doc.GetStripeSettings(1)->FindLFKind('G', 'H')->W_Kind = 'D';
             level.W_Kind = 'D';
             level.H_Kind = 'P';
             level.Height = 1.5f;
             doc.SaveUndoState("D");
         }},
    // With Mirror on, a field narrower or wider than its depth mirrors: its
    // width changes sign and its deck is mirrored.
    Case{"MirrorOfAWideField", kBay, kDeckLevel, 1, "1.09", {'B', 411, 1, 0},
         "SS -1.088 2.000 A0.000 | G251/1s117H D6/1s117H B411/1s117Hm", "", true,
         [](c_ExtentionsBar& bar, CVELMDoc&, TLevel&) {
             const TExtension deck('B', 411, 1, 0);
             bar.ApplyExtension(&deck);
             bar.GetDlgItem(c_ExtentionsBar::kMirror)->UserClick();
             ASSERT_EQ(bar.m_mirror, 1);
         }},
    // A bridging ledger goes on in pairs: the ledger and its companion on the
    // other side, both of the chosen length.
    Case{"BridgingLedger", kBay, kDeckLevel, 1, "4.14", {'U', 6, 1, 0},
         "SS 0.732 2.000 A0.000 | G251/1s116H D6/1s116H B411/1s116H U6/1s141H@4144 "
         "u6/1s141H@4144",
         "UEB414 s141 0>2, s141 0>4144"},
    // A frame with an inner bracket takes a new main-field width without
    // the extension: the bracket keeps its own width and stays.
    Case{"NewFrameWidthKeepsTheBracket", 2, kDeckLevel, 1, "1.09", {'R', 999, 1, 0},
         "SS 1.088 2.000 A0.000 | R501/1s117H V6/1s117H R501/1s121I",
         "GHA095 s116 4>3, GHA095 s117 0>1, KUN019 s116 4>3, KUN019 s117 0>1, RSB012 s116 4>3, "
         "RSB012 s117 0>1, RST200073 s116 14>13, RST200109 s117 0>1", true,
         [](c_ExtentionsBar& bar, CVELMDoc&, TLevel&) {
             platform::Control& widths = *bar.GetDlgItem(c_ExtentionsBar::kWidths);
             bar.GetDlgItem(c_ExtentionsBar::kInner)->UserClick();
             widths.UserSelect(widths.SelectString(-1, "0.36 (K)"));
             const TExtension bracket('R', 501, 1, 0);
             bar.ApplyExtension(&bracket);
             bar.GetDlgItem(c_ExtentionsBar::kMain)->UserClick();
             widths.UserSelect(widths.SelectString(-1, "1.09"));
         }},
    // A frame kind on a deck field and a deck kind on a frame field fit
    // nothing.
    Case{"FrameKindOnADeck", kBay, kDeckLevel, 1, "0.73", {'R', 501, 1, 0},
         "SS 0.732 2.000 A0.000 | G251/1s116H D6/1s116H B411/1s116H", "", false},
    Case{"DeckKindOnAFrame", 2, kDeckLevel, 1, "0.73", {'B', 411, 1, 0},
         "SS 0.732 2.000 A0.000 | R501/1s116H V6/1s116H", "", false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
// clang-format on
