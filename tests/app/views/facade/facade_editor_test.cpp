// The facade editor on the sample house, driven by events: contour points
// dragged and typed, an opening drawn, the rigged scaffold's sections,
// extensions, field lengths and layers edited; every edit one undo step,
// and the saved project reads back with every change.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/dialogs/extension_kind_combo.h"
#include "app/model/circular_wall.h"
#include "app/model/gl_settings.h"
#include "app/model/scaffold/stripe_settings.h"
#include "app/views/facade/scaffold_grid_edits.h"
#include "tests/app/views/facade/facade_editor_fixture.h"
#include "platform/gl/gl_capture.h"
#include "tests/app/views/scaffold_gl_support.h"

namespace {

std::string Text(uint32_t number, const char* english) {
    return GetTranslatedString(number, english);
}

// The scaffold grids of a document: every level's kinds, widths, sections
// and components, column by column.
std::string ScaffoldText(const CVELMDoc& d) {
    std::string out;
    for (const TStripe* stripe : d.m_Stripes.Elements()) {
        if (!stripe || !stripe->Scaffold) continue;
        out += "stripe " + std::to_string(stripe->Wall_No) + "\n";
        for (const auto& depth : stripe->Scaffold->Depths)
            for (const auto& c : depth->Columns) {
                out += " column " + std::to_string(c->Length) + "\n";
                for (const auto& l : c->Levels) {
                    out += std::string("  ") + l->Level_Kind + l->H_Kind + l->W_Kind + " " +
                           std::to_string(l->Width) + " " + std::to_string(l->Width_I) + " " +
                           std::to_string(l->Erection_No) + ":";
                    for (const auto& p : l->Components)
                        out += std::string(" ") + p->Ext_Kind + std::to_string(p->Ext_Typ) + "/" +
                               std::to_string(p->Ext_No) + p->Field_Kind +
                               (p->LeftRightMirror ? "m" : "");
                    out += "\n";
                }
            }
    }
    return out;
}

}  // namespace

TEST_F(FacadeEditorTest, TheEditorShowsItsWallFittedWithTitleAndBars) {
    OpenEditor(2);
    EXPECT_EQ(side->CurrentWall(), 2);
    EXPECT_EQ(frame->m_wall, 2);
    EXPECT_EQ(doc->m_nFacadeEditors, 1);
    EXPECT_EQ(frame->GetWindowText(), Text(173, "Side") + " Ost   (" + doc->GetTitle() + ")");
    // The gable's box (8 x 9 m) 1.6 times, with 30 % of it as margin.
    EXPECT_NEAR(side->m_sceneW, 8 * 1.6, 1e-6);
    EXPECT_NEAR(side->m_sceneH, 9 * 1.6, 1e-6);
    EXPECT_TRUE(frame->m_coordBar.IsShown());
    EXPECT_FALSE(frame->m_sectionsBar.IsShown());
    EXPECT_FALSE(frame->m_extensionsBar.IsShown());
    // The bars keep their forms' template sizes as minimums (the sections
    // bar only its width), and the frame keeps room for the coordinates bar.
    const auto templatePixels = [](platform::FormView& form, const platform::Rect& r) {
        platform::Rect px = r;
        form.GetForm().MapDialogRect(px);
        return platform::Size{px.Width(), px.Height()};
    };
    const platform::Size coord = templatePixels(*frame->Coord(), c_SideCoord::Template().rect);
    const platform::Size sections =
        templatePixels(*frame->Sections(), c_SectionsBar::Template().rect);
    ASSERT_GT(coord.cx, 200);
    EXPECT_EQ(frame->m_coordBar.GetMinSize(), coord);
    EXPECT_EQ(frame->m_sectionsBar.GetMinSize(), (platform::Size{sections.cx, 10}));
    EXPECT_EQ(frame->GetMinTrackSize(),
              (platform::Point{coord.cx + 10, std::max(200, coord.cy + 5)}));
    // Made smaller by the user, the coordinates bar stops at its form.
    frame->m_coordBar.UserResize({100, 20});
    EXPECT_EQ(frame->m_coordBar.GetHorzSize(), coord);

    // Zooming in stops at 1 m, out at the plan's scene size.
    for (int i = 0; i < 40; ++i) side->ZoomIn(0.333, 1);
    EXPECT_NEAR(side->m_sceneW, 1.0, 1e-6);
    for (int i = 0; i < 80; ++i) side->ZoomOut(0.5, 1);
    EXPECT_NEAR(side->m_sceneW, 200.0, 1e-6);

    // The next wall, and back.
    ASSERT_TRUE(Send(c_SideView::kCmdNextWall));
    EXPECT_EQ(side->CurrentWall(), 3);
    EXPECT_EQ(frame->Coord()->StripeNumber(), 3);
    ASSERT_TRUE(Send(c_SideView::kCmdPrevWall));
    EXPECT_EQ(side->CurrentWall(), 2);
    // F6 is the next wall too.
    EXPECT_TRUE(frame->TranslateAccelerator(platform::VK_F6, 0));
    EXPECT_EQ(side->CurrentWall(), 3);
}

TEST_F(FacadeEditorTest, DraggingTheGablesRidgeMovesItAndUndoTakesItBack) {
    OpenEditor(2);
    c_Wall& wall = *doc->GetWall(2);
    ASSERT_NEAR(wall.m_facadePoints[1].y, 9.0, 1e-6);
    const platform::Point ridge = side->WorldToWindow(wall.m_worldPoints[1]);
    const std::string before = ProjectText(*doc);
    const int undo = doc->GetUndoCount();

    Drag(ridge, {ridge.x, ridge.y - 40});
    EXPECT_EQ(side->m_selWall, 2);
    EXPECT_EQ(side->m_selVertex, 2);
    EXPECT_NEAR(wall.m_facadePoints[1].y, 9.0 + 40 * side->m_window[5], 2 * side->m_window[5]);
    EXPECT_NEAR(wall.m_facadePoints[1].x, 4.0, 1e-6) << "moved straight up";
    EXPECT_EQ(doc->GetUndoCount(), undo + 1);
    EXPECT_EQ(doc->GetUndoDescription(), Text(328, "Move point"));
    EXPECT_TRUE(doc->IsModified());

    ASSERT_TRUE(Undo());
    EXPECT_EQ(ProjectText(*doc), before);
}

TEST_F(FacadeEditorTest, AReleaseDrawnOnTheFaceBecomesAnOpening) {
    OpenEditor(2);
    c_Wall& wall = *doc->GetWall(2);
    const int contours = static_cast<int>(wall.ContourCount());
    const platform::Point a = side->WorldToWindow({10, 2, 2});
    const platform::Point b = side->WorldToWindow({10, 3, 4});
    ASSERT_TRUE(Send(c_SideView::kCmdInsertRelease));
    EXPECT_EQ(side->m_editMode, c_SideView::kInsertRelease);
    Drag(a, b);
    EXPECT_EQ(side->m_editMode, c_SideView::kSelect);
    ASSERT_EQ(static_cast<int>(wall.ContourCount()), contours + 1);
    const ContourData& opening = wall.m_contours[contours];
    EXPECT_EQ(opening.count, 4);
    EXPECT_EQ(doc->GetUndoDescription(), Text(325, "Insert contour"));
    // The opening's corners lie where the band was drawn (facade x 2..3, y 2..4).
    t_Point min{1e9, 1e9, 0}, max{-1e9, -1e9, 0};
    for (int i = static_cast<int>(wall.PointCount()) - 4; i < static_cast<int>(wall.PointCount());
         ++i) {
        min.x = std::min(min.x, wall.m_facadePoints[i].x);
        min.y = std::min(min.y, wall.m_facadePoints[i].y);
        max.x = std::max(max.x, wall.m_facadePoints[i].x);
        max.y = std::max(max.y, wall.m_facadePoints[i].y);
    }
    const double tol = 2 * side->m_window[2];
    EXPECT_NEAR(min.x, 2.0, tol);
    EXPECT_NEAR(max.x, 3.0, tol);
    EXPECT_NEAR(min.y, 2.0, tol);
    EXPECT_NEAR(max.y, 4.0, tol);

    // The form shows the opening; its flag changes the project, not the
    // geometry: no model rebuild, no hint to the views.
    c_SideCoord& form = *frame->Coord();
    EXPECT_EQ(form.Mode(), c_SideCoord::kModeOpening);
    view.hints.clear();
    doc->SetModifiedFlag(false);
    form.GetDlgItem(c_SideCoord::kConsidered)->UserClick();
    EXPECT_EQ(wall.m_contours[contours].scaffoldOff, 1);
    EXPECT_TRUE(view.hints.empty());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetUndoDescription(), "berücksichtigen" + Text(310, " OFF"));

    // Deleting a corner of the opening takes the corner above or below it
    // along: the opening does not stay a triangle.  One step undoes both.
    const int points = static_cast<int>(wall.PointCount());
    Click(side->WorldToWindow({10, min.x, min.y}));
    ASSERT_GT(side->m_selVertex, points - 4);
    side->OnKeyDown(platform::VK_DELETE, 1, 0);
    EXPECT_TRUE(static_cast<int>(wall.PointCount()) == points - 2 ||
                static_cast<int>(wall.ContourCount()) == contours)
        << "points " << wall.PointCount() << " contours " << wall.ContourCount();
    EXPECT_EQ(doc->GetUndoDescription(), Text(329, "Delete point"));
    ASSERT_TRUE(Undo());  // the document's walls are made anew
    EXPECT_EQ(static_cast<int>(doc->GetWall(2)->PointCount()), points);
    EXPECT_EQ(static_cast<int>(doc->GetWall(2)->ContourCount()), contours + 1);
}

TEST_F(FacadeEditorTest, TypedCoordinatesMoveTheSelectedPoint) {
    OpenEditor(2);
    c_Wall& wall = *doc->GetWall(2);
    c_SideCoord& form = *frame->Coord();
    // The eaves corner picked as line 1, then the next point (the ridge)
    // made editable with the corner as reference.
    doc->SetCurrentStripe(2);
    doc->m_FacadeSelection = {1, 0, -1};
    doc->UpdateAllViews(nullptr, 12, nullptr);
    EXPECT_EQ(form.Mode(), c_SideCoord::kModeRoof);
    EXPECT_EQ(form.GetForm().GetDlgItemText(c_SideCoord::kSelectedX), "-4.00");
    EXPECT_TRUE(form.GetDlgItem(c_SideCoord::kSelectedX)->IsReadOnly());
    form.GetDlgItem(c_SideCoord::kNext)->UserClick();
    ASSERT_EQ(form.FirstPoint(), 1);
    ASSERT_EQ(form.SecondPoint(), 2);
    EXPECT_EQ(doc->m_FacadeSelection[1], 2) << "the form announced its selection";
    EXPECT_FALSE(form.GetDlgItem(c_SideCoord::kSelectedX)->IsReadOnly());
    // Absolute entry of the ridge's height: 9.5 m.
    form.GetDlgItem(c_SideCoord::kSelectedRel)->UserClick();
    const int undo = doc->GetUndoCount();
    form.GetDlgItem(c_SideCoord::kSelectedY)->UserType("9,5");
    EXPECT_NEAR(wall.m_facadePoints[1].y, 9.5, 1e-6);
    EXPECT_EQ(doc->GetUndoCount(), undo + 1);
    ASSERT_TRUE(Undo());
    EXPECT_NEAR(doc->GetWall(2)->m_facadePoints[1].y, 9.0, 1e-6);
}

// ---------------------------------------------------------------- scaffold

TEST_F(FacadeEditorTest, AConsoleGoesOnTwoFieldsAndComesOffAgain) {
    Rig();
    OpenEditor(1);
    TScaffold& grid = *side->CurrentScaffold();
    ASSERT_TRUE(Send(c_SideView::kCmdManual));
    EXPECT_EQ(side->m_editMode, c_SideView::kManual);
    EXPECT_TRUE(frame->m_extensionsBar.IsShown());
    EXPECT_FALSE(frame->m_coordBar.IsShown());

    // Two frame levels, the second with Ctrl.
    const int l2 = UsedLevel(2, 1), l4 = UsedLevel(4, 1);
    ASSERT_GE(l2, 0);
    ASSERT_GE(l4, 0);
    Click(CellAt(2, l2));
    Click(CellAt(4, l4), platform::MK_CONTROL);
    ASSERT_TRUE(grid.GetLevel(0, 2, l2)->sel);
    ASSERT_TRUE(grid.GetLevel(0, 4, l4)->sel);

    c_ExtentionsBar& bar = *frame->Extensions();
    bar.GetDlgItem(c_ExtentionsBar::kInner)->UserClick();
    platform::Control& kinds = *bar.GetDlgItem(c_ExtentionsBar::kKinds);
    int bracket = -1;
    for (int i = 0; i < kinds.GetCount(); ++i)
        if (kinds.GetLBText(i).find("(R)") != std::string::npos) bracket = i;
    ASSERT_GE(bracket, 0);
    // With only frame levels selected the deck kinds do not apply: the
    // owner-drawn list paints them light red, the frame kinds as usual.
    ASSERT_NE(bar.KindCombo(), nullptr);
    EXPECT_EQ(&bar.KindCombo()->Control(), &kinds);
    const std::string frameKinds = "FIJLMQRSTVY";
    int red = 0;
    for (int i = 0; i < kinds.GetCount(); ++i) {
        const TE_Knd_XX_Entry* entry = CExtensionKindCombo::EntryOf(kinds, i);
        ASSERT_NE(entry, nullptr);
        const bool applies = frameKinds.find(entry->Kind) != std::string::npos;
        EXPECT_EQ(entry->Enabled, applies) << entry->Kind;
        const auto colour = kinds.GetItemColors(i).text;
        if (applies) {
            EXPECT_FALSE(colour.has_value()) << entry->Kind;
        } else {
            EXPECT_EQ(colour, std::optional<uint32_t>(CExtensionKindCombo::kNotApplicable))
                << entry->Kind;
            const ComboItemPaint paint = bar.KindCombo()->DrawItem({i, false, 0x000000, 0xFFFFFF});
            EXPECT_EQ(paint.textColor, CExtensionKindCombo::kNotApplicable) << entry->Kind;
            ++red;
        }
    }
    EXPECT_GT(red, 0);
    // The selection field shows the chosen kind's colour: a deck kind red,
    // the bracket as usual.
    int deck = -1;
    for (int i = 0; i < kinds.GetCount(); ++i)
        if (kinds.GetLBText(i).find("(B)") != std::string::npos) deck = i;
    ASSERT_GE(deck, 0);
    kinds.UserSelect(deck);
    EXPECT_EQ(kinds.GetColors().text, std::optional<uint32_t>(CExtensionKindCombo::kNotApplicable));
    kinds.UserSelect(bracket);
    EXPECT_FALSE(kinds.GetColors().text.has_value());
    EXPECT_FALSE(kinds.GetItemColors(bracket).text.has_value());
    platform::Control& widths = *bar.GetDlgItem(c_ExtentionsBar::kWidths);
    ASSERT_GE(widths.SelectString(-1, "0.36"), 0);
    widths.UserSelect(widths.GetCurSel());
    ASSERT_NE(bar.CurrentExtension(), nullptr);
    EXPECT_EQ(bar.CurrentExtension()->Ext_Kind, 'R');
    const std::string before = ScaffoldText(*doc);

    bar.GetDlgItem(c_ExtentionsBar::kSet)->UserClick();
    for (const auto& [column, l] : {std::pair{2, l2}, {4, l4}}) {
        const TLevel& level = *grid.GetLevel(0, column, l);
        int consoles = 0;
        for (const auto& c : level.Components)
            consoles += c->Field_Kind == 'I' && c->Ext_Kind == 'R';
        EXPECT_EQ(consoles, 1) << column;
        EXPECT_NEAR(level.Width_I, 0.362f, 1e-4) << column;
    }
    EXPECT_TRUE(doc->m_bScaffoldKept);
    const platform::Control& extensions = *bar.GetDlgItem(c_ExtentionsBar::kExtensions);
    EXPECT_EQ(doc->GetUndoDescription(), "Ausbau: " + extensions.GetLBText(extensions.GetCurSel()));
    const std::string withConsoles = ScaffoldText(*doc);
    {
        // The project file keeps the consoles.
        const std::string file = (std::filesystem::current_path() / "consoles.tkp").string();
        ASSERT_TRUE(doc->OnSaveDocument(file));
        CVELMDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(file));
        EXPECT_EQ(ScaffoldText(reopened), withConsoles);
        EXPECT_EQ(ProjectText(reopened), ProjectText(*doc));
    }

    // "leer" takes it off again.
    bar.GetDlgItem(c_ExtentionsBar::kEmpty)->UserClick();
    bar.GetDlgItem(c_ExtentionsBar::kSet)->UserClick();
    for (const auto& [column, l] : {std::pair{2, l2}, {4, l4}}) {
        const TLevel& level = *grid.GetLevel(0, column, l);
        for (const auto& c : level.Components) EXPECT_NE(c->Field_Kind, 'I') << column;
        EXPECT_EQ(level.Width_I, 0.0f);
    }
    // Undo reads the scaffold back from the project text of the step.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(ScaffoldText(*doc), withConsoles);
    EXPECT_NE(withConsoles, before);
}

TEST_F(FacadeEditorTest, AnUnreadableCatalogueStopsTheExtensionWithOneMessage) {
    Rig();
    OpenEditor(1);
    ASSERT_TRUE(Send(c_SideView::kCmdManual));
    Click(CellAt(2, UsedLevel(2)));
    c_ExtentionsBar& bar = *frame->Extensions();
    ASSERT_NE(bar.CurrentExtension(), nullptr);
    const TExtension e = *bar.CurrentExtension();
    // A new main-field width, which the level would take at once.
    platform::Control& widths = *bar.GetDlgItem(c_ExtentionsBar::kWidths);
    ASSERT_GE(widths.SelectString(-1, "1.09"), 0);
    widths.UserSelect(widths.GetCurSel());
    const std::string before = ProjectText(*doc);
    boxes->Clear();
    SetRiggingCatalogueFolder(std::filesystem::current_path() / "no-catalogue");
    bar.ApplyExtension(&e);
    EXPECT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(ProjectText(*doc), before) << "no component deleted";
    // Without a catalogue at all (switched off) every check fails as well:
    // nothing is applied, without a message.
    SetRiggingCatalogueFolder({});
    boxes->Clear();
    bar.ApplyExtension(&e);
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(ProjectText(*doc), before);
}

// A new main-field width is taken whatever the extension: with one the
// construction catalogue lacks, the field's own parts move to the width's
// service numbers (those the material list and the costing count by) and
// the extension is not put on; with the catalogue's deck the deck is put on
// too.
TEST_F(FacadeEditorTest, AMainFieldTakesANewWidthWithItsServiceNumbers) {
    Rig();
    OpenEditor(1);
    ASSERT_TRUE(Send(c_SideView::kCmdManual));
    const int l = UsedLevel(1, 1);
    ASSERT_GE(l, 0);
    Click(CellAt(1, l));
    const TLevel* level = side->CurrentScaffold()->GetLevel(0, 1, l);
    ASSERT_TRUE(level->sel);
    // The width-bound services of the level, in component order.
    const auto services = [&] {
        std::string text;
        for (const auto& c : side->CurrentScaffold()->GetLevel(0, 1, l)->Components)
            if (c->Service_No >= 116 && c->Service_No <= 118)
                text += std::string(1, c->Ext_Kind) + std::to_string(c->Service_No) + " ";
        return text;
    };
    ASSERT_NEAR(level->Width, 0.732f, 1e-4);
    const std::string narrow = services();
    ASSERT_FALSE(narrow.empty());
    EXPECT_EQ(narrow.find("117"), std::string::npos) << narrow;
    std::string wide = narrow;
    for (size_t at = wide.find("116"); at != std::string::npos; at = wide.find("116"))
        wide.replace(at, 3, "117");

    c_ExtentionsBar& bar = *frame->Extensions();
    ASSERT_EQ(bar.m_fieldPart, 1);
    ASSERT_EQ(bar.CurrentKind()->Kind, 'B');
    platform::Control& widths = *bar.GetDlgItem(c_ExtentionsBar::kWidths);
    ASSERT_GE(widths.SelectString(-1, "1.09"), 0);
    widths.UserSelect(widths.GetCurSel());
    ASSERT_EQ(bar.CurrentWidth()->Service_No, 117);
    const int undo = doc->GetUndoCount();

    // A deck the construction catalogue does not know.
    const TExtension unknown('B', 999, 1, 0);
    bar.ApplyExtension(&unknown);
    level = side->CurrentScaffold()->GetLevel(0, 1, l);
    EXPECT_NEAR(level->Width, 1.088f, 1e-4);
    EXPECT_EQ(services(), wide);
    for (const auto& c : level->Components) EXPECT_NE(c->Ext_Typ, 999);
    EXPECT_EQ(doc->GetUndoCount(), undo + 1);

    // The catalogue's deck at that width goes on as well.
    ASSERT_NE(bar.CurrentExtension(), nullptr);
    const TExtension deck = *bar.CurrentExtension();
    bar.GetDlgItem(c_ExtentionsBar::kSet)->UserClick();
    level = side->CurrentScaffold()->GetLevel(0, 1, l);
    EXPECT_NEAR(level->Width, 1.088f, 1e-4);
    EXPECT_EQ(services(), wide);
    int decks = 0;
    for (const auto& c : level->Components)
        decks += c->Ext_Kind == 'B' && c->Ext_Typ == deck.Ext_Typ && c->Ext_No == deck.Ext_No;
    EXPECT_EQ(decks, 1);
}

TEST_F(FacadeEditorTest, AFieldLengthChangesAndALayerIsInsertedAndDeletedByRightClicks) {
    Rig();
    OpenEditor(1);
    TScaffold& grid = *side->CurrentScaffold();
    TDepth& depth = *grid.Depths[0];
    ASSERT_TRUE(Send(c_SideView::kCmdManual));
    // Every level of the first bay, with Ctrl clicks.
    const int levels = depth.Columns[1]->Levels.GetSize();
    for (int l = 0; l < levels; ++l) {
        const TLevel& level = *depth.Columns[1]->Levels[l];
        if (level.Level_Kind == 'X' || level.H_Kind == 'X' || !(level.Height > 0)) continue;
        Click(CellAt(1, l), platform::MK_CONTROL);
    }
    std::vector<int> selected;
    grid.CollectSelectedColumns(selected);
    ASSERT_EQ(selected, std::vector<int>{1});
    const float old = depth.Columns[1]->Length;
    const int columns = depth.Columns.GetSize();
    // The length dialog: change the bay to 2.072 m, left-aligned.
    const std::string wanted = std::fabs(old - 2.072f) < 0.001f ? "1572" : "2072";
    const float wantedLength = std::stof(wanted) / 1000.0f;
    platform::Headless().QueueDialogScript([wanted](platform::Dialog& d) {
        d.GetDlgItem(LengthSettingsDlg::kModeChange)->UserClick();
        platform::Control& lengths = *d.GetDlgItem(LengthSettingsDlg::kLengths);
        const int i = lengths.FindStringExact(-1, wanted);
        ASSERT_GE(i, 0);
        lengths.UserSelect(i);
        d.GetDlgItem(LengthSettingsDlg::kAlignLeft)->UserClick();
        d.ClickButton(platform::IDOK);
    });
    const platform::Point bay = CellAt(1, UsedLevel(1));
    side->OnRButtonDown(platform::MK_RBUTTON, bay);
    side->OnRButtonUp(0, bay);
    EXPECT_NEAR(depth.Columns[1]->Length, wantedLength, 1e-5);
    EXPECT_NE(old, depth.Columns[1]->Length);
    EXPECT_EQ(depth.Columns.GetSize(), columns);
    EXPECT_EQ(doc->GetUndoDescription(), Text(331, "Change field length"));

    // One 'Z' level across the stripe: the layer dialog inserts one layer.
    grid.SelectAll(false);
    int zLevel = -1;
    for (int l = 0; l < levels && zLevel < 0; ++l) {
        const TLevel& level = *depth.Columns[1]->Levels[l];
        if (level.Level_Kind == 'Z' && level.H_Kind != 'X' && level.Height > 0) zLevel = l;
    }
    ASSERT_GE(zLevel, 0);
    Click(CellAt(1, zLevel));
    const int before = depth.Columns[1]->Levels.GetSize();
    platform::Headless().QueueDialogScript([](platform::Dialog& d) {
        d.GetDlgItem(HeightSettingsDlg::kModeInsert)->UserClick();
        d.GetDlgItem(HeightSettingsDlg::kCount)->UserType("1");
        d.ClickButton(platform::IDOK);
    });
    const platform::Point cell = CellAt(1, zLevel);
    side->OnRButtonDown(platform::MK_RBUTTON, cell);
    side->OnRButtonUp(0, cell);
    EXPECT_EQ(doc->GetUndoDescription(),
              GetTranslatedString(336, "%d layer%s", 1, "") + Text(337, " Insert"));
    EXPECT_GE(depth.Columns[1]->Levels.GetSize(), before);
    const std::string inserted = ProjectText(*doc);

    // And deleted again at the same level.
    grid.SelectAll(false);
    Click(CellAt(1, zLevel));
    platform::Headless().QueueDialogScript([](platform::Dialog& d) {
        d.GetDlgItem(HeightSettingsDlg::kModeDelete)->UserClick();
        d.GetDlgItem(HeightSettingsDlg::kCount)->UserType("1");
        d.ClickButton(platform::IDOK);
    });
    side->OnRButtonDown(platform::MK_RBUTTON, cell);
    side->OnRButtonUp(0, cell);
    EXPECT_EQ(doc->GetUndoDescription(),
              GetTranslatedString(336, "%d layer%s", 1, "") + Text(314, " Delete"));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(ProjectText(*doc), inserted);
}

// The right button's dialogs free the selected levels (a deleted layer, a
// deleted bay).  The toolkit delivers no release for a press that ran a
// dialog, so only the press is sent: the view hands the panel what is left
// of the selection itself.  Changing the kind, the field part and typing a
// kind letter afterwards must read no freed level (the sanitizers check).
TEST_F(FacadeEditorTest, TheRightButtonsEditsLeaveTheExtensionsPanelNoFreedLevel) {
    Rig();
    OpenEditor(1);
    TScaffold& grid = *side->CurrentScaffold();
    ASSERT_TRUE(Send(c_SideView::kCmdManual));
    c_ExtentionsBar& bar = *frame->Extensions();
    platform::Control& kinds = *bar.GetDlgItem(c_ExtentionsBar::kKinds);
    const auto chooseKind = [&](char kind) {
        for (int i = 0; i < kinds.GetCount(); ++i)
            if (kinds.GetLBText(i).find(std::string("(") + kind + ")") != std::string::npos)
                kinds.UserSelect(i);
        ASSERT_EQ(bar.CurrentKind()->Kind, kind);
    };
    const auto zLevel = [&](int column) {
        const TColumn& c = *grid.Depths[0]->Columns[column];
        for (int l = 0; l < c.Levels.GetSize(); ++l) {
            const TLevel& level = *c.Levels[l];
            if (level.Level_Kind == 'Z' && level.H_Kind != 'X' && level.Height > 0) return l;
        }
        return -1;
    };
    // A deleted layer leaves the level that moves up into its row selected;
    // a deleted bay leaves nothing selected.
    struct Edit {
        const char* what;
        int column;
        bool rowStaysSelected;
        std::function<void(platform::Dialog&)> answer;
    };
    const Edit edits[] = {
        {"a layer deleted", 1, true,
         [](platform::Dialog& d) {
             d.GetDlgItem(HeightSettingsDlg::kModeDelete)->UserClick();
             d.GetDlgItem(HeightSettingsDlg::kCount)->UserType("1");
             d.ClickButton(platform::IDOK);
         }},
        {"a bay deleted", 3, false,
         [](platform::Dialog& d) {
             d.GetDlgItem(LengthSettingsDlg::kModeDelete)->UserClick();
             d.ClickButton(platform::IDOK);
         }},
    };
    // A layer inserted above the selected level frees none of the selected
    // levels: the panel still follows the same one.
    {
        const int l = zLevel(1);
        ASSERT_GE(l, 0);
        const platform::Point cell = CellAt(1, l);
        Click(cell);
        const TLevel* selected = grid.GetLevel(0, 1, l);
        ASSERT_EQ(bar.CurrentLevel(), selected);
        platform::Headless().QueueDialogScript([](platform::Dialog& d) {
            d.GetDlgItem(HeightSettingsDlg::kModeInsert)->UserClick();
            d.GetDlgItem(HeightSettingsDlg::kCount)->UserType("1");
            d.ClickButton(platform::IDOK);
        });
        side->OnRButtonDown(platform::MK_RBUTTON, cell);
        ASSERT_EQ(platform::Headless().PendingScripts(), 0u);
        EXPECT_EQ(bar.CurrentLevel(), selected);
    }
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        chooseKind('B');
        grid.SelectAll(false);
        const int l = zLevel(edit.column);
        ASSERT_GE(l, 0);
        const platform::Point cell = CellAt(edit.column, l);
        Click(cell);
        // The bay: every level it shows, with Ctrl clicks.
        if (edit.column == 3)
            for (int n = 0; UsedLevel(3, n) >= 0; ++n)
                if (UsedLevel(3, n) != l) Click(CellAt(3, UsedLevel(3, n)), platform::MK_CONTROL);
        // The first selected level in grid order.
        ASSERT_EQ(bar.CurrentLevel(),
                  grid.GetLevel(0, edit.column, edit.column == 3 ? UsedLevel(3) : l));
        const std::string before = ScaffoldText(*doc);
        platform::Headless().QueueDialogScript(edit.answer);
        side->OnRButtonDown(platform::MK_RBUTTON, cell);
        ASSERT_EQ(platform::Headless().PendingScripts(), 0u);
        ASSERT_NE(ScaffoldText(*doc), before);
        EXPECT_EQ(bar.CurrentLevel(), edit.rowStaysSelected ? grid.GetLevel(0, 1, l) : nullptr);
        EXPECT_FALSE(side->m_rButtonDown);

        chooseKind('G');
        bar.GetDlgItem(c_ExtentionsBar::kOuter)->UserClick();
        EXPECT_EQ(bar.m_fieldPart, 2);
        bar.GetDlgItem(c_ExtentionsBar::kMain)->UserClick();
        EXPECT_EQ(bar.m_fieldPart, 1);
        platform::Headless().SetKeyDown(platform::VK_SHIFT, true);
        side->OnKeyDown('B', 1, 0);
        platform::Headless().SetKeyDown(platform::VK_SHIFT, false);
        // With a field selected the letter chooses the decks and puts one on.
        EXPECT_EQ(bar.CurrentKind()->Kind, edit.rowStaysSelected ? 'B' : 'G');
    }
}

TEST_F(FacadeEditorTest, LevelsGoToASecondErectionSection) {
    Rig();
    OpenEditor(1);
    TScaffold& grid = *side->CurrentScaffold();
    ASSERT_TRUE(Send(c_SideView::kCmdSections));
    EXPECT_EQ(side->m_editMode, c_SideView::kSections);
    EXPECT_TRUE(frame->m_sectionsBar.IsShown());
    c_SectionsBar& bar = *frame->Sections();
    // The first erection section gives its levels away only when unlocked.
    bar.GetDlgItem(c_SectionsBar::kLocked)->UserClick();
    EXPECT_FALSE(IsSectionLocked(*doc->m_Erections[0]));
    EXPECT_TRUE(doc->IsModified());
    bar.GetDlgItem(c_SectionsBar::kNew)->UserClick();
    ASSERT_EQ(doc->m_Erections.GetSize(), 2);
    // A new begin date is a change of the project.
    doc->SetModifiedFlag(false);
    bar.GetDlgItem(c_SectionsBar::kDate)->UserSetTime(doc->m_Erections[1]->Begin_Date + 86400);
    EXPECT_EQ(doc->m_Erections[1]->Begin_Date, bar.GetDlgItem(c_SectionsBar::kDate)->GetTime());
    EXPECT_TRUE(doc->IsModified());
    const TSection& second = *doc->m_Erections[1];
    EXPECT_EQ(second.Section_No, 2);
    EXPECT_EQ(bar.CurrentSection(), &second);
    EXPECT_EQ(doc->GetUndoDescription(), second.Section_Name + Text(313, " New"));

    const int a = UsedLevel(1), b = UsedLevel(3), above = UsedLevel(1, 1);
    ASSERT_GE(above, 0);
    Click(CellAt(1, a));
    Click(CellAt(3, b), platform::MK_CONTROL);
    EXPECT_EQ(grid.GetLevel(0, 1, a)->Erection_No, 2);
    EXPECT_EQ(grid.GetLevel(0, 3, b)->Erection_No, 2);
    EXPECT_EQ(grid.GetLevel(0, 1, above)->Erection_No, 1);
    EXPECT_EQ(doc->GetUndoDescription(), Text(312, "Material in section: ") + second.Section_Name);

    // The project file keeps the sections and the levels.
    const std::string file = (std::filesystem::current_path() / "sections.tkp").string();
    ASSERT_TRUE(doc->OnSaveDocument(file));
    CVELMDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(file));
    EXPECT_EQ(ProjectText(reopened), ProjectText(*doc));
    EXPECT_EQ(reopened.GetStripe(1)->Scaffold->GetLevel(0, 3, b)->Erection_No, 2);

    // Deleting the section gives its levels back to section 1 in every
    // stripe.
    doc->GetStripe(2)->Scaffold->GetLevel(0, 1, 0)->Erection_No = 2;
    bar.GetDlgItem(c_SectionsBar::kDelete)->UserClick();
    EXPECT_EQ(doc->m_Erections.GetSize(), 1);
    EXPECT_EQ(grid.GetLevel(0, 1, a)->Erection_No, 1);
    EXPECT_EQ(doc->GetStripe(2)->Scaffold->GetLevel(0, 1, 0)->Erection_No, 1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(doc->m_Erections.GetSize(), 2);
}

TEST_F(FacadeEditorTest, ARubberBandOverTheWholeScaffoldSelectsEveryLevel) {
    Rig();
    OpenEditor(2);
    TScaffold& grid = *side->CurrentScaffold();
    const TDepth& depth = *grid.Depths[0];
    ASSERT_TRUE(Send(c_SideView::kCmdManual));
    // The window box of every shown level.
    platform::Rect box{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    int shown = 0;
    for (int c = 0; c < depth.Columns.GetSize(); ++c)
        for (int n = 0;; ++n) {
            const int l = UsedLevel(c, n);
            if (l < 0) break;
            ++shown;
            const platform::Point p = CellAt(c, l);
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x);
            box.bottom = std::max(box.bottom, p.y);
        }
    ASSERT_GT(shown, 20);
    // Levels without height are drawn too, as flat panels.
    int drawn = 0;
    for (const auto& c : depth.Columns)
        for (const auto& l : c->Levels) drawn += l->Level_Kind != 'X' && l->H_Kind != 'X';
    // A band 1 pixel high selects nothing.
    const platform::Point outside{box.left - 120, box.top - 120};
    Drag(outside, {box.right + 120, outside.y + 1});
    int selected = 0;
    for (const auto& c : depth.Columns)
        for (const auto& l : c->Levels) selected += l->sel;
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(side->m_editMode, c_SideView::kManual);

    // Every level, and the panel learns the selection.
    Drag(outside, {box.right + 120, box.bottom + 120});
    selected = 0;
    for (const auto& c : depth.Columns)
        for (const auto& l : c->Levels) selected += l->sel;
    EXPECT_EQ(selected, drawn);
}

TEST_F(FacadeEditorTest, TheViewFitsItsWindowAndKeepsToThePlansSceneSize) {
    OpenEditor(1);
    // The scene (16 x 9.6 m for the 10 x 6 m wall) in a wider window: its
    // full height, centred horizontally.
    side->SetProjection(800, 300);
    EXPECT_DOUBLE_EQ(side->m_window[3], side->m_originY);
    EXPECT_NEAR(side->m_window[4] - side->m_window[3], side->m_sceneH, 1e-9);
    EXPECT_NEAR((side->m_window[0] + side->m_window[1]) / 2, side->m_originX + side->m_sceneW / 2,
                1e-9);
    // In a taller one its full width, centred vertically.
    side->SetProjection(300, 800);
    EXPECT_DOUBLE_EQ(side->m_window[0], side->m_originX);
    EXPECT_NEAR((side->m_window[3] + side->m_window[4]) / 2, side->m_originY + side->m_sceneH / 2,
                1e-9);
    side->SetProjection(640, 480);
    // The window's scroll bars hold what the projection set.
    ASSERT_TRUE(side->HasScrollBar(platform::SB_HORZ) && side->HasScrollBar(platform::SB_VERT));
    for (const auto& [bar, info] : {std::pair{platform::SB_HORZ, side->m_hScroll},
                                    std::pair{platform::SB_VERT, side->m_vScroll}}) {
        const platform::ScrollBarInfo shown = side->GetScrollInfo(bar);
        EXPECT_EQ((std::vector<int>{shown.min, shown.max, shown.page, shown.pos}),
                  (std::vector<int>{info.min, info.max, info.page, info.pos}))
            << bar;
    }

    // Automatic grid steps by metres per pixel.
    const std::vector<std::pair<double, double>> steps = {{1.5, 50}, {0.5, 10},   {0.2, 5},
                                                          {0.06, 1}, {0.02, 0.5}, {0.005, 0.1}};
    for (const auto& [upp, step] : steps) EXPECT_EQ(side->CalcGridStep(upp), step) << upp;

    // Scrolling stops at the plan's scene size.
    for (int i = 0; i < 400; ++i) side->OnHScroll(3, 0);
    EXPECT_NEAR(side->m_originX, 100.0 - side->m_sceneW, 1e-9);
    side->OnHScroll(6, 0);
    EXPECT_NEAR(side->m_originX, -100.0, 1e-9);
    const double y = side->m_originY;
    side->OnVScroll(1, 0);
    EXPECT_LT(side->m_originY, y) << "line down moves the view down";

    // Pan and free zoom arm and disarm; the wheel zooms.
    ASSERT_TRUE(Send(c_SideView::kCmdPan));
    EXPECT_EQ(side->m_editMode, c_SideView::kPanArmed);
    ASSERT_TRUE(Send(c_SideView::kCmdFreeZoom));
    EXPECT_EQ(side->m_editMode, c_SideView::kPanArmed) << "only from the select mode";
    ASSERT_TRUE(Send(c_SideView::kCmdPan));
    EXPECT_EQ(side->m_editMode, c_SideView::kSelect);
    const double w = side->m_sceneW;
    side->OnMouseWheel(0, 120, {10, 10});
    EXPECT_LT(side->m_sceneW, w);
}

// The rulers' major lines stand ten grid spacings apart in x and in y, the
// spacings as the grid draws them: the automatic step, or each own spacing
// doubled until it covers 3 pixels.
TEST_F(FacadeEditorTest, TheRulersFollowTheGridAsItIsDrawnInEachDirection) {
    OpenEditor(1);
    struct Case {
        double uppX, uppY;
        bool own;
        double gridX, gridY;
        double rulerX, rulerY;
    };
    const std::vector<Case> cases = {
        {0.02, 0.02, false, 0.0, 0.0, 5.0, 5.0},      // automatic 0.5
        {1.5, 1.5, false, 0.0, 0.0, 500.0, 500.0},    // automatic 50
        {0.02, 0.02, true, 0.01, 0.01, 0.8, 0.8},     // 0.01 doubled three times
        {0.02, 0.02, true, 0.5, 0.01, 5.0, 0.8},      // each its own
        {0.01, 0.04, true, 0.05, 0.05, 0.5, 2.0},     // 5 pixels in x, 1.25 in y
        {0.02, 0.02, true, 0.0, 0.3, 5.0, 5.0},       // a zero spacing: automatic
        {0.02, 0.02, false, 0.25, 0.25, 5.0, 5.0},    // own grid off
    };
    const auto window = side->m_window;
    for (const Case& c : cases) {
        side->m_window[2] = c.uppX;
        side->m_window[5] = c.uppY;
        side->m_gridOn = c.own;
        side->m_gridX = c.gridX;
        side->m_gridY = c.gridY;
        const auto r = side->RulerSpacing();
        EXPECT_NEAR(r[0], c.rulerX, 1e-9) << c.uppX << " " << c.gridX;
        EXPECT_NEAR(r[1], c.rulerY, 1e-9) << c.uppY << " " << c.gridY;
    }
    side->m_window = window;

    // Drawn: with an own grid of 0.5 x 0.01 m at the fitted scale, the
    // vertical ruler lines stand 5 m apart and the horizontal ones 0.8 m
    // (or what the doubling gives at this scale).
    side->m_gridOn = true;
    side->m_gridX = 0.5;
    side->m_gridY = 0.01;
    const auto expected = side->RulerSpacing();
    ASSERT_NE(expected[0], expected[1]);
    const GL_Settings kept = g_GLSettings;
    g_GLSettings.m_grid.modeShowGrid = 0;
    g_GLSettings.m_grid.modeShowAxis = 0;
    ASSERT_TRUE(side->m_hRC && side->m_hRC->MakeCurrent());
    const platform::GlFeedbackResult fed = platform::CaptureFeedback([&] { side->OnPaint(); });
    g_GLSettings = kept;
    // The ruler lines run from edge to edge of the view.
    std::vector<double> xs, ys;
    for (const auto& item : fed.items) {
        if (item.vertices.size() != 2 || item.kind == platform::GlFeedbackKind::kPolygon) continue;
        const auto& a = item.vertices[0];
        const auto& b = item.vertices[1];
        if (std::fabs(a.x - b.x) < 0.01 && std::fabs(a.y - b.y) > side->m_cy - 2)
            xs.push_back(side->m_window[0] + a.x * side->m_window[2]);
        if (std::fabs(a.y - b.y) < 0.01 && std::fabs(a.x - b.x) > side->m_cx - 2)
            ys.push_back(side->m_window[3] + a.y * side->m_window[5]);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    ASSERT_GE(xs.size(), 2u);
    ASSERT_GE(ys.size(), 2u);
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], expected[0], 1e-3);
    for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], expected[1], 1e-3);
    platform::ReleaseCurrentGlContext();
}

// A wall with a photo shows it in its editor when the document shows wall
// photos: the photo's texels tinted by the face colour, the roof overstand
// over it; without the switch the plain face.
TEST_F(FacadeEditorTest, TheWallsPhotoShowsOnItsFace) {
    OpenEditor(1);
    ASSERT_TRUE(side->m_hRC && side->m_hRC->MakeCurrent());
    // A photo of two texels: green on the left half, blue on the right.
    GLuint photo = 0;
    glGenTextures(1, &photo);
    ASSERT_NE(photo, 0u);
    glBindTexture(GL_TEXTURE_2D, photo);
    const uint8_t texels[] = {0, 255, 0, 255, 0, 0, 255, 255};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);
    c_Wall& wall = *doc->GetWall(1);
    wall.m_hasTexture = 1;
    wall.m_texture = photo;

    const auto colourAt = [&](double x, double z) {
        const platform::Point w = side->WorldToWindow(t_Point{x, 0.0, z});
        glFinish();
        auto* drawable = dynamic_cast<platform::OsMesaBuffer*>(platform::CurrentGlDrawable());
        return drawable->Pixel(w.x, side->m_cy - 1 - w.y);
    };
    const auto& face = g_GLSettings.m_sv.edited_color;  // red in the lowest byte
    // Without the switch: the face colour (translucent over the walls
    // behind), no photo.
    side->OnPaint();
    auto left = colourAt(2.0, 4.0);
    EXPECT_GT(left[0], 150);
    EXPECT_GT(left[2], 100);

    // The document's switch reaches the view with its update.
    doc->m_bShowWallPhotos = true;
    doc->UpdateAllViews(nullptr, 20, nullptr);
    ASSERT_TRUE(side->m_showWallPhotos);
    ASSERT_TRUE(side->m_hRC->MakeCurrent());
    side->OnPaint();
    scaffoldtest::KeepBuffer("facade-wall-photo");
    left = colourAt(2.0, 4.0);
    const auto right = colourAt(8.0, 4.0);
    // Green and blue, each times the face colour's channel.
    EXPECT_LT(left[0], 10);
    EXPECT_NEAR(left[1], int((face >> 8) & 0xFF), 4);
    EXPECT_LT(left[2], 10);
    EXPECT_LT(right[0], 10);
    EXPECT_LT(right[1], 10);
    EXPECT_NEAR(right[2], int((face >> 16) & 0xFF), 4);
    // The opening still shows as the wall's hole: no photo there.
    const auto hole = colourAt(5.0, 1.6);
    EXPECT_FALSE(hole[0] < 10 && hole[2] < 10) << int(hole[0]) << " " << int(hole[1]);

    wall.m_hasTexture = 0;
    wall.m_texture = 0;
    glDeleteTextures(1, &photo);
    platform::ReleaseCurrentGlContext();
}

TEST_F(FacadeEditorTest, SectionsAreNumberedAndDeletedByTheirNeighbours) {
    Rig();
    OpenEditor(1);
    ASSERT_TRUE(Send(c_SideView::kCmdSections));
    c_SectionsBar& bar = *frame->Sections();
    // Dismantlement: 1, 2 and the last (100); new is 3, then after 99 it is 101.
    bar.GetDlgItem(c_SectionsBar::kDismantlement)->UserClick();
    ASSERT_EQ(bar.Kind(), 1);
    bar.GetDlgItem(c_SectionsBar::kNew)->UserClick();
    bar.GetDlgItem(c_SectionsBar::kNew)->UserClick();
    bar.GetDlgItem(c_SectionsBar::kNew)->UserClick();
    std::vector<int> numbers;
    for (const auto& s : doc->m_Dismantlements) numbers.push_back(s->Section_No);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 100}));
    doc->m_Dismantlements[2]->Section_No = 99;
    bar.GetDlgItem(c_SectionsBar::kNew)->UserClick();
    EXPECT_EQ(doc->m_Dismantlements[3]->Section_No, 101);

    // Erection 1 (unlocked), 2 (locked), 3, 4 (locked), 5: 3's levels go
    // to 5; with 5 locked to 1; with 1 locked too nothing is deleted.
    bar.GetDlgItem(c_SectionsBar::kErection)->UserClick();
    for (int i = 0; i < 4; ++i) bar.GetDlgItem(c_SectionsBar::kNew)->UserClick();
    SectionsArray& erections = doc->m_Erections;
    ASSERT_EQ(erections.GetSize(), 5);
    const std::vector<bool> locks = {false, true, false, true, false};
    for (int i = 0; i < 5; ++i) SetSectionLocked(*erections[i], locks[static_cast<size_t>(i)]);
    TScaffold& grid = *side->CurrentScaffold();
    TLevel& level = *grid.GetLevel(0, 1, UsedLevel(1));
    const auto remove = [&](int index, int number) {
        bar.GetDlgItem(c_SectionsBar::kList)->UserSelect(index);
        ASSERT_EQ(bar.CurrentSection()->Section_No, number);
        bar.GetDlgItem(c_SectionsBar::kDelete)->UserClick();
    };
    level.Erection_No = 3;
    remove(2, 3);
    EXPECT_EQ(level.Erection_No, 5);
    // Now 1, 2 (locked), 4, 5: with 4 unlocked and 5 locked, 4's levels go
    // down to 1.
    SetSectionLocked(*erections[2], false);
    SetSectionLocked(*erections[3], true);
    level.Erection_No = 4;
    remove(2, 4);
    EXPECT_EQ(level.Erection_No, 1);
    EXPECT_EQ(erections.GetSize(), 3);
    // 1 locked as well: no section takes 2's levels.
    SetSectionLocked(*erections[0], true);
    SetSectionLocked(*erections[1], false);
    level.Erection_No = 2;
    boxes->Clear();
    remove(1, 2);
    EXPECT_EQ(erections.GetSize(), 3) << "no other section free";
    EXPECT_EQ(level.Erection_No, 2);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, Text(261, "no other section free"));
}

TEST_F(FacadeEditorTest, AVerticalEdgeInsertedOnTheTopLineGivesTwoPointsAMetreApart) {
    OpenEditor(1);
    c_Wall& wall = *doc->GetWall(1);
    const int points = static_cast<int>(wall.PointCount());
    ASSERT_TRUE(Send(c_SideView::kCmdInsertEdge));
    EXPECT_EQ(side->m_editMode, c_SideView::kInsertEdge);
    Click(side->WorldToWindow({3, 0, 6}));
    EXPECT_EQ(side->m_editMode, c_SideView::kSelect);
    ASSERT_EQ(static_cast<int>(wall.PointCount()), points + 2);
    // The upper point first, then the point on the line.
    const t_Point upper = wall.m_facadePoints[1];
    const t_Point on = wall.m_facadePoints[2];
    const double tol = 2 * side->m_window[2];
    EXPECT_NEAR(on.x, 3.0, tol);
    EXPECT_NEAR(on.y, 6.0, tol);
    EXPECT_NEAR(upper.x, on.x, 1e-9);
    EXPECT_NEAR(upper.y, on.y + 1.0, 1e-9);
    EXPECT_EQ(side->m_selVertex, 3);
    EXPECT_EQ(doc->GetUndoDescription(), Text(324, "Insert point"));

    // The point deleted again with the Delete key.
    side->OnKeyDown(platform::VK_DELETE, 1, 0);
    EXPECT_EQ(static_cast<int>(wall.PointCount()), points + 1);
    EXPECT_EQ(doc->GetUndoDescription(), Text(329, "Delete point"));
}

TEST_F(FacadeEditorTest, ALadderAccessIsPutOnTheStripeAndTakenOff) {
    OpenEditor(1);
    TStripe& stripe = *doc->GetStripe(1);
    TStripeSettings& settings = *doc->GetStripeSettings(1);
    const int ladders = settings.Staircases.GetSize();
    ASSERT_TRUE(Send(c_SideView::kCmdStripes));
    ASSERT_TRUE(side->m_showStripes);
    ASSERT_TRUE(Send(c_SideView::kCmdInsertLadder));
    EXPECT_EQ(side->m_editMode, c_SideView::kInsertLadder);
    // A point on the stripe's line, at its top height.
    const t_Point left = stripe.LeftEndPoint.Metres();
    const t_Point right = stripe.RightEndPoint.Metres();
    const t_Point middle{(left.x + right.x) / 2, (left.y + right.y) / 2, stripe.TopHeight / 1000.0};
    Click(side->WorldToWindow(middle));
    ASSERT_EQ(settings.Staircases.GetSize(), ladders + 1);
    EXPECT_EQ(side->m_selLadder, ladders + 1);
    EXPECT_EQ(doc->m_FacadeSelection[2], ladders + 1);
    EXPECT_EQ(doc->GetUndoDescription(), Text(323, "Insert ladder access"));
    // The form shows the stripe with the new ladder access.
    c_SideCoord& form = *frame->Coord();
    EXPECT_EQ(form.Mode(), c_SideCoord::kModeStripe);
    EXPECT_EQ(form.Staircase(), ladders + 1);

    // Typed offset, then deleted.
    form.GetDlgItem(c_SideCoord::kField2)->UserType("2,5");
    EXPECT_EQ(settings.Staircases[ladders]->Wall_Offset, 2500);
    ASSERT_TRUE(Send(c_SideView::kCmdDelete));
    EXPECT_EQ(settings.Staircases.GetSize(), ladders);
    EXPECT_EQ(doc->GetUndoDescription(), Text(330, "Delete ladder"));
}

TEST_F(FacadeEditorTest, TheFormReadsPolarPointsAndRoundsTheEavesDistance) {
    const t_Point polar = SideToPolar(0, -1);
    EXPECT_NEAR(polar.x, 1.0, 1e-9);
    EXPECT_NEAR(polar.y, 270.0, 1e-4);
    EXPECT_EQ(SideToPolar(0, 0).y, 0.0);

    OpenEditor(1);
    c_SideCoord& form = *frame->Coord();
    ASSERT_TRUE(Send(c_SideView::kCmdStripes));
    // The stripe selected without a ladder access: the eaves distance.
    doc->SetCurrentStripe(1);
    doc->m_FacadeSelection[2] = 0;
    doc->UpdateAllViews(nullptr, 15, nullptr);
    ASSERT_EQ(form.Mode(), c_SideCoord::kModeStripe);
    for (const auto& [text, mm] : {std::pair{"0,4554", 455}, {"0,4556", 456}}) {
        form.GetDlgItem(c_SideCoord::kField1)->UserType(text);
        EXPECT_EQ(doc->GetStripeSettings(1)->Eaves_Distance, mm) << text;
    }
    EXPECT_EQ(doc->GetUndoDescription(), GetTranslatedString(318, "Eaves distance = %s", "0,4556"));
}

TEST_F(FacadeEditorTest, KeysInTheFormSwitchItsPolarAndRelativeDisplay) {
    OpenEditor(2);
    c_SideCoord& form = *frame->Coord();
    doc->SetCurrentStripe(2);
    doc->m_FacadeSelection = {1, 0, -1};
    doc->UpdateAllViews(nullptr, 12, nullptr);
    ASSERT_EQ(form.m_selectedRelative, 1);
    // P in the selected point's field: polar; R: absolute.
    form.GetDlgItem(c_SideCoord::kSelectedX)->SetFocus();
    EXPECT_TRUE(frame->TranslateAccelerator('P', 0));
    EXPECT_EQ(form.m_selectedPolar, 1);
    EXPECT_EQ(form.GetForm().GetDlgItemText(c_SideCoord::kLabelSX), Text(177, "ds:"));
    EXPECT_TRUE(frame->TranslateAccelerator('R', 0));
    EXPECT_EQ(form.m_selectedRelative, 0);
    EXPECT_EQ(form.GetForm().GetDlgItemText(c_SideCoord::kLabelSX), Text(183, "s:"));
    // In the neighbour's fields P switches only the neighbour.
    form.GetDlgItem(c_SideCoord::kNeighbourY)->SetFocus();
    EXPECT_TRUE(frame->TranslateAccelerator('P', 0));
    EXPECT_EQ(form.m_neighbourPolar, 1);
    EXPECT_EQ(form.m_selectedPolar, 1);
    // F12 switches dragging with the mouse off in the view.
    frame->TranslateAccelerator(0x7B, 0);
    EXPECT_FALSE(side->m_dragAllowed);
}

TEST_F(FacadeEditorTest, AKindLetterWithShiftPutsOnAndMirrorsItsExtension) {
    Rig();
    OpenEditor(1);
    TScaffold& grid = *side->CurrentScaffold();
    ASSERT_TRUE(Send(c_SideView::kCmdManual));
    const int l = UsedLevel(1);
    Click(CellAt(1, l));
    c_ExtentionsBar& bar = *frame->Extensions();
    const auto diagonalMirror = [&]() -> int {
        for (const auto& c : grid.GetLevel(0, 1, l)->Components)
            if (c->Ext_Kind == 'D') return c->LeftRightMirror ? 1 : 0;
        return -1;
    };
    platform::Headless().SetKeyDown(platform::VK_SHIFT, true);
    side->OnKeyDown('D', 1, 0);
    ASSERT_NE(bar.CurrentKind(), nullptr);
    EXPECT_EQ(bar.CurrentKind()->Kind, 'D');
    EXPECT_EQ(bar.m_mirror, 1) << "the diagonal's kind mirrors by default";
    const int first = diagonalMirror();
    ASSERT_GE(first, 0);
    side->OnKeyDown('D', 1, 0);
    const int second = diagonalMirror();
    platform::Headless().SetKeyDown(platform::VK_SHIFT, false);
    EXPECT_EQ(second, 1 - first) << "the second press mirrors it";
    EXPECT_EQ(doc->GetUndoDescription().rfind("Ausbau: ", 0), 0u);
}

// The sections mode swaps the bars with the manual mode and the coordinates
// bar, a locked section only beeps, and the mode ends when the side's
// scaffold is switched off or the scaffold is hidden.
TEST_F(FacadeEditorTest, TheSectionsModeSwapsTheBarsAndEndsWithTheScaffold) {
    Rig();
    OpenEditor(1);
    ASSERT_NE(g_GLSettings.m_common.modeKeyboardInput, 0);
    const auto state = [&](platform::CommandId id) {
        platform::CmdUI ui(id);
        frame->UpdateCommandUIFromHere(ui);
        return std::pair{ui.Enabled(), ui.Check()};
    };
    const auto bars = [&] {
        return std::tuple{frame->m_coordBar.IsShown(), frame->m_sectionsBar.IsShown(),
                          frame->m_extensionsBar.IsShown()};
    };
    using Bars = std::tuple<bool, bool, bool>;
    EXPECT_EQ(state(c_SideView::kCmdSections), std::pair(true, 0));

    ASSERT_TRUE(Send(c_SideView::kCmdSections));
    EXPECT_EQ(side->m_editMode, c_SideView::kSections);
    EXPECT_EQ(bars(), Bars(false, true, false));
    EXPECT_EQ(state(c_SideView::kCmdSections), std::pair(true, 1));
    ASSERT_TRUE(Send(c_SideView::kCmdManual));
    EXPECT_EQ(side->m_editMode, c_SideView::kManual);
    EXPECT_EQ(bars(), Bars(false, false, true));
    EXPECT_EQ(state(c_SideView::kCmdSections), std::pair(true, 0));
    ASSERT_TRUE(Send(c_SideView::kCmdSections));
    EXPECT_EQ(side->m_editMode, c_SideView::kSections);
    EXPECT_EQ(bars(), Bars(false, true, false));

    // A locked section: a click only beeps and the level stays where it was;
    // unlocked, the same click gives the level to the section.
    c_SectionsBar& sections = *frame->Sections();
    sections.GetDlgItem(c_SectionsBar::kLocked)->UserClick();  // the first unlocked
    sections.GetDlgItem(c_SectionsBar::kNew)->UserClick();
    ASSERT_EQ(doc->m_Erections.GetSize(), 2);
    if (sections.GetDlgItem(c_SectionsBar::kLocked)->GetCheck() == 0)
        sections.GetDlgItem(c_SectionsBar::kLocked)->UserClick();
    ASSERT_EQ(sections.GetDlgItem(c_SectionsBar::kLocked)->GetCheck(), 1);
    TScaffold& grid = *side->CurrentScaffold();
    const int l = UsedLevel(1);
    ASSERT_GE(l, 0);
    const int beeps = facade_edits::BeepCount();
    Click(CellAt(1, l));
    EXPECT_EQ(facade_edits::BeepCount(), beeps + 1);
    EXPECT_EQ(grid.GetLevel(0, 1, l)->Erection_No, 1);
    sections.GetDlgItem(c_SectionsBar::kLocked)->UserClick();
    Click(CellAt(1, l));
    EXPECT_EQ(facade_edits::BeepCount(), beeps + 1);
    EXPECT_EQ(grid.GetLevel(0, 1, l)->Erection_No, 2);
    EXPECT_EQ(side->m_editMode, c_SideView::kSections);

    // Given again: back to the plain mode with the coordinates bar.
    ASSERT_TRUE(Send(c_SideView::kCmdSections));
    EXPECT_EQ(side->m_editMode, c_SideView::kSelect);
    EXPECT_EQ(bars(), Bars(true, false, false));

    // The side's scaffold off ends the mode and disables the command; the
    // side's stripe can be shown then.
    ASSERT_TRUE(Send(c_SideView::kCmdSections));
    EXPECT_EQ(state(c_SideView::kCmdSideStripe).first, false);
    ASSERT_TRUE(Send(c_SideView::kCmdSideScaffold));
    EXPECT_EQ(side->m_editMode, c_SideView::kSelect);
    EXPECT_EQ(bars(), Bars(true, false, false));
    EXPECT_EQ(state(c_SideView::kCmdSections), std::pair(false, 0));
    EXPECT_EQ(state(c_SideView::kCmdSideScaffold), std::pair(true, 0));
    EXPECT_EQ(state(c_SideView::kCmdSideStripe).first, true);
    ASSERT_TRUE(Send(c_SideView::kCmdSideScaffold));
    EXPECT_EQ(state(c_SideView::kCmdSections), std::pair(true, 0));

    // Hiding the scaffold while in the mode leaves it as the command would.
    ASSERT_TRUE(Send(c_SideView::kCmdSections));
    side->m_showScaffold = false;
    EXPECT_EQ(state(c_SideView::kCmdSections), std::pair(false, 0));
    EXPECT_EQ(side->m_editMode, c_SideView::kSelect);
    EXPECT_EQ(bars(), Bars(true, false, false));
}

// Every typed value of the coordinate form goes through one check: a text
// that is no finite number, or a length too large for the model (its
// millimetres would not fit an integer), is refused with a message and
// changes nothing; a sound value in the same field is taken.
TEST_F(FacadeEditorTest, TheCoordinateFormRefusesNumbersItCannotStore) {
    OpenEditor(1);
    c_SideCoord& form = *frame->Coord();
    doc->GetStripeSettings(1)->Staircases.Add(std::make_unique<TStaircase>());
    const auto select = [&](int wall, std::array<int, 3> selection, int hint) {
        frame->SetWall(wall);
        doc->SetCurrentStripe(wall);
        doc->m_FacadeSelection = selection;
        doc->UpdateAllViews(nullptr, hint, nullptr);
    };
    const auto click = [&](int id) { form.GetDlgItem(id)->UserClick(); };
    struct Row {
        const char* what;
        std::function<void()> setup;
        int field;
        std::function<double()> value;
        const char* sound;
    };
    const Row rows[] = {
        {"roof overstand",
         [&] {
             select(1, {1, 0, -1}, 12);
         },
         c_SideCoord::kField1, [&] { return doc->GetWall(1)->m_roofOutstanding[0].db; }, "0,8"},
        {"opening depth",
         [&] {
             select(1, {5, 0, -1}, 12);
         },
         c_SideCoord::kField1, [&] { return doc->GetWall(1)->m_contours[1].depth; }, "0,3"},
        {"eaves distance",
         [&] {
             select(1, {0, 0, 0}, 15);
         },
         c_SideCoord::kField1, [&] { return double(doc->GetStripeSettings(1)->Eaves_Distance); },
         "1,2"},
        {"ladder offset",
         [&] {
             select(1, {0, 0, 1}, 15);
         },
         c_SideCoord::kField2,
         [&] { return double(doc->GetStripeSettings(1)->Staircases[0]->Wall_Offset); }, "2,5"},
        {"polar entry",
         [&] {
             select(2, {1, 0, -1}, 12);
             click(c_SideCoord::kNext);
             if (!form.m_selectedPolar) click(c_SideCoord::kSelectedPolar);
         },
         c_SideCoord::kSelectedX, [&] { return doc->GetWall(2)->m_facadePoints[1].x; }, "4,5"},
        {"edge moved together",
         [&] {
             if (form.m_selectedPolar) click(c_SideCoord::kSelectedPolar);
             select(1, {2, 0, -1}, 12);
             click(c_SideCoord::kNext);
             if (form.m_selectedRelative) click(c_SideCoord::kSelectedRel);
         },
         c_SideCoord::kSelectedX, [&] { return doc->GetWall(1)->m_facadePoints[1].x; }, "10,5"},
        {"round wall's length",
         [&] {
             frame->SetWall(2);
             ASSERT_TRUE(doc->OnOpenDocument(std::string(CORVANE_SOURCE_DIR) +
                                             "/data/samples/l_building.tkp"));
             doc->UpdateAllViews(nullptr, 20, nullptr);
             select(1, {2, 0, -1}, 12);
             click(c_SideCoord::kNext);
             if (form.m_selectedRelative) click(c_SideCoord::kSelectedRel);
         },
         c_SideCoord::kSelectedX,
         [&] { return dynamic_cast<c_CircWall&>(*doc->GetWall(1)).m_radius; }, "14"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.setup();
        platform::Control* field = form.GetDlgItem(row.field);
        ASSERT_NE(field, nullptr);
        ASSERT_FALSE(field->IsReadOnly());
        for (const char* bad : {"1e999", "-3000000", "2147484"}) {
            const double before = row.value();
            const int undo = doc->GetUndoCount();
            const std::size_t shown = boxes->Shown().size();
            field->UserType(bad);
            EXPECT_EQ(row.value(), before) << bad;
            EXPECT_TRUE(std::isfinite(row.value()));
            EXPECT_EQ(doc->GetUndoCount(), undo) << bad;
            EXPECT_EQ(boxes->Shown().size(), shown + 1) << bad;
        }
        const double before = row.value();
        field->UserType(row.sound);
        EXPECT_NE(row.value(), before) << "a sound value is taken";
    }
}
