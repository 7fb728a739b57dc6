/*
 * Shows the costing of one section or summary at a time and lets the user change rent weeks, truck
 * loads, working days and the three transport switches. The base class computes and holds the
 * sections; the dialog supplies its selector through the virtual functions and reads results back
 * through Current, Entries and PriceSection. Handlers first store the input, then rerun
 * RebuildSections where the section figures depend on it, and finish with UpdateDisplay, which
 * rewrites the fields and the list. Edits reach the document as they are typed, not when OK is
 * pressed.
 */
#include "app/dialogs/costing/costing_dialog.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/costing/calc_details.h"
#include "app/costing/measurement_list.h"
#include "app/dialogs/costing/clipboard_text.h"
#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/doc/number_texts.h"
#include "platform/base/numbers.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"

// Hook for the section settings window. While it is empty the settings button does nothing; a true
// result means the section was changed, so the document is marked modified and the costing is run
// again.
std::function<bool(CVELMDoc& doc, TSection& section)> g_SectionSettingsDialog;

namespace costing_dialog {

using platform::ControlKind;
using platform::ControlSpec;
using platform::Rect;
namespace ids = costing_ids;

// Number texts of the dialog; a figure that is no number shows as 0.
std::string Fixed(const char* format, double value) {
    // The finite test keeps a NaN or infinity, such as a quotient with a zero divisor, from being
    // printed as text.
    return platform::CFormat(format, std::isfinite(value) ? value : 0.0);
}

std::string Amount(platform::Currency c) {
    return FormatAmount(c.Raw());
}

ControlSpec Label(std::string text, Rect r) {
    return ControlSpec{ControlKind::Static, platform::IDC_STATIC, std::move(text), r};
}

// Right-aligned edit field, read-only unless asked otherwise. Only the rent weeks, loads and days
// are created editable, and those are the three whose changes have handlers.
ControlSpec Field(int id, Rect r, bool editable = false) {
    unsigned style = platform::WS_VISIBLE | platform::ES_RIGHT;
    if (!editable) style |= platform::ES_READONLY;
    return ControlSpec{ControlKind::Edit, id, "", r, style};
}

platform::DialogTemplate Template() {
    // Dialog units (x, y, width, height), as the list's 434 x 82.  The hour
    // column is headed "Zeit : " right above the total hours, on a row of
    // its own, so that the heading stands before no other field.
    const auto at = [](int x, int y, int w, int h) { return Rect{x, y, x + w, y + h}; };
    platform::DialogTemplate t;
    t.id = ids::kDialog;
    t.caption = "Kalkulation";
    t.rect = at(0, 0, 470, 262);
    t.controls = {
        Label("Bauabschnitt: ", at(7, 8, 53, 9)),
        {ControlKind::DropDownList, ids::kSelector, "", at(63, 6, 157, 117)},
        {ControlKind::PushButton, ids::kSettings, "&Vorgaben ...", at(227, 6, 67, 11)},
        {ControlKind::ListView, ids::kList, "", at(7, 22, 434, 82)},
        Label("Zeit : ", at(224, 107, 43, 9)),
        Label("Summe : ", at(167, 119, 47, 9)),
        Field(ids::kTotalHours, at(220, 117, 47, 11)),
        Field(ids::kTotalPrice, at(273, 117, 60, 11)),
        Label("Incl. ", at(340, 119, 23, 9)),
        Field(ids::kRentWeeks, at(363, 117, 27, 11), true),
        Label("Wo", at(393, 119, 17, 9)),
        Label("Gewicht:", at(7, 133, 40, 9)),
        Field(ids::kWeight, at(50, 131, 57, 11)),
        Label("Neupreis : ", at(225, 133, 46, 9)),
        Field(ids::kNewPrice, at(273, 131, 60, 11)),
        Label("Aufwand : ", at(294, 144, 60, 9)),
        Label("Auslastung :", at(402, 144, 58, 9)),
        {ControlKind::CheckBox, ids::kTransport, "Transport :", at(7, 155, 93, 10)},
        Label("=", at(103, 157, 7, 9)),
        Field(ids::kTransportHours, at(113, 155, 40, 11)),
        Label("laden", at(156, 157, 38, 9)),
        Field(ids::kLoadingHours, at(196, 155, 40, 11)),
        Label("+", at(239, 157, 6, 9)),
        Label("fahren", at(248, 157, 44, 9)),
        Field(ids::kDrivingHours, at(294, 155, 40, 11)),
        Field(ids::kLoads, at(338, 155, 33, 11), true),
        Label("Ladungen", at(374, 157, 36, 9)),
        Field(ids::kTransportUse, at(412, 155, 37, 11)),
        Label("%", at(452, 157, 10, 9)),
        {ControlKind::CheckBox, ids::kHorizontal, "Horizontaltransport :", at(7, 171, 93, 10)},
        Field(ids::kHorizontalHours, at(113, 171, 40, 11)),
        {ControlKind::CheckBox, ids::kVertical, "Höhentransport :", at(7, 186, 93, 10)},
        Label("=", at(103, 188, 7, 9)),
        Field(ids::kVerticalHours, at(113, 186, 40, 11)),
        Label("bewegen", at(156, 188, 38, 9)),
        Field(ids::kLiftHours, at(196, 186, 40, 11)),
        Label("+", at(239, 188, 6, 9)),
        Label("installieren", at(248, 188, 44, 9)),
        Field(ids::kLiftMountHours, at(294, 186, 40, 11)),
        Label("Montage : ", at(7, 203, 93, 9)),
        Label("=", at(103, 203, 7, 9)),
        Field(ids::kAssemblyHours, at(113, 201, 40, 11)),
        Label("montieren", at(156, 203, 38, 9)),
        Field(ids::kMountingHours, at(196, 201, 40, 11)),
        Label("+", at(239, 203, 6, 9)),
        Label("fahren", at(248, 203, 44, 9)),
        Field(ids::kTravellingHours, at(294, 201, 40, 11)),
        Field(ids::kDays, at(338, 201, 33, 11), true),
        Label("Tage", at(374, 203, 36, 9)),
        Field(ids::kAssemblyUse, at(412, 201, 37, 11)),
        Label("%", at(452, 203, 10, 9)),
        {ControlKind::PushButton, ids::kMeasurement, "Aufmaß (kopieren)", at(7, 240, 93, 14)},
        {ControlKind::DefPushButton, platform::IDOK, "&OK", at(333, 240, 60, 14)},
        {ControlKind::PushButton, platform::IDCANCEL, "&Abbruch", at(400, 240, 60, 14)},
    };
    return t;
}

// A whole number as typed: blanks around, an optional sign, digits.
std::optional<long long> ParseWhole(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Index of the first digit: 1 after a sign, otherwise 0. For "-12" it is 1 and two digits
    // remain; a lone "+" leaves none and is refused.
    std::size_t i = text.size() > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    // At most nine digits, so the result stays within 999999999 either way and the later narrowing
    // to int32_t cannot overflow.
    if (i == text.size() || text.size() - i > 9) return std::nullopt;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    return std::stoll(std::string(text));
}

// An empty text counts as blank too, because the search then finds nothing. The change handlers
// return on blank, so clearing a field before retyping raises no error.
bool IsBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace costing_dialog

// Only registers the handlers. The costing itself waits for OnInitDialog, since filling the
// selector and the fields needs the controls.
CalculationDlg::CalculationDlg(platform::Window* parent, CVELMDoc& doc)
    : platform::Dialog(costing_dialog::Template(), parent), TSectionCosting(doc), doc_(doc) {
    namespace ids = costing_ids;
    MapNotify(ids::kSelector, platform::CBN_SELCHANGE, [this] { OnSelectSection(); });
    for (const int id : {ids::kTransport, ids::kHorizontal, ids::kVertical})
        MapNotify(id, platform::BN_CLICKED, [this] { OnSwitch(); });
    MapNotify(ids::kRentWeeks, platform::EN_CHANGE, [this] { OnRentWeeksChanged(); });
    MapNotify(ids::kLoads, platform::EN_CHANGE, [this] { OnTypedLoadsOrDays(ids::kLoads); });
    MapNotify(ids::kDays, platform::EN_CHANGE, [this] { OnTypedLoadsOrDays(ids::kDays); });
    MapNotify(ids::kLoads, platform::EN_SETFOCUS, [this] { OnSummaryFocus(); });
    MapNotify(ids::kDays, platform::EN_SETFOCUS, [this] { OnSummaryFocus(); });
    MapNotify(ids::kSettings, platform::BN_CLICKED, [this] { OnSectionSettings(); });
    MapNotify(ids::kMeasurement, platform::BN_CLICKED, [this] { OnMeasurement(); });
}

CalculationDlg::~CalculationDlg() = default;

// ------------------------------------------------------------- selector

bool CalculationDlg::HasSelector() const {
    // Depends on the control being there, so the base class runs its windowless way whenever the
    // selector cannot be found.
    return GetDlgItem(costing_ids::kSelector) != nullptr;
}

int CalculationDlg::SelectorSelection() const {
    const platform::Control* selector = GetDlgItem(costing_ids::kSelector);
    // May be negative when nothing is selected; OnSelectSection checks the range before using it.
    // Without a selector the answer is the first entry.
    return selector != nullptr ? selector->GetCurSel() : 0;
}

void CalculationDlg::SelectorReset() {
    if (platform::Control* selector = GetDlgItem(costing_ids::kSelector)) selector->ResetContent();
}

void CalculationDlg::SelectorAdd(const std::string& name) {
    if (platform::Control* selector = GetDlgItem(costing_ids::kSelector)) selector->AddString(name);
}

// Moves the existing names down by one. Names and Entries must stay in the same order, because
// OnSelectSection uses the selector's index directly as an index into Entries.
void CalculationDlg::SelectorInsertTop(const std::string& name) {
    if (platform::Control* selector = GetDlgItem(costing_ids::kSelector))
        selector->InsertString(0, name);
}

void CalculationDlg::SelectorSelect(int index) {
    platform::Control* selector = GetDlgItem(costing_ids::kSelector);
    if (selector != nullptr) selector->SetCurSel(index);
    if (platform::Control* settings = GetDlgItem(costing_ids::kSettings)) {
        const auto& entries = Entries();
        // The settings apply to real sections, which have a number above 0. A summary or an index
        // outside the entries disables the button; OnSelectSection applies the same rule when the
        // user picks an entry.
        const bool real = index >= 0 && index < static_cast<int>(entries.size()) &&
                          entries[static_cast<std::size_t>(index)]->Section_No > 0;
        settings->EnableWindow(real);
    }
}

// --------------------------------------------------------------- display

bool CalculationDlg::OnInitDialog() {
    platform::Dialog::OnInitDialog();
    // Taken before the first UpdateDisplay, which builds the caption from this title and the
    // section name; read later, it would already contain a section name.
    title_ = GetWindowText();
    LoadServiceTable();
    RebuildSections();
    platform::Control* list = GetDlgItem(costing_ids::kList);
    // Columns are inserted only into a list that has none, so they cannot be doubled.
    if (list != nullptr && list->GetColumnCount() == 0) {
        struct Column {
            uint32_t text;
            const char* english;
            int format;
            int width;
        };
        // The order is fixed by UpdateDisplay, which writes its cells by column number 0 to 8 in
        // this same sequence.
        static constexpr Column kColumns[] = {
            {NO_TEXT_NUMBER, "N", platform::LVCFMT_RIGHT, 25},
            {61216, "Service", platform::LVCFMT_LEFT, 160},
            {61222, "Time", platform::LVCFMT_RIGHT, 48},
            {61217, "New Price", platform::LVCFMT_RIGHT, 90},
            {61218, "Total Price", platform::LVCFMT_RIGHT, 78},
            {151, "Amount", platform::LVCFMT_RIGHT, 60},
            {61219, "Unity", platform::LVCFMT_CENTER, 40},
            {61220, "Rent/Week", platform::LVCFMT_RIGHT, 70},
            {61221, "Price/Unity", platform::LVCFMT_RIGHT, 70},
        };
        // The widths are pixels of the 8-point dialog font, in which 600
        // dialog units are 900 pixels across; a larger font widens them
        // alike, so that the headings and figures fit as they do there.
        platform::Rect span{0, 0, 600, 0};
        // After the mapping, span.right holds the pixel width of 600 dialog units in the current
        // font.
        MapDialogRect(span);
        int index = 0;
        // Adding 450, half the divisor, rounds to the nearest pixel: width 25 at a span of 1250
        // gives 31700 / 900 = 35, where plain division would give 34.
        for (const Column& c : kColumns)
            list->InsertColumn(index++, GetTranslatedString(c.text, c.english), c.format,
                               (c.width * span.right + 450) / 900);
    }
    UpdateDisplay();
    return true;
}

// Covers the three check boxes only. The typed numbers go through their own change handlers, which
// validate them one by one.
void CalculationDlg::DoDataExchange(platform::DataExchange& dx) {
    platform::DDX_Check(dx, costing_ids::kTransport, transportCheck_);
    platform::DDX_Check(dx, costing_ids::kHorizontal, horizontalCheck_);
    platform::DDX_Check(dx, costing_ids::kVertical, verticalCheck_);
}

// Rewrites the whole dialog from the current section. It recomputes no section, it only prices the
// rows anew, so a change that affects section figures needs RebuildSections first.
void CalculationDlg::UpdateDisplay() {
    using costing_dialog::Amount;
    using costing_dialog::Fixed;
    namespace ids = costing_ids;
    const TSection* S = Current();
    // Without a selected section or a created window there is nothing to fill.
    if (S == nullptr || !IsCreated()) return;
    SetWindowText(platform::CFormat("%s - %s", title_.c_str(), S->Section_Name.c_str()));

    SetDlgItemText(ids::kWeight, Fixed("%7.2f", S->TotalWeight));
    SetDlgItemText(ids::kNewPrice, Amount(S->TotalPrice));
    SetDlgItemText(ids::kRentWeeks, platform::CFormat("%d", doc_.BasicAvailabilityWeeks));
    // Both totals are cleared here and filled after the pricing further down.
    SetDlgItemText(ids::kTotalHours, "");
    SetDlgItemText(ids::kTotalPrice, "");
    // Started loads count as full trips: 2.1 shows as 3. The stored value keeps its fraction; a
    // value that is not finite shows as 0.
    const double loads = std::ceil(static_cast<double>(S->Vehicle_loadings));
    SetDlgItemText(
        ids::kLoads,
        platform::CFormat("%lld", static_cast<long long>(std::isfinite(loads) ? loads : 0.0)));
    SetDlgItemText(ids::kTransportUse, Fixed("%7.2f", S->TransportUse));
    // Adding a half and cutting off rounds to the nearest whole day: 2.4 shows as 2 and 2.5 as 3.
    SetDlgItemText(ids::kDays,
                   platform::CFormat("%d", static_cast<int>(S->Assembly_working_days + 0.5f)));
    SetDlgItemText(ids::kAssemblyUse, Fixed("%7.2f", S->AssemblyUse));
    // Rent arises only in erection sections, so the weeks can be edited only there.
    if (platform::Control* weeks = GetDlgItem(ids::kRentWeeks)) weeks->EnableWindow(S->IsErection);

    // Shown as a sum, with its two parts in the fields that follow; the vertical transport and
    // assembly figures are built alike.
    SetDlgItemText(ids::kTransportHours, FormatHours(S->LoadingTime + S->TransportDriveTime));
    SetDlgItemText(ids::kLoadingHours, FormatHours(S->LoadingTime));
    SetDlgItemText(ids::kDrivingHours, FormatHours(S->TransportDriveTime));
    // Left blank rather than shown as zero when there are no such hours.
    SetDlgItemText(ids::kHorizontalHours,
                   S->HorizontalTime > 0.0 ? FormatHours(S->HorizontalTime) : "");
    SetDlgItemText(ids::kVerticalHours, FormatHours(S->LiftTime + S->LiftMountTime));
    SetDlgItemText(ids::kLiftMountHours, FormatHours(S->LiftMountTime));
    SetDlgItemText(ids::kLiftHours, FormatHours(S->LiftTime));
    SetDlgItemText(ids::kAssemblyHours, FormatHours(S->AssemblyDriveTime + S->AssemblyTime));
    SetDlgItemText(ids::kTravellingHours, FormatHours(S->AssemblyDriveTime));
    SetDlgItemText(ids::kMountingHours, FormatHours(S->AssemblyTime));

    // The check box values must be copied into the base class's switches before PriceSection,
    // which reads them.
    transport = transportCheck_ != 0;
    horizontal = horizontalCheck_ != 0;
    vertical = verticalCheck_ != 0;
    const PricedSection priced = PriceSection(*S);
    // Nine columns, matching the headings inserted in OnInitDialog.
    grid_.SetSize(static_cast<int>(priced.rows.size()), 9);
    for (int r = 0; r < static_cast<int>(priced.rows.size()); ++r) {
        const PricedRow& row = priced.rows[static_cast<std::size_t>(r)];
        grid_.SetText(r, 0, platform::CFormat("%3d", r + 1));
        grid_.SetText(r, 1, row.name);
        grid_.SetText(r, 2, FormatHours(row.hours));
        grid_.SetText(r, 3, Amount(row.price));
        grid_.SetText(r, 4, Amount(row.itemTotal));
        grid_.SetText(r, 5, Fixed("%7.2f", row.quantity));
        grid_.SetText(r, 6, row.code);
        // The weekly rent per unit is written only for erection sections and only when the row has
        // an amount to divide by; the unit price also needs an amount.
        if (S->IsErection && row.rentPerWeekAndUnit)
            grid_.SetText(r, 7, Amount(*row.rentPerWeekAndUnit));
        if (row.unitPrice) grid_.SetText(r, 8, Amount(*row.unitPrice));
    }
    // These totals come from the pricing and so follow the switches, whereas the hour fields above
    // come straight from the section.
    SetDlgItemText(ids::kTotalHours, FormatHours(priced.hours));
    SetDlgItemText(ids::kTotalPrice, Amount(priced.total));
    if (platform::Control* list = GetDlgItem(ids::kList)) grid_.FillListCtrl(*list);
    // Writes the check box members back to the controls, so OnSwitch has to read the controls
    // before calling this function.
    UpdateData(false);
}

// -------------------------------------------------------------- handlers

bool CalculationDlg::ShowingSummary() const {
    // No current section counts as a summary, so a handler that passes this check may use
    // Current() without testing for null.
    return Current() == nullptr || Current()->Section_No == 0;
}

void CalculationDlg::OnSelectSection() {
    const int index = SelectorSelection();
    const auto& entries = Entries();
    // Covers an empty selection as well as an index beyond the entries; the section shown then
    // stays as it is.
    if (index < 0 || index >= static_cast<int>(entries.size())) return;
    SetCurrent(entries[static_cast<std::size_t>(index)]);
    if (platform::Control* settings = GetDlgItem(costing_ids::kSettings))
        settings->EnableWindow(Current()->Section_No > 0);
    UpdateDisplay();
}

void CalculationDlg::OnSwitch() {
    // Reads the clicked state into the members first; otherwise UpdateDisplay would price with the
    // old state and then set the box back to it.
    UpdateData(true);
    UpdateDisplay();
}

// The weeks belong to the document, not to the section, so a new value applies to the whole
// project. The rows are priced again by UpdateDisplay without recomputing the sections.
void CalculationDlg::OnRentWeeksChanged() {
    const std::string text = GetDlgItemText(costing_ids::kRentWeeks);
    if (costing_dialog::IsBlank(text)) return;
    const std::optional<long long> weeks = costing_dialog::ParseWhole(text);
    if (!weeks || *weeks < 0) {
        // Nothing is applied from a text that is no number of weeks.
        platform::MessageBoxService::Show(platform::GetDataExchangeTexts().parseUInt,
                                          GetWindowText(),
                                          platform::MB_OK | platform::MB_ICONERROR);
        GotoDlgCtrl(GetDlgItem(costing_ids::kRentWeeks));
        return;
    }
    // The document is marked modified only when the number really differs, so retyping the same
    // value leaves the flag alone.
    if (doc_.BasicAvailabilityWeeks != *weeks) {
        doc_.BasicAvailabilityWeeks = static_cast<int32_t>(*weeks);
        doc_.SetModifiedFlag(true);
    }
    UpdateDisplay();
}

// Shared by the loads and days fields; the control id decides which value and which keep switch
// are affected.
void CalculationDlg::OnTypedLoadsOrDays(int id) {
    const std::string text = GetDlgItemText(id);
    if (costing_dialog::IsBlank(text)) return;
    // The summaries' loads and days are sums; they cannot be typed.
    if (ShowingSummary()) {
        UpdateDisplay();
        return;
    }
    // The planner's decimal comma is taken whatever the shown separator.
    std::string plain = text;
    // "2,5" becomes "2.5" before parsing.
    std::replace(plain.begin(), plain.end(), ',', '.');
    const std::optional<double> value = platform::ParseUiNumber(plain);
    // Texts that are no number, values that are not finite and magnitudes above one million are
    // refused before anything is stored.
    if (!value || !std::isfinite(*value) || std::fabs(*value) > 1e6) {
        platform::MessageBoxService::Show(platform::GetDataExchangeTexts().parseReal,
                                          GetWindowText(),
                                          platform::MB_OK | platform::MB_ICONERROR);
        GotoDlgCtrl(GetDlgItem(id));
        return;
    }
    TSection* S = Current();
    const bool loads = id == costing_ids::kLoads;
    // The switch belongs to the costing as a whole, not to the single section whose value is
    // typed.
    bool& keep = loads ? keepLoads : keepDays;
    // A value below 1, such as 0, withdraws the manual entry: the switch goes off, the field is
    // not stored, and RebuildSections no longer has to keep a typed value.
    if (*value < 1.0) {
        keep = false;
    } else {
        keep = true;
        float& field = loads ? S->Vehicle_loadings : S->Assembly_working_days;
        // Compared after narrowing to float, as it is stored. A typed 2.1 as a double would differ
        // from the stored float each time and mark the document modified without a change.
        if (field != static_cast<float>(*value)) {
            field = static_cast<float>(*value);
            doc_.SetModifiedFlag(true);
        }
    }
    // Loads and days feed the hours and the summaries, so the sections are computed again before
    // the display is refreshed.
    RebuildSections();
    UpdateDisplay();
}

void CalculationDlg::OnSummaryFocus() {
    if (!ShowingSummary()) return;
    // A summary's loads and days are not typed: a warning sound, and the
    // focus goes back to the dialog.
    platform::MessageBeep();
    GotoDlgCtrl(nullptr);
}

void CalculationDlg::OnSectionSettings() {
    TSection* S = Current();
    // The same condition that enables the button, tested again here together with the hook, since
    // calling an empty std::function would throw.
    if (S == nullptr || S->Section_No <= 0 || !g_SectionSettingsDialog) return;
    if (g_SectionSettingsDialog(doc_, *S)) {
        doc_.SetModifiedFlag(true);
        RebuildSections();
        UpdateDisplay();
    }
    // Runs whether or not the settings were accepted, so the focus leaves the button in both
    // cases.
    GotoDlgCtrl(nullptr);
}

void CalculationDlg::OnMeasurement() {
    // Uses the section or summary on display. The result is not needed here, because
    // PutTextOnClipboard reports a failure itself.
    PutTextOnClipboard(MeasurementText(BuildMeasurementLines(doc_, Services(), Current())));
}

void OnCalculation(CVELMDoc& doc) {
    // The document is prepared before the dialog is constructed, as the costing in OnInitDialog
    // works on it.
    PrepareCosting(doc);
    platform::Application* app = platform::Application::Current();
    // Without an application or main window the dialog has no parent. It lives on the stack, so
    // the summaries it owns last until DoModal has returned.
    CalculationDlg dialog(app != nullptr ? app->GetMainWnd() : nullptr, doc);
    dialog.DoModal();
}
