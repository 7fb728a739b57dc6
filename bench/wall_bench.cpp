// Wall recomputation: the per-wall update the document runs after every edit
// (canonical contour, tessellation, box, corners) on a large straight wall and
// on a full circular wall.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/model/circular_wall.h"
#include "app/model/wall.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Adds a contour given in facade coordinates to a wall facing -y (facade x is
// world x, facade y the height).
void AddContour(c_Wall& w, const std::vector<t_Point>& facade) {
    const int contour = int(w.ContourCount());
    w.m_contours.Append(ContourData{});
    for (const t_Point& f : facade) w.AppendPoint({f.x, 0.0, f.y}, 1, contour);
}

std::vector<t_Point> Rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
}

// 500 outline points (a wavy eaves line over a 60 m wall) and 20 openings.
void BuildLargeWall(c_Wall& w) {
    std::vector<t_Point> outline = {{0, 0, 0}};
    for (int k = 0; k < 498; ++k) {
        const double x = 60.0 * k / 497.0;
        outline.push_back({x, 8.0 + std::sin(x * 0.7) + 0.25 * std::sin(x * 5.3), 0});
    }
    outline.push_back({60, 0, 0});
    AddContour(w, outline);
    for (int k = 0; k < 20; ++k) {
        const double x = 0.8 + 3.0 * k;
        AddContour(w, Rect(x, 1.0 + (k % 3) * 2.0, x + 1.2, 2.4 + (k % 3) * 2.0));
    }
    w.m_normal = {0, -1, 0};
    w.CalcPlacementFromNormal();
}

void UpdateWall(c_Wall& w) {
    w.Recalc();
    w.UpdateContour();
    w.Tessellate();
    w.CalcBoundingBox();
    w.CalcCornerPoints();
}

void BM_StraightWallUpdate(benchmark::State& state) {
    c_FlatWall w(1, nullptr);
    BuildLargeWall(w);
    for (auto _ : state) {
        UpdateWall(w);
        benchmark::DoNotOptimize(w.m_tessVertices.Count());
    }
    state.counters["triangle_vertices"] = double(w.m_tessVertices.Count());
}
BENCHMARK(BM_StraightWallUpdate)->Unit(benchmark::kMicrosecond);

void BM_FullCircularWallUpdate(benchmark::State& state) {
    c_CircWall w(1, nullptr);
    const double radius = 10.0;
    const double length = 2 * kPi * radius;
    AddContour(w, Rect(0, 0, length, 9));
    for (int k = 0; k < 12; ++k) {
        const double x = 1.0 + k * length / 12.0;
        AddContour(w, Rect(x, 1.0, x + 1.5, 2.5));
        AddContour(w, Rect(x, 4.0, x + 1.5, 5.5));
    }
    w.m_normal = {0, -1, 0};
    w.CalcPlacementFromNormal();
    w.m_radius = radius;
    w.m_startAngle = kPi;
    for (auto _ : state) {
        UpdateWall(w);
        benchmark::DoNotOptimize(w.m_tessArcPoints.Count());
    }
    state.counters["strip_points"] = double(w.m_tessArcPoints.Count());
    state.counters["outline_points"] = double(w.m_arcPoints.Count());
}
BENCHMARK(BM_FullCircularWallUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
