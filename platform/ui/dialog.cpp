/*
 * Implements dialogs built from templates, their controls and the data exchange between controls
 * and a dialog's variables. A Dialog copies its template, OnCreate turns the specs into Control
 * objects, and OnInitDialog fills them by UpdateData(false). User actions enter through the User
 * methods of Control, which update the control and then notify the dialog; OnControlNotify runs a
 * mapped handler or, for a click, falls back to OK, Cancel or a command. OnOK reads the controls
 * back with UpdateData(true), where a failed check throws and keeps the dialog open.
 */
#include "platform/ui/dialog.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <utility>

#include "platform/base/numbers.h"
#include "platform/ui/application.h"
#include "platform/ui/backend.h"

namespace platform {
namespace {

std::map<int, DialogTemplate>& Templates() {
    static std::map<int, DialogTemplate> templates;
    return templates;
}

// Characters, not bytes, count against an edit field's limit.
std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) {
        // A byte of the form 10xxxxxx continues a UTF-8 character, so counting the others counts
        // characters: "é" is C3 A9 and counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

std::string Utf8Prefix(std::string_view text, std::size_t chars) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Cuts where character number chars + 1 starts, so a multi-byte character is not
            // split. For "aéb" and 2 the start of b at byte 3 is found with n == 2, and the three
            // bytes before it are returned.
            if (n == chars) return std::string(text.substr(0, i));
            ++n;
        }
    }
    return std::string(text);
}

char Fold(char c) {
    // Folds A to Z and leaves other bytes alone, so UTF-8 sequences stay intact but Ä and ä
    // compare as different.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Fold(text[i]) != Fold(prefix[i])) return false;
    }
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

std::string Fill(std::string text, std::string_view one, std::string_view two = {}) {
    if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, one);
    if (const auto at = text.find("%2"); at != std::string::npos) text.replace(at, 2, two);
    return text;
}

bool IsList(ControlKind kind) {
    return kind == ControlKind::ComboBox || kind == ControlKind::DropDownList ||
           kind == ControlKind::ListBox || kind == ControlKind::TabControl;
}

}  // namespace

void RegisterDialogTemplate(DialogTemplate dialogTemplate) {
    const int id = dialogTemplate.id;
    // Registering an id again overwrites the stored template in place, so a pointer from
    // FindDialogTemplate then shows the new contents. Existing dialogs are not affected, since
    // their constructor copies the template.
    Templates()[id] = std::move(dialogTemplate);
}

const DialogTemplate* FindDialogTemplate(int id) {
    const auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : &it->second;
}

DataExchangeTexts& GetDataExchangeTexts() {
    static DataExchangeTexts texts;
    return texts;
}

std::string FormatUiNumber(double value, int significantDigits) {
    std::string text = CFormat("%.*g", significantDigits, value);
    const char sep = GetDataExchangeTexts().decimalSeparator;
    if (sep != '.') std::replace(text.begin(), text.end(), '.', sep);
    return text;
}

std::optional<double> ParseUiNumber(std::string_view text) {
    std::string plain(text);
    const char sep = GetDataExchangeTexts().decimalSeparator;
    // With a comma as separator both "1,5" and "1.5" reach ParseDouble as "1.5".
    if (sep != '.') std::replace(plain.begin(), plain.end(), sep, '.');
    auto value = ParseDouble(plain, '.');
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

// ---------------------------------------------------------------------------
// Control

Control::Control(Dialog& dialog, const ControlSpec& entry) : dialog_(dialog), kind_(entry.kind) {
    CreateStruct cs;
    cs.title = entry.text;
    cs.rect = entry.rect;
    cs.style = entry.style | WS_CHILD;
    cs.id = entry.id;
    cs.parent = &dialog;
    Create(cs);
}

bool Control::Usable() const {
    // Every User method asks this first, so a hidden or disabled control ignores the user. Setters
    // for the program, such as SetCurSel and SetPos, do not ask.
    return IsCreated() && IsWindowEnabled() && IsShown();
}

void Control::ContentChanged() {
    // Counts changes to items, rows, columns and tree nodes, so that a peer can tell them from a
    // mere change of selection or position, for which NotifyPeer alone is called.
    ++contentVersion_;
    NotifyPeer();
}

int Control::AddString(std::string_view text) {
    // items_, itemData_ and itemColors_ run in parallel; an index valid in one must be valid in
    // the others, so insertions and deletions touch the three together.
    items_.emplace_back(text);
    itemData_.push_back(0);
    itemColors_.emplace_back();
    ContentChanged();
    return static_cast<int>(items_.size()) - 1;
}

int Control::InsertString(int index, std::string_view text) {
    if (index < 0 || index > GetCount()) index = GetCount();
    items_.insert(items_.begin() + index, std::string(text));
    itemData_.insert(itemData_.begin() + index, 0);
    itemColors_.insert(itemColors_.begin() + index, ControlColors{});
    // Keeps the same item selected after the shift: with item 2 selected, inserting at 1 makes it
    // 3. No selection, -1, is below any index here and stays.
    if (curSel_ >= index) ++curSel_;
    ContentChanged();
    return index;
}

int Control::DeleteString(int index) {
    if (index < 0 || index >= GetCount()) return CB_ERR;
    items_.erase(items_.begin() + index);
    itemData_.erase(itemData_.begin() + index);
    itemColors_.erase(itemColors_.begin() + index);
    // Losing the selected item leaves none selected, and a selection behind it moves down by one
    // with its item. The return value is the number of items left, not an index.
    if (curSel_ == index)
        curSel_ = -1;
    else if (curSel_ > index)
        --curSel_;
    ContentChanged();
    return GetCount();
}

void Control::ResetContent() {
    items_.clear();
    itemData_.clear();
    itemColors_.clear();
    curSel_ = -1;
    if (kind_ == ControlKind::DropDownList) SetWindowText({});
    ContentChanged();
}

int Control::SetCurSel(int index) {
    // -1 is a valid request for no selection. An index outside the list clears the selection as
    // well and answers CB_ERR.
    if (index < -1 || index >= GetCount()) {
        curSel_ = -1;
        if (kind_ == ControlKind::DropDownList) SetWindowText({});
        NotifyPeer();
        return CB_ERR;
    }
    curSel_ = index;
    if (kind_ == ControlKind::ComboBox || kind_ == ControlKind::DropDownList)
        SetWindowText(index >= 0 ? items_[index] : std::string());
    NotifyPeer();
    return index;
}

std::string Control::GetLBText(int index) const {
    return index >= 0 && index < GetCount() ? items_[index] : std::string();
}

int Control::FindStringExact(int startAfter, std::string_view text) const {
    const int n = GetCount();
    for (int k = 1; k <= n; ++k) {
        // Searches in a circle, starting after startAfter and ending on it. With three items,
        // startAfter 1 visits 2, 0, 1, and -1 visits 0, 1, 2. An empty list skips the loop, and
        // with it a division by zero.
        const int i = (startAfter + k + n) % n;
        if (EqualsNoCase(items_[i], text)) return i;
    }
    return CB_ERR;
}

int Control::SelectString(int startAfter, std::string_view text) {
    const int n = GetCount();
    for (int k = 1; k <= n; ++k) {
        const int i = (startAfter + k + n) % n;
        // Unlike in FindStringExact a matching beginning is enough: "Ar" selects "Arial". The
        // search order is the same, an empty text matches the first item visited, and the old
        // selection stays when nothing matches.
        if (StartsWithNoCase(items_[i], text)) return SetCurSel(i);
    }
    return CB_ERR;
}

void Control::SetItemData(int index, std::intptr_t data) {
    if (index >= 0 && index < GetCount()) itemData_[index] = data;
}

std::intptr_t Control::GetItemData(int index) const {
    return index >= 0 && index < GetCount() ? itemData_[index] : CB_ERR;
}

void Control::SetColors(const ControlColors& colors) {
    if (colors_ == colors) return;
    colors_ = colors;
    NotifyPeer();
}

void Control::SetItemColors(int index, const ControlColors& colors) {
    if (index < 0 || index >= GetCount() || itemColors_[index] == colors) return;
    itemColors_[index] = colors;
    ContentChanged();
}

ControlColors Control::GetItemColors(int index) const {
    return index >= 0 && index < GetCount() ? itemColors_[index] : ControlColors{};
}

void Control::SetRange(int low, int high) {
    rangeLow_ = std::min(low, high);
    rangeHigh_ = std::max(low, high);
    pos_ = std::clamp(pos_, rangeLow_, rangeHigh_);
    NotifyPeer();
}

void Control::SetPos(int pos) {
    pos_ = std::clamp(pos, rangeLow_, rangeHigh_);
    NotifyPeer();
}

void* Control::GetItemDataPtr(int index) const {
    return index >= 0 && index < GetCount() ? reinterpret_cast<void*>(itemData_[index]) : nullptr;
}

int Control::InsertColumn(int index, std::string_view heading, int format, int width) {
    if (index < 0 || index > GetColumnCount()) index = GetColumnCount();
    columns_.insert(columns_.begin() + index, Column{std::string(heading), format, width});
    for (auto& row : rows_) {
        // Rows may hold fewer cells than there are columns; GetItemText reads a cell that is not
        // stored as empty. A row too short to reach the new column is therefore left alone.
        if (static_cast<int>(row.size()) >= index) row.insert(row.begin() + index, std::string());
    }
    ContentChanged();
    return index;
}

bool Control::DeleteColumn(int index) {
    if (index < 0 || index >= GetColumnCount()) return false;
    columns_.erase(columns_.begin() + index);
    for (auto& row : rows_) {
        if (index < static_cast<int>(row.size())) row.erase(row.begin() + index);
    }
    ContentChanged();
    return true;
}

void Control::SortItems(const std::function<bool(std::intptr_t, std::intptr_t)>& less) {
    std::vector<std::size_t> order(rows_.size());
    // Sorts row numbers rather than rows, so that texts, data and colours can follow one order.
    // With data 30, 10, 20 and an ascending less, order becomes 1, 2, 0, and a selection on row 0
    // moves to row 2. Rows that compare equal keep their order, and less must be a strict weak
    // ordering.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return less(rowData_[a], rowData_[b]); });
    std::vector<std::vector<std::string>> rows;
    std::vector<std::intptr_t> data;
    std::vector<ControlColors> colors;
    int selected = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        rows.push_back(std::move(rows_[order[i]]));
        data.push_back(rowData_[order[i]]);
        colors.push_back(rowColors_[order[i]]);
        if (static_cast<int>(order[i]) == curSel_) selected = static_cast<int>(i);
    }
    rows_ = std::move(rows);
    rowData_ = std::move(data);
    rowColors_ = std::move(colors);
    curSel_ = selected;
    ContentChanged();
}

const Control::TreeNode* Control::Node(TreeItem item) const {
    // A TreeItem is the node's place in tree_ plus one, which leaves 0 for none. Deleted nodes
    // keep their place with alive false and are treated like unknown handles.
    if (item <= 0 || item > static_cast<int>(tree_.size())) return nullptr;
    const TreeNode& node = tree_[item - 1];
    return node.alive ? &node : nullptr;
}

TreeItem Control::InsertTreeItem(std::string_view text, TreeItem parent, std::intptr_t data) {
    return InsertTreeItem(text, 0, 0, parent, data);
}

TreeItem Control::InsertTreeItem(std::string_view text, int image, int selectedImage,
                                 TreeItem parent, std::intptr_t data) {
    // A top-level node stores TVI_ROOT as its parent. Under a parent that is unknown or deleted
    // nothing is inserted, and 0 comes back.
    if (parent != TVI_ROOT && !Node(parent)) return 0;
    tree_.push_back(TreeNode{parent, std::string(text), data, false, true, image, selectedImage});
    ContentChanged();
    return static_cast<TreeItem>(tree_.size());
}

void Control::SetImageList(ImageList images) {
    imageList_ = std::move(images);
    ++imageVersion_;
    NotifyPeer();
}

bool Control::SetTreeItemImage(TreeItem item, int image, int selectedImage) {
    if (!Node(item)) return false;
    TreeNode& node = tree_[item - 1];
    // Setting the same images again counts as success but spares the peer a refresh. Images have a
    // version of their own, so a change here does not count as changed content.
    if (node.image == image && node.selectedImage == selectedImage) return true;
    node.image = image;
    node.selectedImage = selectedImage;
    ++imageVersion_;
    NotifyPeer();
    return true;
}

bool Control::GetTreeItemImage(TreeItem item, int& image, int& selectedImage) const {
    const TreeNode* node = Node(item);
    image = node ? node->image : -1;
    selectedImage = node ? node->selectedImage : -1;
    return node != nullptr;
}

bool Control::DeleteTreeItem(TreeItem item) {
    if (!Node(item)) return false;
    // Asks for the first child again on each round, because the one just deleted is no longer
    // alive and drops out of the search. The recursion also clears a selection that lies deeper in
    // the branch.
    for (TreeItem child = GetChildItem(item); child != 0; child = GetChildItem(item))
        DeleteTreeItem(child);
    // The slot is not erased: that would shift the handles of the nodes after it.
    tree_[item - 1].alive = false;
    if (selectedTreeItem_ == item) selectedTreeItem_ = 0;
    ContentChanged();
    return true;
}

void Control::DeleteAllTreeItems() {
    // Numbering starts again at 1, so a handle kept from before this call may name a different,
    // newer node.
    tree_.clear();
    selectedTreeItem_ = 0;
    expandedItem_ = 0;
    ContentChanged();
}

std::string Control::GetTreeItemText(TreeItem item) const {
    const TreeNode* node = Node(item);
    return node ? node->text : std::string();
}

std::intptr_t Control::GetTreeItemData(TreeItem item) const {
    const TreeNode* node = Node(item);
    return node ? node->data : 0;
}

TreeItem Control::GetParentItem(TreeItem item) const {
    const TreeNode* node = Node(item);
    return node ? node->parent : 0;
}

TreeItem Control::GetChildItem(TreeItem item) const {
    // Siblings are ordered by insertion, since nodes are appended and this scan returns the lowest
    // living slot. Passing TVI_ROOT finds the first top-level node.
    for (std::size_t i = 0; i < tree_.size(); ++i) {
        if (tree_[i].alive && tree_[i].parent == item) return static_cast<TreeItem>(i + 1);
    }
    return 0;
}

TreeItem Control::GetNextSiblingItem(TreeItem item) const {
    const TreeNode* node = Node(item);
    if (!node) return 0;
    // item is the handle, one more than its own index, so the scan begins at the slot after it.
    for (std::size_t i = static_cast<std::size_t>(item); i < tree_.size(); ++i) {
        if (tree_[i].alive && tree_[i].parent == node->parent) return static_cast<TreeItem>(i + 1);
    }
    return 0;
}

bool Control::SelectTreeItem(TreeItem item) {
    if (item != 0 && !Node(item)) return false;
    selectedTreeItem_ = item;
    NotifyPeer();
    return true;
}

void Control::Expand(TreeItem item, bool expand) {
    if (!Node(item)) return;
    tree_[item - 1].expanded = expand;
    NotifyPeer();
}

bool Control::IsExpanded(TreeItem item) const {
    const TreeNode* node = Node(item);
    return node && node->expanded;
}

int Control::InsertItem(int row, std::string_view text) {
    if (row < 0 || row > GetItemCount()) row = GetItemCount();
    // At least one cell even before any column exists, so that cells[0] below is valid.
    std::vector<std::string> cells(std::max(1, GetColumnCount()));
    cells[0] = std::string(text);
    rows_.insert(rows_.begin() + row, std::move(cells));
    rowData_.insert(rowData_.begin() + row, 0);
    rowColors_.insert(rowColors_.begin() + row, ControlColors{});
    if (curSel_ >= row) ++curSel_;
    ContentChanged();
    return row;
}

bool Control::SetItemText(int row, int column, std::string_view text) {
    if (row < 0 || row >= GetItemCount() || column < 0) return false;
    auto& cells = rows_[row];
    // Grows a short row up to the column written, but not beyond the columns that exist: with four
    // columns and a row of one cell, writing column 2 gives it three cells, and writing column 4
    // fails.
    if (column >= static_cast<int>(cells.size())) {
        if (column >= std::max(1, GetColumnCount())) return false;
        cells.resize(column + 1);
    }
    cells[column] = std::string(text);
    ContentChanged();
    return true;
}

std::string Control::GetItemText(int row, int column) const {
    if (row < 0 || row >= GetItemCount() || column < 0) return {};
    const auto& cells = rows_[row];
    return column < static_cast<int>(cells.size()) ? cells[column] : std::string();
}

bool Control::DeleteItem(int row) {
    if (row < 0 || row >= GetItemCount()) return false;
    rows_.erase(rows_.begin() + row);
    rowData_.erase(rowData_.begin() + row);
    rowColors_.erase(rowColors_.begin() + row);
    if (curSel_ == row)
        curSel_ = -1;
    else if (curSel_ > row)
        --curSel_;
    ContentChanged();
    return true;
}

void Control::SetRowData(int row, std::intptr_t data) {
    if (row >= 0 && row < GetItemCount()) rowData_[row] = data;
}

std::intptr_t Control::GetRowData(int row) const {
    return row >= 0 && row < GetItemCount() ? rowData_[row] : 0;
}

void Control::SetRowColors(int row, const ControlColors& colors) {
    if (row < 0 || row >= GetItemCount() || rowColors_[row] == colors) return;
    rowColors_[row] = colors;
    ContentChanged();
}

ControlColors Control::GetRowColors(int row) const {
    return row >= 0 && row < GetItemCount() ? rowColors_[row] : ControlColors{};
}

void Control::UserType(std::string_view text) {
    if (!Usable() || IsReadOnly()) return;
    if (kind_ != ControlKind::Edit && kind_ != ControlKind::ComboBox) return;
    // Typed text replaces the whole field and is cut to limit_ characters, not bytes; a limit of 0
    // means none.
    std::string typed =
        limit_ > 0 && Utf8Length(text) > limit_ ? Utf8Prefix(text, limit_) : std::string(text);
    SetWindowText(typed);
    if (kind_ == ControlKind::ComboBox) {
        // Typing in a combo box's field leaves no item selected.
        curSel_ = -1;
        dialog_.OnControlNotify(GetDlgCtrlID(), CBN_EDITCHANGE);
    } else {
        dialog_.OnControlNotify(GetDlgCtrlID(), EN_CHANGE);
    }
}

void Control::UserClick() {
    if (!Usable()) return;
    switch (kind_) {
        case ControlKind::CheckBox:
            SetCheck(check_ == 1 ? 0 : 1);
            break;
        case ControlKind::RadioButton:
            // Sets the whole group before the notification, so a handler that reads the buttons
            // already sees the new choice.
            for (Control* other : dialog_.RadioGroupOf(*this))
                other->SetCheck(other == this ? 1 : 0);
            break;
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            break;
        default:
            return;
    }
    dialog_.OnControlNotify(GetDlgCtrlID(), BN_CLICKED);
}

void Control::UserSelect(int index) {
    if (!Usable()) return;
    // List views keep rows instead of items, so their bounds come from GetItemCount, and
    // SetCurSel, which checks against GetCount, is not used.
    if (kind_ == ControlKind::ListView) {
        if (index < -1 || index >= GetItemCount()) return;
        curSel_ = index;
        NotifyPeer();
        dialog_.OnControlNotify(GetDlgCtrlID(), LVN_ITEMCHANGED);
        return;
    }
    if (!IsList(kind_) || index < -1 || index >= GetCount()) return;
    SetCurSel(index);
    dialog_.OnControlNotify(GetDlgCtrlID(), kind_ == ControlKind::ListBox      ? LBN_SELCHANGE
                                            : kind_ == ControlKind::TabControl ? TCN_SELCHANGE
                                                                               : CBN_SELCHANGE);
}

void Control::UserSelectTreeItem(TreeItem item) {
    if (!Usable() || kind_ != ControlKind::TreeView || item == selectedTreeItem_) return;
    if (!SelectTreeItem(item)) return;
    dialog_.OnControlNotify(GetDlgCtrlID(), TVN_SELCHANGED);
}

void Control::UserExpandTreeItem(TreeItem item, bool expand) {
    if (!Usable() || kind_ != ControlKind::TreeView) return;
    const TreeNode* node = Node(item);
    if (!node || node->expanded == expand) return;
    Expand(item, expand);
    // Stored before the notification, which carries an id and a code but no item; a handler has to
    // ask the control which node was opened or closed.
    expandedItem_ = item;
    expandedOpen_ = expand;
    dialog_.OnControlNotify(GetDlgCtrlID(), TVN_ITEMEXPANDED);
}

void Control::UserClickItem(int row) {
    if (!Usable() || kind_ != ControlKind::ListView || row < 0 || row >= GetItemCount()) return;
    // A click on another row reports the new selection first and the click second; on the selected
    // row the click alone is reported.
    if (curSel_ != row) {
        curSel_ = row;
        NotifyPeer();
        dialog_.OnControlNotify(GetDlgCtrlID(), LVN_ITEMCHANGED);
    }
    dialog_.OnControlNotify(GetDlgCtrlID(), NM_CLICK);
}

void Control::UserClickColumn(int column) {
    if (!Usable() || kind_ != ControlKind::ListView || column < 0 || column >= GetColumnCount())
        return;
    clickedColumn_ = column;
    dialog_.OnControlNotify(GetDlgCtrlID(), LVN_COLUMNCLICK);
}

std::string Control::GetDateText() const {
    return FormatPickerDate(format_.empty() ? std::string_view("dd.MM.yyyy") : format_, time_);
}

namespace {

bool DateFieldLetter(char c) {
    return c == 'd' || c == 'M' || c == 'y' || c == 'g' || c == 'h' || c == 'H' || c == 'm' ||
           c == 's' || c == 't';
}

// Walks a display format: each run of one field letter goes to `field`
// (letter, count), each literal character to `literal`.
template <class Field, class Literal>
void WalkDateFormat(std::string_view format, Field field, Literal literal) {
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        // Quoted text is literal, and two quotes inside it stand for one: 'o''clock' yields
        // o'clock. Without a closing quote the rest of the format is literal.
        if (c == '\'') {
            for (++i; i < format.size(); ++i) {
                if (format[i] != '\'') {
                    literal(format[i]);
                } else if (i + 1 < format.size() && format[i + 1] == '\'') {
                    literal('\'');
                    ++i;
                } else {
                    break;
                }
            }
            ++i;
        } else if (DateFieldLetter(c)) {
            // The length of the run chooses the form: "dd.MM.yyyy" calls field with d 2, M 2 and y
            // 4, and literal with the dots between them.
            std::size_t n = 1;
            while (i + n < format.size() && format[i + n] == c) ++n;
            field(c, n);
            i += n;
        } else {
            literal(c);
            ++i;
        }
    }
}

}  // namespace

std::optional<std::string> DateFormatLiteral(std::string_view format) {
    // The result is the fixed text of a format made of literals alone, for which the time has no
    // effect on the output. An empty format answers nullopt instead, because GetDateText replaces
    // it with a date format.
    if (format.empty()) return std::nullopt;
    bool fields = false;
    std::string text;
    WalkDateFormat(
        format, [&](char, std::size_t) { fields = true; }, [&](char c) { text += c; });
    if (fields) return std::nullopt;
    return text;
}

std::string FormatPickerDate(std::string_view format, std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // Converts to the local time zone of the process, so the same seconds can print as another day
    // elsewhere.
    localtime_r(&t, &tm);
    std::string out;
    const auto number = [&out](int value, std::size_t digits) {
        std::string n = std::to_string(value);
        if (n.size() < digits) n.insert(0, digits - n.size(), '0');
        out += n;
    };
    WalkDateFormat(
        format,
        [&](char c, std::size_t n) {
            const std::size_t pad = n >= 2 ? 2 : 1;
            switch (c) {
                case 'd':
                    number(tm.tm_mday, pad);
                    break;
                case 'M':
                    number(tm.tm_mon + 1, pad);
                    break;
                case 'y':
                    // Three or more letters give the full year and fewer the last two digits: 2005
                    // prints as 2005 for yyyy, 05 for yy and 5 for y.
                    if (n >= 3)
                        number(tm.tm_year + 1900, 4);
                    else
                        number((tm.tm_year + 1900) % 100, pad);
                    break;
                case 'h':
                    // On the twelve-hour clock hours 0 and 12 both print as 12, and 15 prints as
                    // 3.
                    number(tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, pad);
                    break;
                case 'H':
                    number(tm.tm_hour, pad);
                    break;
                case 'm':
                    number(tm.tm_min, pad);
                    break;
                case 's':
                    number(tm.tm_sec, pad);
                    break;
                case 't':
                    out += tm.tm_hour < 12 ? (n >= 2 ? "AM" : "A") : (n >= 2 ? "PM" : "P");
                    break;
                default:
                    break;  // the era: none
            }
        },
        [&](char c) { out += c; });
    return out;
}

void Control::UserSetTime(std::int64_t time) {
    if (!Usable() || kind_ != ControlKind::DateTimePicker) return;
    SetTime(time);
    dialog_.OnControlNotify(GetDlgCtrlID(), DTN_DATETIMECHANGE);
}

void Control::UserSetPos(int pos) {
    if (!Usable() || (kind_ != ControlKind::Slider && kind_ != ControlKind::Spin)) return;
    // SetPos clamps to the range first, so OnScroll finds the position that was really taken.
    SetPos(pos);
    dialog_.OnScroll(*this);
}

void Control::UserDoubleClick() {
    if (!Usable()) return;
    switch (kind_) {
        case ControlKind::ListBox:
            dialog_.OnControlNotify(GetDlgCtrlID(), LBN_DBLCLK);
            break;
        case ControlKind::ComboBox:
        case ControlKind::DropDownList:
            dialog_.OnControlNotify(GetDlgCtrlID(), CBN_DBLCLK);
            break;
        case ControlKind::ListView:
            dialog_.OnControlNotify(GetDlgCtrlID(), NM_DBLCLK);
            break;
        default:
            break;
    }
}

void Control::UserClickAt(Point client, bool right) {
    if (!Usable() || kind_ != ControlKind::Custom) return;
    // Kept for the handler, since the notification has no room for a point.
    clickPoint_ = client;
    dialog_.OnControlNotify(GetDlgCtrlID(), right ? NM_RCLICK : NM_CLICK);
}

void Control::OnLButtonDown(unsigned /*flags*/, Point p) {
    UserClickAt(p, false);
}

void Control::OnRButtonUp(unsigned /*flags*/, Point p) {
    UserClickAt(p, true);
}

// ---------------------------------------------------------------------------
// Data exchange

Control& DataExchange::PrepareCtrl(int id) {
    Control* control = dialog.GetDlgItem(id);
    // Asking for an id the template lacks is an error in the program, not in the input:
    // std::out_of_range is not caught by UpdateData and goes on to its caller.
    if (!control)
        throw std::out_of_range("dialog " + std::to_string(dialog.GetTemplateId()) +
                                " has no control " + std::to_string(id));
    // Remembered for Fail, which puts the focus there, and for DDV_MaxChars, which limits it. A
    // DDV call therefore has to follow the DDX call for its control.
    lastControl = control;
    return *control;
}

void DataExchange::Fail(std::string_view text) {
    if (!text.empty()) {
        const auto* app = Application::Current();
        MessageBoxService::Show(text, app ? app->GetAppName() : std::string(),
                                MB_OK | MB_ICONWARNING, dialog.Handle());
    }
    if (lastControl) dialog.GotoDlgCtrl(lastControl);
    // Fail does not return, and callers rely on it: IntegerText reads *parsed right after the test
    // that leads here. UpdateData catches the exception, so later controls are not read, while
    // variables already read keep their new values.
    throw DataExchangeFailure();
}

namespace {

template <class T>
void IntegerText(DataExchange& dx, int id, T& value, std::int64_t low, std::int64_t high,
                 const std::string& failText) {
    Control& control = dx.PrepareCtrl(id);
    if (!dx.saveAndValidate) {
        control.SetWindowText(std::to_string(value));
        return;
    }
    const auto parsed = ParseInt(control.GetWindowText());
    // The bounds are those of the variable's type and are tested before the cast, so for an
    // unsigned "-1" fails instead of turning into a huge number. On failure value is unchanged.
    if (!parsed || *parsed < low || *parsed > high) dx.Fail(failText);
    value = static_cast<T>(*parsed);
}

}  // namespace

void DDX_Text(DataExchange& dx, int id, std::string& value) {
    Control& control = dx.PrepareCtrl(id);
    if (dx.saveAndValidate)
        value = control.GetWindowText();
    else
        control.SetWindowText(value);
}

void DDX_Text(DataExchange& dx, int id, int& value) {
    IntegerText(dx, id, value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                GetDataExchangeTexts().parseInt);
}

void DDX_Text(DataExchange& dx, int id, unsigned& value) {
    IntegerText(dx, id, value, 0, std::numeric_limits<unsigned>::max(),
                GetDataExchangeTexts().parseUInt);
}

void DDX_Text(DataExchange& dx, int id, long& value) {
    IntegerText(dx, id, value, std::numeric_limits<long>::min(), std::numeric_limits<long>::max(),
                GetDataExchangeTexts().parseInt);
}

void DDX_Text(DataExchange& dx, int id, double& value) {
    Control& control = dx.PrepareCtrl(id);
    if (!dx.saveAndValidate) {
        // Fifteen significant digits are as many as a double keeps for sure, so 0.1 shows as 0.1
        // and not with a tail of rounding digits.
        control.SetWindowText(FormatUiNumber(value, 15));
        return;
    }
    const auto parsed = ParseUiNumber(control.GetWindowText());
    if (!parsed) dx.Fail(GetDataExchangeTexts().parseReal);
    value = *parsed;
}

void DDX_Text(DataExchange& dx, int id, float& value) {
    Control& control = dx.PrepareCtrl(id);
    if (!dx.saveAndValidate) {
        // Six digits suit a float; with fifteen the float 0.1 would show as 0.100000001490116.
        control.SetWindowText(FormatUiNumber(value, 6));
        return;
    }
    const auto parsed = ParseUiNumber(control.GetWindowText());
    // A value that a double can hold may be too large for a float, such as 1e39, and converting it
    // would be undefined.
    if (!parsed || std::fabs(*parsed) > std::numeric_limits<float>::max())
        dx.Fail(GetDataExchangeTexts().parseReal);
    value = static_cast<float>(*parsed);
}

void DDX_Check(DataExchange& dx, int id, int& value) {
    Control& control = dx.PrepareCtrl(id);
    if (dx.saveAndValidate)
        value = control.GetCheck();
    else
        control.SetCheck(std::clamp(value, 0, 2));
}

void DDX_Check(DataExchange& dx, int id, bool& value) {
    int check = value ? 1 : 0;
    DDX_Check(dx, id, check);
    // A box in the indeterminate state, 2, is read as false. On the way to the control this gives
    // value back unchanged.
    value = check == 1;
}

void DDX_Radio(DataExchange& dx, int id, int& value) {
    Control& first = dx.PrepareCtrl(id);
    const std::vector<Control*> group = dx.dialog.RadioGroupOf(first);
    if (dx.saveAndValidate) {
        // The value is the button's place in its group, counted from 0, or -1 when none is
        // checked. In the other direction a value outside the group, such as -1, unchecks the
        // whole group.
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (group[i]->GetCheck() == 1) value = static_cast<int>(i);
        }
        return;
    }
    for (std::size_t i = 0; i < group.size(); ++i)
        group[i]->SetCheck(static_cast<int>(i) == value ? 1 : 0);
}

void DDX_CBIndex(DataExchange& dx, int id, int& value) {
    Control& control = dx.PrepareCtrl(id);
    if (dx.saveAndValidate)
        value = control.GetCurSel();
    else
        control.SetCurSel(value);
}

void DDX_CBString(DataExchange& dx, int id, std::string& value) {
    Control& control = dx.PrepareCtrl(id);
    if (dx.saveAndValidate) {
        // A drop-down list takes its text from the selected item and gives an empty string when
        // none is selected; an editable combo box may hold text that is in no item.
        value = control.Kind() == ControlKind::DropDownList ? control.GetLBText(control.GetCurSel())
                                                            : control.GetWindowText();
        return;
    }
    // The value may select an item that merely begins with it. If nothing matches, a ComboBox
    // shows the value in its field and a drop-down list keeps its former selection.
    if (control.SelectString(-1, value) == CB_ERR && control.Kind() == ControlKind::ComboBox)
        control.SetWindowText(value);
}

void DDX_CBStringExact(DataExchange& dx, int id, std::string& value) {
    Control& control = dx.PrepareCtrl(id);
    if (dx.saveAndValidate) {
        value = control.Kind() == ControlKind::DropDownList ? control.GetLBText(control.GetCurSel())
                                                            : control.GetWindowText();
        return;
    }
    const int index = control.FindStringExact(-1, value);
    if (index != CB_ERR) {
        control.SetCurSel(index);
    } else if (control.Kind() == ControlKind::ComboBox) {
        // SetCurSel(-1) empties the field of a ComboBox, so it must come before SetWindowText.
        control.SetCurSel(-1);
        control.SetWindowText(value);
    }
}

void DDX_LBIndex(DataExchange& dx, int id, int& value) {
    Control& control = dx.PrepareCtrl(id);
    if (dx.saveAndValidate)
        value = control.GetCurSel();
    else
        control.SetCurSel(value);
}

void DDX_LBString(DataExchange& dx, int id, std::string& value) {
    Control& control = dx.PrepareCtrl(id);
    if (dx.saveAndValidate)
        value = control.GetLBText(control.GetCurSel());
    else if (control.SelectString(-1, value) == LB_ERR)
        control.SetCurSel(-1);
}

void DDX_Slider(DataExchange& dx, int id, int& value) {
    Control& control = dx.PrepareCtrl(id);
    if (dx.saveAndValidate)
        value = control.GetPos();
    else
        control.SetPos(value);
}

void DDX_DateTimeCtrl(DataExchange& dx, int id, std::int64_t& value) {
    Control& control = dx.PrepareCtrl(id);
    if (dx.saveAndValidate)
        value = control.GetTime();
    else
        control.SetTime(value);
}

void DDX_Control(DataExchange& dx, int id, Control*& control) {
    // Set in both directions. The dialog owns the control, so the pointer dangles once
    // BuildControls runs again or the dialog is destroyed.
    control = &dx.PrepareCtrl(id);
}

void DDV_MinMaxInt(DataExchange& dx, int value, int minValue, int maxValue) {
    // Checks run while reading back; when the controls are being filled, a value outside the range
    // passes. The bounds themselves are allowed: with 1 to 10 both 1 and 10 pass.
    if (!dx.saveAndValidate || (value >= minValue && value <= maxValue)) return;
    dx.Fail(
        Fill(GetDataExchangeTexts().intRange, std::to_string(minValue), std::to_string(maxValue)));
}

void DDV_MinMaxUInt(DataExchange& dx, unsigned value, unsigned minValue, unsigned maxValue) {
    if (!dx.saveAndValidate || (value >= minValue && value <= maxValue)) return;
    dx.Fail(
        Fill(GetDataExchangeTexts().intRange, std::to_string(minValue), std::to_string(maxValue)));
}

void DDV_MinMaxDouble(DataExchange& dx, double value, double minValue, double maxValue) {
    if (!dx.saveAndValidate || (value >= minValue && value <= maxValue)) return;
    dx.Fail(
        Fill(GetDataExchangeTexts().realRange, FormatUiNumber(minValue), FormatUiNumber(maxValue)));
}

void DDV_MinMaxFloat(DataExchange& dx, float value, float minValue, float maxValue) {
    if (!dx.saveAndValidate || (value >= minValue && value <= maxValue)) return;
    dx.Fail(Fill(GetDataExchangeTexts().realRange, FormatUiNumber(minValue, 6),
                 FormatUiNumber(maxValue, 6)));
}

void DDV_MaxChars(DataExchange& dx, const std::string& value, int maxChars) {
    // A negative limit means none. When filling, the limit goes to the control last prepared, if
    // there is one; when reading back, characters and not bytes are counted against it.
    if (maxChars < 0) return;
    if (!dx.saveAndValidate) {
        if (dx.lastControl) dx.lastControl->LimitText(static_cast<std::size_t>(maxChars));
        return;
    }
    if (Utf8Length(value) > static_cast<std::size_t>(maxChars))
        dx.Fail(Fill(GetDataExchangeTexts().maxChars, std::to_string(maxChars)));
}

// ---------------------------------------------------------------------------
// Dialog

Dialog::Dialog(int templateId, Window* parent) : owner_(parent) {
    // An unregistered id gives a dialog without template controls that still carries the id, which
    // DoModal uses to name it.
    if (const DialogTemplate* found = FindDialogTemplate(templateId)) {
        template_ = *found;
    } else {
        template_.id = templateId;
    }
}

Dialog::Dialog(DialogTemplate dialogTemplate, Window* parent)
    : template_(std::move(dialogTemplate)), owner_(parent) {}

Dialog::~Dialog() {
    // Controls hold a reference to this dialog, so they go while its members still exist.
    controls_.clear();
}

int Dialog::DoModal() {
    ended_ = false;
    result_ = 0;
    // With modeless_ false, EndDialog just records the result and leaves the window alone; ending
    // the modal run is up to the backend.
    modeless_ = false;
    auto* app = Application::Current();
    if (!app) return IDCANCEL;
    const std::string name =
        template_.caption.empty() ? "dialog " + std::to_string(template_.id) : template_.caption;
    if (SkipModalWhileUnattended(name)) return IDCANCEL;
    return app->Backend().RunModalDialog(*this);
}

bool Dialog::CreateIndirect(Window* parent) {
    if (parent) owner_ = parent;
    ended_ = false;
    result_ = 0;
    CreateStruct cs;
    cs.title = template_.caption;
    cs.rect = template_.rect;
    cs.style = WS_VISIBLE;
    cs.id = template_.id;
    cs.parent = parent;
    if (!Create(cs)) return false;
    // Follows Create, since OnCreate builds the controls that UpdateData(false) fills; without
    // them PrepareCtrl would throw.
    OnInitDialog();
    return true;
}

int Dialog::OnCreate(const CreateStruct& /*cs*/) {
    BuildControls();
    return 0;
}

void Dialog::BuildControls() {
    controls_.clear();
    // focus_ points to one of the controls just destroyed and would dangle.
    focus_ = nullptr;
    for (const ControlSpec& entry : template_.controls)
        controls_.push_back(std::make_unique<Control>(*this, entry));
}

void Dialog::EndDialog(int result) {
    // Result and flag are set before the window goes, so code that runs during DestroyWindow can
    // already see them.
    result_ = result;
    ended_ = true;
    if (modeless_) DestroyWindow();
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void Dialog::OnCancel() {
    EndDialog(IDCANCEL);
}

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    try {
        DoDataExchange(dx);
    } catch (const DataExchangeFailure&) {
        return false;
    }
    return true;
}

Control* Dialog::GetDlgItem(int id) const {
    for (const auto& c : controls_) {
        // Several labels can share IDC_STATIC, so it names no single control and is never found.
        // For other ids the first in template order wins.
        if (c->GetDlgCtrlID() == id && id != IDC_STATIC) return c.get();
    }
    return nullptr;
}

std::vector<Control*> Dialog::GetControls() const {
    std::vector<Control*> list;
    for (const auto& c : controls_) list.push_back(c.get());
    return list;
}

std::vector<Control*> Dialog::RadioGroupOf(const Control& control) const {
    const auto it = std::find_if(controls_.begin(), controls_.end(),
                                 [&](const auto& c) { return c.get() == &control; });
    if (it == controls_.end()) return {};
    // Goes back to the nearest control with WS_GROUP, or to the first control of the dialog, then
    // collects radio buttons up to the next WS_GROUP. Other controls that lie before the given one
    // are passed over, such as a group box that carries the style. In the order box with WS_GROUP,
    // radio A, radio B, push button, asking for B yields A and B.
    auto start = it;
    while (start != controls_.begin() && !((*start)->GetStyle() & WS_GROUP)) --start;
    std::vector<Control*> group;
    for (auto i = start; i != controls_.end(); ++i) {
        if (i != start && ((*i)->GetStyle() & WS_GROUP)) break;
        if ((*i)->Kind() == ControlKind::RadioButton)
            group.push_back(i->get());
        else if (i > it)
            break;  // a group ends at the first control that is no radio button
    }
    return group;
}

void Dialog::SetDlgItemText(int id, std::string_view text) {
    if (Control* c = GetDlgItem(id)) c->SetWindowText(text);
}

std::string Dialog::GetDlgItemText(int id) const {
    const Control* c = GetDlgItem(id);
    return c ? c->GetWindowText() : std::string();
}

void Dialog::SetDlgItemInt(int id, int value) {
    SetDlgItemText(id, std::to_string(value));
}

int Dialog::GetDlgItemInt(int id, bool* ok) const {
    const auto parsed = ParseInt(GetDlgItemText(id));
    // A number that does not fit an int is refused like text that is no number. Both give 0, and
    // ok tells them from a real 0.
    const bool good = parsed && *parsed >= std::numeric_limits<int>::min() &&
                      *parsed <= std::numeric_limits<int>::max();
    if (ok) *ok = good;
    return good ? static_cast<int>(*parsed) : 0;
}

void Dialog::CheckDlgButton(int id, int check) {
    if (Control* c = GetDlgItem(id)) c->SetCheck(check);
}

int Dialog::IsDlgButtonChecked(int id) const {
    const Control* c = GetDlgItem(id);
    return c ? c->GetCheck() : 0;
}

void Dialog::CheckRadioButton(int firstId, int lastId, int checkId) {
    for (const auto& c : controls_) {
        const int id = c->GetDlgCtrlID();
        // Goes by ids instead of WS_GROUP; a checkId outside the range unchecks the controls in
        // it.
        if (id >= firstId && id <= lastId) c->SetCheck(id == checkId ? 1 : 0);
    }
}

int Dialog::GetCheckedRadioButton(int firstId, int lastId) const {
    for (const auto& c : controls_) {
        const int id = c->GetDlgCtrlID();
        if (id >= firstId && id <= lastId && c->GetCheck() == 1) return id;
    }
    return 0;
}

void Dialog::GotoDlgCtrl(Control* control) {
    if (focus_ == control) return;
    if (focus_) focus_->OnKillFocus();
    // Set between the two calls, so OnKillFocus still finds the old control here and OnSetFocus
    // the new one. focus_ is tested again before SetFocus because OnSetFocus may have changed it.
    focus_ = control;
    if (focus_) focus_->OnSetFocus();
    if (focus_) focus_->SetFocus();
}

void Dialog::MapNotify(int id, unsigned code, std::function<void()> handler) {
    notify_[{id, code}] = std::move(handler);
}

void Dialog::OnControlNotify(int id, unsigned code) {
    if (const auto it = notify_.find({id, code}); it != notify_.end()) {
        // Copied because the handler may map the same pair again, which would destroy the function
        // while it runs.
        const auto handler = it->second;
        handler();
        return;
    }
    // Without a mapped handler, notifications other than clicks end here. A click whose id is
    // neither IDOK nor IDCANCEL becomes a command with the control's id, so a MapCommand entry of
    // the dialog can take it.
    if (code != BN_CLICKED) return;
    if (id == IDOK) {
        OnOK();
    } else if (id == IDCANCEL) {
        OnCancel();
    } else {
        ExecuteCommand(*this, Command{static_cast<CommandId>(id), {}, CommandSource::Control});
    }
}

void Dialog::ClickButton(int id) {
    if (Control* c = GetDlgItem(id)) {
        c->UserClick();
    } else if (id == IDOK || id == IDCANCEL) {
        // Enter and Esc reach the dialog even without such a button.
        OnControlNotify(id, BN_CLICKED);
    }
}

Rect UiBackend::MapDialogRect(const Dialog& /*dialog*/, const Rect& units) const {
    // Dialog units are quarters of a character's width and eighths of its height, here with a
    // character of 6 by 13 pixels. Adding half the divisor, with the sign of v, rounds to the
    // nearest pixel: x 7 gives 44 / 4 = 11, and x -7 gives -11. Edges are converted, not sizes, so
    // rectangles that share an edge still share it.
    const auto x = [](int v) { return (v * 6 + (v >= 0 ? 2 : -2)) / 4; };
    const auto y = [](int v) { return (v * 13 + (v >= 0 ? 4 : -4)) / 8; };
    return {x(units.left), y(units.top), x(units.right), y(units.bottom)};
}

void Dialog::MapDialogRect(Rect& rect) const {
    if (template_.inPixels) return;
    // Without an application there is no backend to convert with, and the rectangle stays in
    // dialog units.
    if (Application* app = Application::Current()) rect = app->Backend().MapDialogRect(*this, rect);
}

}  // namespace platform
