// The 3-D renderer: one frame of the 3-D view (sky, ground, walls with their
// back faces, overhangs, balconies, photos or textures, and the rigged
// scaffolds of all stripes) lit by the sun and a fill light and seen through
// the camera; the frame-rate caption; and the colour helpers that the
// editors and the settings sheets share.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "app/views/scene/sun_light.h"
#include "app/views/scene/view_camera.h"

class CVELMDoc;
class GL_Settings;
class CPresentationView;

// The main frame's shared 3-D resources (0 when absent).
struct SceneResources {
    uint32_t groundList = 0;
    uint32_t frontWallTexture = 0;
    uint32_t backWallTexture = 0;
    uint32_t groundTexture = 0;
    // Draws the ground rectangle when lists are off.
    std::function<void()> drawGroundQuad;
};

class c_OpenGl {
public:
    c_OpenGl();
    virtual ~c_OpenGl();

    GL_Settings* settings = nullptr;
    CPresentationView* owner = nullptr;
    ViewCamera camera;
    SunLight sun;
    float frameTime = 0.0f;  // seconds of the last frame, at most 0.1

    // The sun at that hour (minute 0) of the current day; a context must be
    // current.
    void SetSunTime(int hour);
    void HandleInput(unsigned message, platform::Window* window, intptr_t lParam, uintptr_t wParam);
    // One frame into the current context; projection and buffer swap are
    // the view's.
    void Render(CVELMDoc* doc);

    // Resources used instead of the main frame's (tests, benchmarks).
    std::optional<SceneResources> resources;

    // The program-wide frame-rate state.
    struct FrameRate {
        bool started = false;
        uint32_t lastMs = 0;
        int frames = 0;
        float seconds = 0.0f;
        float rate = 0.0f;
    };
    static FrameRate& Rate();
    // The millisecond clock of the frame timing (a steady clock unless a
    // test installs its own).
    static std::function<uint32_t()>& Clock();

private:
    SceneResources CurrentResources() const;
    void MeasureFrame();
    void DrawSky() const;
    void DrawGround(const SceneResources& res) const;
    void DrawWalls(CVELMDoc& doc, const SceneResources& res) const;
    void DrawScaffolds(CVELMDoc& doc) const;
};

// The clear colour from a packed 0xAABBGGRR colour, each byte / 255.
void SetClearColor(uint32_t color);
// The colour without its alpha byte.
constexpr uint32_t ColorToRgb(uint32_t color) {
    return color & 0x00FFFFFFu;
}
// The colour with alpha 255.
constexpr uint32_t RgbToColor(uint32_t color) {
    return (color & 0x00FFFFFFu) | 0xFF000000u;
}
