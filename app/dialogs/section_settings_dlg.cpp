/*
 * Edits the calculation settings of one section through text members that stand between the
 * controls and the section. LoadFields formats the section into these members and shows them;
 * Store takes them back, parses them all and only then writes to the section. Confirm must run
 * before Store, because Store may copy the settings of a first erection or last dismantlement to
 * the other sections of its kind. "Setzen" stores and stays open, while OK stores and closes. The
 * changed_ flag decides whether to ask and whether to copy.
 */
#include "app/dialogs/section_settings_dlg.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "app/dialogs/section_fields.h"
#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/doc/number_texts.h"

namespace section_dlg_detail {

using platform::ControlKind;
using platform::ControlSpec;
using platform::IDC_STATIC;
using platform::WS_GROUP;
using platform::WS_VISIBLE;

std::string IntText(int32_t v) {
    return std::to_string(v);
}

// "%d", empty for 0: the lift crew and the rails.
std::string IntTextOrEmpty(int32_t v) {
    return v != 0 ? std::to_string(v) : std::string();
}

// The decimal separator follows the C locale; ReadSectionNumber accepts both '.' and ',', so the
// text can be read back.
std::string TwoDecimals(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// A number field read as a whole number (truncated); none when it is bad or
// does not fit.
std::optional<int32_t> WholeField(const std::string& text) {
    const std::optional<double> v = ReadSectionNumber(text);
    // The limit is 2^31 and is tested before the cast, since converting a double that does not fit
    // is undefined. 2147483647.9 still passes and is cut to 2147483647. "12,7" gives 12 and an
    // empty field gives 0; negative values have already been refused by ReadSectionNumber.
    if (!v || *v >= 2147483648.0) return std::nullopt;
    return static_cast<int32_t>(std::trunc(*v));
}

std::optional<float> RealField(const std::string& text) {
    const std::optional<double> v = ReadSectionNumber(text);
    if (!v || *v > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*v);
}

// The factor turns the time typed into the time stored: "1:30" with factor 2.0 gives 3.0 hours.
std::optional<float> TimeField(const std::string& text, double factor) {
    const std::optional<double> v = ReadSectionTime(text);
    if (!v) return std::nullopt;
    return static_cast<float>(*v * factor);
}

}  // namespace section_dlg_detail

platform::DialogTemplate SectionSettingsDlg::Template() {
    using namespace section_dlg_detail;
    // For the lift crew and the rail count, which are shown but not parsed by Store.
    const unsigned readOnly = WS_VISIBLE | platform::ES_READONLY;
    const auto label = [](const char* text, int top) {
        return ControlSpec{ControlKind::Static, IDC_STATIC, text, {6, top, 120, top + 12}};
    };
    const auto unit = [](const char* text, int top) {
        return ControlSpec{ControlKind::Static, IDC_STATIC, text, {180, top, 220, top + 12}};
    };
    // The box starts two units above its row so that it frames the label's text: row 42 gives a
    // box from 40 to 54.
    const auto edit = [](int id, int top, unsigned style = WS_VISIBLE) {
        return ControlSpec{ControlKind::Edit, id, "", {122, top - 2, 178, top + 12}, style};
    };
    return platform::DialogTemplate{
        kDialogId,
        "Kalkulationsvorgaben",
        {0, 0, 230, 300},
        {
            label("Montagebeginn am :", 8),
            {ControlKind::DateTimePicker, kBeginDate, "", {122, 6, 220, 20}},
            label("Fertigstellung am :", 24),
            {ControlKind::DateTimePicker,
             kEndDate,
             "",
             {122, 22, 220, 36},
             WS_VISIBLE | platform::WS_DISABLED},
            label("Entfernung :", 42),
            edit(kDistance, 42),
            unit("km", 42),
            label("Fahrzeit :", 58),
            edit(kTravellingTime, 58),
            unit("Std.", 58),
            label("Durchschn. LKW-Nutzlast:", 74),
            edit(kCapacity, 74),
            unit("t", 74),
            label("Transportkolonne :", 90),
            edit(kCarrierPersons, 90),
            unit("Pers.", 90),
            label("Horizontaltransport pro t:", 106),
            edit(kHorizontalTime, 106),
            unit("Std.", 106),
            label("Montagekolonne :", 122),
            edit(kAssemblyPersons, 122),
            unit("Pers.", 122),
            {ControlKind::GroupBox, IDC_STATIC, " Aufzug : ", {4, 140, 226, 250}},
            {ControlKind::DropDownList, kLift, "", {10, 152, 220, 230}},
            label("Aufzugsaufbauten :", 172),
            edit(kLiftErections, 172),
            label("Aufzugsabbauten :", 188),
            edit(kLiftDismantlements, 188),
            label("Aufzugskolonne :", 204),
            edit(kLiftPersons, 204, readOnly),
            unit("Pers.", 204),
            label("Aufzugsschienen :", 220),
            edit(kRailCount, 220, readOnly),
            {ControlKind::PushButton, kSet, "&Setzen", {10, 270, 70, 286}},
            {ControlKind::DefPushButton, platform::IDOK, "&OK", {84, 270, 144, 286}},
            {ControlKind::PushButton, platform::IDCANCEL, "&Abbruch", {158, 270, 218, 286}},
        },
    };
}

// A section without a document is dropped. A non-null section_ therefore implies a non-null doc_,
// and the methods below that test only section_ before using doc_ depend on this.
SectionSettingsDlg::SectionSettingsDlg(platform::Window* owner, CVELMDoc* doc, TSection* section)
    : Dialog(Template(), owner), doc_(doc), section_(doc ? section : nullptr) {
    // These are the fields that Store parses. The begin date is not among them: Store detects a
    // new one by comparing it with the section's.
    for (int id : {kDistance, kTravellingTime, kCapacity, kCarrierPersons, kHorizontalTime,
                   kAssemblyPersons, kLiftErections, kLiftDismantlements})
        MapNotify(id, platform::EN_CHANGE, [this] { Changed(); });
    MapNotify(kLift, platform::CBN_SELCHANGE, [this] { LiftChosen(); });
    // The completion date is not entered by hand: a change only brings up this message, and Store
    // does not write the date back.
    MapNotify(kEndDate, platform::DTN_DATETIMECHANGE,
              [] { TranslatedMessageBox(250, "Needs calculation"); });
    MapCommand(kSet, [this] { OnSet(); });
}

bool SectionSettingsDlg::OnInitDialog() {
    const bool result = Dialog::OnInitDialog();
    if (section_) {
        char caption[512];
        // A section named "A" with number 3 gives "Kalkulationsvorgaben (A-3)"; snprintf cuts a
        // caption that would overrun the buffer.
        std::snprintf(caption, sizeof caption, "%s (%s-%d)", GetTemplate().caption.c_str(),
                      section_->Section_Name.c_str(), section_->Section_No);
        SetWindowText(caption);
    }
    LoadFields();
    return result;
}

// Moves plain text without judging it. Parsing is left to Store, which can then refuse all fields
// together.
void SectionSettingsDlg::DoDataExchange(platform::DataExchange& dx) {
    platform::DDX_DateTimeCtrl(dx, kBeginDate, beginDate_);
    platform::DDX_DateTimeCtrl(dx, kEndDate, endDate_);
    platform::DDX_Text(dx, kDistance, distance_);
    platform::DDX_Text(dx, kTravellingTime, travellingTime_);
    platform::DDX_Text(dx, kCapacity, capacity_);
    platform::DDX_Text(dx, kCarrierPersons, carrierPersons_);
    platform::DDX_Text(dx, kHorizontalTime, horizontalTime_);
    platform::DDX_Text(dx, kAssemblyPersons, assemblyPersons_);
    platform::DDX_Text(dx, kLiftErections, liftErections_);
    platform::DDX_Text(dx, kLiftDismantlements, liftDismantlements_);
    platform::DDX_Text(dx, kLiftPersons, liftPersons_);
    platform::DDX_Text(dx, kRailCount, railCount_);
}

void SectionSettingsDlg::LoadFields() {
    using namespace section_dlg_detail;
    platform::Control* lifts = GetDlgItem(kLift);
    // LoadFields runs again after each "Setzen", so the old entries must go first or the lifts
    // would be listed twice.
    lifts->ResetContent();
    if (!section_) {
        UpdateData(false);
        return;
    }
    const TSection& s = *section_;
    beginDate_ = s.Begin_Date;
    endDate_ = s.End_Date;
    distance_ = IntText(s.Distance_in_km);
    // The section holds the time there and back, the field shows one way: 3 hours stored are shown
    // as an hour and a half. Store doubles it again, so the two factors must be changed together.
    travellingTime_ = FormatHours(s.Travelling_time / 2.0);  // one way
    capacity_ = TwoDecimals(s.V_average_capacity_in_t);
    carrierPersons_ = IntText(s.Carrier_persons);
    horizontalTime_ = FormatHours(s.Horizontal_time_per_t);
    assemblyPersons_ = IntText(s.Assembly_persons);
    liftErections_ = IntText(s.Lift_erections);
    liftDismantlements_ = IntText(s.Lift_dismantlements);
    liftPersons_ = IntTextOrEmpty(s.Lift_persons);
    railCount_ = IntTextOrEmpty(s.Rail_count);
    UpdateData(false);
    // The same dates: no completion date yet.
    GetDlgItem(kEndDate)->SetFormat(s.Begin_Date == s.End_Date ? " " : "");
    // The first lift is selected when none has the section's number.
    int chosen = 0;
    for (const auto& lift : doc_->m_Lifts) {
        const int entry = lifts->AddString(lift->Lift_Name);
        // A bare pointer to a lift that the document owns; the document's lifts must stay in place
        // while the dialog is open.
        lifts->SetItemDataPtr(entry, lift.get());
        if (lift->Lift_No == s.Lift_No) chosen = entry;
    }
    lifts->SetCurSel(lifts->GetCount() > 0 ? chosen : -1);
}

// Null when nothing is selected, as with an empty lift list; callers then leave the lift data
// alone.
const TLift* SectionSettingsDlg::ChosenLift() const {
    const platform::Control* lifts = GetDlgItem(kLift);
    const int sel = lifts->GetCurSel();
    return sel >= 0 ? static_cast<const TLift*>(lifts->GetItemDataPtr(sel)) : nullptr;
}

void SectionSettingsDlg::LiftChosen() {
    if (const TLift* lift = ChosenLift()) {
        // For display only: Store takes the crew size from the lift itself, not from this text.
        liftPersons_ = section_dlg_detail::IntTextOrEmpty(lift->Lift_persons);
        SetDlgItemText(kLiftPersons, liftPersons_);
    }
    Changed();
}

// True means go ahead. It asks only when something changed and the section is one whose settings
// Store copies to others; a missing section or an unchanged dialog passes without a question.
bool SectionSettingsDlg::Confirm() {
    if (!changed_ || !section_) return true;
    if (section_->IsFirstErection())
        return ConfirmBox(194,
                          "Changing settings of first erection section will affect all erection "
                          "sections!\nContinue");
    if (section_->IsLastDismantlement())
        return ConfirmBox(195,
                          "Changing settings of last dismantlement section will affect all "
                          "dismantlement sections!\nContinue");
    return true;
}

bool SectionSettingsDlg::Store() {
    using namespace section_dlg_detail;
    if (!UpdateData(true)) return false;
    // Nothing to store counts as success, so OK can still close a dialog opened without a section.
    if (!section_) return true;
    // Every field is read and checked first; one bad field stores nothing.
    const auto distance = WholeField(distance_);
    const auto liftDismantlements = WholeField(liftDismantlements_);
    const auto travelling = TimeField(travellingTime_, 2.0);  // there and back
    const auto capacity = RealField(capacity_);
    const auto carrier = WholeField(carrierPersons_);
    const auto horizontal = TimeField(horizontalTime_, 1.0);
    const auto assembly = WholeField(assemblyPersons_);
    const auto liftErections = WholeField(liftErections_);
    if (!distance || !liftDismantlements || !travelling || !capacity || !carrier || !horizontal ||
        !assembly || !liftErections)
        return false;

    TSection& s = *section_;
    // Kept apart from changed_: a new begin date alone is stored and reported through the
    // callback, but it neither raises a question in Confirm nor starts the copying below.
    if (beginDate_ != s.Begin_Date) {
        s.Begin_Date = beginDate_;
        if (onBeginDateStored) onBeginDateStored(beginDate_);
    }
    s.Distance_in_km = *distance;
    s.Lift_dismantlements = *liftDismantlements;
    s.Travelling_time = *travelling;
    s.V_average_capacity_in_t = *capacity;
    s.Carrier_persons = *carrier;
    s.Horizontal_time_per_t = *horizontal;
    s.Assembly_persons = *assembly;
    s.Lift_erections = *liftErections;
    // Number and crew size are taken together from the same lift, so they cannot disagree.
    if (const TLift* lift = ChosenLift()) {
        s.Lift_No = lift->Lift_No;
        s.Lift_persons = lift->Lift_persons;
    }
    if (changed_) {
        stored_ = true;
        // The first erection speaks for every erection, the last
        // dismantlement for every dismantlement.
        SectionsArray* others = nullptr;
        // A sole erection has no others to copy to. If both tests hold, the dismantlements win, as
        // the second assignment replaces the first.
        if (s.IsFirstErection() && doc_->m_Erections.GetSize() >= 2) others = &doc_->m_Erections;
        if (s.IsLastDismantlement()) others = &doc_->m_Dismantlements;
        if (others) {
            for (int i = 0; i < others->GetSize(); ++i) {
                TSection* other = others->GetAt(i);
                // The section is itself in the array and must be skipped.
                if (other && other != &s) other->CopySettings(s);
            }
        }
    }
    // From here on the section matches the fields, so a following OK without edits neither asks
    // nor copies again.
    changed_ = false;
    return true;
}

void SectionSettingsDlg::OnSet() {
    if (Confirm()) {
        if (!Store()) {
            TranslatedMessageBox(251, "There are bad fields!");
            // Bad input is thrown away and the section's values are shown again. A refused
            // confirmation ends the same way, through the call at the end.
            LoadFields();
            return;
        }
        if (doc_ && section_) doc_->SetModifiedFlag(true);
    }
    // After a successful store this shows the values as they were read: "12,7" typed for the
    // distance comes back as 12.
    LoadFields();
}

void SectionSettingsDlg::OnOK() {
    if (!Confirm()) {
        // A refusal restores the section's values and keeps the dialog open.
        LoadFields();
        return;
    }
    if (!Store()) {
        // Unlike "Setzen", OK leaves the typed texts in place, so the planner can correct the bad
        // field and try again.
        TranslatedMessageBox(251, "There are bad fields!");
        return;
    }
    // The document is marked before the dialog closes, and only when there was a section to store
    // into.
    if (doc_ && section_) doc_->SetModifiedFlag(true);
    EndDialog(platform::IDOK);
}
