/*
 * Shows one wall face-on in an orthographic view and turns scrolling, zooming, keys, commands and
 * document updates into changes of a small shared state: the current wall, the scene window
 * (origin and size in view units) and the edit mode. SetWall leads through FitToWall, which
 * rebuilds the viewing matrix first and then frames the wall's contour, to SetProjection, which
 * derives the shown window and the scroll bars. Scrolling and zooming change just the origin and
 * size and then pass through SetProjection too, so that m_window, which the pixel conversions
 * read, stays in step. Commands are bound in the constructor, and some of their update handlers
 * also leave modes that are no longer allowed.
 */
#include "app/views/facade/side_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/doc/document/document.h"
#include "app/frame/doc_commands.h"
#include "app/frame/main_frame.h"
#include "app/model/circular_wall.h"
#include "app/model/gl_settings.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/stripes/stripe.h"
#include "app/model/wall.h"
#include "app/views/facade/coordinate_form.h"
#include "app/views/facade/extensions_bar.h"
#include "app/views/facade/side_frame.h"
#include "app/views/plan/grid_dialog.h"
#include "platform/ui/application.h"
#include "platform/ui/status_bar.h"

namespace {

// gluLookAt's matrix, computed without a rendering context.
Matrix4d SideLookAt(const t_Point& eye, const t_Point& centre, const t_Point& up) {
    t_Point f = centre - eye;
    // The floor of 1e-300 matters for a zero vector: it stays zero instead of becoming NaN through
    // 0/0.
    f = f / std::max(f.Length(), 1e-300);
    t_Point u = up;
    t_Point s{f.y * u.z - f.z * u.y, f.z * u.x - f.x * u.z, f.x * u.y - f.y * u.x};
    s = s / std::max(s.Length(), 1e-300);
    // s and f are perpendicular unit vectors here, so their cross product already has length 1 and
    // needs no normalising.
    u = t_Point{s.y * f.z - s.z * f.y, s.z * f.x - s.x * f.z, s.x * f.y - s.y * f.x};
    Matrix4d m;
    m[0] = s.x;
    m[4] = s.y;
    m[8] = s.z;
    m[1] = u.x;
    m[5] = u.y;
    m[9] = u.z;
    m[2] = -f.x;
    m[6] = -f.y;
    m[10] = -f.z;
    // The last column carries the eye to the origin. The third entry is positive because the third
    // row holds -f, and -(-f . eye) is f . eye.
    m[12] = -(s.Dot(eye));
    m[13] = -(u.Dot(eye));
    m[14] = f.Dot(eye);
    return m;
}

// Writes a status pane of the main frame; nothing without the frame or the pane.
void SideStatusPane(int pane, const std::string& text) {
    if (!g_MainFrame || !g_MainFrame->m_wndStatusBar.IsCreated()) return;
    const int index =
        g_MainFrame->m_wndStatusBar.CommandToIndex(static_cast<platform::CommandId>(pane));
    if (index >= 0) g_MainFrame->m_wndStatusBar.SetPaneText(index, text);
}

// Converts a pixel count to int without the undefined behaviour of an out-of-range cast: NaN gives
// 0, values beyond the int range give the nearest limit, and the rest is truncated toward zero.
int SideClampInt(double v) {
    // NaN is the one value that differs from itself; it has to be caught first because both range
    // tests below are false for it.
    if (!(v == v)) return 0;
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

c_SideView::c_SideView() {
    MapCommands();
}

c_SideView::~c_SideView() = default;

CVELMDoc* c_SideView::Doc() const {
    return dynamic_cast<CVELMDoc*>(GetDocument());
}

// Looks the frame up on first use and caches it. The same step stores this view in the frame, so
// the two are linked as soon as either is needed; until a c_SideFrm parent exists, the result is
// null and the lookup is repeated on the next call.
c_SideFrm* c_SideView::Frame() {
    if (!m_frame) {
        m_frame = dynamic_cast<c_SideFrm*>(GetParentFrame());
        if (m_frame) m_frame->m_view = this;
    }
    return m_frame;
}

// Wall numbers start at 1; both -1 (the initial value) and 0 (set when a wall has vanished) mean
// that no wall is current and give null here.
c_Wall* c_SideView::CurrentWallObject() const {
    const CVELMDoc* doc = Doc();
    return doc && m_currentWall > 0 ? doc->GetWall(m_currentWall) : nullptr;
}

TStripe* c_SideView::CurrentStripe() const {
    const CVELMDoc* doc = Doc();
    return doc && m_currentWall > 0 ? doc->GetStripe(m_currentWall) : nullptr;
}

TScaffold* c_SideView::CurrentScaffold() const {
    const TStripe* stripe = CurrentStripe();
    return stripe ? stripe->Scaffold.get() : nullptr;
}

TStripeSettings* c_SideView::CurrentSettings() const {
    const CVELMDoc* doc = Doc();
    return doc && m_currentWall > 0 ? doc->GetStripeSettings(m_currentWall) : nullptr;
}

bool c_SideView::ProjectShowsScaffold() const {
    const CVELMDoc* doc = Doc();
    return doc && doc->m_bScaffoldExists;
}

// ------------------------------------------------------------------ walls

void c_SideView::SetCurrentWall(int wall) {
    // Unlike SetWall, this changes the number and informs the frame, but neither refits the view
    // nor clears the selection.
    if (wall == m_currentWall) return;
    m_currentWall = wall;
    if (c_SideFrm* frame = Frame()) frame->SetWall(wall);
}

void c_SideView::SetWall(int wall) {
    c_SideFrm* frame = Frame();
    m_currentWall = wall;
    if (frame) frame->SetWall(wall);
    // Line and vertex numbers belong to the wall left behind, so they are dropped before the new
    // one is drawn.
    m_selWall = m_selLine = m_selVertex = 0;
    FitToWall();
    if (frame) frame->SetWindowText("");
    // Runs the activation path by hand: it points m_pickedWall at the new wall, passes the number
    // on to the plan views and empties the coordinate panes.
    OnActivateView(true, this, this);
}

// Moves by |count| existing walls, skipping empty slots of the wall array. With walls 1, 2 and 5,
// a step of 1 from 2 passes 3 and 4 and ends at 5. If the array ends before all steps are made,
// the current wall stays as it was, even when some steps had succeeded.
void c_SideView::StepWall(int count) {
    CVELMDoc* doc = Doc();
    if (!doc || m_currentWall <= 0 || !doc->GetWall(m_currentWall)) return;
    int wall = m_currentWall;
    const int last = doc->m_Walls.GetSize();
    for (int step = 0; step < std::abs(count); ++step) {
        int next = wall;
        // Valid indexes run from 1 to last - 1; the bounds are tested before GetWall so that the
        // search stops at either end.
        do {
            next += count < 0 ? -1 : 1;
        } while (next > 0 && next < last && !doc->GetWall(next));
        if (next <= 0 || next >= last || !doc->GetWall(next)) return;
        wall = next;
    }
    SetWall(wall);
}

// ------------------------------------------------------------- projection

void c_SideView::RebuildViewMatrices() {
    // The wall may have been deleted since the last call. In that case the number is reset here
    // and in the frame, while m_M and its inverses keep their previous contents.
    c_Wall* wall = CurrentWallObject();
    if (!wall) {
        m_facadeOrigin = t_Point{};
        m_currentWall = 0;
        m_pickedWall = nullptr;
        if (c_SideFrm* frame = Frame()) frame->SetWall(0);
        return;
    }
    t_Point c{};
    const int n = wall->OuterCount();
    for (int i = 0; i < n; ++i) c += wall->m_worldPoints[i];
    if (n > 0) c = c / n;
    // The eye stands off the mean of the outer points along the wall's normal and looks back at
    // it, which makes the view direction perpendicular to the facade.
    const t_Point eye = c + wall->m_normal;
    t_Point up{0, 0, 1};
    // With a vertical normal, the z axis would be parallel to the view direction and the side
    // vector would collapse to zero, so y serves as up for such a lying wall.
    if (wall->m_normal.x == 0.0 && wall->m_normal.y == 0.0) up = t_Point{0, 1, 0};
    m_M = SideLookAt(eye, c, up);
    InvertRigidMatrix4d(m_M, m_Minv);
    // Without its translation, the inverse turns view differences into world differences; ToFacade
    // relies on this.
    m_Rinv = m_Minv;
    m_Rinv[12] = m_Rinv[13] = m_Rinv[14] = 0.0;
    m_Rinv[15] = 1.0;
    // The world origin in facade coordinates is the offset that SnapToGrid uses to align its lines
    // with the facade's own zero point.
    m_facadeOrigin = t_Point{0, 0, 0}.Transform(wall->m_worldToFacade);
}

// Brings everything derived from the scene window up to date; code that changes m_originX,
// m_originY, m_sceneW or m_sceneH has to call it afterwards.
void c_SideView::SetProjection(int cx, int cy) {
    // A flat contour can leave an extent of zero, which FitWindow would then divide by.
    if (m_sceneW < 0.01) m_sceneW = 1.0;
    if (m_sceneH < 0.01) m_sceneH = 1.0;
    // An empty client area keeps the last valid window, and FitWindow never divides by zero
    // pixels.
    if (cx < 1 || cy < 1) return;
    FitWindow(cx, cy);
    // Callers outside painting may have no current context; the numbers are still updated then,
    // and just the GL matrix is left alone.
    if (platform::GlContextCurrent()) LoadProjection();
    UpdateScrollBars();
}

void c_SideView::FitWindow(int cx, int cy) {
    m_aspect = static_cast<double>(cx) / cy;
    double left, right, bottom, top;
    // The scene window is shown whole, and the axis with room to spare is widened evenly about its
    // centre. For a 50 x 50 scene on 200 x 100 pixels, the aspect 2 exceeds 1, so the height stays
    // 50, the width becomes 100 and left moves 25 below m_originX; both axes then have 0.5 units
    // per pixel.
    if (m_aspect <= m_sceneW / m_sceneH) {
        left = m_originX;
        right = m_originX + m_sceneW;
        const double shown = m_sceneW / m_aspect;
        bottom = m_originY - (shown - m_sceneH) * 0.5;
        top = bottom + shown;
    } else {
        bottom = m_originY;
        top = m_originY + m_sceneH;
        const double shown = m_sceneH * m_aspect;
        left = m_originX - (shown - m_sceneW) * 0.5;
        right = left + shown;
    }
    m_cx = cx;
    m_cy = cy;
    m_window = {left, right, (right - left) / cx, bottom, top, (top - bottom) / cy};
    const auto& plan = g_GLSettings.m_plan;
    m_near = plan.sceneSizeMin[0];
    m_far = plan.sceneSizeMax[0];
}

// Bar ranges and positions are counted in pixels at the current zoom, so the page is simply the
// client size and the range grows as the view zooms in.
void c_SideView::UpdateScrollBars() {
    const auto& plan = g_GLSettings.m_plan;
    const int cx = m_cx, cy = m_cy;
    const double left = m_window[0], bottom = m_window[3];
    const double uppX = m_window[2];
    const double uppY = m_window[5];
    // At 0.001 units per pixel or less, the bar is marked as not shown and its numbers are left as
    // they were, which also avoids dividing by a tiny scale.
    m_hScroll.shown = uppX > 0.001;
    if (m_hScroll.shown) {
        m_hScroll.min = SideClampInt(plan.sceneSizeMin[0] / uppX);
        m_hScroll.max = SideClampInt(plan.sceneSizeMax[0] / uppX);
        m_hScroll.page = cx;
        m_hScroll.pos = SideClampInt(left / uppX);
        SetScrollInfo(platform::SB_HORZ,
                      {m_hScroll.min, m_hScroll.max, m_hScroll.page, m_hScroll.pos}, true);
    }
    m_vScroll.shown = uppY > 0.001;
    if (m_vScroll.shown) {
        m_vScroll.min = SideClampInt(plan.sceneSizeMin[1] / uppY);
        m_vScroll.max = SideClampInt(plan.sceneSizeMax[1] / uppY);
        m_vScroll.page = cy;
        // Summed in doubles and clamped: the range may span the whole int.
        m_vScroll.pos =
            SideClampInt(static_cast<double>(m_vScroll.min) +
                         (static_cast<double>(m_vScroll.max) - SideClampInt(bottom / uppY) - cy));
        SetScrollInfo(platform::SB_VERT,
                      {m_vScroll.min, m_vScroll.max, m_vScroll.page, m_vScroll.pos}, true);
    }
}

void c_SideView::FitToWall() {
    // The contour box below is measured in view coordinates, so m_M must already belong to the
    // current wall.
    RebuildViewMatrices();
    c_Wall* wall = CurrentWallObject();
    t_Point min, max;
    if (wall && wall->GetContourBoxIn(m_M, &min, &max)) {
        const double dx = max.x - min.x;
        const double dy = max.y - min.y;
        // Leaves a margin of 0.3 of the extent on each side: a wall 10 wide gets a scene 16 wide
        // that starts 3 before it. Without a contour box, the previous scene window is kept.
        m_sceneW = dx * 1.6;
        m_sceneH = dy * 1.6;
        m_originX = min.x - 0.3 * dx;
        m_originY = min.y - 0.3 * dy;
    }
    SetProjection(m_cx, m_cy);
    Redraw();
}

// Enlarges the scene window by the fraction f in n equal steps, each painted at once so that the
// zoom is seen as an animation. Moving the origin by half the growth holds the centre: 50 wide
// with f = 0.5 ends at 75, with the origin 12.5 further left.
void c_SideView::ZoomOut(double f, int n) {
    const auto& plan = g_GLSettings.m_plan;
    double gx = f * m_sceneW;
    double gy = f * m_sceneH;
    const double maxW = plan.sceneSizeMax[0] - plan.sceneSizeMin[0];
    const double maxH = plan.sceneSizeMax[1] - plan.sceneSizeMin[1];
    // Each axis is limited to the project's extent separately, so near the limit the proportions
    // of the scene window can change.
    if (m_sceneW + gx > maxW) gx = maxW - m_sceneW;
    if (m_sceneH + gy > maxH) gy = maxH - m_sceneH;
    if (n < 1) return;
    for (int i = 0; i < n; ++i) {
        m_sceneW += gx / n;
        m_sceneH += gy / n;
        m_originX -= gx / (2 * n);
        m_originY -= gy / (2 * n);
        SetProjection(m_cx, m_cy);
        Invalidate();
        // Paints now; Invalidate alone would merge the steps into one repaint.
        UpdateWindow();
    }
}

// Counterpart of ZoomOut: f is the fraction taken away, again split over n steps about the centre.
void c_SideView::ZoomIn(double f, int n) {
    double sx = f * m_sceneW;
    double sy = f * m_sceneH;
    // The scene window does not shrink below 1 unit. If it is already smaller, the amount turns
    // negative and the step widens it to 1.
    if (m_sceneW - sx < 1.0) sx = m_sceneW - 1.0;
    if (m_sceneH - sy < 1.0) sy = m_sceneH - 1.0;
    if (n < 1) return;
    for (int i = 0; i < n; ++i) {
        m_sceneW -= sx / n;
        m_sceneH -= sy / n;
        m_originX += sx / (2 * n);
        m_originY += sy / (2 * n);
        SetProjection(m_cx, m_cy);
        Invalidate();
        UpdateWindow();
    }
}

int c_SideView::ZoomSteps() {
    if (g_GLSettings.m_common.modeAnimatedZoom == 0) return 1;
    auto* doc = dynamic_cast<CVELMCmdDoc*>(Doc());
    if (doc == nullptr) return 1;
    uint32_t ms = 0;
    // ZoomIn and ZoomOut do nothing for fewer than one step, hence the lower bound.
    return std::max(1, doc->MeasureRedrawTime(*this, 1, ms));
}

// Reacts just in selection mode or in its own two modes, so an insertion tool or a scaffold mode
// is not interrupted.
void c_SideView::TogglePanMode() {
    if (m_editMode == kSelect)
        m_editMode = kPanArmed;
    else if (m_editMode == kPanArmed || m_editMode == kPanning)
        m_editMode = kSelect;
}

void c_SideView::ToggleZoomMode() {
    if (m_editMode == kSelect)
        m_editMode = kZoomArmed;
    else if (m_editMode == kZoomArmed || m_editMode == kZooming)
        m_editMode = kSelect;
}

void c_SideView::OnHScroll(unsigned code, int position) {
    const auto& plan = g_GLSettings.m_plan;
    // While the arc rotation is active, the line, end and page codes turn the angle instead of
    // scrolling; the thumb codes 4 and 5 still scroll.
    if (m_arcRotationActive && code != 4 && code != 5) {
        switch (code) {
            case 0:
            case 6:
                m_arcAngle -= 5.0f;
                break;
            case 1:
            case 7:
                m_arcAngle += 5.0f;
                break;
            case 2:
                m_arcAngle -= 10.0f;
                break;
            case 3:
                m_arcAngle += 10.0f;
                break;
            default:
                break;
        }
        Redraw();
        return;
    }
    // A line is 4 % of the scene width, and a page is the width less one line, so that a strip of
    // the old picture stays visible.
    const double step = m_sceneW * 0.04;
    switch (code) {
        case 0:
            m_originX -= step;
            break;
        case 1:
            m_originX += step;
            break;
        case 2:
            m_originX -= m_sceneW - step;
            break;
        case 3:
            m_originX += m_sceneW - step;
            break;
        case 4:
        case 5:
            // Inverse of UpdateScrollBars: position times units per pixel is the left edge of the
            // shown window, and half of the surplus width leads from there to the scene origin.
            m_originX = (m_cx * m_window[2] - m_sceneW) * 0.5 + position * m_window[2];
            break;
        case 6:
            m_originX = plan.sceneSizeMin[0];
            break;
        case 7:
            // Deliberately too far: the limit below pulls it back by the scene width.
            m_originX = plan.sceneSizeMax[0];
            break;
        default:
            return;
    }
    m_originX = std::min(std::max(m_originX, static_cast<double>(plan.sceneSizeMin[0])),
                         plan.sceneSizeMax[0] - m_sceneW);
    // The derived window must be current before the repaint; UpdateWindow then paints at once, so
    // that the picture follows a dragged thumb.
    SetProjection(m_cx, m_cy);
    Redraw();
    UpdateWindow();
}

void c_SideView::OnVScroll(unsigned code, int position) {
    const auto& plan = g_GLSettings.m_plan;
    const double step = (m_window[4] - m_window[3]) * 0.04;
    switch (code) {
        case 0:
            // Line up raises the origin because view y grows upward; the signs are therefore
            // opposite to those of OnHScroll.
            m_originY += step;
            break;
        case 1:
            m_originY -= step;
            break;
        case 2:
            m_originY += m_sceneH - step;
            break;
        case 3:
            m_originY -= m_sceneH - step;
            break;
        case 4:
        case 5:
            // Undoes the mirroring of UpdateScrollBars: min + max - client height - position is
            // the bottom edge in pixels, and half of the surplus height leads to the scene origin.
            m_originY = (m_cy * m_window[5] - m_sceneH) * 0.5 +
                        (static_cast<double>(m_vScroll.max) - m_cy - position + m_vScroll.min) *
                            m_window[5];
            break;
        case 6:
            m_originY = plan.sceneSizeMax[1];
            break;
        case 7:
            m_originY = plan.sceneSizeMin[1];
            break;
        default:
            return;
    }
    m_originY = std::min(std::max(m_originY, static_cast<double>(plan.sceneSizeMin[1])),
                         plan.sceneSizeMax[1] - m_sceneH);
    SetProjection(m_cx, m_cy);
    Redraw();
    UpdateWindow();
}

// Picks a spacing that stays readable at the given units per pixel: 0.2 gives 5.0, which is 25
// pixels. The comparisons are strict, so exactly 0.1 falls through to 1.0.
double c_SideView::CalcGridStep(double upp) const {
    if (upp > 1.0) return 50.0;
    if (upp > 0.3) return 10.0;
    if (upp > 0.1) return 5.0;
    if (upp > 0.05) return 1.0;
    if (upp > 0.01) return 0.5;
    return 0.1;
}

// Rounds to the nearest grid line as counted from the facade's zero point. With offset 0.3 and
// spacing 0.5, x = 1.0 becomes floor(1.3 / 0.5 + 0.5) * 0.5 - 0.3 = 1.2, which is 1.5 on the
// facade grid.
void c_SideView::SnapToGrid(double& x, double& y) const {
    double sx = m_gridDefault;
    double sy = m_gridDefault;
    if (m_gridOn) {
        sx = m_gridX;
        sy = m_gridY;
    }
    // A spacing of practically zero switches snapping off for that axis and keeps it out of the
    // division. Floor with 0.5 added treats negative coordinates the same way as positive ones.
    if (sx >= 0.00001) x = std::floor((x + m_facadeOrigin.x) / sx + 0.5) * sx - m_facadeOrigin.x;
    if (sy >= 0.00001) y = std::floor((y + m_facadeOrigin.y) / sy + 0.5) * sy - m_facadeOrigin.y;
}

void c_SideView::ShowCoordinates(int pane, double x, double y) {
    if (pane < 101 || pane > 103) return;
    char text[64];
    std::snprintf(text, sizeof text, "(%0.2f, %0.2f)", x, y);
    // The text is kept even when the main frame or its pane is absent; SideStatusPane then writes
    // nothing.
    m_paneTexts[static_cast<size_t>(pane - 101)] = text;
    SideStatusPane(pane, text);
}

t_Point c_SideView::ToView(platform::Point p) const {
    const int flipped = m_cy - p.y;
    return {m_window[0] + p.x * m_window[2], m_window[3] + flipped * m_window[5], 0.0};
}

// Removes the view translation, turns the rest back into world axes and applies the wall's own
// matrix. The depth is set to 0, so the intermediate world point lies in the plane through the
// world origin parallel to the view plane, not on the wall. Without a wall, that world point
// itself is returned.
t_Point c_SideView::ToFacade(platform::Point p) const {
    const t_Point v = ToView(p);
    const t_Point eye{v.x - m_M[12], v.y - m_M[13], 0.0};
    const t_Point world = eye.Transform(m_Rinv);
    const c_Wall* wall = CurrentWallObject();
    return wall ? world.Transform(wall->m_worldToFacade) : world;
}

// Reverses ToView, rounding to the nearest pixel instead of truncating, which would shift points
// by up to a pixel.
platform::Point c_SideView::WorldToWindow(const t_Point& world) const {
    const t_Point v = world.Transform(m_M);
    const double x = (v.x - m_window[0]) / m_window[2];
    const double y = (v.y - m_window[3]) / m_window[5];
    return {static_cast<int>(std::lround(x)), m_cy - static_cast<int>(std::lround(y))};
}

void c_SideView::EditGridSettings(platform::Point screen) {
    CVELMDoc* doc = Doc();
    // Offers the view's own spacing where one is set and the default otherwise, axis by axis.
    const double sx = m_gridX != 0.0 ? m_gridX : m_gridDefault;
    const double sy = m_gridY != 0.0 ? m_gridY : m_gridDefault;
    c_GridDialog dlg(sx, sy, this);
    dlg.m_posX = screen.x;
    dlg.m_posY = screen.y;
    dlg.m_fixedGrid = m_gridOn ? 1 : 0;
    if (dlg.DoModal() == platform::IDOK) {
        if (dlg.m_fixedGrid == 1) {
            m_gridX = dlg.m_spacingX;
            m_gridY = dlg.m_spacingY;
            m_gridOn = true;
            // The facade editors' defaults of the project.
            if (doc && dlg.m_projectDefault != 0) {
                // OnInitialUpdate reads these values, so they take effect in views opened later;
                // other views already open are not touched here.
                doc->m_bEditorSwitchC2 = true;
                doc->m_EditorValueC3 = dlg.m_spacingX;
                doc->m_EditorValueC4 = dlg.m_spacingY;
            }
        } else {
            // The spacings are kept, so the dialog offers them again next time.
            m_gridOn = false;
            if (doc && dlg.m_projectDefault != 0) doc->m_bEditorSwitchC2 = false;
        }
    }
    Redraw();
}

void c_SideView::Redraw(bool erase) {
    Invalidate(erase);
}

// ----------------------------------------------------------------- events

bool c_SideView::PreCreateWindow(platform::CreateStruct& cs) {
    cs.style |= kEditorViewStyle;
    return c_OglViewBase::PreCreateWindow(cs);
}

int c_SideView::OnCreate(const platform::CreateStruct& cs) {
    const int result = c_OglViewBase::OnCreate(cs);
    // Called for its side effect: it links the frame and this view before either is first used.
    Frame();
    return result;
}

void c_SideView::OnDestroy() {
    // m_counted pairs this decrement with the increment in OnInitialUpdate; a view that was never
    // initialised, or is destroyed twice, does not disturb the document's count.
    if (m_counted) {
        if (CVELMDoc* doc = Doc()) --doc->m_nFacadeEditors;
        m_counted = false;
    }
    c_OglViewBase::OnDestroy();
}

void c_SideView::OnSize(unsigned type, int cx, int cy) {
    c_OglViewBase::OnSize(type, cx, cy);
    if (cx < 1 || cy < 1) return;
    // SetProjection loads the GL matrix only with a current context, so it is made current for the
    // call and released only if that succeeded.
    const bool made = m_hRC && MakeCurrent();
    SetProjection(cx, cy);
    if (made) ReleaseGLContext();
}

void c_SideView::OnInitialUpdate() {
    c_OglViewBase::OnInitialUpdate();
    m_showStripes = c_OglViewBase::m_showStripes;
    m_showWallPhotos = c_OglViewBase::m_showWallPhotos;
    m_showWalls3D = c_OglViewBase::m_showWalls3D;
    m_showWallsFacade = c_OglViewBase::m_showWallsFacade;
    c_SideFrm* frame = Frame();
    // A wall already chosen in the frame takes precedence over the view's initial -1.
    if (frame && frame->m_wall > 0) m_currentWall = frame->m_wall;
    // No size message may have arrived yet, and fitting needs the client size.
    if (m_cx == 0) {
        const platform::Rect r = GetClientRect();
        m_cx = r.Width();
        m_cy = r.Height();
    }
    FitToWall();
    // The flag also protects the grid: a repeated initial update neither counts the view again nor
    // overwrites a spacing chosen since.
    if (CVELMDoc* doc = Doc(); doc && !m_counted) {
        ++doc->m_nFacadeEditors;
        m_counted = true;
        // The project's grid defaults of the facade editors.
        m_gridOn = doc->m_bEditorSwitchC2;
        m_gridX = doc->m_EditorValueC3;
        m_gridY = doc->m_EditorValueC4;
    }
}

void c_SideView::OnActivateView(bool activate, platform::View* activated,
                                platform::View* deactivated) {
    CVELMDoc* doc = Doc();
    if (m_currentWall <= 0) m_pickedWall = nullptr;
    if (activate && m_currentWall > 0 && doc) {
        m_pickedWall = doc->GetWall(m_currentWall);
        // The wall was deleted while another view was active, so its number and the selection on
        // it are void.
        if (!m_pickedWall) {
            m_currentWall = 0;
            m_selWall = m_selLine = m_selVertex = 0;
        } else {
            for (platform::View* view : doc->GetViews()) {
                if (IProjectView* pv = AsProjectView(view);
                    pv && pv->ProjectKind() == ProjectViewKind::Plan) {
                    pv->SetCurrentWall(m_currentWall);
                    view->Invalidate();
                }
            }
        }
    }
    // The coordinates belong to the last pointer position in a view, so the panes are emptied on
    // activation and deactivation alike.
    for (int pane : {103, 102, 101}) {
        m_paneTexts[static_cast<size_t>(pane - 101)].clear();
        SideStatusPane(pane, "");
    }
    c_OglViewBase::OnActivateView(activate, activated, deactivated);
}

// Takes over the selection held by the document. The document must exist, which OnUpdate has
// checked before calling; if the selected wall is gone, all three numbers are cleared together.
void c_SideView::UpdateSelectionFromDocument() {
    CVELMDoc* doc = Doc();
    m_selWall = doc->GetCurrentStripe();
    m_selLine = doc->m_FacadeSelection[0];
    m_selVertex = doc->m_FacadeSelection[1];
    m_pickedWall = doc->GetWall(m_selWall);
    if (!m_pickedWall) m_selWall = m_selLine = m_selVertex = 0;
    Redraw();
}

void c_SideView::OnUpdate(platform::View* /*sender*/, long hint, void* object) {
    CVELMDoc* doc = Doc();
    if (!doc) return;
    if (hint == 20) {
        // The ladder selection is shared through the document, so it is taken only if a single
        // side view is in use or the document's current stripe is the one shown here.
        if (g_GLSettings.m_common.modeSingleSideView || doc->GetCurrentStripe() == m_currentWall)
            m_selLadder = std::max(0, doc->m_FacadeSelection[2]);
        m_pickedWall = m_currentWall > 0 ? doc->GetWall(m_currentWall) : nullptr;
        if (!m_pickedWall) {
            // RebuildViewMatrices below finds no wall for this number, sets it to 0 and informs
            // the frame.
            m_currentWall = -1;
            m_selLadder = 0;
        }
        m_showStripes = doc->m_bShowStripes;
        m_showWallPhotos = doc->m_bShowWallPhotos;
        m_showWallsFacade = doc->m_bShowFacadeWalls;
        m_selWall = m_selLine = m_selVertex = 0;
        m_sideScaffoldOff = false;
        m_sideStripeShown = false;
    } else if (hint == 12 && m_notifyDepth == 0 &&
               (object == nullptr || object == static_cast<void*>(m_frame))) {
        UpdateSelectionFromDocument();
        return;
    } else if (hint == 12 && m_notifyDepth > 0) {
        // While m_notifyDepth is above zero, the selection in this view is left as it is instead
        // of being read back from the document.
        return;
    }
    // Reached for hint 20 and the other hints, where the wall's geometry may have changed; the
    // zoom and position are kept.
    RebuildViewMatrices();
    SetProjection(m_cx, m_cy);
    Redraw();
}

bool c_SideView::OnMouseWheel(unsigned /*flags*/, int delta, platform::Point /*p*/) {
    // One event zooms by 5 % however large delta is, and about the centre of the view rather than
    // the pointer.
    if (delta > 0) ZoomIn(0.05, 1);
    if (delta < 0) ZoomOut(0.05, 1);
    return true;
}

void c_SideView::OnKeyDown(unsigned key, unsigned repeat, unsigned flags) {
    switch (key) {
        case platform::VK_END:
            OnVScroll(1, 0);
            break;
        case platform::VK_HOME:
            OnVScroll(0, 0);
            break;
        case platform::VK_LEFT:
            // Going through OnHScroll means that the arrow keys also turn the angle while the arc
            // rotation is active.
            OnHScroll(0, 0);
            break;
        case platform::VK_RIGHT:
            OnHScroll(1, 0);
            break;
        case platform::VK_UP:
            ZoomIn(0.05, 1);
            break;
        case platform::VK_DOWN:
            ZoomOut(0.05, 1);
            break;
        case platform::VK_DELETE:
            if (IsDeleteEnabled() && !ProjectShowsScaffold()) DeleteSelected();
            break;
        default:
            if (m_editMode == kManual && key >= 'A' && key <= 'Z' &&
                platform::Application::Current() &&
                platform::Application::Current()->Backend().IsKeyDown(platform::VK_SHIFT)) {
                // Letter keys arrive as upper-case codes. Shift alone passes the letter on as it
                // is, Shift with Ctrl passes it in lower case: C gives 'C' or 'c', two different
                // kinds for the bar.
                const bool ctrl =
                    platform::Application::Current()->Backend().IsKeyDown(platform::VK_CONTROL);
                if (c_SideFrm* frame = Frame(); frame && frame->Extensions())
                    frame->Extensions()->ApplyKindByLetter(
                        static_cast<char>(ctrl ? key - 'A' + 'a' : key));
            }
            break;
    }
    c_OglViewBase::OnKeyDown(key, repeat, flags);
}

// --------------------------------------------------------------- commands

void c_SideView::MapCommands() {
    // The two factors nearly cancel: 1 - 0.333 = 0.667, and 0.667 * 1.5 is about 1.0005, so
    // zooming in and out again restores almost the same size.
    MapCommand(kCmdZoomIn, [this] { ZoomIn(0.333, ZoomSteps()); });
    MapCommand(kCmdZoomOut, [this] { ZoomOut(0.5, ZoomSteps()); });
    MapCommand(kCmdPan, [this] { TogglePanMode(); });
    MapUpdateUI(kCmdPan, [this](platform::CmdUI& ui) {
        ui.Enable();
        // During the drag itself the check mark is left untouched, so it keeps the state it had
        // when the mode was armed.
        if (m_editMode != kPanning) ui.SetCheck(m_editMode == kPanArmed);
    });
    MapCommand(kCmdFreeZoom, [this] { ToggleZoomMode(); });
    MapUpdateUI(kCmdFreeZoom, [this](platform::CmdUI& ui) {
        ui.Enable();
        if (m_editMode != kZooming) ui.SetCheck(m_editMode == kZoomArmed);
    });
    MapCommand(kCmdPrevWall, [this] { StepWall(-1); });
    MapCommand(kCmdNextWall, [this] { StepWall(1); });
    const auto twoWalls = [this](platform::CmdUI& ui) {
        const CVELMDoc* doc = Doc();
        ui.Enable(doc && doc->m_Walls.GetCount() >= 2);
    };
    MapUpdateUI(kCmdPrevWall, twoWalls);
    MapUpdateUI(kCmdNextWall, twoWalls);
    MapCommand(kCmdStripes, [this] {
        m_showStripes = !m_showStripes;
        // A ladder selected in the stripes must not stay selected when they are switched on or
        // off.
        m_selLadder = 0;
        m_ladderPick = false;
        Redraw();
    });
    MapUpdateUI(kCmdStripes, [this](platform::CmdUI& ui) { ui.SetCheck(m_showStripes); });
    MapCommand(kCmdWalls, [this] {
        m_showWallsFacade = !m_showWallsFacade;
        Redraw();
    });
    MapUpdateUI(kCmdWalls, [this](platform::CmdUI& ui) { ui.SetCheck(m_showWallsFacade); });
    // Wall photos are not shown in this view: the command only sounds the
    // warning twice.
    MapCommand(kCmdWallPhotos, [] {
        platform::MessageBeep();
        platform::MessageBeep();
    });
    MapUpdateUI(kCmdWallPhotos, [this](platform::CmdUI& ui) { ui.SetCheck(m_showWallPhotos); });
    MapCommand(kCmdDelete, [this] { DeleteSelected(); });
    MapUpdateUI(kCmdDelete, [this](platform::CmdUI& ui) { ui.Enable(IsDeleteEnabled()); });

    // Makes a tool command a toggle: choosing the active tool returns to selection, and a tool is
    // entered only from the modes listed in `from`. In other modes the command does nothing. The
    // lambda is local, so the handlers capture a copy of it.
    const auto tool = [this](int mode, std::initializer_list<int> from) {
        if (m_editMode == mode) {
            m_editMode = kSelect;
        } else if (std::find(from.begin(), from.end(), m_editMode) != from.end()) {
            m_editMode = mode;
        }
    };
    MapCommand(kCmdInsertPoint, [this, tool] { tool(kInsertPoint, {kSelect, kInsertEdge}); });
    MapCommand(kCmdInsertEdge, [this, tool] { tool(kInsertEdge, {kSelect, kInsertPoint}); });
    MapCommand(kCmdInsertRelease, [this, tool] { tool(kInsertRelease, {kSelect}); });
    MapCommand(kCmdInsertLadder, [this, tool] { tool(kInsertLadder, {kSelect}); });
    for (const auto& [id, mode] : {std::pair{kCmdInsertPoint, kInsertPoint},
                                   {kCmdInsertEdge, kInsertEdge},
                                   {kCmdInsertRelease, kInsertRelease}}) {
        // A plain copy for the capture below, since lambdas can capture structured bindings only
        // from C++20 on.
        const int m = mode;
        MapUpdateUI(id, [this, m](platform::CmdUI& ui) {
            ui.Enable(InsertToolEnabled());
            ui.SetCheck(m_editMode == m);
        });
    }
    MapUpdateUI(kCmdInsertLadder, [this](platform::CmdUI& ui) {
        ui.Enable(m_showStripes || m_sideStripeShown);
        ui.SetCheck(m_editMode == kInsertLadder);
    });

    MapCommand(kCmdSections, [this] { ToggleSectionsMode(); });
    MapUpdateUI(kCmdSections, [this](platform::CmdUI& ui) {
        const bool enabled = ScaffoldModesEnabled();
        // The update handler doubles as a guard: if the scaffold modes become unavailable while
        // this one is active, it is switched off here, without a command from the user.
        if (!enabled && (m_editMode == kSections || m_editMode == kSectionsBand))
            ToggleSectionsMode();
        ui.Enable(enabled);
        ui.SetCheck(m_editMode == kSections || m_editMode == kSectionsBand);
    });
    MapCommand(kCmdManual, [this] { ToggleManualMode(); });
    MapUpdateUI(kCmdManual, [this](platform::CmdUI& ui) {
        const bool enabled = ScaffoldModesEnabled();
        if (!enabled && (m_editMode == kManual || m_editMode == kManualBand)) ToggleManualMode();
        ui.Enable(enabled);
        ui.SetCheck(m_editMode == kManual || m_editMode == kManualBand);
    });
    MapCommand(kCmdSideScaffold, [this] { ToggleSideScaffold(); });
    MapUpdateUI(kCmdSideScaffold, [this](platform::CmdUI& ui) {
        const bool shows = ProjectShowsScaffold();
        // Once the project no longer shows a scaffold, the override is meaningless; it is taken
        // back here and in the coordinate form so that both agree.
        if (!shows && m_sideScaffoldOff) {
            if (c_SideFrm* frame = Frame(); frame && frame->Coord())
                frame->Coord()->SetSideScaffoldOff(false);
            m_sideScaffoldOff = false;
            m_sideStripeShown = false;
        }
        ui.Enable(shows);
        ui.SetCheck(shows && !m_sideScaffoldOff);
    });
    MapCommand(kCmdSideStripe, [this] { ToggleSideStripe(); });
    MapUpdateUI(kCmdSideStripe, [this](platform::CmdUI& ui) {
        // The stripe is offered only in place of a hidden scaffold, so the scaffold has to be
        // switched off first.
        ui.Enable(m_sideScaffoldOff);
        ui.SetCheck(m_sideStripeShown);
    });
}

// Contour tools need a current wall whose contour is not covered: no stripes, no side stripe, and
// a project scaffold only if it is switched off in this view.
bool c_SideView::InsertToolEnabled() const {
    return m_currentWall >= 1 && !m_showStripes && !m_sideStripeShown &&
           (!ProjectShowsScaffold() || m_sideScaffoldOff);
}
