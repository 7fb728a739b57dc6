// Where the scaffold's parts stand: the heights the 3-D view draws them at,
// the heights the facade editor draws them at and the heights the export for
// the design host writes, each against the level records the rigging left.
// A deck lies on its level's base, its rails 0.5 and 1.0 m above it with the
// toe board on it; frames fill their level, and the guard-rail posts at the
// top level's free ends rise 1 m from its deck.  On the sample house and on
// the house with a bump in the ground under its south face, where the
// columns over the bump start higher.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// What a picture or a file shows of a scaffold, in centimetres: the decks'
// heights, the heights of the rails and toe boards along the scaffold, the
// uprights (posts of frames and guard-rail posts) by their length, and the
// highest point of any part.
struct Parts {
    Heights decks;
    Heights rails;
    std::map<int, int> uprights;  // length -> count
    int top = -100000;

    bool operator==(const Parts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Parts& p) {
    out << "decks " << Text(p.decks) << "| rails " << Text(p.rails) << "| uprights ";
    for (const auto& [length, n] : p.uprights) out << n << "x" << length << " ";
    return out << "| top " << p.top;
}

const TStripe* SouthStripe(const CVELMDoc& doc) {
    for (const TStripe* s : doc.m_Stripes.Elements())
        if (s != nullptr && s->Wall != nullptr && s->Wall->m_name == "Süd") return s;
    return nullptr;
}

// The catalogue's guard-rail post at a free end of the top level.
bool GuardPost(const TComponent& c) {
    return (c.Ext_Kind == 'R' || c.Ext_Kind == 'N') && c.Ext_Typ == 521;
}

// The level records: decks on the base of every level that carries one,
// rails and toe boards 0, 0.5 and 1.0 m above the base of every level with
// side protection, two 2 m posts per frame (the level's height) and two
// 1 m posts per guard-rail post node; nothing above the highest level top
// that carries a part.
Parts RecordedParts(const TScaffold& sc) {
    Parts out;
    for (const auto& depth : sc.Depths) {
        if (!depth) continue;
        for (const auto& column : depth->Columns) {
            if (!column) continue;
            double y = sc.Y_Abs;
            for (const auto& level : column->Levels) {
                if (!level) continue;
                y += level->Y_Rel;
                const double base = y - level->Height;
                for (const auto& c : level->Components) {
                    if (!c) continue;
                    if (c->Ext_Kind == 'B') out.decks.insert(Cm(base));
                    if (c->Ext_Kind == 'G')
                        for (const double up : {0.0, 0.5, 1.0}) out.rails.insert(Cm(base + up));
                    if (GuardPost(*c)) {
                        out.uprights[100] += 2;
                    } else if (c->Ext_Kind == 'R') {
                        out.uprights[Cm(level->Height)] += 2;
                        out.top = std::max(out.top, Cm(y));
                    }
                }
            }
        }
    }
    return out;
}

bool Coloured(const platform::GlFeedbackItem& item, const std::array<float, 3>& colour) {
    if (item.vertices.empty()) return false;
    for (const auto& v : item.vertices)
        for (int i = 0; i < 3; ++i)
            if (std::fabs(v.color[std::size_t(i)] - colour[std::size_t(i)]) > 0.01f) return false;
    return true;
}

// The parts in a picture: deck-coloured primitives that lie flat (all
// corners at one height within 2 cm), tube-coloured lines that run level
// along the scaffold (more than 0.3 m) or stand upright, where `keep`
// accepts their middle; `world` turns a feedback vertex into a model point
// (z up).
template <class World, class Keep>
Parts PartsIn(const platform::GlFeedbackResult& fed, World world, Keep keep) {
    Parts out;
    for (const auto& item : fed.items) {
        const bool deck = Coloured(item, scaffolddraw::kDeckColour);
        const bool tube = Coloured(item, scaffolddraw::kTubeColour);
        if (!deck && !tube) continue;
        std::vector<t_Point> p;
        double cx = 0, cy = 0;
        for (const auto& v : item.vertices) {
            p.push_back(world(v));
            cx += p.back().x / double(item.vertices.size());
            cy += p.back().y / double(item.vertices.size());
        }
        if (!keep(cx, cy)) continue;
        double lo = 1e9, hi = -1e9;
        for (const t_Point& q : p) {
            lo = std::min(lo, q.z);
            hi = std::max(hi, q.z);
        }
        out.top = std::max(out.top, Cm(hi));
        if (deck && hi - lo < 0.02) out.decks.insert(Cm((lo + hi) / 2.0));
        const bool line = item.kind == platform::GlFeedbackKind::kLine ||
                          item.kind == platform::GlFeedbackKind::kLineReset;
        if (!tube || !line || p.size() != 2) continue;
        // The south face runs along x: a rail runs along it for a bay, longer
        // than a field is wide (the lines across the field, the frames'
        // ledgers and the base collars, are no rails).
        const double along = std::fabs(p[1].x - p[0].x);
        const double across = std::fabs(p[1].y - p[0].y);
        if (hi - lo < 0.02 && along > 1.2 && across < 0.02) out.rails.insert(Cm((lo + hi) / 2.0));
        if (along < 0.02 && across < 0.02 && hi - lo > 0.5) ++out.uprights[Cm(hi - lo)];
    }
    return out;
}

// The 3-D view's frame with the south scaffold alone, seen from 12 m
// further back so that all of it is in the picture: the other stripes'
// scaffolds are set aside while it is drawn.  Keeps the picture as `name`.
Parts SceneParts(CPresentationView& view, CVELMDoc& doc, const TStripe& south,
                 const std::string& name) {
    EXPECT_TRUE(view.m_hRC && view.m_hRC->MakeCurrent());
    std::vector<std::pair<TStripe*, std::unique_ptr<TScaffold>>> aside;
    for (TStripe* s : doc.m_Stripes.Elements())
        if (s != nullptr && s != &south && s->Scaffold)
            aside.emplace_back(s, std::move(s->Scaffold));
    const c_Matrix4f camera = view.renderer.camera.m_matrix;
    view.renderer.camera.MoveBack(12.0f);
    view.renderer.Render(&doc);
    KeepPicture(name);
    std::array<GLdouble, 16> mv{}, pr{};
    std::array<GLint, 4> vp{};
    const platform::GlFeedbackResult fed = platform::CaptureFeedback([&] {
        view.renderer.Render(&doc);
        glGetDoublev(GL_MODELVIEW_MATRIX, mv.data());
        glGetDoublev(GL_PROJECTION_MATRIX, pr.data());
        glGetIntegerv(GL_VIEWPORT, vp.data());
    });
    for (auto& [s, scaffold] : aside) s->Scaffold = std::move(scaffold);
    view.renderer.camera.m_matrix = camera;
    EXPECT_FALSE(fed.overflow);
    const auto world = [&](const platform::GlFeedbackVertex& v) {
        GLdouble x = 0, y = 0, z = 0;
        gluUnProject(v.x, v.y, v.z, mv.data(), pr.data(), vp.data(), &x, &y, &z);
        return t_Point{x, y, z};
    };
    return PartsIn(fed, world, [](double, double) { return true; });
}

// The facade editor's picture of its wall, only its own stripe shown.
Parts FacadeParts(c_SideView& side) {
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
    return PartsIn(fed, world, [](double, double) { return true; });
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// The number after `name="` in an element.
double Attribute(const std::string& element, const std::string& name) {
    const std::size_t at = element.find(" " + name + "=\"");
    EXPECT_NE(at, std::string::npos) << name << " in " << element;
    return at == std::string::npos ? 0.0 : std::stod(element.substr(at + name.size() + 3));
}

// The south scaffold in the export for the host: the heights of its
// components by kind (decks 'B', toe boards 'H', access decks 'E' and side
// protection 'G', its Scaffold element) and the absolute heights of the
// side protection's articles (the article file), as Parts: decks from 'B',
// 'H' and 'E', rails from the articles; `levelTops` gets the heights of the
// 'G' components.
Parts ExportedParts(CVELMDoc& doc, const TStripe& south, const std::filesystem::path& file,
                    Heights& levelTops) {
    // The export writes the stripes of a system the host named (a project
    // it sent has them all named).
    for (int n = 0; n < doc.m_StripeSettings.GetSize(); ++n)
        if (TStripeSettings* s = doc.m_StripeSettings.GetAt(n)) s->System_ui = "Stahl";
    EXPECT_TRUE(exchange::ExportForHost(doc, file).Complete());
    const std::string xml = ReadAll(file);
    const TScaffold& sc = *south.Scaffold;
    char head[96];
    std::snprintf(head, sizeof head, "<Scaffold X=\"%.3f\" Y=\"%.3f\"", double(sc.X_Abs),
                  double(sc.Z_Abs));
    const std::size_t begin = xml.find(head);
    EXPECT_NE(begin, std::string::npos) << head;
    const std::size_t end = xml.find("</Scaffold>", begin);
    Parts out;
    for (std::size_t at = xml.find("<Component ", begin); at < end;
         at = xml.find("<Component ", at + 1)) {
        const std::string element = xml.substr(at, xml.find('>', at) - at);
        const int z = Cm(Attribute(element, "Z"));
        for (const char* deck : {"\"B\"", "\"H\"", "\"E\""})
            if (element.find(std::string("Ext_Kind=") + deck) != std::string::npos)
                out.decks.insert(z);
        if (element.find("Ext_Kind=\"G\"") != std::string::npos) levelTops.insert(z);
    }
    // Article lines: system, stripe, column, level, kinds, service, name,
    // x, y, z, ...
    std::istringstream csv(ReadAll(std::filesystem::path(file).replace_extension(".csv")));
    std::string stripe;
    for (int n = 0; n < doc.m_StripeSettings.GetSize(); ++n)
        if (const TStripeSettings* s = doc.m_StripeSettings.GetAt(n);
            s && s->Wall_No == south.Wall_No)
            stripe = "," + std::to_string(s->Stripe_No) + ",";
    for (std::string line; std::getline(csv, line);) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string v; std::getline(fields, v, ',');) f.push_back(v);
        if (f.size() > 9 && "," + f[1] + "," == stripe && f[4] == "HG")
            out.rails.insert(Cm(std::stod(f[9])));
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
    Parts CompareOn(CVELMDoc& doc, const std::string& name) {
        EXPECT_TRUE(app_->SendCommand(cmd::kRigging));
        EXPECT_TRUE(doc.m_bScaffoldExists);
        const TStripe* south = SouthStripe(doc);
        if (south == nullptr || !south->Scaffold) {
            ADD_FAILURE() << "no south scaffold";
            return {};
        }
        const Parts recorded = RecordedParts(*south->Scaffold);
        EXPECT_FALSE(recorded.decks.empty());

        CPresentationView* scene = Open3D(doc);
        EXPECT_NE(scene, nullptr);
        if (scene == nullptr) return {};
        Paint(*scene);
        KeepPicture(name + "-scene.png");
        EXPECT_EQ(SceneParts(*scene, doc, *south, name + "-scene-south.png"), recorded);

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
        EXPECT_EQ(FacadeParts(*side), recorded);
        platform::ReleaseCurrentGlContext();

        // The export: decks on their levels' bases, the side protection at
        // its levels' tops with its articles where the views draw them.
        Heights tops;
        const Parts exported = ExportedParts(doc, *south, root_ / (name + ".xml"), tops);
        EXPECT_EQ(exported.decks, recorded.decks);
        EXPECT_EQ(exported.rails, recorded.rails);
        Heights recordedTops;
        for (int deck : recorded.decks) recordedTops.insert(deck + 200);
        EXPECT_EQ(tops, recordedTops);
        return recorded;
    }

    std::unique_ptr<platform::GlContext> root_context_;
};

TEST_F(DeckHeights, TheHouseShowsAndExportsItsDecksAtTheirLevels) {
    CVELMDoc* doc = Open("house.tkp");
    ASSERT_NE(doc, nullptr);
    // The south face's working levels 0.70-2.70, 2.70-4.70 and 4.70-6.70
    // (eaves at 6.00): decks on their bases, the top one 1.30 m below the
    // eaves; the top level's frames reach 6.70 and carry its rails, nothing
    // stands above them.  Fourteen frames (the material list's) and three
    // guard-rail post nodes at the top level's free ends.
    const Parts house = CompareOn(*doc, "deck-heights-house");
    EXPECT_EQ(house.decks, (Heights{70, 270, 470}));
    EXPECT_EQ(house.rails, (Heights{70, 120, 170, 270, 320, 370, 470, 520, 570}));
    EXPECT_EQ(house.top, 670);
    EXPECT_EQ(house.uprights, (std::map<int, int>{{100, 6}, {200, 28}}));
}

TEST_F(DeckHeights, AGroundBumpLiftsTheDecksOverItInEveryView) {
    // The south wall's foot rises by 0.8 m between 3 and 7 m.
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp", std::ios::binary);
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
    const Parts parts = CompareOn(*doc, "deck-heights-bump");
    // The post lines over the bump stand on other base levels than the
    // first one, on level ground; the decks stay where they are beside it.
    EXPECT_EQ(parts.decks, (Heights{70, 270, 470}));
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
