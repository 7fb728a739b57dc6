/*
 * Collects the planner's answers for changing, inserting or deleting bays and levels; the results
 * stay in the dialogs' public members for the caller. In the length dialog, the owner view's
 * current wall gives the stripe, and each of its length kinds becomes a list entry whose item data
 * points to an array of measurements. Choosing a kind refills the length list from that array, and
 * choosing a length turns its text back into Length. Click handlers run a data exchange first and
 * then enable or disable the controls that depend on the new answer. The level dialog has only a
 * mode and a count.
 */
#include "app/dialogs/length_settings_dlg.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/frame/project_view.h"
#include "app/rigging/link/rigging_link.h"
#include "platform/catalogue/catalogue.h"

namespace length_dlg_detail {

using platform::ControlKind;
using platform::ControlSpec;
using platform::WS_GROUP;
using platform::WS_VISIBLE;

// For controls that start out greyed. This matches the members' defaults: Mode is change, so no
// count is wanted, and ReRigVertically is false, so no field division is offered.
constexpr unsigned kDisabled = WS_VISIBLE | platform::WS_DISABLED;

// The list label of a length kind; kinds "U" get no entry (empty).  A
// letter the dialog does not know is shown as it is.
std::string KindLabel(char letter) {
    // Upper and lower case give the same label. OnInitDialog passes over 'U' and 'u' before it
    // calls this function.
    switch (letter) {
        case 'S':
        case 's':
            return GetTranslatedString(61228, "Standard");
        case 'R':
        case 'r':
            return GetTranslatedString(61229, "Rounding");
        case 'E':
        case 'e':
            return GetTranslatedString(61230, "Staircase");
        case 'K':
        case 'k':
            return GetTranslatedString(61231, "Console");
        default:
            return std::string(1, letter);
    }
}

// Every "Measur" record of a length kind of the system.
void ReadCatalogueLengths(int32_t manufact, int32_t system, TLengthKind& kind) {
    // The record call takes its columns by address, so the keys are copied into locals and the
    // caller's values stay untouched. The first call supplies manufacturer, system, 'L' and the
    // kind's letter; the other columns start at 0 and are filled by the read.
    int32_t m = manufact;
    int32_t s = system;
    char lengthKey = 'L';
    char letter = kind.LengthKind;
    int32_t measurement = 0, anchorGrid = 0, serviceNo = 0, priority = 0;
    int32_t result = DBMeasurApp_GetRec(CAT_MODE_PARTIAL, &m, &s, &lengthKey, &letter, &measurement,
                                        &anchorGrid, &serviceNo, &priority);
    // Each round stores the record just read, moves on and reads again in current mode. Any result
    // other than CAT_OK, from the move or from the read, ends the list; if the first read fails,
    // the kind is left without lengths.
    while (result == CAT_OK) {
        kind.Lengths.Add(
            std::make_unique<TMeasurement>(measurement, anchorGrid, serviceNo, priority));
        if (DBMeasurApp_FindNext() != CAT_OK) break;
        result = DBMeasurApp_GetRec(CAT_MODE_CURRENT, &m, &s, &lengthKey, &letter, &measurement,
                                    &anchorGrid, &serviceNo, &priority);
    }
}

}  // namespace length_dlg_detail

// ------------------------------------------------------------ 201

platform::DialogTemplate LengthSettingsDlg::Template() {
    using namespace length_dlg_detail;
    // WS_GROUP starts a new radio group, so the order of the controls matters. The mode buttons
    // run from kModeChange to kModeDelete and are closed off by the flag on "Längenarten:"; their
    // positions 0, 1 and 2 are the values of the Mode enum. The alignment pair works the same way,
    // closed off by the first check box.
    return platform::DialogTemplate{
        kDialogId,
        "Feldlängen",
        {0, 0, 220, 200},
        {
            {ControlKind::GroupBox, platform::IDC_STATIC, "", {6, 4, 110, 60}},
            {ControlKind::RadioButton,
             kModeChange,
             "Ä&ndern",
             {12, 14, 100, 26},
             WS_VISIBLE | WS_GROUP},
            {ControlKind::RadioButton, kModeInsert, "&Einfügen", {12, 28, 100, 40}},
            {ControlKind::RadioButton, kModeDelete, "&Löschen", {12, 42, 100, 54}},
            {ControlKind::Static,
             platform::IDC_STATIC,
             "Längenarten:",
             {118, 6, 214, 16},
             WS_VISIBLE | WS_GROUP},
            {ControlKind::DropDownList, kLengthKinds, "", {118, 18, 214, 90}},
            {ControlKind::Static, platform::IDC_STATIC, "Länge:", {118, 36, 214, 46}},
            {ControlKind::DropDownList, kLengths, "", {118, 48, 214, 120}},
            {ControlKind::Static, platform::IDC_STATIC, "&Menge:", {6, 68, 60, 80}},
            {ControlKind::Edit, kCount, "", {62, 66, 110, 80}, kDisabled},
            {ControlKind::RadioButton,
             kAlignLeft,
             "linksbündig",
             {6, 88, 110, 100},
             WS_VISIBLE | WS_GROUP},
            {ControlKind::RadioButton, kAlignRight, "rechtsbündig", {6, 102, 110, 114}},
            {ControlKind::CheckBox,
             kReRigVertically,
             "Rüstung &vertikal neu",
             {6, 120, 214, 132},
             WS_VISIBLE | WS_GROUP},
            {ControlKind::CheckBox,
             kNewFieldDivision,
             "&Feldeinteilung neu",
             {6, 134, 214, 146},
             kDisabled},
            {ControlKind::DefPushButton, platform::IDOK, "&OK", {60, 176, 110, 192}},
            {ControlKind::PushButton, platform::IDCANCEL, "&Abbruch", {118, 176, 168, 192}},
        },
    };
}

// The owner goes to the base class and is also kept as ownerView_, because OnInitDialog asks it
// for the project kind and the current wall.
LengthSettingsDlg::LengthSettingsDlg(platform::View* owner, CVELMDoc* doc, int columnIndex)
    : Dialog(Template(), owner), ownerView_(owner), doc_(doc), columnIndex_(columnIndex) {
    MapNotify(kLengthKinds, platform::CBN_SELCHANGE, [this] { FillLengthList(); });
    MapNotify(kLengths, platform::CBN_SELCHANGE, [this] { TakeLength(); });
    // One handler serves all three buttons, since it reads the new mode from the radio group
    // itself.
    for (int id : {kModeChange, kModeInsert, kModeDelete})
        MapNotify(id, platform::BN_CLICKED, [this] { ModeClicked(); });
    MapNotify(kReRigVertically, platform::BN_CLICKED, [this] { ReRigClicked(); });
}

void LengthSettingsDlg::DoDataExchange(platform::DataExchange& dx) {
    // The two list pointers are null until this exchange has run, so nothing may use kindBox_ or
    // lengthBox_ earlier.
    platform::DDX_Control(dx, kLengths, lengthBox_);
    platform::DDX_Control(dx, kLengthKinds, kindBox_);
    platform::DDX_Radio(dx, kModeChange, Mode);
    // The count only counts when bays are inserted; a disabled field keeps
    // whatever it shows and is not read.
    if (!dx.saveAndValidate || GetDlgItem(kCount)->IsWindowEnabled()) {
        platform::DDX_Text(dx, kCount, Count);
        platform::DDV_MinMaxInt(dx, Count, 1, kMaxFieldCount);
    }
    platform::DDX_Radio(dx, kAlignLeft, Align);
    platform::DDX_Check(dx, kReRigVertically, ReRigVertically);
    platform::DDX_Check(dx, kNewFieldDivision, NewFieldDivision);
}

// Fills the kind list and preselects the kind and length of the selected column. Without a facade
// view the stripe number is -1; when settings or stripe are not found, it returns false before
// either list is touched.
bool LengthSettingsDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const IProjectView* view = AsProjectView(ownerView_);
    const int stripeNo =
        view && view->ProjectKind() == ProjectViewKind::Facade ? view->CurrentWall() : -1;
    const TStripeSettings* settings = doc_ ? doc_->GetStripeSettings(stripeNo) : nullptr;
    const TStripe* stripe = doc_ ? doc_->GetStripe(stripeNo) : nullptr;
    if (!settings || !stripe) return false;

    scaffold_ = stripe->Scaffold.get();
    // Inserting is offered only with a single selected column. Without one, column_ also stays
    // null and nothing is preselected from it.
    if (columnIndex_ < 0) {
        GetDlgItem(kModeInsert)->EnableWindow(false);
    } else if (scaffold_) {
        if (const TDepth* depth = scaffold_->Depths.GetAt(0))
            column_ = depth->Columns.GetAt(columnIndex_);
    }

    // Entry 0 is the empty choice and carries no array. FillLengthList relies on this by treating
    // index 0 as "no kind".
    kindBox_->ResetContent();
    kindBox_->AddString("");
    kindBox_->SetItemData(0, 0);

    const std::string folder = RiggingCatalogueFolder().string();
    const int32_t opened = DBMeasurApp_Init(folder.c_str(), "Measur");
    // The catalogue is used only when it opened and the stripe names a manufacturer. Otherwise the
    // lists show the lengths held in the stripe's own settings, so a failed open is reported but
    // does not end the dialog.
    const bool catalogue = opened == CAT_OK && settings->Manufact_No != 0;
    if (opened != CAT_OK) {
        TranslatedMessageBox(208, "error openning table '%s'",
                             GetTranslatedString(NO_TEXT_NUMBER, "DB table - %s", "Measur"));
    }
    int chosen = 0;
    for (int i = 0; i < settings->LengthKinds.GetSize(); ++i) {
        TLengthKind* own = settings->LengthKinds.GetAt(i);
        if (!own || own->LengthKind == 'U' || own->LengthKind == 'u') continue;
        const int entry = kindBox_->AddString(length_dlg_detail::KindLabel(own->LengthKind));
        // Item data holds a bare pointer, so the array must outlive the list. It is either the
        // array inside the document's settings or one owned by catalogueKinds_, which lives as
        // long as the dialog. A catalogue read replaces the stripe's own lengths for display even
        // if it finds none; the settings themselves are not altered.
        OwningArray<TMeasurement>* lengths = &own->Lengths;
        if (catalogue) {
            TLengthKind* read = catalogueKinds_.Add(std::make_unique<TLengthKind>(own->LengthKind));
            length_dlg_detail::ReadCatalogueLengths(settings->Manufact_No, settings->System_No,
                                                    *read);
            lengths = &read->Lengths;
        }
        kindBox_->SetItemDataPtr(entry, lengths);
        if (column_ && column_->L_Kind == own->LengthKind) chosen = entry;
    }
    // Closed only if the open succeeded. The lengths have been copied into catalogueKinds_ by now,
    // so later kind changes need no open table.
    if (opened == CAT_OK) DBMeasurApp_Done();
    kindBox_->SetCurSel(chosen);
    // Called directly because, as usual in Windows, a selection set by code sends no
    // CBN_SELCHANGE.
    FillLengthList();
    return true;
}

void LengthSettingsDlg::FillLengthList() {
    lengthBox_->ResetContent();
    // Index 0 and the "no selection" value -1 both lead to a null array. The length list is then
    // left empty and TakeLength is not called, so Length keeps its starting 0 or the last length
    // taken.
    const int sel = kindBox_->GetCurSel();
    const auto* lengths =
        sel > 0 ? static_cast<const OwningArray<TMeasurement>*>(kindBox_->GetItemDataPtr(sel))
                : nullptr;
    if (!lengths) return;  // the empty entry: Length stays as it is
    const int32_t columnMm =
        column_ ? static_cast<int32_t>(std::trunc(static_cast<double>(column_->Length) * 1000.0))
                : 0;
    // The first line is the fallback when no column is selected or no measurement equals its
    // length.
    int select = 0;
    for (int i = 0; i < lengths->GetSize(); ++i) {
        const TMeasurement* m = lengths->GetAt(i);
        if (!m) continue;
        const int line = lengthBox_->AddString(std::to_string(m->Measurement));
        if (column_ && m->Measurement == columnMm) select = line;
    }
    // An empty array gives selection -1, which TakeLength turns into Length -1.
    lengthBox_->SetCurSel(lengthBox_->GetCount() > 0 ? select : -1);
    TakeLength();
}

void LengthSettingsDlg::TakeLength() {
    const int sel = lengthBox_->GetCurSel();
    // Parses the line's text, so FillLengthList must keep adding bare millimetre numbers: "2500"
    // becomes 2500.
    Length = sel >= 0 ? std::atoi(lengthBox_->GetLBText(sel).c_str()) : -1;
}

void LengthSettingsDlg::ModeClicked() {
    // The exchange comes first because the new Mode decides the enabling below. While it runs, the
    // count field still has the enabled state of the previous mode.
    UpdateData(true);
    const bool lists = Mode != ModeDelete;
    kindBox_->EnableWindow(lists);
    lengthBox_->EnableWindow(lists);
    GetDlgItem(kCount)->EnableWindow(Mode == ModeInsert);
}

// A new field division only goes with a vertical re-rigging.
void LengthSettingsDlg::ReRigClicked() {
    UpdateData(true);
    platform::Control* division = GetDlgItem(kNewFieldDivision);
    division->EnableWindow(ReRigVertically);
    if (!ReRigVertically) {
        // Both the box and the member are cleared. The exchange reads this box even when it is
        // disabled, so a tick left in it would bring NewFieldDivision back to true.
        division->SetCheck(0);
        NewFieldDivision = false;
    }
}

// ------------------------------------------------------------ 203

platform::DialogTemplate HeightSettingsDlg::Template() {
    using namespace length_dlg_detail;
    // The ids belong to this class alone: 1442 means insert here but change in the length dialog,
    // and 1443 means delete here but insert there.
    return platform::DialogTemplate{
        kDialogId,
        "Lagen",
        {0, 0, 160, 110},
        {
            {ControlKind::GroupBox, platform::IDC_STATIC, "", {6, 4, 150, 46}},
            {ControlKind::RadioButton,
             kModeInsert,
             "&Einfügen",
             {12, 14, 140, 26},
             WS_VISIBLE | WS_GROUP},
            {ControlKind::RadioButton, kModeDelete, "&Löschen", {12, 28, 140, 40}},
            {ControlKind::Static,
             platform::IDC_STATIC,
             "&Menge:",
             {6, 54, 60, 66},
             WS_VISIBLE | WS_GROUP},
            {ControlKind::Edit, kCount, "", {62, 52, 110, 66}},
            {ControlKind::DefPushButton, platform::IDOK, "&OK", {20, 86, 70, 102}},
            {ControlKind::PushButton, platform::IDCANCEL, "&Abbruch", {80, 86, 130, 102}},
        },
    };
}

HeightSettingsDlg::HeightSettingsDlg(platform::Window* owner, bool noDelete)
    : Dialog(Template(), owner), noDelete_(noDelete) {}

bool HeightSettingsDlg::OnInitDialog() {
    const bool result = Dialog::OnInitDialog();
    // Done after the base initialisation. Mode defaults to insert, so a valid choice remains when
    // deleting is disabled.
    if (noDelete_) GetDlgItem(kModeDelete)->EnableWindow(false);
    return result;
}

// Unlike in the length dialog, the count is exchanged and checked in both modes, with the same
// limits of 1 to 999.
void HeightSettingsDlg::DoDataExchange(platform::DataExchange& dx) {
    platform::DDX_Radio(dx, kModeInsert, Mode);
    platform::DDX_Text(dx, kCount, Count);
    platform::DDV_MinMaxInt(dx, Count, 1, kMaxFieldCount);
}
