// The plan view's changes to existing walls and stripes: dragging (move,
// turn, length, radius), stripe ends, delete, reverse facade, conversion of
// a wall's kind.  Each finished change goes to the document and leaves one
// undo snapshot; a drag that changed nothing leaves none.
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/doc/string_table.h"
#include "app/frame/doc_commands.h"
#include "app/frame/main_frame.h"
#include "app/model/circular_wall.h"
#include "app/model/stripes/stripe.h"
#include "app/model/stripes/stripe_hooks.h"
#include "app/rigging/presettings/presettings_link.h"
#include "app/views/plan/top_view.h"
#include "platform/ui/application.h"
#include "platform/ui/menu.h"

using platform::Point;

// Looks the step's text up by number and lets the document save its state under it. The callers
// here change the model first and call this last, so the snapshot holds the state after the edit.
// Without a document nothing is saved.
void c_TopView::RecordUndo(int number, const char* english) {
    if (CVELMDoc* doc = GetDoc())
        doc->SaveUndoState(GetTranslatedString(static_cast<uint32_t>(number), english));
}

// The neighbour at a stripe end (e = 1: the following wall, else the
// preceding one), when it carries a scaffold.
static c_Wall* PlanStripeNeighbour(const c_Wall& wall, int e) {
    // A neighbour without a scaffold counts as none, so callers need only one null test for a free
    // end and a bare wall.
    c_Wall* n = e == 1 ? wall.m_nextWall : wall.m_prevWall;
    return n != nullptr && n->m_scaffold != 0 ? n : nullptr;
}

// ToggleFixedEnd counts ends the other way round from e: the wall's own end e is toggled with 1 -
// e. The neighbour touches the corner with its opposite end, so it takes e itself. For e = 1 the
// wall gets 0 and the following wall 1.
void c_TopView::ToggleNeighbourEnd(c_Wall& wall, int e) {
    if (c_Wall* n = PlanStripeNeighbour(wall, e)) {
        if (TStripe* s = StripeOfWall(*n)) s->ToggleFixedEnd(e);
    }
}

// Returns true as soon as a stripe was hit, even when nothing could be done with it, because
// callers take false as leave to go on and pick a wall under the same point.
bool c_TopView::StripeEndPress(Point p, bool middle) {
    if (!IProjectView::m_showStripes || !PickStripe(p.x, p.y)) return false;
    CVELMDoc* doc = GetDoc();
    c_Wall* wall = doc != nullptr ? doc->GetWall(m_pickedStripe) : nullptr;
    TStripe* stripe = wall != nullptr ? StripeOfWall(*wall) : nullptr;
    if (stripe == nullptr) return true;
    // Parts 1 and 2 are the two ends and become e = 1 and e = 0. A right press toggles the
    // neighbour's end at that corner as well; a middle press toggles this stripe alone.
    if (m_pickPart == 1 || m_pickPart == 2) {
        const int e = m_pickPart == 1 ? 1 : 0;
        stripe->ToggleFixedEnd(1 - e);
        if (!middle) ToggleNeighbourEnd(*wall, e);
        Redraw();
    } else if (!middle) {
        ShowStripeMenu(p);
    }
    return true;
}

// Prepares a right drag but leaves m_mode alone; OnMouseMove sets it once the pointer has moved
// far enough. The sign of m_reference carries the choice there: zero or more turns the wall,
// negative bends it.
void c_TopView::ArmRightDrag(const t_Point& click) {
    m_rDrag = false;
    CVELMDoc* doc = GetDoc();
    c_Wall* wall = doc != nullptr ? doc->GetWall(m_currentWall) : nullptr;
    if (wall == nullptr || WallsLocked()) return;
    const t_Point s = wall->m_planStart;
    const t_Point e = wall->m_planEnd;
    auto d2 = [&](const t_Point& a) {
        return (click.x - a.x) * (click.x - a.x) + (click.y - a.y) * (click.y - a.y);
    };
    const double d1 = d2(s);
    const double dE = d2(e);
    const bool nearEnd = dE < d1;
    const double nearD = nearEnd ? dE : d1;
    const double farD = nearEnd ? d1 : dE;
    const double q = farD > 0.0 ? nearD / farD : 1.0;
    // q compares squared distances, so 0.4 means a distance ratio of about 0.63. On a wall 10
    // long, a click 3 from one end gives 9 / 49 = 0.18 and turns the wall; a click 4 from it gives
    // 16 / 36 = 0.44 and counts as the middle.
    if (q < 0.4) {
        // The end away from the click is the pivot; the end near it follows the cursor.
        m_anchor = nearEnd ? s : e;
        const t_Point moving = nearEnd ? e : s;
        m_reference = std::sqrt(nearD);
        const double dx = moving.x - m_anchor.x;
        const double dy = moving.y - m_anchor.y;
        const double len = std::hypot(dx, dy);
        if (len <= 0.0) return;
        // The unit direction from pivot to moving end is the zero position from which TrackDrag
        // measures the turn.
        m_startDir = {dx / len, dy / len};
        m_dragMatrix = Matrix4d();
        m_rDrag = true;
    } else if (wall->m_kind == c_Wall::kCircularKind) {
        m_arcStart = s;
        m_arcEnd = e;
        const double dx = s.x - e.x;
        const double dy = s.y - e.y;
        m_chordLength2 = dx * dx + dy * dy;
        const double l = std::sqrt(m_chordLength2);
        if (!(l > 0.0)) return;  // no chord to bend
        // In a radius drag m_anchor is no point but the chord's line as (nx, ny, c), scaled so
        // that nx * x + ny * y + c is the signed distance from the chord. From s = (0, 0) to e =
        // (10, 0) it is (0, 1, 0), and the distance is simply y.
        m_anchor = {dy / l, -dx / l, (e.y * s.x - s.y * e.x) / l};
        m_chordMid = {(s.x + e.x) / 2.0, (s.y + e.y) / 2.0, 0.0};
        // FinishRightDrag takes zero rise and radius as "no arc", so a drag that never yields a
        // valid one leaves the wall as it was.
        m_rise = 0.0;
        m_radius = 0.0;
        // The negative sign marks the radius drag for OnMouseMove, which turns it positive again.
        // The test on l above makes sure the value is not zero, which would read as a turn.
        m_reference = -m_chordLength2;
        m_rDrag = true;
    }
}

// Takes the contour point farthest from the click as the fixed point and the distance to it as the
// unit of length. TrackDrag later divides the cursor's distance by this unit to get the scale.
void c_TopView::ArmMiddleDrag(const t_Point& click) {
    CVELMDoc* doc = GetDoc();
    c_Wall* wall = doc != nullptr ? doc->GetWall(m_currentWall) : nullptr;
    if (wall == nullptr || WallsLocked()) return;
    double best = -1.0;
    for (uint32_t i = 0; i < wall->PointCount(); ++i) {
        const t_Point& p = wall->m_worldPoints[i];
        const double d = (p.x - click.x) * (p.x - click.x) + (p.y - click.y) * (p.y - click.y);
        // Distances are taken in plan, so points above one another tie, and >= lets the last of
        // them win. The start value of -1 lets even a point at distance 0 be taken.
        if (d >= best) {
            best = d;
            m_anchor = p;
        }
    }
    // Covers a wall without points (-1) and one whose points all lie under the click (0). Past
    // this line m_reference is positive and can be divided by.
    if (best <= 0.0) return;
    m_reference = std::sqrt(best);
    m_dragMatrix = Matrix4d();
    m_mDrag = true;
}

// Rebuilds the matrix from the press point on each mouse move instead of adding to the last one,
// so rounding does not pile up. Moves, turns and length changes touch only m_dragMatrix until
// ApplyDragMatrix; stripe ends go to DragStripe at once.
void c_TopView::TrackDrag(unsigned flags, const t_Point& cursor) {
    CVELMDoc* doc = GetDoc();
    const double offX = (m_curPoint.x - m_downPoint.x) * m_uppX;
    const double offY = (m_curPoint.y - m_downPoint.y) * m_uppY;
    switch (m_mode) {
        case kModeMoveWall:
            m_dragMatrix = Matrix4d();
            m_dragMatrix[12] = offX;
            m_dragMatrix[13] = offY;
            SetPanePoint(kPaneOffset, offX, offY);
            break;
        case kModeTurnWall: {
            SetPanePoint(kPaneOffset, offX, offY);
            const double vx = cursor.x - m_anchor.x;
            const double vy = cursor.y - m_anchor.y;
            const double len = std::hypot(vx, vy);
            // A cursor on the pivot has no direction. The matrix of the previous move then stays
            // in force.
            if (len <= 0.001) break;
            double c = vx / len;
            double s = vy / len;
            double angle = std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / kPiF;
            // With Ctrl held the direction snaps to steps of 5 degrees. The cosine comes from
            // acos, the sine from asin, which keeps the sign of y that acos loses. At 132 degrees
            // acos rounds to 130, asin yields 48 and rounds to 50, and sin 50 equals sin 130, so
            // both describe one direction.
            if (flags & platform::MK_CONTROL) {
                angle = std::floor(angle / 5.0 + 0.5) * 5.0;
                c = std::cos(angle * kPiF / 180.0);
                const double a = std::asin(std::clamp(s, -1.0, 1.0)) * 180.0 / kPiF;
                s = std::sin(std::floor(a / 5.0 + 0.5) * 5.0 * kPiF / 180.0);
            }
            SetPaneValue(kPaneAngle, angle);
            // rc and rs are the cosine and sine of the new angle minus the start angle, by the
            // subtraction formulas. From (1, 0) to (0, 1) they are 0 and 1, a quarter turn.
            const double c0 = m_startDir[0];
            const double s0 = m_startDir[1];
            const double rc = s * s0 + c * c0;
            const double rs = s * c0 - c * s0;
            m_dragMatrix = Matrix4d();
            m_dragMatrix[0] = rc;
            m_dragMatrix[1] = rs;
            m_dragMatrix[4] = -rs;
            m_dragMatrix[5] = rc;
            // This translation keeps the pivot in place: the rotated x of the anchor, rc * x - rs
            // * y, plus this term gives x again, and likewise for y.
            m_dragMatrix[12] = rs * m_anchor.y + (1 - rc) * m_anchor.x;
            m_dragMatrix[13] = (1 - rc) * m_anchor.y - rs * m_anchor.x;
            break;
        }
        case kModeWallLength: {
            SetPanePoint(kPaneOffset, offX, offY);
            if (!(m_reference > 0.0)) break;
            // Grabbed 5 from the fixed point and pulled to 6, the wall is scaled by 1.2. x and y
            // share the factor, so its direction stays, and the height is not scaled. The terms in
            // 12 and 13 hold the anchor still.
            const double k = std::hypot(cursor.x - m_anchor.x, cursor.y - m_anchor.y) / m_reference;
            m_dragMatrix = Matrix4d();
            m_dragMatrix[0] = k;
            m_dragMatrix[5] = k;
            m_dragMatrix[12] = (1 - k) * m_anchor.x;
            m_dragMatrix[13] = (1 - k) * m_anchor.y;
            break;
        }
        case kModeStripeEnd: {
            SetPanePoint(kPaneOffset, offX, offY);
            c_Wall* wall = doc != nullptr ? doc->GetWall(m_currentWall) : nullptr;
            TStripe* stripe = wall != nullptr ? StripeOfWall(*wall) : nullptr;
            if (stripe == nullptr) break;
            const int e = m_pickPart == 1 ? 1 : 0;
            DragStripe(*wall, e, static_cast<float>(offX), static_cast<float>(offY));
            const StripeSide other = SideFromEndNumber(1 - e);
            // These are the same two toggles a right press on this end makes in StripeEndPress.
            // They sit behind the Locked() test because this code runs on each mouse move and
            // would otherwise toggle over and over.
            if (!stripe->Locked(other)) {
                stripe->ToggleFixedEnd(1 - e);
                ToggleNeighbourEnd(*wall, e);
            }
            break;
        }
        case kModeRadius:
            // TrackRadius redraws by itself and skips the redraw when the rise is unchanged, hence
            // return instead of break.
            TrackRadius(cursor);
            return;
        default:
            break;
    }
    Redraw();
}

// Finds the circle through both wall ends whose arc reaches as far from the chord as the cursor
// does. Only the cursor's distance from the chord's line counts, not its position along it. Needs
// the values ArmRightDrag left in m_anchor, m_chordMid and m_chordLength2.
void c_TopView::TrackRadius(const t_Point& cursor) {
    const double nx = m_anchor.x;
    const double ny = m_anchor.y;
    const double c = m_anchor.z;
    const double d = nx * cursor.x + ny * cursor.y + c;
    if (d == m_rise) return;
    m_rise = d;
    // On the chord the radius would be infinite and the division by d below would fail. Zero in
    // both values makes FinishRightDrag leave the wall alone.
    if (std::fabs(d) < 0.0001) {
        m_rise = m_radius = 0.0;
        Redraw();
        return;
    }
    // k is the centre's distance from the chord, on the side away from the cursor. A chord of 8
    // and a rise of 2 give (64 - 16) / 16 = 3 and so a radius of 5. At a rise of 4, half the
    // chord, k is 0; beyond that it turns negative and the centre changes sides.
    const double k = (m_chordLength2 - 4.0 * d * d) / (8.0 * d);
    m_arcCentre = {m_chordMid.x - nx * k, m_chordMid.y - ny * k, 0.0};
    const double r = std::hypot(m_arcStart.x - m_arcCentre.x, m_arcStart.y - m_arcCentre.y);
    // Written as a negated comparison so that a radius that is not a number is refused too.
    if (!(r > 0.001) || !std::isfinite(r)) {
        m_radius = 0.0;
        Redraw();
        return;
    }
    m_radius = r;
    SetPanePoint(kPaneOffset, r, std::fabs(d));
    // acos covers only the upper half of the circle; points below the centre are mirrored, giving
    // angles from 0 to a full turn. The clamp catches rounding just outside -1 to 1.
    auto angleOf = [&](const t_Point& p) {
        double a = std::acos(std::clamp((p.x - m_arcCentre.x) / r, -1.0, 1.0));
        if (p.y < m_arcCentre.y) a = kTwoPiF - a;
        return a;
    };
    m_startAngle = angleOf(m_arcStart);
    m_endAngle = angleOf(m_arcEnd);
    // t is positive when centre and cursor lie on the same side of the chord. The arc is then more
    // than a half circle and the angles must differ by at least pi; otherwise by at most pi.
    const double t = (nx * m_arcCentre.x + ny * m_arcCentre.y + c) * d;
    const double diff = std::fabs(m_endAngle - m_startAngle);
    const bool keep = (t >= 0.0 && diff >= kPiF) || (t < 0.0 && diff <= kPiF);
    // Lowering the larger angle by a full turn selects the other arc between the same ends. Angles
    // 0.5 and 5.5 differ by 5.0; with 5.5 turned into about -0.78 they differ by about 1.28.
    if (!keep) {
        if (m_endAngle > m_startAngle)
            m_endAngle -= kTwoPiF;
        else
            m_startAngle -= kTwoPiF;
    }
    Redraw();
}

void c_TopView::ApplyDragMatrix(int undoText, const char* english) {
    CVELMDoc* doc = GetDoc();
    c_Wall* wall = doc != nullptr ? doc->GetWall(m_currentWall) : nullptr;
    if (wall == nullptr) return;
    if (m_dragMatrix == Matrix4d()) return;  // nothing moved: no change, no undo step
    wall->UpdatePlacement(m_dragMatrix);
    // The matrix is used up once the wall has taken it, so a further call finds nothing to apply
    // and leaves no second undo step.
    m_dragMatrix = Matrix4d();
    doc->ModelChanged(this, wall, hint::kRedraw);
    RecordUndo(undoText, english);
    Redraw();
}

// Ends a wall move or a stripe end's drag. The mode goes back to idle before anything else, so the
// updates set off below meet a view that is no longer dragging.
void c_TopView::FinishLeftDrag() {
    const int mode = m_mode;
    m_mode = kModeIdle;
    CVELMDoc* doc = GetDoc();
    c_Wall* wall = doc != nullptr ? doc->GetWall(m_currentWall) : nullptr;
    if (mode == kModeMoveWall) {
        ApplyDragMatrix(339, "Move wall");
        ClearPane(kPaneOffset);
        return;
    }
    // The end of a stripe end's drag.
    TStripe* stripe = wall != nullptr ? StripeOfWall(*wall) : nullptr;
    // A null stripe also stands for a missing document or wall, so doc and wall can be used below
    // without further tests.
    if (stripe == nullptr) {
        Redraw();
        return;
    }
    const int e = m_pickPart == 1 ? 1 : 0;
    // Kept for the comparison at the end: a drag that brings the end back to this point leaves no
    // undo step.
    const t_IntPoint before = stripe->DragStart(SideFromDragEnd(e));
    EndStripeDrag(*wall, e);
    // The stripe's relations are removed first, so the offsets are updated for the remaining ones.
    doc->RemoveRelationsOf(stripe);
    doc->UpdateRelationOffsets();
    doc->SetModifiedFlag(true);
    CalcStripeRectangle(*wall);
    Redraw();
    // The presetting dialogs are told only if one is open and this is the current document. a and
    // b merely receive results that are not used here.
    if (g_CurrentDoc == doc) {
        const PresettingsDialogsOpen open = OpenPresettingsDialogs();
        if (open.scaffold || open.extension || open.measures) {
            int32_t a = 0;
            int32_t b = 0;
            PresettingsCallback(0, stripe->Wall_No, &a, &b);
        }
    }
    // One undo step for a drag that moved the end.
    if (!(stripe->EndPoint(SideFromDragEnd(e)) == before))
        RecordUndo(static_cast<int>(NO_TEXT_NUMBER), "Stripe end");
    doc->UpdateAllViews(this, hint::kRedraw, nullptr);
}

void c_TopView::FinishRightDrag() {
    const int mode = m_mode;
    m_mode = kModeIdle;
    if (mode == kModeTurnWall) {
        ApplyDragMatrix(340, "Turn wall");
        ClearPane(kPaneAngle);
        ClearPane(kPaneOffset);
        return;
    }
    CVELMDoc* doc = GetDoc();
    c_Wall* wall = doc != nullptr ? doc->GetWall(m_currentWall) : nullptr;
    // The cast yields null for a null wall as well as for a flat one, so the one test below covers
    // both.
    auto* circle = dynamic_cast<c_CircWall*>(wall);
    // Without a valid arc (rise or radius too small) nothing changes.
    if (circle != nullptr && m_radius > 0.001 && std::fabs(m_rise) >= 0.0001) {
        // Radius, centre and angles all stem from the last TrackRadius call and belong together.
        // The signed rise tells on which side of the chord the arc lies.
        circle->SetArc(m_radius, m_rise, m_arcCentre.x, m_arcCentre.y, m_startAngle, m_endAngle);
        doc->ModelChanged(this, circle, hint::kRedraw);
        RecordUndo(341, "Change wall radius");
    }
    m_rise = m_radius = 0.0;
    Redraw();
    ClearPane(kPaneOffset);
}

// Also runs for a press that never became a drag. The mode is then something else, and only the
// flag is cleared.
void c_TopView::FinishMiddleDrag() {
    m_mDrag = false;
    if (m_mode != kModeWallLength) return;
    m_mode = kModeIdle;
    ApplyDragMatrix(342, "Change wall length");
    // ApplyDragMatrix returns without redrawing when nothing changed, so the view is redrawn here
    // in that case too.
    Redraw();
    ClearPane(kPaneOffset);
    ClearPane(kPaneAngle);
}

void c_TopView::DeleteCurrentWall() {
    CVELMDoc* doc = GetDoc();
    const int w = m_currentWall;
    if (doc == nullptr || w < 1 || doc->GetWall(w) == nullptr) return;
    if (doc->GetWall(w)->m_scaffold != 0) doc->DeleteStripeSettings(w);
    // The next current wall is the nearest lower number, else the highest number above. Of walls
    // 1, 3 and 5, deleting 3 selects 1, while deleting 1 selects 5. Numbers may have gaps; 0 means
    // no wall is left.
    int next = 0;
    for (int n = w - 1; n >= 1 && next == 0; --n)
        if (doc->GetWall(n) != nullptr) next = n;
    for (int n = doc->m_Walls.GetSize() - 1; n > w && next == 0; --n)
        if (doc->GetWall(n) != nullptr) next = n;
    // Done while the wall still exists, so the views told of the change do not refer to a deleted
    // one.
    SetCurrentWall(next, true);
    // The neighbours forget the wall before it goes.
    for (c_Wall* other : doc->m_Walls.Elements()) {
        // Links are compared with the wall itself, which GetWall(w) gives only before Delete. A
        // link left standing would point to a wall that is gone.
        if (other->m_nextWall == doc->GetWall(w)) other->m_nextWall = nullptr;
        if (other->m_prevWall == doc->GetWall(w)) other->m_prevWall = nullptr;
    }
    doc->m_Walls.Delete(w);
    if (m_snapTarget && m_snapTarget->wall == w) m_snapTarget.reset();
    Redraw();
    doc->ModelChanged(this, nullptr, hint::kRedraw);
}

// Turns the current wall and all walls linked to it, so that the chain keeps facing one side:
// first along the following walls, then, unless the chain is closed, along the preceding ones.
void c_TopView::ReverseFacade() {
    CVELMDoc* doc = GetDoc();
    c_Wall* start = doc != nullptr ? doc->GetWall(m_currentWall) : nullptr;
    if (start == nullptr || WallsLocked()) return;
    // A circular wall keeps its bulge: its rise changes sign with the side.
    auto flip = [](c_Wall& w) {
        // Normal and rise change sign before the recalculation, so that it works with the new
        // side.
        w.m_normal = -w.m_normal;
        if (auto* c = dynamic_cast<c_CircWall*>(&w)) c->m_rise = -c->m_rise;
        w.Recalc();
        w.CalcPlacementFromNormal();
    };
    flip(*start);
    bool ring = false;
    // The number of walls bounds both walks. Links that loop without coming back to the start
    // would otherwise never end.
    const int limit = doc->m_Walls.GetCount();
    int steps = 0;
    for (c_Wall* w = start->m_nextWall; w != nullptr && steps < limit; w = w->m_nextWall, ++steps) {
        // Back at the start, each wall of the ring has been flipped once. Walking the preceding
        // walls as well would flip them a second time and undo the work.
        if (w == start) {
            ring = true;
            break;
        }
        flip(*w);
    }
    steps = 0;
    if (!ring) {
        for (c_Wall* w = start->m_prevWall; w != nullptr && w != start && steps < limit;
             w = w->m_prevWall, ++steps)
            flip(*w);
    }
    Redraw();
    // No single wall is named, because the whole chain may have changed.
    doc->ModelChanged(this, nullptr, hint::kRedraw);
    RecordUndo(343, "Revert wall face");
}

// Replaces the wall by one of the other kind under the same number. Returns false when there is
// nothing to convert, walls are locked, the user declines or the new wall cannot be added.
// Whatever is needed from old must be read before it is deleted.
bool c_TopView::ConvertCurrentWall(bool circular) {
    CVELMDoc* doc = GetDoc();
    c_Wall* old = doc != nullptr ? doc->GetWall(m_currentWall) : nullptr;
    if (old == nullptr || WallsLocked()) return false;
    const bool isCircular = old->m_kind == c_Wall::kCircularKind;
    if (circular == isCircular) return false;
    const bool yes = circular ? ConfirmBox(192, "Convert to circular wall")
                              : ConfirmBox(193, "Convert to flat wall");
    if (!yes) return false;
    const int n = old->m_number;
    std::unique_ptr<c_Wall> made;
    if (circular)
        made = std::make_unique<c_CircWall>(n, doc);
    else
        made = std::make_unique<c_FlatWall>(n, doc);
    const double length = old->m_planStart.PlanDistance(old->m_planEnd);
    made->Assign(*old);
    made->m_planStart = old->m_planStart;
    made->m_planEnd = old->m_planEnd;
    for (c_Wall* other : doc->m_Walls.Elements()) {
        if (other->m_nextWall == old) other->m_nextWall = nullptr;
        if (other->m_prevWall == old) other->m_prevWall = nullptr;
    }
    // The stripe settings of the number stay: the new wall carries them on.
    doc->m_Walls.Delete(n);
    // Add gets the unique_ptr by reference and may empty it, so the plain pointer is taken
    // beforehand for the steps that follow.
    c_Wall* wall = made.get();
    if (!doc->m_Walls.Add(made)) return false;
    // Must be set before the kWallAdded hint goes out: OnUpdate reads the new current wall from
    // it.
    doc->m_nEditorWall = n;
    doc->AddStripeSettings(*wall);
    m_currentWall = n;
    doc->ModelChanged(this, wall, hint::kWallAdded);
    if (auto* c = dynamic_cast<c_CircWall*>(wall)) {
        // The starting bend grows with the wall: a length of 8 gives -2. The shape changes after
        // kWallAdded was sent, hence the second notice.
        c->SetArcFromChord(-length / 4.0);
        doc->ModelChanged(this, wall, hint::kRedraw);
    }
    if (circular)
        RecordUndo(192, "Convert to circular wall");
    else
        RecordUndo(193, "Convert to flat wall");
    Redraw();
    return true;
}

// Shows a submenu of the main menu as a popup, so the stripe offers the same commands as the menu
// bar. If a menu along the way is missing, nothing appears.
void c_TopView::ShowStripeMenu(Point client) {
    if (g_MainFrame == nullptr) return;
    platform::Menu* bar = g_MainFrame->GetCurrentMenu();
    bool maximised = false;
    g_MainFrame->MDIGetActive(&maximised);
    // A maximised MDI child puts its own system menu at the front of the bar, which moves the
    // other entries on by one.
    platform::Menu* project = bar != nullptr ? bar->GetSubMenu(maximised ? 4 : 3) : nullptr;
    platform::Menu* stripes = project != nullptr ? project->GetSubMenu(5) : nullptr;
    auto* app = platform::Application::Current();
    if (stripes == nullptr || app == nullptr) return;
    // The menu returns the chosen command instead of carrying it out; 0 means it was closed
    // without a choice. The parent frame then gets the command.
    const unsigned chosen = app->Backend().TrackPopupMenu(*stripes, ClientToScreen(client), *this);
    if (chosen != 0) {
        if (platform::Frame* frame = GetParentFrame()) frame->SendCommand(chosen);
    }
}

void c_TopView::OnLButtonDblClk(unsigned /*flags*/, Point /*p*/) {
    if (m_mode != kModeIdle) return;
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return;
    // A picked stripe goes before the current wall: its settings open instead of the facade
    // editor.
    if (m_pickedStripe > 0) {
        ShowExtensionSettingsDlg(*doc, m_pickedStripe);
    } else if (m_currentWall >= 1) {
        if (auto* cmdDoc = dynamic_cast<CVELMCmdDoc*>(doc))
            cmdDoc->OpenFacadeEditor(m_currentWall, true, false);
    }
}
