// The program's view settings: editor behaviour, plan scene size, wall
// defaults, grid, the colours of the plan and facade editors and the 3-D
// view's lights, materials and textures.  One program-wide record, loaded from
// the application profile at start-up and saved at shutdown and after the
// settings sheets were accepted.
//
// Every field is stored under the profile key that is its path in the record
// ("m_wall.wallDefWidth"); the misspellings in some keys are part of the
// stored format.  Numbers are written without regard to the user's locale.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Profile;
class ProfileEditor;
}  // namespace platform

using GL_Rgba = std::array<float, 4>;  // red, green, blue, alpha in 0..1
using GL_Vec3 = std::array<float, 3>;

// Packed colours are 0xAABBGGRR: red in the lowest byte.
struct GL_CommonSettings {
    int modeAnimatedZoom = 1;
    int modeSingleSideView = 1;
    int modeUpdateOnIddle = 0;
    int modeUseDrawLists = 1;
    int modeKeyboardInput = 1;

    bool operator==(const GL_CommonSettings&) const = default;
};

struct GL_PlanSettings {
    GL_Vec3 sceneSizeMin = {-100.0f, -100.0f, 1.1f};
    GL_Vec3 sceneSizeMax = {100.0f, 100.0f, 200.0f};
    GL_Vec3 sceneMargins = {0.25f, 0.25f, 0.0f};
    int modeDynamicSize = 0;
    float sceneMilimetersPerUnit = 1000.0f;

    bool operator==(const GL_PlanSettings&) const = default;
};

struct GL_WallSettings {
    float wallDefHeight = 10.0f;
    float wallDefWidth = 0.365f;    // thickness of a new wall
    float wallSnapDistance = 0.2f;  // plan snap distance
    int wallShowScaffStripe = 0;
    uint32_t wallGroundOverstand = 1;  // millimetres; 1 = down to the ground
    int wallShowGroundOverstand = 1;
    GL_Rgba wallGroundOverstandColor = {0.5f, 0.4f, 0.0f, 1.0f};
    uint32_t wallRoofOverstand = 200;  // slab thickness in millimetres
    int wallShowRoofOverstand = 1;
    GL_Rgba wallRoofOverstandColor = {0.5f, 0.05f, 0.0f, 1.0f};
    int wallShowBalcony = 1;
    GL_Rgba wallBalconyColor = {0.6f, 0.54f, 0.32f, 1.0f};

    bool operator==(const GL_WallSettings&) const = default;
};

struct GL_GridSettings {
    int modeShowGrid = 1;
    int modeShowAxis = 1;
    float gridMinGranule = 0.001f;
    float gridSnapAngle = 45.0f;
    int gridSnapToGrid = 0;
    int gridSnapToAngle = 0;
    int gridSnapToObject = 0;
    uint32_t rulerStipple = 0x0000AAAA;  // OpenGL line stipple pattern

    bool operator==(const GL_GridSettings&) const = default;
};

struct GL_TopViewSettings {
    uint32_t background_color = 0xFFFFFFFF;
    uint32_t walls_color = 0xFFFF0000;
    uint32_t selected_wall_color = 0xFF0000FF;
    uint32_t axis_color = 0xFF7F7F7F;
    uint32_t grid_color = 0xFF7F7F7F;
    uint32_t normal_color = 0xFFFF0000;
    uint32_t newWall_color = 0xFF0000FF;
    uint32_t l_axis_color = 0xFF00FFFF;
    uint32_t l_grid_color = 0xFF7F7F7F;
    uint32_t selection_color = 0xFF7F7F7F;
    uint32_t selected_wall_text = 0xFF0000FF;
    uint32_t normal_text = 0xFFFF0000;
    uint32_t ruler_text = 0xFF7F7F7F;
    float contourLineThickness = 2.0f;
    bool lineGrid = false;

    bool operator==(const GL_TopViewSettings&) const = default;
};

struct GL_SideViewSettings {
    uint32_t background_color = 0xFFFFFFFF;
    uint32_t walls_color = 0xFF7F7F7F;
    uint32_t edited_color = 0xFFB1E7F3;
    uint32_t selected_line_color = 0xFF0000FF;
    uint32_t selected_vertex_color = 0xFF0000FF;
    uint32_t edit_contour_color = 0xFFFF0000;
    uint32_t normal_color = 0xFFFF0000;
    uint32_t axis_color = 0xFF7F7F7F;
    uint32_t grid_color = 0xFF7F7F7F;
    uint32_t l_axis_color = 0xFF00FFFF;
    uint32_t l_grid_color = 0xFF7F7F7F;
    uint32_t ruler_text = 0xFF7F7F7F;
    float contourLineThickness = 2.0f;
    bool lineGrid = false;

    bool operator==(const GL_SideViewSettings&) const = default;
};

struct GL_3DSceneSettings {
    int modeWireframe = 0;
    int modeTexturing = 0;
    int modeRenderOnIdle = 1;
    GL_Rgba L0_ColorAmbient = {0.0f, 0.0f, 0.0f, 1.0f};
    GL_Rgba L0_ColorDiffuse = {0.8f, 0.8f, 0.8f, 1.0f};
    GL_Rgba L0_ColorSpecular = {0.8f, 0.8f, 0.8f, 1.0f};
    GL_Rgba L1_ColorAmbient = {0.5f, 0.5f, 0.5f, 1.0f};
    GL_Rgba L1_ColorDiffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    GL_Rgba L1_ColorSpecular = {0.0f, 0.0f, 0.0f, 1.0f};

    bool operator==(const GL_3DSceneSettings&) const = default;
};

struct GL_3DWallSettings {
    GL_Rgba frontWallColor = {0.7f, 0.64f, 0.42f, 1.0f};
    GL_Rgba backWallColor = {0.65f, 0.65f, 0.65f, 1.0f};
    GL_Rgba Material_ColorAmbient = {0.2f, 0.2f, 0.2f, 1.0f};
    GL_Rgba Material_ColorDiffuse = {0.8f, 0.8f, 0.8f, 1.0f};
    GL_Rgba Material_ColorSpecular = {0.0f, 0.0f, 0.0f, 1.0f};
    int modeTexureOnFrontWall = 1;
    int modeTexureOnBackWall = 0;
    int modeTexureOnConnections = 1;
    int modeDrawBackWalls = 1;
    int modeShowAllNormals = 0;
    float sideTickness = 0.02f;

    bool operator==(const GL_3DWallSettings&) const = default;
};

struct GL_3DGroundSettings {
    int modeShowGround = 1;
    int modeComplexGround = 0;
    GL_Rgba groundColor = {0.1f, 0.4f, 0.0f, 1.0f};
    GL_Rgba Material_ColorAmbient = {0.2f, 0.2f, 0.2f, 1.0f};
    GL_Rgba Material_ColorDiffuse = {0.8f, 0.8f, 0.8f, 1.0f};
    GL_Rgba Material_ColorSpecular = {0.0f, 0.0f, 0.0f, 1.0f};
    int modeShowGroundGrid = 1;
    GL_Rgba GroundGridBackColor = {0.25f, 0.25f, 0.25f, 1.0f};

    bool operator==(const GL_3DGroundSettings&) const = default;
};

struct GL_3DTextureSettings {
    std::string skyTexFile = "sky.bmp";
    float skyTexZoom = 2.0f;
    GL_Rgba skyTopColor = {0.0f, 0.0f, 1.0f, 1.0f};
    GL_Rgba skyBottomColor = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string frontWallTexFile = "stone.bmp";
    float frontWallTexZoom = 4.0f;
    GL_Rgba frontWallTexColor = {0.75f, 0.75f, 0.75f, 1.0f};
    std::string backWallTexFile = "back.bmp";
    float backWallTexZoom = 4.0f;
    GL_Rgba backWallTexColor = {0.85f, 0.85f, 0.85f, 1.0f};
    std::string groundTexFile = "grass.bmp";
    float groundTexZoom = 1.0f;
    GL_Rgba groundTexColor = {0.1f, 0.8f, 0.0f, 1.0f};

    bool operator==(const GL_3DTextureSettings&) const = default;
};

// The record.  Fields start at their defaults (the first load writes the
// defaults of every missing key to the profile).  Copying copies everything,
// texts included, so the settings sheets can work on a copy and copy back.
class GL_Settings {
public:
    static constexpr int kLoad = 0;
    static constexpr int kSave = 3;

    GL_CommonSettings m_common;
    GL_PlanSettings m_plan;
    GL_WallSettings m_wall;
    GL_GridSettings m_grid;
    GL_TopViewSettings m_tv;
    GL_SideViewSettings m_sv;
    GL_3DSceneSettings m_3dscene;
    GL_3DWallSettings m_3dwall;
    GL_3DGroundSettings m_3dground;
    GL_3DTextureSettings m_3dtexture;
    std::string m_section = "GL_Settings";

    bool operator==(const GL_Settings&) const = default;

    // kLoad reads every field from the profile section (writing the default
    // of each key whose text is missing or equal to the default), kSave
    // writes every field; other modes do nothing.  One profile step: a
    // failed write (platform::RegistryError) saves nothing.
    void Exchange(const platform::Profile& profile, int mode);

    // One exchange per value type: (profile, mode, key, field, default).
    // Texts in the profile:
    //   int "%d" (read like atoi), unsigned "%ud" (200d), hex "%x" (lower
    //   case, no prefix), float "%f", 4 floats "%.2f %.2f %.2f %.2f",
    //   3 floats "%.4f %.4f %.4f", text as it is; bool as a profile integer.
    // An empty stored text loads as 0, (0, 0, 0) or (0, 0, 0, 1).
    void ExchangeBool(platform::ProfileEditor& p, int mode, std::string_view key, bool& field,
                      bool def);
    void ExchangeInt(platform::ProfileEditor& p, int mode, std::string_view key, int& field,
                     int def);
    void ExchangeUInt(platform::ProfileEditor& p, int mode, std::string_view key, uint32_t& field,
                      uint32_t def);
    void ExchangeHex(platform::ProfileEditor& p, int mode, std::string_view key, uint32_t& field,
                     uint32_t def);
    void ExchangeFloat(platform::ProfileEditor& p, int mode, std::string_view key, float& field,
                       double def);
    void ExchangeString(platform::ProfileEditor& p, int mode, std::string_view key,
                        std::string& field, std::string_view def);
    void ExchangeColor(platform::ProfileEditor& p, int mode, std::string_view key, GL_Rgba& field,
                       const GL_Rgba& def);
    void ExchangeVector(platform::ProfileEditor& p, int mode, std::string_view key, GL_Vec3& field,
                        const GL_Vec3& def);

private:
    void ExchangeAll(platform::ProfileEditor& p, int mode);
    // The load rule of the text types: the stored text, or nullopt when it is
    // missing or equal to the default text (which is then written back).
    std::optional<std::string> LoadText(platform::ProfileEditor& p, std::string_view key,
                                        const std::string& defText);
};

// The program-wide record.  Only the user-interface thread touches it.
extern GL_Settings g_GLSettings;
