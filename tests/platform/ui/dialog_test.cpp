/*
 * Plays the user against dialogs, controls and property sheets without a screen and checks what
 * reaches the program. For a modal run, a test first queues a script through Headless(); DoModal
 * then runs it against the live dialog, and the test checks the result, the members and the
 * message boxes afterwards. Tests that need only controls create the dialog with CreateIndirect
 * and act on the controls directly. Values travel between controls and members through
 * DoDataExchange, so the dialog and page classes here keep plain members as the expected end of
 * that path.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework_fixture.h"
#include "platform/ui/dialog.h"
#include "platform/ui/image.h"
#include "platform/ui/property_sheet.h"

namespace platform::testing {
namespace {

enum : int {
    IDC_COUNT = 1001,
    IDC_WIDTH = 1002,
    IDC_NAME = 1003,
    IDC_AUTO = 1004,
    IDC_MODE_A = 1005,
    IDC_MODE_B = 1006,
    IDC_MODE_C = 1007,
    IDC_KIND = 1008,
    IDC_APPLY_NOW = 1009,
};

// The order of the controls carries meaning. The radio buttons A, B and C stand together, the
// first with WS_GROUP, and the drop-down list after them opens the next group, so the group that
// DDX_Radio counts in has exactly three buttons. A radio button put elsewhere, or a lost WS_GROUP,
// would shift the meaning of the mode index.
DialogTemplate GridTemplate() {
    return DialogTemplate{
        165,
        "Raster Einstellungen",
        {0, 0, 200, 120},
        {
            {ControlKind::Edit, IDC_COUNT, "", {10, 10, 60, 24}},
            {ControlKind::Edit, IDC_WIDTH, "", {10, 30, 60, 44}},
            {ControlKind::Edit, IDC_NAME, "", {10, 50, 160, 64}},
            {ControlKind::CheckBox, IDC_AUTO, "&Automatisch", {70, 10, 160, 24}},
            {ControlKind::RadioButton, IDC_MODE_A, "A", {70, 30, 100, 44}, WS_VISIBLE | WS_GROUP},
            {ControlKind::RadioButton, IDC_MODE_B, "B", {100, 30, 130, 44}},
            {ControlKind::RadioButton, IDC_MODE_C, "C", {130, 30, 160, 44}},
            {ControlKind::DropDownList, IDC_KIND, "", {70, 50, 160, 100}, WS_VISIBLE | WS_GROUP},
            {ControlKind::PushButton, IDC_APPLY_NOW, "Jetzt", {10, 90, 60, 104}},
            {ControlKind::DefPushButton, IDOK, "OK", {70, 90, 120, 104}},
            {ControlKind::PushButton, IDCANCEL, "Abbrechen", {130, 90, 180, 104}},
        },
    };
}

// The public members are the data behind the controls: tests read them after DoModal to see what
// was transferred. The initial values all satisfy the checks in DoDataExchange, so pressing OK
// without typing succeeds.
class GridDialog : public Dialog {
public:
    GridDialog() : Dialog(GridTemplate()) {
        MapCommand(IDC_APPLY_NOW, [this] { ++applyNowClicks; });
        // Runs after the box has taken its new state: ticking makes IsDlgButtonChecked return 1,
        // the comparison yields false and the width field is disabled. Unticking enables it again.
        MapNotify(IDC_AUTO, BN_CLICKED, [this] {
            GetDlgItem(IDC_WIDTH)->EnableWindow(IsDlgButtonChecked(IDC_AUTO) == 0);
        });
    }

    int count = 4;
    double width = 2.5;
    std::string name = "Raster";
    bool automatic = false;
    // Position within the radio group, counted from 0, not a control id: 1 stands for IDC_MODE_B.
    int mode = 1;
    // Index into the strings added by OnInitDialog: 2 selects "grob".
    int kind = 2;
    int applyNowClicks = 0;

    // The strings must be in the list before the base call, which brings the members to the
    // controls; with an empty list there would be no entry 2 to select.
    bool OnInitDialog() override {
        Control* kinds = GetDlgItem(IDC_KIND);
        for (const char* k : {"fein", "mittel", "grob"}) kinds->AddString(k);
        return Dialog::OnInitDialog();
    }

    // One function serves both directions: it fills the controls at the start and reads them on
    // OK. Each check directly follows the transfer of its own field, so a failure is tied to that
    // field and the focus can go there. Fields are handled from top to bottom, so a bad count is
    // reported before a bad width.
    void DoDataExchange(DataExchange& dx) override {
        DDX_Text(dx, IDC_COUNT, count);
        DDV_MinMaxInt(dx, count, 1, 100);
        DDX_Text(dx, IDC_WIDTH, width);
        DDV_MinMaxDouble(dx, width, 0.1, 10.0);
        DDX_Text(dx, IDC_NAME, name);
        // Also works while the controls are being filled: it sets the edit's limit to 8, so longer
        // input is cut as it is typed instead of being refused on OK.
        DDV_MaxChars(dx, name, 8);
        DDX_Check(dx, IDC_AUTO, automatic);
        DDX_Radio(dx, IDC_MODE_A, mode);
        DDX_CBIndex(dx, IDC_KIND, kind);
    }
};

// Gives each test a fresh application and a fresh message box record. Members are destroyed in
// reverse order, so the boxes go before the application.
class DialogTest : public ::testing::Test {
protected:
    TestApp app;
    ScopedHeadlessMessageBoxes boxes;
};

TEST_F(DialogTest, MembersReachControlsAndComeBackOnOk) {
    GridDialog dlg;
    // The script is only stored here; it runs inside DoModal below, once the members have been
    // transferred to the controls.
    Headless().QueueDialogScript([](Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_COUNT), "4");
        EXPECT_EQ(d.GetDlgItemText(IDC_WIDTH), "2.5");
        EXPECT_EQ(d.GetDlgItemText(IDC_NAME), "Raster");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_MODE_B), 1);
        EXPECT_EQ(d.GetDlgItem(IDC_KIND)->GetWindowText(), "grob");
        EXPECT_EQ(d.GetDlgItem(IDC_NAME)->GetLimitText(), 8u);

        // Blanks around a number are accepted: this ends up as 12.
        d.GetDlgItem(IDC_COUNT)->UserType(" 12 ");
        d.GetDlgItem(IDC_WIDTH)->UserType("0.75");
        d.GetDlgItem(IDC_NAME)->UserType("Größenraster");  // cut at eight characters, not bytes
        // Ticking this disables the width field through the dialog's handler. The 0.75 has to be
        // typed before that; it is still read on OK although the field is disabled by then.
        d.GetDlgItem(IDC_AUTO)->UserClick();
        d.GetDlgItem(IDC_MODE_C)->UserClick();
        d.GetDlgItem(IDC_KIND)->UserSelect(0);
        // Runs the mapped command and leaves the dialog open, so the OK that follows still finds
        // it.
        d.ClickButton(IDC_APPLY_NOW);
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.count, 12);
    EXPECT_DOUBLE_EQ(dlg.width, 0.75);
    // Eight characters, but ten bytes in UTF-8, because ö and ß take two bytes each.
    EXPECT_EQ(dlg.name, "Größenra");
    EXPECT_TRUE(dlg.automatic);
    EXPECT_EQ(dlg.mode, 2);
    EXPECT_EQ(dlg.kind, 0);
    EXPECT_EQ(dlg.applyNowClicks, 1);
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(Headless().ShownDialogs(), std::vector<std::string>{"Raster Einstellungen"});
}

TEST_F(DialogTest, BadValueKeepsDialogOpenWithFocusOnTheField) {
    struct Case {
        int field;
        std::string typed;
        std::string message;
    };
    // The cases separate text that is no number from a number out of range. "99999999999" does not
    // fit a 32-bit int and is therefore reported as no integer, while "0" parses and then fails
    // the range 1 to 100. "nan" is refused as well, although strtod would accept it.
    const std::vector<Case> cases = {
        {IDC_COUNT, "zwölf", "Please enter an integer."},
        {IDC_COUNT, "", "Please enter an integer."},
        {IDC_COUNT, "99999999999", "Please enter an integer."},
        {IDC_COUNT, "0", "Please enter an integer between 1 and 100."},
        {IDC_WIDTH, "1,5", "Please enter a number."},  // '.' is this test's separator
        {IDC_WIDTH, "nan", "Please enter a number."},
        {IDC_WIDTH, "11", "Please enter a number between 0.1 and 10."},
    };
    for (const Case& c : cases) {
        boxes->Clear();
        GridDialog dlg;
        // Capturing by reference works because the script runs within this iteration's DoModal,
        // while c and dlg still exist.
        Headless().QueueDialogScript([&](Dialog& d) {
            d.GetDlgItem(c.field)->UserType(c.typed);
            d.ClickButton(IDOK);
            // A failed check must not end the dialog; otherwise the second attempt below would
            // have nothing to act on.
            EXPECT_FALSE(d.IsEnded()) << c.typed;
            EXPECT_EQ(d.GetFocusControl(), d.GetDlgItem(c.field)) << c.typed;
            // The user mends the value and tries again.
            d.GetDlgItem(c.field)->UserType(c.field == IDC_COUNT ? "7" : "3");
            d.ClickButton(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK) << c.typed;
        // Exactly one box: the first OK reports the bad value, and the mended value, 7 or 3,
        // passes silently.
        ASSERT_EQ(boxes->Shown().size(), 1u) << c.typed;
        EXPECT_EQ(boxes->Shown()[0].text, c.message);
        // Compares whichever member belongs to the field; the cast lets the double width share one
        // comparison with the int count.
        EXPECT_EQ(c.field == IDC_COUNT ? dlg.count : static_cast<int>(dlg.width),
                  c.field == IDC_COUNT ? 7 : 3);
    }
}

TEST_F(DialogTest, CancelAndUnansweredDialogsLeaveMembersAlone) {
    GridDialog dlg;
    Headless().QueueDialogScript([](Dialog& d) {
        d.GetDlgItem(IDC_COUNT)->UserType("50");
        // Cancel ends the dialog without reading the controls, so the valid 50 is dropped and
        // count stays 4.
        d.ClickButton(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.count, 4);
    // No script at all: nobody there to answer, the dialog is cancelled.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Both runs of the same dialog object are recorded, including the one that nobody answered.
    EXPECT_EQ(Headless().ShownDialogs().size(), 2u);
}

TEST_F(DialogTest, DecimalCommaOfTheUserIsShownAndAccepted) {
    // This setting is shared by all dialogs, not owned by dlg, so it has to be put back before the
    // test ends.
    GetDataExchangeTexts().decimalSeparator = ',';
    GridDialog dlg;
    Headless().QueueDialogScript([](Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_WIDTH), "2,5");
        d.GetDlgItem(IDC_WIDTH)->UserType("1,25");
        d.ClickButton(IDOK);
    });
    // The result is kept aside so that the separator is reset before anything is checked; the
    // other tests expect '.'.
    const int result = dlg.DoModal();
    GetDataExchangeTexts().decimalSeparator = '.';
    EXPECT_EQ(result, IDOK);
    EXPECT_DOUBLE_EQ(dlg.width, 1.25);
}

TEST_F(DialogTest, DisabledControlIgnoresTheUser) {
    GridDialog dlg;
    Headless().QueueDialogScript([](Dialog& d) {
        d.GetDlgItem(IDC_AUTO)->UserClick();  // the handler disables the width field
        // 9 lies within the allowed range, so if the typing got through, OK would store it and the
        // width check below would fail.
        d.GetDlgItem(IDC_WIDTH)->UserType("9");
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(dlg.width, 2.5);
}

TEST_F(DialogTest, NothingModalIsShownWhileUnattended) {
    MessageBoxService::SetUnattended(true);  // the scoped boxes restore it
    GridDialog dlg;
    Headless().QueueDialogScript([](Dialog& d) { d.ClickButton(IDOK); });
    Headless().QueueFileAnswer("x.tkp");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    FileDialog file(true);
    EXPECT_EQ(file.DoModal(), IDCANCEL);
    EXPECT_TRUE(Headless().ShownDialogs().empty());
    // The count covers both kinds of queued answers: the dialog script and the file name.
    EXPECT_EQ(Headless().PendingScripts(), 2u);  // nobody took the answers
}

TEST(DialogTemplates, RegisteredTemplateIsFoundById) {
    TestApp app;
    // Templates are registered under their first field, here 165, which is the number the Dialog
    // constructor looks up.
    RegisterDialogTemplate(GridTemplate());
    Dialog byId(165);
    EXPECT_EQ(byId.GetTemplate().caption, "Raster Einstellungen");
    // An unknown id gives a dialog with an empty template rather than an error at construction.
    Dialog missing(9999);
    EXPECT_TRUE(missing.GetTemplate().controls.empty());
}

TEST(DialogTemplates, PixelTemplatesAreNotScaledAsDialogUnits) {
    TestApp app;
    DialogTemplate units{0, "Einheiten", {0, 0, 100, 80}, {}};
    DialogTemplate pixels = units;
    pixels.inPixels = true;
    const Dialog inUnits(units);
    const Dialog inPixels(pixels);
    Rect a{10, 20, 110, 60};
    Rect b = a;
    // MapDialogRect converts the rectangle in place, hence the two copies. For dialog units the
    // test demands only that the values change, not a particular scale; for pixels they must stay
    // exactly as they were.
    inUnits.MapDialogRect(a);
    inPixels.MapDialogRect(b);
    EXPECT_NE(a, (Rect{10, 20, 110, 60}));
    EXPECT_EQ(b, (Rect{10, 20, 110, 60}));
}

// Display formats of a date picker: fields, quoted text, and formats of
// text only, which show that text instead of the date.
TEST(DatePickerFormats, FieldsQuotesAndFormatsWithoutFields) {
    // tm counts years from 1900 and months from 0, so tm_mon 2 is March. mktime takes the fields
    // as local time, and the -1 lets it work out daylight saving itself; the expected hours
    // therefore hold only if the formatting uses local time too.
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 9;
    tm.tm_isdst = -1;
    const std::int64_t seconds = std::mktime(&tm);
    // Case and quotes decide the meaning: "HH" gives 14 while "h" gives 2 with "tt" adding PM. In
    // "'am' d'.'" only the d is a field, so the result is "am 5.", and a doubled quote inside
    // quoted text gives one apostrophe.
    const std::pair<const char*, const char*> shown[] = {{"dd.MM.yyyy", "05.03.2024"},
                                                         {"d.M.yy", "5.3.24"},
                                                         {"HH:mm:ss", "14:07:09"},
                                                         {"h:mm tt", "2:07 PM"},
                                                         {"'am' d'.'", "am 5."},
                                                         {"'It''s' yyyy", "It's 2024"},
                                                         {" ", " "},
                                                         {"'offen'", "offen"}};
    for (const auto& [format, text] : shown)
        EXPECT_EQ(platform::FormatPickerDate(format, seconds), text) << format;
    // DateFormatLiteral returns the text, without its quotes, only if the format has no field at
    // all. A single field, such as the dd in "'am' dd", makes it return nullopt, meaning that a
    // date has to be formatted.
    EXPECT_EQ(platform::DateFormatLiteral(" "), std::optional<std::string>(" "));
    EXPECT_EQ(platform::DateFormatLiteral("'noch offen'"),
              std::optional<std::string>("noch offen"));
    EXPECT_EQ(platform::DateFormatLiteral(""), std::nullopt) << "the picker's own format";
    EXPECT_EQ(platform::DateFormatLiteral("'am' dd"), std::nullopt);
}

TEST(ListViewRows, ColoursStayWithTheirRowsThroughInsertSortAndDelete) {
    TestApp app;
    Dialog dialog(DialogTemplate{
        0, "Liste", {0, 0, 100, 100}, {{ControlKind::ListView, 1, "", {0, 0, 100, 100}}}});
    ASSERT_TRUE(dialog.CreateIndirect(nullptr));
    Control& list = *dialog.GetDlgItem(1);
    list.InsertColumn(0, "Nr");
    // The colour value has red in its lowest byte, as in a Windows COLORREF. The first colour
    // stays unset.
    const ControlColors red{std::nullopt, 0x0000FFu};
    // Each row is inserted at the top, so "b" goes in first and "a" then pushes it down to row 1.
    for (const auto& [text, data] : {std::pair{"b", 2}, {"a", 1}}) {
        list.InsertItem(0, text);
        list.SetRowData(0, data);
    }
    list.SetRowColors(1, red);  // "b"
    // Another row at the top moves "b" from row 1 to row 2, and its colours must move along.
    list.InsertItem(0, "c");
    list.SetRowData(0, 3);
    EXPECT_EQ(list.GetRowColors(2), red);
    // The comparison receives the row data, not the text, and answers "comes before". The data 1,
    // 2 and 3 belong to a, b and c, so "b" lands in row 1.
    list.SortItems([](std::intptr_t x, std::intptr_t y) { return x < y; });  // a, b, c
    ASSERT_EQ(list.GetItemText(1, 0), "b");
    EXPECT_EQ(list.GetRowColors(1), red);
    EXPECT_EQ(list.GetRowColors(0), ControlColors{});
    // Removing "a" moves "b" up to row 0.
    list.DeleteItem(0);
    EXPECT_EQ(list.GetRowColors(0), red);
    list.SetRowColors(7, red);  // outside: ignored
    EXPECT_EQ(list.GetRowColors(7), ControlColors{});
    list.DeleteAllItems();
    // Row 0 was red just before the list was emptied; a new row in that place must not inherit the
    // colour.
    list.InsertItem(0, "d");
    EXPECT_EQ(list.GetRowColors(0), ControlColors{});
}

// What the user does to a list view's rows and to tabs, as the dialog hears
// it: a selection moved (keys, the list's focus) only changes the item; a
// click on a row is a click, also on the row already selected.
TEST(UserNotifications, RowClicksAndTabsAsTheDialogHearsThem) {
    TestApp app;
    struct Listening : Dialog {
        using Dialog::Dialog;
        std::vector<std::pair<int, unsigned>> heard;
        // Records id and code in the order they arrive, so a case can check the sequence as well
        // as the content.
        void OnControlNotify(int id, unsigned code) override { heard.emplace_back(id, code); }
    };
    Listening dialog(DialogTemplate{0,
                                    "Liste",
                                    {0, 0, 100, 100},
                                    {{ControlKind::ListView, 1, "", {0, 0, 100, 80}},
                                     {ControlKind::TabControl, 2, "", {0, 80, 100, 100}}}});
    ASSERT_TRUE(dialog.CreateIndirect(nullptr));
    Control& list = *dialog.GetDlgItem(1);
    list.InsertColumn(0, "Nr");
    for (const char* row : {"a", "b", "c"}) list.InsertItem(list.GetItemCount(), row);
    Control& tabs = *dialog.GetDlgItem(2);
    tabs.AddString("Values");
    tabs.AddString("RAW");
    using Heard = std::vector<std::pair<int, unsigned>>;
    // The cases run in this order on the same list and tabs, and each starts from the selection
    // the one before left behind. The second click case counts as a click on a selected row only
    // because the first case selected row 1. A selection of -1 means none, and rows run from 0 to
    // 2, so 3 lies below them.
    const struct {
        const char* what;
        std::function<void()> act;
        Heard heard;
        int listSel;
        int tabSel;
    } cases[] = {
        {"keys select row 1", [&] { list.UserSelect(1); }, {{1, LVN_ITEMCHANGED}}, 1, -1},
        {"click on the selected row", [&] { list.UserClickItem(1); }, {{1, NM_CLICK}}, 1, -1},
        {"the same row again", [&] { list.UserClickItem(1); }, {{1, NM_CLICK}}, 1, -1},
        {"click on row 2",
         [&] { list.UserClickItem(2); },
         {{1, LVN_ITEMCHANGED}, {1, NM_CLICK}},
         2,
         -1},
        {"click below the rows", [&] { list.UserClickItem(3); }, {}, 2, -1},
        {"click on no row", [&] { list.UserClickItem(-1); }, {}, 2, -1},
        {"a click on tabs is no row click", [&] { tabs.UserClickItem(0); }, {}, 2, -1},
        {"the RAW tab", [&] { tabs.UserSelect(1); }, {{2, TCN_SELCHANGE}}, 2, 1},
        {"no such tab", [&] { tabs.UserSelect(2); }, {}, 2, 1},
    };
    for (const auto& c : cases) {
        // Cleared before the action, so each case sees only its own notifications.
        dialog.heard.clear();
        c.act();
        EXPECT_EQ(dialog.heard, c.heard) << c.what;
        EXPECT_EQ(list.GetCurSel(), c.listSel) << c.what;
        EXPECT_EQ(tabs.GetCurSel(), c.tabSel) << c.what;
    }
}

// An image list cuts its strip into images of one width and makes the mask
// colour transparent; a rest narrower than the width is left out.
TEST(TreeImages, AnImageListCutsItsStripAndMasksItsColour) {
    // 'm' the mask colour (red 0, green 128, blue 128), 'k' black, 'w' white.
    const std::map<char, uint32_t> palette = {
        {'m', 0xFF008080}, {'k', 0xFF000000}, {'w', 0xFFFFFFFF}};
    // Seven columns at width 3 give two images, columns 0 to 2 and 3 to 5; the seventh column is
    // the rest. Image 0 is "kmm" over "mkm", image 1 is "wwm" over "wmw".
    const Image strip = ImageFromRows({"kmmwwmk", "mkmwmwm"}, palette);
    ImageList list;
    // The mask and the pixels order their bytes differently: the mask 0x00808000 has blue at the
    // high end, the pixels are 0xAARRGGBB. Both describe the same teal, which as a pixel is
    // 0xFF008080.
    ASSERT_TRUE(list.Create(strip, 3, 10, 0x00808000));
    ASSERT_EQ(list.GetImageCount(), 2);
    EXPECT_EQ(list.GetImageWidth(), 3);
    EXPECT_EQ(list.GetImageHeight(), 2);
    EXPECT_EQ(list.GetGrow(), 10);
    EXPECT_EQ(list.GetImage(0).argb, (std::vector<uint32_t>{0xFF000000, 0, 0, 0, 0xFF000000, 0}));
    EXPECT_EQ(list.GetImage(1).argb,
              (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF}));
    // An index outside the list gives an empty image, on either side of the range.
    EXPECT_TRUE(list.GetImage(2).IsEmpty());
    EXPECT_TRUE(list.GetImage(-1).IsEmpty());
    // Another mask keeps the teal pixels.
    ASSERT_TRUE(list.Create(strip, 3, 10, 0x00FFFFFF));
    EXPECT_EQ(list.GetImage(0).argb[1], 0xFF008080u);
    // With white as the mask, the 'w' at the start of image 1 is now the transparent one.
    EXPECT_EQ(list.GetImage(1).argb[0], 0u);
    EXPECT_FALSE(list.Create(strip, 0, 10, 0));
    // A refused Create also drops the images of the successful call before it.
    EXPECT_EQ(list.GetImageCount(), 0);
    EXPECT_FALSE(list.Create(Image{}, 3, 10, 0));
}

// Tree items carry an image and a selected image (0 unless given); the
// user's opening and closing of an item notifies the dialog with the item,
// the program's own Expand does not.
class TreeDialog : public Dialog {
public:
    TreeDialog()
        : Dialog(DialogTemplate{
              0, "Baum", {0, 0, 100, 100}, {{ControlKind::TreeView, 7, "", {0, 0, 100, 100}}}}) {
        // The handler receives no arguments, so it asks the tree which item was meant and whether
        // it is now open.
        MapNotify(7, TVN_ITEMEXPANDED, [this] {
            const Control* tree = GetDlgItem(7);
            notified.emplace_back(tree->GetExpandedItem(), tree->WasExpanded());
        });
    }
    std::vector<std::pair<TreeItem, bool>> notified;
};

TEST(TreeImages, ItemsKeepTheirImagesAndTheUsersExpansionIsNotified) {
    TestApp app;
    TreeDialog dialog;
    // A reference, not a copy: it shows the entries that later actions add.
    const auto& notified = dialog.notified;
    ASSERT_TRUE(dialog.CreateIndirect(nullptr));
    Control* tree = dialog.GetDlgItem(7);
    const TreeItem root = tree->InsertTreeItem("Summe", 1, 1);
    // With two arguments the second is the parent; in the call above, the two numbers are the
    // image and the selected image. This item is given no images and so reports 0 and 0.
    const TreeItem plain = tree->InsertTreeItem("Abschnitt", root);
    int image = 0;
    int selected = 0;
    ASSERT_TRUE(tree->GetTreeItemImage(root, image, selected));
    EXPECT_EQ(std::pair(image, selected), std::pair(1, 1));
    ASSERT_TRUE(tree->GetTreeItemImage(plain, image, selected));
    EXPECT_EQ(std::pair(image, selected), std::pair(0, 0));
    const unsigned version = tree->ImageVersion();
    EXPECT_TRUE(tree->SetTreeItemImage(plain, 2, 3));
    // Only the change of the number matters, not its value.
    EXPECT_NE(tree->ImageVersion(), version);
    ASSERT_TRUE(tree->GetTreeItemImage(plain, image, selected));
    EXPECT_EQ(std::pair(image, selected), std::pair(2, 3));
    // No item has the handle 99. Setting is refused, and reading overwrites both outputs with -1
    // instead of leaving the 2 and 3 from before.
    EXPECT_FALSE(tree->SetTreeItemImage(99, 1, 1));
    EXPECT_FALSE(tree->GetTreeItemImage(99, image, selected));
    EXPECT_EQ(std::pair(image, selected), std::pair(-1, -1));

    tree->Expand(root);
    EXPECT_TRUE(notified.empty());
    tree->UserExpandTreeItem(root, true);  // already open: no change
    EXPECT_TRUE(notified.empty());
    tree->UserExpandTreeItem(root, false);
    tree->UserExpandTreeItem(root, true);
    tree->UserExpandTreeItem(99, true);
    EXPECT_EQ(notified, (std::vector<std::pair<TreeItem, bool>>{{root, false}, {root, true}}));
    EXPECT_TRUE(tree->IsExpanded(root));
    // A disabled tree ignores the user completely: root stays open and no third notification
    // arrives.
    tree->EnableWindow(false);
    tree->UserExpandTreeItem(root, false);
    EXPECT_EQ(notified.size(), 2u);
    EXPECT_TRUE(tree->IsExpanded(root));
}

// ---------------------------------------------------------------------------
// Property sheets

struct Settings {
    int zoom = 3;
    std::string font = "Arial";
};

// Edits a copy of the setting: OnInitDialog loads it, DoDataExchange moves it to and from the
// edit, and OnApply writes it back. Until then the shared Settings stay untouched. They are held
// by reference and must outlive the page.
class ZoomPage : public PropertyPage {
public:
    explicit ZoomPage(Settings& s)
        : PropertyPage(DialogTemplate{201, "Zoom", {}, {{ControlKind::Edit, 1, "", {}}}}),
          settings(s) {}
    Settings& settings;
    int zoom = 0;
    int applied = 0;
    bool OnInitDialog() override {
        // Must precede the base call, which fills the edit; otherwise it would show the initial 0.
        zoom = settings.zoom;
        return PropertyPage::OnInitDialog();
    }
    void DoDataExchange(DataExchange& dx) override {
        DDX_Text(dx, 1, zoom);
        DDV_MinMaxInt(dx, zoom, 1, 10);
    }
    bool OnApply() override {
        ++applied;
        // Reached only with a checked value: a 42 fails the range in DoDataExchange and never gets
        // this far.
        settings.zoom = zoom;
        return PropertyPage::OnApply();
    }
};

// Follows the same load, edit and apply path as ZoomPage, but its text has no check, so this page
// does not hold up leaving or OK.
class FontPage : public PropertyPage {
public:
    explicit FontPage(Settings& s)
        : PropertyPage(DialogTemplate{202, "Schrift", {}, {{ControlKind::ComboBox, 1, "", {}}}}),
          settings(s) {}
    Settings& settings;
    std::string font;
    int applied = 0;
    bool OnInitDialog() override {
        font = settings.font;
        return PropertyPage::OnInitDialog();
    }
    void DoDataExchange(DataExchange& dx) override { DDX_CBString(dx, 1, font); }
    bool OnApply() override {
        ++applied;
        settings.font = font;
        return PropertyPage::OnApply();
    }
};

// The pages are members and so are built before the constructor body adds them. The order of the
// AddPage calls sets the indices: zoom is 0, font is 1.
class SettingsSheet : public PropertySheet {
public:
    explicit SettingsSheet(Settings& s) : PropertySheet("EditorSettings"), zoom(s), font(s) {
        AddPage(zoom);
        AddPage(font);
    }
    ZoomPage zoom;
    FontPage font;
};

TEST(PropertySheet, ApplyStoresCreatedPagesAndKeepsSheetOpen) {
    TestApp app;
    ScopedHeadlessMessageBoxes boxes;
    Settings settings;
    SettingsSheet sheet(settings);
    Headless().QueueSheetScript([&](PropertySheet& s) {
        EXPECT_EQ(s.GetActiveIndex(), 0);
        EXPECT_FALSE(s.ApplyEnabled());
        EXPECT_FALSE(s.PressApply());  // greyed: nothing happens
        EXPECT_EQ(sheet.zoom.applied, 0);

        sheet.zoom.GetDlgItem(1)->UserType("7");
        // Marks the page as changed, which enables Apply; the typed 7 reaches settings only when
        // Apply is pressed.
        sheet.zoom.SetModified();
        EXPECT_TRUE(s.ApplyEnabled());
        EXPECT_TRUE(s.PressApply());
        EXPECT_FALSE(s.IsEnded());
        EXPECT_FALSE(s.ApplyEnabled());
        EXPECT_EQ(settings.zoom, 7);
        // The font page was never shown: it was neither created nor applied.
        EXPECT_FALSE(sheet.font.IsCreated());
        EXPECT_EQ(sheet.font.applied, 0);
        s.PressCancel();
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // Cancel does not undo what Apply stored; the caller restores if it wants to.
    EXPECT_EQ(settings.zoom, 7);
    // Neither the greyed press at the start nor Cancel at the end called OnApply again.
    EXPECT_EQ(sheet.zoom.applied, 1);
}

TEST(PropertySheet, InvalidPageBlocksLeavingApplyAndOk) {
    TestApp app;
    ScopedHeadlessMessageBoxes boxes;
    Settings settings;
    SettingsSheet sheet(settings);
    Headless().QueueSheetScript([&](PropertySheet& s) {
        sheet.zoom.GetDlgItem(1)->UserType("42");
        // Without this, Apply would be greyed and its press would do nothing, so one of the three
        // expected messages would be missing.
        sheet.zoom.SetModified();
        EXPECT_FALSE(s.SetActivePage(1));
        EXPECT_EQ(s.GetActiveIndex(), 0);
        EXPECT_FALSE(s.PressApply());
        s.PressOK();
        EXPECT_FALSE(s.IsEnded());
        EXPECT_EQ(settings.zoom, 3);

        sheet.zoom.GetDlgItem(1)->UserType("5");
        // Switching to the font page for the first time creates it; its control can be used only
        // after this.
        EXPECT_TRUE(s.SetActivePage(1));
        sheet.font.GetDlgItem(1)->UserType("Courier");
        // OK applies both created pages, storing the zoom of 5 and the font in one go.
        s.PressOK();
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    // One message for each blocked attempt: leaving the page, Apply and OK.
    EXPECT_EQ(boxes->Shown().size(), 3u);
    EXPECT_EQ(settings.zoom, 5);
    EXPECT_EQ(settings.font, "Courier");
    EXPECT_EQ(sheet.font.applied, 1);
}

}  // namespace
}  // namespace platform::testing
