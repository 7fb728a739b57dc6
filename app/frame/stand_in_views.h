// Stand-in views for the three templates until the real plan editor,
// facade editor and 3-D view are linked in.  They draw nothing; they keep
// the document's view counters, the per-view switches and the wall they
// show, so the document commands and the templates work headless.
#pragma once

#include <array>
#include <vector>

#include "app/frame/project_view.h"
#include "platform/ui/frame.h"
#include "platform/ui/view.h"

class CStandInView : public platform::View, public IProjectView {
public:
    explicit CStandInView(ProjectViewKind kind) : kind_(kind) {}
    ~CStandInView() override;

    ProjectViewKind ProjectKind() const override { return kind_; }
    int CurrentWall() const override { return wall_; }
    void SetCurrentWall(int wall) override { wall_ = wall; }
    void StepWall(int direction) override { wall_ += direction; }
    bool TurnOnIdle() override;
    void EditGridSettings(platform::Point screen) override { gridDialogsAt.push_back(screen); }
    std::vector<platform::Point> gridDialogsAt;

    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnUpdate(platform::View* sender, long hint, void* object) override;
    long LastHint() const { return lastHint_; }
    int UpdateCount() const { return updates_; }

    std::array<float, 3> m_angles{};

private:
    int32_t* Counter() const;
    ProjectViewKind kind_;
    int wall_ = 0;
    long lastHint_ = -1;
    int updates_ = 0;
    bool counted_ = false;
};

// The frame of the stand-ins: it only keeps whether its coordinate bar is
// shown.
class CStandInFrame : public platform::Frame, public IProjectFrame {
public:
    void ShowCoordinatesBar(bool show) override { coordinatesBarShown = show; }
    bool coordinatesBarShown = false;
};

class CStandInPlanView : public CStandInView {
public:
    CStandInPlanView() : CStandInView(ProjectViewKind::Plan) {}
};
class CStandInFacadeView : public CStandInView {
public:
    CStandInFacadeView() : CStandInView(ProjectViewKind::Facade) {}
};
class CStandInSceneView : public CStandInView {
public:
    CStandInSceneView() : CStandInView(ProjectViewKind::Scene3D) {}
};
