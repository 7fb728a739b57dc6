#include "tests/rigging/driver/building.h"

#include <algorithm>
#include <vector>

namespace rigtest {

const char* const kPresettingExtensions =
    "ext G H R,501,1,0 B,411,1,0 U,6,1,141 V,6,1,0 S,271,1,0 G,251,1,0 D,6,1,0 M,101,1,0\n"
    "ext Z H R,501,1,0 B,411,1,0 U,6,1,141 V,6,1,0 S,271,1,0 E,411,4,0 G,251,1,0 D,6,1,0\n"
    "ext A H R,516,1,0 B,411,1,0 V,6,1,0 S,271,1,0 E,411,4,0 G,251,1,0 D,6,1,0 N,521,1,0\n";

namespace {

struct Point {
    int64_t x = 0;
    int64_t y = 0;
};

std::string Num(int64_t v) {
    return std::to_string(v);
}

}  // namespace

std::vector<std::pair<int64_t, int64_t>> BuildingCorners(const BuildingShape& shape) {
    // Counter-clockwise: the bottom side to the right, the right side up,
    // the teeth along the top to the left, the left side down.  Each tooth
    // adds four walls; the bottom, the right side, the stretch left of the
    // last tooth and the left side are two more (4k + 2).  A jog in the
    // bottom side adds two more where the count asks for it.
    const int32_t walls = std::max(8, shape.walls);
    const bool jog = walls % 4 == 0;
    const int32_t teeth = std::max(1, (walls - (jog ? 4 : 2)) / 4);
    const int64_t w = shape.wallLength;
    const int64_t depth = 2 * w;  // from the bottom to the foot of the teeth
    const int64_t x0 = 2 * w * teeth;
    std::vector<Point> points{{0, 0}};
    if (jog) {
        points.push_back({x0 / 2, 0});
        points.push_back({x0 / 2, -w});
        points.push_back({x0, -w});
    } else {
        points.push_back({x0, 0});
    }
    points.push_back({x0, depth});
    int64_t x = x0;
    for (int32_t i = 0; i < teeth; ++i) {
        points.push_back({x, depth + w});
        points.push_back({x - w, depth + w});
        points.push_back({x - w, depth});
        x -= 2 * w;
        if (i + 1 < teeth) points.push_back({x, depth});
    }
    points.push_back({0, depth});
    // Join collinear stretches: every wall ends at a corner.
    std::vector<Point> corners;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[(i + points.size() - 1) % points.size()];
        const Point& b = points[i];
        const Point& c = points[(i + 1) % points.size()];
        const bool straight = (a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y);
        if (!straight) corners.push_back(b);
    }
    std::vector<std::pair<int64_t, int64_t>> result;
    for (const Point& p : corners) result.emplace_back(p.x, p.y);
    return result;
}

std::string BuildingText(const BuildingShape& shape) {
    std::vector<Point> corners;
    for (const auto& [x, y] : BuildingCorners(shape)) corners.push_back({x, y});

    std::string text =
        "placeholder layer=-1\n"
        "defaults manufact=1 system=2 wall_distance=300 eaves=500 angle_mode=4500 "
        "circle_mode=2250\n"
        "lf A H height=2000 width=732\n"
        "lf Z H height=2000 width=732 wkind=S\n"
        "lf G H height=2000 width=732 wkind=S\n"
        "lengths S 3072:1 2572:2 2072:2 1572:2\n"
        "lengths E 3072:1 2572:1\n"
        "lengths K 1088 732\n";
    text += kPresettingExtensions;
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
        const Point& a = corners[i];
        const Point& b = corners[(i + 1) % n];
        const int64_t length = std::max(std::llabs(b.x - a.x), std::llabs(b.y - a.y));
        const size_t no = i + 1;
        text += "wall " + Num(static_cast<int64_t>(no)) + " layer=0 begin=" + Num(a.x) + "," +
                Num(a.y) + " end=" + Num(b.x) + "," + Num(b.y) +
                " next=" + Num(static_cast<int64_t>(no % n + 1)) + "\n";
        text += "upper 0," + Num(shape.height) + " " + Num(length) + "," + Num(shape.height) + "\n";
        text += "lower " + Num(length) + ",0 0,0\n";
        if (!shape.windows || length < 3000) continue;
        // A window in every storey of 3 m, in the middle of the wall.
        for (int64_t floor = 0; floor + 3000 <= shape.height; floor += 3000) {
            const int64_t mid = length / 2;
            text += "rect " + Num(mid - 600) + "," + Num(floor + 2200) + "," + Num(mid + 600) +
                    "," + Num(floor + 1000) + " depth=200\n";
        }
    }
    return text;
}

std::string WithPresettingExtensions(const std::string& text) {
    // The extensions belong to the defaults: before the first stripe or
    // wall block.
    size_t at = text.find("\nwall ");
    const size_t stripe = text.find("\nstripe ");
    if (stripe < at) at = stripe;
    if (at == std::string::npos) return text + kPresettingExtensions;
    return text.substr(0, at + 1) + kPresettingExtensions + text.substr(at + 1);
}

Fixture Building(const BuildingShape& shape) {
    return Fixture::Parse(BuildingText(shape));
}

}  // namespace rigtest
