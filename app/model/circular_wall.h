// Circular walls: the facade is kept as a flat, developed plane (facade x runs
// along the arc, y is the height) and wrapped onto two coaxial cylinders, the
// wall circle (m_radius) and the surface circle of the other face
// (m_surfaceRadius).  The arc runs from m_startAngle towards smaller angles.
//
// A wall whose radius is 0.001 or less is laid out straight between its base
// points instead; the values of that straight mapping belong to the wall.
#pragma once

#include "app/model/wall.h"

class c_CircWall : public c_Wall {
public:
    // Sorted list of doubles (heights, cut positions); equal values are kept,
    // a new one goes in front of the first equal value met.
    class c_Varray : public t_Darray<double, double> {
    public:
        c_Varray();
        int CompareKeys(const void* key, const void* element) const override;
        void Insert(double v) { Add(&v, nullptr, false); }
    };

    c_CircWall(int number, CVELMDoc* doc);

    double m_radius = 0.0;
    double m_surfaceRadius = 0.0;
    double m_centreX = 0.0;
    double m_centreY = 0.0;
    double m_startAngle = 0.0;  // radians
    double m_rise = 0.0;        // signed sagitta; 0 = to be derived from the chord
    // Outline and strip data of the developed arc.  Index lists are 32-bit so
    // that large outlines cannot wrap them.
    t_Darray<int32_t> m_pointMap;  // wall point -> outline point
    t_Darray<t_Point> m_arcPoints;
    t_Darray<t_Point> m_surfacePoints;
    t_Darray<int32_t> m_arcContourCounts;
    t_Darray<t_Point> m_tessArcPoints;
    t_Darray<t_Point> m_tessSurfacePoints;
    t_Darray<tessD> m_arcPrimitives;
    // The stripe's arc on this wall (written by the stripe hooks).
    double m_stripeStartAngle = 0.0;
    double m_stripeEndAngle = 0.0;
    uint8_t m_stripeStartBeyond = 0;
    uint8_t m_stripeEndBeyond = 0;
    // Straight mapping of a degenerate circle: facade x -> base + x * direction.
    t_Point m_straightBase;
    t_Point m_straightDirection;

    // ----------------------------------------------------------- arc setup
    void CalcSurfaceRadius();
    void ClearRise() { m_rise = 0.0; }
    // A new arc through the plan start and end with the given rise (positive:
    // bulging to the left of start -> end).
    void SetArcFromChord(double rise);
    // Installs the circle and scales the wall in the plan about the middle of
    // its base points so that its length matches the arc.
    void SetArc(double radius, double rise, double cx, double cy, double angleA, double angleB);
    bool IsFullCircle() const override;
    // Angle of a facade x on the circle (reversed when the wall circle lies
    // outside the surface circle); a degenerate circle gives x itself.
    double FacadeAngle(double x) const;

    // ------------------------------------------------ tessellation blocks
    void AddOutlinePoint(double angle, double y);
    void SplitEdge(int a, int b, const c_Varray& cuts);
    void AddFacePoint(double x, double y);
    void AddQuadStrip(const c_Varray& ha, const c_Varray& hb, double x1, double x2);
    // Heights where the outline crosses the vertical line at facade x: left
    // serves the strip ending at x, right the strip starting there.
    void CutHeights(c_Varray& leftHeights, c_Varray& rightHeights, double x) const;

    // Sorted, distinct facade x values of every point, neighbours closer than
    // 0.001 merged, and (radius above 0.001) gaps wider than ten degrees
    // split evenly.
    void BuildCutList(c_Varray& cuts) const;
    // Merging from the last value down: a value less than 0.001 above its
    // predecessor is removed and the predecessor (unless it is the first
    // value) moves up by half the gap.
    static void MergeCuts(c_Varray& cuts);
    // Splits every gap wider than ten degrees on a circle of radius r into
    // equal parts.
    static void SubdivideCuts(c_Varray& cuts, double r);
    // The rise of the arc between the front points at both ends (also sets
    // the plan start and end to them); left at 0 for a chord of 0.0001 or
    // less.
    void RiseFromChord();

    // ------------------------------------------------------------- slots
    void Tessellate() override;
    void CalcBoundingBox() override;
    void Translate(double dx, double dy, double dz) override;
    void UpdatePlacement(const Matrix4d& m) override;
    t_Point GetBackPoint(const t_Darray<t_Point>& points, uint32_t index) const override;
    t_Point GetFrontLine(int which, float d, t_Point& out1, t_Point& out2) const override;
    void CalcCornerPoints() override;
    double GetNormalAngle(double t) const override;
    int FindPoint(const t_Point& p, int mode) const override;
    void Assign(const c_Wall& src) override;
    // The end segment of the surface outline at the start (which 1) or the
    // end (which 0); false for other values or without outline data.
    bool GetEndSegment(int which, t_Point& out1, t_Point& out2) const;

protected:
    bool Degenerate() const { return m_radius <= 0.001; }
    // Point on a circle of radius rad at an angle, or the straight mapping.
    t_Point CirclePoint(double rad, double angle, double y) const;
    t_Point SurfacePointOf(const t_Point& front, double angle, double y) const;
    // Outline points of the edge a -> b (x values given, so callers can pass
    // snapped positions); maps b to the last point added.
    void SplitEdgeAt(double ax, double ay, double bx, double by, int b, const c_Varray& cuts,
                     double verticalTol);
    // Crossing lists over per-point x values xs with a tolerance for "at x".
    void CrossingHeights(const std::vector<double>& xs, double x, double tol, c_Varray& left,
                         c_Varray& right) const;
};
