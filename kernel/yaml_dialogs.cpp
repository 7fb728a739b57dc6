/*
 * Builds modal dialogs from YAML text, lets the user edit the scanned members and turns the
 * controls back into YAML. MakeLayout collects the scanner's callbacks as fields, CreateEditFields
 * gives them ids and rectangles, and the constructor hands the finished template to the dialog
 * base; OnInitDialog then fills and limits the controls. While the dialog runs, an EN_CHANGE of a
 * field passes through FilterFieldText, which puts back the former text when the new one does not
 * fit the field's kind. ShowYamlDialog keeps the outcome in one static buffer, so a caller shows a
 * dialog first and fetches the text afterwards.
 */
#include "kernel/yaml_dialogs.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/debug_output.h"
#include "common/globals.h"
#include "common/language.h"
#include "kernel/yaml_scanner.h"
#include "platform/base/numbers.h"

namespace oskel {

namespace {

// The heights belong together: 309 less the top panel's 37 and the bottom panel's 41 leaves 231
// pixels for fields, the panel height that FittedSize compares with the height really used.
constexpr int kYamlFormWidth = 417;
constexpr int kYamlFormHeight = 309;
constexpr int kYamlTopPanel = 37;
constexpr int kYamlBottomPanel = 41;
constexpr int kYamlDefaultEditWidth = 121;
constexpr int kYamlRowHeight = 30;
constexpr int kYamlControlHeight = 21;

// Shared by both dialogs and kept between calls. The text stays available until a later dialog
// ends without an exception and replaces it.
std::string& DialogResultBuffer() {
    static std::string buffer;
    return buffer;
}

// The separator the library's dialogs show numbers with (the user's, set
// when the library starts).
char UserDecimalSeparator() {
    return platform::GetDataExchangeTexts().decimalSeparator;
}

// The search resumes behind the inserted text, so replacing "\n" by "\r\n" does not find its own
// "\n" again and loop. The searched text must not be empty, because an empty one is found at every
// position.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// Empty parts are kept: "a||b" gives three parts, and an empty text gives one empty part.
std::vector<std::string> SplitSelections(std::string_view text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        parts.emplace_back(
            text.substr(start, bar == std::string_view::npos ? text.npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return parts;
}

// Uses the first monitor of the list, so the list must hold at least one.
int ScreenHeight() {
    return MonitorRects().front().Height();
}

// The base controls of a modal form of that client size: info line, OK and
// cancel at the bottom right.
void AddModalControls(platform::DialogTemplate& t, int width, int height) {
    // The buttons hang on the right and bottom edges and so follow the fitted size. For 417 by 309
    // the bottom panel starts at 268, OK spans 249 to 324 and cancel 330 to 405.
    const int panelTop = height - kYamlBottomPanel;
    t.controls.push_back({platform::ControlKind::Static, kIdInfo, "", {16, 9, width - 16, 28}});
    t.controls.push_back({platform::ControlKind::DefPushButton,
                          platform::IDOK,
                          "&OK",
                          {width - 168, panelTop + 8, width - 93, panelTop + 33}});
    t.controls.push_back({platform::ControlKind::PushButton,
                          platform::IDCANCEL,
                          "&Abbruch",
                          {width - 87, panelTop + 8, width - 12, panelTop + 33}});
}

// The form's size for the used size of its fields (the screen's height at
// most, then 30 more for a scroll bar).
platform::Size FittedSize(int formWidth, int formHeight, int panelWidth, int panelHeight,
                          int usedWidth, int usedHeight) {
    // Only the difference between the used and the designed panel changes the form, so the panels
    // around the fields keep their size. Three fields use 105 pixels, which gives 309 + 105 - 231
    // = 183.
    const int wanted = formHeight + usedHeight - panelHeight;
    if (ScreenHeight() < wanted) {
        return {formWidth + usedWidth - panelWidth + 30, ScreenHeight()};
    }
    return {formWidth + usedWidth - panelWidth, wanted};
}

// The key of a change that is one key stroke at the caret: one byte typed
// (the key and where) or one taken away (backspace); nothing for another
// change (a paste, a replaced selection, a character of several bytes).
struct KeyStroke {
    char key = 0;
    // The caret before the stroke: the index where a typed byte lands, or one past the byte that
    // was taken away.
    int caret = 0;
};
std::optional<KeyStroke> SingleKeyStroke(std::string_view before, std::string_view after) {
    // Length of the common prefix; the four-iterator form stops at the end of the shorter text. In
    // a run of equal characters it reaches as far as it can, so a 1 typed anywhere into "11" is
    // reported at caret 2.
    const size_t common =
        std::mismatch(before.begin(), before.end(), after.begin(), after.end()).first -
        before.begin();
    // The text behind the new byte must be unchanged: "12" to "1,2" has a common prefix of 1 and
    // yields ',' at caret 1. The size test comes first because it guarantees that after[common]
    // exists.
    if (after.size() == before.size() + 1 && after.substr(common + 1) == before.substr(common) &&
        static_cast<unsigned char>(after[common]) < 0x80) {
        return KeyStroke{after[common], static_cast<int>(common)};
    }
    // "123" to "13" yields a backspace at caret 2. The delete key leads to the same result, since
    // only the two texts are compared.
    if (before.size() == after.size() + 1 && before.substr(common + 1) == after.substr(common)) {
        return KeyStroke{'\b', static_cast<int>(common + 1)};
    }
    return std::nullopt;
}

// The input filters of a field's control after the user changed its text: a
// single key stroke must pass the per-key filter of the field's kind, and
// every change must leave an acceptable text (a separator typed into a long
// number must not leave too many decimals); a refused change is replaced by
// the last accepted text.
void FilterFieldText(platform::Dialog& dialog, TEditField& field) {
    platform::Control* control = dialog.GetDlgItem(field.EditObject);
    // Combo boxes end here and are not filtered. String and character fields go on, but no test
    // below applies to them, so their text is simply taken over as accepted.
    if (!control || control->Kind() != platform::ControlKind::Edit) return;
    const std::string text = control->GetWindowText();
    // The notification does not tell which key was pressed, so the key is recovered by comparing
    // the last accepted text with the present one.
    const std::optional<KeyStroke> stroke = SingleKeyStroke(field.Accepted, text);
    const char separator = UserDecimalSeparator();
    bool ok = true;
    // A paste gives no stroke and is judged by the whole-text test alone, so pasting "12a" is
    // refused there.
    if (field.ValueArt == common::TValueArt::vaInteger) {
        ok = (!stroke || DigitFilterAccepts(stroke->key)) && IntegerTextAcceptable(text);
    }
    // The key filter looks at the text before the change, the second test at the text after it.
    // With ',' and two digits, a ',' typed behind the 1 of "1234" passes the first but fails the
    // second, because "1,234" has three decimals.
    if (field.ValueArt == common::TValueArt::vaFloat) {
        ok = (!stroke || NumberFilterAccepts(field.Accepted, stroke->caret, 0, stroke->key,
                                             separator, field.Digits)) &&
             NumberTextAcceptable(text, separator, field.Digits);
    }
    if (ok) {
        field.Accepted = text;
    } else {
        common::TheDebugOutput().SendMsg("Beep");  // the warning sound of a refused key
        control->SetWindowText(field.Accepted);
    }
}

// Must run once the controls exist, which is why both OnInitDialog methods call it and MakeLayout
// does not.
void ApplyFieldControls(platform::Dialog& dialog, TEditFields& fields) {
    for (TEditField& field : fields.Items) {
        platform::Control* control = dialog.GetDlgItem(field.EditObject);
        if (!control) continue;
        if (field.ValueArt == common::TValueArt::vaComboBox) {
            for (const std::string& item : SplitSelections(field.LSelections))
                control->AddString(item);
            control->SetWindowText(field.MemberValue);
            // A length of 0 or less means that no limit is set.
            if (field.Len > 0) control->LimitText(static_cast<size_t>(field.Len));
        } else if (field.ValueArt == common::TValueArt::vaChar) {
            control->LimitText(1);
        } else if (field.ValueArt == common::TValueArt::vaFloat && field.Len > 0) {
            control->LimitText(static_cast<size_t>(field.Len));
        }
        // Read back from the control and not taken from MemberValue, because I2E may have
        // reformatted a float for display. This is the text the first change is compared with.
        field.Accepted = control->GetWindowText();
    }
}

}  // namespace

// ---------------------------------------------------------------------------

std::string TEditField::E2I(std::string_view text, bool streng) const {
    if (ValueArt != common::TValueArt::vaFloat) return std::string(text);
    // An emptied float field stays empty while the user is still typing, but with streng it goes
    // on and becomes zero with Digits decimals.
    if (text.empty() && !streng) return {};
    // Text that cannot be read as a number counts as 0.
    const double value = platform::ParseDouble(text, UserDecimalSeparator()).value_or(0.0);
    return platform::DelphiFormat("%.*f", {Digits, value});
}

std::string TEditField::I2E(std::string_view text) const {
    if (ValueArt != common::TValueArt::vaFloat) return std::string(text);
    // The stored form has a point, the shown form the user's separator: with ',' and two digits
    // "1.5" is shown as "1,50". E2I is the way back.
    const double value = platform::ParseDouble(text, '.').value_or(0.0);
    const platform::FormatArg args[] = {Digits, value};
    platform::FormatSettings settings = common::LocalFormatSettings();
    settings.decimalSeparator = UserDecimalSeparator();
    return platform::DelphiFormat(settings, "%.*f", args);
}

// Backspace has to pass because SingleKeyStroke reports a removed byte as '\b'; otherwise nothing
// could be deleted singly. A minus is refused, so integer fields take unsigned numbers.
bool DigitFilterAccepts(char key) {
    return (key >= '0' && key <= '9') || key == '\b';
}

// Judges one key against the text as it was before the key. The checks narrow down in order:
// permitted characters, no second separator or minus, a minus only at the very front, and last the
// number of decimals.
bool NumberFilterAccepts(std::string_view text, int caret, int selectionLength, char key,
                         char decimalSeparator, int digits) {
    const bool digit = key >= '0' && key <= '9';
    if (!digit && key != '\b' && key != '-' && key != decimalSeparator) return false;
    if ((key == decimalSeparator || key == '-') && text.find(key) != std::string_view::npos) {
        return false;
    }
    if (key == '-' && caret != 0) return false;
    const size_t sep = text.find(decimalSeparator);
    // The caret position just behind the separator, or 0 when there is none; "12,34" gives 3, and
    // two characters follow it.
    const int p = sep == std::string_view::npos ? 0 : static_cast<int>(sep) + 1;
    // Decimals are counted only for a digit or minus typed without a selection into a text with a
    // separator. With two digits, "12,34" refuses a digit at caret 5 by the first test and at 3 or
    // 4 by the second, while carets 0 to 2 still extend the whole part.
    if (selectionLength == 0 && key != decimalSeparator && key != '\b' && p > 0) {
        const int after = static_cast<int>(text.size()) - p;
        if (caret >= p + digits) return false;
        if (p <= caret && after >= digits) return false;
    }
    return true;
}

// An empty text passes, so a field can be cleared before a new number is typed.
bool IntegerTextAcceptable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool NumberTextAcceptable(std::string_view text, char decimalSeparator, int digits) {
    // Only this function's own view is shortened; the caller's text keeps its sign.
    if (text.starts_with('-')) text.remove_prefix(1);
    const size_t sep = text.find(decimalSeparator);
    // Without a separator sep is npos and the whole text is taken. A second separator would land
    // in the fraction and fail the digit test.
    const std::string_view whole = text.substr(0, sep);
    const std::string_view fraction =
        sep == std::string_view::npos ? std::string_view() : text.substr(sep + 1);
    auto digitsOnly = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Both parts may be empty, so "-" or a lone separator passes as a number still being typed.
    // The max matters for a negative digits: compared directly, it would refuse even a text
    // without decimals.
    return digitsOnly(whole) && digitsOnly(fraction) &&
           static_cast<int>(fraction.size()) <= std::max(digits, 0);
}

// ---------------------------------------------------------------------------

std::vector<platform::ControlSpec> TEditFields::CreateEditFields(int left, int top, int dx1,
                                                                 int dx2, int& usedWidth,
                                                                 int& usedHeight) {
    using platform::ControlKind;
    std::vector<platform::ControlSpec> specs;
    usedWidth = 0;
    int rowTop = 10;
    // Positions inside the panel; left and top are added only when a rectangle is built. With dx1
    // = 100 the labels reach from 10 to 108 and the controls start at 110.
    const int controlLeft = dx1 + 10;
    for (size_t i = 0; i < Items.size(); ++i) {
        TEditField& f = Items[i];
        const int index = static_cast<int>(i);
        // Fields of the system dialog bring their own caption from the YAML; those of the form
        // dialog have none and get the language's text for class and member.
        const std::string caption = !f.LCaption.empty()
                                        ? f.LCaption
                                        : common::TheLanguage().GetText(f.ClassName, f.MemberName);
        // Label, edit and unit ids are each a base plus the field's index, which lets ShowPage
        // recognise them by range and ByControl find the field.
        f.Caption = kIdFirstFieldLabel + index;
        specs.push_back({ControlKind::Static,
                         f.Caption,
                         caption,
                         {left + 10, top + rowTop + 3, left + controlLeft - 2,
                          top + rowTop + 3 + kYamlControlHeight}});
        // The right edge this row needs; a row without an edit control leaves it at the control
        // column.
        int right = controlLeft;
        const std::string shown = f.I2E(f.MemberValue);
        const platform::Rect wide{left + controlLeft, top + rowTop, left + controlLeft + dx2,
                                  top + rowTop + kYamlControlHeight};
        const platform::Rect narrow{left + controlLeft, top + rowTop,
                                    left + controlLeft + kYamlDefaultEditWidth,
                                    top + rowTop + kYamlControlHeight};
        f.EditObject = kIdFirstFieldEdit + index;
        const unsigned visible = platform::WS_VISIBLE | platform::WS_TABSTOP;
        switch (f.ValueArt) {
            case common::TValueArt::vaString:
            case common::TValueArt::vaUnknown:
                specs.push_back({ControlKind::Edit, f.EditObject, shown, wide, visible});
                right = controlLeft + dx2;
                break;
            case common::TValueArt::vaChar:
                specs.push_back({ControlKind::Edit, f.EditObject, shown, narrow, visible});
                right = controlLeft + kYamlDefaultEditWidth;
                break;
            case common::TValueArt::vaInteger:
                specs.push_back({ControlKind::Edit, f.EditObject, shown, narrow,
                                 visible | platform::ES_RIGHT | platform::ES_NUMBER});
                right = controlLeft + kYamlDefaultEditWidth;
                break;
            case common::TValueArt::vaFloat:
                specs.push_back(
                    {ControlKind::Edit, f.EditObject, shown, narrow, visible | platform::ES_RIGHT});
                right = controlLeft + kYamlDefaultEditWidth;
                if (!f.Units.empty()) {
                    // With dx1 = 100 the unit runs from 110 + 121 + 5 = 236 to 276, further right
                    // than a wide control of dx2 = 150, which ends at 260. The row's right edge
                    // therefore has to be raised as well.
                    const int unitLeft = controlLeft + kYamlDefaultEditWidth + 5;
                    specs.push_back({ControlKind::Static,
                                     kIdFirstFieldUnit + index,
                                     f.Units,
                                     {left + unitLeft, top + rowTop + 3, left + unitLeft + 40,
                                      top + rowTop + 3 + kYamlControlHeight}});
                    right = unitLeft + 40;
                }
                break;
            case common::TValueArt::vaComboBox:
                specs.push_back(
                    {ControlKind::ComboBox, f.EditObject, f.MemberValue, wide, visible});
                right = controlLeft + dx2;
                break;
            default:
                // An id of 0 marks a field without a control, and ByControl, BuildYaml and Yaml
                // test for it.
                f.EditObject = 0;  // the label only
                break;
        }
        usedWidth = std::max(usedWidth, right);
        rowTop += kYamlRowHeight;
    }
    // Margins at the right and below the last row. Two fields give a height of 10 + 2 * 30 + 5 =
    // 75.
    usedWidth += 10;
    usedHeight = rowTop + 5;
    return specs;
}

TEditField* TEditFields::ByControl(int id) {
    for (TEditField& f : Items) {
        // Without the test for 0, a notification with id 0 would match a label-only field. The
        // returned pointer leads into Items and holds only while that vector is not changed.
        if (f.EditObject != 0 && f.EditObject == id) return &f;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------

struct TFormYAMLDialog::Layout {
    platform::DialogTemplate dialogTemplate;
    TEditFields fields;
    platform::Rect placement;
};

// Runs before the dialog object exists: the public constructor calls it and delegates, because the
// base class needs the finished template when it is constructed.
TFormYAMLDialog::Layout TFormYAMLDialog::MakeLayout(std::string_view yaml, bool isDebug) {
    Layout layout;
    TYamlScanner scanner;
    scanner.Execute(
        TYamlScannerCallBack1([&](const std::string& className, const std::string& memberName,
                                  const std::string& memberValue) {
            TEditField f;
            f.ClassName = className;
            f.MemberName = memberName;
            f.MemberValue = memberValue;
            // Fills in kind, length, digits and unit for this member. CreateEditFields picks the
            // control by that kind, so the lookup has to come first.
            common::TheValuesChecker().GetText(className, memberName, f.ValueArt, f.Len, f.Digits,
                                               f.Units);
            layout.fields.Items.push_back(std::move(f));
        }),
        yaml);
    // The panel that receives the fields: between the two panels, or inside
    // the "Values" sheet when debugging.
    const int panelLeft = isDebug ? 4 : 0;
    const int panelTop = isDebug ? kYamlTopPanel + 28 : kYamlTopPanel;
    const int panelWidth = isDebug ? kYamlFormWidth - 8 : kYamlFormWidth;
    // Debugging takes 32 pixels from the panel, 28 above for the tabs and 4 below as a margin,
    // which leaves 199 of 231.
    const int panelHeight = kYamlFormHeight - kYamlTopPanel - kYamlBottomPanel - (isDebug ? 32 : 0);
    int usedWidth = 0;
    int usedHeight = 0;
    std::vector<platform::ControlSpec> fieldControls =
        layout.fields.CreateEditFields(panelLeft, panelTop, 100, 150, usedWidth, usedHeight);
    // A plain form whose widest field is a string uses 110 + 150 + 10 = 270 pixels, so it shrinks
    // from 417 to 270.
    const platform::Size size =
        FittedSize(kYamlFormWidth, kYamlFormHeight, panelWidth, panelHeight, usedWidth, usedHeight);
    platform::DialogTemplate& t = layout.dialogTemplate;
    t.caption = "FormYAMLDialog";
    t.rect = {0, 0, size.cx, size.cy};
    t.inPixels = true;  // laid out in pixels, as the placement
    AddModalControls(t, size.cx, size.cy);
    if (isDebug) {
        // The page control: the "Values" page holds the fields, the "RAW"
        // page the memo with the YAML (shown when the planner picks it).
        t.controls.push_back({platform::ControlKind::TabControl,
                              kIdPages,
                              "",
                              {4, kYamlTopPanel + 2, size.cx - 4, kYamlTopPanel + 26},
                              platform::WS_VISIBLE | platform::WS_TABSTOP});
        // Lacks WS_VISIBLE, unlike the tabs, so the memo stays hidden until its page is chosen. It
        // shows the YAML as it was handed in.
        t.controls.push_back({platform::ControlKind::Edit,
                              kIdRawYaml,
                              std::string(yaml),
                              {4, kYamlTopPanel + 28, size.cx - 4, size.cy - kYamlBottomPanel - 4},
                              platform::ES_MULTILINE | platform::ES_READONLY});
    }
    // The panel of the fields is a scroll box: a form cut at the screen's
    // height still reaches every field, and none covers the buttons.
    t.scrollBox = {panelLeft, panelTop, size.cx - panelLeft,
                   size.cy - kYamlBottomPanel - (isDebug ? 4 : 0)};
    // The scroll box refers to its controls by id; the controls themselves still go into the
    // template's common list below.
    for (const platform::ControlSpec& spec : fieldControls) t.scrollBoxControls.push_back(spec.id);
    t.controls.insert(t.controls.end(), fieldControls.begin(), fieldControls.end());
    layout.placement = CentredOver(HostWindowRect(), size.cx, size.cy);
    return layout;
}

TFormYAMLDialog::TFormYAMLDialog(std::string_view yaml, bool isDebug, std::string caption,
                                 std::string info)
    : TFormYAMLDialog(MakeLayout(yaml, isDebug), isDebug, std::move(caption), std::move(info),
                      std::string(yaml)) {}

// The base takes only the template out of layout, so the fields and the placement are still intact
// for the members. yamlOut_ starts as a copy of yamlIn_, which must therefore be initialised
// before it.
TFormYAMLDialog::TFormYAMLDialog(Layout layout, bool isDebug, std::string caption, std::string info,
                                 std::string yaml)
    : platform::Dialog(std::move(layout.dialogTemplate)),
      fields_(std::move(layout.fields)),
      isDebug_(isDebug),
      info_(std::move(info)),
      yamlIn_(std::move(yaml)),
      yamlOut_(yamlIn_),
      placement_(layout.placement),
      captionText_(std::move(caption)) {}

bool TFormYAMLDialog::OnInitDialog() {
    if (!captionText_.empty()) SetWindowText(captionText_);
    MoveWindow(placement_, false);
    if (platform::Control* c = GetDlgItem(kIdInfo)) c->SetWindowText(info_);
    ApplyFieldControls(*this, fields_);
    // The tabs exist only in a debug layout; otherwise this block is skipped.
    if (platform::Control* pages = GetDlgItem(kIdPages)) {
        // The order counts: ShowPage takes index 0 for the fields and index 1 for the memo.
        pages->AddString("Values");
        pages->AddString("RAW");
        pages->SetCurSel(0);
        ShowPage(0);
    }
    return platform::Dialog::OnInitDialog();
}

void TFormYAMLDialog::ShowPage(int page) {
    if (!isDebug_) return;
    for (platform::Control* control : GetControls()) {
        const int id = control->GetDlgCtrlID();
        // One range test covers labels, edits and units. It needs the label base to be the lowest
        // and the unit base the highest, fewer than 1000 fields, and the ids of buttons, info line
        // and tabs outside the range, or these would vanish with the fields.
        if (id >= kIdFirstFieldLabel && id < kIdFirstFieldUnit + 1000) control->ShowWindow(page == 0);
    }
    if (platform::Control* raw = GetDlgItem(kIdRawYaml)) raw->ShowWindow(page == 1);
}

// streng is handed on to E2I and decides whether an empty float field stays empty or becomes zero.
std::string TFormYAMLDialog::BuildYaml(bool streng) const {
    if (fields_.Items.empty()) return {};
    // The class of the first field names the whole object, so the fields are taken to belong to
    // one class.
    std::string yaml = "--- !ruby/object:" + fields_.Items.front().ClassName + "\r\n";
    for (const TEditField& f : fields_.Items) {
        const platform::Control* control = f.EditObject ? GetDlgItem(f.EditObject) : nullptr;
        if (!control || control->Kind() != platform::ControlKind::Edit) continue;
        yaml += f.MemberName + " " + f.E2I(control->GetWindowText(), streng) + "\r\n";
    }
    return yaml;
}

void TFormYAMLDialog::OnControlNotify(int id, unsigned code) {
    try {
        if (id == kIdPages && code == platform::TCN_SELCHANGE) {
            ShowPage(GetDlgItem(kIdPages)->GetCurSel());
            return;
        }
        if (TEditField* field = fields_.ByControl(id)) {
            // The filter goes first, so that the YAML built below sees the text after a refused
            // change has been put back.
            if (code == platform::EN_CHANGE) FilterFieldText(*this, *field);
            if (code == platform::EN_CHANGE || code == platform::CBN_EDITCHANGE ||
                code == platform::CBN_SELCHANGE) {
                yamlOut_ = BuildYaml(false);
            }
            return;
        }
        platform::Dialog::OnControlNotify(id, code);
    } catch (const std::exception& e) {  // nothing escapes into the window backend
        common::TheDebugOutput().SendError("FormYAMLDialog: %s", {std::string(e.what())});
    }
}

void TFormYAMLDialog::OnOK() {
    // Built anew with streng, so a float field left empty, which the running text kept empty, is
    // now given out as zero.
    yamlOut_ = BuildYaml(true);
    EndDialog(platform::IDOK);
}

// ---------------------------------------------------------------------------

struct TSystemDialog::Layout {
    platform::DialogTemplate dialogTemplate;
    TEditFields fields;
    platform::Rect placement;
};

// Follows the form dialog's MakeLayout, but the scanner hands over four entries per member:
// number, caption, value and selections. Yaml writes them in this same order, so the two must be
// changed together.
TSystemDialog::Layout TSystemDialog::MakeLayout(std::string_view yaml) {
    Layout layout;
    TYamlScanner scanner;
    scanner.Execute(TYamlScannerCallBack2([&](const std::string& memberName, const std::string& l1,
                                              const std::string& l2, const std::string& l3,
                                              const std::string& l4) {
                        TEditField f;
                        f.MemberName = memberName;
                        f.LNumero = l1;
                        f.LCaption = l2;
                        f.MemberValue = l3;
                        f.LSelections = l4;
                        // This callback brings no class, so the kind is looked up by member name
                        // alone.
                        common::TheValuesChecker().GetText(memberName, f.ValueArt, f.Len, f.Digits,
                                                           f.Units);
                        layout.fields.Items.push_back(std::move(f));
                    }),
                    yaml);
    constexpr int kSystemWidth = 651;
    const int panelHeight = kYamlFormHeight - kYamlTopPanel - kYamlBottomPanel;
    int usedWidth = 0;
    int usedHeight = 0;
    // Labels get 300 pixels and wide controls 250, so a string field needs 310 + 250 + 10 = 570.
    // As form and panel width are equal here, that is also the form's width.
    std::vector<platform::ControlSpec> fieldControls =
        layout.fields.CreateEditFields(0, kYamlTopPanel, 300, 250, usedWidth, usedHeight);
    const platform::Size size =
        FittedSize(kSystemWidth, kYamlFormHeight, kSystemWidth, panelHeight, usedWidth, usedHeight);
    platform::DialogTemplate& t = layout.dialogTemplate;
    t.caption = "SystemDialog";
    t.rect = {0, 0, size.cx, size.cy};
    t.inPixels = true;  // laid out in pixels, as the placement
    AddModalControls(t, size.cx, size.cy);
    // The fields stand in a scroll box without border between the two
    // panels: a form cut at the screen's height still reaches every field,
    // and none covers the buttons.
    t.scrollBox = {0, kYamlTopPanel, size.cx, size.cy - kYamlBottomPanel};
    for (const platform::ControlSpec& spec : fieldControls) t.scrollBoxControls.push_back(spec.id);
    t.controls.insert(t.controls.end(), fieldControls.begin(), fieldControls.end());
    layout.placement = CentredOver(HostWindowRect(), size.cx, size.cy);
    return layout;
}

TSystemDialog::TSystemDialog(std::string_view yaml, std::string caption, std::string info)
    : TSystemDialog(MakeLayout(yaml), std::move(caption), std::move(info)) {}

TSystemDialog::TSystemDialog(Layout layout, std::string caption, std::string info)
    : platform::Dialog(std::move(layout.dialogTemplate)),
      fields_(std::move(layout.fields)),
      info_(std::move(info)),
      placement_(layout.placement),
      captionText_(std::move(caption)) {}

bool TSystemDialog::OnInitDialog() {
    if (!captionText_.empty()) SetWindowText(captionText_);
    MoveWindow(placement_, false);
    if (platform::Control* c = GetDlgItem(kIdInfo)) c->SetWindowText(info_);
    ApplyFieldControls(*this, fields_);
    return platform::Dialog::OnInitDialog();
}

// Reads the controls when asked and keeps no running text. ShowYamlDialog calls it after DoModal
// has returned, so the control texts must still be readable then.
std::string TSystemDialog::Yaml() const {
    if (fields_.Items.empty()) return {};
    std::string yaml = "---\r\n";
    for (const TEditField& f : fields_.Items) {
        yaml += f.MemberName + "\r\n";
        yaml += "- " + f.LNumero + "\r\n";
        yaml += "- '" + f.LCaption + "'\r\n";
        const platform::Control* control = f.EditObject ? GetDlgItem(f.EditObject) : nullptr;
        if (control && (control->Kind() == platform::ControlKind::Edit ||
                        control->Kind() == platform::ControlKind::ComboBox)) {
            yaml += "- '" + f.E2I(control->GetWindowText(), true) + "'\r\n";
        }
        yaml += "- " + f.LSelections + "\r\n";
    }
    return yaml;
}

void TSystemDialog::OnControlNotify(int id, unsigned code) {
    try {
        if (TEditField* field = fields_.ByControl(id)) {
            // Nothing is rebuilt after the filter, unlike in the form dialog, because Yaml
            // collects the texts at the end.
            if (code == platform::EN_CHANGE) FilterFieldText(*this, *field);
            return;
        }
        platform::Dialog::OnControlNotify(id, code);
    } catch (const std::exception& e) {
        common::TheDebugOutput().SendError("SystemDialog: %s", {std::string(e.what())});
    }
}

// ---------------------------------------------------------------------------

namespace {

// The common course of both exports. make receives the text with Windows line ends and returns a
// pair: the owned dialog and a function that reads the result from it.
template <class MakeDialog>
int32_t ShowYamlDialog(std::string_view traceName, std::string_view yaml, MakeDialog make) {
    const common::TraceMethod trace(traceName);
    // Multi-line edit controls break lines at "\r\n", so the text is converted on the way in and
    // back again before it is stored.
    const std::string text = ReplaceAll(std::string(yaml), "\n", "\r\n");
    // Starts with the buffer's present text, so an end that is neither OK nor cancel writes the
    // same text back.
    std::string result = DialogResultBuffer();
    int32_t code = -1;
    try {
        auto [dialog, resultOf] = make(text);
        code = dialog->DoModal();
        if (code == platform::IDOK) {
            common::TheDebugOutput().SendMsg("mrOK");
            result = resultOf(*dialog);
        } else if (code == platform::IDCANCEL) {
            common::TheDebugOutput().SendMsg("mrCancel");
            // Cancel empties the buffer, and YamlDialogGetDataLen then reports 0.
            result.clear();
        } else {
            common::TheDebugOutput().SendFmtMsg("ModalResult=%d", {code});
        }
    } catch (const std::exception& e) {
        common::TheDebugOutput().SendError("%s: %s",
                                           {std::string(traceName), std::string(e.what())});
        // Returns before the buffer is written, so the earlier result survives an exception.
        return -1;
    }
    DialogResultBuffer() = ReplaceAll(result, "\r\n", "\n");
    return code;
}

}  // namespace

int32_t YamlDialogShow(std::string_view captionToken, std::string_view infoToken,
                       std::string_view yaml, int32_t debugFlag) {
    return ShowYamlDialog("YamlDialogShow", yaml, [&](const std::string& text) {
        // Only the value 1 turns on the debugging pages; another nonzero flag does not.
        auto dialog = std::make_unique<TFormYAMLDialog>(text, debugFlag == 1,
                                                        common::TheLanguage().GetText(captionToken),
                                                        common::TheLanguage().GetText(infoToken));
        return std::make_pair(std::move(dialog), [](const TFormYAMLDialog& d) { return d.Yaml(); });
    });
}

int32_t SystemDialogShow(std::string_view captionToken, std::string_view infoToken,
                         std::string_view yaml) {
    return ShowYamlDialog("SystemDialogShow", yaml, [&](const std::string& text) {
        auto dialog =
            std::make_unique<TSystemDialog>(text, common::TheLanguage().GetText(captionToken),
                                            common::TheLanguage().GetText(infoToken));
        return std::make_pair(std::move(dialog), [](const TSystemDialog& d) { return d.Yaml(); });
    });
}

int32_t YamlDialogGetDataLen() {
    // Bytes after the line ends were turned back to "\n", without a terminating zero.
    return static_cast<int32_t>(DialogResultBuffer().size());
}

// Copies at most size bytes, adds no terminating zero and returns the full length even when the
// copy is cut: for a text of 10 bytes and a size of 4, 4 bytes are copied and 10 is returned. A
// null dest or a size of 0 merely asks for the length.
int32_t YamlDialogGetData(char* dest, int32_t size) {
    const std::string& text = DialogResultBuffer();
    if (dest != nullptr && size > 0) {
        std::memcpy(dest, text.data(), std::min<size_t>(static_cast<size_t>(size), text.size()));
    }
    return static_cast<int32_t>(text.size());
}

}  // namespace oskel
