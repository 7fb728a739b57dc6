// The editors' form bars in the program's windows under a display: a
// docked bar's caption band is the bar's own drawing (the active caption
// colour in a 3-D frame, the title in the caption text colour, the hide
// button), and its hide button hides the bar until the menu shows it
// again.  Pictures of the bars are kept in the test's output.  Skipped
// without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/frame/doc_commands.h"
#include "app/views/bars/form_bar.h"
#include "app/views/facade/side_frame.h"
#include "app/views/facade/side_view.h"
#include "app/views/plan/top_frame.h"
#include "app/views/plan/top_view.h"
#include "platform/ui/qt/qt_test_driver.h"
#include "tests/app/shell/window_program_fixture.h"
#include "tests/platform/ui/gui_test_support.h"

namespace {

namespace drv = platform::qt::testing;
using platform::Rect;
using platform::SysColor;
using platform::testing::ColourAt;
using platform::testing::KeepScreenshot;

class FormBarWindows : public WindowProgramTest {
protected:
    // On the whole screen, where the facade editor takes the right half
    // with its bars whole.
    void PrepareStart(StartOptions& options) override {
        platform::Profile("Brannholt Software", "TEKRIN").WriteProfileInt("", "maximized", 1);
        WithoutKernel(options);
    }
    c_TopFrm* PlanFrame() const {
        c_TopView* plan = FindView<c_TopView>();
        return plan != nullptr ? dynamic_cast<c_TopFrm*>(plan->GetParentFrame()) : nullptr;
    }
};

unsigned ColourRef(const platform::Image& image, int x, int y) {
    const auto c = ColourAt(image, x, y);
    return static_cast<unsigned>(c.r) | static_cast<unsigned>(c.g) << 8 |
           static_cast<unsigned>(c.b) << 16;
}

bool Near(unsigned a, unsigned b, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(d) > tolerance) return false;
    }
    return true;
}

// What the screen shows of a docked bar's caption band.
struct CaptionPixels {
    int band = 0;    // pixels inside the frame in the active caption colour
    int inside = 0;  // pixels inside the frame
    int text = 0;    // pixels of the title's part in the caption text colour
    int cross = 0;   // pixels of the hide button in the button text colour
    bool frame = false;
};

// The colours are the ones the plan tool bar's palette gives the roles.
// The picture is the bar's widget as it paints itself: what the display
// shows may be covered by windows of other tests on the same display, and
// the facade editor's neighbour covers a part of its bars.
CaptionPixels ReadCaption(const platform::SizingControlBar& bar, const platform::ToolBar& palette,
                          const std::string& screenshot) {
    CaptionPixels p;
    drv::ProcessEvents(100);
    const platform::Image picture = drv::Grab(bar);
    KeepScreenshot(picture, screenshot);
    const Rect c = bar.GetCaptionRect();
    if (c.IsEmpty() || c.right > picture.width || c.bottom > picture.height) return p;
    const unsigned active = drv::ToolBarColour(palette, SysColor::ActiveCaption);
    const unsigned text = drv::ToolBarColour(palette, SysColor::CaptionText);
    const unsigned glyph = drv::ToolBarColour(palette, SysColor::ButtonText);
    const unsigned shadow = drv::ToolBarColour(palette, SysColor::ButtonShadow);
    const unsigned light = drv::ToolBarColour(palette, SysColor::ButtonHighlight);
    p.frame = ColourRef(picture, c.left, c.top) == shadow &&
              ColourRef(picture, c.left, c.bottom - 2) == shadow &&
              ColourRef(picture, c.right - 2, c.top) == shadow &&
              ColourRef(picture, c.right - 1, c.bottom - 1) == light &&
              ColourRef(picture, c.left + 1, c.bottom - 1) == light &&
              ColourRef(picture, c.right - 1, c.top + 1) == light;
    const Rect hide = platform::SizingControlBar::HideButtonRect(c);
    for (int y = c.top + 1; y < c.bottom - 1; ++y)
        for (int x = c.left + 1; x < c.right - 1; ++x) {
            const unsigned colour = ColourRef(picture, x, y);
            ++p.inside;
            if (colour == active) ++p.band;
            if (x < c.left + 120 && Near(colour, text, 40)) ++p.text;
            if (hide.Contains({x, y}) && Near(colour, glyph, 40)) ++p.cross;
        }
    return p;
}

void ExpectPaintedCaption(const CaptionPixels& p, const char* what) {
    EXPECT_TRUE(p.frame) << what;
    // The band is mostly the caption colour; the title and the cross are
    // drawn on it.
    EXPECT_GT(p.band, p.inside * 3 / 4) << what;
    EXPECT_LT(p.band, p.inside) << what;
    EXPECT_GT(p.text, 15) << what;
    EXPECT_GE(p.cross, 8) << what;
}

TEST_F(FormBarWindows, ThePlanCoordinatesBarPaintsItsCaptionAndItsHideButtonHidesIt) {
    c_TopFrm* frame = PlanFrame();
    ASSERT_NE(frame, nullptr);
    c_FormBar& bar = frame->m_wndCoordBar;
    if (!bar.IsShown()) {
        ASSERT_TRUE(drv::ChooseMenuItem(plancmd::kCoordinateBar));
    }
    ASSERT_TRUE(drv::WaitUntil([&] { return drv::ReadWidget(bar).visible; }));
    ASSERT_FALSE(bar.IsFloating());
    // The toolkit still knows the bar by its title.
    EXPECT_EQ(drv::ReadWidget(bar).text, "Koordinaten");
    ExpectPaintedCaption(ReadCaption(bar, frame->m_wndToolBar, "plan-coordinates-caption.png"),
                         "plan");
    // The band runs along the top of the bar, the form below it.
    const Rect caption = bar.GetCaptionRect();
    EXPECT_LE(caption.top, 2);
    EXPECT_GE(caption.Width(), drv::ReadWidget(bar).geometry.Width() - 4);

    // A click on the caption beside the button leaves the bar as it is.
    drv::ClickOnChild(bar,
                      {caption.left + caption.Width() / 2, caption.top + caption.Height() / 2});
    EXPECT_TRUE(bar.IsShown());
    // The hide button hides it; the menu's check mark follows.
    const Rect hide = platform::SizingControlBar::HideButtonRect(caption);
    drv::ClickOnChild(bar, {hide.left + hide.Width() / 2, hide.top + hide.Height() / 2});
    EXPECT_FALSE(bar.IsShown());
    EXPECT_TRUE(drv::WaitUntil([&] { return !drv::ReadWidget(bar).visible; }));
    KeepScreenshot(drv::Grab(*frame), "plan-coordinates-hidden.png");
    // The menu command brings it back with its caption.  The command
    // switches the coordinate bars of all editors as a setting, which the
    // hide button leaves on: its first choice turns the setting off, the
    // second shows the bars.
    ASSERT_TRUE(drv::ChooseMenuItem(plancmd::kCoordinateBar));
    EXPECT_FALSE(bar.IsShown());
    ASSERT_TRUE(drv::ChooseMenuItem(plancmd::kCoordinateBar));
    ASSERT_TRUE(drv::WaitUntil([&] { return drv::ReadWidget(bar).visible; }));
    ExpectPaintedCaption(ReadCaption(bar, frame->m_wndToolBar, "plan-coordinates-shown.png"),
                         "plan, shown again");

    // A double click on the caption floats the bar, in the model too; the
    // floating bar has the toolkit's title, not the painted band.  Docked
    // again, the band is back.
    const unsigned active = drv::ToolBarColour(frame->m_wndToolBar, SysColor::ActiveCaption);
    const auto bandRow = [&](const platform::Image& picture) {
        int n = 0;
        for (int x = 0; x < picture.width; ++x)
            n += ColourRef(picture, x, caption.top + 3) == active;
        return n;
    };
    drv::Mouse(bar, drv::MouseAction::DoubleClick,
               {caption.left + caption.Width() / 2, caption.top + caption.Height() / 2});
    ASSERT_TRUE(drv::WaitUntil([&] { return bar.IsFloating(); }));
    drv::ProcessEvents(100);
    const platform::Image floating = drv::Grab(bar);
    KeepScreenshot(floating, "plan-coordinates-floating.png");
    EXPECT_LT(bandRow(floating), floating.width / 4);
    frame->DockControlBar(bar, platform::DockSide::Top);
    ASSERT_TRUE(drv::WaitUntil([&] { return !bar.IsFloating(); }));
    ExpectPaintedCaption(ReadCaption(bar, frame->m_wndToolBar, "plan-coordinates-docked.png"),
                         "plan, docked again");
}

TEST_F(FormBarWindows, TheFacadeEditorsBarsPaintTheirCaptions) {
    c_TopFrm* plan = PlanFrame();
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 1));
    c_SideView* side = FindView<c_SideView>();
    ASSERT_TRUE(side && side->m_frame);
    c_SideFrm& frame = *side->m_frame;
    if (!frame.m_coordBar.IsShown()) {
        ASSERT_TRUE(drv::ChooseMenuItem(c_SideFrm::kCmdCoordinatesBar));
    }
    ASSERT_TRUE(drv::WaitUntil([&] { return drv::ReadWidget(frame.m_coordBar).visible; }));
    EXPECT_EQ(drv::ReadWidget(frame.m_coordBar).text, "Koordinaten");
    ExpectPaintedCaption(
        ReadCaption(frame.m_coordBar, plan->m_wndToolBar, "facade-coordinates-caption.png"),
        "facade coordinates");
    // The sections bar as the sections mode shows it, in place of the
    // coordinates bar.
    frame.ShowCoordinatesBar(false);
    frame.ShowSectionsBar(true);
    ASSERT_TRUE(drv::WaitUntil([&] { return drv::ReadWidget(frame.m_sectionsBar).visible; }));
    EXPECT_EQ(drv::ReadWidget(frame.m_sectionsBar).text, "Bauabschnitte");
    ExpectPaintedCaption(
        ReadCaption(frame.m_sectionsBar, plan->m_wndToolBar, "facade-sections-caption.png"),
        "facade sections");
    const Rect hide =
        platform::SizingControlBar::HideButtonRect(frame.m_sectionsBar.GetCaptionRect());
    drv::ClickOnChild(frame.m_sectionsBar,
                      {hide.left + hide.Width() / 2, hide.top + hide.Height() / 2});
    EXPECT_FALSE(frame.m_sectionsBar.IsShown());
    EXPECT_TRUE(drv::WaitUntil([&] { return !drv::ReadWidget(frame.m_sectionsBar).visible; }));
}

}  // namespace
