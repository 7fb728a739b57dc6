// The project document with its command map: the menu, tool bar and key
// commands that concern one project (views of the project, facade editors,
// rigging and presettings, material list and costing, exports, display
// switches).  Commands reach it after the active view declined them.
//
// The document model is CVELMDoc; this class only adds the command table,
// so the templates of the application create it in place of CVELMDoc.
// Dialogs and views that live elsewhere are reached through
// g_FrameServices and g_DocumentServices; without them a command does its
// model part only.
#pragma once

#include "app/doc/document/document.h"
#include "app/frame/project_view.h"

// Command ids of the project menu and the tool bars.
namespace cmd {
inline constexpr platform::CommandId k3DView = 32784;
inline constexpr platform::CommandId kPlanEditor = 32783;
inline constexpr platform::CommandId kNew3DView = 32790;
inline constexpr platform::CommandId kNewPlanEditor = 32789;
inline constexpr platform::CommandId kFacadeWallFirst = 30000;
inline constexpr platform::CommandId kFacadeWallLast = 31000;
inline constexpr platform::CommandId kShowAllFacades = 32791;
inline constexpr platform::CommandId kCloseAllFacades = 32792;
inline constexpr platform::CommandId kSingleFacadeEditor = 32801;
inline constexpr platform::CommandId kRigging = 32807;
inline constexpr platform::CommandId kStripeSystem = 32823;
inline constexpr platform::CommandId kStripeLengths = 32824;
inline constexpr platform::CommandId kStripeExtensions = 32825;
inline constexpr platform::CommandId kProjectExtensions = 32830;
inline constexpr platform::CommandId kProjectLengths = 32831;
inline constexpr platform::CommandId kProjectSystem = 32832;
inline constexpr platform::CommandId kModularOptimisation = 32837;
inline constexpr platform::CommandId kMaterialList = 32838;
inline constexpr platform::CommandId kCosting = 32840;
inline constexpr platform::CommandId kImportPresettings = 32851;
inline constexpr platform::CommandId kExportPresettings = 32850;
inline constexpr platform::CommandId kExportViewer = 32871;
inline constexpr platform::CommandId kStripeBeep = 32841;
inline constexpr platform::CommandId kStripes = 32810;
inline constexpr platform::CommandId kLevels = 32812;
inline constexpr platform::CommandId kWallPhotos = 32818;
inline constexpr platform::CommandId kWalls = 32819;
inline constexpr platform::CommandId kMeasurement = 32872;
inline constexpr platform::CommandId kCoordinateBar = 32826;
inline constexpr platform::CommandId kGrid = 32828;
inline constexpr platform::CommandId kGround = 32829;
inline constexpr platform::CommandId kRoofs = 32846;
inline constexpr platform::CommandId kGroundAreas = 32862;
inline constexpr platform::CommandId kBalconies = 32863;
inline constexpr platform::CommandId kFieldDimensions = 32868;
inline constexpr platform::CommandId kPan = 32795;
inline constexpr platform::CommandId kFreeZoom = 32798;
inline constexpr platform::CommandId kRotateX = 32771;
inline constexpr platform::CommandId kRotateZ = 32773;
inline constexpr platform::CommandId kPrevWall = 32842;
inline constexpr platform::CommandId kNextWall = 32843;
inline constexpr platform::CommandId kPrintSetup = 57606;
}  // namespace cmd

class CVELMCmdDoc : public CVELMDoc {
public:
    CVELMCmdDoc();

    bool HasWalls() const { return m_Walls.GetCount() > 0; }
    bool HasCurrentStripe() const { return m_nCurrentStripe > 0; }

    // Toggles the facade editor of wall w (see the source for the rules);
    // true when an editor was activated or closed.
    bool OpenFacadeEditor(int wall, bool activate, bool closeOnly);
    void ToggleStripes();
    void ToggleWalls();
    void ToggleFacadeWalls();
    void PushSwitchesToViews() override;
    void StepWall(int direction);
    // Step count of an animation from the frame time in ms of one redraw:
    // 50 below 5 ms, else 200 / ms, at least 1.
    static int StepsForFrameTime(uint32_t ms);
    // Redraws `view` n times at once (n below 1 counts as 1) and measures
    // it: `ms` gets the time of one redraw, the result is the step count of
    // StepsForFrameTime.
    int MeasureRedrawTime(platform::View& view, int n, uint32_t& ms);
    // The coordinate bars of the frames of all views follow the setting.
    void ShowCoordinateBars(bool show);

private:
    void MapViewCommands();
    void MapRiggingCommands();
    void MapSwitchCommands();
    void MapNavigationCommands();
    // Closes every view of the kind, or opens one from the kind's template.
    void ToggleViewKind(ProjectViewKind kind);
    void OpenViewKind(ProjectViewKind kind);
    int CountViews(ProjectViewKind kind) const;
    void PushFlagsToViews();
    void UpdateAll(long hint = kHintEverything) { UpdateAllViews(nullptr, hint, nullptr); }
};

// The active view of the main frame's active child; null when none.
platform::View* ActiveProjectView();
