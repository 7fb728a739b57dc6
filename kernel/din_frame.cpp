/*
 * Turns a wall outline given as JSON into a triangle and a rectangle with their sizes, and keeps
 * the answer as JSON text for the host to fetch. A calculation parses the outline, derives the
 * areas from its extreme points and replaces the text in one shared buffer. The host therefore
 * calculates first and then copies with DINGetResult, before the next calculation of either kind
 * overwrites the text. Unusable input ends as an empty result and a trace, not as an exception.
 */
#include "kernel/din_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "common/debug_output.h"

namespace oskel {

namespace {

using DinJson = nlohmann::ordered_json;

// Empty until the first calculation, so DINGetResult then answers 0.
std::string& DinResultBuffer() {
    static std::string buffer;
    return buffer;
}

// Each the first index in input order at which the extreme occurs.
template <class Better>
size_t FirstExtreme(const std::vector<TDinPoint>& p, Better better) {
    // The list must not be empty, since the caller indexes with the result. The comparison has to
    // be strict to keep the first of equals: for heights 0, 5, 5 the highest is index 1.
    size_t best = 0;
    for (size_t k = 1; k < p.size(); ++k) {
        if (better(p[k], p[best])) best = k;
    }
    return best;
}

struct DinInput {
    int64_t No = 0;
    double Left = 0;
    double Right = 0;
    std::vector<TDinPoint> Pnts;
};

// Takes integers and fractions, but not numbers written as text. The exceptions here and in
// ParseDinInput are caught in CalcFrame.
double DinNumber(const DinJson& json, const char* name) {
    const auto it = json.find(name);
    if (it == json.end() || !it->is_number()) {
        throw std::invalid_argument(std::string("\"") + name + "\" is missing or not a number");
    }
    return it->get<double>();
}

DinInput ParseDinInput(std::string_view text) {
    const DinJson json = DinJson::parse(text);
    if (!json.is_object()) throw std::invalid_argument("the outline is not a JSON object");
    DinInput input;
    const auto no = json.find("No");
    // A whole number written as a fraction, such as 5.0, is refused as well.
    if (no == json.end() || !no->is_number_integer()) {
        throw std::invalid_argument("\"No\" is missing or not an integer");
    }
    input.No = no->get<int64_t>();
    input.Left = DinNumber(json, "LeftOverlaping");
    input.Right = DinNumber(json, "RightOverlaping");
    const auto areas = json.find("Areas");
    // The order matters: the emptiness test has to come before the first element is touched.
    // Further areas are ignored.
    if (areas == json.end() || !areas->is_array() || areas->empty() || !(*areas)[0].is_object()) {
        throw std::invalid_argument("\"Areas\" holds no outline");
    }
    const auto pnts = (*areas)[0].find("Pnts");
    if (pnts == (*areas)[0].end() || !pnts->is_array()) {
        throw std::invalid_argument("\"Pnts\" is missing");
    }
    for (const DinJson& p : *pnts) {
        if (!p.is_object()) throw std::invalid_argument("a point is not an object");
        input.Pnts.push_back({DinNumber(p, "x"), DinNumber(p, "y")});
    }
    return input;
}

int32_t CalcFrame(std::string_view outlineJson) {
    DinJson result;
    try {
        const DinInput input = ParseDinInput(outlineJson);
        result["No"] = input.No;
        result["Areas"] = DinJson::array();
        for (const TDinArea& area : CalcFrameAreas(input.Pnts, input.Left, input.Right)) {
            DinJson a;
            a["Size"] = area.Size;
            a["Pnts"] = DinJson::array();
            for (const TDinPoint& p : area.Pnts) a["Pnts"].push_back({{"x", p.x}, {"y", p.y}});
            result["Areas"].push_back(std::move(a));
        }
    } catch (const std::exception& e) {
        common::TheDebugOutput().SendError("DIN frame: %s", {std::string(e.what())});
        // Starts afresh, because the exception may have come after "No" or some areas were already
        // filled in.
        result = DinJson::object();
        result["No"] = 0;
        result["Areas"] = DinJson::array();
    }
    DinResultBuffer() = result.dump(2, ' ', false, DinJson::error_handler_t::replace);
    // The length in bytes, without a terminating zero.
    return static_cast<int32_t>(DinResultBuffer().size());
}

}  // namespace

// Sums the signed trapezoids between each edge and the x axis; the modulo closes the polygon. For
// (0,0), (2,0), (2,3), (0,3) only the top edge counts: (3 + 3) * (2 - 0) = 12, halved 6. The
// reverse order gives -6, and an empty polygon 0.
double PolygonSize(const std::vector<TDinPoint>& polygon) {
    double sum = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const TDinPoint& a = polygon[i];
        const TDinPoint& b = polygon[(i + 1) % polygon.size()];
        sum += (a.y + b.y) * (a.x - b.x);
    }
    return sum / 2;
}

std::vector<TDinArea> CalcFrameAreas(const std::vector<TDinPoint>& p, double left, double right) {
    if (p.size() < 3) return {};
    const size_t n = p.size();
    // From here on t, b, l and r are the indices of the highest, lowest, leftmost and rightmost
    // point.
    const size_t t =
        FirstExtreme(p, [](const TDinPoint& a, const TDinPoint& b) { return a.y > b.y; });
    const size_t b =
        FirstExtreme(p, [](const TDinPoint& a, const TDinPoint& c) { return a.y < c.y; });
    const size_t l =
        FirstExtreme(p, [](const TDinPoint& a, const TDinPoint& c) { return a.x < c.x; });
    const size_t r =
        FirstExtreme(p, [](const TDinPoint& a, const TDinPoint& c) { return a.x > c.x; });
    // The neighbours of the top point, wrapping round the ends. Adding n first keeps the unsigned
    // index from running below 0 when t is 0.
    const size_t before = (t + n - 1) % n;
    const size_t after = (t + 1) % n;
    // In a counter-clockwise outline the point before the top is the right eaves and the one after
    // it the left. A top already at the outer edge is its own eaves: for (0,0), (10,0), (10,6),
    // (0,6) the top is (10,6), and the point before it would put the eaves at the foot.
    const size_t e1 = std::fabs(p[t].x - p[r].x) <= 0.000001 ? t : before;
    const size_t e2 = std::fabs(p[t].x - p[l].x) <= 0.000001 ? t : after;

    TDinArea triangle;
    // The overhang does not widen the triangle. For (0,0), (10,0), (10,6), (5,9), (0,6) it is
    // (0,6), (10,6), (5,9) with size 15; under a flat top it is still returned, with size 0.
    triangle.Pnts = {{p[l].x, p[e2].y}, {p[r].x, p[e2].y}, {p[t].x, p[t].y}};
    triangle.Size = PolygonSize(triangle.Pnts);
    TDinArea rectangle;
    // With an overhang of 1 on both sides the same gabled outline gives x from -1 to 11 and y from
    // 0 to 6, size 72. Its height comes from e1, the triangle's base from e2, so uneven eaves give
    // different levels.
    rectangle.Pnts = {{p[l].x - left, p[b].y},
                      {p[r].x + right, p[b].y},
                      {p[r].x + right, p[e1].y},
                      {p[l].x - left, p[e1].y}};
    rectangle.Size = PolygonSize(rectangle.Pnts);
    return {triangle, rectangle};
}

int32_t DINCalcWorkingFrame(std::string_view outlineJson) {
    return CalcFrame(outlineJson);
}

int32_t DINCalcSecurityFrame(std::string_view outlineJson) {
    return CalcFrame(outlineJson);
}

// Copies at most size bytes and adds no terminating zero. The full length is returned in any case,
// so a call with null asks for the size needed; a 100 byte text with size 40 copies 40 and returns
// 100.
int32_t DINGetResult(char* dest, int32_t size) {
    const std::string& text = DinResultBuffer();
    if (dest != nullptr && size > 0) {
        std::memcpy(dest, text.data(), std::min<size_t>(static_cast<size_t>(size), text.size()));
    }
    return static_cast<int32_t>(text.size());
}

// Refers to the shared buffer itself, so its content changes with the next calculation.
const std::string& DinResult() {
    return DinResultBuffer();
}

}  // namespace oskel
