// Where the decks stand: the heights the 3-D view draws them at, the heights
// the facade editor draws them at and the heights the export for the design
// host writes, each against the level records the rigging left (a deck lies
// at its level's working height, with the level's side protection).  On the
// sample house and on the house with a bump in the ground under its south
// face, where the columns over the bump start higher.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/exchange/host_export.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/scaffold/stripe_settings.h"
#include "app/model/stripes/stripe.h"
#include "app/model/wall.h"
#include "app/views/scaffold_drawing.h"
#include "platform/gl/gl_capture.h"
#include "tests/app/views/scene/scene_gl_support.h"

namespace {

using scenetest::KeepPicture;
using scenetest::SceneProgram;

using Heights = std::set<int>;  // centimetres

int Cm(double metres) {
    return int(std::lround(metres * 100.0));
}

std::string Text(const Heights& h) {
    std::string s;
    for (int v : h) s += std::to_string(v) + " ";
    return s;
}

bool DeckColoured(const platform::GlFeedbackItem& item) {
    if (item.vertices.empty()) return false;
    for (const auto& v : item.vertices)
        for (int i = 0; i < 3; ++i)
            if (std::fabs(v.color[std::size_t(i)] - scaffolddraw::kDeckColour[std::size_t(i)]) >
                0.01f)
                return false;
    return true;
}

const TStripe* SouthStripe(const CVELMDoc& doc) {
    for (const TStripe* s : doc.m_Stripes.Elements())
        if (s != nullptr && s->Wall != nullptr && s->Wall->m_name == "Süd") return s;
    return nullptr;
}

// The level records: the height of every level that carries a deck.
Heights RecordedDeckHeights(const TScaffold& sc) {
    Heights out;
    for (const auto& depth : sc.Depths) {
        if (!depth) continue;
        for (const auto& column : depth->Columns) {
            if (!column) continue;
            double y = sc.Y_Abs;
            for (const auto& level : column->Levels) {
                if (!level) continue;
                y += level->Y_Rel;
                for (const auto& c : level->Components)
                    if (c && c->Ext_Kind == 'B') out.insert(Cm(y));
            }
        }
    }
    return out;
}

// The heights of the deck-coloured primitives that lie flat (all corners
// at one height within 2 cm), with their centre where `keep` accepts it;
// `world` turns a feedback vertex into a model point.
template <class World, class Keep>
Heights FlatDeckHeights(const platform::GlFeedbackResult& fed, World world, Keep keep) {
    Heights out;
    for (const auto& item : fed.items) {
        if (!DeckColoured(item)) continue;
        double lo = 1e9, hi = -1e9, cx = 0, cy = 0;
        for (const auto& v : item.vertices) {
            const t_Point p = world(v);
            lo = std::min(lo, p.z);
            hi = std::max(hi, p.z);
            cx += p.x / double(item.vertices.size());
            cy += p.y / double(item.vertices.size());
        }
        if (hi - lo < 0.02 && keep(cx, cy)) out.insert(Cm((lo + hi) / 2.0));
    }
    return out;
}

// The 3-D view's frame: the decks in front of the south face between its
// corners (the neighbouring faces' scaffolds stand beyond them).
Heights SceneDeckHeights(CPresentationView& view, CVELMDoc& doc) {
    EXPECT_TRUE(view.m_hRC && view.m_hRC->MakeCurrent());
    std::array<GLdouble, 16> mv{}, pr{};
    std::array<GLint, 4> vp{};
    const platform::GlFeedbackResult fed = platform::CaptureFeedback([&] {
        view.renderer.Render(&doc);
        glGetDoublev(GL_MODELVIEW_MATRIX, mv.data());
        glGetDoublev(GL_PROJECTION_MATRIX, pr.data());
        glGetIntegerv(GL_VIEWPORT, vp.data());
    });
    EXPECT_FALSE(fed.overflow);
    const auto world = [&](const platform::GlFeedbackVertex& v) {
        GLdouble x = 0, y = 0, z = 0;
        gluUnProject(v.x, v.y, v.z, mv.data(), pr.data(), vp.data(), &x, &y, &z);
        return t_Point{x, y, z};
    };
    return FlatDeckHeights(fed, world,
                           [](double x, double y) { return x > 0.2 && x < 9.8 && y < -0.05; });
}

// The facade editor's picture of its wall, only its own stripe shown.
Heights FacadeDeckHeights(c_SideView& side) {
    EXPECT_TRUE(side.m_hRC && side.m_hRC->MakeCurrent());
    const platform::GlFeedbackResult fed = platform::CaptureFeedback([&] { side.OnPaint(); });
    EXPECT_FALSE(fed.overflow);
    // Window to view coordinates, then back through the viewing matrix
    // (a facade is seen along its normal: the depth does not matter).
    const auto world = [&](const platform::GlFeedbackVertex& v) {
        const double vx = side.m_window[0] + v.x * side.m_window[2];
        const double vy = side.m_window[3] + v.y * side.m_window[5];
        return t_Point{vx - side.m_M[12], vy - side.m_M[13], 0.0}.Transform(side.m_Rinv);
    };
    return FlatDeckHeights(fed, world, [](double, double) { return true; });
}

// The decks of the south scaffold in the export for the host: the
// components of kind 'B' in its Scaffold element.
Heights ExportedDeckHeights(CVELMDoc& doc, const TScaffold& sc, const std::filesystem::path& file) {
    // The export writes the stripes of a system the host named (a project
    // it sent has them all named).
    for (int n = 0; n < doc.m_StripeSettings.GetSize(); ++n)
        if (TStripeSettings* s = doc.m_StripeSettings.GetAt(n)) s->System_ui = "Stahl";
    EXPECT_TRUE(exchange::ExportForHost(doc, file).Complete());
    std::ifstream in(file, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string xml = buf.str();
    char head[96];
    std::snprintf(head, sizeof head, "<Scaffold X=\"%.3f\" Y=\"%.3f\"", double(sc.X_Abs),
                  double(sc.Z_Abs));
    const std::size_t begin = xml.find(head);
    EXPECT_NE(begin, std::string::npos) << head;
    const std::size_t end = xml.find("</Scaffold>", begin);
    Heights out;
    for (std::size_t at = xml.find("<Component ", begin); at < end;
         at = xml.find("<Component ", at + 1)) {
        const std::size_t close = xml.find('>', at);
        const std::string element = xml.substr(at, close - at);
        if (element.find("Ext_Kind=\"B\"") == std::string::npos) continue;
        const std::size_t z = element.find(" Z=\"");
        if (z == std::string::npos) continue;
        out.insert(Cm(std::stod(element.substr(z + 4))));
    }
    return out;
}

class DeckHeights : public SceneProgram {
protected:
    // The views share their lists with one root context, as in the
    // program, where it is the main frame's.
    void SetUp() override {
        SceneProgram::SetUp();
        platform::GlSurfaceRequest request;
        request.width = request.height = 16;
        platform::GlCreateResult made = backend_.CreateContext(request, nullptr);
        ASSERT_TRUE(made.context) << made.message;
        root_context_ = std::move(made.context);
        GetOglEnvironment().sharedContext = root_context_.get();
    }
    void TearDown() override {
        SceneProgram::TearDown();
        root_context_.reset();
    }

    // Rigs the project and compares the four sources on its south face;
    // keeps the pictures as <name>-scene.png and <name>-facade.png.
    Heights CompareOn(CVELMDoc& doc, const std::string& name) {
        EXPECT_TRUE(app_->SendCommand(cmd::kRigging));
        EXPECT_TRUE(doc.m_bScaffoldExists);
        const TStripe* south = SouthStripe(doc);
        if (south == nullptr || !south->Scaffold) {
            ADD_FAILURE() << "no south scaffold";
            return {};
        }
        const Heights recorded = RecordedDeckHeights(*south->Scaffold);
        EXPECT_FALSE(recorded.empty());

        CPresentationView* scene = Open3D(doc);
        EXPECT_NE(scene, nullptr);
        if (scene == nullptr) return {};
        Paint(*scene);
        KeepPicture(name + "-scene.png");
        EXPECT_EQ(SceneDeckHeights(*scene, doc), recorded) << Text(recorded);

        EXPECT_TRUE(app_->SendCommand(cmd::kFacadeWallFirst + south->Wall_No));
        c_SideView* side = nullptr;
        for (platform::View* v : doc.GetViews())
            if (auto* s = dynamic_cast<c_SideView*>(v); s && s->CurrentWall() == south->Wall_No)
                side = s;
        EXPECT_NE(side, nullptr);
        if (side == nullptr) return {};
        side->m_showWallsFacade = true;  // its own wall, stripe and scaffold only
        EXPECT_TRUE(side->m_hRC && side->m_hRC->MakeCurrent());
        side->OnPaint();
        KeepPicture(name + "-facade.png");
        EXPECT_EQ(FacadeDeckHeights(*side), recorded) << Text(recorded);
        platform::ReleaseCurrentGlContext();

        EXPECT_EQ(ExportedDeckHeights(doc, *south->Scaffold, root_ / (name + ".xml")), recorded)
            << Text(recorded);
        return recorded;
    }

    std::unique_ptr<platform::GlContext> root_context_;
};

TEST_F(DeckHeights, TheHouseShowsAndExportsItsDecksAtTheirLevels) {
    CVELMDoc* doc = Open("house.tkp");
    ASSERT_NE(doc, nullptr);
    // The working levels of the south face, as the facade editor labels them.
    EXPECT_EQ(CompareOn(*doc, "deck-heights-house"), (Heights{270, 470, 670}));
}

TEST_F(DeckHeights, AGroundBumpLiftsTheDecksOverItInEveryView) {
    // The south wall's foot rises by 0.8 m between 3 and 7 m.
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp",
                     std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    const std::string foot = "    v(10.000,0.000,0.000); // side(10.000,0.000,0.000);\n";
    const std::size_t at = text.find(foot);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + foot.size(),
                "    v(7.000,0.000,0.000);\n    v(7.000,0.000,0.800);\n"
                "    v(3.000,0.000,0.800);\n    v(3.000,0.000,0.000);\n");
    const std::filesystem::path bump = root_ / "bump.tkp";
    std::ofstream(bump, std::ios::binary) << text;
    auto* doc = dynamic_cast<CVELMDoc*>(app_->OpenDocumentFile(bump.string()));
    ASSERT_NE(doc, nullptr);
    const Heights heights = CompareOn(*doc, "deck-heights-bump");
    // The post lines over the bump stand on other base levels than the
    // first one, on level ground; the decks stay where they are beside it.
    EXPECT_EQ(heights, (Heights{270, 470, 670}));
    const TScaffold& sc = *SouthStripe(*doc)->Scaffold;
    const auto base = [](const TColumn& c) {
        std::string s;
        for (const auto& l : c.Levels)
            if (l->Level_Kind == 'X' || l->H_Kind == 'A')
                s += std::to_string(Cm(l->Y_Rel)) + "/" + std::to_string(Cm(l->Height)) + " ";
        return s;
    };
    const TDepth& depth = *sc.Depths[0];
    double x = sc.X_Abs + depth.X_Rel;
    int over = 0;
    for (const auto& column : depth.Columns) {
        x += column->X_Rel;
        if (column->Length != 0.0f || x < 3.0 || x > 7.0) continue;
        ++over;
        EXPECT_NE(base(*column), base(*depth.Columns[0])) << x;
    }
    EXPECT_GE(over, 1);
}

}  // namespace
