// What the document commands need to know of a view of a project: which of
// the three kinds it is, and the few per-view switches the commands flip.
// The plan, facade and 3-D views implement it, and so do the stand-in views
// of stand_in_views.h that serve where the windowed program installs none
// (the hidden program, model tests).
#pragma once

#include <array>

#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

enum class ProjectViewKind { Plan, Facade, Scene3D };

class IProjectView {
public:
    virtual ~IProjectView() = default;
    virtual ProjectViewKind ProjectKind() const = 0;

    // Per-view display flags the document pushes into every view.
    bool m_showStripes = false;
    bool m_showWallPhotos = false;
    bool m_showWalls3D = true;
    bool m_showWallsFacade = false;
    bool m_rotateX = false;
    bool m_rotateZ = false;

    // The wall the view edits (plan editor: its current wall; facade
    // editor: its wall).
    virtual int CurrentWall() const = 0;
    virtual void SetCurrentWall(int wall) = 0;
    // Shows another wall in a view that is already up: the facade editor
    // fits the wall, renews its title and clears its selection.  The
    // default is the plain setter.
    virtual void ShowWall(int wall) { SetCurrentWall(wall); }
    // The facade editor steps to its neighbouring wall.
    virtual void StepWall(int direction) = 0;
    // One idle pass of a turning view; true when it turned (and wants more
    // idle passes).  Views that never turn keep the default.  The 3-D view
    // turns (or renders) when its render-on-idle setting or its first or
    // third rotation switch is on; it is redrawn on every idle pass anyway.
    virtual bool TurnOnIdle() { return false; }
    // The plan and facade editors open their grid dialog at a screen point
    // (from the grid button of the toggle bar).
    virtual void EditGridSettings(platform::Point /*screen*/) {}
    // The plan and facade editors arm or leave their hand (pan) and free
    // zoom modes; the 3-D view has neither.
    virtual void TogglePanMode() {}
    virtual void ToggleZoomMode() {}
};

// What the document commands need of the frame of a plan or facade editor.
class IProjectFrame {
public:
    virtual ~IProjectFrame() = default;
    virtual void ShowCoordinatesBar(bool show) = 0;
};

// The plan view's turn on idle: each switched-on angle (degrees) gets 359
// added and every angle is brought below 360, so an angle that is on turns
// by -1 degree per pass.  True when any switch was on.
bool TurnPlanAngles(std::array<float, 3>& angles, const std::array<bool, 3>& on);

// The project view behind a framework view, or null.
inline IProjectView* AsProjectView(platform::View* view) {
    return dynamic_cast<IProjectView*>(view);
}
inline bool IsViewKind(platform::View* view, ProjectViewKind kind) {
    const IProjectView* p = AsProjectView(view);
    return p && p->ProjectKind() == kind;
}
