// The plan view's mode machine: mouse and key events, selection, the hand
// and free-zoom tools, the creation of new walls and the reactions to the
// update hints of the other views.
#include <algorithm>
#include <cmath>

#include "app/doc/document/document.h"
#include "app/model/stripes/stripe_hooks.h"
#include "app/views/plan/top_frame.h"
#include "app/views/plan/top_view.h"
#include "platform/ui/application.h"

using platform::Point;

namespace {
// Scroll codes, as the scroll bar sends them.
constexpr int kPlanScrollLineUp = 0;
// The two codes also serve OnHScroll, where 0 scrolls to the left and 1 to the right.
constexpr int kPlanScrollLineDown = 1;
}  // namespace

// Null when the view has no document or one of another type, which is why callers test the result.
CVELMDoc* c_TopView::GetDoc() const {
    return dynamic_cast<CVELMDoc*>(GetDocument());
}

// Walls may not be changed while a scaffold exists. Without a document the answer is false, so
// callers must test the document themselves.
bool c_TopView::WallsLocked() const {
    const CVELMDoc* doc = GetDoc();
    return doc != nullptr && doc->m_bScaffoldExists;
}

void c_TopView::Notify(long hintNumber, void* object) {
    if (CVELMDoc* doc = GetDoc()) doc->UpdateAllViews(this, hintNumber, object);
}

// Only marks the view for painting, without erasing the background, so several calls during one
// event are harmless.
void c_TopView::Redraw() {
    Invalidate(false);
}

void c_TopView::SetModeCursor() {
    switch (m_mode) {
        case kModeHand:
        case kModePanning:
            SetCursor(kCursorHand);
            break;
        case kModeFreeZoom:
        case kModeZooming:
            SetCursor(kCursorZoom);
            break;
        case kModeWallFirstPoint:
        case kModeWallRubberBand:
            SetCursor(platform::IDC_CROSS);
            break;
        default:
            SetCursor(platform::IDC_ARROW);
            break;
    }
}

// Does nothing if the wall is already current or a notice from this view is still on its way.
// OnUpdate answers kCurrentWall by calling this method again, and these two tests end the echo
// between views.
void c_TopView::SetCurrentWall(int wall, bool notify) {
    if (m_notifyGuard != 0 || wall == m_currentWall) return;
    m_currentWall = wall;
    CVELMDoc* doc = GetDoc();
    if (!notify || doc == nullptr) return;
    // Stored before the notice, because OnUpdate reads the new wall from GetCurrentStripe().
    doc->SetCurrentStripe(wall);
    ++m_notifyGuard;
    Notify(hint::kCurrentWall, GetParentFrame());
    --m_notifyGuard;
}

// Switches only between idle and the hand tool. During other modes, such as drawing a wall, the
// call leaves the mode as it is.
void c_TopView::TogglePanMode() {
    if (m_mode == kModeIdle)
        m_mode = kModeHand;
    else if (m_mode == kModeHand || m_mode == kModePanning)
        m_mode = kModeIdle;
    SetModeCursor();
}

void c_TopView::ToggleZoomMode() {
    if (m_mode == kModeIdle)
        m_mode = kModeFreeZoom;
    else if (m_mode == kModeFreeZoom || m_mode == kModeZooming)
        m_mode = kModeIdle;
    SetModeCursor();
}

// kind is 0 for a flat and 1 for a circular wall, as in m_newWallKind. While a wall is being drawn
// its own button stays enabled and checked, so that it can end the tool; the other one is
// disabled.
void c_TopView::UpdateWallToolButton(platform::CmdUI& ui, int kind) const {
    ui.Enable(!WallsLocked());
    if (WallsLocked()) return;
    if (m_mode == kModeIdle) {
        ui.SetCheck(0);
    } else if (m_mode == kModeWallFirstPoint || m_mode == kModeWallRubberBand) {
        if (kind == m_newWallKind)
            ui.SetCheck(1);
        else
            ui.Enable(false);
    } else {
        ui.Enable(false);
    }
}

void c_TopView::UpdatePanButton(platform::CmdUI& ui) const {
    // During the drag itself the button keeps the state it had.
    if (m_mode == kModePanning) return;
    if (m_mode == kModeWallRubberBand) ui.Enable(false);
    ui.SetCheck(m_mode == kModeHand ? 1 : 0);
}

void c_TopView::UpdateZoomButton(platform::CmdUI& ui) const {
    if (m_mode == kModeZooming) return;
    if (m_mode == kModeWallRubberBand) ui.Enable(false);
    ui.SetCheck(m_mode == kModeFreeZoom ? 1 : 0);
}

// ------------------------------------------------------------ mouse

void c_TopView::OnLButtonDown(unsigned flags, Point p) {
    // Capture brings the moves and the release to this view even when the pointer leaves it.
    SetCapture();
    CVELMDoc* doc = GetDoc();
    const Point up = Upward(p);
    // Left and right together stand in for the middle button. Clearing both flags leaves m_mDrag
    // as the one drag OnMouseMove can start.
    if (m_mode == kModeIdle && (flags & platform::MK_RBUTTON)) {
        MiddlePress(flags, p);
        m_lDrag = m_rDrag = false;
        Redraw();
        return;
    }
    switch (m_mode) {
        case kModeHand:
            // The origin at the press is kept, and panning is computed from it and the whole way
            // since then.
            m_panStart = {m_x0, m_y0};
            m_mode = kModePanning;
            m_lDrag = true;
            m_downPoint = m_curPoint = up;
            SetCursor(kCursorHand);
            break;
        case kModeFreeZoom:
            m_panStart = {m_x0, m_y0};
            m_mode = kModeZooming;
            m_lDrag = true;
            m_downPoint = m_curPoint = up;
            SetCursor(kCursorZoom);
            break;
        case kModeWallFirstPoint:
            // While the start is being entered by keyboard, a click does not set it.
            if (doc != nullptr && !doc->m_bNewWallKeyboard) {
                StartNewWall(flags, &p);
                m_mode = kModeWallRubberBand;
            }
            break;
        case kModeWallRubberBand:
            if (doc != nullptr) {
                doc->m_bNewWallKeyboard = false;
                // The tool is over after this click, so the mode turns idle before the wall is
                // made and the views are told. A right click in the same mode goes on with a
                // further wall instead.
                m_mode = kModeIdle;
                FinishNewWall();
                ClearPane(kPaneOffset);
                Notify(hint::kToolEnded);
            }
            break;
        default: {
            if (doc == nullptr) break;
            // Walls are tried before stripes. A locked wall can still be selected, but m_lDrag
            // stays false and it cannot be moved.
            if (PickWall(p.x, p.y)) {
                if (!WallsLocked()) m_lDrag = true;
            } else if (m_mode == kModeIdle) {
                m_lDrag = true;
                // On a stripe end the drag is only prepared; OnMouseMove switches to
                // kModeStripeEnd once the pointer has moved far enough. Other parts of the stripe
                // are just picked.
                if (PickStripe(p.x, p.y)) {
                    if (m_pickPart == 1 || m_pickPart == 2) {
                        if (c_Wall* wall = doc->GetWall(m_pickedStripe))
                            BeginStripeDrag(*wall, m_pickPart == 1 ? 1 : 0);
                    }
                } else {
                    // Nothing was hit, so a selection rectangle starts. It needs no minimum
                    // distance.
                    m_mode = kModeSelectRect;
                }
            }
            m_downPoint = m_curPoint = up;
            const t_Point model = UpwardToModel(up);
            m_rubberStart = m_rubberEnd = {model.x, model.y};
            break;
        }
    }
    Redraw();
}

void c_TopView::OnLButtonUp(unsigned flags, Point p) {
    platform::Window::ReleaseCapture();
    m_lDrag = false;
    // A length drag made with left and right together ends when either is let go, unless the real
    // middle button is down.
    if (m_mDrag && !(flags & platform::MK_MBUTTON)) OnMButtonUp(flags, p);
    switch (m_mode) {
        case kModePanning:
            // The tool stays armed after the drag; TogglePanMode ends it.
            m_mode = kModeHand;
            break;
        case kModeZooming:
            m_mode = kModeFreeZoom;
            break;
        case kModeSelectRect:
            m_mode = kModeIdle;
            Redraw();
            break;
        case kModeMoveWall:
        case kModeStripeEnd:
            FinishLeftDrag();
            break;
        default:
            break;
    }
}

void c_TopView::OnRButtonDown(unsigned flags, Point p) {
    SetCapture();
    CVELMDoc* doc = GetDoc();
    const Point up = Upward(p);
    // The counterpart of the test in OnLButtonDown, for the case that the left button went down
    // first.
    if (m_mode == kModeIdle && (flags & platform::MK_LBUTTON)) {
        MiddlePress(flags, p);
        m_lDrag = m_rDrag = false;
        Redraw();
        return;
    }
    switch (m_mode) {
        case kModeHand:
            m_panStart = {m_x0, m_y0};
            m_mode = kModePanning;
            // The hand tool's right drag shares kModePanning with the left one. The flag m_rDrag
            // tells OnMouseMove to zoom, hence the zoom cursor.
            m_rDrag = true;
            m_downPoint = m_curPoint = up;
            SetCursor(kCursorZoom);
            break;
        case kModeWallFirstPoint:
            if (doc != nullptr && !doc->m_bNewWallKeyboard) {
                StartNewWall(flags, &p);
                m_mode = kModeWallRubberBand;
            }
            break;
        case kModeWallRubberBand:
            if (doc != nullptr) {
                doc->m_bNewWallKeyboard = false;
                // Finishes this wall and starts the next at its end: with a null point
                // StartNewWall takes over the old end edge. m_downPoint moves along so that the
                // offset shown counts from the new start.
                FinishNewWall();
                m_downPoint = m_curPoint;
                StartNewWall(flags, nullptr);
            }
            break;
        default: {
            if (doc == nullptr) break;
            // A stripe under the pointer goes before the wall. The wall's drag is prepared only if
            // no stripe was hit.
            if (!StripeEndPress(p, false) && PickWall(p.x, p.y)) ArmRightDrag(ClientToModel(p));
            m_downPoint = m_curPoint = up;
            break;
        }
    }
    Redraw();
}

void c_TopView::OnRButtonUp(unsigned flags, Point p) {
    platform::Window::ReleaseCapture();
    m_rDrag = false;
    if (m_mDrag && !(flags & platform::MK_MBUTTON)) OnMButtonUp(flags, p);
    switch (m_mode) {
        case kModePanning:
            m_mode = kModeHand;
            break;
        case kModeTurnWall:
        case kModeRadius:
            FinishRightDrag();
            break;
        default:
            break;
    }
}

void c_TopView::OnMButtonDown(unsigned flags, Point p) {
    SetCapture();
    MiddlePress(flags, p);
    Redraw();
}

void c_TopView::OnMButtonUp(unsigned /*flags*/, Point /*p*/) {
    platform::Window::ReleaseCapture();
    FinishMiddleDrag();
}

// Serves the middle button and the two-button press alike. Acts only in idle mode, so a tool or
// drag in progress is not disturbed.
void c_TopView::MiddlePress(unsigned /*flags*/, Point p) {
    if (m_mode != kModeIdle || GetDoc() == nullptr) return;
    m_downPoint = m_curPoint = Upward(p);
    if (StripeEndPress(p, true)) return;
    if (PickWall(p.x, p.y)) ArmMiddleDrag(ClientToModel(p));
}

// Works in a fixed order: first it ends drags whose button is no longer down, then turns a
// prepared drag into its mode, then lets the mode handle the move. Otherwise a drag released
// elsewhere would go on with the button up.
void c_TopView::OnMouseMove(unsigned flags, Point p) {
    m_curPoint = Upward(p);
    const t_Point model = UpwardToModel(m_curPoint);
    SetPanePoint(kPaneCursor, model.x, model.y);

    // Releases that happened outside the view.
    if (m_lDrag && !(flags & platform::MK_LBUTTON)) OnLButtonUp(flags, p);
    if (m_rDrag && !(flags & platform::MK_RBUTTON)) OnRButtonUp(flags, p);
    // The left button counts here as well, because a length drag may be held by left and right
    // together.
    if (m_mDrag && !(flags & (platform::MK_LBUTTON | platform::MK_MBUTTON))) OnMButtonUp(flags, p);

    const int dx = m_curPoint.x - m_downPoint.x;
    const int dy = m_curPoint.y - m_downPoint.y;
    // A drag starts when the pointer is more than 3 pixels from the press: (3, 0) gives 9 and is
    // still a click, (3, 1) gives 10 and starts it.
    if (m_currentWall >= 1 && m_mode == kModeIdle && (m_lDrag || m_rDrag || m_mDrag) &&
        dx * dx + dy * dy > 9) {
        m_dragMatrix = Matrix4d();
        const CVELMDoc* doc = GetDoc();
        // With a stripe picked, only a left drag on one of its ends does something. The walls stay
        // put.
        if (m_pickedStripe != 0) {
            m_mode = m_lDrag && (m_pickPart == 1 || m_pickPart == 2) ? kModeStripeEnd : kModeIdle;
        } else if (m_lDrag) {
            // While m_bMoveKeyboard is set, the mouse does not move the wall and the mode stays
            // idle.
            if (doc == nullptr || !doc->m_bMoveKeyboard) m_mode = kModeMoveWall;
        } else if (m_mDrag) {
            m_mode = kModeWallLength;
        } else if (m_rDrag) {
            // ArmRightDrag stores a negative value for bending. Once read, the sign is dropped.
            if (m_reference < 0.0) {
                m_reference = -m_reference;
                m_mode = kModeRadius;
            } else {
                m_mode = kModeTurnWall;
            }
        }
    }

    switch (m_mode) {
        case kModeIdle:
        case kModeHand:
        case kModeFreeZoom:
            SetModeCursor();
            return;
        case kModePanning:
            if (m_lDrag) {
                // Origin at the press minus the whole way in model units, so the model follows the
                // pointer. The clamping comes before SetProjection, which then works with the
                // limited origin.
                m_x0 = m_panStart[0] - (m_curPoint.x - m_downPoint.x) * m_uppX;
                m_y0 = m_panStart[1] - (m_curPoint.y - m_downPoint.y) * m_uppY;
                ClampWindowX();
                ClampWindowY();
                SetProjection(m_cx, m_cy);
                Redraw();
            }
            // A right drag with the hand tool goes on into the zoom code below; a left drag is
            // done here.
            if (!m_rDrag) return;
            [[fallthrough]];
        case kModeZooming:
            // The mode is tested too, because a right drag with the hand tool arrives here without
            // m_lDrag.
            if (m_mode == kModeZooming && !m_lDrag) return;
            // 200 pixels of vertical way make a zoom value of 1.0, so 20 pixels make 0.1.
            if (m_curPoint.y <= m_downPoint.y)
                ZoomOut((m_downPoint.y - m_curPoint.y) / 200.0, 1);
            else
                ZoomIn((m_curPoint.y - m_downPoint.y) / 200.0, 1);
            // Each move zooms by its own step only. With the old press point the way already
            // covered would count again.
            m_downPoint = m_curPoint;
            return;
        case kModeSelectRect:
            m_rubberEnd = {model.x, model.y};
            Redraw();
            SetPanePoint(kPaneOffset, m_rubberStart[0] - m_rubberEnd[0],
                         m_rubberStart[1] - m_rubberEnd[1]);
            return;
        case kModeWallFirstPoint:
        case kModeWallRubberBand:
            TrackNewWall(flags, p);
            return;
        default:
            TrackDrag(flags, model);
            return;
    }
}

bool c_TopView::OnMouseWheel(unsigned /*flags*/, int delta, Point /*p*/) {
    // Only the direction of the wheel counts, not how far it turned: each event zooms by 0.05.
    if (delta > 0) ZoomIn(0.05, 1);
    if (delta < 0) ZoomOut(0.05, 1);
    return true;
}

void c_TopView::OnKeyDown(unsigned key, unsigned /*repeat*/, unsigned /*flags*/) {
    switch (key) {
        case platform::VK_HOME:
            OnVScroll(kPlanScrollLineUp, 0);
            break;
        case platform::VK_END:
            OnVScroll(kPlanScrollLineDown, 0);
            break;
        case platform::VK_LEFT:
            OnHScroll(kPlanScrollLineUp, 0);
            break;
        case platform::VK_RIGHT:
            OnHScroll(kPlanScrollLineDown, 0);
            break;
        case platform::VK_UP:
            ZoomIn(0.05, 1);
            break;
        case platform::VK_DOWN:
            ZoomOut(0.05, 1);
            break;
        case platform::VK_DELETE:
            if (GetDoc() != nullptr && !WallsLocked() && m_currentWall >= 1) {
                // Delete is sent to the frame as a command instead of calling DeleteCurrentWall
                // from here.
                if (platform::Frame* frame = GetParentFrame())
                    frame->SendCommand(plancmd::kDeleteWall);
            }
            break;
        default:
            break;
    }
}

// -------------------------------------------------------- new walls

void c_TopView::OnWallTool(bool fromKeyboard, bool rightButtonHeld, bool circular) {
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return;
    // Choosing a wall tool while one is running cancels it, whichever kind was chosen.
    if (m_mode == kModeWallFirstPoint || m_mode == kModeWallRubberBand) {
        m_mode = kModeIdle;
        ClearPane(kPaneOffset);
        ClearPane(kPaneAngle);
        Notify(hint::kToolEnded);
        SetModeCursor();
        Redraw();
        return;
    }
    // Clicking the tool with the right button held converts the current wall instead of drawing a
    // new one.
    if (!fromKeyboard && rightButtonHeld && m_currentWall >= 1) {
        ConvertCurrentWall(circular);
        return;
    }
    if (WallsLocked()) return;
    // Remembered before the selection is cleared, because keyboard entry continues from this wall.
    const int previous = m_currentWall;
    SetCurrentWall(0, true);
    doc->m_nEditorWall = -1;
    // The document's fields are filled before kToolStarted goes out, so views that read them on
    // this hint find the new tool's values.
    doc->m_bNewWallKeyboard = fromKeyboard;
    m_newWallKind = circular ? 1 : 0;
    doc->m_bNewWallCircular = circular;
    Notify(hint::kToolStarted);
    m_angles = {0.0f, 0.0f, 0.0f};
    m_mode = kModeWallFirstPoint;
    SetModeCursor();
    Redraw();
    if (fromKeyboard) ChainFromKeyboard(previous);
}

// Starts the next wall at the end edge of the given wall, or of the one with the highest number if
// that is missing. Callers make sure there is a document and have set kModeWallFirstPoint, which
// stays unless an end edge is found.
void c_TopView::ChainFromKeyboard(int previousWall) {
    CVELMDoc* doc = GetDoc();
    c_Wall* wall = previousWall >= 1 ? doc->GetWall(previousWall) : nullptr;
    for (int n = doc->m_Walls.GetSize() - 1; wall == nullptr && n >= 1; --n) wall = doc->GetWall(n);
    auto& p = doc->m_NewWallPoints;
    if (wall == nullptr) {
        // With no wall at all the start lies at the origin. Only the start edge is set;
        // ChainAfterUndo copies it to the end edge itself.
        p[0].x = p[0].y = p[1].x = p[1].y = 0.0;
        m_rubberStart = m_rubberEnd = {0.0, 0.0};
        Notify(hint::kStartMoved);
        Notify(hint::kStartSet);
        return;
    }
    // The top of the wall's end edge; a wall without a valid end corner has
    // none, and the tool waits for a first point.
    const int corner = wall->m_bottomRightIndex;
    const int i =
        corner < static_cast<int>(wall->PointCount()) ? wall->PrevPointInContour(corner) : -1;
    if (i < 0 || i >= static_cast<int>(wall->PointCount())) return;
    m_mode = kModeWallRubberBand;
    // Points 0 and 1 are the bottom and top of the start edge, 2 and 3 those of the end edge. Both
    // edges begin at the same place, so the new wall has no length yet.
    p[0] = p[2] = wall->m_planEnd;
    p[1] = p[3] = wall->m_worldPoints[static_cast<uint32_t>(i)];
    m_rubberStart = m_rubberEnd = {p[0].x, p[0].y};
    Notify(hint::kStartMoved);
    Notify(hint::kStartSet);
    Notify(hint::kEndMoved);
}

void c_TopView::ChainAfterUndo() {
    CVELMDoc* doc = GetDoc();
    // The wall created last when the undo left it, else the wall with the
    // highest number; the record of the wall being entered may name one
    // the undo took away.
    int from = doc->GetWall(doc->m_nEditorWall) != nullptr ? doc->m_nEditorWall : 0;
    for (int n = doc->m_Walls.GetSize() - 1; from == 0 && n >= 1; --n)
        if (doc->GetWall(n) != nullptr) from = n;
    doc->m_nEditorWall = from >= 1 ? from : -1;
    // Back to the first point, because ChainFromKeyboard goes on to the rubber band only if it
    // finds a usable end edge.
    m_mode = kModeWallFirstPoint;
    ChainFromKeyboard(from);
    if (from >= 1) return;
    // A plan without walls: the next wall starts at the origin, and the
    // end edge shown is the start edge, not the end of a wall now gone.
    auto& p = doc->m_NewWallPoints;
    p[2] = p[0];
    p[3] = p[1];
    Notify(hint::kEndMoved);
}

// With a point the wall starts there, after snapping. With null it starts at the end edge of the
// wall before, which must still be in points 2 and 3.
void c_TopView::StartNewWall(unsigned flags, const Point* point) {
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return;
    auto& p = doc->m_NewWallPoints;
    if (point != nullptr) {
        m_downPoint = Upward(*point);
        const t_Point model = UpwardToModel(m_downPoint);
        double x = model.x;
        double y = model.y;
        SnapPoint(flags, x, y);
        // Only x and y come from the mouse; the heights already stored stay. The end edge is
        // copied afterwards and so gets both.
        p[0].x = p[1].x = x;
        p[0].y = p[1].y = y;
        p[2] = p[0];
        p[3] = p[1];
        m_rubberStart = {x, y};
    } else {
        p[0] = p[2];
        p[1] = p[3];
        m_rubberStart = {p[0].x, p[0].y};
    }
    m_rubberEnd = m_rubberStart;
    if (m_notifyGuard == 0) SetCurrentWall(0, true);
    Notify(hint::kStartSet);
    Redraw();
    SetCursor(platform::IDC_CROSS);
}

void c_TopView::TrackNewWall(unsigned flags, Point p) {
    CVELMDoc* doc = GetDoc();
    SetCursor(platform::IDC_CROSS);
    if (doc == nullptr) return;
    const t_Point model = ClientToModel(p);
    auto& w = doc->m_NewWallPoints;
    if (m_mode == kModeWallFirstPoint) {
        // A start being typed must not be overwritten by the moving pointer.
        if (doc->m_bNewWallKeyboard) return;
        const auto before = SnapTargetPoint();
        double x = model.x;
        double y = model.y;
        SnapPoint(flags, x, y);
        w[0].x = w[1].x = x;
        w[0].y = w[1].y = y;
        Notify(hint::kStartMoved);
        // Before the first click the picture changes only with the snap target, so other moves
        // need no redraw.
        if (before != SnapTargetPoint()) Redraw();
        return;
    }
    m_rubberEnd = {model.x, model.y};
    // Within a twentieth of the smaller visible extent from a border the view scrolls. A window of
    // 20 by 10 has margins of 0.5.
    const double m = std::min((m_right - m_left) / 20.0, (m_top - m_bottom) / 20.0);
    int hScroll = -1;
    int vScroll = -1;
    if (m_left + m > model.x)
        hScroll = kPlanScrollLineUp;
    else if (m_right - m < model.x)
        hScroll = kPlanScrollLineDown;
    if (m_bottom + m > model.y)
        vScroll = kPlanScrollLineDown;
    else if (model.y > m_top - m)
        vScroll = kPlanScrollLineUp;
    // Snapping changes m_rubberEnd in place. The border tests above use the unsnapped pointer, so
    // a snap target near the border does not set off scrolling.
    SnapPoint(flags, m_rubberEnd[0], m_rubberEnd[1]);
    // With keyboard entry the rubber band still follows the pointer, but the document's end edge
    // stays as typed and the view does not scroll.
    if (!doc->m_bNewWallKeyboard) {
        w[2].x = w[3].x = m_rubberEnd[0];
        w[2].y = w[3].y = m_rubberEnd[1];
        Notify(hint::kEndMoved);
        if (hScroll >= 0) OnHScroll(hScroll, 0);
        if (vScroll >= 0) OnVScroll(vScroll, 0);
    }
    SetPanePoint(kPaneOffset, (m_curPoint.x - m_downPoint.x) * m_uppX,
                 (m_curPoint.y - m_downPoint.y) * m_uppY);
    Redraw();
}

void c_TopView::FinishNewWall() {
    CVELMDoc* doc = GetDoc();
    // When the document makes no wall, selection and snap target stay as they are. Otherwise
    // m_nEditorWall holds the new wall's number.
    if (doc == nullptr || !doc->NewWall(this)) return;
    SetCurrentWall(doc->m_nEditorWall, true);
    m_snapTarget.reset();
    Redraw();
    SetCursor(platform::IDC_ARROW);
}

void c_TopView::MovePointerTo(const t_Point& model) {
    auto* app = platform::Application::Current();
    if (app == nullptr) return;
    app->Backend().SetCursorPos(ClientToScreen(ModelToClient(model.x, model.y)));
}

// ------------------------------------------------------- update hints

void c_TopView::OnUpdate(platform::View* /*sender*/, long hintNumber, void* /*hintObject*/) {
    CVELMDoc* doc = GetDoc();
    if (doc != nullptr) {
        switch (hintNumber) {
            case hint::kToolStarted:
            case hint::kStartMoved:
            case hint::kStartSet:
                // A wall tool started in another view starts here as well, but a drag or tool
                // already in progress is not interrupted.
                if (m_mode == kModeIdle) m_mode = kModeWallFirstPoint;
                break;
            case hint::kWallAdded:
                // Set directly, not through SetCurrentWall, so this hint does not set off another
                // notice.
                m_currentWall = doc->m_nEditorWall;
                m_mode = kModeIdle;
                break;
            case hint::kStartTyped:
                if (m_mode == kModeIdle || m_mode == kModeWallFirstPoint) {
                    MovePointerTo(doc->m_NewWallPoints[0]);
                    m_mode = kModeWallFirstPoint;
                }
                break;
            case hint::kEndTyped:
                // The pointer goes to the typed end, and a view that is idle or at the first point
                // joins in at the rubber band stage.
                MovePointerTo(doc->m_NewWallPoints[2]);
                if (m_mode == kModeIdle || m_mode == kModeWallFirstPoint)
                    m_mode = kModeWallRubberBand;
                break;
            case hint::kToolEnded:
                if (m_mode == kModeWallFirstPoint || m_mode == kModeWallRubberBand)
                    m_mode = kModeIdle;
                break;
            case hint::kCurrentWall:
                // While a wall is being drawn no wall is current, so the other views' selection is
                // ignored.
                if (m_mode != kModeWallFirstPoint && m_mode != kModeWallRubberBand)
                    SetCurrentWall(doc->GetCurrentStripe(), true);
                break;
            case hint::kAfterUndo:
                IProjectView::m_showStripes = doc->m_bShowStripes;
                // The undo may have taken walls away, so the current wall is read anew and the
                // picked stripe and snap target, which may name such a wall, are dropped.
                m_currentWall = doc->GetCurrentStripe();
                m_pickedStripe = 0;
                m_snapTarget.reset();
                // Only a wall being entered by keyboard is tied again to a remaining wall; with
                // the mouse the tool goes on as it was.
                if ((m_mode == kModeWallFirstPoint || m_mode == kModeWallRubberBand) &&
                    doc->m_bNewWallKeyboard)
                    ChainAfterUndo();
                break;
            default:
                break;
        }
    }
    Redraw();
}
