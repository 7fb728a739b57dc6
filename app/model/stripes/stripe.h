// A stripe: the scaffold track along one wall whose scaffold flag is set.
// It turns the wall's plan line and the stripe settings into the scaffold's
// plan: the inner and outer edge lines, the rectangle the editors draw, and
// for each end three snap points (maximum, intersection, minimum), the
// current end point, a base point and the overstand.  Plan points are whole
// millimetres; rectangle corners and the offset vector are metres.
//
// The left end lies at the wall's start point, the right end at its end
// point.  Functions taking an `int end` keep the end numbers their callers
// use (see stripe_geometry.h); everything inside works with StripeSide.
#pragma once

#include <cstdint>
#include <memory>

#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/stripes/stripe_geometry.h"
#include "app/model/vector_math.h"

class c_CircWall;
class c_StripeHost;
class c_Wall;
class TStripeSettings;

class TStripe {
public:
    // Takes number, wall and scaffold flag from the wall, then the geometry
    // from the settings.
    TStripe(c_Wall* wall, const TStripeSettings& settings);
    TStripe(const TStripe&) = delete;
    TStripe& operator=(const TStripe&) = delete;
    virtual ~TStripe() = default;

    // ------------------------------------------------------------ geometry
    void SetupGeometry(const TStripeSettings& settings);
    // Scaffold flag off, layer -1, every snap, base and end point and both
    // overstands 0.
    void ClearGeometry();
    // Snap points of both ends, from the relations at the wall's neighbours
    // or from the wall's own ends.
    void calcSnapPoints();
    // Offset vector, direction, length and width in metres from the end points.
    void calc_Rectangle();
    // Distance in metres between the two minimum snap points.
    float GetMinLength() const;

    // ------------------------------------------------------------- editing
    // Saves both end points as the origin of a drag (the argument is unused).
    void begin_Drag(int end);
    // Moves one end by a plan displacement in metres, snapping within 0.2 m
    // to its snap points and never past the other end.
    void DragLeftEnd(float dx, float dy);
    void DragRightEnd(float dx, float dy);
    void DragEnd(StripeSide side, double dx, double dy);
    // Finishes a drag: overstand and base point of the dragged end (0 left,
    // any other value right), then the wall's stripe rectangle.
    void end_Drag(int side);
    void EndDrag(StripeSide side);
    // Places one end from an overstand value (1 left, any other right).
    void SetEndPosition(int end, int32_t overstand);
    void SetEndPosition(StripeSide side, int32_t overstand);
    // Locks an end at an explicit overstand, or unlocks it back to its saved
    // marker (1 left, any other right).
    void ToggleFixedEnd(int end);
    void ToggleFixedEnd(StripeSide side);
    // Computes, stores and returns the overstand of an end from its end point
    // (1 left, any other right).
    int32_t CalcEndOffset(int end);
    int32_t CalcEndOffset(StripeSide side);

    // ----------------------------------------------------- per-end access
    t_IntPoint& SnapMax(StripeSide s) { return Pick(s, LeftSnapMax, RightSnapMax); }
    t_IntPoint& SnapInt(StripeSide s) { return Pick(s, LeftSnapInt, RightSnapInt); }
    t_IntPoint& SnapMin(StripeSide s) { return Pick(s, LeftSnapMin, RightSnapMin); }
    t_IntPoint& BasePoint(StripeSide s) { return Pick(s, LeftBasePoint, RightBasePoint); }
    t_IntPoint& EndPoint(StripeSide s) { return Pick(s, LeftEndPoint, RightEndPoint); }
    t_IntPoint& DragStart(StripeSide s) { return Pick(s, LeftDragStart, RightDragStart); }
    int32_t& Overstand(StripeSide s) { return Pick(s, LeftOverstand, RightOverstand); }
    int32_t& SavedOverstand(StripeSide s) {
        return Pick(s, LeftSavedOverstand, RightSavedOverstand);
    }
    bool& Joined(StripeSide s) { return Pick(s, LeftJoined, RightJoined); }
    bool& Locked(StripeSide s) { return Pick(s, LeftLocked, RightLocked); }
    double EndAngle(StripeSide s) const {
        return s == StripeSide::Left ? LeftEndAngle : RightEndAngle;
    }
    const t_IntPoint& SnapMax(StripeSide s) const { return Pick(s, LeftSnapMax, RightSnapMax); }
    const t_IntPoint& SnapInt(StripeSide s) const { return Pick(s, LeftSnapInt, RightSnapInt); }
    const t_IntPoint& SnapMin(StripeSide s) const { return Pick(s, LeftSnapMin, RightSnapMin); }
    const t_IntPoint& EndPoint(StripeSide s) const { return Pick(s, LeftEndPoint, RightEndPoint); }

    // The wall as a circular wall; null for any other wall.
    c_CircWall* CircularWall() const;
    // The host of the wall's document; null when there is none.
    c_StripeHost* Host() const;

    // --------------------------------------------------------------- fields
    int32_t Wall_No = 0;
    int32_t Layer = 0;  // the settings' Layer_No; -1 after the geometry is cleared
    t_IntPoint LeftSnapMax, RightSnapMax;      // farthest position of each end
    t_IntPoint LeftSnapInt, RightSnapInt;      // where the end meets its neighbour
    t_IntPoint LeftSnapMin, RightSnapMin;      // shortest position of each end
    t_IntPoint LeftBasePoint, RightBasePoint;  // what the overstand is measured from
    t_IntPoint LeftEndPoint, RightEndPoint;    // current position of each end
    int32_t LeftOverstand = 0;
    int32_t RightOverstand = 0;
    int32_t TopHeight = 0;      // top of the scaffold, mm
    int32_t Width = 0;          // total scaffold width, mm
    int32_t InnerDistance = 0;  // wall to the scaffold's inner edge, mm
    int32_t CircleDistance = 0;
    int32_t AngleMode = 0;
    int32_t CircleMode = 0;
    std::unique_ptr<TScaffold> Scaffold;  // the rigged scaffold; null when none
    c_Wall* Wall = nullptr;               // not owned
    // Corners of the plan rectangle (metres); z holds the top height.
    t_Point InnerStart, InnerEnd, OuterStart, OuterEnd;
    double LeftEndAngle = 0.0;  // the wall's normal angle at its start, radians
    double RightEndAngle = 0.0;
    int32_t LeftSavedOverstand = 0;  // marker an unlocked end returns to
    int32_t RightSavedOverstand = 0;
    bool LeftJoined = false;  // meets its neighbour without a gap
    bool RightJoined = false;
    t_IntPoint InnerLineStart, InnerLineEnd;   // wall line moved out by the inner distance
    t_IntPoint OuterLineStart, OuterLineEnd;   // ... by inner distance + width
    t_IntPoint LeftDragStart, RightDragStart;  // end points when the drag began
    bool RightLocked = false;
    bool LeftLocked = false;
    t_Point OffsetVector;  // wall normal times the width, metres
    bool ScaffoldFlag = false;
    float WallLine[3] = {};  // a*x + b*y + c = 0 through the wall's ends (mm)
    float InnerLine[3] = {};
    float OuterLine[3] = {};
    float Length = 0.0f;       // between the end points, metres (a circular band: its length)
    float WidthMetres = 0.0f;  // Width / 1000
    float Direction[2] = {};   // left end point minus right end point, metres

private:
    template <class T>
    static T& Pick(StripeSide s, T& left, T& right) {
        return s == StripeSide::Left ? left : right;
    }
    // The snap points of one end from its neighbour's relation, or from the
    // wall end when it has no neighbour with a scaffold.
    void SnapPointsOfEnd(StripeSide side, c_Wall* neighbour);
    // The wall's start or end moved outward by the inner distance, metres.
    t_Point WallEndMovedOut(StripeSide side) const;
    // Radius of the stripe line on a circular wall and whether it runs inside.
    double CircleRadius(const c_CircWall& wall) const;
};
