// Dialogs built from control tables, with data exchange (DDX) between the
// controls and the dialog's members.
//
// A dialog's layout is a DialogTemplate: a caption, a size and a table of
// controls (kind, id, text, rectangle, style).  The program registers its
// templates by id (RegisterDialogTemplate) or hands one to the constructor.
// Controls are plain objects holding their values (text, check, list items,
// selection, range); the user (a toolkit backend, or a test script) changes
// them through the Control's user operations, which notify the dialog like
// real controls do (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE, ...).
//
// DoDataExchange(dx) lists DDX_ and DDV_ calls; UpdateData(false) fills the
// controls from the members, UpdateData(true) reads and validates them back.
// A failed validation shows the reason in a message box, puts the focus on
// the offending control and leaves the dialog open.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control_paint.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

namespace platform {

class Dialog;

enum class ControlKind {
    Static,
    Edit,
    PushButton,
    DefPushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    ComboBox,      // drop-down with an edit field
    DropDownList,  // drop-down list without edit field
    ListBox,
    Slider,
    Spin,
    ListView,  // rows and columns (report list, grid)
    TreeView,  // items under items
    DateTimePicker,
    Custom,  // drawn by the program (a preview, a colour swatch)
    // The tabs of pages (the strings, one a tab; the selection the page
    // shown): the dialog shows and hides each page's controls itself.
    TabControl,
    Progress,  // a bar that shows how far a job has come; the user cannot move it
};

// Control styles the model looks at.
inline constexpr unsigned WS_GROUP = 0x00020000u;
inline constexpr unsigned WS_TABSTOP = 0x00010000u;
inline constexpr unsigned ES_RIGHT = 0x0002u;
inline constexpr unsigned ES_PASSWORD = 0x0020u;  // the field shows '*' for what is typed
inline constexpr unsigned ES_MULTILINE = 0x0004u;
inline constexpr unsigned ES_AUTOHSCROLL = 0x0080u;
inline constexpr unsigned ES_READONLY = 0x0800u;
inline constexpr unsigned ES_NUMBER = 0x2000u;

// Notification codes a control sends to its dialog.
enum ControlNotify : unsigned {
    BN_CLICKED = 0,
    EN_SETFOCUS = 0x0100,
    EN_KILLFOCUS = 0x0200,
    EN_CHANGE = 0x0300,
    EN_UPDATE = 0x0400,
    CBN_SELCHANGE = 1,
    CBN_DBLCLK = 2,
    CBN_SETFOCUS = 3,
    CBN_KILLFOCUS = 4,
    CBN_EDITCHANGE = 5,
    CBN_DROPDOWN = 7,
    CBN_CLOSEUP = 8,
    LBN_SELCHANGE = 1,
    LBN_DBLCLK = 2,
    NM_CLICK = 0xFFFFFFFEu,
    NM_DBLCLK = 0xFFFFFFFDu,
    NM_RCLICK = 0xFFFFFFFBu,  // a right click (its context menu)
    LVN_ITEMCHANGED = 0xFFFFFF9Bu,
    LVN_ENDLABELEDIT = 0xFFFFFF96u,
    LVN_COLUMNCLICK = 0xFFFFFF92u,
    TVN_SELCHANGED = 0xFFFFFE6Eu,
    TVN_ITEMEXPANDED = 0xFFFFFE6Au,
    DTN_DATETIMECHANGE = 0xFFFFFD09u,
    TRBN_THUMBPOSCHANGING = 0xFFFFF9FBu,
    TCN_SELCHANGE = 0xFFFFFDD9u,
};

inline constexpr int CB_ERR = -1;
inline constexpr int LB_ERR = -1;
inline constexpr int IDC_STATIC = -1;

// Column alignment of a list view.
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;

// Tree items are handles; 0 is the invisible root.
using TreeItem = int;
inline constexpr TreeItem TVI_ROOT = 0;

struct ControlSpec {
    ControlKind kind = ControlKind::Static;
    int id = IDC_STATIC;
    std::string text;
    Rect rect;
    unsigned style = WS_VISIBLE;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    Rect rect;  // size of the dialog's client area
    std::vector<ControlSpec> controls;
    // The rectangles are in dialog units (scaled by the dialog font), or in
    // pixels for forms designed at a fixed pixel size.
    bool inPixels = false;
    // A scroll box (none when empty): the controls named stand in it, their
    // rectangles the dialog's as when the box shows its top; the box
    // scrolls (vertically and horizontally) to reach them all.
    Rect scrollBox{};
    std::vector<int> scrollBoxControls{};
    // A small tool window that stays on top, with a title but no border
    // icons (no close, minimise or maximise button).
    bool toolWindow = false;
};

// The process's dialog templates, by id (UI thread).
void RegisterDialogTemplate(DialogTemplate dialogTemplate);
const DialogTemplate* FindDialogTemplate(int id);

// Colours a dialog gives a control or one of its items to paint with, as
// 0x00BBGGRR; an empty colour leaves the toolkit's own.  (A colour swatch is
// a control painted in its background colour; an owner-drawn list paints its
// items in colours of their own.)
struct ControlColors {
    std::optional<std::uint32_t> text;
    std::optional<std::uint32_t> background;
    bool operator==(const ControlColors&) const = default;
};

// One control of a dialog.
class Control : public Window {
public:
    Control(Dialog& dialog, const ControlSpec& entry);

    ControlKind Kind() const { return kind_; }
    Dialog& GetDialog() const { return dialog_; }
    bool IsReadOnly() const { return (GetStyle() & ES_READONLY) != 0; }

    // --- check box, radio button (0 unchecked, 1 checked, 2 indeterminate)
    int GetCheck() const { return check_; }
    void SetCheck(int check) {
        check_ = check;
        NotifyPeer();
    }

    // --- edit ----------------------------------------------------------------
    void LimitText(std::size_t maxChars) {
        limit_ = maxChars;
        NotifyPeer();
    }
    std::size_t GetLimitText() const { return limit_; }

    // --- combo box, list box -----------------------------------------------
    int AddString(std::string_view text);
    int InsertString(int index, std::string_view text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const { return static_cast<int>(items_.size()); }
    int GetCurSel() const { return curSel_; }
    // -1 clears the selection; CB_ERR for an index out of range.
    int SetCurSel(int index);
    std::string GetLBText(int index) const;
    int FindStringExact(int startAfter, std::string_view text) const;
    // Selects the first item that starts with `text` (case-insensitive).
    int SelectString(int startAfter, std::string_view text);
    void SetItemData(int index, std::intptr_t data);
    std::intptr_t GetItemData(int index) const;
    void SetItemDataPtr(int index, void* data) {
        SetItemData(index, reinterpret_cast<std::intptr_t>(data));
    }
    void* GetItemDataPtr(int index) const;
    const std::vector<std::string>& Items() const { return items_; }
    // Changes whenever the items, rows, columns or tree items change, so a
    // backend can tell whether its copy is still current.
    unsigned ContentVersion() const { return contentVersion_; }

    // --- colours ---------------------------------------------------------------
    void SetColors(const ControlColors& colors);
    const ControlColors& GetColors() const { return colors_; }
    // Colours of one item of a combo or list box (ignored out of range).
    void SetItemColors(int index, const ControlColors& colors);
    ControlColors GetItemColors(int index) const;

    // --- slider, spin ------------------------------------------------------------
    void SetRange(int low, int high);
    int GetRangeMin() const { return rangeLow_; }
    int GetRangeMax() const { return rangeHigh_; }
    void SetPos(int pos);
    int GetPos() const { return pos_; }

    // --- list view (report rows) ----------------------------------------------
    int InsertColumn(int index, std::string_view heading, int format = LVCFMT_LEFT, int width = 80);
    bool DeleteColumn(int index);
    int GetColumnCount() const { return static_cast<int>(columns_.size()); }
    const std::string& GetColumnHeading(int column) const { return columns_.at(column).heading; }
    int GetColumnFormat(int column) const { return columns_.at(column).format; }
    int GetColumnWidth(int column) const { return columns_.at(column).width; }
    // Orders the rows by a comparison of their row data (stable).
    void SortItems(const std::function<bool(std::intptr_t, std::intptr_t)>& less);
    // The column whose header was clicked last (LVN_COLUMNCLICK).
    int GetClickedColumn() const { return clickedColumn_; }
    int InsertItem(int row, std::string_view text);
    bool SetItemText(int row, int column, std::string_view text);
    std::string GetItemText(int row, int column) const;
    int GetItemCount() const { return static_cast<int>(rows_.size()); }
    bool DeleteItem(int row);
    void DeleteAllItems() {
        rows_.clear();
        rowData_.clear();
        rowColors_.clear();
        curSel_ = -1;
        NotifyPeer();
    }
    void SetRowData(int row, std::intptr_t data);
    std::intptr_t GetRowData(int row) const;
    // Colours of a whole row (ignored out of range); they move with the row.
    void SetRowColors(int row, const ControlColors& colors);
    ControlColors GetRowColors(int row) const;

    // --- tree view -------------------------------------------------------------
    // Appends below `parent`; returns the new item's handle.  The item
    // shows image 0 of the tree's image list, selected or not.
    TreeItem InsertTreeItem(std::string_view text, TreeItem parent = TVI_ROOT,
                            std::intptr_t data = 0);
    // The same with the item's image and the image it shows while selected
    // (indices into the image list).
    TreeItem InsertTreeItem(std::string_view text, int image, int selectedImage,
                            TreeItem parent = TVI_ROOT, std::intptr_t data = 0);
    // The images shown beside the items (the tree's normal image list);
    // an empty list shows none.
    void SetImageList(ImageList images);
    const ImageList& GetImageList() const { return imageList_; }
    bool SetTreeItemImage(TreeItem item, int image, int selectedImage);
    // False (and both -1) for an item that does not exist.
    bool GetTreeItemImage(TreeItem item, int& image, int& selectedImage) const;
    // Changes whenever an item's image or the image list changes.
    unsigned ImageVersion() const { return imageVersion_; }
    bool DeleteTreeItem(TreeItem item);  // with everything below it
    void DeleteAllTreeItems();
    std::string GetTreeItemText(TreeItem item) const;
    std::intptr_t GetTreeItemData(TreeItem item) const;
    TreeItem GetParentItem(TreeItem item) const;
    TreeItem GetChildItem(TreeItem item) const;  // first child, 0 for none
    TreeItem GetNextSiblingItem(TreeItem item) const;
    TreeItem GetSelectedItem() const { return selectedTreeItem_; }
    bool SelectTreeItem(TreeItem item);  // 0 clears the selection
    void Expand(TreeItem item, bool expand = true);
    bool IsExpanded(TreeItem item) const;
    // The item the user opened or closed last and whether it is open now
    // (TVN_ITEMEXPANDED).
    TreeItem GetExpandedItem() const { return expandedItem_; }
    bool WasExpanded() const { return expandedOpen_; }

    // --- date and time picker (seconds since 1970) -------------------------------
    void SetTime(std::int64_t time) {
        time_ = time;
        NotifyPeer();
    }
    std::int64_t GetTime() const { return time_; }
    void SetFormat(std::string_view format) {
        format_ = std::string(format);
        NotifyPeer();
    }
    const std::string& GetFormat() const { return format_; }
    // What the picker shows: its date in its display format (the empty
    // format is the short date "dd.MM.yyyy"), or the text of a format
    // without fields.
    std::string GetDateText() const;

    // --- what a user does (tests, toolkit backends) ---------------------------
    // Each changes the value as the user would and notifies the dialog;
    // nothing happens on a disabled or hidden control.
    void UserType(
        std::string_view text);  // edit, combo box: replaces the text (EN_CHANGE / CBN_EDITCHANGE)
    void UserClick();            // button, check box, radio button (BN_CLICKED)
    void UserSelect(int index);  // combo, list box, list view, tabs (..._SELCHANGE)
    void UserSelectTreeItem(TreeItem item);  // tree view (TVN_SELCHANGED)
    // Tree view: the user opens or closes an item (TVN_ITEMEXPANDED when
    // that changes it).  Expand, the program's own, notifies nothing.
    void UserExpandTreeItem(TreeItem item, bool expand);
    void UserClickColumn(int column);        // list view header (LVN_COLUMNCLICK)
    // List view: the user clicks a row (it becomes the selected row, NM_CLICK
    // after the selection's own LVN_ITEMCHANGED when it changed).  Keys that
    // move the selection send LVN_ITEMCHANGED only.
    void UserClickItem(int row);
    void UserSetTime(std::int64_t time);     // date picker (DTN_DATETIMECHANGE)
    void UserSetPos(int pos);                // slider, spin
    void UserDoubleClick();
    // A control drawn by the program: a click (NM_CLICK) or right click
    // (NM_RCLICK) at a point of its client area, kept as ClickPoint.
    void UserClickAt(Point client, bool right);
    Point ClickPoint() const { return clickPoint_; }

    // The toolkit's mouse on a control drawn by the program.
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnRButtonUp(unsigned flags, Point p) override;

private:
    struct Column {
        std::string heading;
        int format;
        int width;
    };
    struct TreeNode {
        TreeItem parent;
        std::string text;
        std::intptr_t data;
        bool expanded;
        bool alive;
        int image = 0;
        int selectedImage = 0;
    };
    const TreeNode* Node(TreeItem item) const;
    bool Usable() const;
    Dialog& dialog_;
    ControlKind kind_;
    int check_ = 0;
    std::size_t limit_ = 0;  // 0: no limit
    std::vector<std::string> items_;
    std::vector<std::intptr_t> itemData_;
    std::vector<ControlColors> itemColors_;  // parallel to items_
    ControlColors colors_;
    int curSel_ = -1;
    int rangeLow_ = 0;
    int rangeHigh_ = 100;
    int pos_ = 0;
    std::vector<Column> columns_;
    std::vector<std::vector<std::string>> rows_;
    std::vector<std::intptr_t> rowData_;
    std::vector<ControlColors> rowColors_;  // parallel to rows_
    int clickedColumn_ = -1;
    std::vector<TreeNode> tree_;  // handle = index + 1
    TreeItem selectedTreeItem_ = 0;
    TreeItem expandedItem_ = 0;
    bool expandedOpen_ = false;
    ImageList imageList_;
    unsigned imageVersion_ = 0;
    std::int64_t time_ = 0;
    std::string format_;
    unsigned contentVersion_ = 0;
    Point clickPoint_;
    // The content changed (version and peer).
    void ContentChanged();
};

// Date picker display formats, in the Windows notation: d, dd (day), M, MM
// (month), yy, yyyy (year), h, hh, H, HH (hour), m, mm (minute), s, ss
// (second), t, tt (A/P, AM/PM); text in single quotes ('' a quote) and any
// other character stand for themselves.
// The text of a format without any field (" " shows no date); none for a
// format with a field and for the empty format.
std::optional<std::string> DateFormatLiteral(std::string_view format);
// Seconds since 1970, as local time, in a display format.
std::string FormatPickerDate(std::string_view format, std::int64_t seconds);

// Texts of data-exchange failures and the decimal separator numbers are
// shown with; the program sets its own (translated texts, ',' in German).
// "%1" and "%2" stand for the limits.
struct DataExchangeTexts {
    std::string parseInt = "Please enter an integer.";
    std::string parseUInt = "Please enter a positive integer.";
    std::string parseReal = "Please enter a number.";
    std::string intRange = "Please enter an integer between %1 and %2.";
    std::string realRange = "Please enter a number between %1 and %2.";
    std::string maxChars = "Please enter no more than %1 characters.";
    char decimalSeparator = '.';
};
DataExchangeTexts& GetDataExchangeTexts();

// Thrown by DataExchange::Fail; UpdateData catches it.
class DataExchangeFailure : public std::runtime_error {
public:
    DataExchangeFailure() : std::runtime_error("data exchange failed") {}
};

class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saveAndValidate)
        : dialog(dialog), saveAndValidate(saveAndValidate) {}

    Dialog& dialog;
    const bool saveAndValidate;

    // The control a DDX call works on; remembered for Fail.  Throws
    // std::out_of_range for an id the dialog does not have (a program error).
    Control& PrepareCtrl(int id);
    // Shows `text` (when not empty), focuses the last prepared control and
    // throws DataExchangeFailure.
    [[noreturn]] void Fail(std::string_view text = {});

    Control* lastControl = nullptr;
};

// The data exchange calls.  Loading writes the member into the control;
// saving reads and checks the control and writes the member.
void DDX_Text(DataExchange& dx, int id, std::string& value);
void DDX_Text(DataExchange& dx, int id, int& value);
void DDX_Text(DataExchange& dx, int id, unsigned& value);
void DDX_Text(DataExchange& dx, int id, long& value);
void DDX_Text(DataExchange& dx, int id, float& value);
void DDX_Text(DataExchange& dx, int id, double& value);
void DDX_Check(DataExchange& dx, int id, int& value);
void DDX_Check(DataExchange& dx, int id, bool& value);
// The radio group that starts at `id` (up to the next control with
// WS_GROUP or a control that is no radio button): the checked button's
// index, -1 for none.
void DDX_Radio(DataExchange& dx, int id, int& value);
void DDX_CBIndex(DataExchange& dx, int id, int& value);
void DDX_CBString(DataExchange& dx, int id, std::string& value);
void DDX_CBStringExact(DataExchange& dx, int id, std::string& value);
void DDX_LBIndex(DataExchange& dx, int id, int& value);
void DDX_LBString(DataExchange& dx, int id, std::string& value);
void DDX_Slider(DataExchange& dx, int id, int& value);
void DDX_DateTimeCtrl(DataExchange& dx, int id, std::int64_t& value);
void DDX_Control(DataExchange& dx, int id, Control*& control);

// Checks that run only when saving, right after the DDX call of the same
// value; a failure names the limits and keeps the dialog open.
void DDV_MinMaxInt(DataExchange& dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(DataExchange& dx, unsigned value, unsigned minValue, unsigned maxValue);
void DDV_MinMaxDouble(DataExchange& dx, double value, double minValue, double maxValue);
void DDV_MinMaxFloat(DataExchange& dx, float value, float minValue, float maxValue);
// Loading limits the edit field; saving refuses longer texts.
void DDV_MaxChars(DataExchange& dx, const std::string& value, int maxChars);

// Number texts as the dialogs show them (the user's decimal separator) and
// their parsing (either separator accepted).
std::string FormatUiNumber(double value, int significantDigits = 15);
std::optional<double> ParseUiNumber(std::string_view text);

class Dialog : public Window {
public:
    // From a registered template; a missing template gives an empty dialog.
    explicit Dialog(int templateId, Window* parent = nullptr);
    Dialog(DialogTemplate dialogTemplate, Window* parent = nullptr);
    ~Dialog() override;

    const DialogTemplate& GetTemplate() const { return template_; }
    // Dialog units (the template's, in which the model keeps the controls'
    // rectangles) into the pixels the dialog shows them in.
    void MapDialogRect(Rect& rect) const;
    int GetTemplateId() const { return template_.id; }
    Window* GetOwner() const { return owner_; }

    // Runs the dialog modally through the backend; IDOK, IDCANCEL or what
    // EndDialog was given.
    virtual int DoModal();
    // Creates the dialog's window and controls and runs OnInitDialog; used
    // by modal loops and for modeless dialogs and pages.
    bool CreateIndirect(Window* parent);
    // Ends a modal loop with `result` (a modeless dialog is destroyed).
    void EndDialog(int result);
    bool IsEnded() const { return ended_; }
    int GetResult() const { return result_; }

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(DataExchange& /*dx*/) {}
    // false when a value failed; the box was shown and the focus moved.
    bool UpdateData(bool saveAndValidate = true);

    // --- controls -------------------------------------------------------------
    Control* GetDlgItem(int id) const;
    std::vector<Control*> GetControls() const;
    void SetDlgItemText(int id, std::string_view text);
    std::string GetDlgItemText(int id) const;
    void SetDlgItemInt(int id, int value);
    // The number in the field; `ok` tells whether it was one.
    int GetDlgItemInt(int id, bool* ok = nullptr) const;
    void CheckDlgButton(int id, int check);
    int IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId) const;
    void GotoDlgCtrl(Control* control);
    Control* GetFocusControl() const { return focus_; }

    // A control's notification; the default runs the handler mapped with
    // MapNotify, else for a click: IDOK OnOK, IDCANCEL OnCancel, any other
    // button the command of its id in this dialog's table.
    virtual void OnControlNotify(int id, unsigned code);
    // A slider or spin control moved.
    virtual void OnScroll(Control& /*control*/) {}
    // What a control drawn by the program (ControlKind::Custom) shows, in
    // its client coordinates; asked whenever the toolkit paints it.  Nothing
    // added leaves the control's plain background.
    virtual void OnDrawControl(Control& /*control*/, ControlPaint& /*paint*/) {}
    // The radio buttons of the group `control` belongs to, in table order.
    std::vector<Control*> RadioGroupOf(const Control& control) const;
    // What a user does with the dialog's buttons.
    void ClickButton(int id);

protected:
    void MapNotify(int id, unsigned code, std::function<void()> handler);

private:
    void BuildControls();
    int OnCreate(const CreateStruct& cs) override;

    DialogTemplate template_;
    Window* owner_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::map<std::pair<int, unsigned>, std::function<void()>> notify_;
    Control* focus_ = nullptr;
    int result_ = 0;
    bool ended_ = false;
    bool modeless_ = false;
};

}  // namespace platform
