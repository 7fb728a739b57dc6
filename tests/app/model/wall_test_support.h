// Builders shared by the wall tests.
#pragma once

#include <vector>

#include "app/model/wall.h"

namespace walltest {

using Contour = std::vector<t_Point>;  // facade x, y per point

// World point of a facade position on a vertical wall plane whose horizontal
// normal is n: looking at the front, facade x runs to the right.
inline t_Point WorldOf(const t_Point& n, const t_Point& origin, double x, double y) {
    return {origin.x - n.y * x, origin.y + n.x * x, origin.z + y};
}

// Fills a wall with contours given in facade coordinates, entered as world
// points of the plane through origin with normal n, then places it.
inline void Build(c_Wall& w, const t_Point& n, const t_Point& origin,
                  const std::vector<Contour>& contours) {
    for (std::size_t c = 0; c < contours.size(); ++c) {
        if (c > 0) w.m_contours.Append(ContourData{});
        for (const t_Point& f : contours[c]) {
            w.AppendPoint(WorldOf(n, origin, f.x, f.y), 1, int(c));
        }
    }
    w.m_normal = n;
    w.CalcPlacementFromNormal();
}

inline Contour Rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
}

inline std::vector<t_Point> Facade(const c_Wall& w) {
    return {w.m_facadePoints.begin(), w.m_facadePoints.end()};
}

}  // namespace walltest
