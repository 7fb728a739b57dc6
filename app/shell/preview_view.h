// The views of the three templates in the windowed program until the plan
// editor, the facade editor and the 3-D view are built: OpenGL views that
// show the walls of the project from above (plan), from the front (facade)
// or in perspective over the ground (3-D), drawn from the walls' display
// lists.  They keep the document's view counters and per-view switches as
// the real views will.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "app/frame/project_view.h"
#include "app/model/vector_math.h"
#include "app/views/ogl_view_base.h"

class CWallPreviewView : public c_OglViewBase, public IProjectView {
public:
    explicit CWallPreviewView(ProjectViewKind kind) : kind_(kind) {}
    ~CWallPreviewView() override;

    ProjectViewKind ProjectKind() const override { return kind_; }
    int CurrentWall() const override { return wall_; }
    void SetCurrentWall(int wall) override;
    void StepWall(int direction) override;
    bool TurnOnIdle() override;

    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnUpdate(platform::View* sender, long hint, void* object) override;
    void OnPaint() override;

    // The plan's turn angles (degrees) for the rotation switches.
    std::array<float, 3> m_angles{};
    int Paints() const { return paints_; }
    // Where a model point was drawn at the last paint, in the view's
    // client pixels; nothing before the first paint or behind the eye.
    std::optional<platform::Point> ToWindow(const t_Point& p) const;

private:
    int32_t* Counter() const;
    ProjectViewKind kind_;
    int wall_ = 0;
    bool counted_ = false;
    int paints_ = 0;
    bool projected_ = false;
    std::array<double, 16> modelview_{};
    std::array<double, 16> projection_{};
    std::array<int, 4> viewport_{};
};
