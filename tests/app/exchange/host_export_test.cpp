// The export for the design host on a document built in code: walls,
// stripe presettings, the scaffold grid with its placements, article names
// and their replacement by the modular-frame optimisation, the article CSV
// and ColLev.yaml; texts escaped, CR LF, written whole.
#include <cmath>
#include <limits>

#include "app/exchange/host_export.h"
#include "app/exchange/polling_costing.h"
#include "app/model/circular_wall.h"
#include "app/model/scaffold/article.h"
#include "app/model/scaffold/construction.h"
#include "platform/ui/message_box.h"
#include "tests/app/exchange/exchange_fixture.h"

namespace {

using exchange::ExportArticleName;

std::unique_ptr<TColumn> Column(float xRel, float length, char kind) {
    auto c = std::make_unique<TColumn>();
    c->X_Rel = xRel;
    c->Length = length;
    c->L_Kind = kind;
    return c;
}

std::unique_ptr<TLevel> Level(float yRel, float height, float width, char hKind, char levelKind) {
    auto l = std::make_unique<TLevel>();
    l->Y_Rel = yRel;
    l->Height = height;
    l->Width = width;
    l->H_Kind = hKind;
    l->W_Kind = 'S';
    l->Level_Kind = levelKind;
    l->Manufact_No = 1;
    l->System_No = 2;
    return l;
}

TArticlePosition Position(const std::string& name, float x, float y, float z, float yTurn = 0) {
    TArticlePosition p;
    p.Name = name;
    p.X_Rel = x;
    p.Y_Rel = y;
    p.Z_Rel = z;
    p.Y_Turn_Rel = yTurn;
    p.KeyText = "key, \"1\"";
    return p;
}

// The text between the first `from` after `after` and the next `to`.
std::string Between(const std::string& text, const std::string& from, const std::string& to,
                    std::size_t after = 0) {
    const std::size_t a = text.find(from, after);
    if (a == std::string::npos) return {};
    const std::size_t b = text.find(to, a + from.size());
    return text.substr(a + from.size(), b - a - from.size());
}

}  // namespace

class HostExportTest : public ExchangeTest {
protected:
    // A house of four walls (through the document's own new-wall operation,
    // so walls, settings and stripes are as the program makes them) and a
    // scaffold on stripe 1: a post, a bay of 2.5 m, a compensation field.
    void SetUp() override {
        ExchangeTest::SetUp();
        const double pts[4][4] = {{0, 0, 10, 0}, {10, 0, 10, 8}, {10, 8, 0, 8}, {0, 8, 0, 0}};
        for (const auto& p : pts) {
            doc->m_bNewWallCircular = false;
            doc->m_NewWallPoints = {t_Point{p[0], p[1], 0.0}, t_Point{p[0], p[1], 6.0},
                                    t_Point{p[2], p[3], 0.0}, t_Point{p[2], p[3], 6.0}};
            ASSERT_TRUE(doc->NewWall(nullptr));
        }
        ASSERT_EQ(doc->m_Stripes.GetCount(), 4);
        for (int n = 1; n <= 4; ++n)
            doc->GetStripeSettings(n)->System_ui = "Stahl & <Alu>, \"0,73\"";
        doc->GetStripeSettings(3)->System_ui.clear();
        doc->GetWall(1)->m_name = "Süd: vorn";
        doc->GetWall(2)->m_roofOutstanding[0].dh = 0.5;

        TStripe* stripe = doc->GetStripe(1);
        stripe->RightOverstand = std::numeric_limits<int32_t>::min();
        stripe->Scaffold = std::make_unique<TScaffold>();
        TScaffold& sc = *stripe->Scaffold;
        sc.X_Abs = 1.0f;
        sc.Z_Abs = 2.0f;
        TDepth* depth = sc.Depths.Add(std::make_unique<TDepth>());
        depth->Width = 0.7f;
        depth->W_Kind = 'H';
        depth->Columns.Add(Column(0.0f, 0.0f, 'X'));
        bay = depth->Columns.Add(Column(2.5f, 2.5f, 'S'));
        depth->Columns.Add(Column(0.2f, 0.01f, 'A'));
        // Levels of the bay: two without a kind of their own, then a working level.
        bay->Levels.Add(Level(0.5f, 0.5f, 0.0f, 'S', 'X'));
        bay->Levels.Add(Level(0.5f, 0.5f, 0.0f, 'S', 'X'));
        work = bay->Levels.Add(Level(1.0f, 2.0f, -0.3f, 'S', 'Z'));

        deck = work->Components.Add(
            std::make_unique<TComponent>('H', 'S', 'B', ' ', 411, 1, 33, false));
        TConstruction* c =
            doc->m_Constructions.FindOrInsert(MakeConstructionKey(*bay, *work, *deck));
        c->ArticlePosition.Add(Position("1.2607.250", 0.1f, 0.2f, 0.3f));
        // A component without construction: no XML, but in the YAML lists.
        work->Components.Add(std::make_unique<TComponent>('H', 'S', 'Q', ' ', 1, 1, 44, false));
    }

    TColumn* bay = nullptr;
    TLevel* work = nullptr;
    TComponent* deck = nullptr;
};

TEST(HostExportNames, ArticleNamesAndQuoting) {
    const auto name = [](const char* key, int n) {
        const auto a = ExportArticleName(key, n);
        return a.p1 + a.p2;
    };
    EXPECT_EQ(name("1.2607.200", 1), "L.2607.200");
    EXPECT_EQ(name("1.2607.200", 22), "C.2607.200");
    EXPECT_EQ(name("12.2607", 40), "?.2607");
    EXPECT_EQ(name("103.2607", 30), "p.2607");
    EXPECT_EQ(name("103.2607", 16), "t.2607");
    EXPECT_EQ(name("110.2607", 30), "X.2607");
    EXPECT_EQ(name("2607", 1), "_2607");

    EXPECT_EQ(exchange::CsvField("plain"), "plain");
    EXPECT_EQ(exchange::CsvField("a,\"b\""), "\"a,\"\"b\"\"\"");
    EXPECT_EQ(exchange::YamlScalar("Süd 1"), "Süd 1");
    EXPECT_EQ(exchange::YamlScalar("a: b"), "\"a: b\"");
    EXPECT_EQ(exchange::YamlScalar("x\"\\\n"), "\"x\\\"\\\\\\x0a\"");
    EXPECT_EQ(exchange::YamlScalar(""), "\"\"");
}

TEST_F(HostExportTest, WritesTheThreeFilesEscapedWithCrLf) {
    std::filesystem::create_directories("Import");
    const auto result = exchange::ExportForHost(*doc, "Import/polling.temp");
    ASSERT_TRUE(result.Complete()) << result.error;
    const std::string xml = ReadText("Import/polling.temp");
    const std::string csv = ReadText("Import/polling.csv");
    const std::string yaml = ReadText("Import/pollingColLev.yaml");
    for (const std::string* text : {&xml, &csv, &yaml}) {
        ASSERT_FALSE(text->empty());
        // Every line ends in CR LF.
        for (std::size_t i = text->find('\n'); i != std::string::npos; i = text->find('\n', i + 1))
            ASSERT_EQ((*text)[i - 1], '\r') << "at " << i;
    }
    // The XML is well formed (the kernel reads it back) and holds the texts
    // as they were.
    const auto parsed = platform::XmlDocument::Parse(xml, "export");
    const platform::XmlElement root = parsed.Root();
    EXPECT_EQ(root.Name(), "Tekrin");
    ASSERT_EQ(root.Children("Wall").size(), 4u);
    EXPECT_EQ(root.Children("Wall")[0].Attribute("Name"), "Süd: vorn");
    // Stripe 3 has no system text: no Stripe element.
    const auto stripes = root.Children("Stripe");
    ASSERT_EQ(stripes.size(), 3u);
    EXPECT_EQ(stripes[0].Attribute("System_ui"), "Stahl & <Alu>, \"0,73\"");
    EXPECT_EQ(stripes[2].Attribute("Related_Wall"), "4");
    EXPECT_NE(xml.find("<Stripe_Height>\"" + std::to_string(doc->GetStripeSettings(1)->Y_Abs) +
                       "\"</Stripe_Height>"),
              std::string::npos);
    // A roof outstanding with db 0 writes neither db nor dh.
    EXPECT_EQ(xml.find("dh="), std::string::npos);

    // The CSV quotes the system text and the position's second text; the
    // deck's article stands on its level's base (2.0 - 2.0) plus its
    // position's height (Z 0.3), 0.2 across (Y) beyond the deck's 0.4.
    const std::vector<std::string> lines = LinesOf(csv);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(
        lines[0],
        "\"Stahl & <Alu>, \"\"0,73\"\"\",1,1,2,HB,33,L.2607.250,1.100,2.600,0.300,0.000,-0.000,"
        "0.000,-1.000,0,\"key, \"\"1\"\"\"");

    // YAML: the wall name with a colon is quoted.
    EXPECT_NE(yaml.find("  \"Süd: vorn\":\r\n    :wall: \"Süd: vorn\"\r\n"), std::string::npos)
        << yaml;
    EXPECT_NE(yaml.find("maxwall: 4\r\n"), std::string::npos);
}

TEST_F(HostExportTest, GridPlacementsAndTheColLevEntries) {
    ASSERT_TRUE(exchange::ExportForHost(*doc, "out.xml").Complete());
    const std::string xml = ReadText("out.xml");
    // The compensation column writes its X_Rel as its length.
    EXPECT_NE(xml.find("<Column index=\"2\" length=\"0.200\" length_kind=\"A\">"),
              std::string::npos);
    // Deck 'B' of field kind 'H' on a level of width -0.3 in a depth of
    // 0.7: moved back by the bay's length, 0.4 across, down from the
    // level's top (0.5 + 0.5 + 1.0) by its height (2.0) to its base, where
    // the views draw it.
    EXPECT_NE(
        xml.find("<Component index=\"0\" X=\"1.000\" Y=\"2.400\" Z=\"0.000\" dZTurn=\"0.000\" "
                 "Ext_Kind=\"B\" Ext_Type=\"411\""),
        std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("Ext_Kind=\"Q\""), std::string::npos) << "no construction, no element";
    // The article's offsets in the host's axes: the catalogue's Y across,
    // its Z up.
    EXPECT_NE(xml.find("<Article name=\"L.2607.250\" dX=\"0.100\" dY=\"0.200\" dZ=\"0.300\""),
              std::string::npos);

    const std::string yaml = ReadText("outColLev.yaml");
    EXPECT_NE(yaml.find("col:\r\n  0:\r\n    :colno: 1\r\n    :wall: 1\r\n    :type: S\r\n"
                        "    :pos: 2.500\r\n    :angle: nil\r\n"),
              std::string::npos)
        << yaml;
    // Two levels of 0.5 without a kind, then a working level of 2.0: foot
    // 1.000, level at 1.000, starting at level 2; the lists of the working
    // level include the component without construction.
    EXPECT_NE(yaml.find("lev:\r\n  0:\r\n    :colno: 1\r\n    :wall: 1\r\n    :foot: 1.000\r\n"
                        "    :sub: nil\r\n    :lev: 1.000\r\n    :start: 2\r\n"
                        "    :comp: [[HB,HQ]]\r\n    :serv: [[33,44]]\r\n"),
              std::string::npos)
        << yaml;
    // The stripe's successor stands back ('-').
    EXPECT_NE(
        yaml.find("stripe:\r\n  1:\r\n    :wall: 1\r\n    :leftx: 1.000\r\n    :lefty: 2.000\r\n"
                  "    :angle: 0.000\r\n    :width: 0.700\r\n    :pred: "),
        std::string::npos)
        << yaml;
    EXPECT_NE(yaml.find(":succ: -2\r\n"), std::string::npos) << yaml;
}

// A post part ('M') on a working level stands on the bay's post line (x 1.0
// + 2.5), where it is drawn, not at the scaffold's origin: a guard-rail post
// at its level (2.0); a base part, on the level right above an adjusting
// level, at the adjusting level's foot (2.0 - 1.0 - 0.5).
TEST_F(HostExportTest, APostIsPlacedOnItsPostLine) {
    // The base node 'M' and its companion 'Y' (the base collars) stand
    // together on the post line.
    for (const char kind : {'M', 'Y'}) {
        TComponent* post = work->Components.Add(
            std::make_unique<TComponent>('H', 'S', kind, ' ', 101, 1, 33, false));
        doc->m_Constructions.FindOrInsert(MakeConstructionKey(*bay, *work, *post))
            ->ArticlePosition.Add(Position("1.GPF100", 0.0f, 0.0f, 0.7f));
    }
    for (const auto& [below, height] : {std::pair{'S', "2.000"}, std::pair{'A', "0.500"}}) {
        bay->Levels[1]->H_Kind = below;
        ASSERT_TRUE(exchange::ExportForHost(*doc, "posts.xml").Complete());
        const std::string xml = ReadText("posts.xml");
        for (const char* kind : {"Ext_Kind=\"M\"", "Ext_Kind=\"Y\""}) {
            const std::size_t at = xml.find(kind);
            ASSERT_NE(at, std::string::npos) << xml;
            const std::size_t element = xml.rfind("<Component", at);
            EXPECT_EQ(Between(xml, "X=\"", "\"", element), "3.500") << below << kind;
            EXPECT_EQ(Between(xml, " Z=\"", "\"", element), height) << below << kind;
        }
    }
}

TEST_F(HostExportTest, ATurnedScaffoldTurnsItsComponents) {
    doc->GetStripe(1)->Scaffold->Y_Turn_Abs = 90.0f;
    ASSERT_TRUE(exchange::ExportForHost(*doc, "turned.xml").Complete());
    const std::string xml = ReadText("turned.xml");
    // The 0.4 across now runs along -x; the turn of the depth and column
    // stays 0.
    EXPECT_NE(
        xml.find("<Component index=\"0\" X=\"0.600\" Y=\"2.000\" Z=\"0.000\" dZTurn=\"0.000\""),
        std::string::npos)
        << xml;
}

TEST_F(HostExportTest, OptimisedPostsAreReplacedAndBracesMirrored) {
    doc->ModularFrameOptimization = true;
    TComponent* post =
        work->Components.Add(std::make_unique<TComponent>('H', 'S', 'R', ' ', 501, 1, 55, false));
    TConstruction* c = doc->m_Constructions.FindOrInsert(MakeConstructionKey(*bay, *work, *post));
    c->ArticlePosition.Add(Position("1.2603.200", 0.0f, 0.0f, 0.0f));
    TArticle* standard = doc->m_Articles.Add(std::make_unique<TArticle>(1, "2603.200"));
    TArticle* longer = doc->m_Articles.Add(std::make_unique<TArticle>(1, "2603.400"));
    work->FindOrAddDeltaArticle(standard, 0)->count = -1;
    TDeltaArticle* added = work->FindOrAddDeltaArticle(longer, 0);
    added->count = 2;
    added->value = 0.05f;

    // A mirrored brace at 270 degrees.
    TComponent* brace =
        work->Components.Add(std::make_unique<TComponent>('H', 'S', 'D', ' ', 6, 1, 66, true));
    TConstruction* d = doc->m_Constructions.FindOrInsert(MakeConstructionKey(*bay, *work, *brace));
    d->ArticlePosition.Add(Position("1.2620.250", 0.3f, 0.7f, 0.0f, 270.0f));

    ASSERT_TRUE(exchange::ExportForHost(*doc, "opt.xml").Complete());
    const std::string xml = ReadText("opt.xml");
    const std::string component = Between(xml, "Ext_Kind=\"R\"", "</Component>");
    std::size_t count = 0;
    for (std::size_t at = component.find("name=\"L.2603.400\""); at != std::string::npos;
         at = component.find("name=\"L.2603.400\"", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << component;
    EXPECT_EQ(component.find("2603.200"), std::string::npos);
    EXPECT_NE(component.find("dZ=\"0.050\""), std::string::npos);
    const std::string log = ReadText(logPath);
    std::size_t replaced = 0;
    for (std::size_t at = log.find("ersetze 1.2603.200"); at != std::string::npos;
         at = log.find("ersetze 1.2603.200", at + 1))
        ++replaced;
    EXPECT_EQ(replaced, 2u) << log;

    // The brace's CSV line: a = 0.3 - 2.5, b = -0.7, turned by 0, flag 0.
    const std::vector<std::string> lines = LinesOf(ReadText("opt.csv"));
    const std::string* line = nullptr;
    for (const std::string& l : lines)
        if (l.find("L.2620.250") != std::string::npos) line = &l;
    ASSERT_NE(line, nullptr);
    // Moved back by the bay (x 1.0) and 0.4 across (plan y 2.4), then a and b.
    EXPECT_NE(line->find(",HD,66,L.2620.250,-1.200,1.700,0.000,0.000,-0.000,270.000,-1.000,0,"),
              std::string::npos)
        << *line;
}

// The XML and the CSV go to their files in pieces: wherever the pieces are
// cut, the files are the same; an export that stops on a text XML cannot
// hold leaves the files of the export before and no temporary.
TEST_F(HostExportTest, PiecesMakeTheSameFilesAndAStoppedExportLeavesTheOldOnes) {
    std::filesystem::create_directories("whole");
    std::filesystem::create_directories("pieces");
    ASSERT_TRUE(exchange::ExportForHost(*doc, "whole/out.xml").Complete());
    ASSERT_TRUE(exchange::ExportForHost(*doc, "pieces/out.xml", 1).Complete());
    for (const char* file : {"out.xml", "out.csv", "outColLev.yaml"}) {
        const std::string whole = ReadText(std::string("whole/") + file);
        EXPECT_FALSE(whole.empty()) << file;
        EXPECT_EQ(ReadText(std::string("pieces/") + file), whole) << file;
    }
    const platform::ScopedHeadlessMessageBoxes boxes;
    doc->GetWall(4)->m_name = "bad\x01name";
    const auto result = exchange::ExportForHost(*doc, "pieces/out.xml", 1);
    EXPECT_FALSE(result.xml || result.csv || result.yaml);
    EXPECT_NE(result.error.find("export not made"), std::string::npos) << result.error;
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator("pieces")) {
        ++entries;
        const std::string name = e.path().filename().string();
        EXPECT_EQ(ReadText("pieces/" + name), ReadText("whole/" + name)) << name;
    }
    EXPECT_EQ(entries, 3);
}

TEST_F(HostExportTest, AFileThatCannotBeWrittenIsReported) {
    const platform::ScopedHeadlessMessageBoxes boxes;
    const auto result = exchange::ExportForHost(*doc, "missing/folder/out.xml");
    EXPECT_FALSE(result.xml);
    EXPECT_FALSE(result.Complete());
    EXPECT_FALSE(result.error.empty());
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find("missing/folder/out.xml"), std::string::npos);
}

TEST(PollingCostingFile, RowsAndTimesEscapedWithCrLf) {
    exchange::PollingCalc calc;
    for (int i = 0; i < 3; ++i) {
        exchange::PollingCalcRow r;
        r.serviceNo = 100 + i;
        r.hours = 1.75;
        r.erection = i != 1;
        if (i == 0) r.rentPerWeek = platform::Currency::FromDouble(12.5);
        r.itemTotal = platform::Currency::FromDouble(1234.5);
        r.quantity = 2.5;
        r.code = "m²";
        if (i != 2) r.unitPrice = platform::Currency::FromDouble(3);
        r.name = i == 1 ? "Gerüst & <Belag>" : "Gerüst";
        calc.rows.push_back(r);
    }
    calc.vehicleLoadings = 1.2;
    calc.assemblyWorkingDays = 2.5;
    const std::string text = exchange::PollingCalcText(calc);
    const std::vector<std::string> lines = LinesOf(text);
    ASSERT_EQ(lines.size(), 2u + 3 * 2 + 4 * 2 + 1);
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    EXPECT_EQ(lines[2],
              "   <tgItem RNoPart=\"10\" Service_No=\"100\" Zeit=\"1:45\" Miete=\"12.50\" "
              "IT=\"1,234.50\" Qty=\"2.50\" QU=\"m²\" UP=\"3.00\" >Gerüst");
    EXPECT_EQ(lines[3], "  </tgItem>");
    EXPECT_NE(lines[4].find("RNoPart=\"20\""), std::string::npos);
    EXPECT_EQ(lines[4].find("Miete"), std::string::npos);
    EXPECT_NE(lines[4].find(">Gerüst &amp; &lt;Belag&gt;"), std::string::npos);
    // An erection row without an amount has an empty rent and unit price.
    EXPECT_NE(lines[6].find(" Miete=\"\" "), std::string::npos) << lines[6];
    EXPECT_NE(lines[6].find(" UP=\"\" "), std::string::npos) << lines[6];
    EXPECT_EQ(lines[8],
              "   <Zeitaufwand Summe=\"0:00\" laden=\"0:00\" fahren=\"0:00\" Ladungen=\"2\" "
              "Auslastung=\"0.00\" >Transport");
    EXPECT_NE(lines[14].find("Tage=\"3\""), std::string::npos);
    EXPECT_EQ(lines.back(), "</Tekrin>");
    EXPECT_NO_THROW(platform::XmlDocument::Parse(text, "calc"));
    EXPECT_EQ(exchange::PollingCalcPath("/i/Import/Polling.xml"), "/i/Import/PollingCalc.xml");
}
