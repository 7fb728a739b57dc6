// Walls ready to draw, and what their drawing puts on the screen read back in
// model coordinates.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/model/circular_wall.h"
#include "app/model/gl_settings.h"
#include "tests/app/model/wall_test_support.h"
#include "tests/platform/gl/gl_test_support.h"

namespace viewtest {

using walltest::Contour;
using walltest::Rect;

using P3 = std::array<double, 3>;

const t_Point kSouth(0, -1, 0);

// The steps the document runs after an edit, so that corners, tessellation
// and corner points are current.
inline void Prepare(c_Wall& w) {
    w.UpdateContour();
    w.Tessellate();
    w.CalcBoundingBox();
    w.CalcCornerPoints();
}

// A straight wall facing -y in the plane y = 0, facade x along +x from
// origin.x, its base at origin.z.
inline std::unique_ptr<c_FlatWall> FlatWall(const std::vector<Contour>& contours,
                                            const t_Point& origin = {0, 0, 0}) {
    auto w = std::make_unique<c_FlatWall>(1, nullptr);
    walltest::Build(*w, kSouth, origin, contours);
    Prepare(*w);
    return w;
}

// A circular wall of radius r about the origin starting at angle 2, with the
// given developed facade.  inward: the normal points to the centre, so the
// other face lies outside.
inline std::unique_ptr<c_CircWall> ArcWall(double r, bool inward,
                                           const std::vector<Contour>& contours,
                                           double baseZ = 0.0) {
    auto w = std::make_unique<c_CircWall>(1, nullptr);
    double length = 0.0;
    for (const t_Point& p : contours[0]) length = std::max(length, p.x);
    const double middle = 2.0 - length / r / 2.0;
    const double sign = inward ? -1.0 : 1.0;
    walltest::Build(*w, {sign * std::cos(middle), sign * std::sin(middle), 0}, {0, 0, baseZ},
                    contours);
    w->UpdateContour();
    w->m_radius = r;
    w->m_centreX = 0.0;
    w->m_centreY = 0.0;
    w->m_startAngle = 2.0;
    w->m_thickness = 0.3f;
    Prepare(*w);
    return w;
}

// One primitive as drawn, its vertices in model coordinates.
struct Drawn {
    platform::GlFeedbackKind kind;
    std::vector<P3> points;
    std::vector<std::array<float, 4>> colors;
};

// Runs `draw` in feedback mode under an oblique orthographic view of the box
// [-half, half]^3 (no face of a box-like model is seen edge-on) and maps the
// vertices back to the model.
inline std::vector<Drawn> Capture(const std::function<void()>& draw, double half = 30.0) {
    glViewport(0, 0, 256, 256);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double reach = half * 2.0;
    glOrtho(-reach, reach, -reach, reach, -reach, reach);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(-63, 1, 0, 0);
    glRotated(27, 0, 0, 1);
    glRotated(11, 0, 1, 0);
    const platform::GlFeedbackResult result = platform::CaptureFeedback([&] {
        glPushMatrix();
        draw();
        glPopMatrix();
    });
    EXPECT_FALSE(result.overflow);
    std::vector<Drawn> out;
    for (const platform::GlFeedbackItem& item : result.items) {
        Drawn d{item.kind, {}, {}};
        for (const platform::GlFeedbackVertex& v : item.vertices) {
            d.points.push_back(gltest::ModelOf(v));
            d.colors.push_back(v.color);
        }
        out.push_back(std::move(d));
    }
    return out;
}

inline double TriangleArea(const P3& a, const P3& b, const P3& c) {
    const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    const double x = uy * vz - uz * vy, y = uz * vx - ux * vz, z = ux * vy - uy * vx;
    return std::sqrt(x * x + y * y + z * z) / 2.0;
}

// Total area of the polygons drawn.
inline double Area(const std::vector<Drawn>& drawn) {
    double area = 0.0;
    for (const Drawn& d : drawn) {
        if (d.kind != platform::GlFeedbackKind::kPolygon) continue;
        for (std::size_t k = 1; k + 1 < d.points.size(); ++k) {
            area += TriangleArea(d.points[0], d.points[k], d.points[k + 1]);
        }
    }
    return area;
}

inline std::size_t Count(const std::vector<Drawn>& drawn, platform::GlFeedbackKind kind) {
    std::size_t n = 0;
    for (const Drawn& d : drawn) {
        if (d.kind == kind) ++n;
    }
    return n;
}

// Smallest and largest coordinate of every vertex drawn.
struct Box {
    P3 min{1e300, 1e300, 1e300};
    P3 max{-1e300, -1e300, -1e300};
};
inline Box Extent(const std::vector<Drawn>& drawn) {
    Box b;
    for (const Drawn& d : drawn) {
        for (const P3& p : d.points) {
            for (int k = 0; k < 3; ++k) {
                b.min[k] = std::min(b.min[k], p[k]);
                b.max[k] = std::max(b.max[k], p[k]);
            }
        }
    }
    return b;
}

inline std::vector<P3> Points(const std::vector<Drawn>& drawn) {
    std::vector<P3> all;
    for (const Drawn& d : drawn) all.insert(all.end(), d.points.begin(), d.points.end());
    return all;
}

// Whether some vertex lies within tol of p.
inline bool Touches(const std::vector<Drawn>& drawn, const P3& p, double tol = 2e-3) {
    for (const P3& q : Points(drawn)) {
        if (std::fabs(q[0] - p[0]) < tol && std::fabs(q[1] - p[1]) < tol &&
            std::fabs(q[2] - p[2]) < tol) {
            return true;
        }
    }
    return false;
}

// The view settings for the scope of a test, restored afterwards.
class ScopedSettings {
public:
    ScopedSettings() : saved_(g_GLSettings) {}
    ~ScopedSettings() { g_GLSettings = saved_; }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

private:
    GL_Settings saved_;
};

// A context fixture with the view settings kept.
class WallGlTest : public gltest::GlTest {
protected:
    ScopedSettings settings_;
};

}  // namespace viewtest
