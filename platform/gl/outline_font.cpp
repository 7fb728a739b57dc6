/*
 * Turns single-byte character codes into glyph metrics, outlines and filled triangles in em units,
 * and compiles them into GL display lists. A face name is resolved to a file in the font folders
 * and opened with FreeType; each code is then mapped to Unicode and its glyph loaded in font
 * units. The outline is walked into polylines, which GLU cuts into triangles. A load fills the one
 * glyph slot of the face, and metrics and shape are read from that slot, so no other load may come
 * in between. Of these steps, only compiling the lists needs a current GL context.
 */
#include "platform/gl/outline_font.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <system_error>

#include "platform/base/text.h"
#include "platform/gl/gl_context.h"

namespace platform {

namespace {

using Point2 = std::array<double, 2>;
using Polyline = std::vector<Point2>;

// The finest subdivision, used for a deviation of 0 or less, and the most
// pieces one curve is cut into.
constexpr double kFinestDeviation = 0.0005;
constexpr int kMaxCurvePieces = 64;

constexpr const char* kFallbackFile = "DejaVuSans.ttf";

// ------------------------------------------------------------ font lookup

bool SafeFaceName(std::string_view face) {
    if (face.empty() || face.size() > 64) return false;
    return std::all_of(face.begin(), face.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == ' ' || c == '-';
    });
}

// File names to try for a face, best first.
std::vector<std::string> CandidateFiles(std::string_view face) {
    // "DejaVu Sans Mono" gives DejaVuSansMono.ttf and then DejaVuSans.ttf, "DejaVu Sans" gives
    // DejaVuSans.ttf once, and "Arial" just the fallback. The prefix test ignores case, but the
    // file name keeps the case of the face.
    std::vector<std::string> files;
    std::string lower;
    for (char c : face) lower += ToLowerAscii(c);
    // Only plain names become file names: a face from the profile can never
    // reach outside the fonts folders.
    if (SafeFaceName(face) && lower.rfind("dejavu", 0) == 0) {
        std::string file;
        for (char c : face) {
            if (c != ' ') file += c;
        }
        files.push_back(file + ".ttf");
    }
    if (files.empty() || files.front() != kFallbackFile) files.push_back(kFallbackFile);
    return files;
}

// The order is the search order: the program's own variable, the user's data folder, then the
// system ones. An unset variable and an empty one count the same, and both have the usual XDG
// defaults put in their place.
std::vector<std::filesystem::path> FontFolders() {
    std::vector<std::filesystem::path> folders;
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v != nullptr ? v : "";
    };
    if (const std::string own = env("CORVANE_FONT_DIR"); !own.empty()) folders.emplace_back(own);
    std::string dataHome = env("XDG_DATA_HOME");
    if (dataHome.empty() && !env("HOME").empty()) dataHome = env("HOME") + "/.local/share";
    if (!dataHome.empty()) folders.emplace_back(dataHome + "/fonts");
    std::string dataDirs = env("XDG_DATA_DIRS");
    if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
    std::size_t at = 0;
    while (at <= dataDirs.size()) {
        // Without a further colon the part runs to the end of the string. "/a::/b" gives /a/fonts
        // and /b/fonts; the empty part between the colons is skipped.
        const std::size_t end = std::min(dataDirs.find(':', at), dataDirs.size());
        if (end > at) folders.emplace_back(dataDirs.substr(at, end - at) + "/fonts");
        at = end + 1;
    }
    return folders;
}

// ------------------------------------------------------- character codes

// The Unicode character of a Windows-1252 byte.
FT_ULong CodePoint(uint8_t code) {
    // The euro sign, byte 0x80, becomes U+20AC. One UTF-16 unit is enough, as Windows-1252 has no
    // character beyond the basic plane; if the conversion yields nothing, the byte itself is used.
    const std::u16string u = Utf8ToUtf16(Cp1252ToUtf8(std::string(1, char(code))));
    return u.empty() ? FT_ULong(code) : FT_ULong(u[0]);
}

// --------------------------------------------------------- outline walking

struct Flattener {
    double scale;      // font units to em
    double deviation;  // em
    std::vector<Polyline> contours;
    // The current point. FreeType passes a curve's control and end points but not its start, which
    // is taken from here.
    Point2 at{0, 0};

    Point2 Em(const FT_Vector* v) const { return {double(v->x) * scale, double(v->y) * scale}; }
    void LineTo(const Point2& p) {
        if (contours.empty()) contours.emplace_back();
        Polyline& c = contours.back();
        // A point equal to the one before is dropped, so that no edge has zero length; the current
        // point is set either way.
        if (c.empty() || c.back() != p) c.push_back(p);
        at = p;
    }
    // Pieces so that straight pieces stay within the deviation of a curve
    // whose second derivative is bounded by `bend`.
    int Pieces(double bend) const {
        // A chord over 1/n of the parameter range strays at most bend / (8 * n * n) from the
        // curve, solved here for n. A bend of 0.5 at deviation 0.0005 gives sqrt(125), about 11.2,
        // so 12 pieces. A bend of 0 gives 0, raised to 1 so that the end point is still reached.
        const int n = int(std::ceil(std::sqrt(bend / (8.0 * deviation))));
        return std::clamp(n, 1, kMaxCurvePieces);
    }
    static double Len(double x, double y) { return std::sqrt(x * x + y * y); }

    static int MoveTo(const FT_Vector* to, void* user) {
        auto* f = static_cast<Flattener*>(user);
        // The new contour is empty, so LineTo stores its start point whatever the contour before
        // ended with.
        f->contours.emplace_back();
        f->LineTo(f->Em(to));
        return 0;
    }
    static int Line(const FT_Vector* to, void* user) {
        auto* f = static_cast<Flattener*>(user);
        f->LineTo(f->Em(to));
        return 0;
    }
    static int Conic(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* f = static_cast<Flattener*>(user);
        // Copied, because LineTo moves the current point with every piece while the formula needs
        // the curve's start throughout.
        const Point2 p0 = f->at;
        const Point2 p1 = f->Em(control);
        const Point2 p2 = f->Em(to);
        // The second derivative of a quadratic curve is constant, 2 * (p0 - 2 * p1 + p2), so this
        // is its exact length.
        const double bend = 2.0 * Len(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1]);
        const int n = f->Pieces(bend);
        for (int k = 1; k <= n; ++k) {
            // In the last round t is exactly 1 and the weights are 0, 0 and 1. The end point is
            // therefore met without rounding, which the exact comparison that removes the closing
            // point relies on.
            const double t = double(k) / n;
            const double a = (1 - t) * (1 - t);
            const double b = 2 * (1 - t) * t;
            const double c = t * t;
            f->LineTo({a * p0[0] + b * p1[0] + c * p2[0], a * p0[1] + b * p1[1] + c * p2[1]});
        }
        return 0;
    }
    static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* f = static_cast<Flattener*>(user);
        const Point2 p0 = f->at;
        const Point2 p1 = f->Em(c1);
        const Point2 p2 = f->Em(c2);
        const Point2 p3 = f->Em(to);
        // The second derivative of a cubic runs linearly between its values at the two ends, so
        // the longer of those bounds it.
        const double bend =
            6.0 * std::max(Len(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1]),
                           Len(p1[0] - 2 * p2[0] + p3[0], p1[1] - 2 * p2[1] + p3[1]));
        const int n = f->Pieces(bend);
        for (int k = 1; k <= n; ++k) {
            const double t = double(k) / n;
            const double a = (1 - t) * (1 - t) * (1 - t);
            const double b = 3 * (1 - t) * (1 - t) * t;
            const double c = 3 * (1 - t) * t * t;
            const double d = t * t * t;
            f->LineTo({a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0],
                       a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]});
        }
        return 0;
    }
};

// ------------------------------------------------------------ tessellation

using GluCallback = void (*)();

// Receives the output of one tessellation. GLU hands its polygon data pointer to each callback as
// the last argument, which is how the static functions find the collector.
struct TessCollector {
    std::deque<std::array<double, 3>> vertices;  // stable while GLU holds pointers
    std::vector<Point2> triangles;
    bool failed = false;

    // The data pointer is the one given to gluTessVertex or set by Combine, so it points at three
    // doubles; z is 0 throughout and is dropped.
    static void Vertex(void* data, void* user) {
        const auto* v = static_cast<const double*>(data);
        static_cast<TessCollector*>(user)->triangles.push_back({v[0], v[1]});
    }
    // Registering an edge-flag callback makes GLU emit independent triangles.
    static void EdgeFlag(GLboolean, void*) {}
    // GLU calls this where edges cross or points coincide and it needs a vertex of its own. The
    // new vertex must outlive the call, so it goes into the deque with the others.
    static void Combine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* user) {
        auto* c = static_cast<TessCollector*>(user);
        c->vertices.push_back({coords[0], coords[1], coords[2]});
        *out = c->vertices.back().data();
    }
    static void Error(GLenum, void* user) { static_cast<TessCollector*>(user)->failed = true; }
};

// Triangles filling the contours with the non-zero rule (TrueType's), each
// counter-clockwise seen from +z.
std::vector<Point2> FillContours(const std::vector<Polyline>& contours) {
    // Input and combined vertices live in the collector until gluTessEndPolygon has returned,
    // since GLU may emit triangles as late as that.
    TessCollector collector;
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr) return {};
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA,
                    reinterpret_cast<GluCallback>(&TessCollector::Vertex));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA,
                    reinterpret_cast<GluCallback>(&TessCollector::EdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA,
                    reinterpret_cast<GluCallback>(&TessCollector::Combine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA,
                    reinterpret_cast<GluCallback>(&TessCollector::Error));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // Given the normal, GLU need not work out the plane from the points.
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    gluTessBeginPolygon(tess, &collector);
    for (const Polyline& contour : contours) {
        // Fewer than three points enclose no area.
        if (contour.size() < 3) continue;
        gluTessBeginContour(tess);
        for (const Point2& p : contour) {
            collector.vertices.push_back({p[0], p[1], 0.0});
            gluTessVertex(tess, collector.vertices.back().data(), collector.vertices.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    std::vector<Point2>& t = collector.triangles;
    // After an error the triangles may be incomplete, so none are returned.
    if (collector.failed) return {};
    t.resize(t.size() / 3 * 3);
    // Keep every triangle counter-clockwise, whatever order GLU chose.
    for (std::size_t k = 0; k + 2 < t.size(); k += 3) {
        // Twice the signed area. For (0,0), (0,1), (1,0) it is -1, clockwise, and swapping the
        // last two points turns the triangle round.
        const double cross = (t[k + 1][0] - t[k][0]) * (t[k + 2][1] - t[k][1]) -
                             (t[k + 2][0] - t[k][0]) * (t[k + 1][1] - t[k][1]);
        if (cross < 0.0) std::swap(t[k + 1], t[k + 2]);
    }
    return t;
}

}  // namespace

// ------------------------------------------------------------ font lookup

std::filesystem::path FindFontFile(std::string_view faceName, std::string* error) {
    const std::vector<std::string> files = CandidateFiles(faceName);
    const std::vector<std::filesystem::path> folders = FontFolders();
    // Files are the outer loop, so the wanted face in the last folder still wins over the fallback
    // in the first.
    for (const std::string& file : files) {
        for (const std::filesystem::path& folder : folders) {
            for (const std::filesystem::path& p :
                 {folder / file, folder / "truetype/dejavu" / file}) {
                // With an error code, a folder that is missing or cannot be read counts as not
                // found instead of throwing.
                std::error_code ec;
                if (std::filesystem::is_regular_file(p, ec)) return p;
            }
        }
    }
    if (error != nullptr) {
        *error = "font file " + files.back() + " for the face \"" + std::string(faceName) +
                 "\" not found in the font folders (";
        for (std::size_t k = 0; k < folders.size(); ++k) {
            *error += (k ? ", " : "") + folders[k].string();
        }
        *error += "); install the package fonts-dejavu-core or set CORVANE_FONT_DIR";
    }
    return {};
}

// ------------------------------------------------------------- OutlineFont

struct OutlineFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::filesystem::path file;
    double scale = 1.0;  // font units to em

    ~Impl() {
        // The face goes first, because closing the library destroys the faces it still holds. Both
        // checks matter when opening failed halfway.
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }

    // Loads the glyph of a code unscaled; false when FreeType refuses.
    bool Load(uint8_t code) const {
        // A character the font lacks gets index 0, the font's missing-glyph picture, and still
        // loads. The slot is overwritten although the method is const, so one font must not be
        // used from two threads at once.
        const FT_UInt index = FT_Get_Char_Index(face, CodePoint(code));
        return FT_Load_Glyph(face, index,
                             FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0;
    }

    // Valid only directly after a successful Load. With 2048 units to the em, an advance of 1024
    // becomes 0.5.
    GlyphMetrics MetricsOfLoaded() const {
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        GlyphMetrics g;
        g.blackBoxX = float(double(m.width) * scale);
        g.blackBoxY = float(double(m.height) * scale);
        g.originX = float(double(m.horiBearingX) * scale);
        g.originY = float(double(m.horiBearingY) * scale);
        g.cellIncX = float(double(m.horiAdvance) * scale);
        return g;
    }

    GlyphShape ShapeOfLoaded(float deviation) const {
        GlyphShape shape;
        FT_Outline& outline = face->glyph->outline;
        // A space has no contours: its shape stays empty while its metrics still carry the
        // advance.
        if (outline.n_contours <= 0) return shape;
        Flattener f{scale, deviation > 0.0f ? double(deviation) : kFinestDeviation, {}, {0, 0}};
        FT_Outline_Funcs funcs{};
        funcs.move_to = &Flattener::MoveTo;
        funcs.line_to = &Flattener::Line;
        funcs.conic_to = &Flattener::Conic;
        funcs.cubic_to = &Flattener::Cubic;
        if (FT_Outline_Decompose(&outline, &funcs, &f) != 0) return shape;
        for (Polyline& c : f.contours) {
            // The walk closes each contour by returning to its start.
            if (c.size() > 1 && c.front() == c.back()) c.pop_back();
            if (c.size() >= 3) shape.contours.push_back(std::move(c));
        }
        // Taken from the whole outline, not contour by contour, so holes follow the same rule; an
        // undecided orientation counts as clockwise, as in TrueType.
        shape.fillsClockwise = FT_Outline_Get_Orientation(&outline) != FT_ORIENTATION_POSTSCRIPT;
        shape.triangles = FillContours(shape.contours);
        return shape;
    }
};

OutlineFont::OutlineFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete and can be deleted.
OutlineFont::~OutlineFont() = default;

std::unique_ptr<OutlineFont> OutlineFont::Open(std::string_view faceName, std::string* error) {
    const std::filesystem::path file = FindFontFile(faceName, error);
    // FindFontFile has already written the error text.
    if (file.empty()) return nullptr;
    return OpenFile(file, error);
}

std::unique_ptr<OutlineFont> OutlineFont::OpenFile(const std::filesystem::path& file,
                                                   std::string* error) {
    // Each failure below returns through this owner, whose destructor closes whatever was opened
    // by then.
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    auto fail = [&](const std::string& what) -> std::unique_ptr<OutlineFont> {
        if (error != nullptr) *error = what + ": " + file.string();
        return nullptr;
    };
    if (FT_Init_FreeType(&impl->library) != 0) return fail("FreeType could not start");
    // Index 0 takes the first face of a file that holds several.
    if (FT_New_Face(impl->library, file.c_str(), 0, &impl->face) != 0) {
        return fail("not a readable font file");
    }
    // Bitmap-only fonts have nothing to flatten, and an em of 0 units would divide by zero below.
    if (!FT_IS_SCALABLE(impl->face) || impl->face->units_per_EM == 0) {
        return fail("the font has no outlines");
    }
    impl->scale = 1.0 / double(impl->face->units_per_EM);
    return std::unique_ptr<OutlineFont>(new OutlineFont(std::move(impl)));
}

const std::filesystem::path& OutlineFont::File() const {
    return impl_->file;
}

std::string OutlineFont::FamilyName() const {
    const char* family = impl_->face->family_name;
    const char* style = impl_->face->style_name;
    std::string name = family != nullptr ? family : "";
    // The plain styles are left out: "DejaVu Sans" with "Book" stays as it is, with "Bold" it
    // becomes "DejaVu Sans Bold".
    if (style != nullptr && std::string_view(style) != "Book" &&
        std::string_view(style) != "Regular") {
        name += std::string(" ") + style;
    }
    return name;
}

GlyphMetrics OutlineFont::Metrics(uint8_t code) const {
    return impl_->Load(code) ? impl_->MetricsOfLoaded() : GlyphMetrics{};
}

float OutlineFont::TextWidth(std::string_view bytes) const {
    float width = 0.0f;
    // A sum of plain advances without kerning, the same steps the glyph lists move by. The cast
    // keeps codes above 127 from turning negative.
    for (char c : bytes) width += Metrics(uint8_t(c)).cellIncX;
    return width;
}

GlyphShape OutlineFont::Shape(uint8_t code, float deviation) const {
    return impl_->Load(code) ? impl_->ShapeOfLoaded(deviation) : GlyphShape{};
}

namespace {

// Every primitive of a list is preceded by a state call outside
// glBegin/glEnd: Mesa merges primitives that follow each other directly in a
// list, and replays such merged runs wrongly (or not at all) in selection
// and feedback mode.
void EmitPolygons(const GlyphShape& shape, float extrusion) {
    const double back = -double(extrusion);
    glNormal3d(0.0, 0.0, 1.0);
    glBegin(GL_TRIANGLES);
    for (const Point2& p : shape.triangles) glVertex3d(p[0], p[1], 0.0);
    glEnd();
    // Without extrusion the glyph is a flat front face, with no back and no sides.
    if (extrusion == 0.0f) return;
    glNormal3d(0.0, 0.0, -1.0);
    glBegin(GL_TRIANGLES);
    for (std::size_t k = 0; k + 2 < shape.triangles.size(); k += 3) {
        // Reversed, so the back face runs counter-clockwise seen from -z.
        for (std::size_t j : {k, k + 2, k + 1}) {
            glVertex3d(shape.triangles[j][0], shape.triangles[j][1], back);
        }
    }
    glEnd();
    // The sides face away from the filled side of each contour.
    const double out = shape.fillsClockwise ? 1.0 : -1.0;
    for (const Polyline& c : shape.contours) {
        glNormal3d(0.0, 0.0, 1.0);
        glBegin(GL_QUADS);
        for (std::size_t k = 0; k < c.size(); ++k) {
            const Point2& a = c[k];
            // The index wraps round, so the last point is joined to the first; the contours are
            // stored without a repeated end point.
            const Point2& b = c[(k + 1) % c.size()];
            const double dx = b[0] - a[0];
            const double dy = b[1] - a[1];
            const double len = std::sqrt(dx * dx + dy * dy);
            if (len <= 0.0) continue;
            // The edge direction turned a quarter left, then flipped if the fill lies on that
            // side. On a clockwise contour the edge from (0,0) up to (0,1) gets (-1, 0), pointing
            // away from the fill on its right.
            glNormal3d(-dy / len * out, dx / len * out, 0.0);
            glVertex3d(a[0], a[1], 0.0);
            glVertex3d(a[0], a[1], back);
            glVertex3d(b[0], b[1], back);
            glVertex3d(b[0], b[1], 0.0);
        }
        glEnd();
    }
}

void EmitLines(const GlyphShape& shape) {
    for (const Polyline& c : shape.contours) {
        glNormal3d(0.0, 0.0, 1.0);
        // The loop draws the closing edge itself.
        glBegin(GL_LINE_LOOP);
        for (const Point2& p : c) glVertex3d(p[0], p[1], 0.0);
        glEnd();
    }
}

}  // namespace

bool OutlineFont::BuildGlyphLists(uint32_t first, uint32_t count, uint32_t listBase,
                                  float deviation, float extrusion, GlyphFormat format,
                                  std::vector<GlyphMetrics>* metrics, std::string* error) const {
    auto fail = [&](const std::string& what) {
        if (error != nullptr) *error = what;
        return false;
    };
    // Checked before any GL call, as list compilation means nothing without a context.
    if (!GlContextCurrent()) return fail("no GL context is current");
    // The first test keeps 256 - first from wrapping. From code 32, up to 224 characters are
    // accepted.
    if (first > 255 || count > 256 - first) return fail("character codes beyond 255");
    // 0 is not a valid list name, and the second test keeps listBase + k from wrapping past 32
    // bits.
    if (listBase == 0 || listBase > UINT32_MAX - count) return fail("bad display-list base");
    if (metrics != nullptr) metrics->assign(count, GlyphMetrics{});
    // Bounded, because glGetError may go on reporting an error for ever when the context is in a
    // bad state.
    for (int k = 0; k < 16 && glGetError() != GL_NO_ERROR; ++k) {
        // errors of earlier work are not ours to report
    }
    for (uint32_t k = 0; k < count; ++k) {
        // List listBase + k belongs to code first + k: with first 32 and listBase 1000, code 65 is
        // list 1033.
        const uint8_t code = uint8_t(first + k);
        GlyphMetrics m;
        GlyphShape shape;
        if (impl_->Load(code)) {
            m = impl_->MetricsOfLoaded();
            shape = impl_->ShapeOfLoaded(deviation);
        }
        if (metrics != nullptr) (*metrics)[k] = m;
        // A list is made even for a glyph that did not load, so a string can call any code in the
        // range without finding an older list under that number.
        glNewList(listBase + k, GL_COMPILE);
        if (format == GlyphFormat::kPolygons) {
            EmitPolygons(shape, extrusion);
        } else {
            EmitLines(shape);
        }
        // Part of the list: each call moves the modelview origin on by the advance, so lists
        // called in a row set a line of text. The move stays in effect afterwards, so a caller
        // that needs the old matrix has to save it.
        glTranslatef(m.cellIncX, m.cellIncY, 0.0f);
        glEndList();
    }
    // Lists and metrics made so far are left in place on failure; nothing is deleted here.
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        return fail("GL error " + std::to_string(e) + " while compiling the glyph lists");
    }
    return true;
}

}  // namespace platform
