// The plan view's OpenGL drawing (walls, stripes, grid, rulers, rubber
// bands), picking of walls and stripes in selection mode, and snapping of
// points to wall ends, contour points and the grid.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/frame/main_frame.h"
#include "app/model/circular_wall.h"
#include "app/model/gl_settings.h"
#include "app/model/stripes/stripe.h"
#include "app/model/stripes/stripe_hooks.h"
#include "app/views/frame_gl.h"
#include "app/views/plan/plan_batches.h"
#include "app/views/plan/plan_hooks.h"
#include "app/views/plan/top_view.h"
#include "app/views/scene/scene_renderer.h"
#include "app/views/wall_drawing.h"
#include "app/views/wall_drawing_detail.h"
#include "platform/gl/gl_context.h"

namespace {

// The most lines one direction of the grid or the rulers may have; a
// window this wide for its spacing draws no grid.
constexpr double kPlanMaxGridLines = 2000.0;

// Takes red from the lowest byte, then green, blue and alpha from the highest. An alpha of 0 or
// more replaces the packed one, while the default -1 keeps it: 0x80FF0000 gives blue 255 with
// alpha 128, and the same colour called with 77 gives blue 255 with alpha 77.
void PlanColor(uint32_t packed, int alpha = -1) {
    glColor4ub(static_cast<GLubyte>(packed & 0xFF), static_cast<GLubyte>((packed >> 8) & 0xFF),
               static_cast<GLubyte>((packed >> 16) & 0xFF),
               static_cast<GLubyte>(alpha >= 0 ? alpha : (packed >> 24) & 0xFF));
}


// The hatching of the walls' edge faces as a polygon stipple.
const GLubyte* PlanHatchPattern() {
    // Built on the first call and kept in a static, so the pointer handed out stays valid for
    // later frames. The size is what glPolygonStipple reads: 32 rows of 4 bytes, one bit per
    // pixel.
    static const std::array<GLubyte, 128> pattern = [] {
        std::array<GLubyte, 128> p{};
        const GLubyte rows[4] = {0x88, 0x55, 0x22, 0x55};
        // The four row bytes repeat down the 32 rows and across the 4 bytes of a row, so the
        // pattern joins up with itself in both directions.
        for (int r = 0; r < 32; ++r)
            for (int b = 0; b < 4; ++b) p[static_cast<std::size_t>(r * 4 + b)] = rows[r % 4];
        return p;
    }();
    return pattern.data();
}

// Loads the pattern without switching the stipple on. OnDraw calls it once per frame, and
// DrawScene then enables GL_POLYGON_STIPPLE just around the edge faces.
void PlanHatch() {
    glPolygonStipple(PlanHatchPattern());
}

// Draws the chosen parts of one wall, either from its display lists or directly. A selection pass
// goes the direct way whatever the setting says, because the parts must then be drawn in kSelect
// mode.
void PlanLists(c_Wall& wall, std::initializer_list<walldraw::ListIndex> lists, bool select) {
    const bool useLists = !select && g_GLSettings.m_common.modeUseDrawLists != 0;
    const walldraw::GlMode mode = select ? walldraw::kSelect : walldraw::kRender;
    for (const walldraw::ListIndex list : lists) {
        if (useLists) {
            walldraw::CallDisplayList(wall, list);
            continue;
        }
        switch (list) {
            case walldraw::kFrontList:
                walldraw::DrawFrontFace(wall, mode);
                break;
            case walldraw::kBackList:
                walldraw::DrawBackFace(wall, mode);
                break;
            default:
                walldraw::DrawEdgeFaces(wall, mode);
                break;
        }
    }
}

// Draws one of three outline parts: 0 the front, 1 the back, anything else the end edges. They are
// separate calls so that the caller can change the colour between them.
void PlanOutline(const c_Wall& wall, int which) {
    switch (which) {
        case 0:
            walldraw::DrawFrontOutline(wall, walldraw::kRender);
            break;
        case 1:
            walldraw::DrawBackOutline(wall, walldraw::kRender);
            break;
        default:
            walldraw::DrawEndEdges(wall, walldraw::kRender);
            break;
    }
}



}  // namespace

double GridStepForScale(double u) {
    if (u > 1.0) return 10.0;
    if (u > 0.3) return 5.0;
    if (u > 0.1) return 2.5;
    if (u > 0.0625) return 1.0;
    if (u > 0.01) return 0.5;
    if (u > 0.005) return 0.25;
    return 0.1;
}

// Reads GL's selection records: a count of names, the minimum and maximum depth, then the names
// from the outermost inwards. With nothing hit the result is name 0 and second -1, so a caller has
// to treat name 0 as a miss.
SelectHit ParseSelectHits(int hits, const uint32_t* buffer, int bufferSize) {
    SelectHit result;
    if (hits == 0 || buffer == nullptr) return result;
    // An overflowing selection reports -1: take the records that fit.
    struct Record {
        int at;
        uint32_t count;
        uint32_t zmin;
    };
    std::vector<Record> records;
    int at = 0;
    // For a negative hit count the buffer's end is the limit instead of the count. The test on
    // `at` makes sure a record's three header words lie inside the buffer before they are read.
    for (int h = 0; (hits < 0 || h < hits) && at + 2 < bufferSize; ++h) {
        const uint32_t count = buffer[at];
        // A record without names has no wall to report, and a zero count also marks the unused,
        // zero-filled tail of the buffer after an overflow. A record whose names run past the end
        // is dropped for the same reason: part of it is not there.
        if (count == 0 || at + 3 + static_cast<int>(count) > bufferSize) break;
        records.push_back({at, count, buffer[at + 1]});
        at += 3 + static_cast<int>(count);
    }
    if (records.empty()) return result;
    const Record* best = &records.front();
    // The strict comparison keeps the earlier record when depths are equal, so among walls at one
    // depth the one drawn first wins.
    for (const Record& r : records)
        if (r.zmin < best->zmin) best = &r;
    result.name = static_cast<int>(buffer[best->at + 3]);
    // The part comes from the last record with the winning name, not from the nearest one. For
    // records with names {7}, {7, 2}, {7, 1} the result is name 7 and second 1; a later record {7}
    // alone would set second back to -1.
    for (const Record& r : records) {
        if (static_cast<int>(buffer[r.at + 3]) != result.name) continue;
        result.second =
            r.count > 1 ? static_cast<int>(buffer[r.at + 3 + static_cast<int>(r.count) - 1]) : -1;
    }
    return result;
}

// Turns chord and apex into centre, radius and two angles, then walks from the first angle to the
// second in whichever direction the arc runs. The two chord ends are left to the caller, which has
// their exact coordinates.
std::vector<t_Point> ArcVertices(double x0, double x1, double yc, double ya, double z0, double z1) {
    std::vector<t_Point> out;
    double cx = 0, cy = 0, r = 0, a0 = 0, a1 = 0;
    CalcArcFromChord(x0, x1, yc, ya, &cx, &cy, &r, &a0, &a1);
    // Written as a negated comparison so that a radius that is not a number fails too. An empty
    // result is valid for the callers: their outline then joins the chord's ends with a straight
    // line.
    if (!(r > 0.001) || !std::isfinite(r) || !std::isfinite(a0) || !std::isfinite(a1)) return out;
    constexpr double kStep = 0.1745329350233078;
    const double dir = a1 >= a0 ? 1.0 : -1.0;
    const double span = a1 - a0;
    // A vertex is added only while a full step remains after it, so the last gap is between one
    // and two steps. For an arc of 45 degrees the vertices lie at 10, 20 and 30 degrees, and the
    // end follows 15 degrees later. The limit of 400 bounds the loop, and the height grows in
    // proportion to the angle covered.
    for (double a = a0 + dir * kStep; dir * (a1 - a) >= kStep && out.size() < 400; a += dir * kStep)
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a),
                       span != 0.0 ? z0 + (a - a0) * (z1 - z0) / span : z0});
    return out;
}

// --------------------------------------------------------------- drawing

void c_TopView::OnPaint() {
    // Remembers whether this call made the context current, so that it releases just what it took.
    // A caller that already holds a context keeps it.
    const bool made = !platform::GlContextCurrent() && MakeCurrent();
    if (!platform::GlContextCurrent()) return;
    OnDraw();
    if (made) ReleaseGLContext();
}

// Draws one whole frame into the current context, for the window as well as for a printed page.
// The order matters: walls first, then stripes, scaffold, grid, selection rectangle and snap mark,
// with the rulers on top. Frames that are refused by the checks below are not counted in paints_.
void c_TopView::OnDraw() {
    if (!g_b3DDrawingAllowed.load()) return;
    // Before the first projection the bounds are still all 0, and glOrtho rejects a volume without
    // width or height.
    if (!platform::GlContextCurrent() || !m_projected) return;
    ++paints_;
    glViewport(0, 0, m_cx, m_cy);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(m_left, m_right, m_bottom, m_top, m_near, m_far);
    glMatrixMode(GL_MODELVIEW);
    // Printing clears to white; the screen to the plan's background.
    const uint32_t background = m_printing ? 0xFFFFFFFFu : g_GLSettings.m_tv.background_color;
    SetClearColor(background);
    const auto bg = planbatch::Rgba(background);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PrepareGridImage(bg.data());
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    // The tracked faces and properties are chosen before GL_COLOR_MATERIAL is enabled. The other
    // way round, the current colour would at once be written into the material under the previous
    // choice.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    PlanHatch();
    SetCullBox(m_left, m_right, m_bottom, m_top);
    DrawScene(false);
    // Dropped at once, so that a later DrawScene that sets no box of its own does not skip walls
    // by this frame's bounds.
    m_cull.reset();
    glShadeModel(GL_FLAT);
    if (IProjectView::m_showStripes) {
        glDisable(GL_LIGHTING);
        glLineWidth(1.2f);
        // The bands lie flat in the plan, so with the depth test on the walls could hide them. It
        // is switched on again for the scaffold.
        glDisable(GL_DEPTH_TEST);
        DrawStripes(false);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
    }
    if (m_showScaffold && GetPlanHooks().drawScaffold) {
        glDisable(GL_TEXTURE_2D);
        glPushMatrix();
        // The quarter turn about x maps the hook's y axis to the plan's z and its z axis to the
        // plan's -y. It is multiplied onto the scene matrix that DrawScene left behind, so the
        // scaffold turns together with the walls.
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        if (CVELMDoc* doc = GetDoc()) GetPlanHooks().drawScaffold(*doc);
        glPopMatrix();
    }
    // Seen straight from above, the grid is drawn over the walls. In a turned plan the depth test
    // stays on, and walls in front of the grid hide it.
    if (m_angles[0] == 0.0f && m_angles[1] == 0.0f && m_angles[2] == 0.0f) glDisable(GL_DEPTH_TEST);
    DrawGrid();
    DrawSelectionRect();
    if (const auto target = SnapTargetPoint()) {
        glDisable(GL_LIGHTING);
        // Not switched on again here: the rulers that follow are meant to lie on top, and the next
        // OnDraw enables the depth test itself.
        glDisable(GL_DEPTH_TEST);
        glLineWidth(3.5f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        PlanColor(g_GLSettings.m_tv.selected_wall_color, 127);
        // Half the width of the cross in model units. It follows the snap distance but not below
        // 0.1, so a distance of 0.05 still gives a cross 0.2 wide.
        const double s = std::max(0.1, static_cast<double>(g_GLSettings.m_wall.wallSnapDistance));
        glBegin(GL_LINES);
        glVertex2d(target->x - s, target->y - s);
        glVertex2d(target->x + s, target->y + s);
        glVertex2d(target->x - s, target->y + s);
        glVertex2d(target->x + s, target->y - s);
        glEnd();
        glDisable(GL_BLEND);
    }
    DrawRulers();
    glFlush();
}

// Borrows the view's own window members for the page, draws with OnDraw and puts the members back.
// Returns false, with nothing changed, when no projection was set up yet or there is no document.
// The caller provides the current GL context.
bool c_TopView::DrawPrintPage(int width, int height, int dpi) {
    if (!m_projected || GetDoc() == nullptr) return false;
    // The window's state, kept for the screen and given back afterwards.
    const auto state = [this] {
        // The tie holds references to the members, so assigning the saved tuple to it at the end
        // writes them all back. Its order must match the tuple below exactly; a member that
        // FitWindow changes and that is missing from both would keep the page's value on screen.
        return std::tie(m_w, m_h, m_x0, m_y0, m_left, m_right, m_bottom, m_top, m_uppX, m_uppY,
                        m_aspect, m_cx, m_cy, m_gridStep);
    };
    const auto screen = std::tuple(m_w, m_h, m_x0, m_y0, m_left, m_right, m_bottom, m_top, m_uppX,
                                   m_uppY, m_aspect, m_cx, m_cy, m_gridStep);
    // The bounds shown on screen become the model window itself, and FitWindow then works out new
    // bounds, scales and grid step from it for the page's size in pixels.
    m_x0 = m_left;
    m_y0 = m_bottom;
    m_w = m_right - m_left;
    m_h = m_top - m_bottom;
    FitWindow(width, height);
    m_printing = true;
    // Not among the restored members: DrawScene and DrawRulers look at it just while m_printing is
    // set.
    m_printerRes = dpi;
    OnDraw();
    m_printing = false;
    state() = screen;
    return true;
}

// Tells whether a wall can reach into the cull box. Without a box every wall passes, and a wall
// that merely touches the border still counts as inside.
bool c_TopView::InCullBox(const c_Wall& wall) const {
    if (!m_cull) return true;
    const auto& c = *m_cull;
    // The box holds the wall's face; its thickness reaches past it (a press
    // on the hatched top of a wall must find the wall).
    const double t = std::max(0.0, static_cast<double>(wall.m_thickness));
    // Rejects a wall that lies wholly to one side. With the left bound at 0, a face ending at x =
    // -0.2 and a thickness of 0.3, the wall reaches to 0.1 and is kept.
    return !(wall.m_boxMax.x + t < c[0] || wall.m_boxMin.x - t > c[1] ||
             wall.m_boxMax.y + t < c[2] || wall.m_boxMin.y - t > c[3]);
}

void c_TopView::SetCullBox(double left, double right, double bottom, double top) {
    // A turned plan shows walls elsewhere than their boxes: no culling then.
    const bool turned = m_angles[0] != 0.0f || m_angles[1] != 0.0f || m_angles[2] != 0.0f;
    if (turned)
        m_cull.reset();
    else
        m_cull = std::array<double, 4>{left, right, bottom, top};
}

// Loads the modelview matrix afresh, so it may be called repeatedly in a frame without adding up.
// GL applies the steps to a point in reverse: the model centre moves to the origin, the turns
// about z, y and x follow, then the centre moves back. Without a document the matrix is the
// identity.
void c_TopView::ApplySceneMatrix() const {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return;
    const t_Point c = doc->m_SceneCentre;
    glTranslated(c.x, c.y, c.z);
    glRotatef(m_angles[0], 1.0f, 0.0f, 0.0f);
    glRotatef(m_angles[1], 0.0f, 1.0f, 0.0f);
    glRotatef(m_angles[2], 0.0f, 0.0f, 1.0f);
    glTranslated(-c.x, -c.y, -c.z);
}

// In selection mode draws just the faces of the walls under their numbers. Otherwise it draws the
// current wall, then the other walls in batches, then the preview of a radius change or of a new
// wall. Both ways leave the scene matrix loaded, which the stripes, scaffold and grid drawn after
// it depend on.
void c_TopView::DrawScene(bool select) {
    CVELMDoc* doc = GetDoc();
    ApplySceneMatrix();
    if (doc == nullptr) return;
    glLineWidth(g_GLSettings.m_tv.contourLineThickness);
    // Dots per inch of the target: the printer's while printing, else the screen's, else 96 when
    // the screen's is not known.
    const int res = m_printing && m_printerRes > 0 ? m_printerRes : (m_resY > 0 ? m_resY : 96);
    // Label sizes are fixed in inches on the target and converted to model units. At 96 dots per
    // inch and 0.02 units per pixel, labelA is 0.16 * 96 * 0.02 = 0.3072 and labelB is 0.0768.
    const float labelA = static_cast<float>(0.16 * res * m_uppY);
    const float labelB = static_cast<float>(0.04 * res * m_uppY);
    const auto& tv = g_GLSettings.m_tv;
    if (select) {
        for (int n = doc->m_Walls.GetSize() - 1; n >= 0; --n) {
            c_Wall* wall = doc->GetWall(n);
            if (wall == nullptr || !InCullBox(*wall)) continue;
            // The wall number becomes the name that ParseSelectHits reports. Loading replaces the
            // top of the name stack, so the stack must already hold an entry; PlanSelect pushes
            // one before drawing.
            glLoadName(static_cast<GLuint>(n));
            PlanLists(*wall, {walldraw::kFrontList, walldraw::kBackList, walldraw::kEdgeList},
                      true);
        }
        return;
    }
    const auto labels = GetPlanHooks().drawWallLabels;
    // The current wall is drawn apart because it has its own colours and may be in the middle of a
    // drag. The list of other walls below leaves it out.
    if (c_Wall* wall = doc->GetWall(m_currentWall)) {
        glPushMatrix();
        // During a move, turn or length drag the matrix displaces only what is drawn between the
        // push and the pop, the label included. The wall's stored points are not touched by it.
        if (m_mode == kModeMoveWall || m_mode == kModeTurnWall || m_mode == kModeWallLength)
            glMultMatrixd(m_dragMatrix.m);
        glEnable(GL_LIGHTING);
        glColor3f(0.8f, 0.8f, 0.8f);
        walldraw::DrawNormal(*wall);
        PlanLists(*wall, {walldraw::kFrontList, walldraw::kBackList}, false);
        glDisable(GL_LIGHTING);
        PlanColor(tv.selected_wall_color);
        PlanOutline(*wall, 0);
        glColor3f(0.6f, 0.6f, 0.6f);
        PlanOutline(*wall, 1);
        PlanOutline(*wall, 2);
        // The edge faces are drawn twice, hatched in grey and then white. Under GL's default
        // less-than depth test the second pass fills the gaps of the stipple and leaves the
        // hatching alone, so the two passes cannot be swapped.
        glEnable(GL_POLYGON_STIPPLE);
        glColor3f(0.7f, 0.7f, 0.7f);
        PlanLists(*wall, {walldraw::kEdgeList}, false);
        glDisable(GL_POLYGON_STIPPLE);
        glColor3f(1.0f, 1.0f, 1.0f);
        PlanLists(*wall, {walldraw::kEdgeList}, false);
        PlanColor(tv.selected_wall_text);
        if (labels) labels(*wall, m_printing, labelA, labelB);
        glPopMatrix();
    }
    // The other walls pass by pass: faces, outlines, hatched edge faces,
    // white edge faces, labels.  Straight walls are gathered into one
    // primitive per pass from the arrays the cache keeps, in the walls'
    // order and with the colours and normals each wall sets, so the frame is
    // the one drawing each wall by itself gives; other walls draw themselves
    // between the batches.
    std::vector<c_Wall*> others;
    for (int n = doc->m_Walls.GetSize() - 1; n >= 0; --n) {
        c_Wall* wall = doc->GetWall(n);
        if (wall != nullptr && n != m_currentWall && InCullBox(*wall)) others.push_back(wall);
    }
    if (!others.empty()) {
        // Seen straight from above, primitives without area in the plan can
        // be left out.
        const bool flat = m_angles[0] == 0.0f && m_angles[1] == 0.0f && m_angles[2] == 0.0f;
        m_wallCache.BeginFrame();
        // The kept geometry of each straight wall; none for the others.
        static thread_local std::vector<const planbatch::WallGeometry*> kept;
        // The buffer keeps its memory between frames, but the pointers are reset: one left over
        // from the last frame could refer to geometry of another wall. A null entry means the wall
        // is not a straight one and draws itself.
        kept.assign(others.size(), nullptr);
        for (std::size_t k = 0; k < others.size(); ++k)
            if (planbatch::IsStraight(*others[k]))
                kept[k] = &m_wallCache.Get(*others[k], tv.walls_color, flat);
        // Stricter than having kept geometry. A straight wall that is not batchable draws its own
        // faces but still takes its outlines and edge faces from the cache.
        auto batchable = [&](std::size_t k) { return kept[k] != nullptr && kept[k]->batchable; };
        static thread_local std::vector<planbatch::LitVertex> lit;
        static thread_local std::vector<planbatch::ColorVertex> colored;

        glEnable(GL_LIGHTING);
        glColor3f(0.7f, 0.7f, 0.7f);
        // Goes through the walls in runs of batchable ones. With walls B, B, X, B the runs are the
        // first two, then X drawing itself, then the last, so the drawing order of the walls is
        // preserved.
        for (std::size_t i = 0; i < others.size();) {
            if (!batchable(i)) {
                walldraw::DrawNormal(*others[i]);
                PlanLists(*others[i], {walldraw::kFrontList, walldraw::kBackList}, false);
                // A wall that draws itself may leave another colour current, and the next run
                // counts on this grey.
                glColor3f(0.7f, 0.7f, 0.7f);
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < others.size() && batchable(end)) ++end;
            // Each normal marker is lit with the normal the wall before it
            // left current: its back face's.
            std::array<float, 3> normal{};
            glGetFloatv(GL_CURRENT_NORMAL, normal.data());
            lit.clear();
            for (std::size_t k = i; k < end; ++k) {
                const planbatch::WallGeometry& g = *kept[k];
                // The marker takes the normal collected so far, before this wall's own is stored
                // below. Its texture coordinates stay 0 because a marker has none.
                if (g.hasMarker) {
                    for (const t_Point* p : {&g.markerFrom, &g.markerTo})
                        lit.push_back({static_cast<float>(p->x), static_cast<float>(p->y),
                                       static_cast<float>(p->z), normal[0], normal[1], normal[2],
                                       0.0f, 0.0f});
                }
                // Stored after the marker, so a wall's normal reaches the marker of the next wall.
                // A wall without faces passes the earlier normal on unchanged.
                if (g.hasFaces)
                    normal = {static_cast<float>(-others[k]->m_normal.x),
                              static_cast<float>(-others[k]->m_normal.y),
                              static_cast<float>(-others[k]->m_normal.z)};
            }
            planbatch::DrawLit(GL_LINES, lit, true, false);
            lit.clear();
            std::array<float, 2> texture{};
            bool textured = false;
            for (std::size_t k = i; k < end; ++k) {
                const planbatch::WallGeometry& g = *kept[k];
                lit.insert(lit.end(), g.faces.begin(), g.faces.end());
                if (g.hasFaces) {
                    // The last wall with faces decides which texture coordinate stays current
                    // after the run; if no wall in the run had faces, the coordinate is left as it
                    // was.
                    texture = {g.lastTexture[0], g.lastTexture[1]};
                    textured = true;
                }
            }
            planbatch::DrawLit(GL_TRIANGLES, lit, true, true);
            // What drawing the walls one by one leaves current.
            glNormal3f(normal[0], normal[1], normal[2]);
            if (textured) glTexCoord2f(texture[0], texture[1]);
            i = end;
        }

        glDisable(GL_LIGHTING);
        colored.clear();
        // Sends the lines gathered so far. It has to run before a wall that draws itself, or the
        // lines of earlier walls would come out after that wall's.
        auto flushOutlines = [&] {
            planbatch::DrawColored(GL_LINES, colored);
            colored.clear();
        };
        for (std::size_t k = 0; k < others.size(); ++k) {
            c_Wall* wall = others[k];
            if (kept[k] == nullptr) {
                flushOutlines();
                PlanColor(tv.walls_color);
                PlanOutline(*wall, 0);
                glColor3f(0.6f, 0.6f, 0.6f);
                PlanOutline(*wall, 1);
                PlanOutline(*wall, 2);
                continue;
            }
            colored.insert(colored.end(), kept[k]->outlines.begin(), kept[k]->outlines.end());
        }
        flushOutlines();
        // The grey that the last end edges would have left current, since the gathered outlines
        // carry a colour per vertex.
        glColor3f(0.6f, 0.6f, 0.6f);

        // Draws the edge faces of the other walls in one grey, straight walls gathered and the
        // rest in between. It is called once with the hatch texture or twice without it.
        auto edgeFaces = [&](float grey) {
            glColor3f(grey, grey, grey);
            lit.clear();
            const planbatch::WallGeometry* last = nullptr;
            auto flushEdges = [&] {
                planbatch::DrawLit(GL_TRIANGLES, lit, false, false);
                lit.clear();
                // The gathered triangles do not leave their normals behind, so the last one is set
                // by hand. The next pass over the faces starts from GL_CURRENT_NORMAL, which makes
                // the leftover visible in the lighting of a marker.
                if (last != nullptr && last->edgeNormalSet) {
                    const t_Point& n = last->lastEdgeNormal;
                    glNormal3d(n.x, n.y, n.z);
                }
                last = nullptr;
            };
            for (std::size_t k = 0; k < others.size(); ++k) {
                if (const planbatch::WallGeometry* g = kept[k]) {
                    lit.insert(lit.end(), g->edges.begin(), g->edges.end());
                    if (g->edgeNormalSet) last = g;
                } else {
                    // Flushed first to keep the order of the walls. The grey is set again because
                    // the flush or an earlier wall may have changed the current colour.
                    flushEdges();
                    glColor3f(grey, grey, grey);
                    PlanLists(*others[k], {walldraw::kEdgeList}, false);
                }
            }
            flushEdges();
        };
        // The texture holds both greys, 0.7 for the hatching and 1.0 between, so one pass in white
        // is enough. Without it the stipple needs two passes, hatching first and white second, as
        // for the current wall.
        if (planbatch::PolygonStippleTexture::Usable()) {
            const planbatch::PolygonStippleTexture hatch(m_textures, PlanHatchPattern(), 0.7f, 1.0f);
            edgeFaces(1.0f);
        } else {
            glEnable(GL_POLYGON_STIPPLE);
            edgeFaces(0.7f);
            glDisable(GL_POLYGON_STIPPLE);
            edgeFaces(1.0f);
        }

        // Labels are gathered only on the screen, in a plan seen straight from above and with a
        // text colour that has some alpha. In other cases the hook draws them wall by wall, and
        // the colour is set before each call because the previous label may have changed it.
        if (labels && flat && !m_printing && ((tv.normal_text >> 24) & 0xFF) != 0 &&
            scaffolddraw::LabelBatch::Ready(false)) {
            PlanColor(tv.normal_text);
            m_labelBatch.BeginFrame();
            for (c_Wall* wall : others) m_labelBatch.Add(*wall, false, labelA, labelB);
            m_labelBatch.Draw(m_textures, false);
        } else if (labels) {
            for (c_Wall* wall : others) {
                PlanColor(tv.normal_text);
                labels(*wall, m_printing, labelA, labelB);
            }
        } else {
            // Sets the text colour even when no label is drawn, so that the current colour
            // afterwards does not depend on the hook.
            PlanColor(tv.normal_text);
        }
    }
    glEnable(GL_LIGHTING);

    // Preview of a radius change: a dashed box over the chord, the centre with its two radii, and
    // the arc itself. It is left out while the rise is practically 0, because the arc is then a
    // straight line and has no usable centre.
    if (m_mode == kModeRadius && std::fabs(m_rise) > 0.001 && m_radius > 0.0001) {
        glDisable(GL_LIGHTING);
        PlanColor(tv.newWall_color);
        glLineWidth(1.0f);
        glLineStipple(1, 0x00FF);
        glEnable(GL_LINE_STIPPLE);
        // In this mode m_anchor serves as a direction, which m_rise stretches to the offset from
        // chord to apex. With m_anchor (0, 1) and a rise of 2, the far side of the box lies 2
        // units above the chord.
        const double nx = m_anchor.x * m_rise;
        const double ny = m_anchor.y * m_rise;
        glBegin(GL_LINE_STRIP);
        glVertex2d(m_arcStart.x, m_arcStart.y);
        glVertex2d(m_arcStart.x + nx, m_arcStart.y + ny);
        glVertex2d(m_arcEnd.x + nx, m_arcEnd.y + ny);
        glVertex2d(m_arcEnd.x, m_arcEnd.y);
        glEnd();
        glPointSize(5.0f);
        glBegin(GL_POINTS);
        glVertex2d(m_arcCentre.x, m_arcCentre.y);
        glEnd();
        // Set back to 1 because the grid, drawn later in the same frame, may send its points as
        // GL_POINTS.
        glPointSize(1.0f);
        glLineWidth(0.5f);
        glBegin(GL_LINE_STRIP);
        glVertex2d(m_arcStart.x, m_arcStart.y);
        glVertex2d(m_arcCentre.x, m_arcCentre.y);
        glVertex2d(m_arcEnd.x, m_arcEnd.y);
        glEnd();
        glDisable(GL_LINE_STIPPLE);
        glLineWidth(tv.contourLineThickness);
        constexpr double kStep = 0.1745329350233078;
        // The same walk as in ArcVertices, here in the plan and with its own counter as limit. The
        // two ends come from the stored points rather than from the angles, so the arc meets the
        // chord without rounding gaps.
        const double dir = m_endAngle >= m_startAngle ? 1.0 : -1.0;
        glBegin(GL_LINE_STRIP);
        glVertex2d(m_arcStart.x, m_arcStart.y);
        int guard = 0;
        for (double a = m_startAngle + dir * kStep; dir * (m_endAngle - a) >= kStep && guard < 400;
             a += dir * kStep, ++guard)
            glVertex2d(m_arcCentre.x + m_radius * std::cos(a),
                       m_arcCentre.y + m_radius * std::sin(a));
        glVertex2d(m_arcEnd.x, m_arcEnd.y);
        glEnd();
        glEnable(GL_LIGHTING);
    }

    // Preview of the wall being drawn, made from the document's four new-wall points. Points 0 and
    // 1 carry the two heights at the start, points 2 and 3 those at the end.
    if (m_mode == kModeWallRubberBand) {
        const auto& p = doc->m_NewWallPoints;
        glDisable(GL_LIGHTING);
        PlanColor(tv.newWall_color);
        if (m_newWallKind == 0) {
            glLineWidth(tv.contourLineThickness);
            // The order 0, 2, 3, 1 walks round the wall's face; the plain order 0, 1, 2, 3 would
            // cross it diagonally.
            glBegin(GL_LINE_LOOP);
            for (const t_Point* q : {&p[0], &p[2], &p[3], &p[1]}) glVertex3d(q->x, q->y, q->z);
            glEnd();
        } else {
            glLineWidth(1.0f);
            glLineStipple(1, 0x00FF);
            glEnable(GL_LINE_STIPPLE);
            glBegin(GL_LINE_LOOP);
            // For a circular wall, x of points 0 and 2 gives the chord, y of point 0 its position
            // and y of point 2 the apex. The chord therefore runs parallel to the x axis, and the
            // dashed box shows chord and rise.
            glVertex2d(p[0].x, p[0].y);
            glVertex2d(p[2].x, p[0].y);
            glVertex2d(p[2].x, p[2].y);
            glVertex2d(p[0].x, p[2].y);
            glEnd();
            glDisable(GL_LINE_STIPPLE);
            glLineWidth(tv.contourLineThickness);
            glBegin(GL_LINE_LOOP);
            // One closed outline: up at the start, along the arc at the heights of points 1 and 3,
            // down at the end, and back along the arc at the heights of points 2 and 0. The four
            // corners are written out because ArcVertices leaves both ends out.
            glVertex3d(p[0].x, p[0].y, p[0].z);
            glVertex3d(p[0].x, p[0].y, p[1].z);
            for (const t_Point& v : ArcVertices(p[0].x, p[2].x, p[0].y, p[2].y, p[1].z, p[3].z))
                glVertex3d(v.x, v.y, v.z);
            glVertex3d(p[2].x, p[0].y, p[3].z);
            glVertex3d(p[2].x, p[0].y, p[2].z);
            for (const t_Point& v : ArcVertices(p[2].x, p[0].x, p[0].y, p[2].y, p[2].z, p[0].z))
                glVertex3d(v.x, v.y, v.z);
            glEnd();
        }
        glEnable(GL_LIGHTING);
    }
}

// One wall's stripe as the plan shows it: the band, and in selection mode
// its two ends named 1 (end at the wall's end) and 2 (at its start), so an
// end of any stripe can be grabbed.
// The two sides of the wall's stripe band; false when it has none.
static bool PlanStripeBand(c_Wall& wall, std::vector<t_Point>& nearSide,
                           std::vector<t_Point>& farSide) {
    // Both vectors are overwritten on success, so a caller can reuse them from wall to wall. After
    // a false result their contents must not be used.
    TStripe* stripe = StripeOfWall(wall);
    if (stripe == nullptr) return false;
    if (auto* circle = dynamic_cast<c_CircWall*>(&wall)) {
        const t_StripeBand band = CircularStripeBand(*circle, *stripe);
        nearSide = band.near;
        farSide = band.far;
    } else {
        // Between the stripe's two end points (where the planner or the
        // rigging put them), as wide as the stripe, outwards; nothing when
        // the ends have crossed or lie on each other.
        const t_Point L = stripe->LeftEndPoint.Metres();
        const t_Point R = stripe->RightEndPoint.Metres();
        const t_Point ML = stripe->LeftSnapMax.Metres();
        const t_Point MR = stripe->RightSnapMax.Metres();
        const auto d = [](const t_Point& a, const t_Point& b) {
            return std::hypot(a.x - b.x, a.y - b.y);
        };
        // The stripe shows when at least one end is nearer to its own limit than the other end is.
        // With limits at 0 and 10, ends at 2 and 7 pass because 2 < 7. Ends swapped to 7 and 2
        // fail both tests, and so do two ends at 5, because the comparisons are strict.
        if (!(d(L, ML) < d(R, ML) || d(R, MR) < d(L, MR))) return false;
        const t_Point offset{stripe->OffsetVector.x, stripe->OffsetVector.y, 0.0};
        nearSide = {L, R};
        farSide = {L + offset, R + offset};
    }
    // The drawing code pairs the sides point by point and needs at least one segment, so it relies
    // on this check.
    return nearSide.size() >= 2 && farSide.size() == nearSide.size();
}

// Stripe bands of many walls gathered in render mode: the bands as
// triangles, each quad of a band split as a quad strip splits it, the band
// outlines as one set of lines.  All of them are drawn in one colour, so the
// blending does not depend on the order.
struct PlanStripeBatch {
    // Two vertices per line and three per triangle, plan coordinates only. A band of n points per
    // side adds 6 * (n - 1) triangle vertices and 4 * n line vertices; a straight stripe with n =
    // 2 gives 6 and 8.
    std::vector<std::array<double, 2>> triangles;
    std::vector<std::array<double, 2>> lines;

    void Add(const std::vector<t_Point>& nearSide, const std::vector<t_Point>& farSide) {
        auto xy = [](const t_Point& p) { return std::array<double, 2>{p.x, p.y}; };
        for (std::size_t i = 0; i + 1 < nearSide.size(); ++i) {
            // Strip vertices 2i..2i+3: near i, far i, near i+1, far i+1.
            const auto n0 = xy(nearSide[i]);
            const auto f0 = xy(farSide[i]);
            const auto n1 = xy(nearSide[i + 1]);
            const auto f1 = xy(farSide[i + 1]);
            // Two triangles that share the diagonal from the next near point to the current far
            // point. They must not overlap, since the bands are blended and a doubled area would
            // look darker.
            triangles.insert(triangles.end(), {n1, n0, f0, n1, f0, f1});
        }
        // The outline: along the near side, across, back along the far side
        // and across again.
        const std::size_t n = nearSide.size();
        const std::size_t count = 2 * n;
        // Numbers the outline's corners: 0 to n - 1 along the near side, then the far side
        // backwards. With n = 2, corner 2 is far point 1 and corner 3 is far point 0.
        auto at = [&](std::size_t i) -> std::array<double, 2> {
            const t_Point& p = i < n ? nearSide[i] : farSide[count - 1 - i];
            return {p.x, p.y};
        };
        for (std::size_t i = 0; i < count; ++i) {
            lines.push_back(at(i));
            // The remainder joins the last corner to the first, which closes the outline as a line
            // loop would.
            lines.push_back(at((i + 1) % count));
        }
    }
    // Uses the colour and blending the caller has set. The outlines come after the fill so that
    // they blend over it, and empty arrays are skipped because they have no data to point to.
    void Draw() const {
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        if (!triangles.empty()) {
            glVertexPointer(2, GL_DOUBLE, 0, triangles.data());
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
        }
        if (!lines.empty()) {
            glVertexPointer(2, GL_DOUBLE, 0, lines.data());
            glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size()));
        }
        glPopClientAttrib();
    }
};

// A stripe's end handles: at each end the quad from the end edge (S on the
// near side, T on the far side) a handle length d into the band.  The
// length is the band's width, or a sixth of the band when it is not longer
// than twice its width (in picking: shorter than twice).
struct PlanStripeHandle {
    // The corners in order round the quad: s and t on the end edge, sd and td one handle length
    // inside the band. Drawing and picking both count on this order.
    t_Point s, sd, td, t;
    bool locked = false;
};
struct PlanStripeHandles {
    PlanStripeHandle start, end;
    bool textured = false;  // long enough for the handle images
};

// Unit vector in the plan; z is dropped. A vector without length gives zero instead of a division
// by zero, so a handle there shrinks to nothing.
static t_Point PlanUnit(const t_Point& v) {
    const double n = std::hypot(v.x, v.y);
    return n > 0.0 ? t_Point{v.x / n, v.y / n, 0.0} : t_Point{};
}

// Measures the band along its near side and places one handle at each end. Fails only when there
// are fewer than two points or the sides differ in length. `select` shifts the limit between full
// and shortened handles by the equal case.
static bool PlanHandlesOf(const TStripe& stripe, const std::vector<t_Point>& nearSide,
                          const std::vector<t_Point>& farSide, bool select,
                          PlanStripeHandles& out) {
    const std::size_t n = nearSide.size();
    if (n < 2 || farSide.size() != n) return false;
    double length = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i)
        length += std::hypot(nearSide[i + 1].x - nearSide[i].x, nearSide[i + 1].y - nearSide[i].y);
    // The stored width is in thousandths of the units of the band's points, which are in metres.
    const double width = stripe.Width / 1000.0;
    out.textured = length > 2.0 * width;
    // With a width of 0.8, a band 1.5 long gets handles of 1.5 / 6 = 0.25, and one 2.0 long gets
    // 0.8. At exactly 1.6 the picked handle is already the full 0.8, while the drawn one is still
    // the shortened outline.
    const bool full = select ? length >= 2.0 * width : out.textured;
    const double size = full ? width : length / 6.0;
    // The handle points towards the neighbouring point of the near side, so on a curved band it
    // follows the first chord. The far side uses the same displacement, which keeps the handle a
    // parallelogram.
    const auto at = [&](const t_Point& s, const t_Point& t, const t_Point& toward, bool locked) {
        const t_Point d = PlanUnit(toward - s) * size;
        return PlanStripeHandle{s, s + d, t + d, t, locked};
    };
    out.start = at(nearSide[0], farSide[0], nearSide[1], stripe.LeftLocked);
    // At the far end the direction runs backwards to point n - 2, again into the band. The start
    // belongs to the stripe's left end and its lock, the end to the right one.
    out.end = at(nearSide[n - 1], farSide[n - 1], nearSide[n - 2], stripe.RightLocked);
    return true;
}

// The handles of many stripes in render mode: the images of open and of
// locked ends as two textured quad arrays, the outlines of the handles of
// short stripes as lines; three draws for the whole plan.
struct PlanHandleBatch {
    // x, y, s, t per vertex.
    std::vector<std::array<double, 4>> open, locked;
    // Holds the handles of short stripes and, from Draw on, also those whose image is missing.
    std::vector<std::array<double, 2>> outlines;

    // Room for the handles of `stripes` stripes, so a frame of many
    // stripes does not grow the arrays step by step.
    void Reserve(std::size_t stripes) {
        // Two handles of four corners make 8 vertices per stripe; as outlines they have eight
        // edges of two points, which makes 16.
        open.reserve(8 * stripes);
        outlines.reserve(16 * stripes);
    }
    // A long stripe adds an image quad to the array of its kind, chosen for each end by its own
    // lock. In the image the first coordinate runs from the end edge inwards and the second from
    // the far side to the near side, so the images at both ends face the same way as seen from the
    // band.
    void Add(const PlanStripeHandles& h) {
        for (const PlanStripeHandle* e : {&h.start, &h.end}) {
            if (h.textured) {
                auto& quads = e->locked ? locked : open;
                quads.push_back({e->s.x, e->s.y, 0.0, 1.0});
                quads.push_back({e->sd.x, e->sd.y, 1.0, 1.0});
                quads.push_back({e->td.x, e->td.y, 1.0, 0.0});
                quads.push_back({e->t.x, e->t.y, 0.0, 0.0});
            } else {
                const t_Point corners[4] = {e->s, e->sd, e->td, e->t};
                for (int i = 0; i < 4; ++i) {
                    outlines.push_back({corners[i].x, corners[i].y});
                    outlines.push_back({corners[(i + 1) % 4].x, corners[(i + 1) % 4].y});
                }
            }
        }
    }
    // openTexture, lockedTexture: the images (0: that kind is outlined).
    void Draw(uint32_t openTexture, uint32_t lockedTexture) {
        for (auto [quads, texture] : {std::pair{&open, openTexture}, {&locked, lockedTexture}}) {
            // Quads without an image are turned into outlines and their array is cleared, so the
            // textured part below no longer meets a texture number of 0.
            if (texture != 0 || quads->empty()) continue;
            for (std::size_t q = 0; q + 3 < quads->size(); q += 4)
                for (std::size_t i = 0; i < 4; ++i) {
                    const auto& a = (*quads)[q + i];
                    const auto& b = (*quads)[q + (i + 1) % 4];
                    outlines.push_back({a[0], a[1]});
                    outlines.push_back({b[0], b[1]});
                }
            quads->clear();
        }
        // Leaves before any state is read, so a plan without handles costs no GL query.
        if (open.empty() && locked.empty() && outlines.empty()) return;
        // The state is put back by hand: saving whole attribute groups
        // costs more than the handles themselves.
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        if (!open.empty() || !locked.empty()) {
            GLint bound = 0;
            GLint envMode = GL_MODULATE;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
            const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
            glEnable(GL_TEXTURE_2D);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            // White under GL_MODULATE shows the image in its own colours and alpha; the band
            // colour set by the caller would tint it.
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            for (auto [quads, texture] :
                 {std::pair{&open, openTexture}, {&locked, lockedTexture}}) {
                if (quads->empty()) continue;
                glBindTexture(GL_TEXTURE_2D, texture);
                // Four doubles per vertex, interleaved: the position is in the first two and the
                // texture coordinates start two doubles later.
                glVertexPointer(2, GL_DOUBLE, 4 * sizeof(double), quads->data()->data());
                glTexCoordPointer(2, GL_DOUBLE, 4 * sizeof(double), quads->data()->data() + 2);
                glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads->size()));
            }
            // Must be off before the outlines are drawn. Otherwise GL would read texture
            // coordinates for them from the quad array, which can be shorter than the outlines.
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
            if (!textured) glDisable(GL_TEXTURE_2D);
        }
        if (!outlines.empty()) {
            glColor3f(0.0f, 0.0f, 0.0f);
            glVertexPointer(2, GL_DOUBLE, 0, outlines.data());
            glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(outlines.size()));
        }
        glPopClientAttrib();
        glColor4fv(colour);
    }
};

// The frame's marker images (IFrameGl::Texture): the arrow of an open
// stripe end and the lock of a locked one.
constexpr int kFrameTextureOpenEnd = 3;
constexpr int kFrameTextureLockedEnd = 4;

// The open-end and locked-end images of the main frame (0 where missing).
static std::array<uint32_t, 2> PlanHandleTextures() {
    // Without a main frame or its GL part both numbers are 0, and PlanHandleBatch::Draw then shows
    // the handles as outlines.
    const IFrameGl* gl = g_MainFrame != nullptr ? g_MainFrame->Gl() : nullptr;
    if (gl == nullptr) return {0u, 0u};
    return {gl->Texture(kFrameTextureOpenEnd), gl->Texture(kFrameTextureLockedEnd)};
}

// Draws one stripe directly: in selection mode the band and its two end handles, otherwise the
// band with its outline. In render mode the handles are just handed to `handles`, so they can be
// drawn later over the bands of other walls. `grip` matters for picking alone.
static void PlanDrawStripe(c_Wall& wall, bool select, double grip, PlanHandleBatch* handles) {
    std::vector<t_Point> nearSide;
    std::vector<t_Point> farSide;
    if (!PlanStripeBand(wall, nearSide, farSide)) return;
    glBegin(GL_QUAD_STRIP);
    for (std::size_t i = 0; i < nearSide.size(); ++i) {
        glVertex2d(nearSide[i].x, nearSide[i].y);
        glVertex2d(farSide[i].x, farSide[i].y);
    }
    glEnd();
    if (!select) {
        glBegin(GL_LINE_LOOP);
        for (const t_Point& p : nearSide) glVertex2d(p.x, p.y);
        for (auto it = farSide.rbegin(); it != farSide.rend(); ++it) glVertex2d(it->x, it->y);
        glEnd();
    }
    const TStripe* stripe = StripeOfWall(wall);
    PlanStripeHandles h;
    if (stripe == nullptr || !PlanHandlesOf(*stripe, nearSide, farSide, select, h)) return;
    if (!select) {
        if (handles != nullptr) handles->Add(h);
        return;
    }
    // Picking: the handle, reaching `grip` model units out past the end
    // edge as well, so a press just outside the end still takes it.
    auto pick = [&](const PlanStripeHandle& e) {
        // The direction from sd to s leads out of the band, so the quad grows past the end edge
        // and keeps its inner side. At 0.02 units per pixel, the grip of four pixels adds 0.08
        // units.
        const t_Point out = PlanUnit(e.s - e.sd) * grip;
        glBegin(GL_QUADS);
        glVertex2d(e.s.x + out.x, e.s.y + out.y);
        glVertex2d(e.sd.x, e.sd.y);
        glVertex2d(e.td.x, e.td.y);
        glVertex2d(e.t.x + out.x, e.t.y + out.y);
        glEnd();
    };
    // Adds a second level under the wall's number. A press on the start of wall 7 gives the
    // records {7} for the band and {7, 2} for the handle, and ParseSelectHits takes the part from
    // the later one. If both handles are hit, the end named 1 wins because it is drawn last.
    glPushName(0);
    glLoadName(2);
    pick(h.start);
    glLoadName(1);
    pick(h.end);
    glPopName();
}

// Draws the stripes with the current wall's one last, so that its band lies over the others.
// Expects the scene matrix to be loaded, and in selection mode an entry on the name stack. Wall
// number 0 is left out in both modes.
void c_TopView::DrawStripes(bool select) {
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return;
    // Four pixels in model units, taken from the coarser of the two scales.
    const double grip = 4.0 * std::max(m_uppX, m_uppY);
    const auto& tv = g_GLSettings.m_tv;
    if (!select) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        PlanColor(tv.walls_color, 77);
    }
    PlanHandleBatch handles;
    if (!select) handles.Reserve(static_cast<std::size_t>(doc->m_Walls.GetCount()));
    if (select) {
        for (int n = doc->m_Walls.GetSize() - 1; n >= 1; --n) {
            c_Wall* wall = doc->GetWall(n);
            if (wall == nullptr || n == m_currentWall) continue;
            glLoadName(static_cast<GLuint>(n));
            PlanDrawStripe(*wall, true, grip, nullptr);
        }
    } else {
        // The bands are gathered first and drawn with a few calls. The two vectors and `h` live
        // outside the loop so that their memory is reused from wall to wall.
        PlanStripeBatch batch;
        std::vector<t_Point> nearSide;
        std::vector<t_Point> farSide;
        PlanStripeHandles h;
        for (int n = doc->m_Walls.GetSize() - 1; n >= 1; --n) {
            c_Wall* wall = doc->GetWall(n);
            if (wall == nullptr || n == m_currentWall) continue;
            if (!PlanStripeBand(*wall, nearSide, farSide)) continue;
            batch.Add(nearSide, farSide);
            if (const TStripe* stripe = StripeOfWall(*wall);
                stripe != nullptr && PlanHandlesOf(*stripe, nearSide, farSide, false, h))
                handles.Add(h);
        }
        // Has to come before the current wall's stripe, and the handles after both, or bands would
        // cover them.
        batch.Draw();
    }
    if (c_Wall* wall = m_currentWall >= 1 ? doc->GetWall(m_currentWall) : nullptr) {
        if (select) glLoadName(static_cast<GLuint>(m_currentWall));
        if (!select) PlanColor(tv.selected_wall_color, 127);
        PlanDrawStripe(*wall, select, grip, &handles);
    }
    if (!select) {
        // The handles over every band: which ends are open, which locked.
        const auto [open, locked] = PlanHandleTextures();
        handles.Draw(open, locked);
        glDisable(GL_BLEND);
    }
}

// Returns the scale's step, or the user's own spacing when that grid is on and both values are
// positive. The spacing affects the drawing only: SnapToGrid uses the own spacing without the
// doubling, so points can snap between the grid points shown.
std::array<double, 2> c_TopView::DrawnGridSpacing(double step) const {
    std::array<double, 2> s{step, step};
    if (m_gridOn && m_gridX > 0.0 && m_gridY > 0.0) {
        s = {m_gridX, m_gridY};
        // Doubles the spacing until its points are at least 3 pixels apart. A spacing of 0.1 at
        // 0.05 units per pixel is 2 pixels wide and becomes 0.2, which is 4. The count of 64
        // bounds the loop, and a scale of 0 is never divided by.
        for (int k = 0; k < 64 && m_uppX > 0.0 && s[0] / m_uppX < 3.0; ++k) s[0] *= 2.0;
        for (int k = 0; k < 64 && m_uppY > 0.0 && s[1] / m_uppY < 3.0; ++k) s[1] *= 2.0;
    }
    return s;
}

bool c_TopView::GridImageKey(planbatch::GridImage::Key& key) const {
    // The image stands for the points only in a plan seen from above on the
    // screen, where they are drawn over everything.
    const bool flat = m_angles[0] == 0.0f && m_angles[1] == 0.0f && m_angles[2] == 0.0f;
    const auto& grid = g_GLSettings.m_grid;
    // The image's pixels are chosen by alpha: a grid colour without it
    // keeps the points.
    if (!flat || m_printing || grid.modeShowGrid == 0 || g_GLSettings.m_tv.lineGrid || m_cx <= 0 ||
        m_cy <= 0 || ((g_GLSettings.m_tv.grid_color >> 24) & 0xFF) == 0)
        return false;
    // Bounds, step, spacing and line limit repeat the calculation in DrawGrid. Both must change
    // together, or the image would stand for other points than the ones DrawGrid sends.
    const double xl = std::floor(m_left);
    const double xr = std::ceil(m_right);
    const double yb = std::floor(m_bottom);
    const double yt = std::ceil(m_top);
    const double step = GridStepForScale(std::min(m_uppX, m_uppY));
    const auto [sx, sy] = DrawnGridSpacing(step);
    if (!(sx > 0.0 && sy > 0.0 && (xr - xl) / sx < kPlanMaxGridLines &&
          (yt - yb) / sy < kPlanMaxGridLines))
        return false;
    // The key records what the pixels depend on: view bounds, size in pixels and the grid's
    // coordinates. A change in one of them makes the kept image fail to match.
    key.left = m_left;
    key.right = m_right;
    key.bottom = m_bottom;
    key.top = m_top;
    key.width = m_cx;
    key.height = m_cy;
    key.xs.clear();
    key.ys.clear();
    // The values the grid's loops reach, added up the same way.
    for (double x = std::floor(xl / sx) * sx; x <= xr; x += sx) key.xs.push_back(x);
    for (double y = std::floor(yb / sy) * sy; y <= yt; y += sy) key.ys.push_back(y);
    return true;
}

void c_TopView::PrepareGridImage(const float clear[4]) {
    planbatch::GridImage::Key key;
    if (!GridImageKey(key)) return;
    if (m_gridImage.Matches(key)) return;
    // This runs before DrawScene, so the scene matrix of the new frame is not loaded yet.
    ApplySceneMatrix();
    m_gridImage.Probe(std::move(key), clear);
}

// Draws the grid as an image, as points or as lines, and then the axes. It needs the scene matrix
// that DrawScene leaves and switches the lighting on again at the end.
void c_TopView::DrawGrid() {
    glDisable(GL_LIGHTING);
    glLineWidth(0.5f);
    const double xl = std::floor(m_left);
    const double xr = std::ceil(m_right);
    const double yb = std::floor(m_bottom);
    const double yt = std::ceil(m_top);
    const auto& tv = g_GLSettings.m_tv;
    const auto& grid = g_GLSettings.m_grid;
    const double step = GridStepForScale(std::min(m_uppX, m_uppY));
    if (grid.modeShowGrid != 0) {
        m_gridStep = static_cast<float>(step);
        const auto [sx, sy] = DrawnGridSpacing(step);
        // Counts the lines each way before drawing. A view 250 units wide with a spacing of 0.1
        // would need 2500 lines, which is over the limit, so no grid appears; the axes still do.
        const bool bounded = sx > 0.0 && sy > 0.0 && (xr - xl) / sx < kPlanMaxGridLines &&
                             (yt - yb) / sy < kPlanMaxGridLines;
        if (bounded && !tv.lineGrid) {
            PlanColor(tv.grid_color);
            planbatch::GridImage::Key key;
            // The image is used only if it was made for exactly this view; otherwise the points
            // are sent.
            const bool image = GridImageKey(key) && m_gridImage.Matches(key);
            if (image) m_gridImage.Draw(m_textures);
            // Otherwise tens of thousands of points: sent as one array
            // rather than vertex by vertex.  The buffer is kept between
            // frames.
            static std::vector<double> points;
            // Emptied in each frame, also when the image was drawn: the array then stays empty and
            // the drawing below is skipped.
            points.clear();
            if (!image)
                for (double x = std::floor(xl / sx) * sx; x <= xr; x += sx)
                for (double y = std::floor(yb / sy) * sy; y <= yt; y += sy) {
                    points.push_back(x);
                    points.push_back(y);
                }
            if (!points.empty()) {
                glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
                glEnableClientState(GL_VERTEX_ARRAY);
                glVertexPointer(2, GL_DOUBLE, 0, points.data());
                glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points.size() / 2));
                glPopClientAttrib();
            }
        } else if (bounded) {
            PlanColor(tv.l_grid_color);
            // The ends are moved outwards to multiples of the spacing, so the lines cross at grid
            // points even at the border. With xl = -3 and a spacing of 2 the first line is at -4.
            const double x0 = std::floor(xl / sx) * sx;
            const double x1 = std::ceil(xr / sx) * sx;
            const double y0 = std::floor(yb / sy) * sy;
            const double y1 = std::ceil(yt / sy) * sy;
            const bool axes = grid.modeShowAxis != 0;
            glBegin(GL_LINES);
            for (double x = x0; x <= x1; x += sx) {
                // The line on an axis is left out because the axis is drawn in its own colour
                // below. The tolerance is needed since x is a running sum and may miss 0 slightly;
                // at a step of 0.5 it is about 0.17.
                if (axes && std::fabs(x) <= step / 3.0) continue;
                glVertex2d(x, y0);
                glVertex2d(x, y1);
            }
            for (double y = y0; y <= y1; y += sy) {
                if (axes && std::fabs(y) <= step / 3.0) continue;
                glVertex2d(x0, y);
                glVertex2d(x1, y);
            }
            glEnd();
        }
    }
    if (grid.modeShowAxis != 0) {
        PlanColor(tv.lineGrid ? tv.l_axis_color : tv.axis_color);
        glBegin(GL_LINES);
        glVertex2d(xl, 0.0);
        glVertex2d(xr, 0.0);
        glVertex2d(0.0, yb);
        glVertex2d(0.0, yt);
        // The z axis spans the whole depth of the view. From straight above it is a single point
        // and becomes a line when the plan is turned.
        glVertex3d(0.0, 0.0, std::floor(m_near));
        glVertex3d(0.0, 0.0, std::ceil(m_far));
        glEnd();
    }
    glEnable(GL_LIGHTING);
}

void c_TopView::DrawSelectionRect() {
    if (m_mode != kModeSelectRect) return;
    // Clears the depths so that no wall hides the rectangle while the depth test is on in a turned
    // plan.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glLineWidth(1.0f);
    glLineStipple(1, 0x00FF);
    glEnable(GL_LINE_STIPPLE);
    PlanColor(g_GLSettings.m_tv.selection_color);
    glBegin(GL_LINE_LOOP);
    glVertex2d(m_rubberStart[0], m_rubberStart[1]);
    glVertex2d(m_rubberEnd[0], m_rubberStart[1]);
    glVertex2d(m_rubberEnd[0], m_rubberEnd[1]);
    glVertex2d(m_rubberStart[0], m_rubberEnd[1]);
    glEnd();
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LIGHTING);
}

// Draws a labelled line for every tenth grid spacing, vertical ones with labels along the top and
// horizontal ones with labels at the left. Labels need the main frame's outline font; without it
// the lines are drawn alone. The early return and the normal end both leave the lighting on.
void c_TopView::DrawRulers() {
    glDisable(GL_LIGHTING);
    glLineWidth(0.5f);
    const auto axis = planbatch::Rgba(g_GLSettings.m_tv.axis_color);
    const auto back = planbatch::Rgba(g_GLSettings.m_tv.background_color);
    std::array<float, 4> label{};
    std::array<float, 4> line{};
    // Lines take the mean of axis and background colour, labels the mean of axis and inverted
    // background, for more contrast. With a component of 0.5 for the axis and 1.0 for the
    // background, the line gets 0.75 and the label 0.25. Alpha is mixed in the same way.
    for (int i = 0; i < 4; ++i) {
        label[i] = (axis[i] + (1.0f - back[i])) / 2.0f;
        line[i] = (axis[i] + back[i]) / 2.0f;
    }
    const double xl = std::floor(m_left);
    const double xr = std::ceil(m_right);
    const double yb = std::floor(m_bottom);
    const double yt = std::ceil(m_top);
    const double step = GridStepForScale(std::min(m_uppX, m_uppY));
    // Stored even when the grid is hidden, because SnapToGrid falls back on it when the user's own
    // grid is off.
    m_gridStep = static_cast<float>(step);
    const auto [sx, sy] = DrawnGridSpacing(step);
    const double rx = 10.0 * sx;
    const double ry = 10.0 * sy;
    if (!(rx > 0.0 && ry > 0.0) || (xr - xl) / rx > kPlanMaxGridLines ||
        (yt - yb) / ry > kPlanMaxGridLines) {
        glEnable(GL_LIGHTING);
        return;
    }
    // The outline font of the main frame, when there is one.
    const CFrameGl* font =
        g_MainFrame != nullptr ? dynamic_cast<const CFrameGl*>(g_MainFrame->Gl()) : nullptr;
    const auto* metrics = font != nullptr ? &font->GlyphMetricsOf(m_printing) : nullptr;
    const float charHeight = font != nullptr ? font->GlyphHeight(m_printing) : 0.0f;
    const int res = m_printing && m_printerRes > 0 ? m_printerRes : (m_resY > 0 ? m_resY : 96);
    // The letter size is 0.16 inch converted to model units. In print it is held between 0.4 and
    // 0.8 units: at 600 dots per inch and 0.01 units per pixel the result 0.96 becomes 0.8.
    double scale = 0.16 * res * m_uppY;
    if (m_printing) scale = std::clamp(scale, 0.4, 0.8);
    const bool lettered = metrics != nullptr && !metrics->empty();
    // The stipple through a pattern texture; GL's own for a colour without
    // alpha (the texture's pixels are chosen by alpha) and a view not sized.
    std::optional<planbatch::LineStippleTexture> stipple;
    const auto pattern = static_cast<uint16_t>(g_GLSettings.m_grid.rulerStipple);
    if (line[3] > 0.0f && m_uppX > 0.0 && m_uppY > 0.0) {
        stipple.emplace(m_textures, pattern, 1);
    } else {
        glLineStipple(1, pattern);
        glEnable(GL_LINE_STIPPLE);
    }
    auto text = [&](double x, double y, double value, bool centred) {
        if (!lettered) return;
        if (stipple) stipple->Pause();
        char buf[32];
        // Cuts the value to two decimals. The small addition first makes up for rounding in the
        // running sums: 2.4999999 becomes 2.5 and not 2.49.
        std::snprintf(buf, sizeof buf, "%g", std::floor((value + 0.0005) * 100.0) / 100.0);
        float width = 0.0f;
        // Adds up the widths of the glyphs for centring; a character outside the table adds
        // nothing.
        for (const char* c = buf; *c != 0; ++c) {
            const auto k = static_cast<unsigned char>(*c);
            if (k < metrics->size()) width += (*metrics)[k].cellIncX;
        }
        glColor4fv(label.data());
        glPushMatrix();
        glTranslated(x, y, 0.0);
        glScaled(scale, scale, 1.0);
        // Applied in font units, inside the scaling. The text moves down by one letter height, so
        // it hangs below the given y, and a centred one moves left by half its width.
        glTranslated(centred ? -width / 2.0 : 0.0, -charHeight, 0.0);
        glListBase(kOutlineFontListBase);
        glCallLists(static_cast<GLsizei>(std::char_traits<char>::length(buf)), GL_UNSIGNED_BYTE,
                    buf);
        // Set back to 0 so that later list calls are not shifted into the font's lists.
        glListBase(0);
        glPopMatrix();
        if (stipple) stipple->Resume();
    };
    // Without labels between them the lines, all of one colour, go as one
    // primitive.
    bool open = false;
    // Begins the line primitive when the first line needs it. With labels it is ended after each
    // line, since the matrix calls in `text` are not allowed between glBegin and glEnd; the colour
    // is then set anew because the label changed it.
    auto ruler = [&](double ax, double ay, double bx, double by, bool vertical) {
        if (!open) {
            glColor4fv(line.data());
            glBegin(GL_LINES);
            open = true;
        }
        if (stipple) {
            // Both ends as pixels from the view's left or lower border, because the pattern is
            // measured in pixels and not in model units.
            const double wa = vertical ? (ay - m_bottom) / m_uppY : (ax - m_left) / m_uppX;
            const double wb = vertical ? (by - m_bottom) / m_uppY : (bx - m_left) / m_uppX;
            // The pattern starts where the line enters the view.
            const double start = std::max(wa, 0.0);
            glTexCoord2d(stipple->Coord(wa, start), 0.5);
            glVertex2d(ax, ay);
            glTexCoord2d(stipple->Coord(wb, start), 0.5);
            glVertex2d(bx, by);
        } else {
            glVertex2d(ax, ay);
            glVertex2d(bx, by);
        }
        if (lettered) {
            glEnd();
            open = false;
        }
    };
    const bool axes = g_GLSettings.m_grid.modeShowAxis != 0;
    for (double x = std::floor(xl / rx) * rx; x <= xr; x += rx) {
        // The label comes before the test for the axis, so 0 is labelled although its ruler line
        // is left to the axis.
        text(x, m_top, x, true);
        if (axes && std::fabs(x) <= step / 3.0) continue;
        ruler(x, yb, x, yt, true);
    }
    const double charModel = charHeight * scale;
    // Stops one letter height below the top, so that the labels at the left do not run into the
    // row along the top border.
    for (double y = std::floor(yb / ry) * ry; y <= m_top - charModel; y += ry) {
        text(m_left, y, y, false);
        if (axes && std::fabs(y) <= step / 3.0) continue;
        ruler(xl, y, xr, y, false);
    }
    // Without labels the primitive is still open here. It must be ended before the stipple texture
    // is released, since state changes inside glBegin and glEnd are not allowed.
    if (open) glEnd();
    stipple.reset();
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LIGHTING);
}

// --------------------------------------------------------------- picking

namespace {

// One selection pass at a client point; the hit count, or nothing without
// a context.
template <class Draw>
std::optional<SelectHit> PlanSelect(c_TopView& view, int x, int y, double size, Draw draw) {
    // Runs `draw` in selection mode, restricted to a square of `size` pixels around the client
    // point, and returns the parsed hit. No value means that the pass could not run; a miss gives
    // a hit with name 0. The context is released only if it was taken here.
    const bool made = !platform::GlContextCurrent() && view.MakeCurrent();
    if (!platform::GlContextCurrent() || !view.m_projected) {
        if (made) ReleaseGLContext();
        return std::nullopt;
    }
    // Zero-filled on purpose: after an overflow ParseSelectHits walks the buffer until it meets a
    // zero count. A hit with one name takes 4 words, so 128 such hits fit.
    std::array<GLuint, 512> buffer{};
    // GL requires the buffer to be set before selection mode is entered.
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    // glLoadName fails on an empty name stack, so one entry is pushed for the drawing code to
    // replace.
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    GLint viewport[4] = {0, 0, view.m_cx, view.m_cy};
    // The pick matrix is multiplied in before the view's projection, so that the small square
    // fills the whole clip volume. GL counts y from the bottom: in a view 600 pixels high, a press
    // at y = 100 becomes 500.
    gluPickMatrix(x, view.m_cy - y, size, size, viewport);
    glOrtho(view.m_left, view.m_right, view.m_bottom, view.m_top, view.m_near, view.m_far);
    glMatrixMode(GL_MODELVIEW);
    draw();
    // Leaving selection mode is what returns the number of hits, or a negative number on overflow;
    // the buffer is complete from here on.
    const GLint hits = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const SelectHit hit = ParseSelectHits(hits, buffer.data(), static_cast<int>(buffer.size()));
    if (made) ReleaseGLContext();
    return hit;
}

}  // namespace

// Picks the wall at a client point, y counted from the top, and makes it the current one. A miss
// yields number 0. The return value tells whether a valid current wall exists afterwards.
bool c_TopView::PickWall(int x, int y) {
    // Only walls near the pick area can be hit (their boxes widened by the
    // area's half size).
    const t_Point at = ClientToModel({x, y});
    // The pick area is 5 pixels wide, so its half is 2.5; 3 pixels leave a small margin.
    const double rx = 3.0 * m_uppX;
    const double ry = 3.0 * m_uppY;
    const auto hit = PlanSelect(*this, x, y, 5.0, [&] {
        SetCullBox(at.x - rx, at.x + rx, at.y - ry, at.y + ry);
        DrawScene(true);
        m_cull.reset();
    });
    if (!hit) return false;
    m_pickPart = hit->second;
    // While the guard is set the current wall stays as it is, and the result below then speaks of
    // that wall.
    if (m_notifyGuard == 0) SetCurrentWall(hit->name, true);
    m_downPoint = m_curPoint = {x, m_cy - y};
    Redraw();
    const CVELMDoc* doc = GetDoc();
    const bool current = doc != nullptr && m_currentWall >= 1 && doc->GetWall(m_currentWall);
    // Choosing a wall gives up a picked stripe: 0 stands for none, as PickStripe accepts just
    // numbers above 0.
    if (current) m_pickedStripe = 0;
    return current;
}

// Like PickWall, but for the stripe bands and their end handles, in an area of 3 pixels.
// m_pickPart receives the end that was hit, 1 or 2, or -1 for the band itself. Hidden stripes
// cannot be picked.
bool c_TopView::PickStripe(int x, int y) {
    if (!IProjectView::m_showStripes) return false;
    const auto hit = PlanSelect(*this, x, y, 3.0, [this] {
        // DrawStripes does not load the scene matrix itself, unlike DrawScene, and the modelview
        // may hold anything at this point.
        ApplySceneMatrix();
        DrawStripes(true);
    });
    if (!hit) return false;
    m_pickPart = hit->second;
    SetCurrentWall(hit->name, true);
    // A stripe is known by the number of its wall, so both members hold the same number after a
    // hit.
    m_pickedStripe = hit->name;
    Redraw();
    return m_pickedStripe > 0;
}

// --------------------------------------------------------------- snapping

std::optional<t_Point> c_TopView::SnapTargetPoint() const {
    const CVELMDoc* doc = GetDoc();
    // The target is looked up afresh on each call. If the wall has gone or now has fewer contour
    // points than the stored index, there is no point and OnDraw shows no cross.
    if (!m_snapTarget || doc == nullptr) return std::nullopt;
    const c_Wall* wall = doc->GetWall(m_snapTarget->wall);
    if (wall == nullptr) return std::nullopt;
    if (m_snapTarget->point == SnapTarget::kStart) return wall->m_planStart;
    if (m_snapTarget->point == SnapTarget::kEnd) return wall->m_planEnd;
    if (m_snapTarget->point >= 0 && m_snapTarget->point < static_cast<int>(wall->PointCount()))
        return wall->m_worldPoints[static_cast<uint32_t>(m_snapTarget->point)];
    return std::nullopt;
}

bool c_TopView::SnapToGrid(double& x, double& y) const {
    const double sx = m_gridOn ? m_gridX : m_gridStep;
    const double sy = m_gridOn ? m_gridY : m_gridStep;
    // The negated comparisons also turn away a spacing that is not a number; a tiny one would make
    // the division overflow or lose meaning.
    if (!(sx >= 0.00001) || !(sy >= 0.00001) || !std::isfinite(x) || !std::isfinite(y))
        return false;
    x = std::floor(x / sx + 0.5) * sx;
    y = std::floor(y / sy + 0.5) * sy;
    return true;
}

// Moves (x, y) to the nearest wall point within the snap distance or to the grid, whichever is
// closer, and leaves it alone if neither applies. m_snapTarget is renewed on each call and is set
// only when a wall point wins, which is what the cross in OnDraw shows.
void c_TopView::SnapPoint(unsigned flags, double& x, double& y) {
    m_snapTarget.reset();
    const double d = g_GLSettings.m_wall.wallSnapDistance;
    const CVELMDoc* doc = GetDoc();
    double best = 0.0;
    std::optional<t_Point> target;
    if (g_GLSettings.m_grid.gridSnapToObject != 0 && doc != nullptr) {
        const t_Point here(x, y, 0.0);
        auto consider = [&](const c_Wall& wall, int point, const t_Point& p) {
            const double dist = here.PlanDistance(p);
            // The distance must be below the limit, and on equal distances the earlier candidate
            // stays. The wall's number and point index are kept for the later lookup, not the
            // position.
            if (dist < d && (!target || dist < best)) {
                best = dist;
                target = p;
                m_snapTarget = SnapTarget{wall.m_number, point};
            }
        };
        for (const c_Wall* wall : doc->m_Walls.Elements()) {
            // Skips walls whose box, widened by the snap distance, does not contain the point,
            // which spares them the search along the contour.
            if (x < wall->m_boxMin.x - d || x > wall->m_boxMax.x + d || y < wall->m_boxMin.y - d ||
                y > wall->m_boxMax.y + d)
                continue;
            consider(*wall, SnapTarget::kStart, wall->m_planStart);
            consider(*wall, SnapTarget::kEnd, wall->m_planEnd);
            // Circular walls offer their two ends alone; other walls also offer the contour point
            // found nearest.
            if (wall->m_kind != c_Wall::kCircularKind) {
                const int k = wall->FindSnapPoint(here);
                if (k > 0 && k < static_cast<int>(wall->PointCount()))
                    consider(*wall, k, wall->m_worldPoints[static_cast<uint32_t>(k)]);
            }
        }
    }
    const bool shift = (flags & platform::MK_SHIFT) != 0;
    // Shift inverts the setting: with the grid shown a point snaps unless Shift is held, and with
    // it hidden a point snaps only while Shift is held.
    const bool gridSnap = (g_GLSettings.m_grid.modeShowGrid != 0) != shift;
    double gx = x;
    double gy = y;
    const bool snapped = gridSnap && SnapToGrid(gx, gy);
    // The grid wins only if it is strictly nearer. With a wall point 0.08 away and a grid point
    // 0.05 away the grid point is taken and the target is cleared, so that no cross marks a wall
    // point that was not used.
    if (target && snapped && std::hypot(gx - x, gy - y) < best) {
        target.reset();
        m_snapTarget.reset();
    }
    if (target) {
        x = target->x;
        y = target->y;
    } else if (snapped) {
        x = gx;
        y = gy;
    }
}
