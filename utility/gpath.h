// Scaffold paths: a polyline of points along the walls, one area per
// straight segment (a rectangle at a distance beside it), trimmed against its
// neighbours at the corners and filled with fields of the allowed lengths.
//
// Coordinates are single-precision points.  Each step is worked out in double
// from single values and its result rounded to single (a point, a length, a
// sum of a distance and a width, the terms of an intersection), so the
// printed figures are the same on every machine.  The unit is built with
// -ffp-contract=off: a fused multiply-add would round differently.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fwutil {

struct TPointF {
    float x = 0.0f;
    float y = 0.0f;
};

using TPointList = std::vector<TPointF>;
// Corners in the order inner start, inner end, outer end, outer start.
using TRectAngle = std::array<TPointF, 4>;
// Allowed field lengths, tried in list order.
using TLengthList = std::vector<float>;

enum class TFieldFillMode : std::uint8_t { ffmLeft, ffmRight, ffmSlit, ffmOverShot, ffmFloatDist };

// A set of fill modes: bit n stands for the mode of ordinal n.
class TFieldFillModeSet {
public:
    TFieldFillModeSet() = default;
    TFieldFillModeSet(std::initializer_list<TFieldFillMode> modes) {
        for (TFieldFillMode m : modes) Include(m);
    }
    bool Has(TFieldFillMode m) const { return (bits_ >> static_cast<int>(m)) & 1u; }
    void Include(TFieldFillMode m) { bits_ |= std::uint8_t(1u << static_cast<int>(m)); }
    bool Empty() const { return bits_ == 0; }
    std::uint8_t Bits() const { return bits_; }
    bool operator==(const TFieldFillModeSet&) const = default;

private:
    std::uint8_t bits_ = 0;
};

// The intersection of the infinite line through a and b with the one through
// c and d.  Lines whose determinant is exactly 0 (parallel), or so nearly
// parallel that the point is not a finite number, count as parallel: the
// result is then the point of the first line nearest to c (a itself when a
// and b coincide), so every caller gets a finite point.
TPointF LineIntersection(TPointF a, TPointF b, TPointF c, TPointF d, bool* parallel = nullptr);
// 180 plus the signed angle (counter-clockwise positive) from unit vector a
// to unit vector b, in degrees, in [0, 360]; 180 is the same direction.
double TurnAngle(TPointF a, TPointF b);
// The kind of a corner by its turn angle: 0..2 turning away from the area
// side, 3 straight, 4..6 turning towards it.
int CornerKind(double turnAngle);

class TArea;
class TGPath;

class TField {
public:
    explicit TField(TArea* area) : FArea(area) {}
    TPointF Center() const;
    float Len() const;

    TArea* FArea;
    TRectAngle FPoints{};
};

class TArea {
public:
    explicit TArea(TGPath* path) : FGPath(path) {}

    // Sets the segment and lays the plain rectangle.
    void SetPoint(TPointF p1, TPointF p2);
    void CalcAreaDefault();
    void CalcArea();
    void CalcFields();
    void CalcFloating();
    TPointF Center() const;

    TGPath* FGPath;
    std::vector<std::unique_ptr<TField>> FFields;
    TPointF P1, P2, DirP, DirN;
    float Len = 0.0f;
    float Dist = 0.0f, DistMin = 0.0f, DistMax = 0.0f, Width = 0.0f, Slit = 0.0f, MinLen = 0.0f;
    float TextAngle = 0.0f;
    float Gap = 0.0f;
    TPointF GapP;
    TFieldFillModeSet FieldFillMode;
    TLengthList LengthList;
    TPointF Q1, Q2;
    bool DoHelp = false;
    TPointF H1, H2;
    TRectAngle Points{};
    TArea* PrevArea = nullptr;
    TArea* NextArea = nullptr;
    bool PrevDominants = false;
    bool NextDominants = false;
    bool PrevCanGap = false;
    bool NextCanGap = false;

private:
    void SetDefaultCorners();
    void TrimStart();
    void TrimEnd();
    // The first allowed length not greater than rest; false when none fits.
    bool NextLength(float rest, float& length) const;
    float FillFields();
};

// The drawing events of TGPath::Draw: a polyline or polygon of points, and a
// text at a point, turned by an angle in degrees, of a kind (0 field length,
// 1 gap, 2 distance from the wall).
using TDrawPathProcedure = std::function<void(const TPointList& points)>;
using TDescriptionProcedure =
    std::function<void(TPointF at, double angle, const std::string& text, int kind)>;

class TGPath {
public:
    explicit TGPath(int selectSize);

    int PointsCount() const { return static_cast<int>(FPoints.size()); }
    int AreasCount() const { return static_cast<int>(FAreas.size()); }
    const TPointList& Points() const { return FPoints; }
    const std::vector<std::unique_ptr<TArea>>& Areas() const { return FAreas; }

    void Clear();
    void AddPoint(float x, float y, bool nextDominants);
    // false when the move closed the path (the last point came within 1.0 of
    // the first); the path is recalculated either way.
    bool SetLastPoint(float x, float y);
    void SetLastPointDir(double angle, double distance);
    void DelLastPoint();
    void ClosePoints();
    bool SwitchCorner(float x, float y);
    void CalcAreas();

    // Setters that recalculate as their values demand.
    void SetDist(double value);
    void SetWidth(double value);
    void SetSlit(double value);
    void SetDistMin(double value);
    void SetDistMax(double value);
    void SetFieldFillMode(TFieldFillModeSet value);
    void SetLengthList(const TLengthList& value);
    void SetNextDominants(bool value);

    double Dist() const { return FDist; }
    double Width() const { return FWidth; }
    double Slit() const { return FSlit; }
    double DistMin() const { return FDistMin; }
    double DistMax() const { return FDistMax; }
    bool NextDominants() const { return FNextDominants; }
    TFieldFillModeSet FieldFillMode() const { return FFieldFillMode; }
    const TLengthList& LengthList() const { return FLengthList; }
    // Whether closing linked the first and the last area.
    bool IsClosed() const;

    // Serves a drawing client through the assigned events: the path, then per
    // area longer than FMinLen its fields and its outline, then per such area
    // the texts (numbers in the user's locale) and the helper lines.
    void Draw() const;

    // The path's values as JSON laid out on lines: points, the areas (their
    // corners and corner dominance, for a reader; recalculated on reading),
    // the parameters, the fill modes by name and the allowed lengths.
    std::string AsJson() const;
    // Takes the values of a JSON text of AsJson over (through Assign); a text
    // that is no such path throws and leaves the path as it was.
    void SetAsJson(std::string_view json);
    // Written atomically; reading takes the file's text over as SetAsJson.
    void SaveToFile(const std::string& fileName) const;
    void LoadFromFile(const std::string& fileName);
    // Takes over the points, parameters, each corner's dominance and the
    // closing link of value, then recalculates.
    void Assign(const TGPath& value);

    // The direction of area i in degrees; the turn angle from area i to its
    // next area (TurnAngle); the length of area i's segment.  Throw
    // std::out_of_range for an index outside the areas (and, for the turn,
    // for an area without a next one).
    double GetAbsAngle(int i) const;
    double GetRelAngle(int i) const;
    double GetDistance(int i) const;

    // Receives "Calc = <n>us" after every recalculation.
    std::function<void(const std::string&)> OnDebug;
    TDrawPathProcedure OnDrawPath, OnDrawArea, OnDrawFields, OnDrawHelp;
    TDescriptionProcedure OnDescription;

    double FMinLen = 10;
    int FSelectSize;

private:
    void Recalculate();
    void LinkClosed();
    // AddPoint without the recalculation.
    void AppendPoint(float x, float y, bool nextDominants);
    const TArea& AreaAt(int i) const;

    TPointList FPoints;
    std::vector<std::unique_ptr<TArea>> FAreas;
    double FDist = 26;
    double FWidth = 73;
    bool FNextDominants = false;
    TFieldFillModeSet FFieldFillMode{TFieldFillMode::ffmLeft, TFieldFillMode::ffmRight,
                                     TFieldFillMode::ffmOverShot};
    TLengthList FLengthList{300, 200, 100, 50};
    double FSlit = 10;
    double FDistMax = 30;
    double FDistMin = 10;
};

// The four corners as "%.4f;" x eight, followed by a line feed.
std::string RectToString(const TRectAngle& rect);
// Every area of the path in segment order (GP_GetAreas).
std::string AreasToString(const TGPath& path);
// Every field, area by area, in the order laid (GP_GetFields).
std::string FieldsToString(const TGPath& path);

// The paths behind the path exports; owns them.
class TGPaths {
public:
    void Clear() { paths_.clear(); }
    int AddPath();
    // The path's AddPoint, then once more its recalculation; the new point
    // count.
    int AddPoint(int index, float x, float y, bool nextDominants);
    bool SetLastPoint(int index, float x, float y);
    std::string GetAreas(int index) const;
    std::string GetFields(int index) const;
    TGPath& Path(int index) const;
    int Count() const { return static_cast<int>(paths_.size()); }

private:
    std::vector<std::unique_ptr<TGPath>> paths_;
};

}  // namespace fwutil
