// The plan view's model window: projection, scrolling, zooming, the first
// fit to the walls, the life cycle hooks and the status-bar panes.
#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "app/doc/document/document.h"
#include "app/frame/doc_commands.h"
#include "app/frame/main_frame.h"
#include "app/model/gl_settings.h"
#include "app/views/plan/plan_hooks.h"
#include "app/views/plan/top_frame.h"
#include "app/views/plan/top_view.h"
#include "platform/gl/gl_context.h"

using platform::Point;

// The one hooks object is built at the first call and returned by reference, so a hook set through
// one call is seen by every later caller.
PlanHooks& GetPlanHooks() {
    static PlanHooks hooks;
    return hooks;
}

// ----------------------------------------------------------- status panes

std::string FormatPaneValue(double value) {
    char buf[64];
    // A double near 1e300 prints with about 300 digits; snprintf cuts the text at the buffer's end
    // and still terminates it.
    std::snprintf(buf, sizeof buf, "%0.2f", value);
    return buf;
}

std::string FormatPanePoint(double x, double y) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "(%0.2f, %0.2f)", x, y);
    return buf;
}

// Without a status bar, or when the bar lacks this pane (a negative index), the text is dropped,
// so the callers need no checks of their own.
static void PlanPaneText(platform::CommandId pane, const std::string& text) {
    if (g_StatusBar == nullptr) return;
    const int index = g_StatusBar->CommandToIndex(pane);
    if (index >= 0) g_StatusBar->SetPaneText(index, text);
}

void SetPaneValue(platform::CommandId pane, double value) {
    PlanPaneText(pane, FormatPaneValue(value));
}
void SetPanePoint(platform::CommandId pane, double x, double y) {
    PlanPaneText(pane, FormatPanePoint(x, y));
}
void ClearPane(platform::CommandId pane) {
    PlanPaneText(pane, "");
}

// ------------------------------------------------------------ life cycle

c_TopView::c_TopView() {
    MapCommand(plancmd::kPan, [this] { TogglePanMode(); });
    MapUpdateUI(plancmd::kPan, [this](platform::CmdUI& ui) { UpdatePanButton(ui); });
    MapCommand(plancmd::kFreeZoom, [this] { ToggleZoomMode(); });
    MapUpdateUI(plancmd::kFreeZoom, [this](platform::CmdUI& ui) { UpdateZoomButton(ui); });
    // The panes the view writes into stay shown while it is active.
    for (const platform::CommandId pane : {kPaneCursor, kPaneOffset, kPaneAngle})
        MapUpdateUI(pane, [](platform::CmdUI& ui) { ui.Enable(true); });
}

c_TopView::~c_TopView() {
    // The frame's back pointer is cleared only while it still names this view; a frame already
    // linked to another view keeps that link.
    if (frame_ != nullptr && frame_->m_planView == this) frame_->m_planView = nullptr;
}

bool c_TopView::TurnOnIdle() {
    return TurnPlanAngles(m_angles, {IProjectView::m_rotateX, false, IProjectView::m_rotateZ});
}

// Climbs the parent chain to the nearest c_TopFrm, then links both ways: frame_ here and
// m_planView there. If none is found, frame_ stays null and the next call searches again.
c_TopFrm* c_TopView::GetTopFrm() {
    if (frame_ != nullptr) return frame_;
    for (platform::Window* w = GetParent(); w != nullptr; w = w->GetParent()) {
        if (auto* f = dynamic_cast<c_TopFrm*>(w)) {
            frame_ = f;
            f->m_planView = this;
            break;
        }
    }
    return frame_;
}

bool c_TopView::PreCreateWindow(platform::CreateStruct& cs) {
    cs.style |= kEditorViewStyle;
    return c_OglViewBase::PreCreateWindow(cs);
}

int c_TopView::OnCreate(const platform::CreateStruct& cs) {
    if (c_OglViewBase::OnCreate(cs) == -1) return -1;
    GetTopFrm();
    return 0;
}

void c_TopView::OnDestroy() {
    // counted_ pairs this decrement with the increment in OnInitialUpdate, so a view that was
    // never counted does not lower the document's total.
    if (counted_) {
        if (CVELMDoc* doc = GetDoc()) --doc->m_nPlanEditors;
        counted_ = false;
    }
    if (frame_ != nullptr && frame_->m_planView == this) frame_->m_planView = nullptr;
    frame_ = nullptr;
    // The helper textures go with the view (its context shares them with
    // the others).
    if (m_textures.Count() > 0 && m_hRC && m_hRC->MakeCurrent()) {
        // Texture names can be deleted only in a current context, so this comes before the base
        // class's OnDestroy.
        m_textures.Release();
        platform::ReleaseCurrentGlContext();
    }
    c_OglViewBase::OnDestroy();
}

void c_TopView::OnInitialUpdate() {
    c_OglViewBase::OnInitialUpdate();
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return;
    IProjectView::m_showStripes = doc->m_bShowStripes;
    // A repeated initial update must not count the same view twice, because OnDestroy takes off
    // only one.
    if (!counted_) {
        ++doc->m_nPlanEditors;
        counted_ = true;
    }
    m_gridOn = doc->m_bEditorSwitchC1;
    m_gridX = doc->m_EditorValueC1;
    m_gridY = doc->m_EditorValueC2;
    t_Point min;
    t_Point max;
    if (doc->GetWallsExtent(min, max)) {
        // The window gets a margin of 15 percent of the extent on each side. Walls from x = 10 to
        // 20 give a width of 13 starting at 8.5, so it ends at 21.5.
        const double w = 1.3 * (max.x - min.x);
        const double h = 1.3 * (max.y - min.y);
        const double x0 = min.x - 0.15 * (max.x - min.x);
        const double y0 = min.y - 0.15 * (max.y - min.y);
        // An extent that is no number keeps the window as it was.
        if (std::isfinite(w) && std::isfinite(h) && std::isfinite(x0) && std::isfinite(y0)) {
            m_w = w;
            m_h = h;
            m_x0 = x0;
            m_y0 = y0;
        }
        // While the client size is still zero, OnSize returns before projecting; the fitted window
        // stays in the members and is used at the first real size.
        OnSize(0, m_cx, m_cy);
    }
}

void c_TopView::OnActivateView(bool activate, platform::View* activated,
                               platform::View* deactivated) {
    ClearPane(kPaneOffset);
    ClearPane(kPaneCursor);
    ClearPane(kPaneAngle);
    c_OglViewBase::OnActivateView(activate, activated, deactivated);
}

// ------------------------------------------------------------ projection

void c_TopView::OnSize(unsigned type, int cx, int cy) {
    c_OglViewBase::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0) return;
    if (m_resX == 0) m_resX = m_resY = 96;
    // The projection is kept by the view; the GL state follows whenever
    // the context can be made current.
    const bool made = m_hRC != nullptr && !platform::GlContextCurrent() && m_hRC->MakeCurrent();
    SetProjection(cx, cy);
    // Released only if this call made it current; a context that was current on entry stays so for
    // the caller.
    if (made) ReleaseGLContext();
}

void c_TopView::SetProjection(int cx, int cy) {
    // No size yet: nothing to project onto.
    if (cx <= 0 || cy <= 0) return;
    // The bounds are computed with or without a GL context, so scrolling and coordinate conversion
    // do not depend on one.
    FitWindow(cx, cy);
    if (platform::GlContextCurrent()) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(m_left, m_right, m_bottom, m_top, m_near, m_far);
        glViewport(0, 0, cx, cy);
        glMatrixMode(GL_MODELVIEW);
    }
    UpdateScrollBars();
}

// Fits the requested window (m_x0, m_y0, m_w, m_h) to the client's aspect by extending one
// direction equally on both sides. The request itself is not widened, so repeated resizing does
// not make it grow.
void c_TopView::FitWindow(int cx, int cy) {
    // The negated comparison also catches NaN, which fails every ordered comparison. A positive
    // size keeps the divisions below valid.
    if (!(m_w >= 0.01) || !std::isfinite(m_w)) m_w = 1.0;
    if (!(m_h >= 0.01) || !std::isfinite(m_h)) m_h = 1.0;
    if (!std::isfinite(m_x0)) m_x0 = 0.0;
    if (!std::isfinite(m_y0)) m_y0 = 0.0;
    m_aspect = static_cast<double>(cx) / cy;
    // A 10 by 10 window in an 800 by 400 client has aspect 2 against 1, so the other branch widens
    // it to 20: m_left is m_x0 - 5, and both directions come to 0.025 units per pixel.
    if (m_aspect <= m_w / m_h) {
        m_left = m_x0;
        m_right = m_x0 + m_w;
        const double hv = m_w / m_aspect;
        m_bottom = m_y0 - (hv - m_h) / 2.0;
        m_top = m_bottom + hv;
    } else {
        m_bottom = m_y0;
        m_top = m_y0 + m_h;
        const double wv = m_aspect * m_h;
        m_left = m_x0 - (wv - m_w) / 2.0;
        m_right = m_left + wv;
    }
    m_cx = cx;
    m_cy = cy;
    m_uppX = (m_right - m_left) / cx;
    m_uppY = (m_top - m_bottom) / cy;
    m_projected = true;
    m_gridStep = static_cast<float>(GridStepForScale(std::min(m_uppX, m_uppY)));
}

void c_TopView::UpdateScrollBars() {
    const int cx = m_cx, cy = m_cy;
    // Converting a double outside the int range is undefined, so values are clamped first, and
    // non-finite ones become 0.
    auto toInt = [](double v) {
        if (!std::isfinite(v)) return 0;
        return static_cast<int>(
            std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    };
    const auto& plan = g_GLSettings.m_plan;
    // Ranges and positions are in pixels at the current scale: a scene from -50 to 50 at 0.025
    // units per pixel gives -2000 to 2000. At a very small scale the bar keeps its former values.
    if (m_uppX > 0.001) {
        m_hScroll = {toInt(plan.sceneSizeMin[0] / m_uppX), toInt(plan.sceneSizeMax[0] / m_uppX), cx,
                     toInt(m_left / m_uppX), true};
        SetScrollInfo(platform::SB_HORZ,
                      {m_hScroll.min, m_hScroll.max, m_hScroll.page, m_hScroll.pos}, true);
    }
    if (m_uppY > 0.001) {
        const int min = toInt(plan.sceneSizeMin[1] / m_uppY);
        const int max = toInt(plan.sceneSizeMax[1] / m_uppY);
        // Scroll positions grow downward but model y grows upward, so the position is mirrored.
        // With a range of -2000 to 2000, a 400 pixel page and m_bottom at pixel 1600, the result
        // is -2000: the scene's top edge is the bar's minimum. The wide type keeps the sum from
        // overflowing.
        const long long pos = static_cast<long long>(min) + max - toInt(m_bottom / m_uppY) -
                              static_cast<long long>(cy);
        m_vScroll = {min, max, cy, toInt(static_cast<double>(pos)), true};
        SetScrollInfo(platform::SB_VERT,
                      {m_vScroll.min, m_vScroll.max, m_vScroll.page, m_vScroll.pos}, true);
    }
}

t_Point c_TopView::UpwardToModel(Point up) const {
    return {m_left + up.x * m_uppX, m_bottom + up.y * m_uppY, 0.0};
}

t_Point c_TopView::ClientToModel(Point p) const {
    return UpwardToModel(Upward(p));
}

Point c_TopView::ModelToClient(double x, double y) const {
    // Before the first fit there may be no usable scale, and the division below needs a positive
    // one.
    if (!(m_uppX > 0.0) || !(m_uppY > 0.0)) return {0, 0};
    const double px = (x - m_left) / m_uppX;
    const double py = (y - m_bottom) / m_uppY;
    auto clampPx = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6))); };
    // Client y runs down from the top: in a 400 pixel high view, a point 100 pixels above the
    // bottom gets y = 300.
    return {clampPx(px), m_cy - clampPx(py)};
}

// ------------------------------------------------------------- scrolling

void c_TopView::ClampWindowX() {
    const auto& plan = g_GLSettings.m_plan;
    if (m_x0 < plan.sceneSizeMin[0]) m_x0 = plan.sceneSizeMin[0];
    // The upper limit is applied last and wins when the window is wider than the scene: a width of
    // 12 in a scene from 0 to 10 starts at -2.
    if (m_x0 + m_w > plan.sceneSizeMax[0]) m_x0 = plan.sceneSizeMax[0] - m_w;
}

void c_TopView::ClampWindowY() {
    const auto& plan = g_GLSettings.m_plan;
    if (m_y0 < plan.sceneSizeMin[1]) m_y0 = plan.sceneSizeMin[1];
    if (m_y0 + m_h > plan.sceneSizeMax[1]) m_y0 = plan.sceneSizeMax[1] - m_h;
}

void c_TopView::OnHScroll(unsigned code, int position) {
    const double step = 0.04 * (m_right - m_left);
    const auto& plan = g_GLSettings.m_plan;
    switch (code) {
        case platform::SB_LINELEFT:
            m_x0 -= step;
            break;
        case platform::SB_LINERIGHT:
            m_x0 += step;
            break;
        case platform::SB_PAGELEFT:
            // A page falls short of the window's width by one step, which leaves a strip of the
            // former view in sight.
            m_x0 -= m_w - step;
            break;
        case platform::SB_PAGERIGHT:
            m_x0 += m_w - step;
            break;
        case platform::SB_THUMBPOSITION:
        case platform::SB_THUMBTRACK:
            // The bar's position stands for m_left, while m_x0 lies half the widening further
            // right. With 20 units visible for a requested 10, position 400 at 0.025 gives 5 + 10
            // = 15, and FitWindow puts m_left back at 10.
            m_x0 = (m_cx * m_uppX - m_w) / 2.0 + position * m_uppX;
            break;
        case platform::SB_TOP:
            m_x0 = plan.sceneSizeMin[0];
            break;
        case platform::SB_BOTTOM:
            // This starts the window at the scene's far edge; ClampWindowX then pulls it back by
            // its own width.
            m_x0 = plan.sceneSizeMax[0];
            break;
        default:
            return;
    }
    ClampWindowX();
    SetProjection(m_cx, m_cy);
    Invalidate(false);
    // Paints at once, so the plan follows the thumb while it is dragged.
    UpdateWindow();
}

void c_TopView::OnVScroll(unsigned code, int position) {
    const double step = 0.04 * (m_top - m_bottom);
    const auto& plan = g_GLSettings.m_plan;
    switch (code) {
        case platform::SB_LINEUP:
            m_y0 += step;
            break;
        case platform::SB_LINEDOWN:
            m_y0 -= step;
            break;
        case platform::SB_PAGEUP:
            m_y0 += m_h - step;
            break;
        case platform::SB_PAGEDOWN:
            m_y0 -= m_h - step;
            break;
        case platform::SB_THUMBPOSITION:
        case platform::SB_THUMBTRACK:
            // Inverts the mirrored position from UpdateScrollBars, using the range stored there,
            // then adds half the extra height as OnHScroll does for the width.
            m_y0 = (m_cy * m_uppY - m_h) / 2.0 +
                   (static_cast<double>(m_vScroll.min) + m_vScroll.max - m_cy - position) * m_uppY;
            break;
        case platform::SB_TOP:
            // Top means the largest model y; ClampWindowY then lowers the window by its height.
            m_y0 = plan.sceneSizeMax[1];
            break;
        case platform::SB_BOTTOM:
            m_y0 = plan.sceneSizeMin[1];
            break;
        default:
            return;
    }
    ClampWindowY();
    SetProjection(m_cx, m_cy);
    Invalidate(false);
    UpdateWindow();
}

// --------------------------------------------------------------- zooming

void c_TopView::ZoomOut(double f, int n) {
    const auto& plan = g_GLSettings.m_plan;
    double dw = f * m_w;
    double dh = f * m_h;
    const double rangeX = plan.sceneSizeMax[0] - plan.sceneSizeMin[0];
    const double rangeY = plan.sceneSizeMax[1] - plan.sceneSizeMin[1];
    // Growth stops at the scene's size: a width of 80 in a range of 100 with f = 0.5 grows by 20,
    // not 40.
    if (m_w + dw > rangeX) dw = rangeX - m_w;
    if (m_h + dh > rangeY) dh = rangeY - m_h;
    if (n < 1 || !std::isfinite(dw) || !std::isfinite(dh)) return;
    for (int i = 0; i < n; ++i) {
        m_w += dw / n;
        m_h += dh / n;
        // Moving the origin by half of each step's growth keeps the window's centre in place.
        m_x0 -= dw / (2.0 * n);
        m_y0 -= dh / (2.0 * n);
        SetProjection(m_cx, m_cy);
        Invalidate(false);
        // Each step is painted immediately; otherwise the invalidations would merge and only the
        // last step would show.
        UpdateWindow();
    }
}

void c_TopView::ZoomIn(double f, int n) {
    double dw = f * m_w;
    double dh = f * m_h;
    // The window shrinks no further than 1.0 unit: a width of 1.2 with f = 0.333 loses 0.2 instead
    // of about 0.4.
    if (m_w - dw < 1.0) dw = m_w - 1.0;
    if (m_h - dh < 1.0) dh = m_h - 1.0;
    if (n < 1 || !std::isfinite(dw) || !std::isfinite(dh)) return;
    for (int i = 0; i < n; ++i) {
        m_w -= dw / n;
        m_h -= dh / n;
        m_x0 += dw / (2.0 * n);
        m_y0 += dh / (2.0 * n);
        SetProjection(m_cx, m_cy);
        Invalidate(false);
        UpdateWindow();
    }
}

int c_TopView::ZoomSteps() {
    if (g_GLSettings.m_common.modeAnimatedZoom == 0) return 1;
    auto* doc = dynamic_cast<CVELMCmdDoc*>(GetDoc());
    if (doc == nullptr) return 1;
    uint32_t ms = 0;
    // The count comes from a measured redraw and is held to at least 1, because ZoomIn and ZoomOut
    // do nothing for less.
    return std::max(1, doc->MeasureRedrawTime(*this, 1, ms));
}

void c_TopView::OnZoomInCommand() {
    // Taking off a third and adding a half nearly cancel: a width of 30 goes to 20.01 and back to
    // 30.015, unless a size limit cuts in.
    ZoomIn(0.333, ZoomSteps());
}
void c_TopView::OnZoomOutCommand() {
    ZoomOut(0.5, ZoomSteps());
}
