// WALL elements: flat and circular walls with their outlines and openings,
// and the finishing of an outline (redundant points, corners, normal,
// registration in the document).
//
// Ownership: every wall made while one WALL element is read stays in that
// element's list until the document takes it (registration); whatever is
// left in the list when the element ends is freed then, and only then.  So
// a wall the reader lets go of ("discards") is never freed while another
// reference to it may still be used, and a registered wall is never freed
// by the reader.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/doc/document/document.h"
#include "app/doc/log_file.h"
#include "app/exchange/xml_import_readers.h"
#include "app/exchange/xml_values.h"
#include "app/model/circular_wall.h"
#include "platform/base/text.h"

namespace exchange {

namespace {

using platform::XmlElement;

constexpr double kWallPi = 3.1415927410125732;  // pi as a 32-bit real
constexpr int kMaxWallNumber = 10000;

std::optional<float> FloatAttr(const XmlElement& e, const char* name) {
    const std::optional<std::string> text = e.Attribute(name);
    return text ? ScanFloat(*text) : std::nullopt;
}

struct WallBuild {
    std::vector<std::unique_ptr<c_Wall>> pending;  // made here, not (yet) the document's
    std::vector<const c_Wall*> registered;         // taken over by the document
    std::vector<const c_Wall*> finished;           // outline finished once already
    c_Wall* current = nullptr;
    c_Wall* chord = nullptr;  // the flat wall that carries a chord
    float arcLength = 0.0f;

    c_Wall* Make(std::unique_ptr<c_Wall> wall) {
        pending.push_back(std::move(wall));
        return pending.back().get();
    }
    bool IsRegistered(const c_Wall* w) const {
        return std::find(registered.begin(), registered.end(), w) != registered.end();
    }
    bool IsFinished(const c_Wall* w) const {
        return std::find(finished.begin(), finished.end(), w) != finished.end();
    }
    // Hands the wall to the document's wall array at the slot of its number;
    // false (the wall stays here) when the number is outside 0..10000 or
    // the slot is taken.
    bool Register(CVELMDoc& doc, c_Wall* wall) {
        if (wall->m_number < 0 || wall->m_number > kMaxWallNumber) return false;
        for (auto& owned : pending) {
            if (owned.get() != wall) continue;
            if (!doc.m_Walls.Add(owned)) return false;
            registered.push_back(wall);
            std::erase_if(pending, [](const std::unique_ptr<c_Wall>& p) { return !p; });
            return true;
        }
        return false;
    }
};

bool IsCircular(const c_Wall* w) {
    return w != nullptr && w->m_kind == c_Wall::kCircularKind;
}

// Index of the last point of the wall's last contour.
int LastPointIndex(const c_Wall& wall) {
    int first = 0;
    int end = 0;
    if (!wall.ContourRange(int(wall.ContourCount()) - 1, first, end)) return -1;
    return end - 1;
}

void AppendWorldPoint(c_Wall& wall, const t_Point& p) {
    wall.AppendPoint(p, 1, -1);
}

// ---------------------------------------------------------------- outline

void FinishWallOutline(WallBuild& build, c_Wall& wall, std::vector<t_Point>& points,
                       std::vector<RoofOutstanding>& overstands, CVELMDoc& doc) {
    // A wall's outline is finished once; a second outline (an opening read
    // like a wall) would add its points to a wall already placed.
    if (build.IsFinished(&wall)) {
        LogPrintf("XML: Umriss der Wand %d schon abgeschlossen, weitere Punkte übergangen",
                  wall.m_number);
        return;
    }
    build.finished.push_back(&wall);
    ReduceOutlineRuns(points, overstands);
    if (points.size() < 3) {
        // No face to take a normal from: the wall is skipped.
        LogPrintf("XML: Wand %d hat nur %d Umrisspunkte, übergangen", wall.m_number,
                  int(points.size()));
        return;
    }
    const OutlineCorners corners = FindOutlineCorners(points);

    // Points and their overstands.
    const int world = IsCircular(&wall) ? 0 : 1;
    int firstIndex = -1;
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (!wall.AppendPoint(points[k], world, -1)) continue;
        const int at = LastPointIndex(wall);
        if (at < 0) continue;
        if (firstIndex < 0) firstIndex = at;
        wall.m_roofOutstanding[uint32_t(at)] = overstands[k];
    }
    if (firstIndex < 0 || wall.PointCount() < uint32_t(firstIndex) + points.size()) return;

    // Normal (when the file gave none) and placement.
    if (wall.m_normal.Length() < 0.1) {
        const auto at = [&](int i) { return wall.m_worldPoints[uint32_t(firstIndex + i)]; };
        const bool reObAfterReUn = corners.reOb > corners.reUn;
        const int a = reObAfterReUn ? corners.liOb : corners.reUn;
        const int b = reObAfterReUn ? corners.reUn : corners.liOb;
        at(corners.liUn).CalcNormal(wall.m_normal, at(a), at(b));
    }
    wall.CalcPlacementFromNormal();

    if (points.size() < 4) {
        LogPrintf("XML: Wand %d hat weniger als vier Umrisspunkte, nicht übernommen",
                  wall.m_number);
        return;
    }
    if (!build.Register(doc, &wall))
        LogPrintf("XML: Wand %d nicht übernommen (Nummer vergeben oder außerhalb 0..10000)",
                  wall.m_number);
}

// ------------------------------------------------------------------ circle

// A CIRCLE element: a circular wall in place of the flat wall of the WALL,
// placed by its angles or by a chord.
void ReadCircle(WallBuild& build, const XmlElement& circle, CVELMDoc& doc) {
    if (build.IsRegistered(build.current)) {
        // The document holds the wall already; replacing it now would take
        // it from under the document.
        LogPrintf("XML: CIRCLE nach dem Umriss der Wand %d übergangen", build.current->m_number);
        return;
    }
    if (const auto length = circle.Attribute("length")) {
        build.chord = build.current;
        // A length that does not read leaves the chord as it is.
        build.arcLength = ScanFloat(*length).value_or(-1.0f);
    }
    const auto moveX = FloatAttr(circle, "move_x");
    const auto moveZ = FloatAttr(circle, "move_z");
    if (moveX && moveZ) {
        auto made = std::make_unique<c_CircWall>(build.current->m_number, &doc);
        made->m_layer = build.current->m_layer;
        made->m_move = t_Point(*moveX, 0.0, *moveZ);
        c_Wall* circular = build.Make(std::move(made));
        if (build.chord) {
            const float moveY = FloatAttr(circle, "move_y").value_or(0.0f);
            AppendWorldPoint(*build.chord, t_Point(*moveX, moveY, 10.0));
        }
        build.current = circular;
    }
    if (!IsCircular(build.current)) return;
    const auto rx = FloatAttr(circle, "rotate_X");
    const auto ry = FloatAttr(circle, "rotate_Y");
    const auto rz = FloatAttr(circle, "rotate_Z");
    if (!rx || !ry || !rz) return;
    build.current->m_rotate = t_Point(*rx, *ry, *rz);
    if (!build.chord) {
        build.current->CalcPlacementFromAngles();
        return;
    }
    // Chord mode: the chord wall becomes the developed face of the arc, a
    // vertical rectangle 10 m high through the chord, widened to the arc.
    c_Wall& chord = *build.chord;
    AppendWorldPoint(chord, t_Point(*rx, *ry, 10.0));
    if (chord.PointCount() < 2) return;
    t_Point p0 = chord.m_worldPoints[0];
    t_Point p1 = chord.m_worldPoints[1];
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double c = std::sqrt(dx * dx + dy * dy);
    double angle = 0.0;
    if (c > 0.0001) {
        angle = std::acos(std::clamp(dx / c, -1.0, 1.0)) * 180.0 / kWallPi;
        if (dy < 0.0) angle = 360.0 - angle;
    }
    const double arc = build.arcLength >= 0.0f ? double(build.arcLength) : c;
    const double h = (arc - c) * 0.5;
    const double rad = angle * kWallPi / 180.0;
    const t_Point v(h * std::cos(rad), h * std::sin(rad), 0.0);
    p1 += v;
    p0 -= v;
    chord.SetPoint(p0, 1, 0);
    chord.SetPoint(p1, 1, 1);
    AppendWorldPoint(chord, t_Point(p0.x, p0.y, 0.0));
    chord.InsertPoint(t_Point(p1.x, p1.y, 0.0), 1, 1, -1);
}

// NORMALVECTOR of a circular wall; with a chord wall the placement of the
// chord's face becomes the circular wall's.
void ReadNormal(WallBuild& build, const XmlElement& e) {
    const auto x = FloatAttr(e, "X");
    const auto y = FloatAttr(e, "Y");
    const auto z = FloatAttr(e, "Z");
    if (!x || !y || !z || !IsCircular(build.current)) return;
    c_Wall& wall = *build.current;
    wall.m_normal = t_Point(*x, *y, *z);
    if (!build.chord) return;
    build.chord->m_normal = wall.m_normal;
    build.chord->CalcPlacementFromNormal();
    wall.m_move = build.chord->m_move;
    wall.m_rotate = build.chord->m_rotate;
    build.chord = nullptr;  // freed with the element's other leftovers
    wall.CalcPlacementFromAngles();
}

// --------------------------------------------------------------- elements

enum class Mode { kWall, kOpening };

void ReadWallElement(WallBuild& build, const XmlElement& element, CVELMDoc& doc, Mode mode) {
    const std::vector<XmlElement> children = element.Children();
    if (children.empty()) return;
    std::vector<t_Point> points;
    std::vector<RoofOutstanding> overstands;
    double depth = 0.0;
    bool tolerantOff = false;
    bool openingSeen = false;

    if (mode == Mode::kWall) {
        const auto name = element.Attribute("Name");
        const auto number = name ? ScanInt(*name) : std::nullopt;
        if (!number) return;
        build.current = build.Make(std::make_unique<c_FlatWall>(*number, &doc));
    } else {
        if (const auto d = FloatAttr(element, "Depth")) depth = *d;
        if (const auto t = element.Attribute("Tolerant"))
            tolerantOff = platform::ToLowerAscii(*t) != "true";
    }
    if (build.current == nullptr) return;
    if (mode == Mode::kWall) {
        if (const auto layer = element.Attribute("Layer")) {
            if (const auto v = ScanInt(*layer)) build.current->m_layer = *v;
        }
    }

    const auto addPoint = [&](double x, double y, double z, const XmlElement& e) {
        points.emplace_back(x, y, z);
        RoofOutstanding over{0.0, 0.0, 0.0, 0.0};
        if (const auto db = FloatAttr(e, "db")) over.db = *db;
        overstands.push_back(over);
    };
    for (const XmlElement& child : children) {
        const std::string tag = child.Name();
        if (tag == "VERTEX") {
            const auto x = FloatAttr(child, "X");
            const auto y = FloatAttr(child, "Y");
            const auto z = FloatAttr(child, "Z");
            if (x && y && z) addPoint(*x, *y, *z, child);
        } else if (tag == "SIDE") {
            const auto x = FloatAttr(child, "X");
            const auto z = FloatAttr(child, "Z");
            if (x && z) addPoint(*x, *z, 0.0, child);
        } else if (tag == "RECTANGLE") {
            if (!openingSeen) FinishWallOutline(build, *build.current, points, overstands, doc);
            openingSeen = true;
            ReadWallElement(build, child, doc, Mode::kOpening);
        } else if (tag == "DEPTH") {
            if (const auto d = ScanFloat(child.Text())) depth = *d;
        } else if (tag == "CIRCLE") {
            ReadCircle(build, child, doc);
        } else if (tag == "NORMALVECTOR") {
            ReadNormal(build, child);
        } else if (tag == "CENTER") {
            const auto x = FloatAttr(child, "X");
            const auto y = FloatAttr(child, "Y");
            if (x && y && IsCircular(build.current)) {
                auto& circle = static_cast<c_CircWall&>(*build.current);
                circle.m_centreX = *x;
                circle.m_centreY = *y;
            }
        } else if (tag == "RADIUS") {
            const auto r = FloatAttr(child, "r");
            if (r && IsCircular(build.current))
                static_cast<c_CircWall&>(*build.current).m_radius = *r;
        } else if (tag == "ANGLE") {
            const auto a = FloatAttr(child, "a");
            if (a && IsCircular(build.current))
                static_cast<c_CircWall&>(*build.current).m_startAngle = *a;
        }
    }

    if (mode == Mode::kWall) {
        if (!openingSeen) FinishWallOutline(build, *build.current, points, overstands, doc);
        return;
    }
    if (points.size() != 4) return;
    c_Wall& wall = *build.current;
    if (!wall.m_contours.Append(ContourData{0, 0, 0, 0.0})) return;
    const int contour = int(wall.ContourCount()) - 1;
    for (const t_Point& p : points) wall.AppendPoint(p, 1, contour);
    ContourData& record = wall.m_contours[uint32_t(contour)];
    record.depth = depth;
    record.tolerantOff = tolerantOff ? 1 : 0;
}

}  // namespace

void load_xml_WALL(ImportState& state, const XmlElement& wall) {
    WallBuild build;
    ReadWallElement(build, wall, state.doc, Mode::kWall);
    // Walls the document did not take are freed here, with the chord wall.
}

// ------------------------------------------------------------ phases 1, 2

void ReduceOutlineRuns(std::vector<t_Point>& points, std::vector<RoofOutstanding>& overstands) {
    if (points.empty()) return;
    const auto coord = [](const t_Point& p, int axis) {
        return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
    };
    const double refX = points[0].x;
    const double refY = points[0].y;
    bool allX = true;
    bool allY = true;
    int a = 0, b = 1, c = 2;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            if (points.size() == 4) break;
            if (allY) {
                a = 1, b = 2, c = 0;
            } else if (allX) {
                a = 0, b = 2, c = 1;
            } else {
                break;
            }
        }
        for (int i = 0; i + 1 < int(points.size());) {
            int base = i;
            int low = -1;
            int high = -1;
            bool baseRemoved = false;
            const auto count = [&] { return int(points.size()); };
            int j = (base + 1) % count();
            const auto remove = [&](int r) {
                points.erase(points.begin() + r);
                overstands.erase(overstands.begin() + r);
                if (low > r) --low;
                if (high > r) --high;
                if (base > r) --base;
                // The walk goes on at the next point: j + 1 when the removed
                // one lay after j, j itself when the list moved down under it.
                if (r > j) ++j;
                if (j >= count()) j = 0;
            };
            while (j != base) {
                const t_Point& pj = points[std::size_t(j)];
                if (pass == 0) {
                    if (pj.x != refX) allX = false;
                    if (pj.y != refY) allY = false;
                }
                const t_Point& pb = points[std::size_t(base)];
                if (coord(pj, a) != coord(pb, a) || coord(pj, b) != coord(pb, b)) break;
                if (low < 0) {
                    // The first member: it and the base are the candidates.
                    if (coord(pj, c) <= coord(pb, c)) {
                        low = j, high = base;
                    } else {
                        low = base, high = j;
                    }
                    j = (j + 1) % count();
                    continue;
                }
                const int m = j;
                const double mc = coord(pj, c);
                int removed;
                if (mc <= coord(pb, c)) {
                    if (mc < coord(points[std::size_t(low)], c)) {
                        removed = low;
                        const bool wasBase = removed == base;
                        remove(removed);
                        low = m > removed ? m - 1 : m;
                        if (wasBase) baseRemoved = true;
                    } else {
                        removed = m;
                        remove(removed);
                    }
                } else {
                    if (mc > coord(points[std::size_t(high)], c)) {
                        removed = high;
                        const bool wasBase = removed == base;
                        remove(removed);
                        high = m > removed ? m - 1 : m;
                        if (wasBase) baseRemoved = true;
                    } else {
                        removed = m;
                        remove(removed);
                    }
                }
                if (baseRemoved || count() < 2) break;
            }
            i = baseRemoved ? i + 1 : base + 1;
        }
    }
}

OutlineCorners FindOutlineCorners(const std::vector<t_Point>& p) {
    OutlineCorners k;
    bool allX = true;
    bool allY = true;
    for (const t_Point& q : p) {
        allX = allX && q.x == p[0].x;
        allY = allY && q.y == p[0].y;
    }
    const int n = int(p.size());
    if (allX || allY) {
        const auto h = [&](int i) { return allX ? p[std::size_t(i)].y : p[std::size_t(i)].x; };
        for (int i = 1; i < n; ++i) {
            if (h(i) < h(k.liOb)) k.liOb = i;
            if (h(i) <= h(k.liUn) && i != k.liOb) k.liUn = i;
            if (h(i) > h(k.reOb)) k.reOb = i;
            if (h(i) >= h(k.reUn) && i != k.reOb) k.reUn = i;
        }
    } else {
        double m = -1.0;
        for (int i = 1; i < n; ++i) {
            const double dx = p[std::size_t(i)].x - p[0].x;
            const double dy = p[std::size_t(i)].y - p[0].y;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < 0.001 && i != k.liOb) {
                k.liUn = i;
            } else if (d > m) {
                k.reOb = i;
                m = d;
            } else if (std::fabs(m - d) < 0.001 && i != k.reOb) {
                k.reUn = i;
            }
        }
    }
    const auto z = [&](int i) { return p[std::size_t(i)].z; };
    if (z(k.liUn) > z(k.liOb)) std::swap(k.liUn, k.liOb);
    if (z(k.reUn) > z(k.reOb)) std::swap(k.reUn, k.reOb);
    if (k.reOb < k.liOb) {
        std::swap(k.liOb, k.reOb);
        std::swap(k.liUn, k.reUn);
    }
    return k;
}

}  // namespace exchange
