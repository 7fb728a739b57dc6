/*
 * Turns the wall list into readable text and stores it as a log file. WallsText walks the walls in
 * list order and has AppendPoints add both outlines; WriteWallsFile then puts the finished string
 * in place in one step.
 */
#include "rigging/model/walls_file.h"

#include "platform/base/files.h"

namespace bravik {

namespace {

constexpr const char* kLineEnd = "\r\n";

std::string Bool(bool b) {
    return b ? "TRUE" : "FALSE";
}

std::string Pair(int32_t x, int32_t y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Keeps the stored order, so list 1 reads left to right and list 2 right to left. A point (0,
// 2500) with angle 0 and no connection ends in "Poly 1: (0, 2500), 0, 0".
void AppendPoints(std::string& out, const std::vector<TWallPoint>& points, int poly) {
    for (const TWallPoint& p : points) {
        out += "  Poly " + std::to_string(poly) + ": " + Pair(p.WPoint.X, p.WPoint.Y) + ", " +
               std::to_string(p.Angle) + ", " + std::to_string(p.Connect_to_Wall_No) + kLineEnd;
    }
}

}  // namespace

std::string WallsText(const InputModel& model) {
    std::string out;
    for (const auto& wall : model.WallList) {
        out += std::to_string(wall->Wall_No) + " : " + std::to_string(wall->Layer_No) + " " +
               Pair(wall->Wall_Begin.X, wall->Wall_Begin.Y) + " - " +
               Pair(wall->Wall_End.X, wall->Wall_End.Y) + ", " + std::to_string(wall->Thickness) +
               ", " + Bool(wall->Surround_by_Scaff) + kLineEnd;
        AppendPoints(out, wall->Polyline_1, 1);
        AppendPoints(out, wall->Polyline_2, 2);
        for (const TWallRect& r : wall->Rectangles) {
            out += "  Rect: " + Pair(r.WRect.Left, r.WRect.Top) + ", " +
                   Pair(r.WRect.Right, r.WRect.Bottom) + ", " + Bool(r.Consider_for_Scaffold) +
                   kLineEnd;
        }
    }
    return out;
}

std::filesystem::path WallsFilePath() {
    return platform::CorvaneHome() / "log" / "walls.txt";
}

void WriteWallsFile(const InputModel& model) {
    const std::filesystem::path file = WallsFilePath();
    // The folder must exist before the file can be written into it.
    platform::MakeDirectories(file.parent_path());
    platform::WriteFileAtomic(file, WallsText(model));
}

}  // namespace bravik
