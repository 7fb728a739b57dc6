// The editors' tool bar (release ids, callbacks per mouse button) and the
// form bar with its layout recorder, driven headless by mouse events and
// control values.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/views/bars/form_bar.h"
#include "app/views/bars/tool_bar.h"
#include "tests/platform/ui/framework_fixture.h"

namespace {

using namespace platform;
using platform::testing::TestApp;
using platform::testing::TextDoc;

constexpr CommandId kWall = 32774;
constexpr CommandId kArc = 32845;
constexpr CommandId kGrid = 32828;

struct Call {
    CommandId id;
    void* context;
    int x;
    int y;
};

std::vector<Call>& Calls() {
    static std::vector<Call> calls;
    return calls;
}
bool Record(CommandId id, void* context, int x, int y) {
    Calls().push_back({id, context, x, y});
    return true;
}

class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Calls().clear();
        ASSERT_TRUE(bar.CreateEx(*app.mainFrame, TBSTYLE_FLAT,
                                 WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
        bar.SetButtons({kWall, kArc, ID_SEPARATOR, kGrid});
        app.mainFrame->MapCommand(kWall, [this] { sent.push_back(kWall); });
        app.mainFrame->MapCommand(kArc, [this] { sent.push_back(kArc); });
        app.mainFrame->MapCommand(kGrid, [this] { sent.push_back(kGrid); });
        app.RunIdle();
    }
    Point Centre(int index) const {
        const Rect r = bar.GetItemRect(index);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    TestApp app;
    c_ToolBar bar;
    std::vector<CommandId> sent;
};

TEST_F(ToolBarTest, LeftClickRecordsTheReleaseAndStillSendsTheCommand) {
    EXPECT_EQ(bar.m_leftReleaseId, -1);
    bar.OnLButtonDown(MK_LBUTTON, Centre(0));
    EXPECT_EQ(bar.m_leftPressed, 0);
    bar.OnLButtonUp(MK_RBUTTON, Centre(0));
    EXPECT_EQ(bar.m_leftReleaseId, static_cast<int>(kWall));
    EXPECT_EQ(bar.m_leftReleaseFlags, static_cast<unsigned>(MK_RBUTTON));
    EXPECT_EQ(bar.m_leftPressCopy, 0);
    EXPECT_EQ(bar.m_leftPressed, -1);
    EXPECT_EQ(sent, std::vector<CommandId>{kWall});

    // Pressed on one button, released on another: nothing recorded, nothing sent.
    bar.m_leftReleaseId = -1;
    bar.OnLButtonDown(MK_LBUTTON, Centre(0));
    bar.OnLButtonUp(0, Centre(1));
    EXPECT_EQ(bar.m_leftReleaseId, -1);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ToolBarTest, LeftCallbackTakesTheClickInsteadOfTheCommand) {
    int owner = 0;
    bar.m_leftCallback = Record;
    bar.m_leftContext = &owner;
    bar.OnLButtonDown(MK_LBUTTON, Centre(1));
    bar.OnLButtonUp(0, Centre(1));
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].id, kArc);
    EXPECT_EQ(Calls()[0].context, &owner);
    const Point screen = bar.ClientToScreen(Centre(1));
    EXPECT_EQ(Calls()[0].x, screen.x);
    EXPECT_EQ(Calls()[0].y, screen.y);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ToolBarTest, RightClicksReachTheRightCallbackOnlyWhenOneIsSet) {
    // Without a callback only the flags are recorded.
    bar.OnRButtonDown(MK_RBUTTON, Centre(3));
    EXPECT_EQ(bar.m_rightPressed, -1);
    bar.OnRButtonUp(MK_SHIFT, Centre(3));
    EXPECT_EQ(bar.m_rightReleaseFlags, static_cast<unsigned>(MK_SHIFT));
    EXPECT_EQ(bar.m_rightReleaseId, -1);
    EXPECT_TRUE(Calls().empty());

    int owner = 0;
    bar.m_rightCallback = Record;
    bar.m_rightContext = &owner;
    bar.OnRButtonDown(MK_RBUTTON, Centre(3));
    EXPECT_EQ(bar.m_rightPressed, 3);
    bar.OnRButtonUp(0, Centre(3));
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].id, kGrid);
    EXPECT_EQ(bar.m_rightReleaseId, static_cast<int>(kGrid));
    EXPECT_EQ(bar.m_rightPressed, -1);
    EXPECT_TRUE(sent.empty());

    // A toolkit's whole right click goes the same way.
    bar.UserRightClickButton(0, {40, 50});
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1].id, kWall);
    EXPECT_EQ(Calls()[1].x, 40);
}

TEST_F(ToolBarTest, AToolkitClickCountsAsALeftRelease) {
    bar.UserClickButton(1);
    EXPECT_EQ(bar.m_leftReleaseId, static_cast<int>(kArc));
    EXPECT_EQ(sent, std::vector<CommandId>{kArc});
    bar.UserClickButton(2);  // the separator
    EXPECT_EQ(sent.size(), 1u);
}

// The bar's own drawing as a picture: 'S' shadow, 'H' highlight, '.' face,
// 'A' active caption, 'x' button text, ' ' left unpainted; texts are left
// out.
std::vector<std::string> Picture(const PaintList& paint, Size size) {
    std::vector<std::string> rows(size.cy, std::string(size.cx, ' '));
    for (const PaintOp& fill : paint.Fills()) {
        if (fill.kind == PaintOp::Kind::Text) continue;
        const char c = fill.color == SysColor::ButtonShadow      ? 'S'
                       : fill.color == SysColor::ButtonHighlight ? 'H'
                       : fill.color == SysColor::ActiveCaption   ? 'A'
                       : fill.color == SysColor::ButtonText      ? 'x'
                                                                 : '.';
        for (int y = std::max(fill.rect.top, 0); y < std::min(fill.rect.bottom, size.cy); ++y)
            for (int x = std::max(fill.rect.left, 0); x < std::min(fill.rect.right, size.cx); ++x)
                rows[y][x] = c;
    }
    return rows;
}

TEST_F(ToolBarTest, DrawsItsBordersAndADoubleGripperWhereItIsDocked) {
    struct Case {
        const char* name;
        unsigned style;
        DockSide side;
        Size size;
        Rect inside;  // what DrawBorders leaves of the window rectangle
        std::vector<std::string> picture;
    };
    const std::vector<Case> cases = {
        {"top, bottom border, gripper: upright bars at 1 and 4",
         CBRS_TOP | CBRS_GRIPPER,
         DockSide::Top,
         {10, 9},
         {0, 0, 10, 7},
         {"..........", "..........", ".HHSHHS...", ".H.SH.S...", ".SSSSSS...", "..........",
          "..........", "          ", "SSSSSSSSSS"}},
        {"left, right border, gripper: lying bars at 1 and 4",
         CBRS_LEFT | CBRS_GRIPPER,
         DockSide::Left,
         {9, 9},
         {0, 0, 7, 9},
         {"....... S", "..HHS.. S", "..H.S.. S", "..SSS.. S", "..HHS.. S", "..H.S.. S", "..SSS.. S",
          "....... S", "....... S"}},
        {"3-D borders on every side, no gripper style",
         CBRS_ALIGN_TOP | CBRS_BORDER_ANY | CBRS_BORDER_3D,
         DockSide::Top,
         {8, 7},
         {2, 2, 6, 5},
         {"SSSSSSSS", "HHHHHHHH", "SH....HS", "SH....HS", "SH....HS", "HHHHHHHH", "SSSSSSSS"}},
        {"no border bits, gripper at the bottom",
         CBRS_ALIGN_BOTTOM | CBRS_GRIPPER,
         DockSide::Bottom,
         {8, 6},
         {0, 0, 8, 6},
         {"........", "........", ".HHSHHS.", ".SSSSSS.", "........", "........"}},
        {"floating: borders, but no gripper",
         CBRS_TOP | CBRS_GRIPPER,
         DockSide::Floating,
         {6, 4},
         {0, 0, 6, 2},
         {"......", "......", "      ", "SSSSSS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar.SetBarStyle(c.style);
        if (c.side == DockSide::Floating)
            bar.Float({50, 50});
        else
            bar.Dock(c.side);
        bar.MoveWindow({0, 0, c.size.cx, c.size.cy});
        Rect rect = bar.GetClientRect();
        PaintList borders;
        bar.DrawBorders(borders, rect);
        EXPECT_EQ(rect, c.inside);
        bar.OnNcPaint();
        EXPECT_EQ(Picture(bar.GetNcPaint(), c.size), c.picture);
    }
}

// A form with two controls for the bar.
DialogTemplate TwoControls() {
    DialogTemplate t;
    t.id = 9163;
    t.rect = {0, 0, 300, 60};
    t.controls = {{ControlKind::Edit, 1401, "", {10, 10, 80, 30}, WS_VISIBLE},
                  {ControlKind::CheckBox, 1432, "pol.", {100, 10, 160, 30}, WS_VISIBLE}};
    return t;
}

class SmallForm : public FormView {
public:
    SmallForm() : FormView(TwoControls()) {}
    std::vector<long> hints;
    c_Resizer resizer;
    int OnCreate(const CreateStruct& cs) override {
        if (FormView::OnCreate(cs) == -1) return -1;
        resizer.AddControl(1401);
        resizer.AddControl(1432);
        resizer.AddControl(1401);
        resizer.Resize(&GetForm(), 0, 0);
        return 0;
    }
    void OnUpdate(View*, long hint, void*) override { hints.push_back(hint); }
};

TEST(FormBarTest, HostsItsFormAsAViewOfTheDocumentAndKeepsTheTemplateLayout) {
    TestApp app;
    TextDoc* doc = app.NewDoc();
    Frame* frame = doc->GetViews().front()->GetParentFrame();
    c_FormBar bar(163, [] { return std::make_unique<SmallForm>(); });
    bar.m_document = doc;
    ASSERT_TRUE(bar.Create("Coordinates", *frame, {400, 74}, false, 163));
    ASSERT_NE(bar.m_form, nullptr);
    auto* form = dynamic_cast<SmallForm*>(bar.m_form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetDocument(), doc);
    EXPECT_EQ(form->GetParent(), &bar);

    doc->UpdateAllViews(nullptr, 11, nullptr);
    EXPECT_EQ(form->hints, std::vector<long>{11});

    // A control registered twice is recorded once; the base size is the template's.
    EXPECT_EQ(form->resizer.m_controls.size(), 2u);
    Rect base;
    form->resizer.GetControlRect(0, base);
    EXPECT_EQ(base.Width(), form->GetForm().GetClientRect().Width());
    Rect edit;
    form->resizer.GetControlRect(1401, edit);
    EXPECT_EQ(edit.left, 10);
    Rect untouched{1, 2, 3, 4};
    form->resizer.GetControlRect(999, untouched);
    EXPECT_EQ(untouched.left, 1);

    // Resizing moves the form to fill the bar; its controls stay put.
    bar.UserResize({500, 90});
    bar.OnSize(0, 500, 90);
    EXPECT_EQ(form->GetWindowRect().Width(), bar.GetClientRect().Width());
    EXPECT_EQ(form->GetDlgItem(1401)->GetWindowRect().left, 10);

    // Help: a control without its own id gives the form's.
    form->SetWindowContextHelpId(77);
    EXPECT_EQ(bar.OnHelpHitTest({20, 20}), 77u);
    form->GetDlgItem(1432)->SetWindowContextHelpId(5);
    EXPECT_EQ(bar.OnHelpHitTest({120, 20}), 5u);
    EXPECT_EQ(bar.OnHelpHitTest({290, 55}), 0u);

    // The minimum tracking size follows the bar's minimum size.
    bar.SetMinSize({250, 10});
    MinMaxInfo info;
    info.minTrackSize = {200, 200};
    bar.OnGetMinMaxInfo(info);
    EXPECT_EQ(info.minTrackSize.x, 260);
    EXPECT_EQ(info.minTrackSize.y, 200);

    bar.DestroyWindow();
    EXPECT_FALSE(form->IsCreated());
}

TEST(FormBarTest, AFormThatCannotBeMadeLeavesTheBarEmpty) {
    TestApp app;
    TextDoc* doc = app.NewDoc();
    Frame* frame = doc->GetViews().front()->GetParentFrame();
    c_FormBar bar(163, [] { return std::unique_ptr<FormView>(); });
    ASSERT_TRUE(bar.Create("Coordinates", *frame, {400, 74}, false, 163));
    EXPECT_EQ(bar.m_form, nullptr);
    EXPECT_EQ(bar.OnHelpHitTest({1, 1}), 0u);
}

// The docked caption: the band in the active caption colour framed in 3-D,
// the title on one line left of the hide button, the cross on the button.
// A floating bar and a bar that leaves its caption to the toolkit paint
// none.  Pressing and releasing on the button hides the bar through its
// frame; a release elsewhere or a click beside the button does nothing.
TEST(FormBarTest, PaintsItsDockedCaptionAndItsHideButtonHidesIt) {
    TestApp app;
    TextDoc* doc = app.NewDoc();
    Frame* frame = doc->GetViews().front()->GetParentFrame();
    c_FormBar bar(164, {});
    ASSERT_TRUE(bar.Create("Koordinaten", *frame, {400, 74}, false, 164));
    EXPECT_EQ(bar.m_form, nullptr);  // no form class: the frame places a form
    frame->ShowControlBar(bar, true);
    ASSERT_TRUE(bar.PaintsCaption());
    ASSERT_TRUE(bar.IsCaptionShown());

    const Rect band{0, 0, 40, 15};
    const PaintList paint = bar.DescribeCaption(band);
    // clang-format off
    const std::vector<std::string> picture = {
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSH",
        "SAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAH",
        "SAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAH",
        "SAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAH",
        "SAAAAAAAAAAAAAAAAAAAAAAAAAAAAxxAAAxxAAAH",
        "SAAAAAAAAAAAAAAAAAAAAAAAAAAAAAxxAxxAAAAH",
        "SAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAxxxAAAAAH",
        "SAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAxxxAAAAAH",
        "SAAAAAAAAAAAAAAAAAAAAAAAAAAAAAxxAxxAAAAH",
        "SAAAAAAAAAAAAAAAAAAAAAAAAAAAAxxAAAxxAAAH",
        "SAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAH",
        "SAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAH",
        "SAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAH",
        "SAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAH",
        "HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH",
    };
    // clang-format on
    EXPECT_EQ(Picture(paint, {40, 15}), picture);
    const auto text = std::find_if(paint.Ops().begin(), paint.Ops().end(), [](const PaintOp& op) {
        return op.kind == PaintOp::Kind::Text;
    });
    ASSERT_NE(text, paint.Ops().end());
    EXPECT_EQ(text->text, "Koordinaten");
    EXPECT_EQ(text->rect, (Rect{4, 0, 25, 15}));  // up to 2 pixels before the button
    EXPECT_EQ(text->color, SysColor::CaptionText);
    EXPECT_EQ(text->font, SysFont::SmallCaption);
    EXPECT_EQ(SizingControlBar::HideButtonRect(band), (Rect{27, 2, 38, 13}));

    // Beside the button, and a press on it released elsewhere: nothing.
    EXPECT_FALSE(bar.OnCaptionButtonDown({10, 7}));
    EXPECT_FALSE(bar.OnCaptionButtonUp({10, 7}));
    EXPECT_TRUE(bar.OnCaptionButtonDown({32, 7}));
    // Held down, the button is sunken and its cross moves by a pixel.
    const std::vector<std::string> held = Picture(bar.DescribeCaption(band), {40, 15});
    EXPECT_EQ(held[2].substr(27, 11), "SSSSSSSSSSH");
    EXPECT_EQ(held[5].substr(27, 11), "SAAxxAAAxxH");
    EXPECT_FALSE(bar.OnCaptionButtonUp({10, 7}));
    EXPECT_FALSE(bar.IsHideButtonPressed());
    EXPECT_TRUE(bar.IsShown());
    EXPECT_TRUE(bar.OnCaptionButtonDown({32, 7}));
    EXPECT_TRUE(bar.OnCaptionButtonUp({33, 8}));
    EXPECT_FALSE(bar.IsShown());

    // Floating, the toolkit's title is the caption.
    frame->ShowControlBar(bar, true);
    bar.Float({50, 50});
    EXPECT_FALSE(bar.IsCaptionShown());
    EXPECT_TRUE(bar.DescribeCaption(band).IsEmpty());
    EXPECT_FALSE(bar.OnCaptionButtonDown({32, 7}));
    EXPECT_TRUE(bar.IsShown());

    SizingControlBar plain;
    ASSERT_TRUE(plain.Create("Ausbauten", *frame, {400, 90}, false, 192));
    EXPECT_FALSE(plain.PaintsCaption());
    EXPECT_TRUE(plain.DescribeCaption(band).IsEmpty());
}

}  // namespace
