// Drawing of walls with OpenGL: the tessellated face, the contours for
// display and picking, the six bodies that fill a wall's display lists
// (front and back face, edge faces, roof and ground overhang, opening
// reveals), the outlines and the normal marker.  Straight and circular walls
// share the entry points; a circular wall is drawn on its cylinders.
//
// Every function needs a current GL context (the caller makes one current
// and releases it after its batch of work) except BuildDisplayLists, which
// without one only marks the lists as pending.  The model is only read,
// except that DrawFaces tessellates a wall whose tessellation is stale.
#pragma once

#include <cstdint>
#include <vector>

class c_Wall;
class c_CircWall;

namespace walldraw {

// The render mode of a pass: GL_RENDER, GL_SELECT or GL_FEEDBACK (the GL
// numbers, without the GL header).
using GlMode = unsigned;
inline constexpr GlMode kRender = 0x1C00;
inline constexpr GlMode kFeedback = 0x1C01;
inline constexpr GlMode kSelect = 0x1C02;

// ------------------------------------------------------------- faces, picks

// The face from the tessellation (made first when stale), then the roof
// overhang in its colour when the view settings show it.
void DrawFaces(c_Wall& wall, GlMode mode);

// The contours.  In selection mode every edge is named by the 1-based index
// of its start point, every point by that name pushed twice (see
// DecodeWallPick).  Otherwise, with `selected` (a 1-based edge number) not 0
// and both colours given (packed RGBA bytes), the edges as lines in
// `color`, the selected one in `selectedColor`; else one line loop per
// contour.
void DrawForPicking(const c_Wall& wall, GlMode mode, int selected, const uint8_t* color,
                    const uint8_t* selectedColor);

// What a selection hit on DrawForPicking names.
struct WallPick {
    enum Kind { kNone, kEdge, kPoint };
    Kind kind = kNone;
    int index = -1;  // the point, or the edge's start point
};
WallPick DecodeWallPick(const std::vector<uint32_t>& names);

// The front face with a texture: `texture` 0 draws without texture
// coordinates; otherwise it is bound (bind set) or its list called (a list
// that binds it).  Scale 0 stretches the texture box over the facade
// extent; any other scale repeats the texture every `scale` metres.
void DrawTextured(const c_Wall& wall, uint32_t texture, bool bind, double scale);

// ------------------------------------------------------------ list bodies

void DrawFrontFace(const c_Wall& wall, GlMode mode);
void DrawBackFace(const c_Wall& wall, GlMode mode);
// Faces across the thickness along the outline and along openings without
// depth.
void DrawEdgeFaces(const c_Wall& wall, GlMode mode);
// Slabs along the top edges; with `endPieces` set a single top edge closes
// against sloped neighbours.
void DrawRoofOverstand(const c_Wall& wall, GlMode mode, int endPieces);
void DrawGroundOverstand(const c_Wall& wall, GlMode mode);
// Recessed openings: back plane and reveals.
void DrawOpeningDepths(const c_Wall& wall, GlMode mode);

// ---------------------------------------------------------------- outlines

void DrawFrontOutline(const c_Wall& wall, GlMode mode);
void DrawBackOutline(const c_Wall& wall, GlMode mode);
// Lines across the thickness at the ends that no neighbour joins.
void DrawEndEdges(const c_Wall& wall, GlMode mode);
// A line from the middle of the outer contour along the normal.
void DrawNormal(const c_Wall& wall);

// Circular walls: the front outline in the current colour, then the back
// outline and the end edges in grey (the colour stays grey).
void DrawOutlinesGrey(const c_CircWall& wall, GlMode mode);
// Circular walls: both faces, then, with lighting off and in white, the edge
// faces.
void DrawBody(const c_CircWall& wall, GlMode mode);

// ----------------------------------------------------------- display lists

// The wall's six lists, in the order of c_Wall::m_displayLists.
enum ListIndex : int {
    kFrontList = 0,
    kBackList,
    kEdgeList,
    kRoofList,
    kGroundList,
    kOpeningList,
    kListCount
};

// Replaces the wall's six lists by freshly compiled ones.  Without a current
// context nothing is compiled: the wall is marked pending and false
// returned; BuildPendingDisplayLists (or CallDisplayList) compiles it later.
// When names cannot be had the message "Can't create wall display lists" is
// shown and nothing is compiled.  The tessellation must be current.
bool BuildDisplayLists(c_Wall& wall);
// Compiles the lists of a pending wall when a context is current; true when
// the wall has its lists now (or was not pending).
bool BuildPendingDisplayLists(c_Wall& wall);
// Calls one of the wall's lists, compiling pending lists first.
void CallDisplayList(c_Wall& wall, ListIndex list);
// Deletes the wall's lists (a context must be current; false, and nothing
// changed, without one).
bool DeleteDisplayLists(c_Wall& wall);

}  // namespace walldraw
