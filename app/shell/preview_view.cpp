#include "app/shell/preview_view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "app/doc/document/document.h"
#include "app/frame/main_frame.h"
#include "app/model/gl_settings.h"
#include "app/views/frame_gl.h"
#include "app/views/wall_drawing.h"
#include "platform/gl/gl_context.h"

namespace {

// Fits the box [x0, x1] x [y0, y1] with a margin into a w x h viewport,
// keeping the aspect ratio.
void FitOrtho(double x0, double x1, double y0, double y1, int w, int h) {
    const double margin = 0.08 * std::max({x1 - x0, y1 - y0, 1.0});
    x0 -= margin;
    x1 += margin;
    y0 -= margin;
    y1 += margin;
    const double aspect = static_cast<double>(w) / static_cast<double>(std::max(h, 1));
    const double cx = (x0 + x1) / 2;
    const double cy = (y0 + y1) / 2;
    double halfW = (x1 - x0) / 2;
    double halfH = (y1 - y0) / 2;
    if (halfW / halfH < aspect)
        halfW = halfH * aspect;
    else
        halfH = halfW / aspect;
    glOrtho(cx - halfW, cx + halfW, cy - halfH, cy + halfH, -1000.0, 1000.0);
}

void CallLists(c_Wall& wall, std::initializer_list<walldraw::ListIndex> lists) {
    for (const walldraw::ListIndex list : lists) walldraw::CallDisplayList(wall, list);
}

// The main frame's ground list (the quad itself without one).
void DrawGround() {
    const IFrameGl* gl = g_MainFrame != nullptr ? g_MainFrame->Gl() : nullptr;
    if (gl != nullptr && gl->GroundList() != 0 && glIsList(gl->GroundList()) == GL_TRUE)
        glCallList(gl->GroundList());
    else
        DrawGroundQuadBody();
}

}  // namespace

CWallPreviewView::~CWallPreviewView() = default;

int32_t* CWallPreviewView::Counter() const {
    auto* doc = dynamic_cast<CVELMDoc*>(GetDocument());
    if (doc == nullptr) return nullptr;
    switch (kind_) {
        case ProjectViewKind::Plan:
            return &doc->m_nPlanEditors;
        case ProjectViewKind::Facade:
            return &doc->m_nFacadeEditors;
        case ProjectViewKind::Scene3D:
            return &doc->m_n3DViews;
    }
    return nullptr;
}

void CWallPreviewView::SetCurrentWall(int wall) {
    wall_ = wall;
    Invalidate(false);
}

void CWallPreviewView::StepWall(int direction) {
    wall_ += direction;
    Invalidate(false);
}

bool CWallPreviewView::TurnOnIdle() {
    if (kind_ != ProjectViewKind::Plan) return false;
    return TurnPlanAngles(m_angles, {IProjectView::m_rotateX, false, IProjectView::m_rotateZ});
}

void CWallPreviewView::OnInitialUpdate() {
    if (!counted_) {
        if (int32_t* c = Counter()) {
            ++*c;
            counted_ = true;
        }
    }
    c_OglViewBase::OnInitialUpdate();
}

void CWallPreviewView::OnDestroy() {
    if (counted_) {
        if (int32_t* c = Counter()) --*c;
    }
    counted_ = false;
    c_OglViewBase::OnDestroy();
}

void CWallPreviewView::OnUpdate(platform::View* /*sender*/, long /*hint*/, void* /*object*/) {
    Invalidate(false);
}

void CWallPreviewView::OnPaint() {
    ++paints_;
    // While the window paints, its context is current already.
    const bool made = !platform::GlContextCurrent() && MakeCurrent();
    if (!platform::GlContextCurrent()) return;
    const platform::GlDrawable* drawable = platform::CurrentGlDrawable();
    const int w = drawable != nullptr ? drawable->Width() : std::max(1, GetClientRect().Width());
    const int h = drawable != nullptr ? drawable->Height() : std::max(1, GetClientRect().Height());
    glViewport(0, 0, w, h);
    glClearColor(0.96f, 0.96f, 0.94f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    auto* doc = dynamic_cast<CVELMDoc*>(GetDocument());
    t_Point min;
    t_Point max;
    if (doc != nullptr && doc->GetWallsExtent(min, max)) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        const t_Point c = doc->m_SceneCentre;
        switch (kind_) {
            case ProjectViewKind::Plan: {
                // From above: the walls' top faces where the plan has them.
                glMatrixMode(GL_PROJECTION);
                FitOrtho(min.x, max.x, min.y, max.y, w, h);
                glMatrixMode(GL_MODELVIEW);
                glTranslated(c.x, c.y, 0.0);
                glRotatef(m_angles[2], 0.0f, 0.0f, 1.0f);
                glRotatef(m_angles[0], 1.0f, 0.0f, 0.0f);
                glTranslated(-c.x, -c.y, 0.0);
                glDisable(GL_LIGHTING);
                glDisable(GL_DEPTH_TEST);
                glColor3f(0.15f, 0.15f, 0.2f);
                for (c_Wall* wall : doc->m_Walls.Elements())
                    if (wall != nullptr) CallLists(*wall, {walldraw::kEdgeList});
                break;
            }
            case ProjectViewKind::Facade: {
                // From the front (looking north): height upwards.
                glMatrixMode(GL_PROJECTION);
                FitOrtho(min.x, max.x, min.z, max.z, w, h);
                glMatrixMode(GL_MODELVIEW);
                glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
                glEnable(GL_DEPTH_TEST);
                glDisable(GL_LIGHTING);
                glColor3f(0.75f, 0.55f, 0.45f);
                for (c_Wall* wall : doc->m_Walls.Elements())
                    if (wall != nullptr)
                        CallLists(*wall,
                                  {walldraw::kFrontList, walldraw::kBackList, walldraw::kEdgeList});
                break;
            }
            case ProjectViewKind::Scene3D: {
                const double size = std::max({max.x - min.x, max.y - min.y, max.z - min.z, 1.0});
                glMatrixMode(GL_PROJECTION);
                gluPerspective(35.0, static_cast<double>(w) / std::max(h, 1), 0.1, 100.0 * size);
                glMatrixMode(GL_MODELVIEW);
                gluLookAt(c.x - 1.4 * size, c.y - 1.9 * size, c.z + 1.2 * size, c.x, c.y, c.z, 0.0,
                          0.0, 1.0);
                glEnable(GL_DEPTH_TEST);
                glEnable(GL_LIGHTING);
                glEnable(GL_LIGHT0);
                const GLfloat light[] = {-0.4f, -0.6f, 1.0f, 0.0f};
                glLightfv(GL_LIGHT0, GL_POSITION, light);
                glEnable(GL_COLOR_MATERIAL);
                glEnable(GL_NORMALIZE);
                glColor3f(0.45f, 0.65f, 0.35f);
                glDisable(GL_LIGHTING);
                glPushMatrix();
                glTranslated(0.0, 0.0, min.z - 0.01);
                glNormal3f(0.0f, 0.0f, 1.0f);
                DrawGround();
                glPopMatrix();
                glEnable(GL_LIGHTING);
                glColor3f(0.85f, 0.8f, 0.72f);
                for (c_Wall* wall : doc->m_Walls.Elements())
                    if (wall != nullptr)
                        CallLists(*wall, {walldraw::kFrontList, walldraw::kBackList,
                                          walldraw::kEdgeList, walldraw::kRoofList});
                glDisable(GL_LIGHTING);
                break;
            }
        }
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview_.data());
        glGetDoublev(GL_PROJECTION_MATRIX, projection_.data());
        glGetIntegerv(GL_VIEWPORT, viewport_.data());
        projected_ = true;
    }
    if (made) ReleaseGLContext();
}

std::optional<platform::Point> CWallPreviewView::ToWindow(const t_Point& p) const {
    if (!projected_) return std::nullopt;
    double x = 0;
    double y = 0;
    double z = 0;
    if (gluProject(p.x, p.y, p.z, modelview_.data(), projection_.data(), viewport_.data(), &x, &y,
                   &z) != GL_TRUE ||
        z < 0.0 || z > 1.0)
        return std::nullopt;
    // GL counts rows from the bottom.
    return platform::Point{static_cast<int>(std::lround(x)),
                           static_cast<int>(std::lround(viewport_[3] - y))};
}
