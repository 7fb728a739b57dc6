// Corners of the building's contour (which wall follows which, and the
// mitred back, front and roof corners where two walls meet), the creation of
// a new wall from the plan editor's points, and the wall-photo switch.
#include <cmath>
#include <memory>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/messages.h"
#include "app/model/circular_wall.h"
#include "app/model/gl_settings.h"

namespace {

double PlanDistance(const t_Point& a, double x, double y) {
    return std::hypot(a.x - x, a.y - y);
}

bool JointNearInPlan(const t_Point& a, const t_Point& b, double snap) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy < snap * snap;
}

// The corner where two moved lines meet: the end-side line of `a` and the
// start-side line of `b`, each moved by its distance along its normal.  The
// meeting point counts only within `limit` of a's moved end.
bool MeetingPoint(const c_Wall& a, float da, const c_Wall& b, float db, double limit,
                  t_Point& hit) {
    t_Point a1, a2, b1, b2;
    a.GetFrontLine(0, da, a1, a2);
    b.GetFrontLine(1, db, b1, b2);
    double h[2];
    if (!IntersectLines2Dd(a1, a2, b1, b2, h)) return false;
    if (!(PlanDistance(a2, h[0], h[1]) < limit)) return false;
    hit = {h[0], h[1], 0.0};
    return true;
}

void SetPlan(t_Point& target, const t_Point& hit) {
    target.x = hit.x;
    target.y = hit.y;
}

// Two walls of the same kind: back, front and (at equal eaves) roof.
void MitreSameKind(c_Wall& a, c_Wall& b) {
    t_Point hit;
    if (MeetingPoint(a, -a.m_thickness, b, -b.m_thickness, 8.0 * a.m_thickness, hit)) {
        SetPlan(a.m_backEnd, hit);
        SetPlan(b.m_backStart, hit);
    }
    if (MeetingPoint(a, a.m_frontOffset, b, b.m_frontOffset, 10.0 * a.m_frontOffset, hit)) {
        SetPlan(a.m_frontEnd, hit);
        SetPlan(b.m_frontStart, hit);
    }

    // The roof corner reads the top point before a's bottom-right corner and
    // the overstand of the edge before it, and b's top-left point; walls
    // whose corners are not known (or too few points) keep their roofs.
    const uint32_t k = a.m_bottomRightIndex;
    const uint32_t i = b.m_topLeftIndex;
    if (k == c_Wall::kNoIndex || k < 2 || k > a.m_worldPoints.Count() ||
        k > a.m_roofOutstanding.Count() || i >= b.m_worldPoints.Count() ||
        i >= b.m_roofOutstanding.Count()) {
        return;
    }
    const double topA = a.m_worldPoints[k - 1].z;
    const double topB = b.m_worldPoints[i].z;
    if (!(std::fabs(topA - topB) < 0.1)) return;
    const RoofOutstanding& ra = a.m_roofOutstanding[k - 2];
    const RoofOutstanding& rb = b.m_roofOutstanding[i];
    t_Point a1, a2, b1, b2;
    a.GetFrontLine(0, float(ra.db), a1, a2);
    b.GetFrontLine(1, float(rb.db), b1, b2);
    double h[2];
    if (!IntersectLines2Dd(a1, a2, b1, b2, h)) return;
    const t_Point hit3{h[0], h[1], 0.0};
    if (!(hit3.Distance(a2) < 5.0 * ra.db)) return;
    const double dh = std::max(ra.dh, rb.dh);
    a.m_roofEnd = {h[0], h[1], topA - dh};
    b.m_roofStart = {h[0], h[1], topB - dh};
}

// A straight and a circular wall: the back corner only, where the straight
// wall's back line meets the circular wall's surface circle.
void MitreMixed(c_Wall& a, c_Wall& b) {
    const bool aStraight = a.m_kind != c_Wall::kCircularKind;
    c_Wall& straight = aStraight ? a : b;
    const auto* circle = dynamic_cast<const c_CircWall*>(aStraight ? &b : &a);
    if (circle == nullptr) return;
    t_Point l1, l2;
    straight.GetFrontLine(1, -straight.m_thickness, l1, l2);
    const t_Point& corner = aStraight ? l2 : l1;
    t_Point out[2];
    const int count = IntersectLineCircle2Dd(circle->m_centreX, circle->m_centreY,
                                             circle->m_surfaceRadius, l1, l2, out);
    if (count != 2) return;
    const double d0 = PlanDistance(corner, out[0].x, out[0].y);
    const double d1 = PlanDistance(corner, out[1].x, out[1].y);
    const t_Point& hit = d0 < d1 ? out[0] : out[1];
    if (!(std::min(d0, d1) < 8.0 * a.m_thickness)) return;
    SetPlan(a.m_backEnd, hit);
    SetPlan(b.m_backStart, hit);
}

}  // namespace

void CVELMDoc::ConnectWalls() {
    const auto walls = m_Walls.Elements();
    for (c_Wall* w : walls) {
        w->m_nextWall = nullptr;
        w->m_prevWall = nullptr;
        w->CalcCornerPoints();
    }
    const double snap = g_GLSettings.m_wall.wallSnapDistance;
    for (c_Wall* a : walls) {
        if (a->IsFullCircle()) continue;
        for (c_Wall* b : walls) {
            if (b == a || b->IsFullCircle() || b->m_layer != a->m_layer) continue;
            if (!JointNearInPlan(a->m_planEnd, b->m_planStart, snap)) continue;
            a->m_nextWall = b;
            b->m_prevWall = a;
            const bool aCircular = a->m_kind == c_Wall::kCircularKind;
            const bool bCircular = b->m_kind == c_Wall::kCircularKind;
            if (aCircular == bCircular) {
                MitreSameKind(*a, *b);
            } else {
                MitreMixed(*a, *b);
            }
            break;
        }
    }
}

bool CVELMDoc::NewWall(platform::View* sender) {
    t_Point& p0 = m_NewWallPoints[0];
    t_Point& p1 = m_NewWallPoints[1];
    t_Point& p2 = m_NewWallPoints[2];
    t_Point& p3 = m_NewWallPoints[3];
    const int number = m_Walls.FirstFreeIndex(1);

    if (m_bNewWallCircular) {
        auto wall = std::make_unique<c_CircWall>(number, this);
        double endAngle = 0.0;
        CalcArcFromChord(p0.x, p2.x, p0.y, p2.y, &wall->m_centreX, &wall->m_centreY,
                         &wall->m_radius, &wall->m_startAngle, &endAngle);
        wall->m_rise = -std::fabs(p2.y - p0.y);
        double d = (wall->m_startAngle - endAngle) * wall->m_radius;
        if (std::fabs(d) <= 0.0001 || !std::isfinite(d)) {
            d = 0.0;
        } else {
            d = (d - std::fabs(p0.x - p2.x)) * 0.5;
            if ((p2.y - p0.y) * (p2.x - p0.x) < 0.0) wall->m_startAngle = endAngle;
        }
        // The chord takes the arc's length: half the difference at each end.
        const double s = p0.x < p2.x ? d : -d;
        p0.x -= s;
        p1.x -= s;
        p2.x += s;
        p3.x += s;
        p2.y = p0.y;
        p3.y = p0.y;
        for (const t_Point* p : {&p1, &p3, &p2, &p0}) wall->AppendPoint(*p, 1, -1);
        c_CircWall* w = wall.get();
        if (!m_Walls.Add(wall)) return false;
        w->m_worldPoints[3].CalcNormal(w->m_normal, w->m_worldPoints[1], w->m_worldPoints[2]);
        w->CalcPlacementFromNormal();
        m_nEditorWall = w->m_number;
        AddStripeSettings(*w);
        RebuildWalls(false, w);
        RebuildStripes();
        SetModifiedFlag(true);
        UpdateAllViews(sender, kHintWallAdded, nullptr);
        SaveUndoState(GetTranslatedString(300, "New wall ") + w->m_name);
        return true;
    }

    const double snap = g_GLSettings.m_wall.wallSnapDistance;
    if (!(std::fabs(p0.z - p1.z) > 1e-5 && std::fabs(p2.z - p3.z) > 1e-5) ||
        JointNearInPlan(p0, p2, snap)) {
        return false;
    }
    auto wall = std::make_unique<c_FlatWall>(number, this);
    for (const t_Point* p : {&p1, &p3, &p2, &p0}) wall->AppendPoint(*p, 1, -1);
    c_Wall* w = wall.get();
    if (!m_Walls.Add(wall)) return false;
    w->m_worldPoints[3].CalcNormal(w->m_normal, w->m_worldPoints[2], w->m_worldPoints[1]);
    w->CalcPlacementFromNormal();
    m_nEditorWall = w->m_number;
    AddStripeSettings(*w);
    ModelChanged(sender, w, kHintWallAdded, nullptr);
    SaveUndoState(GetTranslatedString(300, "New wall ") + w->m_name);
    return true;
}

void CVELMDoc::OnShowWallPhotos() {
    m_bShowWallPhotos = !m_bShowWallPhotos;
    if (m_bShowWallPhotos) LoadWallPhotos();
    if (g_DocumentServices.showWallPhotosInViews) {
        g_DocumentServices.showWallPhotosInViews(*this, m_bShowWallPhotos);
    }
    UpdateAllViews(nullptr, kHintEverything, nullptr);
}
