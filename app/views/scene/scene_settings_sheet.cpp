/*
 * Builds the property sheet for the 3-D settings and carries values between its four pages and a
 * settings record. Each page is a table of check boxes, numbers and colours whose entries hold an
 * accessor to one field of the record; one shared class lays out the controls, loads, edits and
 * stores them from that table. RunScenePropSheet loads the global settings into the pages before
 * the dialog opens and stores them after OK, while Apply stores them in between and updates the
 * active document's views. Until one of these happens, edits stay in the pages.
 */
#include "app/views/scene/scene_settings_sheet.h"

#include <cmath>
#include <cstdlib>

#include "app/doc/messages.h"
#include "app/views/scene/scene_renderer.h"
#include "platform/ui/application.h"
#include "platform/ui/document.h"
#include "platform/ui/frame.h"

namespace {

using Page = D_3DScenePage;

uint32_t ChannelToByte(float v) {
    // Truncated, then taken modulo 256 as the byte conversion does.
    if (!std::isfinite(v)) return 0;
    const auto t = static_cast<int64_t>(v * 255.0f);
    // The remainder of a negative number is negative in C++, hence the added 256: -0.1 gives -25
    // and ends as 231.
    return static_cast<uint32_t>(((t % 256) + 256) % 256);
}

// Controls are 12 high, which leaves a gap of 4 between rows. The widest row ends at 250, inside
// the page width.
constexpr int kRowHeight = 16;
constexpr int kPageWidth = 260;

// A control's text from the string table (no placeholders to fill).
std::string Text(uint32_t number, const char* english) {
    return TranslatedFormat(number, english);
}

// The four colour keys of a group, as fields of the record.
#define SCENE_FIELD(type, path) [](GL_Settings& s) -> type& { return s.path; }

}  // namespace

// Alpha is dropped here, since a colour reference holds only red, green and blue.
platform::ColorRef SceneColorToRef(const GL_Rgba& c) {
    return ColorToRgb(platform::Rgb(ChannelToByte(c[0]), ChannelToByte(c[1]), ChannelToByte(c[2])));
}

GL_Rgba SceneRefToColor(platform::ColorRef c) {
    // A picked colour is stored opaque.
    const uint32_t packed = RgbToColor(c);
    // Red sits in the lowest byte: 0x000080FF becomes 0xFF0080FF once opaque, which gives red 1.0,
    // green about 0.502, blue 0 and alpha 1.0.
    return {static_cast<float>(packed & 0xFF) / 255.0f,
            static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
            static_cast<float>((packed >> 16) & 0xFF) / 255.0f,
            static_cast<float>((packed >> 24) & 0xFF) / 255.0f};
}

// Stacks check boxes, then numbers, then colour rows, one row per entry, and derives the page
// height from the final position. Two check boxes and four colours move y from 8 to 104, so the
// page is 112 high.
platform::DialogTemplate Page::MakeTemplate(int id, const std::string& caption,
                                            const std::vector<Check>& checks,
                                            const std::vector<ColourRow>& colours,
                                            const std::vector<Number>& numbers) {
    using platform::ControlKind;
    using platform::ControlSpec;
    platform::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    int y = 8;
    const unsigned visible = platform::WS_VISIBLE | platform::WS_TABSTOP;
    for (const Check& c : checks) {
        t.controls.push_back(
            ControlSpec{ControlKind::CheckBox, c.id, c.text, {8, y, 200, y + 12}, visible});
        y += kRowHeight;
    }
    for (const Number& n : numbers) {
        t.controls.push_back(ControlSpec{
            ControlKind::Static, platform::IDC_STATIC, n.label, {8, y + 2, 120, y + 12}});
        t.controls.push_back(
            ControlSpec{ControlKind::Edit, n.id, "", {124, y, 180, y + 12}, visible});
        y += kRowHeight;
    }
    for (const ColourRow& r : colours) {
        t.controls.push_back(ControlSpec{
            ControlKind::Static, platform::IDC_STATIC, r.label, {8, y + 2, 120, y + 12}});
        t.controls.push_back(ControlSpec{ControlKind::Custom, r.swatch, "", {124, y, 150, y + 12}});
        t.controls.push_back(ControlSpec{ControlKind::PushButton,
                                         r.setButton,
                                         Text(61765, "Set ..."),
                                         {156, y, 200, y + 12},
                                         visible});
        t.controls.push_back(ControlSpec{ControlKind::PushButton,
                                         r.randomButton,
                                         Text(61766, "Random"),
                                         {204, y, 250, y + 12},
                                         visible});
        y += kRowHeight;
    }
    t.rect = {0, 0, kPageWidth, y + 8};
    return t;
}

// The base class is initialised before the members, so the template is built from the parameters
// while they are still intact; only then are they moved into the members.
Page::D_3DScenePage(int templateId, std::string caption, std::vector<Check> checks,
                    std::vector<ColourRow> colours, std::vector<Number> numbers)
    : PropertyPage(MakeTemplate(templateId, caption, checks, colours, numbers), caption),
      checks_(std::move(checks)),
      colours_(std::move(colours)),
      numbers_(std::move(numbers)) {
    // The handlers keep the index and the page pointer, not a row. The page must therefore stay at
    // its address, and colours_ must keep its size and order, for as long as the handlers can run.
    for (std::size_t i = 0; i < colours_.size(); ++i) {
        MapNotify(colours_[i].setButton, platform::BN_CLICKED,
                  [this, i] { OnSetColour(colours_[i]); });
        MapNotify(colours_[i].randomButton, platform::BN_CLICKED,
                  [this, i] { OnRandomColour(colours_[i]); });
    }
}

// Must run before the dialog is shown, because the controls and swatches take their first contents
// from these values.
void Page::Load(GL_Settings& record) {
    for (Check& c : checks_) c.value = c.field(record);
    for (Number& n : numbers_) n.value = n.field(record);
    for (ColourRow& r : colours_) {
        r.value = SceneColorToRef(r.field(record));
        r.brush = r.value;
    }
}

// Writes each entry, changed or not, through the accessor that Load read it with. Colours pass
// through 8-bit channels on the way: a channel of 0.5 is loaded as 127 and stored as about 0.498,
// and alpha is stored as 1.
void Page::Store(GL_Settings& record) const {
    for (const Check& c : checks_) c.field(record) = c.value;
    for (const Number& n : numbers_) n.field(record) = n.value;
    for (const ColourRow& r : colours_) r.field(record) = SceneRefToColor(r.value);
}

bool Page::OnInitDialog() {
    PropertyPage::OnInitDialog();
    for (const ColourRow& r : colours_) RepaintSwatch(r);
    return true;
}

// Colours take no part in the exchange: the buttons change the value of a row directly, and the
// swatches are painted separately.
void Page::DoDataExchange(platform::DataExchange& dx) {
    for (Check& c : checks_) platform::DDX_Check(dx, c.id, c.value);
    for (Number& n : numbers_) platform::DDX_Text(dx, n.id, n.value);
}

bool Page::OnApply() {
    if (!PropertyPage::OnApply()) return false;
    // The sheet stores all its pages, not just this one. In a sheet of another type the cast gives
    // null and nothing is stored.
    if (auto* sheet = dynamic_cast<DScenePropSheet*>(GetSheet())) sheet->OnApplyNow();
    return true;
}

// Gives the painted colour of a swatch, or nothing for an id that belongs to no colour row, so the
// caller can tell a black swatch from a foreign control.
std::optional<platform::ColorRef> Page::SwatchBrush(int swatch) const {
    for (const ColourRow& r : colours_)
        if (r.swatch == swatch) return r.brush;
    return std::nullopt;
}

// Returns null when no row has this swatch id. The pointer leads into colours_, so changes through
// it alter the page.
Page::ColourRow* Page::Row(int swatch) {
    for (ColourRow& r : colours_)
        if (r.swatch == swatch) return &r;
    return nullptr;
}

void Page::RepaintSwatch(const ColourRow& row) {
    // Counts requests, so it also rises when the swatch control does not exist.
    ++swatchRepaints;
    if (platform::Control* swatch = GetDlgItem(row.swatch)) {
        platform::ControlColors colors;
        colors.background = row.brush;
        swatch->SetColors(colors);
        swatch->Invalidate(true);
    }
}

// The colour dialog opens with the present colour. Cancel leaves value and brush as they were, but
// the swatch is repainted either way.
void Page::OnSetColour(ColourRow& row) {
    platform::ColorDialog dlg(row.value, platform::CC_FULLOPEN | platform::CC_RGBINIT, this);
    if (dlg.DoModal() == platform::IDOK) {
        row.value = ColorToRgb(dlg.GetColor());
        // Load and both colour buttons set value and brush together. Keep them equal, since Store
        // writes the value while the swatch shows the brush.
        row.brush = row.value;
    }
    RepaintSwatch(row);
}

void Page::OnRandomColour(ColourRow& row) {
    // Separate statements fix the order of the three draws, so a given random seed gives the same
    // colour each time. Inside one argument list the order would be left to the compiler.
    const unsigned b = static_cast<unsigned>(std::rand()) & 0xFF;
    const unsigned g = static_cast<unsigned>(std::rand()) & 0xFF;
    const unsigned r = static_cast<unsigned>(std::rand()) & 0xFF;
    row.value = platform::Rgb(r, g, b);
    row.brush = row.value;
    RepaintSwatch(row);
}

// ------------------------------------------------------------------ pages

D_3DGround_Dlg::D_3DGround_Dlg()
    : Page(161, "3D Boden",
           {{1235, Text(61740, "Show Ground"), SCENE_FIELD(int, m_3dground.modeShowGround)},
            {1238, Text(61741, "Show Ground Grid"),
             SCENE_FIELD(int, m_3dground.modeShowGroundGrid)}},
           {{1239, 1247, 1243, Text(61742, "Ground Color :"),
             SCENE_FIELD(GL_Rgba, m_3dground.groundColor)},
            {1240, 1248, 1244, Text(61743, "Material - Ambient Color :"),
             SCENE_FIELD(GL_Rgba, m_3dground.Material_ColorAmbient)},
            {1241, 1249, 1245, Text(61744, "Material - Diffuse Color : "),
             SCENE_FIELD(GL_Rgba, m_3dground.Material_ColorDiffuse)},
            {1242, 1250, 1246, Text(61745, "Material - Specular Color :"),
             SCENE_FIELD(GL_Rgba, m_3dground.Material_ColorSpecular)}},
           {}) {}

// In the renderer the first switch selects lines or filled polygons, and the second is the general
// condition for shared textures on ground and walls.
D_3DScene_Dlg::D_3DScene_Dlg()
    : Page(159, "3D Szene",
           {{1352, "Drahtgitter", SCENE_FIELD(int, m_3dscene.modeWireframe)},
            {1353, "Texturen anzeigen", SCENE_FIELD(int, m_3dscene.modeTexturing)}},
           {{1354, 1357, 1358, Text(61746, "L0 - Ambient Color : "),
             SCENE_FIELD(GL_Rgba, m_3dscene.L0_ColorAmbient)},
            {1355, 1361, 1359, Text(61747, "L0 - Diffuse Color :"),
             SCENE_FIELD(GL_Rgba, m_3dscene.L0_ColorDiffuse)},
            {1356, 1362, 1360, Text(61748, "L0 - Specular Color : "),
             SCENE_FIELD(GL_Rgba, m_3dscene.L0_ColorSpecular)},
            {1363, 1364, 1365, Text(61749, "L1 - Ambient Color :"),
             SCENE_FIELD(GL_Rgba, m_3dscene.L1_ColorAmbient)},
            {1366, 1367, 1368, Text(61750, "L1 - Diffuse Color :"),
             SCENE_FIELD(GL_Rgba, m_3dscene.L1_ColorDiffuse)},
            {1257, 1260, 1263, Text(61751, "L1 - Specular Color :"),
             SCENE_FIELD(GL_Rgba, m_3dscene.L1_ColorSpecular)}},
           {}) {}

// The one page with number fields and the one without check boxes. Its three numbers and five
// colours make eight rows, so y ends at 136 and the page is 144 high.
D_3DTexture_Dlg::D_3DTexture_Dlg()
    : Page(162, "3D Textur", {},
           {{1271, 1273, 1274, Text(61752, "Sky Top Color :"),
             SCENE_FIELD(GL_Rgba, m_3dtexture.skyTopColor)},
            {1272, 1276, 1275, Text(61753, "Sky Bottom Color :"),
             SCENE_FIELD(GL_Rgba, m_3dtexture.skyBottomColor)},
            {1277, 1278, 1279, Text(61754, "Front Wall Tex Color :"),
             SCENE_FIELD(GL_Rgba, m_3dtexture.frontWallTexColor)},
            {1280, 1281, 1282, Text(61755, "Back Wall Tex Color :"),
             SCENE_FIELD(GL_Rgba, m_3dtexture.backWallTexColor)},
            {1268, 1269, 1270, Text(61756, "Ground Tex Color :"),
             SCENE_FIELD(GL_Rgba, m_3dtexture.groundTexColor)}},
           {{1259, Text(61757, "Front Wall Tex Zoom :"),
             SCENE_FIELD(float, m_3dtexture.frontWallTexZoom)},
            {1264, Text(61758, "Back Wall Tex Zoom :"),
             SCENE_FIELD(float, m_3dtexture.backWallTexZoom)},
            {1266, Text(61759, "Ground Tex Zoom :"),
             SCENE_FIELD(float, m_3dtexture.groundTexZoom)}}) {}

// The first switch also governs the edge faces, which the renderer draws together with the backs.
// The material labels use the same string numbers as the ground page, so one translation serves
// both pages.
D_3DWall_Dlg::D_3DWall_Dlg()
    : Page(160, "3D Wand",
           {{1258, Text(61760, "Draw Back Walls"), SCENE_FIELD(int, m_3dwall.modeDrawBackWalls)},
            {1350, Text(61761, "Texture On Front Wall"),
             SCENE_FIELD(int, m_3dwall.modeTexureOnFrontWall)},
            {1351, Text(61762, "Texture On Back Wall"),
             SCENE_FIELD(int, m_3dwall.modeTexureOnBackWall)}},
           {{1283, 1286, 1287, Text(61763, "Front Wall Color :"),
             SCENE_FIELD(GL_Rgba, m_3dwall.frontWallColor)},
            {1284, 1290, 1288, Text(61764, "Back Wall Color :"),
             SCENE_FIELD(GL_Rgba, m_3dwall.backWallColor)},
            {1285, 1291, 1289, Text(61743, "Material - Ambient Color : "),
             SCENE_FIELD(GL_Rgba, m_3dwall.Material_ColorAmbient)},
            {1292, 1293, 1294, Text(61744, "Material - Diffuse Color :"),
             SCENE_FIELD(GL_Rgba, m_3dwall.Material_ColorDiffuse)},
            {1251, 1253, 1255, Text(61745, "Material - Specular Color :"),
             SCENE_FIELD(GL_Rgba, m_3dwall.Material_ColorSpecular)}},
           {}) {}

#undef SCENE_FIELD

// ------------------------------------------------------------------ sheet

DScenePropSheet::DScenePropSheet(std::string caption, platform::Window* parent, int firstPage)
    : PropertySheet(std::move(caption), parent, firstPage) {
    // The pages are members of the sheet and live exactly as long as it does. Load, store and tab
    // order all follow this sequence.
    AddPage(ground);
    AddPage(scene);
    AddPage(texture);
    AddPage(wall);
}

void DScenePropSheet::LoadSettings(GL_Settings& record) {
    ground.Load(record);
    scene.Load(record);
    texture.Load(record);
    wall.Load(record);
}

// Covers pages the user never opened as well; they write back what LoadSettings put in them, so
// the sheet must be loaded before it is stored.
void DScenePropSheet::StoreSettings(GL_Settings& record) const {
    ground.Store(record);
    scene.Store(record);
    texture.Store(record);
    wall.Store(record);
}

bool DScenePropSheet::OnInitDialog() {
    PropertySheet::OnInitDialog();
    // Apply is available from the start.
    ground.SetModified(true);
    return true;
}

void DScenePropSheet::OnApplyNow() {
    // Stored first, so views that redraw during the update below find the new settings. The store
    // also happens when there is no main window, active frame or document; only the update is
    // skipped then.
    StoreSettings(g_GLSettings);
    auto* app = platform::Application::Current();
    platform::Frame* main = app != nullptr ? app->GetMainWnd() : nullptr;
    platform::Frame* active = main != nullptr ? main->GetActiveFrame() : nullptr;
    if (platform::Document* doc = active != nullptr ? active->GetActiveDocument() : nullptr)
        doc->UpdateAllViews(nullptr, 0);
}

// Returns true only after OK. False does not mean the settings are unchanged: an Apply before
// Cancel has already written them, and Cancel does not take that back.
bool RunScenePropSheet() {
    auto* app = platform::Application::Current();
    // A new sheet for each call means its labels are translated afresh and edits from a cancelled
    // run are gone.
    DScenePropSheet sheet(GetTranslatedString(148, "3D Scene"),
                          app != nullptr ? app->GetMainWnd() : nullptr);
    sheet.LoadSettings(g_GLSettings);
    if (sheet.DoModal() != platform::IDOK) return false;
    sheet.StoreSettings(g_GLSettings);
    return true;
}
