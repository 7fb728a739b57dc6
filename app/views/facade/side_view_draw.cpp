// What the facade view draws: the walls, the rigged scaffold, the stripes
// with their ladder accesses, the rubber band, grid, axes and rulers, and
// the drawing for picking.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/model/circular_wall.h"
#include "app/model/gl_settings.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/scaffold/stripe_settings.h"
#include "app/model/stripes/stripe.h"
#include "app/model/wall.h"
#include "app/views/facade/side_view.h"
#include "app/views/scaffold_drawing.h"
#include "app/views/scene/scene_renderer.h"
#include "app/views/wall_drawing.h"
#include "platform/gl/gl_context.h"

namespace {

// Paints the facade of one wall with OpenGL and draws the same shapes again for hit testing.
// OnPaint sets the projection and then runs a fixed sequence of walls, scaffold, stripes, rubber
// band, grid and rulers, where each step relies on the depth, lighting and matrix state left by
// the one before. The view matrix sits in the projection, so geometry is given in world
// coordinates, and overlays load an inverse matrix to work in view coordinates instead. Printing
// runs through the same paint path with the window extent swapped for the page. The picking pass
// draws no colours but numbers the shapes through the GL name stack.
void SideColor(uint32_t packed) {
    uint8_t rgba[4];
    std::memcpy(rgba, &packed, 4);
    glColor4ubv(rgba);
}

// Takes only the three colour bytes from the packed value; its own alpha byte is ignored in favour
// of the argument.
void SideColorAlpha(uint32_t packed, float alpha) {
    uint8_t rgba[4];
    std::memcpy(rgba, &packed, 4);
    glColor4f(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, alpha);
}

// The mean of two packed colours.
uint32_t SideMix(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t ca = (a >> (8 * i)) & 0xFF;
        const uint32_t cb = (b >> (8 * i)) & 0xFF;
        // Each channel is masked out before adding, so no carry reaches its neighbour, and the
        // halved sum fits a byte again: 255 and 128 give 383 / 2 = 191, rounded down.
        out |= ((ca + cb) / 2) << (8 * i);
    }
    return out;
}

// The level height in millimetres. It is 0 without settings or without a matching kind, which
// DrawLadderLevels takes as "no repetitions".
double SideLevelStep(const TStripeSettings* settings) {
    const TLF_Kind* kind = settings ? settings->FindLFKind('Z', 'H') : nullptr;
    return kind ? kind->Height : 0.0;
}

}  // namespace

// Builds ortho times m_M in the projection matrix and leaves GL in modelview mode, so callers can
// go on with model transforms at once. PickAt builds the same product behind a pick matrix; the
// two must stay alike, or clicks would no longer meet what is drawn.
void c_SideView::LoadProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(m_window[0], m_window[1], m_window[3], m_window[4], m_near, m_far);
    glViewport(0, 0, m_cx, m_cy);
    glMultMatrixd(m_M.m);
    glMatrixMode(GL_MODELVIEW);
}

// Turns a circular wall about its arc centre while the scaffold is shown. GL applies the last
// transform first: the centre moves to the origin, the turn follows, then the shift back. The
// matrix is changed in place, so the caller has to push and pop around it.
void c_SideView::ApplyArcRotation() {
    const auto* circ = dynamic_cast<const c_CircWall*>(CurrentWallObject());
    if (circ && ProjectShowsScaffold() && !m_sideScaffoldOff) {
        m_arcRotationActive = true;
        glTranslated(circ->m_centreX, circ->m_centreY, 0.0);
        glRotatef(m_arcAngle, 0.0f, 0.0f, 1.0f);
        glTranslated(-circ->m_centreX, -circ->m_centreY, 0.0);
    } else {
        m_arcRotationActive = false;
    }
}

void c_SideView::OnPaint() {
    // No drawing while a message box stands over a current context.
    if (!g_b3DDrawingAllowed.load()) return;
    ++m_paints;
    CVELMDoc* doc = Doc();
    // A context that is already current, as a caller may have set one up, is used as it is and
    // left alone at the end; only one made current here is released again.
    const bool made = !platform::GlContextCurrent() && m_hRC && MakeCurrent();
    if (!platform::GlContextCurrent()) return;
    // A picked wall the document no longer holds (an undo replaced the
    // walls, another editor deleted it) is forgotten before it is read.
    if (m_pickedWall && doc) {
        // Only the pointers are compared, so a wall that has already been deleted is never read.
        bool held = false;
        for (const c_Wall* w : doc->m_Walls.Elements()) held = held || w == m_pickedWall;
        if (!held) m_pickedWall = nullptr;
    }
    // Where the world origin lies in the picked wall's facade coordinates. Grid, axes, rulers and
    // the ladder insertion add it to get from view positions to facade positions. Without a picked
    // wall the last value stays in force.
    if (m_pickedWall) m_facadeOrigin = t_Point{0, 0, 0}.Transform(m_pickedWall->m_worldToFacade);
    const auto& sv = g_GLSettings.m_sv;
    // Printing clears to white; the screen to the facade's background.
    SetClearColor(m_printing ? 0xFFFFFFFFu : sv.background_color);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    LoadProjection();
    // LoadProjection has switched to the modelview matrix, so this resets that one and not the
    // projection.
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glShadeModel(GL_FLAT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (doc) {
        // Blending is used only when the bare walls are shown, without stripes, photos or
        // scaffold. In the other cases the alpha of the wall colour has no visible effect.
        const bool blend =
            !m_showStripes && !m_showWallPhotos && (!ProjectShowsScaffold() || !m_showScaffold);
        if (blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        // DrawWalls may leave the arc rotation on the matrix; the pop keeps it away from the
        // scaffold, which applies its own, and from the overlays.
        glPushMatrix();
        DrawWalls();
        glPopMatrix();
        glDisable(GL_BLEND);
        if (m_showScaffold && !m_sideScaffoldOff) DrawScaffold();
        glDisable(GL_LIGHTING);
        DrawStripes();
        // The measurement display switched on since the last redraw now
        // counts as shown, so the next switch turns it off.
        if (doc->m_nMeasurement == 2) doc->UpdateWallHeights();
        if (m_lButtonDown || m_rButtonDown) DrawRubberBand();
        DrawGridAndAxes();
        DrawRulers();
    }
    glFlush();
    if (made) ReleaseGLContext();
}

// Prints what the window currently shows by running OnPaint with the page's size in place of the
// client area. Returns false without a document or while the window has no area.
bool c_SideView::DrawPrintPage(int width, int height, int dpi) {
    if (Doc() == nullptr || m_cx < 1 || m_cy < 1) return false;
    // The window's state, kept for the screen and given back afterwards.
    const auto state = [this] {
        // A tuple of references: assigning to it at the end writes all the saved values back to
        // their members. Its order must match that of the copies below, since the values are
        // paired by position.
        return std::tie(m_originX, m_originY, m_sceneW, m_sceneH, m_window, m_cx, m_cy, m_aspect,
                        m_near, m_far);
    };
    const auto screen = std::tuple(m_originX, m_originY, m_sceneW, m_sceneH, m_window, m_cx, m_cy,
                                   m_aspect, m_near, m_far);
    // The visible extent becomes the scene to fit, so the page starts from the area seen on the
    // screen before FitWindow matches it to the page's proportions.
    m_originX = m_window[0];
    m_originY = m_window[3];
    m_sceneW = m_window[1] - m_window[0];
    m_sceneH = m_window[4] - m_window[3];
    FitWindow(width, height);
    // Has to be set around OnPaint only: it selects the white background, the print glyph metrics
    // and the limited label height.
    m_printing = true;
    m_printerRes = dpi;
    OnPaint();
    m_printing = false;
    state() = screen;
    return true;
}

void c_SideView::DrawWalls() {
    CVELMDoc* doc = Doc();
    const auto& sv = g_GLSettings.m_sv;
    const auto& ws = g_GLSettings.m_wall;
    glLineWidth(sv.contourLineThickness);
    SideColor(sv.walls_color);
    ApplyArcRotation();
    c_Wall* current = CurrentWallObject();
    // When m_showWallsFacade is set, the other walls are left out and only the current one is
    // drawn. DrawStripes and DrawScaffold treat the flag the same way.
    if (!m_showWallsFacade) {
        for (int n = doc->m_Walls.GetSize() - 1; n >= 0; --n) {
            c_Wall* wall = doc->m_Walls.GetAt(n);
            if (!wall || wall == current) continue;
            glDisable(GL_LIGHTING);
            SideColor(sv.walls_color);
            walldraw::CallDisplayList(*wall, walldraw::kFrontList);
            if (ws.wallShowRoofOverstand) {
                glColor4fv(ws.wallRoofOverstandColor.data());
                walldraw::CallDisplayList(*wall, walldraw::kRoofList);
            }
            glColor3f(0.1f, 0.1f, 0.1f);
            glLineWidth(2.8f);
            walldraw::CallDisplayList(*wall, walldraw::kEdgeList);
        }
    }
    if (!current) return;
    const bool scaffoldShown = ProjectShowsScaffold() && !m_sideScaffoldOff;
    glLineWidth(sv.contourLineThickness);
    // The facade is seen straight on: its colour unshaded.
    glDisable(GL_LIGHTING);
    SideColorAlpha(sv.edited_color, 0.8f);
    // Without a scaffold the current wall is painted over the others whatever their depth. With
    // one the depth test stays on, so the wall also writes depth and hides the scaffold parts that
    // lie behind it.
    if (!scaffoldShown) glDisable(GL_DEPTH_TEST);
    // Zero when the wall has no photo, so it falls through to the plain face colour even with
    // photos switched on.
    const uint32_t photo = current->m_hasTexture ? current->m_texture : 0;
    if (m_showWallPhotos && photo != 0) {
        // The wall's photo, tinted by the face colour, then its roof
        // overstands over it.
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        walldraw::DrawTextured(*current, photo, true, 0.0);
        glDisable(GL_TEXTURE_2D);
        if (ws.wallShowRoofOverstand) {
            glColor4fv(ws.wallRoofOverstandColor.data());
            walldraw::CallDisplayList(*current, walldraw::kRoofList);
        }
    } else if (scaffoldShown) {
        walldraw::CallDisplayList(*current, walldraw::kFrontList);
    } else {
        walldraw::DrawFaces(*current, walldraw::kRender);
    }
    // m_selVertex counts from 1, with 0 for none. The upper bound keeps out a number left over
    // from a wall that had more points.
    if (m_selVertex > 0 && m_selVertex <= static_cast<int>(current->PointCount())) {
        const t_Point f = current->m_worldPoints[m_selVertex - 1].Transform(m_M);
        glPushMatrix();
        // m_Minv cancels the m_M held in the projection, so the marker is given in view
        // coordinates and stays parallel to the window.
        glLoadMatrixd(m_Minv.m);
        SideColor(sv.selected_vertex_color);
        // Five pixels to each side, so the marker is 10 pixels wide at any zoom: at 0.02 units per
        // pixel hx is 0.1.
        const double hx = 5 * m_window[2], hy = 5 * m_window[5];
        glBegin(GL_LINE_LOOP);
        glVertex3d(f.x - hx, f.y - hy, f.z);
        glVertex3d(f.x + hx, f.y - hy, f.z);
        glVertex3d(f.x + hx, f.y + hy, f.z);
        glVertex3d(f.x - hx, f.y + hy, f.z);
        glEnd();
        glPopMatrix();
    }
    if (!scaffoldShown) glDisable(GL_DEPTH_TEST);
    uint8_t contour[4], selected[4];
    std::memcpy(contour, &sv.edit_contour_color, 4);
    std::memcpy(selected, &sv.selected_line_color, 4);
    glDisable(GL_LIGHTING);
    if (dynamic_cast<c_CircWall*>(current) && scaffoldShown)
        walldraw::CallDisplayList(*current, walldraw::kEdgeList);
    else
        walldraw::DrawForPicking(*current, walldraw::kRender, std::max(1, m_selLine), contour,
                                 m_selLine > 0 ? selected : contour);
    // Lighting and the depth test are switched back on here because the scaffold, drawn next, must
    // be sorted against the walls by depth.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    SideColor(sv.walls_color);
}

void c_SideView::DrawScaffold() {
    CVELMDoc* doc = Doc();
    glDisable(GL_TEXTURE_2D);
    glPushMatrix();
    ApplyArcRotation();
    // The scaffold is modelled with its height along y. The quarter turn about x sets that axis
    // upright along world z, and as it comes after the arc rotation in the code, it acts on the
    // vertices before it.
    glRotated(90.0, 1.0, 0.0, 0.0);
    // Relies on the scaffold modes standing next to each other in the enumeration, from kSections
    // to kManualBand.
    const bool scaffoldModes = m_editMode >= kSections && m_editMode <= kManualBand;
    for (TStripe* stripe : doc->m_Stripes.Elements()) {
        if (!stripe || !stripe->Scaffold) continue;
        const bool current = stripe->Wall_No == m_currentWall;
        // Other walls' scaffolds disappear when only the current wall is shown, and also while
        // scaffold editing is under way.
        if (!current && (m_showWallsFacade || scaffoldModes)) continue;
        const TScaffold& scaffold = *stripe->Scaffold;
        glDisable(GL_LIGHTING);
        if (g_GLSettings.m_common.modeUseDrawLists)
            scaffolddraw::CallScaffoldList(*doc, *stripe);
        else
            scaffolddraw::DrawScaffoldComponents(scaffold, doc->m_Constructions, doc->m_Articles);
        if (current && scaffoldModes) scaffolddraw::DrawScaffold(scaffolddraw::kRender, scaffold);
        if (current && doc->m_nFieldDimensions > 0)
            scaffolddraw::DrawDimensions(scaffold, false, m_printing, doc->m_nFieldDimensions,
                                         0.8f);
    }
    glPopMatrix();
}

// Repeats the ladder accesses at each level below and above the stripe's TopHeight. The level at
// TopHeight itself is not drawn here but by DrawStripes, with offset 0. Heights are in
// millimetres, while the wall contour is in metres and is scaled by 1000.
void c_SideView::DrawLadderLevels(const TStripe& stripe, int selected, const uint8_t* colorA,
                                  const uint8_t* colorB, const c_Wall& wall) {
    const TStripeSettings* settings = Doc()->GetStripeSettings(stripe.Wall_No);
    const double step = SideLevelStep(settings);
    // Without a positive level height there are no repetitions (the loops
    // would never end).
    if (!(step > 0.0)) return;
    const double level = stripe.TopHeight;
    t_Point min, max;
    wall.GetContourMin(min, 1);
    wall.GetContourMax(max);
    const double roof = settings ? settings->Roof_Distance : 0;
    if (!settings) return;
    // Opaque black stands in for a colour that is not given, as for the stripes of the other
    // walls.
    uint32_t a = 0xFF000000, b = 0xFF000000;
    if (colorA) std::memcpy(&a, colorA, 4);
    if (colorB) std::memcpy(&b, colorB, 4);
    // Downwards, stopping 150 mm above the lowest contour point. With TopHeight 6000, step 2000
    // and the ground at 0, it draws h = 4000 and 2000, passed on as offsets -2000 and -4000.
    for (double h = level - step; h > min.z * 1000.0 + 150.0; h -= step)
        scaffolddraw::DrawStaircases(stripe, scaffolddraw::kRender, h - level, wall,
                                     settings->Staircases, selected, b, a);
    // Upwards, to less than one step above the contour top minus the roof distance. With a top of
    // 9 m, a roof distance of 500 and the same step, the limit is 10500, so 8000 and 10000 are
    // drawn.
    for (double h = level + step; h < 1000.0 * max.z - roof + step; h += step)
        scaffolddraw::DrawStaircases(stripe, scaffolddraw::kRender, h - level, wall,
                                     settings->Staircases, selected, b, a);
}

void c_SideView::DrawStripes() {
    if (!m_showStripes && !m_sideStripeShown) {
        // With the stripes hidden the ladder selection is dropped as well, so no command can act
        // on an access that is not visible.
        m_selLadder = 0;
        m_ladderPick = false;
        return;
    }
    CVELMDoc* doc = Doc();
    const c_Wall* current = CurrentWallObject();
    if (m_currentWall < 1 || !current) return;
    const auto& sv = g_GLSettings.m_sv;
    if (!m_showWallsFacade) {
        for (TStripe* stripe : doc->m_Stripes.Elements()) {
            if (!stripe || stripe->Wall_No == m_currentWall) continue;
            const c_Wall* wall = doc->GetWall(stripe->Wall_No);
            // The main level is drawn with thick lines, its repetitions with thin ones.
            glLineWidth(2.0f);
            glColor3f(0, 0, 0);
            const TStripeSettings* s = doc->GetStripeSettings(stripe->Wall_No);
            if (wall && s)
                scaffolddraw::DrawStaircases(*stripe, scaffolddraw::kRender, 0.0, *wall,
                                             s->Staircases, 0, 0xFF000000, 0xFF000000);
            glLineWidth(1.0f);
            if (wall) DrawLadderLevels(*stripe, 0, nullptr, nullptr, *wall);
        }
    }
    TStripe* stripe = CurrentStripe();
    if (!stripe) return;
    // The current stripe has to show in front of the wall whatever its depth; the test is switched
    // on again at the end.
    glDisable(GL_DEPTH_TEST);
    uint8_t a[4], b[4];
    std::memcpy(a, &sv.edit_contour_color, 4);
    std::memcpy(b, &sv.selected_line_color, 4);
    glColor4ubv(m_ladderPick ? b : a);
    glLineWidth(3.0f);
    const TStripeSettings* s = CurrentSettings();
    uint32_t packedA, packedB;
    std::memcpy(&packedA, a, 4);
    std::memcpy(&packedB, b, 4);
    // A picked stripe has its main level drawn wholly in the selection colour. The repetitions
    // below keep the contour colour as their plain colour.
    if (s)
        scaffolddraw::DrawStaircases(*stripe, scaffolddraw::kRender, 0.0, *current, s->Staircases,
                                     m_selLadder, packedB, m_ladderPick ? packedB : packedA);
    glLineWidth(1.0f);
    DrawLadderLevels(*stripe, m_selLadder, a, b, *current);
    glEnable(GL_DEPTH_TEST);
}

void c_SideView::DrawRubberBand() {
    if (m_editMode != kReleaseBand && m_editMode != kSectionsBand && m_editMode != kManualBand)
        return;
    // With the depth values gone, the band lies over all that was painted so far.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glLineWidth(1.0f);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, 0x00FF);
    SideColor(g_GLSettings.m_tv.selection_color);
    const auto& [x1, y1, x2, y2] = m_band;
    glPushMatrix();
    if (m_editMode == kReleaseBand) {
        const c_Wall* wall = CurrentWallObject();
        // The corners of a release band are held relative to the wall's first point, as
        // InsertAtPick and OnMouseMove store them, so that point has to be added again.
        const t_Point p0 = wall ? wall->m_worldPoints[0] : t_Point{};
        const auto corner = [&](double x, double y) {
            // The first two columns of m_Minv are the view's right and up directions in the world,
            // so the rectangle is parallel to the window and lies at the depth of the first point.
            const t_Point w = p0 + t_Point{m_Minv[0], m_Minv[1], m_Minv[2]} * x +
                              t_Point{m_Minv[4], m_Minv[5], m_Minv[6]} * y;
            glVertex3d(w.x, w.y, w.z);
        };
        glLoadIdentity();
        glBegin(GL_LINE_LOOP);
        corner(x1, y1);
        corner(x2, y1);
        corner(x2, y2);
        corner(x1, y2);
        glEnd();
    } else {
        // The scaffold bands are held in plain view coordinates; m_Minv cancels the view matrix in
        // the projection.
        glLoadMatrixd(m_Minv.m);
        glBegin(GL_LINE_LOOP);
        glVertex2d(x1, y1);
        glVertex2d(x2, y1);
        glVertex2d(x2, y2);
        glVertex2d(x1, y2);
        glEnd();
    }
    glPopMatrix();
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LIGHTING);
}

void c_SideView::DrawGridAndAxes() {
    m_gridDefault = 0.0f;
    const auto& grid = g_GLSettings.m_grid;
    const auto& sv = g_GLSettings.m_sv;
    if (!grid.modeShowGrid && !grid.modeShowAxis) return;
    glPushMatrix();
    // m_Rinv takes out the rotation but leaves the shift of m_M in force. Hence the visible range
    // below is the window minus m_M[12] and m_M[13].
    glLoadMatrixd(m_Rinv.m);
    glDisable(GL_LIGHTING);
    glLineWidth(0.5f);
    const double x0 = std::floor(m_window[0] - m_M[12]);
    const double x1 = std::ceil(m_window[1] - m_M[12]);
    const double y0 = std::floor(m_window[3] - m_M[13]);
    const double y1 = std::ceil(m_window[4] - m_M[13]);
    const double ox = m_facadeOrigin.x, oy = m_facadeOrigin.y;
    double step = CalcGridStep(std::min(m_window[2], m_window[5]));
    if (grid.modeShowAxis) {
        SideColor(sv.lineGrid ? sv.l_axis_color : sv.axis_color);
        // The axes cross where the facade coordinates are zero, at (-ox, -oy) in this system; the
        // third line runs into the depth of the view.
        glBegin(GL_LINES);
        glVertex3d(x0, -oy, 0);
        glVertex3d(x1, -oy, 0);
        glVertex3d(-ox, y0, 0);
        glVertex3d(-ox, y1, 0);
        glVertex3d(-ox, -oy, m_near);
        glVertex3d(-ox, -oy, m_far);
        glEnd();
    }
    if (grid.modeShowGrid) {
        glClear(GL_DEPTH_BUFFER_BIT);
        m_gridDefault = static_cast<float>(step);
        const auto [sx, sy] = DrawnGridSpacing(step);
        // The first and last lines are rounded to multiples of the spacing in facade coordinates,
        // so the grid stays fixed to the facade while the view is panned. With x0 + ox = 3.7 and
        // sx = 0.5 it starts at 3.5.
        const double gx0 = std::floor((x0 + ox) / sx) * sx, gx1 = std::ceil((x1 + ox) / sx) * sx;
        const double gy0 = std::floor((y0 + oy) / sy) * sy, gy1 = std::ceil((y1 + oy) / sy) * sy;
        // An upper limit on the number of grid points; a denser grid is left out altogether rather
        // than slowing down the redraw.
        if ((gx1 - gx0) / sx * (gy1 - gy0) / sy < 250000) {
            if (!sv.lineGrid) {
                SideColor(sv.grid_color);
                glBegin(GL_POINTS);
                for (double x = gx0; x <= gx1; x += sx)
                    for (double y = gy0; y <= gy1; y += sy) glVertex3d(x - ox, y - oy, 0);
                glEnd();
            } else {
                SideColor(sv.l_grid_color);
                glBegin(GL_LINES);
                for (double x = gx0; x <= gx1; x += sx) {
                    if (grid.modeShowAxis && std::fabs(x) < step / 3) continue;
                    glVertex3d(x - ox, y0, 0);
                    glVertex3d(x - ox, y1, 0);
                }
                for (double y = gy0; y <= gy1; y += sy) {
                    if (grid.modeShowAxis && std::fabs(y) < step / 3) continue;
                    glVertex3d(x0, y - oy, 0);
                    glVertex3d(x1, y - oy, 0);
                }
                glEnd();
            }
        }
    }
    glPopMatrix();
    glEnable(GL_LIGHTING);
}

// Gives the automatic step for both directions unless the user's own grid is on with both spacings
// set. An own spacing is doubled until it covers at least 3 pixels: 0.05 at 0.04 units per pixel
// becomes 0.1 (2.5 pixels) and then 0.2 (5 pixels). The directions are handled separately and can
// end up with different factors.
std::array<double, 2> c_SideView::DrawnGridSpacing(double step) const {
    std::array<double, 2> s{step, step};
    if (m_gridOn && m_gridX != 0.0 && m_gridY != 0.0) {
        s = {m_gridX, m_gridY};
        // Bounded: a spacing that is not positive never reaches 3 pixels.
        for (int k = 0; k < 64 && m_window[2] > 0.0 && s[0] / m_window[2] < 3.0; ++k) s[0] *= 2.0;
        for (int k = 0; k < 64 && m_window[5] > 0.0 && s[1] / m_window[5] < 3.0; ++k) s[1] *= 2.0;
    }
    return s;
}

std::array<double, 2> c_SideView::RulerSpacing() const {
    const auto s = DrawnGridSpacing(CalcGridStep(std::min(m_window[2], m_window[5])));
    // The same factor of 10 as for the major lines in DrawRulers; both have to change together.
    return {s[0] * 10.0, s[1] * 10.0};
}

void c_SideView::DrawRulers() {
    const auto& grid = g_GLSettings.m_grid;
    const auto& sv = g_GLSettings.m_sv;
    const double step = CalcGridStep(std::min(m_window[2], m_window[5]));
    m_gridDefault = static_cast<float>(step);
    // The rulers follow the grid as it is drawn: the automatic step, or the
    // own spacings each doubled to at least 3 pixels; a major line every 10.
    const auto [sx, sy] = DrawnGridSpacing(step);
    const double majorX = sx * 10, majorY = sy * 10;
    // Written as a negation so that a spacing that is not a number also ends here, before it is
    // used as a divisor and loop step.
    if (!(majorX > 0.0 && majorY > 0.0)) return;
    glPushMatrix();
    glLoadMatrixd(m_Rinv.m);
    glDisable(GL_LIGHTING);
    glLineWidth(0.5f);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, static_cast<GLushort>(grid.rulerStipple));
    // Mixed with the background, the ruler lines come out fainter than the axes.
    SideColor(SideMix(sv.axis_color, sv.background_color));
    const double ox = m_facadeOrigin.x, oy = m_facadeOrigin.y;
    const double left = m_window[0] - m_M[12], right = m_window[1] - m_M[12];
    const double bottom = m_window[3] - m_M[13], top = m_window[4] - m_M[13];
    std::vector<double> xs, ys;
    // Too many lines for the view are not drawn at all (and not counted out).
    const bool few = (right - left) / majorX < 2000 && (top - bottom) / majorY < 2000;
    if (few) {
        // Starts at the multiple of the major spacing at or before the edge. A line on the axis is
        // left out when the axes are shown; the tolerance of a third of the spacing absorbs the
        // rounding errors that adding up x brings.
        for (double x = std::floor((left + ox) / majorX) * majorX; x <= right + ox; x += majorX)
            if (!(grid.modeShowAxis && std::fabs(x) < sx / 3)) xs.push_back(x);
        for (double y = std::floor((bottom + oy) / majorY) * majorY; y <= top + oy; y += majorY)
            if (!(grid.modeShowAxis && std::fabs(y) < sy / 3)) ys.push_back(y);
    }
    // Each direction alone may pass the test above and the two together still be too many.
    if (xs.size() + ys.size() < 2000) {
        glBegin(GL_LINES);
        for (const double x : xs) {
            glVertex3d(x - ox, bottom, 0);
            glVertex3d(x - ox, top, 0);
        }
        for (const double y : ys) {
            glVertex3d(left, y - oy, 0);
            glVertex3d(right, y - oy, 0);
        }
        glEnd();
    }
    glDisable(GL_LINE_STIPPLE);
    // The values with the outline font: at the top edge centred on the
    // vertical lines, at the left edge below the horizontal ones.
    const auto& metrics = scaffolddraw::OutlineGlyphMetrics(m_printing);
    if (!metrics.empty() && xs.size() + ys.size() < 2000) {
        // The inverted background pulls the text colour away from the background: white inverts to
        // black, and the OR sets the alpha byte back to full.
        SideColor(SideMix(sv.axis_color, ~sv.background_color | 0xFF000000u));
        // About 4 mm high on the screen and on paper; a page's labels are
        // held between 0.4 and 0.8 m.
        double h = 0.16 * (m_printing && m_printerRes > 0 ? m_printerRes : 96.0) * m_window[5];
        // A page at 300 dpi and 0.005 units per pixel gives 0.16 * 300 * 0.005 = 0.24, which is
        // raised to 0.4.
        if (m_printing) h = std::clamp(h, 0.4, 0.8);
        const auto label = [&](double value, double x, double y, bool centred) {
            char text[32];
            // Cut to hundredths. The small addition keeps a value just short of a step from losing
            // one: 0.29999 becomes 30.049, then 30, and prints as 0.3.
            std::snprintf(text, sizeof text, "%g", std::floor((value + 0.0005) * 100) / 100);
            const double width = scaffolddraw::TextWidth(text, metrics) * h;
            glPushMatrix();
            // The text is scaled by h, so moving down by h makes it hang below y.
            glTranslated(centred ? x - width / 2 : x, y - h, 0.0);
            glScaled(h, h, h);
            // The list base turns each character byte into the number of its glyph list. It is set
            // back to 0 because it would shift the numbers of later glCallLists calls.
            glListBase(scaffolddraw::kFontListBase);
            glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
            glListBase(0);
            glPopMatrix();
        };
        for (const double x : xs) label(x, x - ox, top, true);
        // A left label hangs below its line; one that would reach into the
        // top edge's labels (a low view) is left out, as in the plan.
        for (const double y : ys)
            if (y - oy <= top - h) label(y, left + 0.2 * h, y - oy, false);
    }
    glPopMatrix();
    glEnable(GL_LIGHTING);
}

// Expects exactly one name on the stack, which PickAt pushes, because glLoadName needs an entry to
// replace, and leaves one behind. The first name is the wall number, the second the kind (0
// contour, 1 stripe), and further names give the part; PickAt reads the records by this layout.
void c_SideView::DrawForPicking(bool currentWallOnly) {
    CVELMDoc* doc = Doc();
    glLineWidth(g_GLSettings.m_sv.contourLineThickness);
    c_Wall* current = CurrentWallObject();
    if (current) {
        glLoadName(static_cast<GLuint>(current->m_number));
        walldraw::DrawFaces(*current, walldraw::kSelect);
        // Opens the levels for kind and part, so the contour is recorded below wall and kind 0,
        // whereas the faces before it carry the wall number alone.
        glPushName(0);
        glPushName(0);
        walldraw::DrawForPicking(*current, walldraw::kSelect, 0, nullptr, nullptr);
        glPopName();
        // Changes the kind to 1 for the stripe and its ladder accesses.
        glLoadName(1);
        glPushName(0);
        // Only what is shown can be picked, by the same condition as in DrawStripes.
        if (m_showStripes || m_sideStripeShown) {
            TStripe* stripe = CurrentStripe();
            const TStripeSettings* s = CurrentSettings();
            if (stripe && s)
                scaffolddraw::DrawStaircases(*stripe, scaffolddraw::kSelect, 1.0, *current,
                                             s->Staircases, 0, 0, 0);
        }
        glPopName();
        glPopName();
    }
    if (currentWallOnly) return;
    for (int n = doc->m_Walls.GetSize() - 1; n >= 0; --n) {
        c_Wall* wall = doc->m_Walls.GetAt(n);
        if (!wall || wall == current) continue;
        // Other walls are recorded with their number alone, so a hit on them selects the wall but
        // no line or vertex.
        glLoadName(static_cast<GLuint>(wall->m_number));
        walldraw::DrawFaces(*wall, walldraw::kSelect);
    }
}
