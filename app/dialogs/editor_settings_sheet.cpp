/*
 * Ties the control ids of six settings pages to fields of the GL_Settings record through static
 * tables, and runs the sheet that edits them. Each page's constructor builds its dialog template
 * and one value entry per table row; loading fills an entry's `value` and `loaded` alike, the
 * controls and colour buttons then change `value`, and storing writes back the entries where the
 * two differ. The record has to be loaded before the sheet runs. After an Apply the stored values
 * become the new `loaded` ones, so a later OK writes what changed since then.
 */
#include "app/dialogs/editor_settings_sheet.h"

#include <algorithm>
#include <stdexcept>

#include "app/doc/messages.h"

namespace edsett {

using platform::ControlKind;
using platform::ControlSpec;
using platform::DialogTemplate;
using platform::IDC_STATIC;
using platform::Rect;

namespace {

// Where each page's fields live in the record.
struct IntField {
    // The control's id is also the key by which EdSettPage::Check finds the value entry when
    // loading and storing, so it must equal the id in the page's template.
    int id;
    // An accessor function rather than a member pointer, because the targets lie inside nested
    // members and array elements, such as m_plan.sceneSizeMin[0], which a member pointer cannot
    // name.
    int& (*ref)(GL_Settings&);
};
struct BoolField {
    int id;
    // Kept apart from IntField because an int& cannot refer to a bool; both kinds end up as the
    // same CheckValue entries on the page.
    bool& (*ref)(GL_Settings&);
};
struct FloatField {
    int id;
    float& (*ref)(GL_Settings&);
};
struct ColourField {
    const char* label;
    // The swatch id is the key of the whole row: Colour looks entries up by it, while the ids of
    // the two buttons serve to map their clicks.
    int swatch;
    int random;
    int set;
    uint32_t& (*ref)(GL_Settings&);
};

// The unary plus turns the captureless lambda into a plain function pointer, and `expr` is pasted
// behind `g.`, so a misspelt field or a wrong type fails to compile.
#define EDSETT_REF(T, expr) +[](GL_Settings& g) -> T& { return g.expr; }

const IntField kCommonChecks[] = {
    {1004, EDSETT_REF(int, m_common.modeAnimatedZoom)},
    {1009, EDSETT_REF(int, m_common.modeSingleSideView)},
    {1013, EDSETT_REF(int, m_common.modeUpdateOnIddle)},
};
const IntField kGridChecks[] = {
    {1094, EDSETT_REF(int, m_grid.modeShowGrid)},
    {1095, EDSETT_REF(int, m_grid.gridSnapToGrid)},
    {1096, EDSETT_REF(int, m_grid.gridSnapToAngle)},
    {1097, EDSETT_REF(int, m_grid.gridSnapToObject)},
};
const FloatField kGridNumbers[] = {
    {1098, EDSETT_REF(float, m_grid.gridMinGranule)},
    {1101, EDSETT_REF(float, m_grid.gridSnapAngle)},
};
const IntField kPlanChecks[] = {{1056, EDSETT_REF(int, m_plan.modeDynamicSize)}};
// Elements 0, 1 and 2 of the arrays are the fields labelled x, y and z; the id triples in
// S_PlanSize_Dlg::Template must keep the same order, or a number would be edited under the wrong
// axis.
const FloatField kPlanNumbers[] = {
    {1041, EDSETT_REF(float, m_plan.sceneSizeMin[0])},
    {1003, EDSETT_REF(float, m_plan.sceneSizeMin[1])},
    {1008, EDSETT_REF(float, m_plan.sceneSizeMin[2])},
    {1021, EDSETT_REF(float, m_plan.sceneSizeMax[0])},
    {1045, EDSETT_REF(float, m_plan.sceneSizeMax[1])},
    {1049, EDSETT_REF(float, m_plan.sceneSizeMax[2])},
    {1068, EDSETT_REF(float, m_plan.sceneMargins[0])},
    {1071, EDSETT_REF(float, m_plan.sceneMargins[1])},
    {1074, EDSETT_REF(float, m_plan.sceneMargins[2])},
    {1084, EDSETT_REF(float, m_plan.sceneMilimetersPerUnit)},
};
const IntField kWallChecks[] = {{1093, EDSETT_REF(int, m_wall.wallShowScaffStripe)}};
const FloatField kWallNumbers[] = {
    {1087, EDSETT_REF(float, m_wall.wallDefHeight)},
    {1088, EDSETT_REF(float, m_wall.wallDefWidth)},
    {1089, EDSETT_REF(float, m_wall.wallSnapDistance)},
};
// The order of the rows is their order on the page. ColourPageTemplate takes exactly ten rows, so
// adding or removing one means changing its parameter and checking the page height too.
const ColourField kTopColours[] = {
    {"Hintergrundfarbe :", 1105, 1114, 1123, EDSETT_REF(uint32_t, m_tv.background_color)},
    {"Wandfarbe :", 1106, 1115, 1124, EDSETT_REF(uint32_t, m_tv.walls_color)},
    {"Farbe der gewählten Wand : ", 1107, 1116, 1125,
     EDSETT_REF(uint32_t, m_tv.selected_wall_color)},
    {"Achsenfarbe :", 1108, 1117, 1126, EDSETT_REF(uint32_t, m_tv.axis_color)},
    {"Rasterfarbe :", 1109, 1118, 1127, EDSETT_REF(uint32_t, m_tv.grid_color)},
    {"Normale Farbe :", 1110, 1119, 1128, EDSETT_REF(uint32_t, m_tv.normal_color)},
    {"Farbe der neuen Wand :", 1111, 1120, 1129, EDSETT_REF(uint32_t, m_tv.newWall_color)},
    {"L-Achsenfarbe :", 1112, 1121, 1130, EDSETT_REF(uint32_t, m_tv.l_axis_color)},
    {"L-Rasterfarbe :", 1113, 1122, 1131, EDSETT_REF(uint32_t, m_tv.l_grid_color)},
    {"Selektionsfarbe :", 1082, 1083, 1085, EDSETT_REF(uint32_t, m_tv.selection_color)},
};
const BoolField kTopChecks[] = {{1133, EDSETT_REF(bool, m_tv.lineGrid)}};
const FloatField kTopNumbers[] = {{1132, EDSETT_REF(float, m_tv.contourLineThickness)}};
const ColourField kSideColours[] = {
    {"Hintergrundfarbe :", 1000, 1029, 1018, EDSETT_REF(uint32_t, m_sv.background_color)},
    {"Wandfarbe :", 1002, 1040, 1048, EDSETT_REF(uint32_t, m_sv.walls_color)},
    {"Farbe der gewählten Wand : ", 1007, 1044, 1052, EDSETT_REF(uint32_t, m_sv.edited_color)},
    {"Farbe der gewählten Linie :", 1012, 1032, 1023,
     EDSETT_REF(uint32_t, m_sv.selected_line_color)},
    {"Normale Farbe :", 1015, 1055, 1061, EDSETT_REF(uint32_t, m_sv.normal_color)},
    {"Achsenfarbe :", 1020, 1058, 1064, EDSETT_REF(uint32_t, m_sv.axis_color)},
    {"Rasterfarbe :", 1026, 1073, 1070, EDSETT_REF(uint32_t, m_sv.grid_color)},
    {"L-Achsenfarbe :", 1036, 1075, 1079, EDSETT_REF(uint32_t, m_sv.l_axis_color)},
    {"L-Rasterfarbe :", 1067, 1077, 1081, EDSETT_REF(uint32_t, m_sv.l_grid_color)},
    {"Farbe des gewählten Punktes :", 1444, 1445, 1446,
     EDSETT_REF(uint32_t, m_sv.selected_vertex_color)},
};
const BoolField kSideChecks[] = {{1103, EDSETT_REF(bool, m_sv.lineGrid)}};
const FloatField kSideNumbers[] = {{1102, EDSETT_REF(float, m_sv.contourLineThickness)}};

#undef EDSETT_REF

// All plain labels share IDC_STATIC, so none of them can be looked up by id; a static control that
// needs its own id is written out in the template instead.
ControlSpec Label(const char* text, Rect r) {
    return {ControlKind::Static, IDC_STATIC, text, r};
}
ControlSpec CheckSpec(int id, const char* text, Rect r) {
    return {ControlKind::CheckBox, id, text, r, platform::WS_VISIBLE | platform::WS_TABSTOP};
}
ControlSpec NumberSpec(int id, Rect r) {
    return {ControlKind::Edit, id, "", r, platform::WS_VISIBLE | platform::WS_TABSTOP};
}

// A colour page: ten rows of label, swatch and the two buttons, then the
// line grid check box and the contour thickness.
DialogTemplate ColourPageTemplate(int id, const char* caption, const ColourField (&rows)[10],
                                  int checkId, int numberId, int numberLabel) {
    // Ten rows of 18 units starting at 8 end at y = 188, so the check box below spans 190 to 202
    // and the number field 190 to 204, inside the page height of 222.
    DialogTemplate t{id, caption, {0, 0, 342, 222}, {}};
    int y = 8;
    for (const ColourField& row : rows) {
        t.controls.push_back(Label(row.label, {8, y + 2, 140, y + 12}));
        // The swatch is an empty static control with its own id, through which PaintSwatches finds
        // it and gives it its colour.
        t.controls.push_back({ControlKind::Static, row.swatch, "", {144, y, 200, y + 14}});
        t.controls.push_back(
            {ControlKind::PushButton, row.random, "Zufällig", {206, y, 262, y + 14}});
        t.controls.push_back(
            {ControlKind::PushButton, row.set, "Setzen ...", {268, y, 332, y + 14}});
        y += 18;
    }
    t.controls.push_back(CheckSpec(checkId, "Linienraster", {8, y + 2, 120, y + 14}));
    t.controls.push_back(
        {ControlKind::Static, numberLabel, "Dicke der Umrisslinie :", {144, y + 4, 240, y + 14}});
    t.controls.push_back(NumberSpec(numberId, {244, y + 2, 300, y + 16}));
    return t;
}

// A template over the field type, so that IntField and BoolField tables both fill `checks`. Value
// and loaded start equal at 0, so a check box that was not loaded counts as unchanged.
template <class Field, std::size_t N>
void AddChecks(EdSettPage& page, const Field (&fields)[N]) {
    for (const Field& f : fields) page.checks.push_back({f.id, 0, 0});
}
template <std::size_t N>
void AddNumbers(EdSettPage& page, const FloatField (&fields)[N]) {
    for (const FloatField& f : fields) page.numbers.push_back({f.id, 0.0f, 0.0f});
}
template <std::size_t N>
void AddColours(EdSettPage& page, const ColourField (&fields)[N]) {
    for (const ColourField& f : fields) page.colours.push_back({f.swatch, f.random, f.set, 0, 0});
}

// Loading and storing of one page against the record.
template <std::size_t N>
void LoadInts(EdSettPage& page, const IntField (&fields)[N], const GL_Settings& g) {
    for (const IntField& f : fields) {
        // Check throws std::out_of_range if the page's constructor did not add this table, so the
        // constructor, LoadSettings and StoreSettings must name the same tables for a page.
        CheckValue& v = page.Check(f.id);
        // The accessors exist for a mutable record alone; the cast serves to read through them,
        // and nothing is written to `g` here.
        v.value = v.loaded = f.ref(const_cast<GL_Settings&>(g));
    }
}
template <std::size_t N>
void LoadBools(EdSettPage& page, const BoolField (&fields)[N], const GL_Settings& g) {
    for (const BoolField& f : fields) {
        CheckValue& v = page.Check(f.id);
        // Bools are held as 1 or 0, since the check box exchange works on an int.
        v.value = v.loaded = f.ref(const_cast<GL_Settings&>(g)) ? 1 : 0;
    }
}
template <std::size_t N>
void LoadFloats(EdSettPage& page, const FloatField (&fields)[N], const GL_Settings& g) {
    for (const FloatField& f : fields) {
        NumberValue& v = page.Number(f.id);
        v.value = v.loaded = f.ref(const_cast<GL_Settings&>(g));
    }
}
template <std::size_t N>
void LoadColours(EdSettPage& page, const ColourField (&fields)[N], const GL_Settings& g) {
    for (const ColourField& f : fields) {
        ColourValue& v = page.Colour(f.swatch);
        // Alpha is dropped here: 0x80112233 loads as 0x00112233. The record keeps its 0x80 as long
        // as the colour is not changed.
        v.value = v.loaded = RgbaToColorRef(f.ref(const_cast<GL_Settings&>(g)));
    }
}

template <std::size_t N>
void StoreInts(const EdSettPage& page, const IntField (&fields)[N], GL_Settings& g) {
    for (const IntField& f : fields) {
        // Check has no const form; the cast is for the lookup, and the entry is just read.
        const CheckValue& v = const_cast<EdSettPage&>(page).Check(f.id);
        if (v.value != v.loaded) f.ref(g) = v.value;
    }
}
template <std::size_t N>
void StoreBools(const EdSettPage& page, const BoolField (&fields)[N], GL_Settings& g) {
    for (const BoolField& f : fields) {
        const CheckValue& v = const_cast<EdSettPage&>(page).Check(f.id);
        // Compares truth rather than numbers, so two different non-zero states do not count as a
        // change.
        if ((v.value != 0) != (v.loaded != 0)) f.ref(g) = v.value != 0;
    }
}
template <std::size_t N>
void StoreFloats(const EdSettPage& page, const FloatField (&fields)[N], GL_Settings& g) {
    for (const FloatField& f : fields) {
        const NumberValue& v = const_cast<EdSettPage&>(page).Number(f.id);
        // Asks Changed instead of comparing directly, because the text exchange may have replaced
        // `value` by its rounded form without any edit.
        if (v.Changed()) f.ref(g) = v.value;
    }
}
template <std::size_t N>
void StoreColours(const EdSettPage& page, const ColourField (&fields)[N], GL_Settings& g) {
    for (const ColourField& f : fields) {
        const ColourValue& v = const_cast<EdSettPage&>(page).Colour(f.swatch);
        // A changed colour is stored opaque: 0x00112233 becomes 0xFF112233, whatever alpha the
        // record had before.
        if (v.value != v.loaded) f.ref(g) = ColorRefToRgba(v.value);
    }
}

}  // namespace

// ---------------------------------------------------------------- values

bool NumberValue::Changed() const {
    // Takes `loaded` through the same text form the field shows, then compares. A loaded
    // 0.12345678 shown as 0.123457 comes back from the control as 0.123457; that equals the
    // reparsed text, so the record keeps its exact number. If `value` still holds the exact loaded
    // number because no exchange has run, this may return true, but storing then writes that same
    // number. A text that does not parse counts as changed.
    const auto shown = platform::ParseUiNumber(platform::FormatUiNumber(loaded, 6));
    return !shown || float(*shown) != value;
}

// ------------------------------------------------------------------ page

EdSettPage::EdSettPage(DialogTemplate dialogTemplate)
    : platform::PropertyPage(std::move(dialogTemplate)) {}

// The handlers capture the swatch id by value and look the row up on each click, so they hold no
// reference into the `colours` vector.
bool EdSettPage::OnInitDialog() {
    for (ColourValue& c : colours) {
        const int swatch = c.swatch;
        MapNotify(c.random, platform::BN_CLICKED, [this, swatch] { RandomColour(Colour(swatch)); });
        MapNotify(c.set, platform::BN_CLICKED, [this, swatch] { ChooseColour(Colour(swatch)); });
    }
    const bool ok = platform::PropertyPage::OnInitDialog();
    // Colours take no part in DoDataExchange, so the loaded ones have to be brought to the screen
    // here.
    PaintSwatches();
    return ok;
}

// Runs in both directions, as `dx` says. On the way back from the controls a number is read from
// its text and loses the digits not shown, which NumberValue::Changed allows for.
void EdSettPage::DoDataExchange(platform::DataExchange& dx) {
    for (CheckValue& c : checks) platform::DDX_Check(dx, c.id, c.value);
    for (NumberValue& n : numbers) platform::DDX_Text(dx, n.id, n.value);
}

// Without this, a colour changed from A to B, applied, then set back to A would equal its old
// `loaded` value; OK would skip it and the record would stay at B.
void EdSettPage::Rebase() {
    for (CheckValue& c : checks) c.loaded = c.value;
    for (NumberValue& n : numbers) n.loaded = n.value;
    for (ColourValue& c : colours) c.loaded = c.value;
}

// The reference points into the vector and holds until entries are added, which the constructors
// do. An unknown id means that table and page do not match, and throws instead of returning a
// dummy entry.
CheckValue& EdSettPage::Check(int id) {
    for (CheckValue& c : checks) {
        if (c.id == id) return c;
    }
    throw std::out_of_range("no check box " + std::to_string(id));
}

NumberValue& EdSettPage::Number(int id) {
    for (NumberValue& n : numbers) {
        if (n.id == id) return n;
    }
    throw std::out_of_range("no number field " + std::to_string(id));
}

// Searches by the swatch id; the ids of the row's two buttons are not found here.
ColourValue& EdSettPage::Colour(int swatch) {
    for (ColourValue& c : colours) {
        if (c.swatch == swatch) return c;
    }
    throw std::out_of_range("no colour swatch " + std::to_string(swatch));
}

void EdSettPage::PaintSwatches() {
    for (const ColourValue& c : colours) {
        // A swatch without a control is skipped, so this may also be called while the page has no
        // window.
        if (platform::Control* swatch = GetDlgItem(c.swatch)) {
            swatch->SetColors({std::nullopt, c.value});
            swatch->Invalidate(true);
        }
    }
}

// Changes the row's value and marks the page modified on OK alone; after a cancel the old colour
// stays and is merely painted again.
void EdSettPage::ChooseColour(ColourValue& colour) {
    // Black is not proposed (the dialog starts without a choice then).
    const unsigned flags = platform::CC_FULLOPEN | (colour.value != 0 ? platform::CC_RGBINIT : 0);
    platform::ColorDialog dialog(colour.value, flags, this);
    if (dialog.DoModal() == platform::IDOK) {
        // Cut to 24 bits, the form in which RgbaToColorRef loads colours; a stray high byte would
        // make an unchanged colour look changed in StoreColours.
        colour.value = dialog.GetColor() & 0x00FFFFFFu;
        SetModified(true);
    }
    PaintSwatches();
}

void EdSettPage::RandomColour(ColourValue& colour) {
    // Both bounds are included. The type is unsigned because the standard does not allow this
    // distribution for character types.
    std::uniform_int_distribution<unsigned> byte(0, 255);
    std::mt19937& random = RandomSource();
    // Drawn in separate statements to fix their order; as arguments of one call they could be
    // evaluated in any order.
    const unsigned r = byte(random);
    const unsigned g = byte(random);
    const unsigned b = byte(random);
    colour.value = platform::Rgb(r, g, b);
    SetModified(true);
    PaintSwatches();
}

// Seeded once, on the first call, and shared by all pages. It is returned by reference so that
// each draw advances the one generator; a copy would repeat its colours.
std::mt19937& EdSettPage::RandomSource() {
    static std::mt19937 source{std::random_device{}()};
    return source;
}

// ----------------------------------------------------------------- pages

S_TopViewEditor_Dlg::S_TopViewEditor_Dlg() : EdSettPage(Template()) {
    // The same table builds the rows in Template and the entries here, so each swatch on the page
    // has its value. Template is static because its result goes to the base constructor, before
    // this object exists.
    AddColours(*this, kTopColours);
    AddChecks(*this, kTopChecks);
    AddNumbers(*this, kTopNumbers);
}
DialogTemplate S_TopViewEditor_Dlg::Template() {
    // 1133 and 1132 repeat the ids in kTopChecks and kTopNumbers and must change with them; 1134
    // is the label of the thickness field and carries no value.
    return ColourPageTemplate(156, "Grundriss-Editor", kTopColours, 1133, 1132, 1134);
}

S_SideViewEditor_Dlg::S_SideViewEditor_Dlg() : EdSettPage(Template()) {
    AddColours(*this, kSideColours);
    AddChecks(*this, kSideChecks);
    AddNumbers(*this, kSideNumbers);
}
DialogTemplate S_SideViewEditor_Dlg::Template() {
    // 1103 and 1102 must match kSideChecks and kSideNumbers in the same way.
    return ColourPageTemplate(157, "Fassaden-Editor", kSideColours, 1103, 1102, 1104);
}

S_Common_Dlg::S_Common_Dlg() : EdSettPage(Template()) {
    // This page has no numbers or colours; those vectors stay empty and the loops over them do
    // nothing.
    AddChecks(*this, kCommonChecks);
}
DialogTemplate S_Common_Dlg::Template() {
    return {152,
            "Allgemein",
            {0, 0, 186, 175},
            {
                CheckSpec(1004, "Animierter Zoom", {10, 12, 176, 24}),
                CheckSpec(1009, "Nur 1 Fassaden-Editor", {10, 30, 176, 42}),
                CheckSpec(1013, "Update bei Leerlauf", {10, 48, 176, 60}),
            }};
}

S_Grid_Settingss_Dlg::S_Grid_Settingss_Dlg() : EdSettPage(Template()) {
    AddChecks(*this, kGridChecks);
    AddNumbers(*this, kGridNumbers);
}
DialogTemplate S_Grid_Settingss_Dlg::Template() {
    return {158,
            "Raster Vorgaben",
            {0, 0, 342, 218},
            {
                CheckSpec(1094, "Raster anzeigen", {10, 12, 160, 24}),
                CheckSpec(1095, "Auf Raster fangen", {10, 30, 160, 42}),
                CheckSpec(1096, "Auf Winkel fangen", {10, 48, 160, 60}),
                CheckSpec(1097, "Auf Objekt fangen", {10, 66, 160, 78}),
                {ControlKind::Static, 1099, "Min. Körnung :", {10, 90, 100, 100}},
                NumberSpec(1098, {104, 88, 170, 102}),
                {ControlKind::Static, 1100, "Fangwinkel :", {10, 110, 100, 120}},
                NumberSpec(1101, {104, 108, 170, 122}),
            }};
}

S_PlanSize_Dlg::S_PlanSize_Dlg() : EdSettPage(Template()) {
    AddChecks(*this, kPlanChecks);
    AddNumbers(*this, kPlanNumbers);
}
DialogTemplate S_PlanSize_Dlg::Template() {
    DialogTemplate t{153, "Plan Größe", {0, 0, 343, 220}, {}};
    t.controls.push_back(CheckSpec(1056, "Dynamische Größe", {10, 8, 160, 20}));
    // Each id triple is in the order x, y, z and supplies the number fields of one group box, top
    // to bottom.
    const struct {
        int group;
        const char* caption;
        int ids[3];
    } groups[] = {{1024, "Min. Größe", {1041, 1003, 1008}},
                  {1037, "Max. Größe", {1021, 1045, 1049}},
                  {1065, "Ränder", {1068, 1071, 1074}}};
    // The boxes are 104 wide at a step of 110, so they start at 10, 120 and 230 and the last ends
    // at 334, inside the page width of 343.
    int x = 10;
    for (const auto& g : groups) {
        t.controls.push_back({ControlKind::GroupBox, g.group, g.caption, {x, 26, x + 104, 100}});
        const char* axes[] = {"x :", "y :", "z :"};
        for (int k = 0; k < 3; ++k) {
            // Rows at 40, 58 and 76; the last field ends at 90, inside the box, which ends at 100.
            const int y = 40 + 18 * k;
            t.controls.push_back(Label(axes[k], {x + 8, y + 2, x + 28, y + 12}));
            t.controls.push_back(NumberSpec(g.ids[k], {x + 30, y, x + 96, y + 14}));
        }
        x += 110;
    }
    t.controls.push_back(
        {ControlKind::Static, 1086, "Millimeter per Einheit :", {10, 112, 120, 122}});
    t.controls.push_back(NumberSpec(1084, {124, 110, 190, 124}));
    return t;
}

S_WallSettings_Dlg::S_WallSettings_Dlg() : EdSettPage(Template()) {
    AddNumbers(*this, kWallNumbers);
    AddChecks(*this, kWallChecks);
}
DialogTemplate S_WallSettings_Dlg::Template() {
    return {154,
            "Wand Vorgaben",
            {0, 0, 342, 218},
            {
                {ControlKind::Static, 1090, "Vorgegebene Wandhöhe :", {10, 14, 130, 24}},
                NumberSpec(1087, {134, 12, 200, 26}),
                {ControlKind::Static, 1091, "Vorgegebene Wanddicke :", {10, 34, 130, 44}},
                NumberSpec(1088, {134, 32, 200, 46}),
                {ControlKind::Static, 1092, "Verbindungs-Abstand :", {10, 54, 130, 64}},
                NumberSpec(1089, {134, 52, 200, 66}),
                CheckSpec(1093, "Rüstbahnen anzeigen", {10, 76, 160, 88}),
            }};
}

}  // namespace edsett

// ----------------------------------------------------------------- sheet

EdSettPropSheet::EdSettPropSheet(std::string caption, platform::Window* parent, int startPage)
    : platform::PropertySheet(std::move(caption), parent, startPage) {
    // The order sets the page numbers: start page 0, as RunEditorSettingsSheet passes, is the plan
    // editor.
    AddPage(m_topView);
    AddPage(m_sideView);
    AddPage(m_common);
    AddPage(m_grid);
    AddPage(m_planSize);
    AddPage(m_wall);
}

// Must run before the sheet is shown, since the controls take their first contents from these
// values. A table left out here would show zeros or black instead of the record's values.
void EdSettPropSheet::LoadSettings(const GL_Settings& g) {
    using namespace edsett;
    LoadInts(m_common, kCommonChecks, g);
    LoadInts(m_grid, kGridChecks, g);
    LoadFloats(m_grid, kGridNumbers, g);
    LoadInts(m_planSize, kPlanChecks, g);
    LoadFloats(m_planSize, kPlanNumbers, g);
    LoadInts(m_wall, kWallChecks, g);
    LoadFloats(m_wall, kWallNumbers, g);
    LoadColours(m_topView, kTopColours, g);
    LoadBools(m_topView, kTopChecks, g);
    LoadFloats(m_topView, kTopNumbers, g);
    LoadColours(m_sideView, kSideColours, g);
    LoadBools(m_sideView, kSideChecks, g);
    LoadFloats(m_sideView, kSideNumbers, g);
}

// Takes the same tables as LoadSettings. The order of the calls does not matter, because no two
// rows refer to the same field.
void EdSettPropSheet::StoreSettings(GL_Settings& g) const {
    using namespace edsett;
    StoreInts(m_common, kCommonChecks, g);
    StoreInts(m_grid, kGridChecks, g);
    StoreFloats(m_grid, kGridNumbers, g);
    StoreInts(m_planSize, kPlanChecks, g);
    StoreFloats(m_planSize, kPlanNumbers, g);
    StoreColours(m_sideView, kSideColours, g);
    StoreBools(m_sideView, kSideChecks, g);
    StoreFloats(m_sideView, kSideNumbers, g);
    StoreColours(m_topView, kTopColours, g);
    StoreBools(m_topView, kTopChecks, g);
    StoreFloats(m_topView, kTopNumbers, g);
    StoreInts(m_wall, kWallChecks, g);
    StoreFloats(m_wall, kWallNumbers, g);
}

bool EdSettPropSheet::OnInitDialog() {
    const bool ok = platform::PropertySheet::OnInitDialog();
    // Nothing has been edited yet, so an Apply right now leaves the values as loaded but still
    // calls `applied`.
    m_topView.SetModified(true);
    return ok;
}

void EdSettPropSheet::OnApplied(bool closing) {
    // When the sheet closes, RunEditorSettingsSheet does the storing after DoModal, and `applied`
    // is not called.
    if (closing) return;
    // Has to come before Rebase: once `loaded` equals `value`, the changes can no longer be told
    // apart and would not be stored.
    StoreSettings(g_GLSettings);
    // What is applied now is what a later OK compares against.
    for (edsett::EdSettPage* page :
         {static_cast<edsett::EdSettPage*>(&m_topView), static_cast<edsett::EdSettPage*>(&m_sideView),
          static_cast<edsett::EdSettPage*>(&m_common), static_cast<edsett::EdSettPage*>(&m_grid),
          static_cast<edsett::EdSettPage*>(&m_planSize), static_cast<edsett::EdSettPage*>(&m_wall)})
        page->Rebase();
    // Last, so that the views are updated from the new record. The test is needed because calling
    // an empty std::function throws.
    if (applied) applied();
}

namespace {
// Does not own the sheet, which is a local of RunEditorSettingsSheet; null while no sheet runs.
EdSettPropSheet* g_runningSheet = nullptr;
}  // namespace

EdSettPropSheet* EdSettPropSheet::Running() {
    return g_runningSheet;
}

// Blocks until the sheet closes. False means that it ended without OK, yet values applied earlier
// are then still in g_GLSettings, and it is for the caller to restore them.
bool RunEditorSettingsSheet(const std::function<void()>& updateViews) {
    EdSettPropSheet sheet(GetTranslatedString(147, "EditorSettings"), nullptr, 0);
    sheet.LoadSettings(g_GLSettings);
    sheet.applied = updateViews;
    // Clears the pointer on every way out, exceptions included. Being declared after `sheet`, the
    // guard is destroyed first, so Running does not return a sheet that is already gone.
    struct Running {
        explicit Running(EdSettPropSheet* s) { g_runningSheet = s; }
        ~Running() { g_runningSheet = nullptr; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(&sheet);
    if (sheet.DoModal() != platform::IDOK) return false;
    // The pages are members of the sheet and keep their values after the dialog has closed; what
    // an Apply already stored is skipped unless it changed again.
    sheet.StoreSettings(g_GLSettings);
    return true;
}
