// The plan editor's frame in a headless program: tool bar, coordinates bar
// with the coordinate form, wall commands from the keyboard and from the
// tool bar, the grid dialog, and the coordinate form's display and edits
// driven by control values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <tuple>

#include "app/doc/messages.h"
#include "app/doc/number_texts.h"
#include "app/views/plan/coord_form.h"
#include "app/views/plan/grid_dialog.h"
#include "app/views/plan/top_frame.h"
#include "plan_fixture.h"
#include "platform/ui/headless_backend.h"
#include "tests/platform/ui/framework_fixture.h"
#include "tests/platform/ui/pdf_raster.h"

namespace plantest {
namespace {

using platform::Control;

class PlanApp : public platform::Application {
public:
    PlanApp() : Application("TEST") {
        auto& t = AddDocTemplate(std::make_unique<platform::DocTemplate>(
            platform::testing::kTemplateId, platform::testing::kDocString,
            [] { return std::make_unique<CVELMCmdDoc>(); },
            [] { return std::make_unique<c_TopFrm>(); },
            [] { return std::make_unique<c_TopView>(); }));
        docTemplate = &t;
        auto main = std::make_unique<platform::MainFrame>();
        mainFrame = main.get();
        SetMainWnd(std::move(main));
        mainFrame->LoadFrame(128, platform::WS_OVERLAPPEDWINDOW | platform::FWS_ADDTOTITLE, nullptr,
                             nullptr);
        mainFrame->SetMdiClientRect({0, 0, 1000, 600});
    }
    platform::DocTemplate* docTemplate = nullptr;
    platform::MainFrame* mainFrame = nullptr;
};

class PlanFrameTest : public PlanViewTest {
protected:
    void SetUp() override {
        PlanViewTest::SetUp();
        app = std::make_unique<PlanApp>();
        pdoc = dynamic_cast<CVELMCmdDoc*>(app->docTemplate->NewDocument());
        ASSERT_NE(pdoc, nullptr);
        for (platform::View* v : pdoc->GetViews()) {
            if (auto* t = dynamic_cast<c_TopView*>(v)) plan = t;
            if (auto* f = dynamic_cast<c_CoordForm*>(v)) form = f;
        }
        ASSERT_NE(plan, nullptr);
        ASSERT_NE(form, nullptr);
        frame = dynamic_cast<c_TopFrm*>(plan->GetParentFrame());
        ASSERT_NE(frame, nullptr);
        plan->OnSize(0, kWidth, kHeight);
        pdoc->AddView(hints);
    }
    void TearDown() override {
        if (pdoc != nullptr) pdoc->RemoveView(hints);
        app.reset();
        PlanViewTest::TearDown();
    }
    c_Wall* Wall(double ax, double ay, double bx, double by) {
        pdoc->m_bNewWallCircular = false;
        pdoc->m_NewWallPoints = {t_Point{ax, ay, 0}, t_Point{ax, ay, 6}, t_Point{bx, by, 0},
                                 t_Point{bx, by, 6}};
        return pdoc->NewWall(nullptr) ? pdoc->GetWall(pdoc->m_nEditorWall) : nullptr;
    }
    Control& Field(int id) { return *form->GetDlgItem(id); }
    void ClickToolButton(int index, unsigned flags) {
        const platform::Rect r = frame->m_wndToolBar.GetItemRect(index);
        const Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        frame->m_wndToolBar.OnLButtonDown(platform::MK_LBUTTON | flags, p);
        frame->m_wndToolBar.OnLButtonUp(flags, p);
    }

    HintRecorder hints;
    std::unique_ptr<PlanApp> app;
    CVELMCmdDoc* pdoc = nullptr;
    c_TopView* plan = nullptr;
    c_CoordForm* form = nullptr;
    c_TopFrm* frame = nullptr;
};

TEST_F(PlanFrameTest, TheFrameCarriesItsBarsTitleAndCommands) {
    EXPECT_EQ(frame->m_planView, plan);
    EXPECT_EQ(frame->m_wndToolBar.GetCount(), 5);
    EXPECT_EQ(frame->m_wndToolBar.GetItemID(0), plancmd::kWall);
    EXPECT_EQ(frame->m_wndToolBar.GetDockSide(), platform::DockSide::Left);
    EXPECT_EQ(frame->m_wndToolBar.m_rightCallback, &TopFrmToolButton);
    EXPECT_EQ(frame->m_wndCoordBar.m_form, form);
    EXPECT_EQ(form->GetDocument(), pdoc);
    EXPECT_EQ(pdoc->m_nPlanEditors, 1);
    EXPECT_EQ(frame->GetWindowText(),
              GetTranslatedString(165, "Ground Plan") + "    (" + pdoc->GetTitle() + ")");
    // The first plan frame fills the left half of the MDI area.
    EXPECT_EQ(frame->GetWindowRect().Width(), 500);
    EXPECT_EQ(frame->GetWindowRect().Height(), 600);
    platform::MinMaxInfo info;
    frame->OnGetMinMaxInfo(info);
    // The coordinates bar needs the form's template width in pixels (440
    // dialog units at 6 pixels per 4 units), and the frame 10 more.
    EXPECT_EQ(frame->m_wndCoordBar.GetMinSize().cx, 660);
    EXPECT_EQ(info.minTrackSize.x, 670);
    EXPECT_EQ(info.minTrackSize.y, 200);
    EXPECT_EQ(form->m_mode, c_CoordForm::kEdit);
    // The coordinates bar toggles.
    frame->SendCommand(plancmd::kCoordinateBar);
    EXPECT_FALSE(frame->m_wndCoordBar.IsShown());
    frame->ShowCoordinatesBar(true);
    EXPECT_TRUE(frame->m_wndCoordBar.IsShown());
}

// The print command reaches the plan through its frame; the page is drawn
// off screen in the printing mode: the area the window shows, widened to
// the page, on white whatever the screen's background, and the window is
// left as it was.
TEST_F(PlanFrameTest, PrintingDrawsTheShownAreaOnWhiteAndLeavesTheWindowAsItWas) {
    wallbuild::BuildHouse(*pdoc, 2, 2, 6.0);
    g_GLSettings.m_tv.background_color = 0xFF303030u;
    const auto window = [&] {
        return std::tuple(plan->m_left, plan->m_right, plan->m_bottom, plan->m_top, plan->m_cx,
                          plan->m_cy, plan->m_hScroll.pos, plan->m_vScroll.pos, plan->m_printing);
    };
    const auto before = window();
    const std::filesystem::path pdf = std::filesystem::current_path() / "plan-print.pdf";
    std::filesystem::remove(pdf);
    platform::Headless().SetPrinterPage(platform::A4Page(100));
    platform::Headless().QueuePrintAnswer("", pdf.string());
    platform::ScopedHeadlessMessageBoxes boxes;
    frame->SendCommand(platform::ID_FILE_PRINT);
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(window(), before);

    const auto pages = platform::testing::RasterisePdf(pdf, 100);
    ASSERT_EQ(pages.size(), 1u);
    const platform::Image& page = pages[0];
    ASSERT_EQ(page.width, 827);
    // The window's 20 m across fill the page's width; its height grows.
    const double upp = (plan->m_right - plan->m_left) / page.width;
    const double top = (plan->m_top + plan->m_bottom) / 2 + upp * page.height / 2;
    const auto grey = [&](double x, double y, int reach) {
        const int px = int((x - plan->m_left) / upp), py = int((top - y) / upp);
        int darkest = 255;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const uint32_t c = page.Pixel(px + dx, py + dy);
                darkest =
                    std::min(darkest, int(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3);
            }
        return darkest;
    };
    EXPECT_EQ(grey(17.25, -2.75, 2), 255) << "white paper";
    EXPECT_EQ(grey(7.25, 6.25, 2), 255) << "inside the house";
    for (const auto& [x, y] : {std::pair{7.0, 2.0}, {12.0, 6.0}, {7.0, 10.0}, {2.0, 6.0}})
        EXPECT_LT(grey(x, y, 4), 200) << "the wall at " << x << ", " << y;
}

TEST_F(PlanFrameTest, ASecondPlanEditorNumbersTheTitlesAndKeepsTheFirstsSize) {
    platform::Frame* second = app->docTemplate->CreateNewFrame(*pdoc, frame);
    ASSERT_NE(second, nullptr);
    app->docTemplate->InitialUpdateFrame(*second, pdoc);
    EXPECT_EQ(pdoc->m_nPlanEditors, 2);
    EXPECT_EQ(second->GetWindowText(),
              GetTranslatedString(165, "Ground Plan") + ":2   (" + pdoc->GetTitle() + ")");
    // Later plan frames keep half the width and two thirds of the height.
    EXPECT_EQ(second->GetWindowRect().Width(), 500);
    EXPECT_EQ(second->GetWindowRect().Height(), 400);
    second->SendCommand(plancmd::kWall);  // each frame drives its own view
    EXPECT_EQ(plan->m_mode, kModeWallFirstPoint);  // the other view follows hint 1
}

TEST_F(PlanFrameTest, F4FromTheKeyboardAndFromTheToolBar) {
    frame->SendCommand(plancmd::kWall);
    EXPECT_EQ(plan->m_mode, kModeWallFirstPoint);
    EXPECT_TRUE(pdoc->m_bNewWallKeyboard);
    EXPECT_EQ(form->m_mode, c_CoordForm::kNewWall);
    EXPECT_EQ(form->GetForm().GetDlgItemText(c_CoordForm::kPrevButton),
              GetTranslatedString(160, "New Wall"));
    frame->SendCommand(plancmd::kWall);
    EXPECT_EQ(plan->m_mode, kModeIdle);
    EXPECT_EQ(form->m_mode, c_CoordForm::kEdit);

    app->RunIdle();
    ClickToolButton(0, 0);
    EXPECT_EQ(plan->m_mode, kModeWallFirstPoint);
    EXPECT_FALSE(pdoc->m_bNewWallKeyboard);
    EXPECT_EQ(frame->m_wndToolBar.m_leftReleaseId, -1);  // the next F4 is the keyboard's
    ClickToolButton(0, 0);
    EXPECT_EQ(plan->m_mode, kModeIdle);

    // A click with the right button held converts the current wall.
    ASSERT_NE(Wall(2, 2, 12, 2), nullptr);
    plan->SetCurrentWall(1, true);
    app->RunIdle();
    boxes->QueueAnswer(platform::IDYES);
    ClickToolButton(1, platform::MK_RBUTTON);
    EXPECT_EQ(pdoc->GetWall(1)->m_kind, c_Wall::kCircularKind);
    EXPECT_EQ(plan->m_mode, kModeIdle);
}

TEST_F(PlanFrameTest, TheDeleteKeyGoesThroughTheFrameAsOneUndoStep) {
    ASSERT_NE(Wall(2, 2, 12, 2), nullptr);
    ASSERT_NE(Wall(12, 2, 12, 10), nullptr);
    plan->SetCurrentWall(1, true);
    const int undo = pdoc->GetUndoCount();
    plan->OnKeyDown(platform::VK_DELETE, 1, 0);
    EXPECT_EQ(pdoc->GetWall(1), nullptr);
    EXPECT_EQ(plan->m_currentWall, 2);
    EXPECT_EQ(form->m_currentWall, 2);
    EXPECT_EQ(pdoc->GetUndoCount(), undo + 1);
    EXPECT_EQ(pdoc->GetUndoDescription(), GetTranslatedString(338, "Delete wall"));
    // Locked by a rigged scaffold: the key does nothing, the command is off.
    pdoc->m_bScaffoldExists = true;
    plan->OnKeyDown(platform::VK_DELETE, 1, 0);
    EXPECT_NE(pdoc->GetWall(2), nullptr);
    platform::CmdUI ui(plancmd::kDeleteWall);
    frame->UpdateCommandUIFromHere(ui);
    EXPECT_FALSE(ui.Enabled());
}

TEST_F(PlanFrameTest, TheGridButtonsRightClickOpensTheGridDialog) {
    plan->m_gridOn = false;
    plan->m_gridX = plan->m_gridY = 0.0;
    plan->m_w = plan->m_h = 30.0;  // 0.075 m a pixel: the automatic step is 1
    plan->SetProjection(kWidth, kHeight);
    // The automatic grid shows its current step; ticking "same spacing"
    // makes y follow x; the fixed grid goes to the view and the project.
    platform::Headless().QueueDialogScript([](platform::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(c_GridDialog::kSpacingX), "1.00");
        EXPECT_EQ(d.IsDlgButtonChecked(c_GridDialog::kFreeGrid), 1);
        EXPECT_FALSE(d.GetDlgItem(c_GridDialog::kSpacingX)->IsWindowEnabled());
        d.GetDlgItem(c_GridDialog::kFixedGrid)->UserClick();
        d.GetDlgItem(c_GridDialog::kSpacingX)->UserType("0");
        d.ClickButton(platform::IDOK);
        EXPECT_FALSE(d.IsEnded());  // a fixed grid of 0 keeps the dialog open
        d.GetDlgItem(c_GridDialog::kSpacingX)->UserType("0,75");
        d.ClickButton(platform::IDOK);
    });
    EXPECT_TRUE(TopFrmToolButton(plancmd::kGrid, frame, 300, 200));
    EXPECT_TRUE(plan->m_gridOn);
    EXPECT_DOUBLE_EQ(plan->m_gridX, 0.75);
    EXPECT_DOUBLE_EQ(plan->m_gridY, 0.75);
    EXPECT_DOUBLE_EQ(pdoc->m_EditorValueC1, 0.75);

    // Without the project default only the view changes.
    platform::Headless().QueueDialogScript([](platform::Dialog& d) {
        d.GetDlgItem(c_GridDialog::kProjectDefault)->UserClick();
        d.GetDlgItem(c_GridDialog::kSameSpacing)->UserClick();
        d.GetDlgItem(c_GridDialog::kSpacingY)->UserType("2");
        d.ClickButton(platform::IDOK);
    });
    EXPECT_TRUE(TopFrmToolButton(plancmd::kGrid, frame, 300, 200));
    EXPECT_DOUBLE_EQ(plan->m_gridY, 2.0);
    EXPECT_DOUBLE_EQ(pdoc->m_EditorValueC2, 0.75);
    EXPECT_FALSE(TopFrmToolButton(plancmd::kWall, frame, 0, 0));
}

TEST_F(PlanFrameTest, NewWallsTypedIntoTheCoordinateForm) {
    frame->SendCommand(plancmd::kWall);
    ASSERT_EQ(form->m_mode, c_CoordForm::kNewWall);
    // New project: H = the default wall height, h0 = 0.
    EXPECT_EQ(Field(c_CoordForm::kStartH).GetWindowText(), FormatLocaleNumberUngrouped(10.0));
    Field(c_CoordForm::kStartX).UserType("1");
    Field(c_CoordForm::kStartY).UserType("2");
    ExpectPoint(pdoc->m_NewWallPoints[0], 1, 2);
    ASSERT_FALSE(hints.hints.empty());
    EXPECT_EQ(hints.hints.back(), hint::kStartTyped);
    // A text that is no finite number is refused with the message.
    boxes->Clear();
    Field(c_CoordForm::kStartX).UserType("1e999");
    EXPECT_EQ(boxes->Shown().size(), 1u);
    ExpectPoint(pdoc->m_NewWallPoints[0], 1, 2);
    // The end relative to the start, polar: 5 m at 0 degrees.
    form->GetDlgItem(c_CoordForm::kEndPol)->UserClick();
    Field(c_CoordForm::kEndX).UserType("5");
    Field(c_CoordForm::kEndY).UserType("0");
    ExpectPoint(pdoc->m_NewWallPoints[2], 6, 2, 1e-9);
    form->ClickButton(c_CoordForm::kPrevButton);  // "New Wall"
    ASSERT_EQ(pdoc->m_Walls.GetCount(), 1);
    ExpectPoint(pdoc->GetWall(1)->m_planEnd, 6, 2, 1e-6);
    // The next wall is proposed at a right angle.
    EXPECT_EQ(Field(c_CoordForm::kEndY).GetWindowText(), FormatLocaleNumberUngrouped(90.0));
    Field(c_CoordForm::kEndX).UserType("4");
    form->ClickButton(c_CoordForm::kPrevButton);
    ASSERT_EQ(pdoc->m_Walls.GetCount(), 2);
    ExpectPoint(pdoc->GetWall(2)->m_planEnd, 6, 6, 1e-6);
    Field(c_CoordForm::kEndX).UserType("5");
    Field(c_CoordForm::kEndY).UserType("180");
    form->ClickButton(c_CoordForm::kPrevButton);
    // "Connect" closes the outline back to the first wall.
    form->ClickButton(c_CoordForm::kNextButton);
    ASSERT_EQ(pdoc->m_Walls.GetCount(), 4);
    ExpectPoint(pdoc->GetWall(4)->m_planEnd, 1, 2, 1e-6);
    EXPECT_EQ(form->m_mode, c_CoordForm::kEdit);
}

TEST_F(PlanFrameTest, EditModeMovesWallsAndRecordsOnlyRealChanges) {
    ASSERT_NE(Wall(2, 2, 12, 2), nullptr);
    ASSERT_NE(Wall(12, 2, 12, 10), nullptr);
    plan->SetCurrentWall(1, true);
    plan->SetCurrentWall(2, true);
    ASSERT_EQ(form->m_currentWall, 2);
    EXPECT_EQ(Field(c_CoordForm::kStartX).GetWindowText(), FormatLocaleNumberUngrouped(12.0));
    // The end relative to the start: dx 0, dy 8.
    EXPECT_EQ(Field(c_CoordForm::kEndY).GetWindowText(), FormatLocaleNumberUngrouped(8.0));
    int undo = pdoc->GetUndoCount();
    Field(c_CoordForm::kEndY).UserType("6");
    ExpectPoint(pdoc->GetWall(2)->m_planEnd, 12, 8, 1e-6);
    EXPECT_EQ(pdoc->GetUndoCount(), undo + 1);
    // Typed onto the wall's own start: refused, and no undo step.
    undo = pdoc->GetUndoCount();
    Field(c_CoordForm::kEndY).UserType("0,1");
    ExpectPoint(pdoc->GetWall(2)->m_planEnd, 12, 8, 1e-6);
    EXPECT_EQ(pdoc->GetUndoCount(), undo);
    // The start moved: the preceding wall's end follows.
    Field(c_CoordForm::kStartX).UserType("13");
    ExpectPoint(pdoc->GetWall(2)->m_planStart, 13, 2, 1e-6);
    ExpectPoint(pdoc->GetWall(1)->m_planEnd, 13, 2, 1e-6);
    ExpectPoint(pdoc->GetWall(1)->m_planStart, 2, 2, 1e-6);
    // H of 0, below 0 or empty: nothing.
    undo = pdoc->GetUndoCount();
    for (const char* text : {"0", "-1", ""}) Field(c_CoordForm::kStartH).UserType(text);
    EXPECT_EQ(pdoc->GetUndoCount(), undo);
    // Layer: letters after the digits reset it, blanks before are fine.
    Field(c_CoordForm::kLayer).UserType("12abc");
    EXPECT_EQ(Field(c_CoordForm::kLayer).GetWindowText(), "0");
    Field(c_CoordForm::kLayer).UserType(" 7");
    EXPECT_EQ(pdoc->GetWall(2)->m_layer, 7);
    // Stepping beyond the last wall changes nothing.
    EXPECT_FALSE(form->ShowWall(1, true));
    EXPECT_EQ(form->m_currentWall, 2);
    form->ClickButton(c_CoordForm::kPrevButton);
    EXPECT_EQ(form->m_currentWall, 1);
    EXPECT_EQ(plan->m_currentWall, 1);
    // A rigged scaffold disables the fields after any hint but 12.
    pdoc->m_bScaffoldExists = true;
    pdoc->UpdateAllViews(nullptr, hint::kFacadeSelected, nullptr);
    EXPECT_TRUE(Field(c_CoordForm::kStartX).IsWindowEnabled());
    pdoc->UpdateAllViews(nullptr, hint::kRedraw, nullptr);
    EXPECT_FALSE(Field(c_CoordForm::kStartX).IsWindowEnabled());
    EXPECT_TRUE(Field(c_CoordForm::kNextButton).IsWindowEnabled());
}

// Every typed field of the form goes through one check: a text that is no
// finite number, or a length too large for the model (its millimetres would
// not fit an integer), is refused with one message and changes nothing.
TEST_F(PlanFrameTest, TheFormRefusesNumbersItCannotStore) {
    ASSERT_NE(Wall(2, 2, 12, 2), nullptr);
    ASSERT_NE(Wall(12, 2, 12, 10), nullptr);
    plan->SetCurrentWall(1, true);
    plan->SetCurrentWall(2, true);
    ASSERT_EQ(form->m_currentWall, 2);
    const auto shape = [&] {
        const c_Wall& w = *pdoc->GetWall(2);
        double sum = w.m_planStart.x + w.m_planStart.y + w.m_planEnd.x + w.m_planEnd.y;
        for (uint32_t i = 0; i < w.m_facadePoints.Count(); ++i)
            sum += w.m_facadePoints[i].x + w.m_facadePoints[i].y;
        return sum;
    };
    for (const int id :
         {c_CoordForm::kStartX, c_CoordForm::kStartY, c_CoordForm::kStartH, c_CoordForm::kStartH0,
          c_CoordForm::kEndX, c_CoordForm::kEndH, c_CoordForm::kEndH0}) {
        ASSERT_FALSE(Field(id).IsReadOnly()) << id;
        for (const char* bad : {"1e999", "2147484", "-3000000"}) {
            const double before = shape();
            const int undo = pdoc->GetUndoCount();
            boxes->Clear();
            Field(id).UserType(bad);
            EXPECT_EQ(shape(), before) << id << " " << bad;
            EXPECT_EQ(pdoc->GetUndoCount(), undo) << id << " " << bad;
            EXPECT_EQ(boxes->Shown().size(), 1u) << id << " " << bad;
        }
    }
    // A sound height is taken.
    const int undo = pdoc->GetUndoCount();
    Field(c_CoordForm::kEndH).UserType("7");
    EXPECT_EQ(pdoc->GetUndoCount(), undo + 1);
}

TEST_F(PlanFrameTest, PolarDisplayAndTheFormsKeys) {
    ASSERT_NE(Wall(2, 2, 2, -3), nullptr);
    plan->SetCurrentWall(0, true);
    plan->SetCurrentWall(1, true);
    form->GetDlgItem(c_CoordForm::kEndPol)->UserClick();
    EXPECT_EQ(form->m_labelEndX, "ds:");
    EXPECT_EQ(Field(c_CoordForm::kEndX).GetWindowText(), FormatLocaleNumberUngrouped(5.0));
    EXPECT_EQ(Field(c_CoordForm::kEndY).GetWindowText(), FormatLocaleNumberUngrouped(270.0));
    form->GetDlgItem(c_CoordForm::kStartPol)->UserClick();
    EXPECT_EQ(form->m_labelStartX, "s:");
    // P toggles polar for the group of the focused field.
    form->GetForm().GotoDlgCtrl(&Field(c_CoordForm::kEndX));
    EXPECT_TRUE(form->PreTranslateKey('P', 0));
    EXPECT_EQ(form->m_endPol, 0);
    // Through the frame's keys, as the toolkit hands them over.
    Field(c_CoordForm::kEndX).SetFocus();
    EXPECT_TRUE(frame->TranslateAccelerator('P', 0));
    EXPECT_EQ(form->m_endPol, 1);
    EXPECT_FALSE(form->PreTranslateKey('P', platform::FSHIFT));
    // F12 switches the mouse entry of the mode.
    EXPECT_TRUE(form->PreTranslateKey(0x7B, 0));
    EXPECT_TRUE(pdoc->m_bMoveKeyboard);
    // Esc in new-wall mode ends the tool.
    frame->SendCommand(plancmd::kWall);
    EXPECT_TRUE(form->PreTranslateKey(platform::VK_ESCAPE, 0));
    EXPECT_EQ(form->m_mode, c_CoordForm::kEdit);
    EXPECT_EQ(plan->m_mode, kModeIdle);
}

}  // namespace
}  // namespace plantest
