// The sample house rigged by the kernel on the shipped catalogue, with its
// constructions and scaffold lists compiled on offscreen GL through the
// program's hooks, drawn in plan and facade: posts and decks where the grid
// puts them, one bay's components read back, a field picked by its names,
// and the wall labels.  The pictures are kept in the build tree.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/costing/catalogue_access.h"
#include "app/costing/costing_services.h"
#include "app/exchange/polling_command.h"
#include "app/model/circular_wall.h"
#include "app/model/gl_settings.h"
#include "app/model/scaffold/construction.h"
#include "app/rigging/link/rigging_link.h"
#include "app/views/drawing_services.h"
#include "app/views/ogl_view_base.h"
#include "app/views/plan/plan_drawing.h"
#include "app/views/plan/plan_hooks.h"
#include "app/views/plan/top_view.h"
#include "app/views/scaffold_drawing.h"
#include "app/views/wall_drawing.h"
#include "platform/gl/gl_capture.h"
#include "platform/registry/registry.h"
#include "tests/app/doc/document/document_fixture.h"
#include "tests/app/views/scaffold_gl_support.h"
#include "tests/platform/gl/gl_test_support.h"

namespace {

namespace fs = std::filesystem;
using scaffolddraw::kRender;
using scaffolddraw::kSelect;

constexpr int kPixels = 512;
constexpr double kPi = 3.14159265358979323846;

// Where the grid puts a point given in a scaffold's own space (x along, y up,
// z away from the wall), in the plan's world (z up): the scaffold's
// placement, then +90 degrees about x.
t_Point World(const TScaffold& s, double x, double y, double z) {
    const double a = s.Y_Turn_Abs * kPi / 180.0;
    const double px = x * std::cos(a) + z * std::sin(a) + s.X_Abs;
    const double pz = -x * std::sin(a) + z * std::cos(a) - s.Z_Abs;
    return {px, -pz, y};
}

// A column's position in its scaffold (turns of columns are 0 here).
struct ColumnAt {
    double x = 0.0;
    double z = 0.0;
};
std::vector<ColumnAt> ColumnPositions(const TDepth& depth) {
    std::vector<ColumnAt> at;
    double x = depth.X_Rel;
    double z = -double(depth.Z_Rel);
    for (const auto& column : depth.Columns) {
        x += column->X_Rel;
        z -= column->Z_Rel;
        at.push_back({x, z});
    }
    return at;
}

bool Background(const std::array<uint8_t, 4>& p) {
    return p[0] > 240 && p[1] > 240 && p[2] > 240;
}
// Whether a pixel within `reach` pixels of the model point is drawn.
bool DrawnNear(const t_Point& p, int reach = 1) {
    glFinish();
    const auto w = platform::ProjectToWindow(p.x, p.y, p.z);
    auto* drawable = dynamic_cast<platform::OsMesaBuffer*>(platform::CurrentGlDrawable());
    if (!w || drawable == nullptr) return false;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const int x = int((*w)[0]) + dx;
            const int y = int((*w)[1]) + dy;
            if (x < 0 || y < 0 || x >= kPixels || y >= kPixels) continue;
            if (!Background(drawable->Pixel(x, y))) return true;
        }
    }
    return false;
}

class RiggedHouse : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        context_ = gltest::MakeContext(backend_, kPixels, kPixels);
        ASSERT_TRUE(context_ && context_->MakeCurrent());
        const fs::path catalogue = SHIPPED_CATALOGUE_DB;
        InstallRiggingLink();
        RegisterRiggingCallbacks();
        SetRiggingCatalogueFolder(catalogue.parent_path());
        setMain_Path_Scaf(catalogue.parent_path().string().c_str(), 0);
        Catalogue().database = catalogue;
        InstallCostingServices(g_DocumentServices);
        InstallDrawingServices(g_DocumentServices);
        // The test's context stands in for a view's.
        g_DocumentServices.makeContextCurrent = [this](CVELMDoc&) {
            return context_->MakeCurrent();
        };
        g_DocumentServices.releaseContext = [](CVELMDoc&) {};
        const fs::path install = fs::current_path() / "install";
        for (const char* dir : {"Designer", "Import", "Export"})
            fs::create_directories(install / dir);
        platform::Registry::WriteString("Software\\Fernwald\\corvane\\Settings", "InstallPath2020",
                                        install.string());
        house_ = std::make_unique<CVELMDoc>();
        ASSERT_TRUE(
            house_->OnOpenDocument(std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp"));
        g_CurrentDoc = house_.get();
        ASSERT_TRUE(RunRigging(*house_, 0));
        ASSERT_TRUE(house_->m_bScaffoldExists);
        g_GLSettings.m_common.modeUseDrawLists = 1;
    }
    void TearDown() override {
        house_.reset();
        g_CurrentDoc = nullptr;
        SetRiggingCatalogueFolder({});
        platform::ReleaseCurrentGlContext();
        DocumentTest::TearDown();
    }

    // The plan: the house from above with a margin for the scaffold.
    void PlanView() {
        gltest::OrthoView(kPixels, kPixels, -4, 14, -5, 13, -30, 30);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The components of a stripe's scaffold in the plan's world.
    void DrawComponents(const TStripe& stripe) {
        glPushMatrix();
        glRotated(90, 1, 0, 0);
        scaffolddraw::CallScaffoldList(*house_, stripe);
        glPopMatrix();
    }

    platform::OsMesaBackend backend_;
    std::unique_ptr<platform::GlContext> context_;
    std::unique_ptr<CVELMDoc> house_;
};

TEST_F(RiggedHouse, PlanShowsDecksAlongEveryWallAndTheWallLabels) {
    const scaffoldtest::ScopedOutlineFont font;
    PlanView();
    glColor3f(0.5f, 0.5f, 0.5f);
    for (c_Wall* wall : house_->m_Walls.Elements()) walldraw::DrawFrontOutline(*wall, kRender);
    glColor3f(0.0f, 0.0f, 0.8f);
    int stripes = 0;
    for (const TStripe* stripe : house_->m_Stripes.Elements()) {
        ASSERT_NE(stripe->Scaffold, nullptr);
        EXPECT_NE(stripe->Scaffold->DisplayList, 0u) << stripe->Wall_No;
        DrawComponents(*stripe);
        ++stripes;
    }
    EXPECT_EQ(stripes, 4);
    glColor3f(0.0f, 0.0f, 0.0f);
    for (c_Wall* wall : house_->m_Walls.Elements())
        scaffolddraw::DrawLabels(*wall, font.Metrics(), 0.5f, 0.2f);
    scaffoldtest::KeepBuffer("rigged_house_plan");

    // A deck in the middle of every bay that has one, the first deck module
    // out from the wall side; nothing in the middle of the house.
    int decks = 0;
    for (const TStripe* stripe : house_->m_Stripes.Elements()) {
        const TScaffold& s = *stripe->Scaffold;
        const TDepth& depth = *s.Depths[0];
        const auto at = ColumnPositions(depth);
        for (int c = 1; c < depth.Columns.GetSize(); c += 2) {
            const TColumn& bay = *depth.Columns[c];
            for (const auto& level : bay.Levels) {
                bool deck = false;
                for (const auto& comp : level->Components) deck |= comp->Ext_Kind == 'B';
                if (!deck) continue;
                // The field's wall side lies one level width in from the
                // column line (its outer edge).
                const t_Point mid = World(s, at[std::size_t(c)].x - bay.Length / 2.0, 0.0,
                                          at[std::size_t(c)].z - level->Width + 0.17);
                EXPECT_TRUE(DrawnNear(mid, 0)) << "stripe " << stripe->Wall_No << " bay " << c
                                               << " at " << mid.x << ", " << mid.y;
                ++decks;
                break;
            }
        }
    }
    EXPECT_GT(decks, 8);
    EXPECT_FALSE(DrawnNear({5.0, 4.0, 0.0}, 3));
    // Each wall's label lies 0.1 above its top near its middle.
    for (c_Wall* wall : house_->m_Walls.Elements()) {
        const platform::GlFeedbackResult label = platform::CaptureFeedback(
            [&] { scaffolddraw::DrawLabels(*wall, font.Metrics(), 0.5f, 0.2f); });
        ASSERT_FALSE(label.items.empty()) << wall->m_name;
        const t_Point middle = (wall->m_planStart + wall->m_planEnd) * 0.5;
        for (const auto& item : label.items) {
            for (const auto& v : item.vertices) {
                const auto p = gltest::ModelOf(v);
                EXPECT_LT(std::hypot(p[0] - middle.x, p[1] - middle.y), 5.0) << wall->m_name;
                // The glyphs are extruded 0.1 downward, at the label's scale.
                EXPECT_LE(p[2], wall->m_facadeMax.y + 0.1 + 1e-3) << wall->m_name;
                EXPECT_GE(p[2], wall->m_facadeMax.y + 0.1 - 0.05 - 1e-3) << wall->m_name;
            }
        }
    }
}

// The plan editor's own view of the rigged house with the drawing the
// program installs: the decks where the grid puts them and the walls'
// labels; without the drawing the same places stay empty.
TEST_F(RiggedHouse, ThePlanEditorShowsTheScaffoldAndTheWallLabels) {
    const scaffoldtest::ScopedOutlineFont font;
    GetOglEnvironment() = OglEnvironment{};
    GetOglEnvironment().backend = &backend_;
    GetOglEnvironment().sharedContext = context_.get();
    // Labels in a colour nothing else in the plan has.
    g_GLSettings.m_tv.normal_text = 0xFF00FF00;
    g_GLSettings.m_tv.selected_wall_text = 0xFF00FF00;
    house_->m_nFieldDimensions = 0;
    c_TopView view;
    house_->AddView(view);
    platform::CreateStruct cs;
    cs.rect = {0, 0, kPixels, kPixels};
    cs.style = platform::WS_CHILD | platform::WS_VISIBLE;
    ASSERT_TRUE(view.Create(cs));
    view.OnSize(0, kPixels, kPixels);
    view.OnInitialUpdate();
    view.SetCurrentWall(-1, false);

    using Image = std::vector<unsigned char>;
    auto draw = [&] {
        Image pixels(std::size_t(kPixels) * kPixels * 4);
        EXPECT_TRUE(view.MakeCurrent());
        view.OnDraw();
        glFinish();
        glReadPixels(0, 0, kPixels, kPixels, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    auto pixel = [](const Image& img, int x, int row) {
        const unsigned char* p = &img[(std::size_t(row) * kPixels + std::size_t(x)) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Whether the two pictures differ within 1 pixel of the model point.
    auto differsNear = [&](const Image& a, const Image& b, double x, double y) {
        const platform::Point c = view.ModelToClient(x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = c.x + dx;
                const int row = kPixels - 1 - (c.y + dy);
                if (px < 0 || row < 0 || px >= kPixels || row >= kPixels) continue;
                if (pixel(a, px, row) != pixel(b, px, row)) return true;
            }
        return false;
    };
    auto labelPixels = [&](const Image& img) {
        int n = 0;
        for (int row = 0; row < kPixels; ++row)
            for (int x = 0; x < kPixels; ++x) {
                const auto p = pixel(img, x, row);
                n += p[0] < 40 && p[1] > 200 && p[2] < 40;
            }
        return n;
    };

    GetPlanHooks() = PlanHooks{};
    const Image bare = draw();
    InstallPlanDrawing();
    // The scaffold takes the colour last set (the labels' here), so the
    // labels are looked for with the scaffold switched off.
    view.m_showScaffold = false;
    const Image labelled = draw();
    view.m_showScaffold = true;
    const Image rigged = draw();
    {
        // Keep the picture in the build tree.
        ASSERT_TRUE(view.MakeCurrent());
        view.OnDraw();
        scaffoldtest::KeepBuffer("rigged_house_plan_editor");
    }
    ReleaseGLContext();
    GetPlanHooks() = PlanHooks{};

    EXPECT_EQ(labelPixels(bare), 0);
    EXPECT_GT(labelPixels(labelled), 40);
    // A label near every wall's middle.
    for (c_Wall* wall : house_->m_Walls.Elements()) {
        const t_Point middle = (wall->m_planStart + wall->m_planEnd) * 0.5;
        const platform::Point c = view.ModelToClient(middle.x, middle.y);
        int near = 0;
        for (int dy = -40; dy <= 40; ++dy)
            for (int dx = -40; dx <= 40; ++dx) {
                const int x = c.x + dx, row = kPixels - 1 - (c.y + dy);
                if (x < 0 || row < 0 || x >= kPixels || row >= kPixels) continue;
                const auto p = pixel(labelled, x, row);
                near += p[0] < 40 && p[1] > 200 && p[2] < 40;
            }
        EXPECT_GT(near, 5) << wall->m_name;
    }
    // The first deck of every bay that has one is drawn, and only with the
    // scaffold drawing installed.
    int decks = 0, shown = 0, withoutScaffold = 0;
    for (const TStripe* stripe : house_->m_Stripes.Elements()) {
        const TScaffold& s = *stripe->Scaffold;
        const TDepth& depth = *s.Depths[0];
        const auto at = ColumnPositions(depth);
        for (int c = 1; c < depth.Columns.GetSize(); c += 2) {
            const TColumn& bay = *depth.Columns[c];
            for (const auto& level : bay.Levels) {
                bool deck = false;
                for (const auto& comp : level->Components) deck |= comp->Ext_Kind == 'B';
                if (!deck) continue;
                const t_Point mid = World(s, at[std::size_t(c)].x - bay.Length / 2.0, 0.0,
                                          at[std::size_t(c)].z - level->Width + 0.17);
                ++decks;
                shown += differsNear(bare, rigged, mid.x, mid.y);
                withoutScaffold += differsNear(bare, labelled, mid.x, mid.y);
                break;
            }
        }
    }
    EXPECT_GT(decks, 8);
    EXPECT_EQ(shown, decks);
    // Nothing changes in the middle of the house, and the labels alone
    // leave the decks' places empty.
    EXPECT_FALSE(differsNear(bare, rigged, 5.0, 4.0));
    EXPECT_EQ(withoutScaffold, 0);
    view.DestroyWindow();
    GetOglEnvironment() = OglEnvironment{};
}

TEST_F(RiggedHouse, OneBaysComponentsStandOnItsPostLines) {
    // The south stripe's first bay: frames at its two post lines on both
    // sides of the field, decks between them.
    const TStripe* south = nullptr;
    for (const TStripe* s : house_->m_Stripes.Elements()) {
        if (s->Wall && s->Wall->m_name == "Süd") south = s;
    }
    ASSERT_NE(south, nullptr);
    const TScaffold& s = *south->Scaffold;
    const TDepth& depth = *s.Depths[0];
    const auto at = ColumnPositions(depth);
    ASSERT_GE(depth.Columns.GetSize(), 3);
    // The read-back is in the world of the plan's x and the scaffold's own
    // up and across (the south scaffold is not turned).
    ASSERT_EQ(s.Y_Turn_Abs, 0.0f);
    const double x0 = s.X_Abs + at[0].x;
    const double x1 = s.X_Abs + at[1].x;
    // Feedback of that stripe's list in its own space, limited to the bay.
    gltest::OrthoView(kPixels, kPixels, -1, 12, -2, 30, -20, 20);
    glRotated(s.Y_Turn_Abs, 0, -1, 0);
    glTranslated(-s.X_Abs, 0, s.Z_Abs);
    const platform::GlFeedbackResult fed =
        platform::CaptureFeedback([&] { glCallList(s.DisplayList); });
    ASSERT_FALSE(fed.overflow);
    int posts = 0, boards = 0;
    for (const auto& item : fed.items) {
        std::vector<std::array<double, 3>> p;
        for (const auto& v : item.vertices) p.push_back(gltest::ModelOf(v));
        if (p.empty()) continue;
        double lo = 1e9, hi = -1e9;
        for (const auto& q : p) {
            lo = std::min(lo, q[0]);
            hi = std::max(hi, q[0]);
        }
        if (hi < x0 - 0.01 || lo > x1 + 0.01) continue;  // another bay
        const bool within = (lo + hi) / 2.0 > x0 && (lo + hi) / 2.0 < x1;
        if (item.kind == platform::GlFeedbackKind::kLine && p.size() == 2 &&
            std::fabs(p[0][0] - p[1][0]) < 1e-3 && std::fabs(p[0][2] - p[1][2]) < 1e-3 &&
            std::fabs(p[0][1] - p[1][1]) > 0.5) {
            // An upright: on one of the bay's post lines.
            const bool onPostLine =
                std::fabs(p[0][0] - x0) < 1e-3 || std::fabs(p[0][0] - x1) < 1e-3;
            EXPECT_TRUE(onPostLine) << p[0][0];
            ++posts;
        }
        if (item.kind == platform::GlFeedbackKind::kPolygon && within) {
            EXPECT_NEAR(lo, x0, 1e-3);
            EXPECT_NEAR(hi, x1, 1e-3);
            ++boards;
        }
    }
    EXPECT_GE(posts, 4);   // two frames of two posts at least
    EXPECT_GE(boards, 4);  // two deck modules at least, two triangles each
}

TEST_F(RiggedHouse, FacadeShowsPanelsAndPostsAndPicksAFieldByItsNames) {
    const scaffoldtest::ScopedOutlineFont font;
    const TStripe* south = nullptr;
    for (const TStripe* s : house_->m_Stripes.Elements()) {
        if (s->Wall && s->Wall->m_name == "Süd") south = s;
    }
    ASSERT_NE(south, nullptr);
    const TScaffold& s = *south->Scaffold;
    // Looking at the scaffold from outside: its own x along, y up.
    const auto view = [&] {
        gltest::OrthoView(kPixels, kPixels, -2, 13, -3, 12, -20, 20);
        glRotated(s.Y_Turn_Abs, 0, -1, 0);
        glTranslated(-s.X_Abs, 0, s.Z_Abs);
    };
    view();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0.0f, 0.0f, 0.8f);
    glCallList(s.DisplayList);
    scaffolddraw::DrawScaffold(kRender, s);
    scaffolddraw::DrawDimensions(s, false, false, 1, 0.3f);
    scaffoldtest::KeepBuffer("rigged_house_facade");

    const TDepth& depth = *s.Depths[0];
    const auto at = ColumnPositions(depth);
    // Posts: every frame column stands drawn at the middle of its levels.
    int checked = 0;
    for (int c = 0; c < depth.Columns.GetSize(); c += 2) {
        const TColumn& frame = *depth.Columns[c];
        double y = s.Y_Abs;
        for (const auto& level : frame.Levels) {
            y += level->Y_Rel;
            bool hasFrame = false;
            for (const auto& comp : level->Components) hasFrame |= comp->Ext_Kind == 'R';
            if (!hasFrame || level->Height < 1.0f) continue;
            // The frame rises from the level's base.
            const double base = y - level->Height;
            const t_Point p = {at[std::size_t(c)].x, base + level->Height / 2.0, 0.0};
            // World = the view's own frame here; ProjectToWindow works in it
            // after undoing nothing: the matrices hold the placement.
            glPushMatrix();
            glTranslated(s.X_Abs, 0, -double(s.Z_Abs));
            glRotated(s.Y_Turn_Abs, 0, 1, 0);
            EXPECT_TRUE(DrawnNear(p, 1)) << "frame column " << c << " at height " << p.y;
            glPopMatrix();
            ++checked;
        }
    }
    EXPECT_GT(checked, 4);

    // The first bay's lowest real level is picked by its names.
    const TColumn& bay = *depth.Columns[1];
    int level = -1;
    double top = s.Y_Abs;
    for (int j = 0; j < bay.Levels.GetSize(); ++j) {
        const TLevel& l = *bay.Levels[j];
        top += l.Y_Rel;
        if (l.Level_Kind != 'X' && l.H_Kind != 'X' && l.Height > 1.0f) {
            level = j;
            break;
        }
    }
    ASSERT_GE(level, 0);
    view();
    glTranslated(s.X_Abs, 0, -double(s.Z_Abs));
    glRotated(s.Y_Turn_Abs, 0, 1, 0);
    const double mx = at[1].x - bay.Length / 2.0;
    const double my = top - bay.Levels[level]->Height / 2.0;
    const auto w = platform::ProjectToWindow(mx, my, 0.0);
    ASSERT_TRUE(w.has_value());
    glLoadIdentity();
    view();
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    const platform::GlPickResult picked =
        platform::PickAt((*w)[0], (*w)[1], 3, 3, [&] { glMultMatrixd(projection); },
                         [&] { scaffolddraw::DrawScaffold(kSelect, s); });
    ASSERT_EQ(picked.hits.size(), 1u);
    ASSERT_EQ(picked.hits[0].names.size(), 1u);
    const auto field = scaffolddraw::DecodeFieldPick(picked.hits[0].names[0]);
    EXPECT_EQ(field.column, 1);
    EXPECT_EQ(field.level, level);
}

TEST_F(RiggedHouse, ARebuiltScaffoldListReplacesTheOldOneAndMissingStripesAreSkipped) {
    const TStripe* stripe = house_->GetStripe(1);
    ASSERT_NE(stripe, nullptr);
    const uint32_t old = stripe->Scaffold->DisplayList;
    ASSERT_TRUE(glIsList(old));
    ASSERT_TRUE(g_DocumentServices.buildScaffoldList);
    g_DocumentServices.buildScaffoldList(*house_, 'D', 1);
    const uint32_t fresh = stripe->Scaffold->DisplayList;
    EXPECT_TRUE(glIsList(fresh));
    if (fresh != old) {
        EXPECT_FALSE(glIsList(old));
    }
    // No stripe 77, and no list kind 'Q': nothing happens.
    g_DocumentServices.buildScaffoldList(*house_, 'D', 77);
    g_DocumentServices.buildScaffoldList(*house_, 'Q', 1);
    EXPECT_EQ(stripe->Scaffold->DisplayList, fresh);
    EXPECT_TRUE(boxes->Shown().empty());
}

// The display lists alive in the context (the names the house can reach).
int LiveLists() {
    int n = 0;
    for (GLuint id = 1; id < 40000; ++id) n += glIsList(id) ? 1 : 0;
    return n;
}

// Removing the scaffold (the second F2) frees each stripe's list with it,
// and rigging again, all stripes or one, leaves as many lists as before.
TEST_F(RiggedHouse, RemovingOrRiggingAgainLeavesNoScaffoldListBehind) {
    const int rigged = LiveLists();
    std::vector<uint32_t> lists;
    for (const TStripe* stripe : house_->m_Stripes.Elements())
        lists.push_back(stripe->Scaffold->DisplayList);
    ASSERT_EQ(lists.size(), 4u);

    ASSERT_TRUE(RunRigging(*house_, 0));
    ASSERT_FALSE(house_->m_bScaffoldExists);
    EXPECT_EQ(LiveLists(), rigged - 4);
    for (uint32_t list : lists) EXPECT_FALSE(glIsList(list)) << list;

    ASSERT_TRUE(RunRigging(*house_, 0));
    ASSERT_TRUE(house_->m_bScaffoldExists);
    EXPECT_EQ(LiveLists(), rigged);
    ASSERT_TRUE(RunRigging(*house_, 2));
    EXPECT_EQ(LiveLists(), rigged);
}

// A polling request served while a view shows the project: the scaffolds
// the first run compiles lists for make way for the host's field layouts,
// and their lists go with them.  Each stripe keeps one list, of the layout
// it shows, and a second request leaves as many lists as the first.  (The
// first request also compiles what the export needs once, so the counts
// are compared request with request.)
TEST_F(RiggedHouse, APollingRequestServedWithAViewOpenLeavesOneListPerStripe) {
    ASSERT_TRUE(RunRigging(*house_, 0));  // removed: a request starts without a scaffold
    ASSERT_FALSE(house_->m_bScaffoldExists);
    const fs::path install = fs::current_path() / "install";
    int served = 0, removed = 0;
    for (int request = 0; request < 2; ++request) {
        SCOPED_TRACE(request);
        for (const TStripe* stripe : house_->m_Stripes.Elements()) {
            c_Wall& wall = *stripe->Wall;
            // Made as the import makes it: the wall's flag off while the
            // layout's stripe is built.
            const uint8_t flag = wall.m_scaffold;
            wall.m_scaffold = 0;
            auto layout =
                std::make_unique<TStripe>(&wall, *house_->GetStripeSettings(stripe->Wall_No));
            wall.m_scaffold = flag;
            layout->Scaffold = scaffoldtest::Grid({2.072f, 2.072f, 2.072f}, 3);
            ASSERT_TRUE(house_->m_ImportedStripes.Add(layout));
        }
        exchange::RigAndExportForHost(*house_, install, "house.xml");
        ASSERT_TRUE(house_->m_bScaffoldExists);
        for (const TStripe* stripe : house_->m_Stripes.Elements()) {
            ASSERT_NE(stripe->Scaffold, nullptr);
            EXPECT_TRUE(glIsList(stripe->Scaffold->DisplayList)) << stripe->Wall_No;
        }
        const int afterRequest = LiveLists();
        // The next request starts from an opened project again.
        ASSERT_TRUE(RunRigging(*house_, 0));
        const int afterRemoval = LiveLists();
        EXPECT_EQ(afterRequest - afterRemoval, 4);
        if (request == 0) {
            served = afterRequest;
            removed = afterRemoval;
        } else {
            EXPECT_EQ(afterRequest, served);
            EXPECT_EQ(afterRemoval, removed);
        }
    }
}

}  // namespace
