// The plan's straight walls as vertex arrays, kept between frames.
//
// A plan of a thousand walls drawn primitive by primitive spends most of a
// frame handing vertices to GL one call at a time.  The geometry of a
// straight wall (its lit faces, outlines and edge faces, as its display
// lists and outline functions draw them) is therefore built once into
// arrays and rebuilt only when the wall's drawing stamp, its joints or the
// outline colour change; a frame then gathers the arrays of the walls it
// shows and sends each pass with one draw call.
//
// In a plan seen straight from above, walls standing upright show their
// faces edge-on: triangles without area in the plan and lines that shrink
// to a point give no pixels, so they are left out of the arrays of such a
// plan ("flat").  A turned plan keeps every primitive.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/model/vector_math.h"
#include "app/views/view_textures.h"

class c_Wall;

namespace planbatch {

// Position, normal and texture coordinates.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    float s, t;
};

// Position and colour.
struct ColorVertex {
    float x, y, z;
    float r, g, b, a;
};

// What one straight wall draws in the plan, in drawing order.
struct WallGeometry {
    // The key the geometry was built for.
    uint64_t stamp = 0;
    const c_Wall* next = nullptr;
    const c_Wall* prev = nullptr;
    uint32_t outlineColor = 0;
    bool flat = false;
    uint64_t frame = 0;  // last frame that used it

    bool batchable = false;               // FacesBatchable when built
    bool hasFaces = false;                // the face has any tessellated primitive
    bool hasMarker = false;               // the outer contour has points
    t_Point markerFrom;                   // the normal marker: centre of the outer contour
    t_Point markerTo;                     // ... and centre + normal
    std::vector<LitVertex> faces;         // front then back, as triangles
    float lastTexture[2] = {0.0f, 0.0f};  // the faces' last texture coordinates
    std::vector<ColorVertex> outlines;    // front, back and end edges, as lines
    std::vector<LitVertex> edges;         // faces across the thickness, as triangles
    t_Point lastEdgeNormal;               // the normal the edge faces leave current
    bool edgeNormalSet = false;
};

// A packed RGBA colour (red in the low byte) as glColor4ub gives it.
std::array<float, 4> Rgba(uint32_t packed);

// The geometry of a wall the batches can take: a straight wall whose
// tessellation is made of triangles, strips and fans only.
bool FacesBatchable(const c_Wall& wall);
bool IsStraight(const c_Wall& wall);

// Builds the geometry of a straight wall.
void BuildWallGeometry(const c_Wall& wall, uint32_t outlineColor, bool flat, WallGeometry& out);

// The geometry of the walls a view draws, by wall.  Entries of walls no
// longer drawn are dropped after a while; a wall's address is only ever
// compared, never followed.
class WallCache {
public:
    // Starts a frame: entries not used for some frames are dropped.
    void BeginFrame();
    // The wall's geometry, rebuilt when its key changed.
    const WallGeometry& Get(const c_Wall& wall, uint32_t outlineColor, bool flat);
    std::size_t Size() const { return entries_.size(); }
    // How many geometries were built since the cache was made.
    uint64_t Builds() const { return builds_; }

private:
    std::unordered_map<const c_Wall*, WallGeometry> entries_;
    uint64_t frame_ = 0;
    uint64_t builds_ = 0;
};

// Sends arrays as one primitive of `mode` (GL_LINES, GL_TRIANGLES).  With
// `normals` false the lit vertices' normals are not sent.
void DrawLit(unsigned mode, const std::vector<LitVertex>& vertices, bool normals, bool texture);
void DrawColored(unsigned mode, const std::vector<ColorVertex>& vertices);

}  // namespace planbatch

namespace planbatch {

// The view's textures the plan's helpers keep.
inline constexpr int kLineStippleSlot = 1;
inline constexpr int kPolygonStippleSlot = 2;
inline constexpr int kGridSlot = 3;

// GL's own line and polygon stipple make the software rasteriser split
// every primitive into pixel-long pieces; the plan's stipples are drawn
// through small pattern textures instead, with the same pixels.
//
// A 16-bit line stipple with its repeat factor.  Between the constructor
// and the destructor, lines given texture coordinates by Coord() show only
// the pattern's pixels, in the current colour and alpha (a colour of alpha
// 0 shows nothing; callers keep GL's stipple for it).  The texture state
// is restored afterwards.
class LineStippleTexture {
public:
    LineStippleTexture(ViewTextures& textures, uint16_t pattern, int factor);
    ~LineStippleTexture();
    LineStippleTexture(const LineStippleTexture&) = delete;
    LineStippleTexture& operator=(const LineStippleTexture&) = delete;
    // The texture coordinate at window position `w` along the line's major
    // axis, for a line starting at window position `start`.
    double Coord(double w, double start) const;
    void Pause();  // texturing off (for text between the lines)
    void Resume();

private:
    int factor_;
    TexturedDrawing drawing_;
};

// A polygon stipple drawn over an opaque pass and then the same faces
// again unstippled (depth test "less") gives the pattern's pixels the first
// colour and the others the second: the nearest face wins at every pixel
// either way.  This draws both in one pass: pattern pixels in `on`, the
// others in `off` (grey levels), through a texture whose coordinates come
// from the window position.  Only for an orthographic projection (see
// Usable); the modelview may be anything.
class PolygonStippleTexture {
public:
    // Whether the current projection lets the window position be
    // generated from eye coordinates.
    static bool Usable();
    PolygonStippleTexture(ViewTextures& textures, const uint8_t pattern[128], float on, float off);
    ~PolygonStippleTexture();
    PolygonStippleTexture(const PolygonStippleTexture&) = delete;
    PolygonStippleTexture& operator=(const PolygonStippleTexture&) = delete;

private:
    TexturedDrawing drawing_;
};

}  // namespace planbatch

namespace planbatch {

// The plan's grid of points as an image.  Tens of thousands of points cost
// the software rasteriser far more than a quad per row of them showing a
// mask of the lit columns; together these light exactly the points'
// pixels.  Seen from above, a point's pixel column depends only on its x
// and its row only on its y, so the lattice's pixels are found by drawing
// one row and one column of it and reading them back (Probe, when the view
// or the lattice changed), and the image is their product.
class GridImage {
public:
    // What the pixels depend on: the view's extent and size and the
    // lattice's coordinates.
    struct Key {
        double left = 0, right = 0, bottom = 0, top = 0;
        int width = 0, height = 0;
        std::vector<double> xs, ys;
        bool operator==(const Key&) const = default;
    };
    bool Matches(const Key& key) const { return valid_ && key == key_; }
    // Draws the lattice's middle row and column as points in the current
    // matrices (with the x and y values as given, the way the grid draws
    // them), reads the colour buffer back, then clears it with `clear`
    // again.  False, and nothing kept, when the points cannot be found.
    bool Probe(Key key, const float clear[4]);
    // The points' pixels in the current colour (which must have alpha).
    void Draw(ViewTextures& textures) const;
    void Reset() { valid_ = false; }

private:
    Key key_;
    bool valid_ = false;
    std::vector<uint8_t> columns_;  // 255 in the lattice's pixel columns
    std::vector<int> rows_;         // the lattice's pixel rows
    uint64_t generation_ = 0;       // counts the probes
};

}  // namespace planbatch
