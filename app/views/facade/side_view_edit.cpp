// Geometry editing of the facade view: picking, selection, the insert
// tools, dragging lines, vertices, the stripe and ladder accesses, deleting
// points and ladder accesses, and the pan and zoom drags.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/model/circular_wall.h"
#include "app/model/gl_settings.h"
#include "app/model/scaffold/stripe_settings.h"
#include "app/model/stripes/stripe.h"
#include "app/model/wall.h"
#include "app/views/facade/extensions_bar.h"
#include "app/views/facade/side_frame.h"
#include "app/views/facade/side_view.h"
#include "platform/ui/application.h"

namespace {

// The world vector of a view-coordinate difference.
t_Point SideViewToWorld(const Matrix4d& inv, double dx, double dy) {
    // Only the direction columns of the inverse are used, without its translation, so this suits
    // differences and not positions. The shift has no part along the line of sight, which keeps a
    // moved point at its depth.
    return t_Point{inv[0], inv[1], inv[2]} * dx + t_Point{inv[4], inv[5], inv[6]} * dy;
}

// The base corners of a wall: the bottom-left point (before the top-left
// corner in the outer contour) and the bottom-right corner.
int SideBaseStart(const c_Wall& wall) {
    return wall.PrevPointInContour(wall.m_topLeftIndex);
}
// Gives -1 when the wall has no such corner, so callers can test for a negative index.
int SideBaseEnd(const c_Wall& wall) {
    return wall.m_bottomRightIndex == c_Wall::kNoIndex ? -1 : wall.m_bottomRightIndex;
}

}  // namespace

// ---------------------------------------------------------------- picking

bool c_SideView::PickAt(int x, int y, bool currentWallOnly, bool snap) {
    // The steps of GL selection have a fixed order: the buffer is set before select mode is
    // entered, the name stack is filled after it, and the records can be read only once the mode
    // is back to GL_RENDER.
    CVELMDoc* doc = Doc();
    if (!doc || !MakeCurrent()) return false;
    std::vector<GLuint> buffer(512);
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    // The one entry that DrawForPicking replaces with wall numbers.
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    GLint viewport[4] = {0, 0, m_cx, m_cy};
    // Limits drawing to 5 by 5 pixels about the click. The pick matrix has to come before the
    // ortho and view matrices, and GL counts y from the bottom, hence m_cy - y.
    gluPickMatrix(x, m_cy - y, 5.0, 5.0, viewport);
    glOrtho(m_window[0], m_window[1], m_window[3], m_window[4], m_near, m_far);
    glMultMatrixd(m_M.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    DrawForPicking(currentWallOnly);
    int hits = glRenderMode(GL_RENDER);
    if (hits < 0) hits = 0;  // the buffer overflowed: as many as it holds are lost
    // Choose one record: the nearest; an equal or farther one of the same
    // wall with more names wins.
    const GLuint* chosen = nullptr;
    const GLuint* p = buffer.data();
    const GLuint* end = buffer.data() + buffer.size();
    // Records vary in length: the number of names, the nearest and farthest depth, then the names.
    // The loop therefore steps by 3 + names and stops at a record that would run past the buffer.
    for (int h = 0; h < hits && p + 3 <= end; ++h) {
        const GLuint names = p[0];
        if (p + 3 + names > end) break;
        // A face carries just its wall number, while a contour line of that wall has more names.
        // The second condition lets the line win over the face it lies on, even at equal or
        // greater depth.
        if (!chosen || p[1] < chosen[1] ||
            (names > 0 && chosen[0] > 0 && p[3] == chosen[3] && names > chosen[0]))
            chosen = p;
        p += 3 + names;
    }
    // Replaces the narrow pick projection with the normal one before the context is given up.
    LoadProjection();
    ReleaseGLContext();
    int wallNo = 0, kind = -1, k = 0, vertex = 0;
    // The names start at index 3, in the order set by DrawForPicking. Those the record does not
    // have keep their start values, so a hit on a bare face gives kind -1 and no line.
    if (chosen && chosen[0] >= 1) {
        wallNo = static_cast<int>(chosen[3]);
        if (chosen[0] >= 2) kind = static_cast<int>(chosen[4]);
        if (chosen[0] >= 3) k = static_cast<int>(chosen[5]);
        if (chosen[0] >= 4 && kind == 0) vertex = static_cast<int>(chosen[6]);
    }
    // A miss, or a hit on another wall when only the current one counts, clears the whole
    // selection.
    if (!chosen || (currentWallOnly && wallNo != m_currentWall)) {
        m_pickedWall = nullptr;
        Select(0, 0, 0, 12);
        return false;
    }
    m_pickedWall = doc->GetWall(wallNo);
    if (!m_pickedWall) {
        Select(0, 0, 0, 12);
        return false;
    }
    m_pointer = {x, m_cy - y};
    m_press = {x, y};
    // Only a hit on a line of the current wall that names no vertex is refined to one of its ends.
    // k counts from 1, so its start point has index k - 1.
    if (snap && wallNo == m_currentWall && kind == 0 && k > 0 && vertex == 0) {
        const c_Wall& wall = *m_pickedWall;
        const int i1 = k - 1;
        const int i2 = wall.NextPointInContour(i1);
        if (i2 >= 0) {
            // The view matrix without its shift. The click is brought into the same system by
            // subtracting m_M[12] and m_M[13], so both can be compared.
            Matrix4d rot = m_M;
            rot[12] = rot[13] = rot[14] = 0.0;
            const t_Point p1 = wall.m_worldPoints[i1].Transform(rot);
            const t_Point p2 = wall.m_worldPoints[i2].Transform(rot);
            const t_Point v = ToView({x, y});
            const t_Point c{v.x - m_M[12], v.y - m_M[13], 0.0};
            const double d2 = (p2.x - p1.x) * (p2.x - p1.x) + (p2.y - p1.y) * (p2.y - p1.y);
            double threshold = std::pow(10 * m_window[2], 2) + std::pow(10 * m_window[5], 2);
            if (d2 / 9 <= threshold) threshold = d2 / 9;
            const double D1 = (c.x - p1.x) * (c.x - p1.x) + (c.y - p1.y) * (c.y - p1.y);
            const double D2 = (c.x - p2.x) * (c.x - p2.x) + (c.y - p2.y) * (c.y - p2.y);
            const bool first = D1 < D2 || D1 < threshold;
            vertex = (first ? i1 : i2) + 1;
            const t_Point at = first ? p1 : p2;
            const t_Point other = first ? p2 : p1;
            const double length = std::sqrt(d2);
            t_Point cursor = at;
            // Puts the cursor three pixels from the vertex towards the other end, so it rests on
            // the chosen line and not on the corner shared with the next one. An edge of nine
            // pixels or less has no room for this, and the cursor goes to the vertex itself.
            if (length / 3 > 3 * m_window[2] && length > 0)
                cursor = at + (other - at) * (3 * m_window[2] / length);
            // The cursor moves onto the line near the vertex.
            const double wx = (cursor.x + m_M[12] - m_window[0]) / m_window[2];
            // Back from view units to pixels: the inverse of the scale and origin in m_window. The
            // result counts from the bottom and is flipped for the client point.
            const double wy = (cursor.y + m_M[13] - m_window[3]) / m_window[5];
            const platform::Point client{static_cast<int>(std::lround(wx)),
                                         m_cy - static_cast<int>(std::lround(wy))};
            if (platform::Application* app = platform::Application::Current())
                app->Backend().SetCursorPos(ClientToScreen(client));
            m_pointer = {client.x, m_cy - client.y};
            m_press = client;
        }
    }
    if (kind == 1) {
        m_ladderPick = true;
        // Set before Select, because Select with hint 15 copies m_selLadder to the document. 0
        // stands for the stripe itself, and numbers from 1 for its ladder accesses.
        m_selLadder = k;
        Select(wallNo, 0, 0, 15);
    } else {
        m_ladderPick = false;
        Select(wallNo, kind == 0 ? k : 0, kind == 0 ? vertex : 0, 12);
        m_selLadder = 0;
    }
    return true;
}

// The common way to change the selection: it sets the view's members, copies them to the
// document's m_FacadeSelection (line, vertex, ladder) and notifies the other views. Line and
// vertex count from 1, with 0 for none. Hint 15 selects on the stripe, and other hints select wall
// geometry; the two exclude each other.
void c_SideView::Select(int wall, int line, int vertex, long hint) {
    CVELMDoc* doc = Doc();
    if (!doc) return;
    if (hint < 0) hint = 12;
    // Stays above zero while the other views are being notified, and is taken back once they have
    // been.
    ++m_notifyDepth;
    m_selWall = wall;
    doc->SetCurrentStripe(wall);
    if (hint == 15) {
        m_selLine = m_selVertex = 0;
        doc->m_FacadeSelection[0] = doc->m_FacadeSelection[1] = 0;
        doc->m_FacadeSelection[2] = m_selLadder;
        // A single ladder access is announced with 17, the stripe as a whole with 15.
        if (m_selLadder != 0) hint = 17;
    } else {
        m_selLadder = 0;
        // -1 tells "no stripe selected" apart from 0, which means the stripe without a particular
        // ladder access.
        doc->m_FacadeSelection[2] = -1;
        m_selLine = line;
        m_selVertex = vertex;
        doc->m_FacadeSelection[0] = line;
        doc->m_FacadeSelection[1] = vertex;
    }
    doc->UpdateAllViews(this, hint, Frame());
    --m_notifyDepth;
}

// ------------------------------------------------------------ press, move

void c_SideView::OnLButtonDown(unsigned flags, platform::Point p) {
    // m_pointer counts y from the bottom of the window, m_press from the top. The drag code has to
    // convert one of them before it takes a difference.
    m_pointer = {p.x, m_cy - p.y};
    switch (m_editMode) {
        case kPanArmed:
            // Panning works out each position from the origin at the press, so the saved values
            // must not change until the drag ends.
            m_savedOriginX = m_originX;
            m_savedOriginY = m_originY;
            m_press = p;
            m_editMode = kPanning;
            m_lButtonDown = true;
            SetCapture();
            return;
        case kZoomArmed:
            m_savedOriginX = m_originX;
            m_savedOriginY = m_originY;
            m_press = p;
            m_editMode = kZooming;
            m_lButtonDown = true;
            return;
        case kSections:
        case kManual:
            ScaffoldPress(false, flags, p);
            return;
        default:
            break;
    }
    // Depends on the order of the modes: select and the insert tools come up to kInsertLadder, and
    // those after it do not react to a press here.
    if (m_editMode > kInsertLadder) return;
    SetCapture();
    // The button counts as held only if the press hit the current wall, so a press beside it
    // starts no drag. Snapping to a vertex is limited to select mode: the point and edge tools
    // need a line without a vertex, which InsertAtPick checks.
    m_lButtonDown = PickAt(p.x, p.y, true, m_editMode == kSelect);
    m_press = p;
    // While the scaffold is shown a press still selects, but neither a drag nor an insertion can
    // follow.
    if (ProjectShowsScaffold() && !m_sideScaffoldOff) m_lButtonDown = false;
    if (m_lButtonDown && m_editMode >= kInsertPoint && m_editMode <= kInsertLadder) InsertAtPick();
    Invalidate();
}

// Carries out the armed insert tool at the place of the press. Each tool needs its own kind of
// hit: a line for a point or edge, the bare face for a release, the stripe for a ladder access.
// With any other hit the view just falls back to select mode.
void c_SideView::InsertAtPick() {
    CVELMDoc* doc = Doc();
    c_Wall* wall = CurrentWallObject();
    if (!doc || !wall) {
        m_editMode = kSelect;
        return;
    }
    const t_Point pressView = ToView(m_press);
    if ((m_editMode == kInsertPoint || m_editMode == kInsertEdge) && m_selLine > 0 &&
        m_selVertex == 0 && !m_ladderPick) {
        const int k = m_selLine;
        const t_Point p1 = wall->m_worldPoints[k - 1];
        const t_Point v1 = p1.Transform(m_M);
        // The new point lies under the cursor in the view and at the depth of the line's start
        // point p1.
        const t_Point n = p1 + SideViewToWorld(m_Minv, pressView.x - v1.x, pressView.y - v1.y);
        const int contour = wall->GetContourOfPoint(k - 1);
        int inserted = k;  // index of N
        if (wall->InsertPoint(n, 1, k - 1, contour)) {
            if (m_editMode == kInsertEdge) {
                const t_Point upper = n + t_Point{m_Minv[4], m_Minv[5], m_Minv[6]};
                if (wall->InsertPoint(upper, 1, k - 1, contour)) inserted = k + 1;
            }
            // The placement is worked out again from the changed points before the document passes
            // the change on to the other views.
            wall->CalcPlacementFromNormal();
            doc->ModelChanged(this, wall, kHintWallsOnly | 0);
            Select(m_currentWall, inserted + 1, inserted + 1, 12);
            // Undo is saved last, once the points, the placement and the selection have their new
            // values.
            doc->SaveUndoState(GetTranslatedString(324, "Insert point"));
        }
        m_editMode = kSelect;
    } else if (m_editMode == kInsertRelease && m_selLine == 0 && !m_ladderPick) {
        const t_Point p0 = wall->m_worldPoints[0].Transform(m_M);
        // Both corners start at the press, relative to the wall's first point, so the band is
        // empty until the mouse moves. The view stays in band mode and FinishRelease makes the
        // contour on release.
        m_band = {pressView.x - p0.x, pressView.y - p0.y, pressView.x - p0.x, pressView.y - p0.y};
        m_editMode = kReleaseBand;
    } else if (m_editMode == kInsertLadder && m_ladderPick && m_selLadder == 0) {
        TStripeSettings* settings = CurrentSettings();
        if (settings) {
            // From the view to the facade's horizontal coordinate in metres; the access stores
            // whole millimetres, so 2.5 becomes 2500.
            const double gx = pressView.x - m_M[12] + m_facadeOrigin.x;
            settings->Staircases.Add(
                std::make_unique<TStaircase>(TStaircase{static_cast<int32_t>(gx * 1000.0)}));
            // The new access is the last in the list, so the list's size is its number counted
            // from 1.
            m_selLadder = settings->Staircases.GetSize();
            doc->SetModifiedFlag(true);
            Redraw();
            Select(m_currentWall, 0, 0, 15);
            doc->SaveUndoState(GetTranslatedString(323, "Insert ladder access"));
        }
        m_editMode = kSelect;
    } else {
        m_editMode = kSelect;
    }
}

// The first switch deals with pan, zoom and scaffold modes and returns. Selecting, inserting and
// dragging go on to the second switch, after the coordinates are shown, a lost release is noticed
// and a drag is started if one is due.
void c_SideView::OnMouseMove(unsigned flags, platform::Point p) {
    m_pointer = {p.x, m_cy - p.y};
    const double uppX = m_window[2];
    const double uppY = m_window[5];
    switch (m_editMode) {
        case kPanArmed:
        case kPanning:
            SetCursor(kCursorPan);
            if (m_editMode == kPanning && m_lButtonDown) {
                const auto& plan = g_GLSettings.m_plan;
                // The drag is measured from the press, and the scene follows the cursor: 50 pixels
                // to the right at 0.02 units per pixel lower the origin by 1. The sign for y
                // differs because window y grows downwards.
                m_originX = m_savedOriginX - (p.x - m_press.x) * uppX;
                m_originY = m_savedOriginY + (p.y - m_press.y) * uppY;
                // The upper limit is raised to at least the lower one, since std::clamp requires
                // that order. With limits -100 and 100 and a visible width of 250, the upper bound
                // would be -150; it becomes -100 and the origin stays there.
                m_originX = std::clamp(m_originX, static_cast<double>(plan.sceneSizeMin[0]),
                                       std::max(static_cast<double>(plan.sceneSizeMin[0]),
                                                plan.sceneSizeMax[0] - m_sceneW));
                m_originY = std::clamp(m_originY, static_cast<double>(plan.sceneSizeMin[1]),
                                       std::max(static_cast<double>(plan.sceneSizeMin[1]),
                                                plan.sceneSizeMax[1] - m_sceneH));
                SetProjection(m_cx, m_cy);
                Redraw();
            } else if (m_editMode == kPanning && m_rButtonDown) {
                // The vertical movement sets the zoom: 20 pixels upwards pass 0.1 to ZoomIn. The
                // press then moves along with the cursor, so each event counts only its own
                // distance.
                const int d = m_press.y - p.y;
                if (d > 0) ZoomIn(d / 200.0, 1);
                if (d < 0) ZoomOut(-d / 200.0, 1);
                m_press = p;
            }
            return;
        case kZoomArmed:
        case kZooming:
            SetCursor(kCursorZoom);
            if (m_editMode == kZooming && m_lButtonDown) {
                const int d = m_press.y - p.y;
                if (d > 0) ZoomIn(d / 200.0, 1);
                if (d < 0) ZoomOut(-d / 200.0, 1);
                m_press = p;
            }
            return;
        case kSections:
        case kManual:
            SetCursor(kCursorScaffold);
            return;
        case kSectionsBand:
        case kManualBand: {
            // The moving corner is stored in view coordinates without subtracting a wall point, as
            // DrawRubberBand expects for the scaffold bands.
            const t_Point v = ToView(p);
            m_band[2] = v.x;
            m_band[3] = v.y;
            Redraw();
            return;
        }
        default:
            break;
    }
    if (m_editMode == kSelect) SetCursor(platform::IDC_ARROW);
    {
        t_Point f = ToFacade(p);
        // Shift rounds only the coordinates on display; the drags below take the unrounded pointer
        // position.
        if (flags & platform::MK_SHIFT) SnapToGrid(f.x, f.y);
        ShowCoordinates(101, f.x, f.y);
    }
    // The button came up without this view being told. The drag is ended as if the release had
    // arrived, so it does not stick to the cursor.
    if (m_lButtonDown && !(flags & platform::MK_LBUTTON)) {
        OnLButtonUp(flags, p);
        return;
    }
    // A drag needs a picked line, vertex or stripe on a wall that is still the selected one in the
    // document.
    if (m_editMode == kSelect && m_selWall > 0 && m_pickedWall &&
        m_pickedWall == Doc()->GetWall(m_selWall) && (m_ladderPick || m_selLine > 0) &&
        m_lButtonDown && (flags & platform::MK_LBUTTON) && m_dragAllowed) {
        const int dx = p.x - m_press.x;
        const int dy = p.y - m_press.y;
        // The mouse must move more than 3 pixels, so a shaky click moves nothing: (2, 2) gives 8
        // and is ignored, (3, 1) gives 10 and starts the drag. StartDrag changes the mode, so the
        // switch below already handles this same event.
        if (dx * dx + dy * dy > 9) StartDrag(p);
    }
    switch (m_editMode) {
        case kInsertPoint:
            SetCursor(kCursorInsertPoint);
            return;
        case kInsertEdge:
            SetCursor(kCursorInsertEdge);
            return;
        case kInsertRelease:
            SetCursor(kCursorRelease);
            return;
        case kInsertLadder:
            SetCursor(platform::IDC_UPARROW);
            return;
        case kReleaseBand: {
            c_Wall* wall = CurrentWallObject();
            // The band makes sense only as long as the bare face of a wall stays picked; otherwise
            // the insertion is given up.
            if (!m_pickedWall || m_selLine > 0 || !wall) {
                m_editMode = kSelect;
                return;
            }
            const t_Point v = ToView(p);
            const t_Point p0 = wall->m_worldPoints[0].Transform(m_M);
            m_band[2] = v.x - p0.x;
            m_band[3] = v.y - p0.y;
            SetCursor(kCursorRelease);
            Redraw();
            return;
        }
        case kDragLine:
            DragLine(flags);
            return;
        case kDragVertex:
            DragVertex(flags);
            return;
        case kDragStripe:
        case kDragLadder: {
            CVELMDoc* doc = Doc();
            TStripeSettings* settings = CurrentSettings();
            // The distance since the press is added to the value saved by StartDrag, not to the
            // current one, so rounding to millimetres does not add up over many events.
            const double ddx = (p.x - m_press.x) * uppX;
            const double ddy = (m_press.y - p.y) * uppY;
            ShowCoordinates(102, ddx, ddy);
            if (!doc || !settings) return;
            if (m_editMode == kDragStripe) {
                // Moving up reduces the eaves distance: from 500, a drag of 0.25 m upwards gives
                // 250.
                const int32_t value =
                    m_savedEaves - static_cast<int32_t>(std::floor(ddy * 1000 + 0.5));
                doc->SetStripeHeight(m_selWall, value);
                Redraw();
                doc->UpdateAllViews(this, 16, Frame());
            } else if (TStaircase* s = settings->Staircases.GetAt(m_selLadder - 1)) {
                // Moving right increases the offset: 40 pixels at 0.01 units per pixel add 400 mm.
                // The undo step is saved only on release.
                s->Wall_Offset = m_savedLadder + static_cast<int32_t>(std::floor(ddx * 1000 + 0.5));
                doc->SetModifiedFlag(true);
                Redraw();
                doc->UpdateAllViews(this, 18, Frame());
            }
            return;
        }
        default:
            return;
    }
}

// Chooses the drag mode from what is picked and keeps the starting values, from which each later
// event works out the new position. The caller has made sure that m_pickedWall is set.
void c_SideView::StartDrag(platform::Point /*p*/) {
    c_Wall* wall = m_pickedWall;
    TStripeSettings* settings = CurrentSettings();
    if (m_ladderPick) {
        if (!settings) return;
        m_band[0] = m_press.x;
        m_band[1] = m_press.y;
        if (m_selLadder == 0) {
            m_editMode = kDragStripe;
            m_savedEaves = settings->Eaves_Distance;
        } else if (const TStaircase* s = settings->Staircases.GetAt(m_selLadder - 1)) {
            m_editMode = kDragLadder;
            m_savedLadder = s->Wall_Offset;
        }
        return;
    }
    // Keeps the base length and radius of a circular wall, so AdjustCircularWall can scale the
    // radius from the original ratio during the whole drag.
    const auto saveCircle = [&] {
        if (const auto* circ = dynamic_cast<const c_CircWall*>(wall)) {
            const int end = SideBaseEnd(*wall);
            m_savedBaseLength = end >= 0 ? wall->m_facadePoints[end].x : 0.0;
            m_savedRadius = circ->m_radius;
        }
    };
    if (m_selVertex == 0) {
        m_editMode = kDragLine;
        // A line moves together with the point that ends it; DragLine does nothing if there is
        // none.
        m_partner = wall->NextPointInContour(m_selLine - 1);
        m_savedFirst = wall->m_worldPoints[m_selLine - 1];
        m_savedSecond = m_partner >= 0 ? wall->m_worldPoints[m_partner] : m_savedFirst;
        saveCircle();
    } else {
        m_editMode = kDragVertex;
        const int v = m_selVertex - 1;
        m_savedFirst = wall->m_worldPoints[v];
        m_partner = v == m_selLine - 1 ? wall->NextPointInContour(v) : wall->PrevPointInContour(v);
        m_partnerSameX = m_partnerSameY = false;
        if (m_partner >= 0) {
            const t_Point fv = wall->m_facadePoints[v];
            const t_Point fp = wall->m_facadePoints[m_partner];
            // The partner moves along only if the edge is vertical or horizontal in the facade, so
            // that the edge keeps its direction. With a slanted edge the partner is dropped and
            // the vertex moves alone.
            if (std::fabs(fp.x - fv.x) < 0.0001)
                m_partnerSameX = true;
            else if (std::fabs(fp.y - fv.y) < 0.0001)
                m_partnerSameY = true;
            else
                m_partner = -1;
        }
        if (m_partner >= 0) m_savedSecond = wall->m_worldPoints[m_partner];
        Matrix4d rot = m_M;
        rot[12] = rot[13] = rot[14] = 0.0;
        // The vertex's starting position in the view without the matrix shift. DragVertex
        // subtracts it from the cursor position in the same system to get the movement.
        const t_Point a = m_savedFirst.Transform(rot);
        m_band[0] = a.x;
        m_band[1] = a.y;
        saveCircle();
    }
}

// Moves the selected line parallel to itself. Both ends are worked out from their saved positions,
// so a refused step does no harm and the next event starts from the same basis.
void c_SideView::DragLine(unsigned flags) {
    c_Wall* wall = m_pickedWall;
    if (!wall || wall != CurrentWallObject() || m_selLine <= 0 || m_partner < 0) return;
    double dx = (m_pointer.x - m_press.x) * m_window[2];
    // m_press.y counts from the top and is turned round first, so that upwards is positive.
    double dy = (m_pointer.y - (m_cy - m_press.y)) * m_window[5];
    ShowCoordinates(102, dx, dy);
    // Without Ctrl the line moves along one axis only, that of the larger movement; if both are
    // equal it moves vertically. With Ctrl it moves freely.
    if (!(flags & platform::MK_CONTROL)) {
        if (std::fabs(dx) <= std::fabs(dy))
            dx = 0;
        else
            dy = 0;
    }
    const t_Point shift = SideViewToWorld(m_Minv, dx, dy);
    t_Point w1 = m_savedFirst + shift;
    t_Point w2 = m_savedSecond + shift;
    t_Point f1 = w1.Transform(wall->m_worldToFacade);
    t_Point f2 = w2.Transform(wall->m_worldToFacade);
    const int i = m_selLine - 1;
    // The edge is checked as a whole before either end is written. If the check fails, no SetPoint
    // is made and the line stays where the last accepted step put it.
    if (wall->ValidateEdgeMove(i, &w1, &f1.x, m_partner, &w2, &f2.x)) {
        wall->SetPoint(f1, 0, i);
        wall->SetPoint(f2, 0, m_partner);
        const int start = SideBaseStart(*wall), end = SideBaseEnd(*wall);
        // If the move touches a base corner, the base of a circular wall may have a new length,
        // and its radius and centre have to follow.
        AdjustCircularWall(i == start || i == end || m_partner == start || m_partner == end,
                           i == end || m_partner == end);
        Select(m_selWall, m_selLine, m_selVertex, 14);
    }
    Redraw();
}

// Moves the selected vertex with the cursor, optionally in fixed angles, and pulls it to the
// coordinates of its neighbours. If StartDrag found a partner, that point follows so that their
// edge stays vertical or horizontal.
void c_SideView::DragVertex(unsigned flags) {
    c_Wall* wall = m_pickedWall;
    if (!wall || wall != CurrentWallObject() || m_selVertex <= 0) return;
    const int v = m_selVertex - 1;
    const t_Point pv = ToView({m_pointer.x, m_cy - m_pointer.y});
    const t_Point eye{pv.x - m_M[12], pv.y - m_M[13], 0.0};
    t_Point V = m_savedFirst + SideViewToWorld(m_Minv, eye.x - m_band[0], eye.y - m_band[1]);
    // The other end of the selected line, from which length and angle are measured.
    const int ref = v == m_selLine - 1 ? wall->NextPointInContour(v) : m_selLine - 1;
    if (ref < 0) return;
    const t_Point refWorld = wall->m_worldPoints[ref];
    // The shift is taken out because rel is a difference between two points, not a position.
    Matrix4d rot = m_M;
    rot[12] = rot[13] = rot[14] = 0.0;
    const t_Point rel = (V - refWorld).Transform(rot);
    const double L = std::hypot(rel.x, rel.y);
    double angle = L > 0 ? std::atan2(rel.y, rel.x) * 180.0 / M_PI : 0.0;
    // Ctrl rounds the angle to steps of 5 degrees and keeps the length: 47 degrees gives
    // floor(9.9) = 9, so 45. Below 0.001 the direction means too little to be rounded.
    if (L > 0.001 && (flags & platform::MK_CONTROL)) {
        angle = std::floor(angle / 5 + 0.5) * 5;
        const double a = angle * M_PI / 180.0;
        V = refWorld + SideViewToWorld(m_Minv, L * std::cos(a), L * std::sin(a));
    }
    t_Point F = V.Transform(wall->m_worldToFacade);
    bool snapped = false;
    const auto snapTo = [&](int k) {
        // The partner is left out because it moves along; snapping to it would tie the vertex to a
        // point that follows it.
        if (k < 0 || k == m_partner) return;
        const t_Point n = wall->m_facadePoints[k];
        // Each coordinate snaps by itself, within 3 pixels in the facade plane and 0.1 units in
        // depth, so the vertex can line up with one neighbour in x and another in y.
        if (std::fabs(F.x - n.x) < 3 * m_window[2]) F.x = n.x, snapped = true;
        if (std::fabs(F.y - n.y) < 3 * m_window[5]) F.y = n.y, snapped = true;
        if (std::fabs(F.z - n.z) < 0.1) F.z = n.z, snapped = true;
    };
    snapTo(ref);
    snapTo(wall->PrevPointInContour(v));
    // Snapping changes only the facade position; the world position is made to agree again before
    // the checks get both.
    if (snapped) V = F.Transform(wall->m_facadeToWorld);
    // atan2 gives values down to -180; they are shown in the range from 0, so -30 appears as 330.
    ShowCoordinates(103, L, angle < 0 ? angle + 360 : angle);
    ShowCoordinates(102, eye.x - m_band[0], eye.y - m_band[1]);
    bool written = false;
    bool partnerWritten = false;
    if (m_partner < 0 || (!m_partnerSameX && !m_partnerSameY)) {
        if (wall->ValidatePointMove(v, &V, &F.x)) {
            wall->SetPoint(F, 0, v);
            written = true;
        }
    } else {
        // The partner takes over only the coordinate it shares with the vertex. On a vertical
        // edge, a vertex going from x = 4.0 to 4.3 moves the partner by 0.3 in x and leaves its y
        // alone.
        const t_Point savedF = m_savedFirst.Transform(wall->m_worldToFacade);
        t_Point pf = m_savedSecond.Transform(wall->m_worldToFacade);
        if (m_partnerSameX) pf.x += F.x - savedF.x;
        if (m_partnerSameY) pf.y += F.y - savedF.y;
        t_Point pw = pf.Transform(wall->m_facadeToWorld);
        if (wall->ValidateEdgeMove(v, &V, &F.x, m_partner, &pw, &pf.x)) {
            wall->SetPoint(F, 0, v);
            wall->SetPoint(pf, 0, m_partner);
            written = partnerWritten = true;
        }
    }
    if (written) {
        const int start = SideBaseStart(*wall), end = SideBaseEnd(*wall);
        // The partner counts for the base only if it was really written along with the vertex.
        const bool base =
            v == start || v == end || (partnerWritten && (m_partner == start || m_partner == end));
        AdjustCircularWall(base, v == end || (partnerWritten && m_partner == end));
        Select(m_selWall, m_selLine, m_selVertex, 14);
    }
    Redraw();
}

// Fits a circular wall's radius and centre to a changed base. The other walls are left alone, as
// are circular ones that lack a base corner.
void c_SideView::AdjustCircularWall(bool baseWritten, bool endWritten) {
    auto* circ = dynamic_cast<c_CircWall*>(m_pickedWall);
    if (!circ) return;
    const int start = SideBaseStart(*circ), end = SideBaseEnd(*circ);
    if (start < 0 || end < 0) return;
    const double length = std::fabs(circ->m_facadePoints[end].x - circ->m_facadePoints[start].x);
    double radius = circ->m_radius;
    // The radius grows with the base, so the arc keeps its angle: with 10 and radius 5 saved, a
    // length of 12 gives radius 6, and length / radius stays 2. The saved length must be above
    // zero as it is the divisor.
    if (baseWritten && m_savedBaseLength > 0.0001 && length != m_savedBaseLength)
        radius = m_savedRadius * length / m_savedBaseLength;
    double angle;
    t_Point plan;
    const bool negative = circ->m_rise < 0;
    // The end angle needs a division by the radius, so a radius near zero uses the start angle, as
    // does a move that did not touch the base end.
    if (radius <= 0.0001 || !endWritten) {
        angle = circ->m_startAngle;
        plan = negative ? circ->m_planEnd : circ->m_planStart;
    } else {
        angle = circ->m_startAngle - length / radius;
        plan = negative ? circ->m_planStart : circ->m_planEnd;
    }
    circ->m_radius = radius;
    // The centre is placed so that the chosen plan point lies on the circle at this angle. The
    // sign of m_rise decides which plan point belongs to the start and which to the end.
    circ->m_centreX = plan.x - std::cos(angle) * radius;
    circ->m_centreY = plan.y - std::sin(angle) * radius;
}

// ---------------------------------------------------------------- release

void c_SideView::OnLButtonUp(unsigned flags, platform::Point p) {
    m_pointer = {p.x, m_cy - p.y};
    // Cleared before the mode is handled, so no later mouse move takes the drag as still going on.
    m_lButtonDown = false;
    ReleaseCapture();
    CVELMDoc* doc = Doc();
    switch (m_editMode) {
        case kInsertRelease:
        case kReleaseBand:
            FinishRelease();
            // The mode is reset after FinishRelease, which does its work only while kReleaseBand
            // is set. A release with no band just ends the tool.
            m_editMode = kSelect;
            return;
        case kDragLine:
        case kDragVertex:
            // FinishGeometryDrag sets the mode back itself, because it still needs the old one for
            // the log.
            FinishGeometryDrag();
            return;
        case kDragStripe:
            if (doc) {
                // The moves have already written the value; what remains is one undo step for the
                // whole drag, with the distance given in metres.
                if (const TStripeSettings* s = CurrentSettings())
                    doc->SaveUndoState(GetTranslatedString(327, "Move eaves distance = %.2f",
                                                           s->Eaves_Distance / 1000.0));
            }
            m_editMode = kSelect;
            return;
        case kDragLadder:
            if (doc) {
                const TStripeSettings* s = CurrentSettings();
                if (const TStaircase* st = s ? s->Staircases.GetAt(m_selLadder - 1) : nullptr)
                    doc->SaveUndoState(
                        GetTranslatedString(326, "Move ladder = %.2f", st->Wall_Offset / 1000.0));
            }
            m_editMode = kSelect;
            return;
        case kPanning:
            // The tool stays armed after a drag, so the next press can pan again.
            m_editMode = kPanArmed;
            return;
        case kZooming:
            m_editMode = kZoomArmed;
            return;
        case kSections:
        case kSectionsBand:
        case kManual:
        case kManualBand:
            ScaffoldRelease(false, p);
            return;
        default:
            (void)flags;
            return;
    }
}

// Turns the band into a new four-point contour of the current wall, an opening in its face.
void c_SideView::FinishRelease() {
    CVELMDoc* doc = Doc();
    c_Wall* wall = CurrentWallObject();
    if (!doc || !wall || !m_pickedWall || m_editMode != kReleaseBand) return;
    auto& [x1, y1, x2, y2] = m_band;
    // A side shorter than 0.01 is set to 1, so a plain click without dragging makes an opening of
    // 1 by 1. The names are references, so m_band itself changes too.
    if (std::fabs(x2 - x1) < 0.01) x2 = x1 + 1.0;
    if (std::fabs(y2 - y1) < 0.01) y2 = y1 + 1.0;
    const t_Point p0 = wall->m_worldPoints[0];
    const auto corner = [&](double x, double y) { return p0 + SideViewToWorld(m_Minv, x, y); };
    // The count before the append is the index of the new contour; taken afterwards it would be
    // one too high.
    const int contour = static_cast<int>(wall->ContourCount());
    wall->m_contours.Append(ContourData{0, 0, 0, 0.0});
    const t_Point corners[4] = {corner(x1, y1), corner(x2, y1), corner(x2, y2), corner(x1, y2)};
    for (const t_Point& c : corners) wall->AppendPoint(c, 1, contour);
    wall->CalcPlacementFromNormal();
    doc->ModelChanged(this, wall, kHintWallsOnly | 0);
    // The index is looked up by position after ModelChanged instead of being worked out from the
    // order of appending. The corner found is the one opposite the press.
    const int index = wall->FindPoint(corners[2], 1);
    Select(m_currentWall, index + 1, index + 1, 12);
    doc->SaveUndoState(GetTranslatedString(325, "Insert contour"));
    Redraw();
}

// Completes a line or vertex drag: derived wall data, the log, the stripe's height, notification,
// selection and one undo step for the whole movement.
void c_SideView::FinishGeometryDrag() {
    CVELMDoc* doc = Doc();
    c_Wall* wall = m_pickedWall;
    const int mode = m_editMode;
    m_editMode = kSelect;
    if (!doc || !wall || wall != CurrentWallObject() || m_selLine <= 0) return;
    const int v = m_selVertex > 0 ? m_selVertex - 1 : m_selLine - 1;
    // Both positions are copied before the wall is recalculated, because they are used further
    // down to find the points again by place and not by their old indices.
    const t_Point lineFirst = wall->m_worldPoints[m_selLine - 1];
    const t_Point vertexAt = wall->m_worldPoints[v];
    wall->Recalc();
    wall->CalcPlacementFromNormal();
    // Reset only now, since AdjustCircularWall reads the sign of m_rise during the drag.
    if (auto* circ = dynamic_cast<c_CircWall*>(wall)) circ->m_rise = 0.0;
    char line[256];
    std::snprintf(line, sizeof line,
                  "  OnLBtnUp: _movingVtx %d [%d/%d/%d]  m_p1 (%.3f, %.3f, %.3f)  end (%.3f, %.3f, "
                  "%.3f)",
                  mode, m_selLine, m_selVertex, m_partner, m_savedFirst.x, m_savedFirst.y,
                  m_savedFirst.z, vertexAt.x, vertexAt.y, vertexAt.z);
    g_Log.WriteLine(line);
    // When the base start is moved as a vertex, the stripe's Y_Abs follows its change in height:
    // 0.25 m up adds 250 mm.
    if (m_selVertex > 0 && v == SideBaseStart(*wall)) {
        if (TStripeSettings* s = CurrentSettings())
            s->Y_Abs +=
                static_cast<int32_t>(std::floor((vertexAt.z - m_savedFirst.z) * 1000 + 0.5));
    }
    doc->ModelChanged(this, wall, kHintWallsOnly | 0);
    // FindPoint gives an index from 0 and the selection counts from 1. After a line drag the
    // vertex stays 0.
    const int newLine = wall->FindPoint(lineFirst, 1) + 1;
    const int newVertex = m_selVertex > 0 ? wall->FindPoint(vertexAt, 1) + 1 : 0;
    Select(m_currentWall, newLine, newVertex, 12);
    doc->SaveUndoState(GetTranslatedString(328, "Move point"));
    m_paneTexts[1].clear();
    m_paneTexts[2].clear();
    Redraw();
}

void c_SideView::OnLButtonDblClk(unsigned flags, platform::Point p) {
    if (m_editMode == kSelect) {
        CVELMDoc* doc = Doc();
        // Here any wall may be hit, not only the current one, and the cursor does not snap to a
        // vertex.
        if (doc && PickAt(p.x, p.y, false, false) && m_pickedWall &&
            m_pickedWall->m_number != m_currentWall) {
            const int wall = m_pickedWall->m_number;
            // An editor that shows the wall comes to the front (in single
            // mode every editor is asked to close); only when none showed
            // it does this editor take the wall.
            const bool shown = g_DocumentServices.openFacadeEditor &&
                               g_DocumentServices.openFacadeEditor(*doc, wall, true, true);
            if (!shown && !g_GLSettings.m_common.modeSingleSideView) SetWall(wall);
        }
    } else if (m_editMode == kManual) {
        if (c_SideFrm* frame = Frame(); frame && frame->Extensions())
            frame->Extensions()->ApplyExtension(frame->Extensions()->CurrentExtension());
    }
    (void)flags;
    Invalidate();
}

// ----------------------------------------------------------------- delete

bool c_SideView::IsDeleteEnabled() const {
    // Nothing can be deleted while a tool or a drag is active.
    if (m_editMode != kSelect || !Doc()) return false;
    if (!m_showStripes && !m_sideStripeShown) {
        if (ProjectShowsScaffold() && !m_sideScaffoldOff) return m_ladderPick && m_selLadder > 0;
        return m_pickedWall && m_selLine > 0;
    }
    return m_selLadder > 0;
}

// Deletes a wall point while the stripes are hidden, or a ladder access while they are shown.
void c_SideView::DeleteSelected() {
    CVELMDoc* doc = Doc();
    if (m_editMode != kSelect || !doc) return;
    if (!m_showStripes && !m_sideStripeShown && m_pickedWall && m_selLine > 0) {
        c_Wall* wall = m_pickedWall;
        // With only a line selected, its start point is the one deleted.
        const int i = (m_selVertex > 0 ? m_selVertex : m_selLine) - 1;
        const int start = SideBaseStart(*wall), end = SideBaseEnd(*wall);
        const int next = wall->NextPointInContour(i);
        // The two base corners must stay, because the base of the wall is worked out from them. A
        // point directly before one of them is kept too.
        if (i == start || i == end || next == start || next == end) return;
        int partner = -1;
        // In an opening, the neighbour at the same x goes as well, so a vertical edge is removed
        // as a pair. Points of the outer contour are deleted singly.
        if (i >= wall->OuterCount()) {
            const int prev = wall->PrevPointInContour(i);
            const double x = wall->m_facadePoints[i].x;
            if (prev >= 0 && std::fabs(wall->m_facadePoints[prev].x - x) <= 0.001)
                partner = prev;
            else if (next >= 0 && std::fabs(wall->m_facadePoints[next].x - x) <= 0.001)
                partner = next;
        }
        // Compared after the deletion: if the count has dropped, the partner went with its contour
        // and must not be deleted again. Otherwise its index falls by one if it came after i, so
        // with i = 9 a partner at 10 is now at 9.
        const int contours = static_cast<int>(wall->ContourCount());
        if (wall->DeletePoint(i) >= c_Wall::kDeleteNoContour) return;
        // An opening that fell below three points went away whole.
        if (partner >= 0 && static_cast<int>(wall->ContourCount()) == contours)
            wall->DeletePoint(partner > i ? partner - 1 : partner);
        // The selection is cleared before the change is announced, as the old numbers may now mean
        // other points.
        Select(m_currentWall, 0, 0, 12);
        wall->CalcPlacementFromNormal();
        doc->ModelChanged(this, wall, kHintWallsOnly | 0);
        doc->SaveUndoState(GetTranslatedString(329, "Delete point"));
    } else if ((m_showStripes || (m_sideStripeShown && m_ladderPick)) && m_selLadder > 0) {
        // The selection counts from 1 and the list from 0. Undo, notification and the modified
        // flag follow only if an access was really removed.
        if (TStripeSettings* s = CurrentSettings(); s && s->Staircases.RemoveAt(m_selLadder - 1)) {
            m_selLadder = 0;
            // 0 and not -1: the ladder access is gone, but the stripe itself stays selected.
            doc->m_FacadeSelection[2] = 0;
            doc->UpdateAllViews(this, 15, nullptr);
            doc->SetModifiedFlag(true);
            doc->SaveUndoState(GetTranslatedString(330, "Delete ladder"));
        }
    }
    Invalidate();
}
