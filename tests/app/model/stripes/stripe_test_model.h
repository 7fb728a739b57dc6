// A small document for the stripe tests: walls, stripe settings, stripes and
// relations held in plain containers, attached as the stripe host of a
// made-up document address, and the part of the stripe rebuild the tests
// need (stripes, corner relations, snap points, ends at the intersections).
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/circular_wall.h"
#include "app/model/scaffold/model_log.h"
#include "app/model/scaffold/stripe_settings.h"
#include "app/model/stripes/relation.h"
#include "app/model/stripes/stripe.h"
#include "app/model/stripes/stripe_hooks.h"
#include "app/model/stripes/stripe_host.h"
#include "app/model/wall.h"

namespace stripetest {

inline constexpr double kPi = 3.14159265358979323846;

class TestModel : public c_StripeHost {
public:
    TestModel() : m_attachment(Doc(), this) {}

    // Any unique address serves: the model never looks behind it.
    CVELMDoc* Doc() { return reinterpret_cast<CVELMDoc*>(&m_docTag); }

    // A straight wall from start to end whose front faces to the right of
    // its direction (outward for a building walked counter-clockwise).  The
    // start's height is the wall's top there.
    c_FlatWall& AddStraight(int n, t_Point start, t_Point end) {
        auto wall = std::make_unique<c_FlatWall>(n, Doc());
        const double len = start.PlanDistance(end);
        wall->m_planStart = start;
        wall->m_planEnd = end;
        wall->m_normal = {(end.y - start.y) / len, -(end.x - start.x) / len, 0.0};
        c_FlatWall& ref = *wall;
        walls[n] = std::move(wall);
        return ref;
    }

    // A convex circular wall on the circle (centre, r), running
    // counter-clockwise from angle `from` to angle `to`, height h, other
    // face `thickness` inside.
    c_CircWall& AddConvexCircle(int n, t_Point centre, double r, double from, double to, double h,
                                double thickness = 0.3) {
        auto wall = std::make_unique<c_CircWall>(n, Doc());
        const double length = r * (to - from);
        // The developed facade: a rectangle length x h.
        const t_Point normal{0.0, -1.0, 0.0};
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {0.0, h}, {length, h}, {length, 0.0}}) {
            wall->AppendPoint({x, 0.0, y}, 1, 0);
        }
        wall->m_normal = normal;
        wall->CalcPlacementFromNormal();
        wall->UpdateContour();
        const double mid = (from + to) / 2.0;
        wall->m_normal = {std::cos(mid), std::sin(mid), 0.0};
        wall->m_radius = r;
        wall->m_surfaceRadius = r - thickness;
        wall->m_thickness = float(thickness);
        wall->m_centreX = centre.x;
        wall->m_centreY = centre.y;
        wall->m_startAngle = to;
        const double start = to - ArcLengthOf(*wall) / r;
        wall->m_planStart = {centre.x + r * std::cos(start), centre.y + r * std::sin(start), h};
        wall->m_planEnd = {centre.x + r * std::cos(to), centre.y + r * std::sin(to), h};
        c_CircWall& ref = *wall;
        walls[n] = std::move(wall);
        return ref;
    }

    // A concave circular wall on the circle (centre, r), its face toward the
    // centre, running clockwise from angle `from` down to angle `to`, height
    // h, other face `thickness` outside.  Its stripe runs inside the circle.
    c_CircWall& AddConcaveCircle(int n, t_Point centre, double r, double from, double to, double h,
                                 double thickness = 0.3) {
        auto wall = std::make_unique<c_CircWall>(n, Doc());
        const double length = r * (from - to);
        const t_Point normal{0.0, -1.0, 0.0};
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {0.0, h}, {length, h}, {length, 0.0}}) {
            wall->AppendPoint({x, 0.0, y}, 1, 0);
        }
        wall->m_normal = normal;
        wall->CalcPlacementFromNormal();
        wall->UpdateContour();
        const double mid = (from + to) / 2.0;
        wall->m_normal = {-std::cos(mid), -std::sin(mid), 0.0};
        wall->m_radius = r;
        wall->m_surfaceRadius = r + thickness;
        wall->m_thickness = float(thickness);
        wall->m_centreX = centre.x;
        wall->m_centreY = centre.y;
        wall->m_startAngle = from;
        const double end = from - ArcLengthOf(*wall) / r;
        wall->m_planStart = {centre.x + r * std::cos(from), centre.y + r * std::sin(from), h};
        wall->m_planEnd = {centre.x + r * std::cos(end), centre.y + r * std::sin(end), h};
        c_CircWall& ref = *wall;
        walls[n] = std::move(wall);
        return ref;
    }

    static double ArcLengthOf(const c_Wall& w) {
        return w.m_bottomRightIndex < w.m_facadePoints.Count()
                   ? w.m_facadePoints[w.m_bottomRightIndex].x
                   : 0.0;
    }

    // Joins the walls end to start in the order given, the last to the
    // first when closed.
    void Chain(const std::vector<int>& numbers, bool closed) {
        for (std::size_t k = 0; k + 1 < numbers.size(); ++k) Join(numbers[k], numbers[k + 1]);
        if (closed) Join(numbers.back(), numbers.front());
    }
    void Join(int a, int b) {
        walls.at(a)->m_nextWall = walls.at(b).get();
        walls.at(b)->m_prevWall = walls.at(a).get();
    }

    // Settings with a main field 732 mm wide, 270 mm from the wall.
    TStripeSettings& Settings(int n) {
        auto& slot = settings[n];
        if (!slot) {
            slot = std::make_unique<TStripeSettings>(n, 0);
            slot->LF_Kinds.Add(std::make_unique<TLF_Kind>('Z', 'H', 'S', 'S', 732, 2000));
            slot->Wall_Distance = 270;
            slot->Circle_Distance = 300;
            slot->Eaves_Distance = 500;
            slot->Angle_Mode = 4500;
        }
        return *slot;
    }

    // Stripes for every wall with the scaffold flag, a relation per joined
    // corner, then snap points and ends at the intersection snap points.
    void Rebuild() {
        stripes.clear();
        relations.clear();
        for (auto it = walls.rbegin(); it != walls.rend(); ++it) {
            c_Wall& w = *it->second;
            if (!w.m_scaffold) continue;
            TStripeSettings& s = Settings(w.m_number);
            s.Layer_No = w.m_layer;
            stripes[w.m_number] = std::make_unique<TStripe>(&w, s);
        }
        for (auto& [n, w] : walls) {
            c_Wall* next = w->m_nextWall;
            if (next != nullptr && GetStripe(n) && GetStripe(next->m_number)) {
                relations.push_back(std::make_unique<TRelation>(w.get(), next, 'E', 'B'));
            }
        }
        for (auto it = walls.rbegin(); it != walls.rend(); ++it) {
            TStripe* s = GetStripe(it->first);
            if (s == nullptr) continue;
            s->calcSnapPoints();
            s->LeftOverstand = s->RightOverstand = 0;
            s->LeftSavedOverstand = s->RightSavedOverstand = 0;
            s->LeftBasePoint = s->LeftEndPoint = s->LeftSnapInt;
            s->RightBasePoint = s->RightEndPoint = s->RightSnapInt;
            CalcStripeRectangle(*it->second);
        }
    }

    TStripe& Stripe(int n) { return *stripes.at(n); }
    TRelation* Relation(int a, int b) const { return LookupRelation(a, b); }

    // ------------------------------------------------------ the host
    c_Wall* GetWall(int n) const override {
        const auto it = walls.find(n);
        return it == walls.end() ? nullptr : it->second.get();
    }
    TStripe* GetStripe(int n) const override {
        const auto it = stripes.find(n);
        return it == stripes.end() ? nullptr : it->second.get();
    }
    TRelation* LookupRelation(int a, int b) const override {
        TRelation* found = nullptr;  // the latest under the couple wins
        for (const auto& r : relations) {
            if ((r->Prim_Stripe_No == a && r->Sec_Stripe_No == b) ||
                (r->Prim_Stripe_No == b && r->Sec_Stripe_No == a)) {
                found = r.get();
            }
        }
        return found;
    }
    int GetRelationCount() const override { return int(relations.size()); }
    TRelation* GetRelationAt(int i) const override {
        return i >= 0 && i < GetRelationCount() ? relations[std::size_t(i)].get() : nullptr;
    }

    std::map<int, std::unique_ptr<c_Wall>> walls;
    std::map<int, std::unique_ptr<TStripeSettings>> settings;
    std::map<int, std::unique_ptr<TStripe>> stripes;
    std::vector<std::unique_ptr<TRelation>> relations;

private:
    char m_docTag = 0;
    c_StripeHostAttachment m_attachment;
};

// The rectangular building, 10 x 6 m, walls 1 to 4 counter-clockwise from
// the origin, 6 m high, all with stripes.
inline void BuildRectangle(TestModel& m) {
    m.AddStraight(1, {0, 0, 6}, {10, 0, 6});
    m.AddStraight(2, {10, 0, 6}, {10, 6, 6});
    m.AddStraight(3, {10, 6, 6}, {0, 6, 6});
    m.AddStraight(4, {0, 6, 6}, {0, 0, 6});
    m.Chain({1, 2, 3, 4}, true);
    m.Rebuild();
}

// The L-shaped building: a 10 m front, a quarter circle (centre (8, 2),
// radius 2*sqrt(2)) from (10, 0) to (10, 4), the inside corner at (5, 4),
// walls 1 to 6 counter-clockwise, 6 m high.
inline void BuildLShape(TestModel& m) {
    m.AddStraight(1, {0, 0, 6}, {10, 0, 6});
    m.AddConvexCircle(2, {8, 2, 0}, 2.0 * std::sqrt(2.0), -kPi / 4, kPi / 4, 6);
    m.AddStraight(3, {10, 4, 6}, {5, 4, 6});
    m.AddStraight(4, {5, 4, 6}, {5, 8, 6});
    m.AddStraight(5, {5, 8, 6}, {0, 8, 6});
    m.AddStraight(6, {0, 8, 6}, {0, 0, 6});
    m.Chain({1, 2, 3, 4, 5, 6}, true);
    m.Rebuild();
}

// Collects the model's log lines while alive.
class LogCapture {
public:
    LogCapture() {
        m_previous = SetModelLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { SetModelLogSink(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Has(std::string_view line) const {
        for (const auto& l : lines) {
            if (l == line) return true;
        }
        return false;
    }

    std::vector<std::string> lines;

private:
    ModelLogSink m_previous;
};

}  // namespace stripetest
