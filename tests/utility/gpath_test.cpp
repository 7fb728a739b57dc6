// Scaffold paths: the figures of hand-checked paths, the corner kinds, the
// fill and overshoot rules, the edits of a path and parallel lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "utility/gpath.h"

namespace {

using fwutil::CornerKind;
using fwutil::LineIntersection;
using fwutil::TArea;
using fwutil::TFieldFillMode;
using fwutil::TGPath;
using fwutil::TGPaths;
using fwutil::TPointF;
using fwutil::TurnAngle;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Rect(const char* a, const char* b, const char* c, const char* d) {
    return std::string(a) + ";" + b + ";" + c + ";" + d + "\n";
}

// The field lengths of an area, in the order laid.
std::vector<float> Lengths(const TArea& area) {
    std::vector<float> lengths;
    for (const auto& field : area.FFields) lengths.push_back(std::round(field->Len() * 10) / 10);
    return lengths;
}

TEST(PathGeometry, TurnAnglesAndCornerKinds) {
    EXPECT_DOUBLE_EQ(TurnAngle({1, 0}, {1, 0}), 180);
    EXPECT_DOUBLE_EQ(TurnAngle({1, 0}, {0, 1}), 270);   // a quarter turn counter-clockwise
    EXPECT_DOUBLE_EQ(TurnAngle({1, 0}, {0, -1}), 90);   // a quarter turn clockwise
    EXPECT_DOUBLE_EQ(TurnAngle({1, 0}, {-1, 0}), 360);  // reversed
    const std::pair<double, int> kinds[] = {{0, 0},   {89.9, 0}, {90, 1},  {134.9, 1}, {135, 2},
                                            {179, 2}, {180, 3},  {181, 4}, {225, 4},   {225.1, 5},
                                            {269, 5}, {270, 6},  {360, 6}};
    for (const auto& [angle, kind] : kinds) EXPECT_EQ(CornerKind(angle), kind) << angle;
}

TEST(PathGeometry, ParallelLinesGiveAFinitePointOnTheFirstLine) {
    bool parallel = false;
    const TPointF crossing = LineIntersection({0, 0}, {2, 0}, {1, -1}, {1, 1}, &parallel);
    EXPECT_FALSE(parallel);
    EXPECT_FLOAT_EQ(crossing.x, 1);
    EXPECT_FLOAT_EQ(crossing.y, 0);
    const TPointF p = LineIntersection({0, 0}, {10, 0}, {4, 5}, {8, 5}, &parallel);
    EXPECT_TRUE(parallel);
    EXPECT_FLOAT_EQ(p.x, 4);  // the point of the first line nearest to the second's start
    EXPECT_FLOAT_EQ(p.y, 0);
    const TPointF same = LineIntersection({3, 3}, {3, 3}, {4, 5}, {8, 5}, &parallel);
    EXPECT_TRUE(parallel);
    EXPECT_FLOAT_EQ(same.x, 3);

    // A path that turns straight back meets parallel lines in its corner
    // steps; its figures stay numbers.
    TGPaths paths;
    paths.AddPath();
    paths.AddPoint(0, 0, 0, true);
    paths.AddPoint(0, 1000, 0, true);
    paths.AddPoint(0, 400, 0, true);
    const std::string text = paths.GetAreas(0) + paths.GetFields(0);
    EXPECT_THAT(text, Not(HasSubstr("NAN")));
    EXPECT_THAT(text, Not(HasSubstr("INF")));
    EXPECT_THAT(text, Not(HasSubstr("nan")));
    EXPECT_THAT(text, Not(HasSubstr("inf")));
}

TEST(PathAreas, AStraightSegmentIsFilledFromBothEnds) {
    TGPaths paths;
    EXPECT_EQ(paths.AddPath(), 0);
    EXPECT_EQ(paths.AddPoint(0, 0, 0, false), 1);
    EXPECT_EQ(paths.GetAreas(0), "");
    EXPECT_EQ(paths.AddPoint(0, 500, 0, false), 2);
    EXPECT_EQ(paths.GetAreas(0),
              Rect("0.0000;26.0000", "500.0000;26.0000", "500.0000;99.0000", "0.0000;99.0000"));
    EXPECT_EQ(
        paths.GetFields(0),
        Rect("0.0000;26.0000", "300.0000;26.0000", "300.0000;99.0000", "0.0000;99.0000") +
            Rect("300.0000;26.0000", "500.0000;26.0000", "500.0000;99.0000", "300.0000;99.0000"));
    EXPECT_FLOAT_EQ(paths.Path(0).Areas()[0]->Gap, 0);
}

// A segment so long (or not a number) that a field no longer shortens the
// rest in single precision: the filling ends instead of laying fields until
// memory runs out.  Below that the fields are laid as ever.
TEST(PathAreas, FillingEndsWhenTheRestNoLongerShrinks) {
    struct Case {
        float x;
        size_t maxFields;
    };
    const Case cases[] = {
        {1e10f, 0},                                   // 1e10 - 300 is 1e10 again
        {3e38f, 0},                                   // near the largest single
        {std::numeric_limits<float>::infinity(), 0},  // the rest is not finite
        {std::nanf(""), 0},
        {1e7f, 33336},  // every field still counts: 33333 of 300 and a few more
    };
    for (const Case& c : cases) {
        TGPath path(1);
        path.AddPoint(0, 0, false);
        path.AddPoint(c.x, 0, false);
        ASSERT_EQ(path.AreasCount(), 1) << c.x;
        EXPECT_LE(path.Areas()[0]->FFields.size(), c.maxFields) << c.x;
    }
    TGPath path(1);
    path.AddPoint(0, 0, false);
    path.AddPoint(1e7f, 0, false);
    const TArea& area = *path.Areas()[0];
    EXPECT_GT(area.FFields.size(), 33333u);
    EXPECT_LT(area.Gap, 50.0f);
}

TEST(PathAreas, AnOpenEndIsExtendedSoThatOneMoreFieldFits) {
    TGPath path(1);
    path.AddPoint(0, 0, false);
    path.AddPoint(480, 0, false);
    const TArea& area = *path.Areas()[0];
    // 300, 100, 50 leave 30; the end moves by 50 - 30 + 1 and the refill
    // lays 300 and 200 over 501.
    EXPECT_EQ(Lengths(area), (std::vector<float>{300, 200}));
    EXPECT_FLOAT_EQ(area.Points[1].x, 501);
    EXPECT_FLOAT_EQ(area.Gap, 0);
}

// The L-shaped path (0,0) (1000,0) (1000,1000) with the defaults, checked by
// hand: a corner of kind 6 on the area side.
TEST(PathAreas, LShapedPathWhoseFirstAreaDominatesTheCorner) {
    TGPaths paths;
    paths.AddPath();
    paths.AddPoint(0, 0, 0, true);
    paths.AddPoint(0, 1000, 0, true);
    paths.AddPoint(0, 1000, 1000, true);
    // The first area ends at the second's inner line x = 974 and, having no
    // neighbour at its start, is extended there by 50 - 24 + 0.1; the second
    // starts at the first's outer line y = 99.
    EXPECT_EQ(paths.GetAreas(0),
              Rect("-26.1000;26.0000", "974.0000;26.0000", "974.0000;99.0000", "-26.1000;99.0000") +
                  Rect("974.0000;99.0000", "974.0000;1000.0000", "901.0000;1000.0000",
                       "901.0000;99.0000"));
    EXPECT_EQ(
        paths.GetFields(0),
        // first area: 300 (start), 300 (end), 300 (start), 100 (end)
        Rect("-26.1000;26.0000", "273.9000;26.0000", "273.9000;99.0000", "-26.1000;99.0000") +
            Rect("674.0000;26.0000", "974.0000;26.0000", "974.0000;99.0000", "674.0000;99.0000") +
            Rect("273.9000;26.0000", "573.9000;26.0000", "573.9000;99.0000", "273.9000;99.0000") +
            Rect("574.0000;26.0000", "674.0000;26.0000", "674.0000;99.0000", "574.0000;99.0000") +
            // second area: 300 (start), 300 (end), 300 (start); 1.0 left
            Rect("974.0000;99.0000", "974.0000;399.0000", "901.0000;399.0000", "901.0000;99.0000") +
            Rect("974.0000;700.0000", "974.0000;1000.0000", "901.0000;1000.0000",
                 "901.0000;700.0000") +
            Rect("974.0000;399.0000", "974.0000;699.0000", "901.0000;699.0000",
                 "901.0000;399.0000"));
    EXPECT_FLOAT_EQ(paths.Path(0).Areas()[1]->Gap, 1.0f);
}

TEST(PathAreas, LShapedPathWhoseSecondAreaDominatesTheCorner) {
    TGPath path(1);
    path.AddPoint(0, 0, false);
    path.AddPoint(1000, 0, false);
    path.AddPoint(1000, 1000, false);
    const TArea& first = *path.Areas()[0];
    const TArea& second = *path.Areas()[1];
    // The first ends at the second's outer line x = 901 ...
    EXPECT_FLOAT_EQ(first.Points[1].x, 901);
    EXPECT_EQ(Lengths(first), (std::vector<float>{300, 300, 300}));
    EXPECT_FLOAT_EQ(first.Gap, 1.0f);
    // ... the second starts at the first's inner line y = 26 and reaches
    // 27 beyond its end.
    EXPECT_FLOAT_EQ(second.Points[0].x, 974);
    EXPECT_FLOAT_EQ(second.Points[0].y, 26);
    EXPECT_FLOAT_EQ(second.Points[1].y, 1027);
    EXPECT_EQ(Lengths(second), (std::vector<float>{300, 300, 300, 100}));
}

TEST(PathAreas, ACornerTurningAwayFromTheAreaSide) {
    TGPath path(1);
    path.AddPoint(0, 0, false);
    path.AddPoint(1000, 0, false);
    path.AddPoint(1000, -1000, false);  // kind 1; the second area dominates
    const TArea& first = *path.Areas()[0];
    const TArea& second = *path.Areas()[1];
    EXPECT_FLOAT_EQ(first.Points[1].x, 1026);  // the second's inner line
    EXPECT_FLOAT_EQ(first.Points[2].x, 1026);
    EXPECT_FLOAT_EQ(second.Points[0].y, 99);  // the first's outer line
    EXPECT_FLOAT_EQ(second.Points[0].x, 1026);
    EXPECT_FLOAT_EQ(second.Points[3].x, 1099);
    EXPECT_TRUE(second.PrevCanGap);
}

TEST(PathAreas, ShortSegmentsKeepWhatTheyHad) {
    TGPaths paths;
    paths.AddPath();
    paths.AddPoint(0, 0, 0, false);
    paths.AddPoint(0, 0.5f, 0, false);
    // Not longer than 1: the corners it had, all zero for a new area.
    EXPECT_EQ(paths.GetAreas(0),
              Rect("0.0000;0.0000", "0.0000;0.0000", "0.0000;0.0000", "0.0000;0.0000"));
    paths.SetLastPoint(0, 500, 0);
    ASSERT_EQ(paths.Path(0).Areas()[0]->FFields.size(), 2u);
    // Shortened to 5 (not longer than MinLen): plain corners, no new fields,
    // the fields of the longer segment stay.
    paths.SetLastPoint(0, 5, 0);
    EXPECT_EQ(paths.GetAreas(0),
              Rect("0.0000;26.0000", "5.0000;26.0000", "5.0000;99.0000", "0.0000;99.0000"));
    EXPECT_EQ(paths.Path(0).Areas()[0]->FFields.size(), 2u);
}

TEST(PathEdits, ClosingRemovingAndSwitching) {
    TGPaths paths;
    paths.AddPath();
    EXPECT_TRUE(paths.SetLastPoint(0, 5, 5));  // fewer than two points: nothing happens
    paths.AddPoint(0, 0, 0, true);
    paths.AddPoint(0, 1000, 0, true);
    paths.AddPoint(0, 1000, 1000, true);
    paths.AddPoint(0, 0, 1000, true);
    EXPECT_TRUE(paths.SetLastPoint(0, 0, 900));
    // Within 1.0 of the first point the path closes: reported, but done.
    EXPECT_FALSE(paths.SetLastPoint(0, 0.5f, 0.5f));
    TGPath& path = paths.Path(0);
    EXPECT_EQ(path.Areas().front()->PrevArea, path.Areas().back().get());
    EXPECT_EQ(path.Areas().back()->NextArea, path.Areas().front().get());
    EXPECT_FLOAT_EQ(path.Points().back().x, 0.5f);
    // The link stays when the point moves away again.
    EXPECT_TRUE(paths.SetLastPoint(0, 0, 500));
    EXPECT_EQ(path.Areas().front()->PrevArea, path.Areas().back().get());

    // Switching the corner at (1000, 0) swaps which side dominates it.
    const bool before = path.Areas()[0]->NextDominants;
    EXPECT_TRUE(path.SwitchCorner(1000.5f, 0));
    EXPECT_EQ(path.Areas()[0]->NextDominants, !before);
    EXPECT_EQ(path.Areas()[1]->PrevDominants, before);
    EXPECT_FALSE(path.SwitchCorner(500, 500));

    path.DelLastPoint();
    EXPECT_EQ(path.PointsCount(), 3);
    EXPECT_EQ(path.Areas().back()->NextArea, nullptr);
    EXPECT_EQ(path.Areas().front()->PrevArea, nullptr);
    path.DelLastPoint();
    path.DelLastPoint();  // two points: the whole path goes
    EXPECT_EQ(path.PointsCount(), 0);
    EXPECT_EQ(path.AreasCount(), 0);

    EXPECT_THROW(paths.GetAreas(1), std::out_of_range);
    EXPECT_THROW(paths.AddPoint(-1, 0, 0, true), std::out_of_range);
}

TEST(PathAreas, FloatingDistanceMovesTheNeighboursOfAGap) {
    TGPath path(1);
    path.AddPoint(0, 0, true);
    path.AddPoint(1000, 0, true);
    path.AddPoint(1000, 1000, true);
    path.AddPoint(2000, 1000, true);
    TArea& middle = *path.Areas()[1];
    middle.Gap = 30;
    middle.CalcFloating();
    EXPECT_FLOAT_EQ(path.Areas()[0]->Dist, 26 - 15);
    EXPECT_FLOAT_EQ(path.Areas()[2]->Dist, 26 - 15);
    TArea& last = *path.Areas()[2];
    last.Gap = 30;
    last.CalcFloating();  // one neighbour: the whole gap
    EXPECT_FLOAT_EQ(middle.Dist, 26 - 30);

    // Through the fill mode: every area is recalculated from the path's
    // distance, then the neighbours of gaps move nearer.
    path.SetFieldFillMode(
        {TFieldFillMode::ffmLeft, TFieldFillMode::ffmRight, TFieldFillMode::ffmFloatDist});
    bool moved = false;
    for (const auto& area : path.Areas()) moved = moved || area->Dist < 26;
    EXPECT_TRUE(moved);
    std::string debug;
    path.OnDebug = [&](const std::string& line) { debug = line; };
    path.CalcAreas();
    EXPECT_THAT(debug, ::testing::MatchesRegex("Calc = [0-9]+us"));
}

TEST(PathAreas, FillModesAndSlit) {
    TGPath path(1);
    path.AddPoint(0, 0, false);
    path.AddPoint(480, 0, false);
    path.SetFieldFillMode({TFieldFillMode::ffmRight});
    // Only from the end: 300, 100, 50; no overshoot.
    EXPECT_EQ(Lengths(*path.Areas()[0]), (std::vector<float>{300, 100, 50}));
    EXPECT_FLOAT_EQ(path.Areas()[0]->FFields[0]->FPoints[1].x, 480);
    path.SetFieldFillMode({TFieldFillMode::ffmSlit});
    // No field at all; the slit shortens both ends the area does not dominate.
    EXPECT_TRUE(path.Areas()[0]->FFields.empty());
    EXPECT_FLOAT_EQ(path.Areas()[0]->Points[1].x, 470);
    EXPECT_FLOAT_EQ(path.Areas()[0]->Points[0].x, 0);  // its start it dominates
}

}  // namespace

namespace drawing {

using fwutil::TPointList;

std::string PointsText(const TPointList& points) {
    std::string text;
    for (const auto& p : points)
        text += " " + std::to_string(int(std::lround(p.x))) + "," +
                std::to_string(int(std::lround(p.y)));
    return text;
}

// Every event of Draw as one line, in the order called.
std::vector<std::string> DrawLog(TGPath& path) {
    std::vector<std::string> log;
    path.OnDrawPath = [&](const TPointList& p) { log.push_back("path" + PointsText(p)); };
    path.OnDrawFields = [&](const TPointList& p) { log.push_back("field" + PointsText(p)); };
    path.OnDrawArea = [&](const TPointList& p) { log.push_back("area" + PointsText(p)); };
    path.OnDrawHelp = [&](const TPointList& p) { log.push_back("help" + PointsText(p)); };
    path.OnDescription = [&](TPointF at, double angle, const std::string& text, int kind) {
        log.push_back("text" + PointsText({at}) + " " + std::to_string(int(angle)) + " " + text +
                      " " + std::to_string(kind));
    };
    path.Draw();
    return log;
}

}  // namespace drawing

TEST(PathDrawing, EventsInOrderAndOnlyForAreasLongerThanMinLen) {
    TGPath path(1);
    path.Draw();  // no event assigned: nothing to call
    path.AddPoint(0, 0, false);
    EXPECT_EQ(drawing::DrawLog(path), std::vector<std::string>{});  // one point: no path yet
    path.AddPoint(500, 0, false);
    EXPECT_THAT(drawing::DrawLog(path),
                ::testing::ElementsAre("path 0,0 500,0", "field 0,26 300,26 300,99 0,99",
                                       "field 300,26 500,26 500,99 300,99",
                                       "area 0,26 500,26 500,99 0,99", "text 150,63 0 300 0",
                                       "text 400,63 0 200 0", "text 250,-20 0 26.0 2"));

    // An L: each drawn area gets the helper line towards each neighbour; a
    // third segment not longer than MinLen is neither drawn nor described.
    TGPath corner(1);
    corner.AddPoint(0, 0, true);
    corner.AddPoint(1000, 0, true);
    corner.AddPoint(1000, 1000, true);
    corner.AddPoint(1000, 1005, true);
    const auto log = drawing::DrawLog(corner);
    EXPECT_EQ(log.front(), "path 0,0 1000,0 1000,1000 1000,1005");
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.starts_with("area"); }),
              2);
    EXPECT_THAT(log, ::testing::Contains(HasSubstr("text 1020,500 270 26.0 2")));
    // Towards the second area; towards the first and the short third (longer
    // than 1).
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.starts_with("help"); }),
              3);
}

TEST(PathDrawing, DirectionTurnAndLengthOfAnArea) {
    TGPath path(1);
    path.AddPoint(0, 0, true);
    path.AddPoint(1000, 0, true);
    path.AddPoint(1000, 600, true);
    EXPECT_DOUBLE_EQ(path.GetAbsAngle(0), 0);
    EXPECT_DOUBLE_EQ(path.GetAbsAngle(1), 90);
    EXPECT_DOUBLE_EQ(path.GetRelAngle(0), 270);  // a quarter turn counter-clockwise
    EXPECT_DOUBLE_EQ(path.GetDistance(0), 1000);
    EXPECT_DOUBLE_EQ(path.GetDistance(1), 600);
    EXPECT_THROW(path.GetRelAngle(1), std::out_of_range);  // the last area has no next one
    EXPECT_THROW(path.GetAbsAngle(2), std::out_of_range);
    EXPECT_THROW(path.GetDistance(-1), std::out_of_range);
}

// A closed square with a switched corner and changed values comes back
// from its JSON text and from a file with the same areas and fields.
TEST(PathJson, RoundTripKeepsPointsValuesDominanceAndClosing) {
    TGPath path(3);
    for (auto [x, y] : {std::pair{0, 0}, {1000, 0}, {1000, 800}, {0, 800}, {0, 5}}) {
        path.AddPoint(float(x), float(y), true);
    }
    ASSERT_FALSE(path.SetLastPoint(0.2f, 0.1f));  // closes
    ASSERT_TRUE(path.SwitchCorner(1000, 800));
    path.SetDist(30);
    path.SetLengthList({250, 100});
    path.SetFieldFillMode({TFieldFillMode::ffmLeft, TFieldFillMode::ffmSlit});
    path.SetDistMax(40);
    path.FMinLen = 20;

    const std::string json = path.AsJson();
    EXPECT_THAT(json, ::testing::StartsWith("{\r\n  \"points\":\r\n  [\r\n"));
    EXPECT_THAT(json, HasSubstr("\"x\":0.2,\r\n"));
    EXPECT_THAT(json, HasSubstr("\"dist\":30,"));
    EXPECT_THAT(json, HasSubstr("\"ffmLeft\",\r\n    \"ffmSlit\""));

    TGPath copy(1);
    copy.SetAsJson(json);
    EXPECT_TRUE(copy.IsClosed());
    EXPECT_EQ(copy.FSelectSize, 3);
    EXPECT_EQ(copy.AsJson(), json);
    EXPECT_EQ(fwutil::AreasToString(copy), fwutil::AreasToString(path));
    EXPECT_EQ(fwutil::FieldsToString(copy), fwutil::FieldsToString(path));
    for (int i = 0; i < path.AreasCount(); ++i) {
        EXPECT_EQ(copy.Areas()[i]->PrevDominants, path.Areas()[i]->PrevDominants) << i;
        EXPECT_EQ(copy.Areas()[i]->NextDominants, path.Areas()[i]->NextDominants) << i;
    }

    const std::string file = ::testing::TempDir() + "path_" + std::to_string(::getpid()) + ".json";
    path.SaveToFile(file);
    TGPath loaded(1);
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.AsJson(), json);
    std::remove(file.c_str());
    EXPECT_THROW(loaded.LoadFromFile(file), std::exception);  // gone: an error, path kept
    EXPECT_EQ(loaded.AsJson(), json);
}

TEST(PathJson, TextThatIsNoPathChangesNothing) {
    TGPath path(1);
    path.AddPoint(0, 0, false);
    path.AddPoint(500, 0, false);
    const std::string before = path.AsJson();
    for (const char* text :
         {"not json", "[1,2]", R"({"lengthList":[300,0]})", R"({"points":[{"x":"a","y":0}]})",
          R"({"points":[{"x":1e300,"y":0}]})", R"({"fieldFillMode":["ffmSideways"]})",
          R"({"dist":"far"})", R"({"selectSize":-2})", R"({"areas":[1]})"}) {
        EXPECT_THROW(path.SetAsJson(text), std::invalid_argument) << text;
        EXPECT_EQ(path.AsJson(), before) << text;
    }
    // Members left out keep their defaults; an empty object is an empty path.
    path.SetAsJson("{}");
    EXPECT_EQ(path.PointsCount(), 0);
    EXPECT_DOUBLE_EQ(path.Dist(), 26);
}
