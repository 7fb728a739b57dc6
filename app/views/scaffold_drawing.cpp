// The scaffold's field panels, components, dimensions, constructions and
// their display lists.
#include "app/views/scaffold_drawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/model/gl_settings.h"
#include "app/model/scaffold/article.h"
#include "app/model/scaffold/component_placement.h"
#include "app/model/scaffold/construction.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/stripes/stripe.h"

namespace scaffolddraw {

namespace {

// Whether `c` is one of the letters (the terminating zero never counts).
bool OneOf(char c, const char* letters) {
    return c != 0 && std::strchr(letters, c) != nullptr;
}

// "%.02f" without the user's locale.
std::string FixedTwo(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

std::string Decimal(int v) {
    return std::to_string(v);
}

// Positions accumulated while walking a scaffold: a depth starts at its own
// offset, each column adds its offsets and turn, each level its height.
struct Walker {
    double x = 0.0;
    double z = 0.0;
    double turn = 0.0;

    void StartDepth(const TDepth& d) {
        x = d.X_Rel;
        z = -double(d.Z_Rel);
        turn = d.Y_Turn_Rel;
    }
    void AddColumn(const TColumn& c) {
        x += c.X_Rel;
        z -= c.Z_Rel;
        turn += c.Y_Turn_Rel;
        // One step of 360 brings the sum back into [0, 360).
        if (turn >= 360.0) {
            turn -= 360.0;
        } else if (turn < 0.0) {
            turn += 360.0;
        }
    }
};

void PlaceScaffold(const TScaffold& s) {
    glTranslated(s.X_Abs, 0.0, -double(s.Z_Abs));
    glRotated(s.Y_Turn_Abs, 0.0, 1.0, 0.0);
}

// The outline font's texts: the bytes as list numbers from kFontListBase.
void CallText(std::string_view text) {
    glListBase(kFontListBase);
    glCallLists(GLsizei(text.size()), GL_UNSIGNED_BYTE, text.data());
    glListBase(0);
}

// Width and start of a column's panel.
void PanelAcross(const TColumn& column, int k, int columnCount, double& x0, double& w) {
    if (k % 2 == 0) {
        w = 0.24;
        x0 = 0.12;
        return;
    }
    x0 = -0.12;
    w = double(column.Length) - 0.24;
    if (column.L_Kind != 'A') return;
    w = std::max(w, 0.3);
    if (k > 1) {
        const bool secondLast = k == columnCount - 2;
        if (!secondLast && column.X_Rel > 0.36f) w = double(column.X_Rel) - 0.24;
        if (secondLast) x0 = w + 0.12 - double(column.X_Rel);
    }
}

// Height and top of a level's panel.
void PanelUpright(const LevelsArray& levels, int j, double& y0, double& h) {
    const TLevel& level = *levels[j];
    const int n = levels.GetSize();
    const TLevel* prev = j > 0 ? levels.GetAt(j - 1) : &level;
    const TLevel* next = j + 1 < n ? levels.GetAt(j + 1) : &level;
    if (prev == nullptr) prev = &level;
    if (next == nullptr) next = &level;
    if (level.Height == 0.0f) {
        y0 = 0.12;
        h = 0.24;
        return;
    }
    const bool nextFlat = next->Height == 0.0f;
    y0 = nextFlat ? -0.12 : 0.0;
    h = level.Height;
    if (prev->Level_Kind != 'X' && prev->Height != 0.0f) {
        if (nextFlat) h -= 0.12;
        return;
    }
    if (prev->Level_Kind == 'X') {
        h += 0.12;
    } else if (prev->Height == 0.0f) {
        h -= 0.12;
    }
    if (nextFlat) h -= 0.12;
}

void PanelQuad(GLenum type, double x0, double y0, double w, double h, double depth) {
    glBegin(type);
    glVertex3d(x0, y0, depth);
    glVertex3d(x0 - w, y0, depth);
    glVertex3d(x0 - w, y0 - h, depth);
    glVertex3d(x0, y0 - h, depth);
    glEnd();
}

// The depth offset of a component (towards the wall side of its field part).
double ComponentDepth(const TComponent& c, const TDepth& depth, const TLevel& level) {
    const char ext = c.Ext_Kind;
    double d = 0.0;
    if (c.Field_Kind == 'H') {
        if (OneOf(ext, "lmyuadg")) {
            d = -double(depth.Width);
        } else {
            d = level.Width < 0.0f ? std::fabs(double(level.Width)) - depth.Width : 0.0;
        }
    } else if (c.Field_Kind == 'A') {
        d = level.Width_A;
    } else {
        d = -double(depth.Width);
        if (OneOf(ext, "adg")) d -= level.Width_I;
    }
    if (level.W_Kind == 'D' && !OneOf(ext, "Vadglmyu")) d = double(level.Width) + d - depth.Width;
    return d;
}

// A mirrored diagonal or rail turns about the vertical to run the other
// way along its bay; turning alone would also carry the part's own depth
// (its field width, its catalogue offsets) to the far side of the
// scaffold's plane.  Flipping depth back leaves a left-right mirror.
void KeepDepthSide() {
    glScaled(1.0, 1.0, -1.0);
}

// Moves to a component's origin (PlaceComponentOrigin, shared with the
// export); (x, y, z) is the level's position where it is kept as an offset
// (0 when the matrix is already there), d the depth offset.  A mirrored
// diagonal, access deck or side protection is turned about the vertical to
// run the other way along its bay, at the same height.
void PlaceComponent(const TComponent& c, const TColumn& column, const TLevel& level,
                    const TLevel* below, double x, double y, double z, double d) {
    const ComponentOrigin at = PlaceComponentOrigin(c, column, level, below);
    const double up = y + at.up;
    if (c.LeftRightMirror) {
        switch (c.Ext_Kind) {
            case 'D':
            case 'd':
            case 'G':
            case 'g':
                glRotated(180.0, 0.0, 1.0, 0.0);
                glTranslated(-x, up, -z - d);
                KeepDepthSide();
                return;
            case 'E':
                glRotated(180.0, 0.0, 1.0, 0.0);
                glTranslated(-x, up, std::fabs(double(level.Width)) - z + 0.04 - d);
                return;
            default:
                break;
        }
    }
    glTranslated(x + at.along, up, z + (at.across ? d : 0.0));
}

}  // namespace

// ---------------------------------------------------------------- panels

FieldPick DecodeFieldPick(uint32_t name) {
    return {int(name / 1000u), int(name % 1000u)};
}

void DrawScaffold(GlMode mode, const TScaffold& scaffold) {
    glDisable(GL_LIGHTING);
    glLineWidth(1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPushMatrix();
    PlaceScaffold(scaffold);
    for (const auto& depth : scaffold.Depths) {
        if (!depth) continue;
        Walker at;
        at.StartDepth(*depth);
        const int columnCount = depth->Columns.GetSize();
        for (int k = 0; k < columnCount; ++k) {
            const TColumn* column = depth->Columns.GetAt(k);
            if (column == nullptr) continue;
            at.AddColumn(*column);
            double y = scaffold.Y_Abs;
            const LevelsArray& levels = column->Levels;
            for (int j = 0; j < levels.GetSize(); ++j) {
                const TLevel* level = levels.GetAt(j);
                if (level == nullptr) continue;
                y += level->Y_Rel;
                if (level->H_Kind == 'X' || level->Level_Kind == 'X') continue;
                double x0 = 0.0, w = 0.0, y0 = 0.0, h = 0.0;
                PanelAcross(*column, k, columnCount, x0, w);
                PanelUpright(levels, j, y0, h);
                glPushMatrix();
                glTranslated(at.x, y, at.z);
                if (at.turn != 0.0) glRotated(at.turn, 0.0, 1.0, 0.0);
                if (mode == kSelect) {
                    glLoadName(GLuint(k * 1000 + j));
                    PanelQuad(GL_QUADS, x0, y0, w, h, 0.0);
                } else {
                    glColor4f(0.5f, 0.5f, 0.5f, 0.4f);
                    if (level->sel) PanelQuad(GL_QUADS, x0, y0, w, h, 0.0);
                    if (mode == kRender) {
                        if (level->sel) {
                            glColor3f(0.0f, 0.0f, 0.0f);
                        } else {
                            glColor3f(1.0f, 0.0f, 0.0f);
                        }
                        PanelQuad(GL_LINE_LOOP, x0, y0, w, h, 0.1);
                    }
                }
                glPopMatrix();
            }
        }
    }
    glPopMatrix();
    glDisable(GL_BLEND);
}

// ------------------------------------------------------------ components

void DrawScaffoldComponents(const TScaffold& scaffold, const TConstructionList& constructions,
                            const TArticleList& articles) {
    const bool useLists = g_GLSettings.m_common.modeUseDrawLists != 0;
    // The parts carry their own colours, unlit (a tube seen edge-on has no
    // face to light), in lines wide enough to show from a distance; the
    // caller's colour, lighting and line width come back afterwards.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(kScaffoldLineWidth);
    glPushMatrix();
    PlaceScaffold(scaffold);
    for (const auto& depth : scaffold.Depths) {
        if (!depth) continue;
        Walker at;
        at.StartDepth(*depth);
        for (const auto& column : depth->Columns) {
            if (!column) continue;
            at.AddColumn(*column);
            double y = scaffold.Y_Abs;
            const TLevel* below = nullptr;
            for (const auto& level : column->Levels) {
                if (!level) continue;
                y += level->Y_Rel;
                const TLevel* under = below;
                below = level.get();
                for (const auto& component : level->Components) {
                    if (!component) continue;
                    const int index = constructions.FindForComponent(*column, *level, *component);
                    const TConstruction* construction =
                        index >= 0 ? constructions.GetAt(index) : nullptr;
                    if (construction == nullptr || construction->DisplayList == 0) continue;
                    glPushMatrix();
                    double ox = at.x, oy = y, oz = at.z;
                    if (at.turn != 0.0) {
                        glTranslated(at.x, y, at.z);
                        glRotated(at.turn, 0.0, 1.0, 0.0);
                        ox = oy = oz = 0.0;
                    }
                    const double d = ComponentDepth(*component, *depth, *level);
                    PlaceComponent(*component, *column, *level, under, ox, oy, oz, d);
                    if (useLists) {
                        glCallList(construction->DisplayList);
                    } else {
                        DrawConstruction(*construction, articles);
                    }
                    glPopMatrix();
                }
            }
        }
    }
    glPopMatrix();
    glPopAttrib();
}

// ------------------------------------------------------------ dimensions

void DrawDimensions(const TScaffold& scaffold, bool plan, bool printing, int mode, float scale) {
    const std::vector<platform::GlyphMetrics>& metrics = OutlineGlyphMetrics(printing);
    const double s = scale;
    glLineWidth(1.0f);
    glColor3f(0.0f, 0.0f, 0.0f);
    glPushMatrix();
    PlaceScaffold(scaffold);
    for (const auto& depth : scaffold.Depths) {
        if (!depth) continue;
        Walker at;
        at.StartDepth(*depth);
        const int columnCount = depth->Columns.GetSize();
        double referenceWidth = 0.0;
        for (int c = 0; c < columnCount; ++c) {
            const TColumn* column = depth->Columns.GetAt(c);
            if (column == nullptr) continue;
            at.AddColumn(*column);
            const LevelsArray& levels = column->Levels;
            const int n = levels.GetSize();
            const bool first = c == 0;
            const bool last = c == columnCount - 1;

            // The reference text of the column sets how far the texts of
            // the last column stand off.
            if (!plan && (first || (mode == 3 && last))) {
                std::string reference;
                if (mode == 1) {
                    double base = scaffold.Y_Abs;
                    for (int j = 0; j + 1 < n; ++j) {
                        if (const TLevel* l = levels.GetAt(j)) base += l->Y_Rel;
                    }
                    reference = FixedTwo(base);
                } else if (mode == 2) {
                    reference = "2.00";
                } else {
                    int count = 1;
                    for (int j = 0; j + 1 < n; ++j) {
                        const TLevel* l = levels.GetAt(j);
                        if (l && (l->Level_Kind == 'Z' || l->Level_Kind == 'A')) ++count;
                    }
                    reference = Decimal(count);
                }
                referenceWidth = TextWidth(reference, metrics);
            }

            // Level texts at the first and the last column.
            double y = scaffold.Y_Abs;
            int count = 0;
            for (int j = 0; j + 1 < n; ++j) {
                const TLevel* level = levels.GetAt(j);
                if (level == nullptr) continue;
                y += level->Y_Rel;
                if (level->Level_Kind == 'Z' || level->Level_Kind == 'A') {
                    ++count;
                } else if (level->Level_Kind == 'X') {
                    count = 0;
                } else {
                    const TLevel* next = levels.GetAt(j + 1);
                    if (j + 1 != n - 1 && next && next->Level_Kind == 'Z') count = 1;
                }
                if (plan || !(first || last)) continue;
                if (!(level->Height > 0.02f) || (mode == 3 && count == 0)) continue;
                std::string text;
                double oy = 0.0;
                if (mode == 1) {
                    text = FixedTwo(y);
                    oy = y - 0.5;
                } else {
                    text = mode == 2 ? FixedTwo(level->Y_Rel) : Decimal(count);
                    oy = y - (double(level->Height) + 0.5) / 2.0;
                }
                const double width = TextWidth(text, metrics);
                const double ox = first ? -0.5 - width * s : (referenceWidth - width) * s + 0.5;
                glPushMatrix();
                glTranslated(at.x, 0.0, at.z);
                if (at.turn != 0.0) glRotated(at.turn, 0.0, 1.0, 0.0);
                glTranslated(ox, oy, 0.0);
                glScaled(s, s, s);
                CallText(text);
                glPopMatrix();
            }

            // The field length of a standard bay, under it.
            if (column->L_Kind != 'S') continue;
            double length = 0.0;
            if (c + 1 < columnCount) {
                if (const TColumn* next = depth->Columns.GetAt(c + 1)) {
                    length = double(next->X_Rel) - next->Length + column->Length;
                }
            }
            double w = 0.0;
            for (int j = 0; j + 1 < n; ++j) {
                if (const TLevel* l = levels.GetAt(j))
                    w = std::max(w, std::fabs(double(l->Width)) + l->Width_A);
            }
            const std::string text = FixedTwo(length);
            glPushMatrix();
            // The text stands at the scaffold's base whatever the column's
            // turn (the height does not depend on the direction).
            glTranslated(at.x, 0.0, at.z);
            if (at.turn != 0.0) glRotated(at.turn, 0.0, 1.0, 0.0);
            glTranslated(-double(column->Length), 0.0, w + 0.1);
            if (!plan) {
                glTranslated(0.0, -1.0, 0.0);
                glBegin(GL_LINES);
                glVertex3d(-0.02, 0.0, 0.0);
                glVertex3d(-0.02, 2.0, 0.0);
                glEnd();
                glScaled(s, s, s);
            } else {
                glBegin(GL_LINES);
                glVertex3d(-0.02, 0.0, -w - 0.1);
                glVertex3d(-0.02, 0.0, 0.2);
                glEnd();
                glScaled(s, s, s);
                glRotated(270.0, 1.0, 0.0, 0.0);
            }
            CallText(text);
            glPopMatrix();
        }
    }
    glPopMatrix();
}

// -------------------------------------------------- constructions, articles

void DrawConstruction(const TConstruction& construction, const TArticleList& articles) {
    glPushMatrix();
    // The scaffold places a component at the outer edge of its field part;
    // the catalogue measures across the field from its wall side, so the
    // positions start one field width further in.
    glTranslated(0.0, 0.0, -std::max(double(construction.Width), 0.0));
    // Catalogue positions have z up and y away from the wall.  Turned by +90
    // degrees about x, the offset (x, y, -z) that DrawArticleAt applies lands
    // at scaffold (x, z, y): along, up, away.
    glRotated(90.0, 1.0, 0.0, 0.0);
    for (const TArticlePosition& position : construction.ArticlePosition) {
        if (const TArticle* article = articles.Lookup(position.Name))
            DrawArticleAt(*article, position, construction);
    }
    glPopMatrix();
}

namespace {

// Shapes of articles in catalogue space (x along, y away from the wall, z
// up, metres), by the extension kind of their construction: the catalogue
// carries no drawing data, so an article is drawn as the part it stands
// for, sized by the construction's length, width and height.
// The article's frame (after DrawArticleAt's offsets) has its z axis
// pointing down: positions enter it as (x, y, -z).
void Up(double x, double y, double z) {
    glVertex3d(x, y, -z);
}

// Each primitive begins after a state call (its normal): Mesa merges
// primitives that follow each other directly in a list and replays merged
// runs wrongly in selection and feedback mode.
void Line(double x0, double y0, double z0, double x1, double y1, double z1) {
    glNormal3d(0.0, 1.0, 0.0);
    glBegin(GL_LINES);
    Up(x0, y0, z0);
    Up(x1, y1, z1);
    glEnd();
}

// A board: its face, and its edge, which shows where the face is seen
// edge-on (a deck in the facade editor).
void Board(double length, double width, double z) {
    glNormal3d(0.0, 0.0, -1.0);
    glBegin(GL_QUADS);
    Up(0.0, 0.0, z);
    Up(length, 0.0, z);
    Up(length, width, z);
    Up(0.0, width, z);
    glEnd();
    glNormal3d(0.0, 0.0, -1.0);
    glBegin(GL_LINE_LOOP);
    Up(0.0, 0.0, z);
    Up(length, 0.0, z);
    Up(length, width, z);
    Up(0.0, width, z);
    glEnd();
}

void PartColour(const std::array<float, 3>& c) {
    glColor3f(c[0], c[1], c[2]);
}

// The catalogue's end node at a free end of the top level: a guard-rail
// post on each standard, reported as 'N' or as a frame ('R') of this type.
constexpr int32_t kEndGuardPostType = 521;
// A guard-rail post reaches the hand rail, 1 m above the deck it stands on.
constexpr double kGuardPostHeight = 1.0;

bool EndGuardPost(const TConstruction& c) {
    return c.Ext_Kind == 'N' || (c.Ext_Kind == 'R' && c.Ext_Typ == kEndGuardPostType);
}

void ArticleShape(const TConstruction& c) {
    const double L = std::max(double(c.Length), 0.0);
    const double W = std::max(double(c.Width), 0.0);
    const double H = c.Height > 0.0f ? double(c.Height) : 2.0;
    if (EndGuardPost(c)) {
        PartColour(kTubeColour);
        Line(0.0, 0.0, 0.0, 0.0, 0.0, kGuardPostHeight);
        return;
    }
    switch (c.Ext_Kind) {
        case 'B':
        case 'E':
            PartColour(kDeckColour);
            break;
        case 'R':
        case 'D':
        case 'G':
        case 'H':
        case 'U':
        case 'S':
        case 'Y':
            PartColour(kTubeColour);
            break;
        default:
            PartColour(kFittingColour);
            break;
    }
    switch (c.Ext_Kind) {
        case 'R':
            // A frame stands at the top of its level (the level's position,
            // where the decks above rest on it): two posts down through the
            // level and the ledger across at the top.
            Line(0.0, 0.0, -H, 0.0, 0.0, 0.0);
            Line(0.0, W, -H, 0.0, W, 0.0);
            Line(0.0, 0.0, 0.0, 0.0, W, 0.0);
            break;
        case 'B':  // a deck module 0.32 wide
            Board(L, 0.3, 0.0);
            break;
        case 'E':  // an access deck
            Board(L, 0.6, 0.0);
            break;
        case 'D':  // a diagonal across the bay
            Line(0.0, 0.0, 0.0, L, 0.0, H);
            break;
        case 'G':
        case 'H':
        case 'U':  // rails, toe boards and ledgers along the bay
            Line(0.0, 0.0, 0.0, L, 0.0, 0.0);
            break;
        case 'S':
        case 'Y':  // across the field
            Line(0.0, 0.0, 0.0, W, 0.0, 0.0);
            break;
        default:  // posts, jacks, anchors, brackets: a short upright
            Line(0.0, 0.0, 0.0, 0.0, 0.0, 0.3);
            break;
    }
}

}  // namespace

void DrawArticleAt(const TArticle& /*article*/, const TArticlePosition& p,
                   const TConstruction& construction) {
    glPushMatrix();
    if (p.X_Rel != 0.0f || p.Y_Rel != 0.0f || p.Z_Rel != 0.0f)
        glTranslated(p.X_Rel, p.Y_Rel, -double(p.Z_Rel));
    if (p.X_Turn_Rel != 0.0f) glRotated(p.X_Turn_Rel, 1.0, 0.0, 0.0);
    if (p.Y_Turn_Rel != 0.0f) glRotated(p.Y_Turn_Rel, 0.0, 1.0, 0.0);
    if (p.Z_Turn_Rel != 0.0f) glRotated(p.Z_Turn_Rel, 0.0, 0.0, 1.0);
    ArticleShape(construction);
    glPopMatrix();
}

// ---------------------------------------------------------- display lists

uint32_t CompileScaffoldList(const TScaffold& scaffold, const TConstructionList& constructions,
                             const TArticleList& articles) {
    const GLuint list = glGenLists(1);
    if (list == 0) return 0;
    glNewList(list, GL_COMPILE);
    DrawScaffoldComponents(scaffold, constructions, articles);
    glEndList();
    return list;
}

void CallScaffoldList(CVELMDoc& doc, const TStripe& stripe) {
    if (!stripe.Scaffold) return;
    const TScaffold& scaffold = *stripe.Scaffold;
    if (scaffold.DisplayList == 0 && g_DocumentServices.buildScaffoldList)
        g_DocumentServices.buildScaffoldList(doc, 'D', stripe.Wall_No);
    if (scaffold.DisplayList != 0) {
        glCallList(scaffold.DisplayList);
    } else {
        DrawScaffoldComponents(scaffold, doc.m_Constructions, doc.m_Articles);
    }
}

uint32_t CompileConstructionList(const TConstruction& construction, const TArticleList& articles) {
    const GLuint list = glGenLists(1);
    if (list == 0) return 0;
    glNewList(list, GL_COMPILE);
    DrawConstruction(construction, articles);
    glEndList();
    return list;
}

}  // namespace scaffolddraw
