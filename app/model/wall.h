// Walls: one facade of the building each, a planar polygon with holes (the
// outer contour and the openings) placed in the plan by a rigid
// transformation, with roof overstands per point and the data the rigging
// kernel receives.
//
// Two coordinate systems: world (plan x, y; z up; metres) and facade (x along
// the wall from its leftmost outer point, y the height, z off the wall plane).
// Every contour point exists three times at the same index: world point,
// facade point and roof overstand.  Contour 0 is the outer contour; the points
// of contour k follow those of contours 0..k-1.
//
// The model part carries no GL: drawing bodies and display-list compilation
// belong to the views, which read the public fields below.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/model/darray.h"
#include "app/model/rigging_records.h"
#include "app/model/vector_math.h"

class CVELMDoc;

// Overstands of the edge that starts at a point: roof overstand (how far the
// roof reaches out in front of the wall), eaves distance below the point, left
// and right overstand.
struct RoofOutstanding {
    double db;
    double dh;
    double l;
    double r;
};

struct ContourData {
    int16_t count;        // points of the contour
    uint8_t tolerantOff;  // the opening is not tolerant
    uint8_t scaffoldOff;  // the opening does not count for the scaffold
    double depth;         // recess of an opening; 0 for none
};

// One tessellated primitive: GL primitive type and vertex count.
struct tessD {
    uint32_t type;
    uint16_t count;
};

// GL primitive numbers, without pulling GL headers into the model.
inline constexpr uint32_t kPrimTriangles = 4;
inline constexpr uint32_t kPrimTriangleStrip = 5;
inline constexpr uint32_t kPrimTriangleFan = 6;
inline constexpr uint32_t kPrimQuads = 7;
// Most vertices one primitive record may hold.
inline constexpr uint32_t kMaxPrimitiveVertices = 32767;

// A point of the wall outline for the rigging kernel: facade x and y in
// millimetres, edge angle in hundredths of a degree.
struct t_WallPoint {
    int32_t x;
    int32_t y;
    int32_t angle;
    int32_t connect;  // always -1 here; the transfer fills the neighbour
};

// A wall's data for the rigging kernel, filled by c_Wall::UpdateContour.
class c_WallRelease {
public:
    virtual ~c_WallRelease() = default;
    void Clear();

    std::vector<t_WallPoint> m_topChain;   // top-left corner to the right
    std::vector<t_WallPoint> m_baseChain;  // bottom-right corner back to the left
    std::vector<TWallRectRec> m_openings;  // one per opening contour
};

// Abstract drawable.
class c_GLobject {
public:
    virtual ~c_GLobject() = default;
};

class c_Wall : public c_GLobject {
public:
    enum Kind { kBaseKind = 0, kCircularKind = 1, kStraightKind = 2 };
    static constexpr uint16_t kNoIndex = 0xFFFF;

    // Codes of DeletePoint.
    static constexpr uint8_t kDeleteKeepsOuter = 255;  // the outer contour keeps 3 points
    static constexpr uint8_t kDeleteNoContour = 254;   // the index lies in no contour

    c_Wall(int number, CVELMDoc* doc);
    ~c_Wall() override = default;
    c_Wall(const c_Wall&) = delete;
    c_Wall& operator=(const c_Wall&) = delete;

    // ------------------------------------------------------------- fields
    int m_number;
    t_Point m_boxMax{-2147483648.0, -2147483648.0, -2147483648.0};
    t_Point m_boxMin{2147483648.0, 2147483648.0, 2147483648.0};
    float m_frontOffset = 2.0f;  // front construction line off the wall plane
    std::array<uint32_t, 6> m_displayLists{};
    // The lists were asked for while no rendering context was current; the
    // drawing code compiles them as soon as one is.
    bool m_displayListsPending = false;
    // Changes whenever what the wall draws may have changed (its points,
    // tessellation or joints); views that keep a wall's geometry between
    // frames compare it.  Never the same for two different states, also
    // across walls.
    uint64_t m_drawStamp;
    int m_kind = kBaseKind;
    std::string m_name;
    c_Wall* m_nextWall = nullptr;  // joined to this wall's end
    c_Wall* m_prevWall = nullptr;  // joined to this wall's start
    Matrix4d m_facadeToWorld;
    Matrix4d m_worldToFacade;
    t_Point m_rotate;  // degrees about x, y, z
    t_Point m_move;
    t_Point m_facadeMax;  // x and y extent of the facade points
    t_Point m_facadeMin;
    uint16_t m_bottomRightIndex = kNoIndex;
    uint16_t m_topLeftIndex = 0;
    t_Point m_planStart, m_planEnd;
    t_Point m_backStart, m_backEnd;
    t_Point m_frontStart, m_frontEnd;
    t_Point m_roofStart, m_roofEnd;
    int m_layer = 0;
    float m_thickness;
    uint8_t m_scaffold = 1;
    float m_dormerOffset = 0.0f;
    t_Point m_normal;  // unit normal to the front side
    c_WallRelease m_release;
    t_Darray<t_Point> m_facadePoints;
    t_Darray<RoofOutstanding> m_roofOutstanding;
    t_Darray<t_Point> m_worldPoints;
    t_Darray<ContourData> m_contours;
    t_Darray<t_Point> m_tessVertices;  // empty = tessellation stale
    t_Darray<t_Point> m_tessFacadeVertices;
    t_Darray<tessD> m_tessPrimitives;
    uint8_t m_hasTexture = 0;
    std::vector<t_Point> m_textureVertices;
    t_Point m_textureMin{0.0, 0.0, 0.0};
    t_Point m_textureMax{1.0, 1.0, 1.0};
    uint32_t m_texture = 0;
    std::string m_textureFileName;
    CVELMDoc* m_doc;

    // ------------------------------------------------- virtual operations
    // Marks the tessellation stale (every geometry change ends here).
    virtual void Recalc();
    // Gives the wall a new drawing stamp.
    void TouchDrawing();
    // Moves the world points; facade points and placement stay.
    virtual void Translate(double dx, double dy, double dz);
    // Applies a rotation plus translation (or scale) to points and normal and
    // derives the placement again.
    virtual void UpdatePlacement(const Matrix4d& m);
    // World box of the outer contour.
    virtual void CalcBoundingBox();
    // A point's twin on the back face.
    virtual t_Point GetBackPoint(const t_Darray<t_Point>& points, uint32_t index) const;
    // The plan line of the wall moved by d along the normal (z 0); returns
    // out2.  `which` selects the end segment on circular walls.
    virtual t_Point GetFrontLine(int which, float d, t_Point& out1, t_Point& out2) const;
    // Plan, back, front and roof corners at both ends.
    virtual void CalcCornerPoints();
    // Plan direction of the normal in radians at position t (0..1).
    virtual double GetNormalAngle(double t) const;
    // Builds the tessellation of the face when it is stale, then derives the
    // placement again.  A wall whose face cannot be tessellated keeps an empty
    // tessellation and is not tried again until its geometry changes.
    virtual void Tessellate();
    // Copies another wall's attributes and points.
    virtual void Assign(const c_Wall& src);
    // Index of the point at p (world points when world != 0), -1 when none.
    virtual int FindPoint(const t_Point& p, int world) const;
    // A circular wall whose arc closes the circle.
    virtual bool IsFullCircle() const { return false; }

    // ----------------------------------------------------------- placement
    void SetPlacement(const Matrix4d& m);
    void CalcPlacementFromAngles();
    void CalcPlacementFromNormal();
    void RoundPoints();
    // Facade x of the bottom-right point: the wall's length (0 when unknown).
    float GetLength() const;
    // Replaces the normal by that of the plane through the first three world
    // points (their order swapped when `swapped`); false, and no change, for
    // fewer than three points.
    bool NormalFromFirstPoints(bool swapped);

    // ------------------------------------------------- contour navigation
    uint32_t PointCount() const { return m_worldPoints.Count(); }
    uint32_t ContourCount() const { return m_contours.Count(); }
    // First index and end (one past the last) of contour k, bounded by the
    // real number of points.  False when k is no contour.
    bool ContourRange(int k, int& first, int& end) const;
    // Points of the outer contour (bounded by the real number of points).
    int OuterCount() const;
    int GetContourOfPoint(int i, int* first = nullptr, int* last = nullptr) const;
    int NextPointInContour(int i) const;
    int PrevPointInContour(int i) const;

    // ------------------------------------------------ outer contour extent
    t_Point& GetContourMin(t_Point& out, int world) const;
    t_Point& GetContourMax(t_Point& out) const;
    bool GetContourBoxIn(const Matrix4d& m, t_Point* min, t_Point* max) const;
    int FindTopLeft();
    int FindBottomRight();
    float GetEdgeSlope(int i) const;

    // --------------------------------------------------------------- editing
    void SetPoint(const t_Point& p, int world, int i);
    bool InsertPoint(const t_Point& p, int world, int i, int contour);
    bool AppendPoint(const t_Point& p, int world, int contour);
    uint8_t DeletePoint(int i);
    uint8_t ValidatePointMove(int i, t_Point* worldXY, double* x) const;
    uint8_t ValidateEdgeMove(int i, t_Point* worldXY1, double* x1, int j, t_Point* worldXY2,
                             double* x2) const;
    int FindSnapPoint(const t_Point& p) const;

    // ------------------------------------------------------- document-wide
    // Canonical order of the outer contour, corner indices and release data.
    void UpdateContour();

protected:
    c_Wall(int number, CVELMDoc* doc, int kind);

    // Stores p into the array named by world and derives the twin point.
    void TransferPoint(const t_Point& p, int world, uint32_t i);
    bool ValidCorner(uint16_t index) const { return index < uint32_t(OuterCount()); }
    uint8_t ClampToPoint(int k, t_Point* worldXY, double* x) const;

    // Straight-wall bodies that the circular wall reuses.
    void TranslatePoints(double dx, double dy, double dz);
    void TransformPointsAndNormal(const Matrix4d& m);
    // The straight wall's tessellation (all contours; the outer contour
    // alone; its first three points), used by both kinds.
    void TessellateFace();

    // Start (32-bit) of the primitive the tessellator has open.
    uint32_t m_tessOpenStart = 0;
    // The last tessellation failed; cleared by Recalc.
    bool m_tessFailed = false;

public:
    // Tessellator callbacks with the wall as polygon data; all three ignore a
    // null wall.  A primitive of more than kMaxPrimitiveVertices vertices is
    // stored as several triangle records.
    static void TessBegin(uint32_t type, void* wall);
    static void TessVertex(void* vertex, void* wall);
    static void TessEnd(void* wall);
    bool TessellationFailed() const { return m_tessFailed; }
};

// A straight wall.
class c_FlatWall : public c_Wall {
public:
    c_FlatWall(int number, CVELMDoc* doc);
};
