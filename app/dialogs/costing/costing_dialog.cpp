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

std::function<bool(CVELMDoc& doc, TSection& section)> g_SectionSettingsDialog;

namespace costing_dialog {

using platform::ControlKind;
using platform::ControlSpec;
using platform::Rect;
namespace ids = costing_ids;

// Number texts of the dialog; a figure that is no number shows as 0.
std::string Fixed(const char* format, double value) {
    return platform::CFormat(format, std::isfinite(value) ? value : 0.0);
}

std::string Amount(platform::Currency c) {
    return FormatAmount(c.Raw());
}

ControlSpec Label(std::string text, Rect r) {
    return ControlSpec{ControlKind::Static, platform::IDC_STATIC, std::move(text), r};
}

ControlSpec Field(int id, Rect r, bool editable = false) {
    unsigned style = platform::WS_VISIBLE | platform::ES_RIGHT;
    if (!editable) style |= platform::ES_READONLY;
    return ControlSpec{ControlKind::Edit, id, "", r, style};
}

platform::DialogTemplate Template() {
    platform::DialogTemplate t;
    t.id = ids::kDialog;
    t.caption = "Kalkulation";
    t.rect = {0, 0, 680, 420};
    t.controls = {
        Label("Bauabschnitt: ", {10, 12, 90, 26}),
        {ControlKind::DropDownList, ids::kSelector, "", {95, 10, 330, 200}},
        {ControlKind::PushButton, ids::kSettings, "&Vorgaben ...", {340, 9, 440, 27}},
        {ControlKind::ListView, ids::kList, "", {10, 35, 661, 168}},
        Label("Gewicht:", {10, 180, 70, 194}),
        Field(ids::kWeight, {75, 178, 160, 196}),
        Label("Zeit : ", {330, 180, 380, 194}),
        Label("Summe : ", {250, 200, 320, 214}),
        Field(ids::kTotalHours, {330, 198, 400, 216}),
        Field(ids::kNewPrice, {410, 178, 500, 196}),
        Field(ids::kTotalPrice, {410, 198, 500, 216}),
        Label("Incl. ", {510, 200, 545, 214}),
        Field(ids::kRentWeeks, {545, 198, 585, 216}, true),
        Label("Wo", {590, 200, 615, 214}),
        Label("Aufwand : ", {430, 230, 500, 244}),
        Label("Auslastung :", {560, 230, 650, 244}),
        {ControlKind::CheckBox, ids::kTransport, "Transport :", {10, 250, 150, 266}},
        Label("=", {155, 252, 165, 266}),
        Field(ids::kTransportHours, {170, 250, 230, 268}),
        Label("laden", {235, 252, 275, 266}),
        Field(ids::kLoadingHours, {280, 250, 340, 268}),
        Label("+", {345, 252, 355, 266}),
        Label("fahren", {360, 252, 400, 266}),
        Field(ids::kDrivingHours, {405, 250, 465, 268}),
        Field(ids::kLoads, {470, 250, 520, 268}, true),
        Label("Ladungen", {525, 252, 580, 266}),
        Field(ids::kTransportUse, {585, 250, 640, 268}),
        Label("%", {645, 252, 660, 266}),
        {ControlKind::CheckBox, ids::kHorizontal, "Horizontaltransport :", {10, 275, 150, 291}},
        Field(ids::kHorizontalHours, {170, 275, 230, 293}),
        {ControlKind::CheckBox, ids::kVertical, "Höhentransport :", {10, 300, 150, 316}},
        Label("=", {155, 302, 165, 316}),
        Field(ids::kVerticalHours, {170, 300, 230, 318}),
        Label("bewegen", {235, 302, 275, 316}),
        Field(ids::kLiftHours, {280, 300, 340, 318}),
        Label("+", {345, 302, 355, 316}),
        Label("installieren", {360, 302, 400, 316}),
        Field(ids::kLiftMountHours, {405, 300, 465, 318}),
        Label("Montage : ", {10, 327, 150, 341}),
        Label("=", {155, 327, 165, 341}),
        Field(ids::kAssemblyHours, {170, 325, 230, 343}),
        Label("montieren", {235, 327, 275, 341}),
        Field(ids::kMountingHours, {280, 325, 340, 343}),
        Label("+", {345, 327, 355, 341}),
        Label("fahren", {360, 327, 400, 341}),
        Field(ids::kTravellingHours, {405, 325, 465, 343}),
        Field(ids::kDays, {470, 325, 520, 343}, true),
        Label("Tage", {525, 327, 580, 341}),
        Field(ids::kAssemblyUse, {585, 325, 640, 343}),
        Label("%", {645, 327, 660, 341}),
        {ControlKind::PushButton, ids::kMeasurement, "Aufmaß (kopieren)", {10, 380, 150, 402}},
        {ControlKind::DefPushButton, platform::IDOK, "&OK", {470, 380, 560, 402}},
        {ControlKind::PushButton, platform::IDCANCEL, "&Abbruch", {570, 380, 660, 402}},
    };
    return t;
}

// A whole number as typed: blanks around, an optional sign, digits.
std::optional<long long> ParseWhole(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::size_t i = text.size() > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i == text.size() || text.size() - i > 9) return std::nullopt;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    return std::stoll(std::string(text));
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace costing_dialog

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
    return GetDlgItem(costing_ids::kSelector) != nullptr;
}

int CalculationDlg::SelectorSelection() const {
    const platform::Control* selector = GetDlgItem(costing_ids::kSelector);
    return selector != nullptr ? selector->GetCurSel() : 0;
}

void CalculationDlg::SelectorReset() {
    if (platform::Control* selector = GetDlgItem(costing_ids::kSelector)) selector->ResetContent();
}

void CalculationDlg::SelectorAdd(const std::string& name) {
    if (platform::Control* selector = GetDlgItem(costing_ids::kSelector)) selector->AddString(name);
}

void CalculationDlg::SelectorInsertTop(const std::string& name) {
    if (platform::Control* selector = GetDlgItem(costing_ids::kSelector))
        selector->InsertString(0, name);
}

void CalculationDlg::SelectorSelect(int index) {
    platform::Control* selector = GetDlgItem(costing_ids::kSelector);
    if (selector != nullptr) selector->SetCurSel(index);
    if (platform::Control* settings = GetDlgItem(costing_ids::kSettings)) {
        const auto& entries = Entries();
        const bool real = index >= 0 && index < static_cast<int>(entries.size()) &&
                          entries[static_cast<std::size_t>(index)]->Section_No > 0;
        settings->EnableWindow(real);
    }
}

// --------------------------------------------------------------- display

bool CalculationDlg::OnInitDialog() {
    platform::Dialog::OnInitDialog();
    title_ = GetWindowText();
    LoadServiceTable();
    RebuildSections();
    platform::Control* list = GetDlgItem(costing_ids::kList);
    if (list != nullptr && list->GetColumnCount() == 0) {
        struct Column {
            uint32_t text;
            const char* english;
            int format;
            int width;
        };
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
        int index = 0;
        for (const Column& c : kColumns)
            list->InsertColumn(index++, GetTranslatedString(c.text, c.english), c.format, c.width);
    }
    UpdateDisplay();
    return true;
}

void CalculationDlg::DoDataExchange(platform::DataExchange& dx) {
    platform::DDX_Check(dx, costing_ids::kTransport, transportCheck_);
    platform::DDX_Check(dx, costing_ids::kHorizontal, horizontalCheck_);
    platform::DDX_Check(dx, costing_ids::kVertical, verticalCheck_);
}

void CalculationDlg::UpdateDisplay() {
    using costing_dialog::Amount;
    using costing_dialog::Fixed;
    namespace ids = costing_ids;
    const TSection* S = Current();
    if (S == nullptr || !IsCreated()) return;
    SetWindowText(platform::CFormat("%s - %s", title_.c_str(), S->Section_Name.c_str()));

    SetDlgItemText(ids::kWeight, Fixed("%7.2f", S->TotalWeight));
    SetDlgItemText(ids::kNewPrice, Amount(S->TotalPrice));
    SetDlgItemText(ids::kRentWeeks, platform::CFormat("%d", doc_.BasicAvailabilityWeeks));
    SetDlgItemText(ids::kTotalHours, "");
    SetDlgItemText(ids::kTotalPrice, "");
    const double loads = std::ceil(static_cast<double>(S->Vehicle_loadings));
    SetDlgItemText(
        ids::kLoads,
        platform::CFormat("%lld", static_cast<long long>(std::isfinite(loads) ? loads : 0.0)));
    SetDlgItemText(ids::kTransportUse, Fixed("%7.2f", S->TransportUse));
    SetDlgItemText(ids::kDays,
                   platform::CFormat("%d", static_cast<int>(S->Assembly_working_days + 0.5f)));
    SetDlgItemText(ids::kAssemblyUse, Fixed("%7.2f", S->AssemblyUse));
    if (platform::Control* weeks = GetDlgItem(ids::kRentWeeks)) weeks->EnableWindow(S->IsErection);

    SetDlgItemText(ids::kTransportHours, FormatHours(S->LoadingTime + S->TransportDriveTime));
    SetDlgItemText(ids::kLoadingHours, FormatHours(S->LoadingTime));
    SetDlgItemText(ids::kDrivingHours, FormatHours(S->TransportDriveTime));
    SetDlgItemText(ids::kHorizontalHours,
                   S->HorizontalTime > 0.0 ? FormatHours(S->HorizontalTime) : "");
    SetDlgItemText(ids::kVerticalHours, FormatHours(S->LiftTime + S->LiftMountTime));
    SetDlgItemText(ids::kLiftMountHours, FormatHours(S->LiftMountTime));
    SetDlgItemText(ids::kLiftHours, FormatHours(S->LiftTime));
    SetDlgItemText(ids::kAssemblyHours, FormatHours(S->AssemblyDriveTime + S->AssemblyTime));
    SetDlgItemText(ids::kTravellingHours, FormatHours(S->AssemblyDriveTime));
    SetDlgItemText(ids::kMountingHours, FormatHours(S->AssemblyTime));

    transport = transportCheck_ != 0;
    horizontal = horizontalCheck_ != 0;
    vertical = verticalCheck_ != 0;
    const PricedSection priced = PriceSection(*S);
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
        if (S->IsErection && row.rentPerWeekAndUnit)
            grid_.SetText(r, 7, Amount(*row.rentPerWeekAndUnit));
        if (row.unitPrice) grid_.SetText(r, 8, Amount(*row.unitPrice));
    }
    SetDlgItemText(ids::kTotalHours, FormatHours(priced.hours));
    SetDlgItemText(ids::kTotalPrice, Amount(priced.total));
    if (platform::Control* list = GetDlgItem(ids::kList)) grid_.FillListCtrl(*list);
    UpdateData(false);
}

// -------------------------------------------------------------- handlers

bool CalculationDlg::ShowingSummary() const {
    return Current() == nullptr || Current()->Section_No == 0;
}

void CalculationDlg::OnSelectSection() {
    const int index = SelectorSelection();
    const auto& entries = Entries();
    if (index < 0 || index >= static_cast<int>(entries.size())) return;
    SetCurrent(entries[static_cast<std::size_t>(index)]);
    if (platform::Control* settings = GetDlgItem(costing_ids::kSettings))
        settings->EnableWindow(Current()->Section_No > 0);
    UpdateDisplay();
}

void CalculationDlg::OnSwitch() {
    UpdateData(true);
    UpdateDisplay();
}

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
    if (doc_.BasicAvailabilityWeeks != *weeks) {
        doc_.BasicAvailabilityWeeks = static_cast<int32_t>(*weeks);
        doc_.SetModifiedFlag(true);
    }
    UpdateDisplay();
}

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
    std::replace(plain.begin(), plain.end(), ',', '.');
    const std::optional<double> value = platform::ParseUiNumber(plain);
    if (!value || !std::isfinite(*value) || std::fabs(*value) > 1e6) {
        platform::MessageBoxService::Show(platform::GetDataExchangeTexts().parseReal,
                                          GetWindowText(),
                                          platform::MB_OK | platform::MB_ICONERROR);
        GotoDlgCtrl(GetDlgItem(id));
        return;
    }
    TSection* S = Current();
    const bool loads = id == costing_ids::kLoads;
    bool& keep = loads ? keepLoads : keepDays;
    if (*value < 1.0) {
        keep = false;
    } else {
        keep = true;
        float& field = loads ? S->Vehicle_loadings : S->Assembly_working_days;
        if (field != static_cast<float>(*value)) {
            field = static_cast<float>(*value);
            doc_.SetModifiedFlag(true);
        }
    }
    RebuildSections();
    UpdateDisplay();
}

void CalculationDlg::OnSummaryFocus() {
    if (!ShowingSummary()) return;
    // (A beep where there is a loudspeaker.)  The focus goes back to the dialog.
    GotoDlgCtrl(nullptr);
}

void CalculationDlg::OnSectionSettings() {
    TSection* S = Current();
    if (S == nullptr || S->Section_No <= 0 || !g_SectionSettingsDialog) return;
    if (g_SectionSettingsDialog(doc_, *S)) {
        doc_.SetModifiedFlag(true);
        RebuildSections();
        UpdateDisplay();
    }
    GotoDlgCtrl(nullptr);
}

void CalculationDlg::OnMeasurement() {
    PutTextOnClipboard(MeasurementText(BuildMeasurementLines(doc_, Services(), Current())));
}

void OnCalculation(CVELMDoc& doc) {
    PrepareCosting(doc);
    platform::Application* app = platform::Application::Current();
    CalculationDlg dialog(app != nullptr ? app->GetMainWnd() : nullptr, doc);
    dialog.DoModal();
}
