// Where a post line (column) of a stripe stands in plan and which levels it
// carries: from the level that reaches the ground contour up to the level
// below the eaves.  Pure functions over the values the final pass passes in.
#pragma once

#include <cstdint>
#include <vector>

#include "rigging/bravik.h"
#include "rigging/model/input_model.h"

namespace bravik {

// x rounded to the nearest integer, halves to even; NaN gives 0 and values
// beyond the 32-bit range saturate.
int32_t NearestInt(double x);

struct ColumnPlaceInput {
    // Stripe geometry.
    bool IsArc = false;
    bool RightArc = false;
    int32_t ArcStartAngle = 0;  // 1/100 degree
    int32_t Radius = 0;         // GeruestRadius
    TPoint Centre;
    double RadiusRatio = 1.0;
    int32_t WallAngle = 0;  // 1/100 degree
    // Local_Int_Offset[True].  The two undefined markers (kMinInt, kMaxInt)
    // are never distances: placement reads them as the shortest offset of
    // their sign (-1, 1), as the end compensation does for kMinInt.
    int32_t StartIntOffset = 0;
    bool ShortPlan = false;
    bool StartCorner = false;  // CornerFlag[True]
    bool HasStartNeighbour = false;
    int32_t ManufactNo = 0, SystemNo = 0;
    int32_t VariantOffset = 0;  // Offset of the chosen Ruestart
    int32_t FirstFramePos = 0;  // Pos of its first frame
    TRecPoint LeftSnapMax{}, LeftSnapInt{}, LeftSnapMin{};
    // Contours: Polyline_1 (top, left to right) and Polyline_2 (ground,
    // right to left) with Mod_X set.
    const std::vector<TWallPoint>* Top = nullptr;
    const std::vector<TWallPoint>* Ground = nullptr;
    int32_t GroundStart = 0;  // position where the ground contour begins
    // Level references.
    int32_t WallTop = 0, BaseHeight = 0, TopExtra = 0, LowestLevel = 0, LastHeight = 0;
    int32_t LevelHeight = 0;  // H(Z,H)
    int32_t RoofDistance = 0, WallDistance = 0;
};

struct ColumnPlace {
    int32_t X = 0, Z = 0, Angle = 0, Dev = 0;
    int32_t LowLevel = 0, HighLevel = 0, Rest = 0;
    bool HalfLevelUp = false;
    int32_t TopGradient = 0, TopOutstand = 0, TopHeight = 0, GroundHeight = 0;
    // False when the level height is not positive: the level range is then
    // the lowest level alone.
    bool LevelsValid = true;
};

struct ContourValues {
    int32_t TopHeight = 0, GroundHeight = 0, Outstand = 0, Gradient = 0;
};

// Heights of both contours and the roof values at position pos.
ContourValues ContourAt(const std::vector<TWallPoint>& top, const std::vector<TWallPoint>& ground,
                        int32_t pos);

// The gradient used at the eaves: only a roof that stands out beyond the
// scaffold's wall distance keeps one (negative: -100 minus its magnitude).
void EavesGradientRule(int32_t wallDistance, int32_t& outstand, int32_t& gradient);

ColumnPlace CalcColumnPlace(const ColumnPlaceInput& in, int32_t prevPos, int32_t pos);

struct AnchorRhythmInput {
    bool FlagU = false, FlagF = false;
    bool EndSectionEdge = false;  // first or last column of an end section
    int32_t Pitch1 = 0, Pitch2 = 0, MinPitch = 0;
    int32_t AnchorGrid = 0;
    int32_t ColumnCounter = 0, CurColumn = 0;
};
struct AnchorRhythm {
    bool Anchor = true;
    int32_t Pitch = 1, Phase = 0;
};
// anchorStart is the column from which a negative grid counts; it moves to
// CurColumn at an access or end column.
AnchorRhythm CalcAnchorRhythm(const AnchorRhythmInput& in, int32_t& anchorStart);

}  // namespace bravik
