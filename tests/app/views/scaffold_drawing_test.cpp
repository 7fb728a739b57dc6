// The scaffold drawing on offscreen GL with grids built in code: field
// panels and their pick names, components through their constructions,
// stripes with their handles, staircase marks and wall labels.
#include "app/views/scaffold_drawing.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/model/gl_settings.h"
#include "app/model/scaffold/article.h"
#include "app/model/scaffold/construction.h"
#include "app/model/scaffold/stripe_settings.h"
#include "app/model/stripes/stripe.h"
#include "platform/gl/gl_capture.h"
#include "tests/app/views/scaffold_gl_support.h"
#include "tests/app/views/wall_gl_support.h"

namespace {

using platform::GlFeedbackKind;
using scaffolddraw::kFeedback;
using scaffolddraw::kRender;
using scaffolddraw::kSelect;
using scaffoldtest::Grid;
using viewtest::Drawn;
using viewtest::Extent;
using viewtest::P3;

// Looks at scaffold (or plan) space straight down -z: x right, y up, the
// box [x0, x1] x [y0, y1].
void Front(double x0, double x1, double y0, double y1) {
    gltest::OrthoView(256, 256, x0, x1, y0, y1, -50, 50);
}

// The name stacks of the hits under the window point of the model point.
std::vector<std::vector<uint32_t>> PickNames(double x, double y, double z,
                                             const std::function<void()>& draw) {
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    const auto w = platform::ProjectToWindow(x, y, z);
    EXPECT_TRUE(w.has_value());
    const platform::GlPickResult r =
        platform::PickAt((*w)[0], (*w)[1], 3, 3, [&] { glMultMatrixd(projection); }, draw);
    std::vector<std::vector<uint32_t>> names;
    for (const auto& hit : r.hits) names.push_back(hit.names);
    return names;
}

std::vector<Drawn> Feed(const std::function<void()>& draw) {
    const platform::GlFeedbackResult result = platform::CaptureFeedback(draw);
    EXPECT_FALSE(result.overflow);
    std::vector<Drawn> out;
    for (const auto& item : result.items) {
        Drawn d{item.kind, {}, {}};
        for (const auto& v : item.vertices) {
            d.points.push_back(gltest::ModelOf(v));
            d.colors.push_back(v.color);
        }
        out.push_back(std::move(d));
    }
    return out;
}

class ScaffoldGl : public viewtest::WallGlTest {};

// ------------------------------------------------------------------ panels

TEST_F(ScaffoldGl, PanelsArePickedByColumnAndLevelAndEmptyLevelsHaveNone) {
    // Frames at x 0, 3.07 and 5.14; levels 2 m high, their tops at 2, 4, 6.
    auto s = Grid({3.07f, 2.07f}, 3);
    s->Depths[0]->Columns[3]->Levels[1]->Level_Kind = 'X';
    s->Depths[0]->Columns[1]->Levels[2]->H_Kind = 'X';
    Front(-1, 7, -1, 7);
    const auto pick = [&](double x, double y) {
        return PickNames(x, y, 0, [&] { scaffolddraw::DrawScaffold(kSelect, *s); });
    };
    using Names = std::vector<std::vector<uint32_t>>;
    EXPECT_EQ(pick(4.1, 5.0), (Names{{3002}}));
    EXPECT_EQ(pick(4.1, 1.0), (Names{{3000}}));
    EXPECT_EQ(pick(3.07, 1.0), (Names{{2000}}));  // the frame's panel on its post line
    // Column 3's level 1 is empty: the panel above reaches 0.12 lower
    // instead, and nothing is there below.
    EXPECT_EQ(pick(4.1, 3.93), (Names{{3002}}));
    EXPECT_EQ(pick(4.1, 3.0), Names{});
    EXPECT_EQ(pick(1.5, 5.0), Names{});  // H_Kind 'X'
    const scaffolddraw::FieldPick field = scaffolddraw::DecodeFieldPick(3002);
    EXPECT_EQ(field.column, 3);
    EXPECT_EQ(field.level, 2);
}

TEST_F(ScaffoldGl, PanelsAreOutlinedRedAndFilledOnlyWhenSelected) {
    auto s = Grid({3.07f}, 1);
    TLevel& flat = *s->Depths[0]->Columns[0]->Levels[0];
    flat.Height = 0.0f;  // a frame level of height 0: a 0.24 square on its position
    flat.sel = true;
    Front(-1, 4, -1, 4);
    const auto drawn = Feed([&] { scaffolddraw::DrawScaffold(kRender, *s); });
    std::vector<Drawn> quads, lines;
    for (const Drawn& d : drawn) {
        if (d.kind == GlFeedbackKind::kPolygon) quads.push_back(d);
        if (d.kind == GlFeedbackKind::kLine || d.kind == GlFeedbackKind::kLineReset)
            lines.push_back(d);
    }
    ASSERT_FALSE(quads.empty());
    const auto box = Extent(quads);  // only the selected square is filled
    EXPECT_NEAR(box.min[0], -0.12, 1e-4);
    EXPECT_NEAR(box.max[0], 0.12, 1e-4);
    EXPECT_NEAR(box.min[1], 2.0 - 0.12, 1e-4);
    EXPECT_NEAR(box.max[1], 2.0 + 0.12, 1e-4);
    EXPECT_NEAR(quads[0].colors[0][3], 0.4f, 0.01);
    // Outlines: black for the selected level, red for the others.
    int red = 0, black = 0;
    for (const Drawn& d : lines) {
        const auto& c = d.colors[0];
        if (c[0] > 0.9f && c[1] < 0.1f) ++red;
        if (c[0] < 0.1f && c[1] < 0.1f && c[2] < 0.1f) ++black;
    }
    EXPECT_EQ(black, 4);
    EXPECT_EQ(red, 8);  // the bay and the second frame, four edges each
}

// -------------------------------------------------------------- components

class Components : public ScaffoldGl {
protected:
    void SetUp() override {
        ScaffoldGl::SetUp();
        scaffold = Grid({3.07f}, 1);
        TColumn& bay = *scaffold->Depths[0]->Columns[1];
        TLevel& level = *bay.Levels[0];
        level.Components.Add(std::make_unique<TComponent>('H', 'S', 'B', ' ', 411, 1, 0, false));
        TConstruction* c =
            constructions.FindOrInsert(MakeConstructionKey(bay, level, *level.Components[0]));
        TArticlePosition deck;
        deck.Name = TArticle::MakeKey(1, "BST307");
        deck.Y_Rel = 0.02f;
        c->ArticlePosition.Add(deck);
        articles.Add(std::make_unique<TArticle>(1, "BST307"));
        construction = c;
    }
    std::unique_ptr<TScaffold> scaffold;
    TConstructionList constructions;
    TArticleList articles;
    TConstruction* construction = nullptr;
};

TEST_F(Components, ADeckLiesOnItsBayAwayFromTheWall) {
    construction->DisplayList = scaffolddraw::CompileConstructionList(*construction, articles);
    ASSERT_NE(construction->DisplayList, 0u);
    // Seen from above: x along the scaffold, z (away from the wall) down.
    gltest::OrthoView(256, 256, -1, 4, -2, 2, -10, 10);
    glRotated(90, 1, 0, 0);
    for (const int lists : {1, 0}) {
        g_GLSettings.m_common.modeUseDrawLists = lists;
        const auto drawn =
            Feed([&] { scaffolddraw::DrawScaffoldComponents(*scaffold, constructions, articles); });
        // One board (feedback gives a quad as two triangles).
        EXPECT_NEAR(viewtest::Area(drawn), 3.07 * 0.3, 1e-4) << lists;
        // In scaffold space (the read-back undoes the view's turn): the deck
        // spans the bay on its level's base (the level's top, 2.0, less its
        // height).  The component stands at the field's outer edge (z 0
        // here); the deck lies 0.02 to 0.32 out from the field's wall side,
        // 0.73 further in.
        const auto box = Extent(drawn);
        EXPECT_NEAR(box.min[0], 0.0, 1e-4);
        EXPECT_NEAR(box.max[0], 3.07, 1e-4);
        EXPECT_NEAR(box.min[1], 0.0, 1e-4);
        EXPECT_NEAR(box.max[1], 0.0, 1e-4);
        EXPECT_NEAR(box.min[2], -0.73 + 0.02, 1e-4);
        EXPECT_NEAR(box.max[2], -0.73 + 0.32, 1e-4);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(drawn[0].colors[0][i], scaffolddraw::kDeckColour[i], 0.01) << lists;
        // Its edge too, four lines in its colour: seen edge-on (the facade
        // editor) the deck still shows.
        int edges = 0;
        for (const auto& d : drawn)
            if (d.kind == platform::GlFeedbackKind::kLine ||
                d.kind == platform::GlFeedbackKind::kLineReset)
                edges += std::fabs(d.colors[0][0] - scaffolddraw::kDeckColour[0]) < 0.01f;
        EXPECT_EQ(edges, 4) << lists;
    }
}

// A post part ('M') stands on its column's post line, at the end of the
// bay, never at the scaffold's origin: a guard-rail post at its level's
// position; a base part on an adjusting level, or on the level right above
// one (where the rigging puts the base node), at the adjusting level's foot.
TEST_F(Components, APostStandsOnItsPostLine) {
    struct Row {
        const char* what;
        int levels;
        bool adjusting;  // level 0 an adjusting level 0.4 high
        int postLevel;
        double foot;
    };
    const Row rows[] = {
        {"guard-rail post", 1, false, 0, 2.0},
        {"above the adjusting level", 2, true, 1, 0.0},
        {"on the adjusting level", 2, true, 0, 0.0},
        {"above a standard level", 2, false, 1, 4.0},
    };
    g_GLSettings.m_common.modeUseDrawLists = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto grid = Grid({3.07f}, row.levels);
        TColumn& bay = *grid->Depths[0]->Columns[1];
        if (row.adjusting) {
            TLevel& adjusting = *bay.Levels[0];
            adjusting.H_Kind = 'A';
            adjusting.Level_Kind = 'G';
            adjusting.Y_Rel = 0.4f;
            adjusting.Height = 0.0f;
        }
        TLevel& level = *bay.Levels[row.postLevel];
        level.Components.Add(std::make_unique<TComponent>('H', 'S', 'M', ' ', 101, 1, 0, false));
        TConstructionList list;
        TConstruction* post =
            list.FindOrInsert(MakeConstructionKey(bay, level, *level.Components[0]));
        post->ArticlePosition = construction->ArticlePosition;
        post->DisplayList = scaffolddraw::CompileConstructionList(*post, articles);
        gltest::OrthoView(256, 256, -1, 7, -2, 2, -10, 10);
        glRotated(90, 1, 0, 0);
        const auto drawn =
            Feed([&] { scaffolddraw::DrawScaffoldComponents(*grid, list, articles); });
        ASSERT_EQ(drawn.size(), 1u);
        const auto box = Extent(drawn);
        EXPECT_NEAR(box.min[0], 3.07, 1e-4);
        EXPECT_NEAR(box.max[0], 3.07, 1e-4);
        EXPECT_NEAR(box.min[1], row.foot, 1e-4);
        EXPECT_NEAR(box.max[1], row.foot + 0.3, 1e-4);
        glDeleteLists(post->DisplayList, 1);
    }
}

// Each part kind at its height on a level of 2.0 (top 2.0, base 0), plain
// and mirrored: decks, access decks, toe boards, diagonals and anchors from
// the level's base; side protection at its top; a frame hangs from its top
// through the level; the top level's guard-rail post, measured from the
// level's top by its construction, stands 1 m high on the deck.
TEST_F(Components, EachPartStandsOnItsLevelsBaseOrAtItsTop) {
    struct Row {
        char kind;
        int32_t type;
        bool mirror;
        float z;  // the article position's height
        double low, high;
    };
    const Row rows[] = {
        {'B', 411, false, 0.0f, 0.0, 0.0},  {'H', 101, false, 0.0f, 0.0, 0.0},
        {'E', 411, false, 0.0f, 0.0, 0.0},  {'E', 411, true, 0.0f, 0.0, 0.0},
        {'D', 6, false, 0.0f, 0.0, 2.0},    {'D', 6, true, 0.0f, 0.0, 2.0},
        {'V', 6, false, 0.0f, 0.0, 0.3},    {'G', 251, false, 0.0f, 2.0, 2.0},
        {'G', 251, true, 0.0f, 2.0, 2.0},   {'R', 501, false, 0.0f, 0.0, 2.0},
        {'R', 521, false, -2.0f, 0.0, 1.0},
    };
    g_GLSettings.m_common.modeUseDrawLists = 1;
    gltest::OrthoView(256, 256, -1, 4, -1, 4, -10, 10);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(1, row.kind) + std::to_string(row.type) +
                     (row.mirror ? " mirrored" : ""));
        auto grid = Grid({3.07f}, 1);
        TColumn& bay = *grid->Depths[0]->Columns[1];
        TLevel& level = *bay.Levels[0];
        const TComponent* part = level.Components.Add(
            std::make_unique<TComponent>('H', 'S', row.kind, ' ', row.type, 1, 0, row.mirror));
        TConstructionList list;
        TConstruction* made = list.FindOrInsert(MakeConstructionKey(bay, level, *part));
        TArticlePosition position = construction->ArticlePosition[0];
        position.Y_Rel = 0.0f;
        position.Z_Rel = row.z;
        made->ArticlePosition.Add(position);
        made->DisplayList = scaffolddraw::CompileConstructionList(*made, articles);
        const auto drawn =
            Feed([&] { scaffolddraw::DrawScaffoldComponents(*grid, list, articles); });
        ASSERT_FALSE(drawn.empty());
        const auto box = Extent(drawn);
        EXPECT_NEAR(box.min[1], row.low, 1e-4);
        EXPECT_NEAR(box.max[1], row.high, 1e-4);
        glDeleteLists(made->DisplayList, 1);
    }
}

TEST_F(Components, DiagonalsBothWaysStayInTheScaffoldPlaneInTheTubeColour) {
    // The bay's level gets a diagonal and its mirror image instead of the deck.
    TLevel& level = *scaffold->Depths[0]->Columns[1]->Levels[0];
    level.Components.Clear();
    level.Components.Add(std::make_unique<TComponent>('S', 'S', 'D', ' ', 1, 1, 0, false));
    level.Components.Add(std::make_unique<TComponent>('S', 'S', 'D', ' ', 1, 1, 0, true));
    TConstruction* c = constructions.FindOrInsert(
        MakeConstructionKey(*scaffold->Depths[0]->Columns[1], level, *level.Components[0]));
    TArticlePosition post;
    post.Name = TArticle::MakeKey(1, "BST307");
    post.Y_Rel = 0.05f;  // a catalogue offset across the field
    c->ArticlePosition.Add(post);
    c->DisplayList = scaffolddraw::CompileConstructionList(*c, articles);
    ASSERT_NE(c->DisplayList, 0u);
    gltest::OrthoView(256, 256, -1, 4, -1, 3, -10, 10);
    // The caller's state comes back: colour, lighting, line width.
    glEnable(GL_LIGHTING);
    glLineWidth(1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    const auto drawn =
        Feed([&] { scaffolddraw::DrawScaffoldComponents(*scaffold, constructions, articles); });
    GLfloat width = 0, colour[4] = {};
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(width, 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(colour[1], 1.0f);
    glDisable(GL_LIGHTING);
    ASSERT_EQ(drawn.size(), 2u);
    const auto plain = Extent({drawn[0]});
    const auto mirrored = Extent({drawn[1]});
    for (const auto& box : {plain, mirrored}) {
        // Across the bay, from the level's base to its top.
        EXPECT_NEAR(box.min[0], 0.0, 1e-4);
        EXPECT_NEAR(box.max[0], 3.07, 1e-4);
        EXPECT_NEAR(box.min[1], 0.0, 1e-4);
        EXPECT_NEAR(box.max[1], 2.0, 1e-4);
    }
    // The mirror image runs the other way in the same plane.
    EXPECT_NEAR(mirrored.min[2], plain.min[2], 1e-4);
    EXPECT_NEAR(mirrored.max[2], plain.max[2], 1e-4);
    EXPECT_NEAR(drawn[0].points[0][0] + drawn[1].points[0][0], 3.07, 1e-4);
    for (const Drawn& d : drawn)
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(d.colors[0][i], scaffolddraw::kTubeColour[i], 0.01);
}

TEST_F(Components, AComponentWhoseConstructionHasNoListIsNotDrawn) {
    for (const int lists : {1, 0}) {
        g_GLSettings.m_common.modeUseDrawLists = lists;
        const auto drawn =
            Feed([&] { scaffolddraw::DrawScaffoldComponents(*scaffold, constructions, articles); });
        EXPECT_TRUE(drawn.empty()) << lists;
    }
    // Nor one without a construction.
    TConstructionList none;
    EXPECT_TRUE(
        Feed([&] { scaffolddraw::DrawScaffoldComponents(*scaffold, none, articles); }).empty());
}

// ----------------------------------------------------------------- stripes

class Stripes : public ScaffoldGl {
protected:
    void SetUp() override {
        ScaffoldGl::SetUp();
        wall = viewtest::FlatWall({walltest::Rect(0, 0, 10, 3)});
        stripe = std::make_unique<TStripe>(wall.get(), settings);
    }
    // A stripe from (0, 0) to (length, 0), `width` mm wide towards -y.
    void Place(double length, int32_t width) {
        stripe->LeftEndPoint = {0, 0};
        stripe->RightEndPoint = {int32_t(length * 1000), 0};
        stripe->LeftSnapMax = {-1000, 0};
        stripe->RightSnapMax = {int32_t(length * 1000) + 1000, 0};
        stripe->Width = width;
        stripe->TopHeight = 2000;
        stripe->OffsetVector = t_Point(0, -width / 1000.0, 0);
        stripe->Direction[0] = float(-length);
        stripe->Direction[1] = 0.0f;
        stripe->Length = float(length);
    }
    std::vector<std::vector<uint32_t>> PickStripe(double x, double y) {
        return PickNames(x, y, 2.0, [&] { scaffolddraw::DrawStripe(*stripe, kSelect, 0, 0); });
    }
    TStripeSettings settings{1, 0};
    std::unique_ptr<c_FlatWall> wall;
    std::unique_ptr<TStripe> stripe;
};

using Names = std::vector<std::vector<uint32_t>>;

TEST_F(Stripes, HandlesAreSquaresOfTheWidthAtBothEnds) {
    Place(4.0, 1000);
    Front(-1, 5, -3, 3);
    EXPECT_EQ(PickStripe(0.5, -0.5), (Names{{0}, {0, 2}}));
    EXPECT_EQ(PickStripe(3.5, -0.5), (Names{{0}, {0, 1}}));
    EXPECT_EQ(PickStripe(2.0, -0.5), (Names{{0}}));
    // Rendered: the rectangle, two textured handles of 1 x 1, then the
    // black outline.
    const auto drawn = Feed([&] { scaffolddraw::DrawStripe(*stripe, kRender, 7, 8); });
    EXPECT_NEAR(viewtest::Area(drawn), 4.0 + 2.0, 1e-4);
}

TEST_F(Stripes, AStripeTwiceAsLongAsWideHasSixthHandlesWithoutTextures) {
    Place(2.0, 1000);
    Front(-1, 3, -2, 2);
    EXPECT_EQ(PickStripe(0.2, -0.5), (Names{{0}, {0, 2}}));
    EXPECT_EQ(PickStripe(0.5, -0.5), (Names{{0}}));
    const auto drawn = Feed([&] { scaffolddraw::DrawStripe(*stripe, kRender, 7, 8); });
    EXPECT_NEAR(viewtest::Area(drawn), 2.0, 1e-4);  // the rectangle only
}

TEST_F(Stripes, CoincidingEndsDrawNeitherStripeNorStaircases) {
    Place(0.0, 1000);
    OwningArray<TStaircase> stairs;
    stairs.Add(std::make_unique<TStaircase>());
    Front(-2, 2, -2, 2);
    EXPECT_TRUE(Feed([&] { scaffolddraw::DrawStripe(*stripe, kRender, 0, 0); }).empty());
    EXPECT_TRUE(Feed([&] {
                    scaffolddraw::DrawStaircases(*stripe, kRender, 0, *wall, stairs, 0, 0, 0);
                }).empty());
}

TEST_F(Stripes, StaircaseMarksArePickedFromTheLastToTheFirst) {
    Place(4.0, 1000);
    OwningArray<TStaircase> stairs;
    for (const int32_t offset : {1000, 2000, 3000}) {
        auto s = std::make_unique<TStaircase>();
        s->Wall_Offset = offset;
        stairs.Add(std::move(s));
    }
    // From the front: x along the wall, height up.
    gltest::OrthoView(256, 256, -1, 5, -1, 5, -50, 50);
    glRotated(-90, 1, 0, 0);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    const platform::GlPickResult all = platform::PickAt(
        128, 128, 256, 256, [&] { glMultMatrixd(projection); },
        [&] { scaffolddraw::DrawStaircases(*stripe, kSelect, 0, *wall, stairs, 0, 0, 0); });
    std::vector<uint32_t> order;
    for (const auto& hit : all.hits) order.push_back(hit.names.back());
    EXPECT_EQ(order, (std::vector<uint32_t>{0, 3, 2, 1}));
    // Rendered: the second mark in the highlight colour at x 2.
    const auto drawn = Feed([&] {
        scaffolddraw::DrawStaircases(*stripe, kRender, 0, *wall, stairs, 2, 0xFF0000FFu,
                                     0xFF00FF00u);
    });
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_NEAR(drawn[2].points[0][0], 2.0, 1e-4);
    EXPECT_NEAR(drawn[2].colors[0][0], 1.0f, 1e-3);  // red
    EXPECT_NEAR(drawn[1].colors[0][1], 1.0f, 1e-3);  // green
    EXPECT_NEAR(drawn[2].points[0][2], 2.0 - 0.4, 1e-4);
}

// -------------------------------------------------------------- dimensions

// A font whose glyphs are unit squares (advance 1, height 1) for the
// characters given, registered as the outline font's screen metrics.
class UnitSquareFont {
public:
    explicit UnitSquareFont(std::string_view chars) : chars_(chars) {
        metrics_.assign(256, platform::GlyphMetrics{});
        for (const char ch : chars_) {
            const auto c = static_cast<unsigned char>(ch);
            metrics_[c].cellIncX = 1.0f;
            metrics_[c].blackBoxY = 1.0f;
            glNewList(scaffolddraw::kFontListBase + c, GL_COMPILE);
            glColor3f(ch == 'A' ? 1.0f : 0.0f, ch == 'B' ? 1.0f : 0.0f, 0.0f);
            glBegin(GL_QUADS);
            glVertex2d(0, 0);
            glVertex2d(1, 0);
            glVertex2d(1, 1);
            glVertex2d(0, 1);
            glEnd();
            glTranslated(1, 0, 0);
            glEndList();
        }
        scaffolddraw::SetOutlineGlyphMetrics(false, &metrics_);
    }
    ~UnitSquareFont() {
        for (const char ch : chars_)
            glDeleteLists(scaffolddraw::kFontListBase + static_cast<unsigned char>(ch), 1);
        scaffolddraw::SetOutlineGlyphMetrics(false, nullptr);
    }
    UnitSquareFont(const UnitSquareFont&) = delete;
    UnitSquareFont& operator=(const UnitSquareFont&) = delete;
    const std::vector<platform::GlyphMetrics>& Metrics() const { return metrics_; }

private:
    std::string chars_;
    std::vector<platform::GlyphMetrics> metrics_;
};

// The glyph squares drawn whose lower-left corner lies at p.
bool SquareAt(const std::vector<Drawn>& drawn, const P3& p) {
    return viewtest::Touches(drawn, p, 1e-3) &&
           viewtest::Touches(drawn, {p[0] + 1, p[1] + 1, p[2]}, 1e-3);
}

TEST_F(ScaffoldGl, DimensionsWriteLevelHeightsAtTheEndsAndBayLengthsUnderTheBays) {
    const UnitSquareFont font("0123456789.");
    auto s = Grid({3.07f}, 2);  // frames at 0 and 3.07, levels up to 2 and 4
    gltest::OrthoView(256, 256, -10, 10, -10, 10, -50, 50);
    glRotated(20, 1, 1, 0);  // oblique, so that no text is seen edge-on
    const auto facade = Feed([&] { scaffolddraw::DrawDimensions(*s, false, false, 1, 1.0f); });
    // "2.00" (four glyphs) left of the first column, 0.5 below its height;
    // at the last column 0.5 to its right.
    EXPECT_TRUE(SquareAt(facade, {-4.5, 1.5, 0}));
    EXPECT_TRUE(SquareAt(facade, {-1.5, 1.5, 0}));
    EXPECT_TRUE(SquareAt(facade, {3.57, 1.5, 0}));
    // The bay's length under its start, in front of its widest level, with
    // a tick from 1 below to 1 above.
    EXPECT_TRUE(SquareAt(facade, {0.0, -1.0, 0.83}));
    EXPECT_TRUE(viewtest::Touches(facade, {-0.02, -1.0, 0.83}));
    EXPECT_TRUE(viewtest::Touches(facade, {-0.02, 1.0, 0.83}));
    // Only those: three texts of four glyphs, two triangles each, and the tick.
    EXPECT_EQ(viewtest::Count(facade, GlFeedbackKind::kPolygon), 3u * 4u * 2u);

    // The plan has the bay length only, lying flat, its tick across the field.
    const auto plan = Feed([&] { scaffolddraw::DrawDimensions(*s, true, false, 1, 1.0f); });
    EXPECT_EQ(viewtest::Count(plan, GlFeedbackKind::kPolygon), 4u * 2u);
    EXPECT_TRUE(viewtest::Touches(plan, {-0.02, 0.0, 0.0}));
    EXPECT_TRUE(viewtest::Touches(plan, {-0.02, 0.0, 1.03}));
    const auto box = Extent(plan);
    EXPECT_NEAR(box.max[1], 0.0, 1e-3);  // nothing rises
}

TEST_F(ScaffoldGl, LevelCountsStartAgainAboveAnEmptyLevel) {
    const UnitSquareFont font("0123456789.");
    auto s = Grid({3.07f}, 4);  // level tops at 2, 4, 6, 8
    for (const auto& column : s->Depths[0]->Columns) column->Levels[1]->Level_Kind = 'X';
    gltest::OrthoView(256, 256, -10, 10, -10, 10, -50, 50);
    glRotated(20, 1, 1, 0);
    const auto drawn = Feed([&] { scaffolddraw::DrawDimensions(*s, false, false, 3, 1.0f); });
    // Counts 1 (level 0), none (the empty level 1), 1 again (level 2), each
    // at the middle of its level less a quarter, left of the first column
    // and right of the last.
    for (const double y : {2.0 - 1.25, 6.0 - 1.25}) {
        EXPECT_TRUE(SquareAt(drawn, {-1.5, y, 0})) << y;
        EXPECT_TRUE(SquareAt(drawn, {3.57, y, 0})) << y;
    }
    EXPECT_FALSE(viewtest::Touches(drawn, {-1.5, 4.0 - 1.25, 0}, 1e-3));
    // Four one-glyph counts and the bay's four-glyph length, two triangles
    // a glyph.
    EXPECT_EQ(viewtest::Count(drawn, GlFeedbackKind::kPolygon), (4u + 4u) * 2u);
}

// ------------------------------------------------------------------ labels

class Labels : public ScaffoldGl {
protected:
    // Unit squares; 'A' is red, 'B' green, so the reading direction shows.
    void SetUp() override {
        ScaffoldGl::SetUp();
        font = std::make_unique<UnitSquareFont>("AB");
        wall = viewtest::FlatWall({walltest::Rect(0, 0, 4, 3)});
        gltest::OrthoView(256, 256, -10, 10, -10, 10, -50, 50);
    }
    void TearDown() override {
        font.reset();
        ScaffoldGl::TearDown();
    }
    std::vector<Drawn> Label(const std::string& text, float scale, float fallback) {
        wall->m_name = text;
        return Feed([&] { scaffolddraw::DrawLabels(*wall, font->Metrics(), scale, fallback); });
    }
    std::unique_ptr<UnitSquareFont> font;
    std::unique_ptr<c_FlatWall> wall;
};

TEST_F(Labels, ATextLongerThanTheWallIsShrunkOrDrawnAtTheFallbackScale) {
    ASSERT_NEAR(wall->m_planStart.PlanDistance(wall->m_planEnd), 4.0, 1e-9);
    const struct {
        std::string text;
        double width;  // of the drawn text
    } cases[] = {
        {"AAAAAAAA", 4.0},                  // 8 wide at scale 1: scale 0.5
        {std::string(25, 'A'), 25 * 0.05},  // ratio 6.25: the fallback
        {"AA", 2.0},                        // fits
    };
    for (const auto& c : cases) {
        const auto box = Extent(Label(c.text, 1.0f, 0.05f));
        EXPECT_NEAR(box.max[0] - box.min[0], c.width, 1e-3) << c.text;
        EXPECT_NEAR(box.min[2], 3.1, 1e-3) << c.text;  // 0.1 above the wall's top
    }
}

TEST_F(Labels, AWallDrawnFromRightToLeftIsLabelledReadingFromLeftToRight) {
    for (const bool reversed : {false, true}) {
        if (reversed) std::swap(wall->m_planStart, wall->m_planEnd);
        const auto drawn = Label("AB", 1.0f, 0.05f);
        ASSERT_EQ(drawn.size(), 4u);  // two squares of two triangles
        // 'A' (red) is drawn first and lies left of 'B' either way.
        EXPECT_GT(drawn[0].colors[0][0], 0.9f);
        EXPECT_GT(drawn[2].colors[0][1], 0.9f);
        EXPECT_LT(Extent({drawn[0], drawn[1]}).min[0], Extent({drawn[2], drawn[3]}).min[0])
            << reversed;
    }
}

TEST_F(Labels, ACircularWallsLabelFitsItsArcNotItsChord) {
    // Radius 5, developed length 10: the chord is 10 sin(1) = 8.41.
    auto arc = viewtest::ArcWall(5.0, false, {walltest::Rect(0, 0, 10, 3)});
    const t_Point d = arc->m_planEnd - arc->m_planStart;
    const double chord = std::hypot(d.x, d.y);
    ASSERT_NEAR(chord, 10.0 * std::sin(1.0), 1e-3);
    arc->m_name = std::string(12, 'A');
    const auto drawn = Feed([&] { scaffolddraw::DrawLabels(*arc, font->Metrics(), 1.0f, 0.05f); });
    ASSERT_FALSE(drawn.empty());
    // The text's extent along the chord: shrunk to the arc's length.
    double lo = 1e9, hi = -1e9;
    for (const P3& p : viewtest::Points(drawn)) {
        const double along = (p[0] * d.x + p[1] * d.y) / chord;
        lo = std::min(lo, along);
        hi = std::max(hi, along);
    }
    EXPECT_NEAR(hi - lo, 10.0, 1e-3);
}

}  // namespace
