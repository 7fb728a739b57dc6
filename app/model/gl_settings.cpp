/*
 * Moves the settings between memory and one profile section, in either direction, through a single
 * list of keys. Exchange opens the profile for editing and ExchangeAll calls one typed helper per
 * setting; the mode decides whether that helper writes the field out or reads it in. Apart from
 * the bools, values travel as text, and loading compares that text with the text of the default
 * before parsing it. Loading also writes: a value that comes back as the default is put into the
 * profile. The number readers at the top work without the locale, so the stored text means the
 * same under all regional settings.
 */
#include "app/model/gl_settings.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "platform/base/numbers.h"
#include "platform/registry/profile.h"

// Holds the class defaults until Exchange is run on it with kLoad.
GL_Settings g_GLSettings;

namespace {

using platform::CFormat;
using platform::ProfileEditor;

// The same characters that isspace accepts in the C locale.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void SkipBlanks(std::string_view& s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
}

// Takes at most one sign. False means either a plus sign or no sign at all, which the callers
// treat alike.
bool TakeSign(std::string_view& s) {
    if (s.empty() || (s.front() != '+' && s.front() != '-')) return false;
    const bool negative = s.front() == '-';
    s.remove_prefix(1);
    return negative;
}

// The C library's number readers, without the locale: each reads the longest
// number at the start of the text (after blanks) and ignores the rest.

// atoi: 0 when no digits follow; values beyond int saturate.
int Atoi(std::string_view s) {
    SkipBlanks(s);
    const bool negative = TakeSign(s);
    int64_t v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') break;
        // Capping at 2^32 on each digit keeps v * 10 far inside 64 bits however long the text is,
        // while the capped value is still beyond int in both directions. So "99999999999" ends as
        // 2147483647, and with a minus sign as -2147483648.
        v = std::min<int64_t>(v * 10 + (c - '0'), int64_t(1) << 32);
    }
    v = negative ? -v : v;
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(v);
}

// sscanf "%u" / "%x": an unsigned number (a minus sign wraps it, as there);
// nullopt when no digits follow.
std::optional<uint32_t> ScanUnsigned(std::string_view s, int base) {
    SkipBlanks(s);
    const bool negative = TakeSign(s);
    // from_chars does not accept a 0x prefix in base 16; it would read the 0 and stop at the x.
    // "0xff" and "ff" therefore give the same value here.
    if (base == 16 && s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
    }
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (end == s.data()) return std::nullopt;
    // On overflow from_chars leaves v unchanged, so the error code has to be tested as well as the
    // value.
    if (ec == std::errc::result_out_of_range || v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
    const uint32_t u = static_cast<uint32_t>(v);
    // "-1" gives 0xFFFFFFFF, since the subtraction is done modulo 2^32.
    return negative ? static_cast<uint32_t>(0u - u) : u;
}

// One floating-point number at the start of s; s moves past it.
std::optional<double> ScanFloat(std::string_view& s) {
    SkipBlanks(s);
    // The sign is taken from a copy, so when no number follows, s has lost only its leading
    // blanks.
    std::string_view rest = s;
    // from_chars does not accept a leading plus sign, so the sign is handled before the call.
    const bool negative = TakeSign(rest);
    double v = 0.0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
    if (end == rest.data()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        v = std::numeric_limits<double>::infinity();
    }
    // The distance is measured from s, not from rest, so the sign is removed together with the
    // digits. What remains starts right behind the number, ready for the next call.
    s.remove_prefix(std::size_t(end - s.data()));
    return negative ? -v : v;
}

double Atof(std::string_view s) {
    return ScanFloat(s).value_or(0.0);
}

// sscanf "%f %f ...": fills fields from the start until a number is missing.
template <std::size_t N>
void ScanFloats(std::string_view s, std::array<float, N>& out) {
    // Fields after the first missing number keep what the caller put there, so the caller must
    // preset them. Only blanks may separate numbers: "0.5,0.7" fills one field and stops at the
    // comma.
    for (float& f : out) {
        const std::optional<double> v = ScanFloat(s);
        if (!v) return;
        f = static_cast<float>(*v);
    }
}

// Two decimals per component are kept, so a saved 0.333 comes back as 0.33. ExchangeColor also
// compares colours in this form, which makes values that differ only in later decimals equal.
std::string ColorText(const GL_Rgba& c) {
    return CFormat("%.2f %.2f %.2f %.2f", double(c[0]), double(c[1]), double(c[2]), double(c[3]));
}

// Four decimals here, so a component is kept to within 0.00005.
std::string VectorText(const GL_Vec3& v) {
    return CFormat("%.4f %.4f %.4f", double(v[0]), double(v[1]), double(v[2]));
}

}  // namespace

// Returns the stored text only when it differs from the default's text. Nullopt tells the caller
// to assign its typed default, which spares the default the rounding of a trip through text. A
// missing key and a key that holds exactly the default text are handled alike.
std::optional<std::string> GL_Settings::LoadText(ProfileEditor& p, std::string_view key,
                                                 const std::string& defText) {
    std::string stored = p.GetProfileString(m_section, key, defText);
    if (stored == defText) {
        // Puts the default into the profile, so that after a load the key is there to be found and
        // edited.
        p.WriteProfileString(m_section, key, defText);
        return std::nullopt;
    }
    return stored;
}

void GL_Settings::ExchangeBool(ProfileEditor& p, int mode, std::string_view key, bool& field,
                               bool def) {
    if (mode == kSave) {
        p.WriteProfileInt(m_section, key, field ? 1 : 0);
    } else if (mode == kLoad) {
        // The fallback of -1 marks a missing key, because saved values are only 0 or 1. Any
        // negative number is treated the same way and replaced by the default, while any positive
        // number, such as 2, counts as true.
        const int stored = p.GetProfileInt(m_section, key, -1);
        if (stored < 0) {
            p.WriteProfileInt(m_section, key, def ? 1 : 0);
            field = def;
        } else {
            field = stored != 0;
        }
    }
}

void GL_Settings::ExchangeInt(ProfileEditor& p, int mode, std::string_view key, int& field,
                              int def) {
    if (mode == kSave) {
        p.WriteProfileString(m_section, key, CFormat("%d", field));
    } else if (mode == kLoad) {
        const std::optional<std::string> text = LoadText(p, key, CFormat("%d", def));
        // Text that differs from the default but does not start with a number gives 0, not def.
        // "12abc" gives 12.
        field = text ? Atoi(*text) : def;
    }
}

void GL_Settings::ExchangeUInt(ProfileEditor& p, int mode, std::string_view key, uint32_t& field,
                               uint32_t def) {
    if (mode == kSave) {
        p.WriteProfileString(m_section, key, CFormat("%ud", field));
    } else if (mode == kLoad) {
        const std::optional<std::string> text = LoadText(p, key, CFormat("%ud", def));
        // Here too, text without leading digits ends as 0 rather than as the default.
        field = text ? ScanUnsigned(*text, 10).value_or(0) : def;
    }
}

void GL_Settings::ExchangeHex(ProfileEditor& p, int mode, std::string_view key, uint32_t& field,
                              uint32_t def) {
    if (mode == kSave) {
        // Written without a prefix and in lower case, so 255 is stored as "ff". The reader also
        // accepts upper case and a leading 0x.
        p.WriteProfileString(m_section, key, CFormat("%x", field));
    } else if (mode == kLoad) {
        const std::optional<std::string> text = LoadText(p, key, CFormat("%x", def));
        field = text ? ScanUnsigned(*text, 16).value_or(0) : def;
    }
}

// The default arrives as double and is formatted directly. For 0.365 that gives "0.365000", the
// same text that a float field holding 0.365 produces on saving, so an unchanged setting is
// recognised as the default on the next load.
void GL_Settings::ExchangeFloat(ProfileEditor& p, int mode, std::string_view key, float& field,
                                double def) {
    if (mode == kSave) {
        p.WriteProfileString(m_section, key, CFormat("%f", double(field)));
    } else if (mode == kLoad) {
        const std::optional<std::string> text = LoadText(p, key, CFormat("%f", def));
        field = static_cast<float>(text ? Atof(*text) : def);
    }
}

void GL_Settings::ExchangeString(ProfileEditor& p, int mode, std::string_view key,
                                 std::string& field, std::string_view def) {
    if (mode == kSave) {
        p.WriteProfileString(m_section, key, field);
    } else if (mode == kLoad) {
        const std::optional<std::string> text = LoadText(p, key, std::string(def));
        // The text is taken as it is, without trimming or checking.
        field = text ? *text : std::string(def);
    }
}

void GL_Settings::ExchangeColor(ProfileEditor& p, int mode, std::string_view key, GL_Rgba& field,
                                const GL_Rgba& def) {
    if (mode == kSave) {
        p.WriteProfileString(m_section, key, ColorText(field));
    } else if (mode == kLoad) {
        const std::optional<std::string> text = LoadText(p, key, ColorText(def));
        if (!text) {
            field = def;
            return;
        }
        // Presetting the field keeps the values it had before the load from surviving behind a
        // short text. "0.5 0.5" becomes 0.5, 0.5, 0, 1: the missing third component is 0 and the
        // fourth falls back to 1.
        field = {0.0f, 0.0f, 0.0f, 1.0f};
        ScanFloats(*text, field);
    }
}

void GL_Settings::ExchangeVector(ProfileEditor& p, int mode, std::string_view key, GL_Vec3& field,
                                 const GL_Vec3& def) {
    if (mode == kSave) {
        p.WriteProfileString(m_section, key, VectorText(field));
    } else if (mode == kLoad) {
        const std::optional<std::string> text = LoadText(p, key, VectorText(def));
        if (!text) {
            field = def;
            return;
        }
        // As with colours, a short text leaves the remaining components at 0 instead of at the
        // default or the previous value.
        field = {0.0f, 0.0f, 0.0f};
        ScanFloats(*text, field);
    }
}

void GL_Settings::Exchange(const platform::Profile& profile, int mode) {
    // Any other mode returns before the profile is opened.
    if (mode != kLoad && mode != kSave) return;
    // All settings pass through one Update call. Loading needs the editor too, since missing
    // values are written back.
    profile.Update([&](ProfileEditor& p) { ExchangeAll(p, mode); });
}

// Each call ties one key to one field and its default, and no call depends on another, so their
// order is free. A new setting needs a line here to be both loaded and saved. The key strings are
// the stored format: if one is respelled, a value already stored under the old key is no longer
// read, so they stay as spelled even where a field is renamed.
void GL_Settings::ExchangeAll(ProfileEditor& p, int mode) {
    // A freshly built object supplies the defaults, so for most settings they are stated only in
    // the class. It is built when saving as well, where the helpers ignore the default.
    const GL_Settings d;  // the defaults

    // The references in this function are aliases of the members, so a load changes the live
    // settings one by one as the calls run.
    GL_CommonSettings& c = m_common;
    ExchangeInt(p, mode, "m_common.modeAnimatedZoom", c.modeAnimatedZoom,
                d.m_common.modeAnimatedZoom);
    ExchangeInt(p, mode, "m_common.modeSingleSideView", c.modeSingleSideView,
                d.m_common.modeSingleSideView);
    ExchangeInt(p, mode, "m_common.modeUpdateOnIddle", c.modeUpdateOnIddle,
                d.m_common.modeUpdateOnIddle);
    ExchangeInt(p, mode, "m_common.modeUseDrawLists", c.modeUseDrawLists,
                d.m_common.modeUseDrawLists);
    ExchangeInt(p, mode, "m_common.modeKeyboardInput", c.modeKeyboardInput,
                d.m_common.modeKeyboardInput);

    GL_PlanSettings& pl = m_plan;
    // The three components share one key, separated by blanks, so they are replaced together.
    ExchangeVector(p, mode, "m_plan.sceneSizeMin", pl.sceneSizeMin, d.m_plan.sceneSizeMin);
    ExchangeVector(p, mode, "m_plan.sceneSizeMax", pl.sceneSizeMax, d.m_plan.sceneSizeMax);
    ExchangeVector(p, mode, "m_plan.sceneMargins", pl.sceneMargins, d.m_plan.sceneMargins);
    ExchangeInt(p, mode, "m_plan.modeDynamicSize", pl.modeDynamicSize, d.m_plan.modeDynamicSize);
    // Float defaults are given as literals instead of being taken from d. Changing such a default
    // in the class alone does not change what a load falls back to; the literal has to follow.
    ExchangeFloat(p, mode, "m_plan.sceneMilimetersPerUnit", pl.sceneMilimetersPerUnit, 1000.0);

    GL_WallSettings& w = m_wall;
    ExchangeFloat(p, mode, "m_wall.wallDefHeight", w.wallDefHeight, 10.0);
    // As a double literal this formats to "0.365000". If the stored text is the same, the field
    // gets 0.365 converted to float without any parsing.
    ExchangeFloat(p, mode, "m_wall.wallDefWidth", w.wallDefWidth, 0.365);
    ExchangeFloat(p, mode, "m_wall.wallSnapDistance", w.wallSnapDistance, 0.2);
    ExchangeInt(p, mode, "m_wall.wallShowScaffStripe", w.wallShowScaffStripe,
                d.m_wall.wallShowScaffStripe);
    ExchangeUInt(p, mode, "m_wall.wallGroundOverstand", w.wallGroundOverstand,
                 d.m_wall.wallGroundOverstand);
    ExchangeInt(p, mode, "m_wall.wallShowGroundOverstand", w.wallShowGroundOverstand,
                d.m_wall.wallShowGroundOverstand);
    ExchangeColor(p, mode, "m_wall.wallGroundOverstandColor", w.wallGroundOverstandColor,
                  d.m_wall.wallGroundOverstandColor);
    ExchangeUInt(p, mode, "m_wall.wallRoofOverstand", w.wallRoofOverstand,
                 d.m_wall.wallRoofOverstand);
    ExchangeInt(p, mode, "m_wall.wallShowRoofOverstand", w.wallShowRoofOverstand,
                d.m_wall.wallShowRoofOverstand);
    ExchangeColor(p, mode, "m_wall.wallRoofOverstandColor", w.wallRoofOverstandColor,
                  d.m_wall.wallRoofOverstandColor);
    ExchangeInt(p, mode, "m_wall.wallShowBalcony", w.wallShowBalcony, d.m_wall.wallShowBalcony);
    ExchangeColor(p, mode, "m_wall.wallBalconyColor", w.wallBalconyColor,
                  d.m_wall.wallBalconyColor);

    GL_GridSettings& g = m_grid;
    ExchangeInt(p, mode, "m_grid.modeShowGrid", g.modeShowGrid, d.m_grid.modeShowGrid);
    ExchangeInt(p, mode, "m_grid.modeShowAxis", g.modeShowAxis, d.m_grid.modeShowAxis);
    // Float settings are stored with six decimals, so 0.001 is kept as "0.001000", but a value
    // below 0.0000005 would be saved as zero.
    ExchangeFloat(p, mode, "m_grid.gridMinGranule", g.gridMinGranule, 0.001);
    ExchangeFloat(p, mode, "m_grid.gridSnapAngle", g.gridSnapAngle, 45.0);
    ExchangeInt(p, mode, "m_grid.gridSnapToGrid", g.gridSnapToGrid, d.m_grid.gridSnapToGrid);
    ExchangeInt(p, mode, "m_grid.gridSnapToAngle", g.gridSnapToAngle, d.m_grid.gridSnapToAngle);
    ExchangeInt(p, mode, "m_grid.gridSnapToObject", g.gridSnapToObject, d.m_grid.gridSnapToObject);
    // Kept in hexadecimal, so a decimal number typed into the profile would be misread: "10" means
    // 16.
    ExchangeHex(p, mode, "m_grid.rulerStipple", g.rulerStipple, d.m_grid.rulerStipple);

    GL_TopViewSettings& tv = m_tv;
    const GL_TopViewSettings& dtv = d.m_tv;
    // The view colours are single 32-bit numbers in hexadecimal, unlike the four-component colours
    // that go through ExchangeColor, so the two notations cannot be swapped in the profile.
    ExchangeHex(p, mode, "m_tv.background_color", tv.background_color, dtv.background_color);
    ExchangeHex(p, mode, "m_tv.walls_color", tv.walls_color, dtv.walls_color);
    ExchangeHex(p, mode, "m_tv.selected_wall_color", tv.selected_wall_color,
                dtv.selected_wall_color);
    ExchangeHex(p, mode, "m_tv.axis_color", tv.axis_color, dtv.axis_color);
    ExchangeHex(p, mode, "m_tv.grid_color", tv.grid_color, dtv.grid_color);
    ExchangeHex(p, mode, "m_tv.normal_color", tv.normal_color, dtv.normal_color);
    ExchangeHex(p, mode, "m_tv.newWall_color", tv.newWall_color, dtv.newWall_color);
    ExchangeHex(p, mode, "m_tv.l_axis_color", tv.l_axis_color, dtv.l_axis_color);
    ExchangeHex(p, mode, "m_tv.l_grid_color", tv.l_grid_color, dtv.l_grid_color);
    ExchangeHex(p, mode, "m_tv.selection_color", tv.selection_color, dtv.selection_color);
    ExchangeHex(p, mode, "m_tv.selected_wall_text", tv.selected_wall_text, dtv.selected_wall_text);
    ExchangeHex(p, mode, "m_tv.normal_text", tv.normal_text, dtv.normal_text);
    ExchangeHex(p, mode, "m_tv.ruler_text", tv.ruler_text, dtv.ruler_text);
    ExchangeFloat(p, mode, "m_tv.contourLineThickness", tv.contourLineThickness, 2.0);
    // One of the two settings kept with WriteProfileInt; the others are written as strings.
    // Changing the field to an int setting would also change how its value is stored.
    ExchangeBool(p, mode, "m_tv.lineGrid", tv.lineGrid, dtv.lineGrid);

    GL_SideViewSettings& sv = m_sv;
    const GL_SideViewSettings& dsv = d.m_sv;
    ExchangeHex(p, mode, "m_sv.background_color", sv.background_color, dsv.background_color);
    ExchangeHex(p, mode, "m_sv.walls_color", sv.walls_color, dsv.walls_color);
    ExchangeHex(p, mode, "m_sv.edited_color", sv.edited_color, dsv.edited_color);
    ExchangeHex(p, mode, "m_sv.selected_line_color", sv.selected_line_color,
                dsv.selected_line_color);
    ExchangeHex(p, mode, "m_sv.selected_vertex_color", sv.selected_vertex_color,
                dsv.selected_vertex_color);
    ExchangeHex(p, mode, "m_sv.edit_contour_color", sv.edit_contour_color, dsv.edit_contour_color);
    ExchangeHex(p, mode, "m_sv.normal_color", sv.normal_color, dsv.normal_color);
    ExchangeHex(p, mode, "m_sv.axis_color", sv.axis_color, dsv.axis_color);
    ExchangeHex(p, mode, "m_sv.grid_color", sv.grid_color, dsv.grid_color);
    ExchangeHex(p, mode, "m_sv.l_axis_color", sv.l_axis_color, dsv.l_axis_color);
    ExchangeHex(p, mode, "m_sv.l_grid_color", sv.l_grid_color, dsv.l_grid_color);
    ExchangeHex(p, mode, "m_sv.ruler_text", sv.ruler_text, dsv.ruler_text);
    ExchangeFloat(p, mode, "m_sv.contourLineThickness", sv.contourLineThickness, 2.0);
    ExchangeBool(p, mode, "m_sv.lineGrid", sv.lineGrid, dsv.lineGrid);

    GL_3DSceneSettings& sc = m_3dscene;
    const GL_3DSceneSettings& dsc = d.m_3dscene;
    ExchangeInt(p, mode, "m_3dscene.modeWireframe", sc.modeWireframe, dsc.modeWireframe);
    ExchangeInt(p, mode, "m_3dscene.modeTexturing", sc.modeTexturing, dsc.modeTexturing);
    ExchangeInt(p, mode, "m_3dscene.modeRenderOnIdle", sc.modeRenderOnIdle, dsc.modeRenderOnIdle);
    // Components are not limited to a range on loading: whatever number is stored reaches the
    // field.
    ExchangeColor(p, mode, "m_3dscene.L0_ColorAmbient", sc.L0_ColorAmbient, dsc.L0_ColorAmbient);
    ExchangeColor(p, mode, "m_3dscene.L0_ColorDiffuse", sc.L0_ColorDiffuse, dsc.L0_ColorDiffuse);
    ExchangeColor(p, mode, "m_3dscene.L0_ColorSpecular", sc.L0_ColorSpecular, dsc.L0_ColorSpecular);
    ExchangeColor(p, mode, "m_3dscene.L1_ColorAmbient", sc.L1_ColorAmbient, dsc.L1_ColorAmbient);
    ExchangeColor(p, mode, "m_3dscene.L1_ColorDiffuse", sc.L1_ColorDiffuse, dsc.L1_ColorDiffuse);
    ExchangeColor(p, mode, "m_3dscene.L1_ColorSpecular", sc.L1_ColorSpecular, dsc.L1_ColorSpecular);

    GL_3DWallSettings& wl = m_3dwall;
    const GL_3DWallSettings& dwl = d.m_3dwall;
    ExchangeColor(p, mode, "m_3dwall.frontWallColor", wl.frontWallColor, dwl.frontWallColor);
    ExchangeColor(p, mode, "m_3dwall.backWallColor", wl.backWallColor, dwl.backWallColor);
    ExchangeColor(p, mode, "m_3dwall.Material_ColorAmbient", wl.Material_ColorAmbient,
                  dwl.Material_ColorAmbient);
    ExchangeColor(p, mode, "m_3dwall.Material_ColorDiffuse", wl.Material_ColorDiffuse,
                  dwl.Material_ColorDiffuse);
    ExchangeColor(p, mode, "m_3dwall.Material_ColorSpecular", wl.Material_ColorSpecular,
                  dwl.Material_ColorSpecular);
    ExchangeInt(p, mode, "m_3dwall.modeTexureOnFrontWall", wl.modeTexureOnFrontWall,
                dwl.modeTexureOnFrontWall);
    ExchangeInt(p, mode, "m_3dwall.modeTexureOnBackWall", wl.modeTexureOnBackWall,
                dwl.modeTexureOnBackWall);
    ExchangeInt(p, mode, "m_3dwall.modeTexureOnConnections", wl.modeTexureOnConnections,
                dwl.modeTexureOnConnections);
    ExchangeInt(p, mode, "m_3dwall.modeDrawBackWalls", wl.modeDrawBackWalls, dwl.modeDrawBackWalls);
    ExchangeInt(p, mode, "m_3dwall.modeShowAllNormals", wl.modeShowAllNormals,
                dwl.modeShowAllNormals);
    // The literal is in the same unit as the field, as no helper scales a value on its way in or
    // out.
    ExchangeFloat(p, mode, "m_3dwall.sideTickness", wl.sideTickness, 0.02);

    GL_3DGroundSettings& gr = m_3dground;
    const GL_3DGroundSettings& dgr = d.m_3dground;
    ExchangeInt(p, mode, "m_3dground.modeShowGround", gr.modeShowGround, dgr.modeShowGround);
    ExchangeInt(p, mode, "m_3dground.modeComplexGround", gr.modeComplexGround,
                dgr.modeComplexGround);
    ExchangeColor(p, mode, "m_3dground.groundColor", gr.groundColor, dgr.groundColor);
    ExchangeColor(p, mode, "m_3dground.Material_ColorAmbient", gr.Material_ColorAmbient,
                  dgr.Material_ColorAmbient);
    ExchangeColor(p, mode, "m_3dground.Material_ColorDiffuse", gr.Material_ColorDiffuse,
                  dgr.Material_ColorDiffuse);
    ExchangeColor(p, mode, "m_3dground.Material_ColorSpecular", gr.Material_ColorSpecular,
                  dgr.Material_ColorSpecular);
    ExchangeInt(p, mode, "m_3dground.modeShowGroundGrid", gr.modeShowGroundGrid,
                dgr.modeShowGroundGrid);
    ExchangeColor(p, mode, "m_3dground.GroundGridBackColor", gr.GroundGridBackColor,
                  dgr.GroundGridBackColor);

    GL_3DTextureSettings& t = m_3dtexture;
    const GL_3DTextureSettings& dt = d.m_3dtexture;
    // Only the text is exchanged. No file is opened or looked for here, so a name that leads
    // nowhere shows up only where it is used.
    ExchangeString(p, mode, "m_3dtexture.skyTexFile", t.skyTexFile, dt.skyTexFile);
    ExchangeFloat(p, mode, "m_3dtexture.skyTexZoom", t.skyTexZoom, 2.0);
    ExchangeColor(p, mode, "m_3dtexture.skyTopColor", t.skyTopColor, dt.skyTopColor);
    ExchangeColor(p, mode, "m_3dtexture.skyBottomColor", t.skyBottomColor, dt.skyBottomColor);
    ExchangeString(p, mode, "m_3dtexture.frontWallTexFile", t.frontWallTexFile,
                   dt.frontWallTexFile);
    // Each zoom factor has its own literal, 2.0, 4.0, 4.0 and 1.0 in this group, so a default
    // cannot be changed for all of them in one place.
    ExchangeFloat(p, mode, "m_3dtexture.frontWallTexZoom", t.frontWallTexZoom, 4.0);
    ExchangeColor(p, mode, "m_3dtexture.frontWallTexColor", t.frontWallTexColor,
                  dt.frontWallTexColor);
    ExchangeString(p, mode, "m_3dtexture.backWallTexFile", t.backWallTexFile, dt.backWallTexFile);
    ExchangeFloat(p, mode, "m_3dtexture.backWallTexZoom", t.backWallTexZoom, 4.0);
    ExchangeColor(p, mode, "m_3dtexture.backWallTexColor", t.backWallTexColor, dt.backWallTexColor);
    ExchangeString(p, mode, "m_3dtexture.groundTexFile", t.groundTexFile, dt.groundTexFile);
    ExchangeFloat(p, mode, "m_3dtexture.groundTexZoom", t.groundTexZoom, 1.0);
    ExchangeColor(p, mode, "m_3dtexture.groundTexColor", t.groundTexColor, dt.groundTexColor);
}
