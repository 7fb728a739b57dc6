// Opening XML projects through the document: damaged files fail visibly and
// keep what was open, and the bundled XML samples are the same buildings as
// the project files beside them.
#include <cmath>

#include "app/doc/projectfile/stripes_block.h"
#include "app/exchange/exchange_services.h"
#include "app/model/circular_wall.h"
#include "platform/ui/application.h"
#include "platform/ui/doc_template.h"
#include "platform/ui/frame.h"
#include "platform/ui/message_box.h"
#include "tests/app/exchange/exchange_fixture.h"

// Opens projects through the document and through the application's template, and checks what a
// failed open leaves behind and whether the XML samples match their .tkp counterparts. The fixture
// installs the exchange services and points the global program folder at the source tree before a
// test opens anything. Failures are observed in recorded message boxes and the log, successes by
// comparing two loaded documents wall by wall and stripe by stripe.
class XmlOpenTest : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        exchange::InstallExchange();
        g_DocumentServices.programFolder = std::string(CORVANE_SOURCE_DIR) + "/data/install";
    }
};

namespace {

// Turns settings into the text of their STRIPE element, so that one string comparison covers
// whatever the writer puts out. A field the writer leaves out is not compared.
std::string SettingsText(const TStripeSettings& s) {
    std::string out;
    WriteStripeElement(out, s, std::nullopt);
    return out;
}

}  // namespace

TEST_F(XmlOpenTest, ADamagedProjectFailsTheOpenAndSaysWhy) {
    // Has to exist before the open, because the box is shown during it and read back afterwards.
    const platform::ScopedHeadlessMessageBoxes boxes;
    CVELMDoc opened;
    EXPECT_FALSE(opened.OnOpenDocument(FixturePath("broken.xml").string()));
    const auto shown = boxes->Shown();
    // Stops the test here if no box was shown, since shown[0] is read next.
    ASSERT_GE(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("broken.xml"), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[0].text.find("line 5"), std::string::npos) << shown[0].text;
    EXPECT_EQ(opened.m_Walls.GetCount(), 0);
    EXPECT_TRUE(LogHas("XML nicht gelesen"));
}

TEST_F(XmlOpenTest, ADamagedProjectFromTheMenuKeepsTheOpenDocument) {
    const platform::ScopedHeadlessMessageBoxes boxes;
    platform::Application app("test");
    // The template names only .tkp, yet it also takes the .xml path below, being the one template
    // registered.
    platform::DocTemplate& tmpl = app.AddDocTemplate(std::make_unique<platform::DocTemplate>(
        129, "\nProjekt\nProjekt\nProjekt (*.tkp)\n.tkp\n",
        [] { return std::make_unique<CVELMDoc>(); },
        [] { return std::make_unique<platform::Frame>(); },
        [] { return std::make_unique<platform::View>(); }));
    const std::string house = std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.xml";
    platform::Document* current = app.OpenDocumentFile(house);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(app.OpenDocumentFile(FixturePath("broken.xml").string()), nullptr);
    // Lets pending work run first, so the document list is checked in its settled state.
    app.RunUntilIdle();
    ASSERT_EQ(tmpl.GetDocuments().size(), 1u);
    // Compares addresses: the very same document must remain, not a reloaded copy of it.
    EXPECT_EQ(tmpl.GetDocuments()[0], current);
    EXPECT_EQ(static_cast<CVELMDoc*>(current)->m_Walls.GetCount(), 4);
    EXPECT_FALSE(boxes->Shown().empty());
}

TEST_F(XmlOpenTest, AnotherRootImportsNothing) {
    CVELMDoc opened;
    // Unlike damaged XML, a well-formed file with another root opens successfully and stays empty.
    // The root is matched by letter case, and the project takes its name from the file.
    ASSERT_TRUE(opened.OnOpenDocument(FixturePath("wrong_root.xml").string()));
    EXPECT_EQ(opened.m_Walls.GetCount(), 0);
    EXPECT_EQ(opened.m_Project.Name, "wrong_root");
    EXPECT_TRUE(LogHas("Dokumentelement corvane statt CORVANE"));
}

TEST_F(XmlOpenTest, TheSamplesAreTheBuildingsOfTheProjectFiles) {
    for (const char* name : {"house", "l_building"}) {
        SCOPED_TRACE(name);
        const std::string base = std::string(CORVANE_SOURCE_DIR) + "/data/samples/" + name;
        CVELMDoc xml;
        CVELMDoc tkp;
        ASSERT_TRUE(xml.OnOpenDocument(base + ".xml"));
        ASSERT_TRUE(tkp.OnOpenDocument(base + ".tkp"));
        EXPECT_EQ(xml.m_Project.Name, name);
        ASSERT_EQ(xml.m_Walls.GetCount(), tkp.m_Walls.GetCount());
        for (const c_Wall* w : tkp.m_Walls.Elements()) {
            // Walls are matched by number, so their order in the two files does not matter.
            const c_Wall* v = xml.GetWall(w->m_number);
            ASSERT_NE(v, nullptr) << w->m_number;
            EXPECT_EQ(v->m_kind, w->m_kind);
            EXPECT_EQ(v->ContourCount(), w->ContourCount());
            // Equal counts are required before the loop, which indexes both walls with one i.
            ASSERT_EQ(v->PointCount(), w->PointCount());
            for (uint32_t i = 0; i < w->PointCount(); ++i) {
                // Coordinates of the XML are read in single precision.
                EXPECT_NEAR(v->m_worldPoints[i].x, w->m_worldPoints[i].x, 1e-5);
                // Near 10, neighbouring single-precision values lie about 1e-6 apart, so 1e-5
                // leaves room for rounding.
                EXPECT_NEAR(v->m_worldPoints[i].y, w->m_worldPoints[i].y, 1e-5);
                EXPECT_NEAR(v->m_worldPoints[i].z, w->m_worldPoints[i].z, 1e-5);
                EXPECT_NEAR(v->m_roofOutstanding[i].db, w->m_roofOutstanding[i].db, 1e-7);
            }
            EXPECT_NEAR(v->m_normal.x, w->m_normal.x, 1e-6);
            EXPECT_NEAR(v->m_normal.y, w->m_normal.y, 1e-6);
            EXPECT_NEAR(v->m_thickness, w->m_thickness, 1e-7);
            // The cast gives null for a straight wall, which skips the arc values; for a circular
            // one the XML wall must be circular too.
            if (const auto* c = dynamic_cast<const c_CircWall*>(w)) {
                const auto* d = dynamic_cast<const c_CircWall*>(v);
                ASSERT_NE(d, nullptr);
                EXPECT_NEAR(d->m_radius, c->m_radius, 1e-6);
                EXPECT_NEAR(d->m_centreY, c->m_centreY, 1e-6);
                EXPECT_NEAR(d->m_startAngle, c->m_startAngle, 1e-6);
            }
        }
        // Every stripe's presettings as the project file holds them.
        ASSERT_EQ(xml.m_StripeSettings.GetCount(), tkp.m_StripeSettings.GetCount());
        // Slot 0 holds the project's presettings, so stripes start at 1. The array can have gaps,
        // hence the loop to GetSize and the skipped null slots.
        for (int n = 1; n < tkp.m_StripeSettings.GetSize(); ++n) {
            const TStripeSettings* s = tkp.GetStripeSettings(n);
            if (s == nullptr) continue;
            ASSERT_NE(xml.GetStripeSettings(n), nullptr) << n;
            EXPECT_EQ(SettingsText(*xml.GetStripeSettings(n)), SettingsText(*s)) << n;
            // The comparison above would pass if both loads garbled the name alike; the literal
            // pins the umlaut and the decimal commas.
            EXPECT_EQ(xml.GetStripeSettings(n)->System_ui, "Stahl-Rahmengerüst 0,73 / 1,09 m");
        }
        EXPECT_EQ(xml.m_nImportedLiftNo, 1);
    }
}
