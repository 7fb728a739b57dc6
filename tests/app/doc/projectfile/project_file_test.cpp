/*
 * Checks project files from both ends: the exact text the writer produces, and the state and
 * errors left after reading. Tests fill a Project, whose Source view feeds the writer and whose
 * Target view lets the reader store straight into it. Round trips compare text with text, so a
 * value lost on reading shows up in the second write. Scaffolds come back parked in the settings,
 * so a full project needs BuildStripesFromSettings between reading and writing. ReadInto returns
 * the tokenizer's errors, while ReadProjectText is called directly where the path, the messages or
 * the raw bytes matter.
 */
#include "app/doc/projectfile/project_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/doc/log_file.h"
#include "app/doc/projectfile/project_text.h"
#include "app/model/scaffold/optimise.h"
#include "platform/base/files.h"
#include "platform/ui/message_box.h"
#include "project_model.h"

namespace {

namespace fs = std::filesystem;
using pftest::Golden;
using pftest::Project;
using pftest::ReadInto;
using pftest::ScopedTimeZone;

constexpr std::int64_t k5July2022 = 1657011787;  // 09:03:07 UTC

// File times are written as local clock readings, so the zone is pinned to UTC to make the
// expected texts hold on every machine. The headless boxes collect messages in a list that tests
// can count and search.
class ProjectFileTest : public ::testing::Test {
protected:
    ScopedTimeZone utc{"UTC0"};
    platform::ScopedHeadlessMessageBoxes boxes;
};

// A failed ASSERT returns from this helper only; the calling test goes on without the settings.
void AddSettings(Project& p, std::unique_ptr<TStripeSettings> s) {
    ASSERT_TRUE(p.settings.Add(s));
}

// The number goes into some values so that two settings objects differ in the file: number 2 gives
// Y_Abs 8698 and a staircase at 2400, number 0 gives 8700 and 0.
std::unique_ptr<TStripeSettings> FullSettings(int number) {
    auto s = std::make_unique<TStripeSettings>(number, 0);
    s->Manufact_No = 1;
    s->System_No = 2;
    s->Wrench_Size = 19;
    s->Y_Abs = 8700 - number;
    s->Wall_Distance = 270;
    s->Staircases.Add(std::make_unique<TStaircase>(TStaircase{1200 * number}));
    auto kind = std::make_unique<TLengthKind>('S');
    kind->Lengths.Add(std::make_unique<TMeasurement>(3072, 1, 0, 1));
    s->LengthKinds.Add(std::move(kind));
    auto lf = std::make_unique<TLF_Kind>('Z', 'H', 'S', 'S', 732, 2000);
    lf->Extensions.Add(std::make_unique<TExtension>('R', 501, 1, 0));
    s->LF_Kinds.Add(std::move(lf));
    // Only settings 0 carry the optimise articles; PresettingsModeChangesNothing expects all 7 of
    // them back after a read.
    if (number == 0) s->SetDefaultOptimiseArticles();
    return s;
}

// A project with every block: two walls, settings 0 to 2, stripe 2 with a
// scaffold, both kinds of section, articles and constructions.
void FillProject(Project& p) {
    // The quotes in the name and the line break in the info can only survive a round trip if the
    // writer escapes or requotes them.
    p.header.Name = "Haus \"Am Hang\"";
    p.header.Info = "two lines\nof info";
    p.header.Author = "Planer";
    p.header.Reference = "R-17";
    p.header.Created = k5July2022;
    p.header.Modified = k5July2022 + 3600;
    p.country = "DE";
    p.weeks = 6;
    p.factor = 1.25f;
    p.modular = true;
    // Both walls go through one read because the reader empties the wall store first; a second
    // call would drop the first wall. The text is expected to hold no project block, so the header
    // set above stays.
    ASSERT_TRUE(ReadInto(p, Golden("wall_straight.txt") + Golden("wall_circle.txt")).empty());
    AddSettings(p, FullSettings(0));
    AddSettings(p, FullSettings(2));
    // Left and right overstand, then left and right locked, in the order BuildStripesFromSettings
    // fills them. Different values on each side reveal a swap.
    p.stripes[2].ends = {-300, 450, true, false};
    auto scaffold = std::make_unique<TScaffold>();
    scaffold->Y_Turn_Abs = 90.0f;
    // The component goes into the last cell of the 1 x 2 x 3 grid, indexes 0, 1 and 2, so a mix-up
    // of the dimensions moves it or misses it.
    scaffold->Resize(1, 2, 3);
    scaffold->GetLevel(0, 1, 2)->Components.Add(
        std::make_unique<TComponent>('H', 'S', 'B', 'H', 411, 1, 116, true));
    p.stripes[2].scaffold = std::move(scaffold);
    // One more than the highest stripe number: stripe 2 needs slots 0 to 2.
    p.stripeSlots = 3;
    p.scaffoldKept = true;
    auto e = std::make_unique<TSection>("First Errection", true);
    e->Begin_Date = e->End_Date = k5July2022;
    p.erections.Add(std::move(e));
    auto d = std::make_unique<TSection>("Last Dismantlement", false);
    d->Section_No = 100;
    // 25 days of 86400 seconds after 5 July is 30 July, at the same time of day in UTC.
    d->Begin_Date = d->End_Date = k5July2022 + 25 * 86400;
    p.dismantlements.Add(std::move(d));
    auto a = std::make_unique<TArticle>(1, "2603.200");
    a->BinGlBuf = {1, 2, 3};
    a->Price = platform::Currency::FromRaw(125000);
    p.articles.Add(std::move(a));
    auto c =
        std::make_unique<TConstruction>(1, 2, 411, 1, 3.072f, 0.732f, 2.0f, 'B', 'S', 'H', 'S', 0);
    TArticlePosition pos;
    pos.Name = "1.BOD";
    pos.Y_Rel = 0.32f;
    c->ArticlePosition.Add(pos);
    p.constructions.InsertAt(0, std::move(c));
}

TEST_F(ProjectFileTest, EmptyProject) {
    Project p;
    p.header.Created = p.header.Modified = k5July2022;
    AddSettings(p, std::make_unique<TStripeSettings>(0, 0));
    // The golden file pins the writer on its own; the second half then proves that the reader
    // loses nothing the writer needs. No stripes are built after reading, as settings 0 never
    // yield one.
    EXPECT_EQ(p.Write(), Golden("empty_project.tkp"));

    Project back;
    EXPECT_TRUE(ReadInto(back, Golden("empty_project.tkp")).empty());
    EXPECT_EQ(back.Write(), Golden("empty_project.tkp"));
}

TEST_F(ProjectFileTest, HeaderLines) {
    Project p;
    p.header.Created = p.header.Modified = k5July2022;
    p.header.Name = "it's \"x\"";
    p.header.Reference = "R";
    p.modular = true;
    p.factor = 0.5f;
    const std::string text = p.Write();
    // The name holds both kinds of quote, so it is put in double quotes with the inner ones
    // escaped. An empty Info still gets its line.
    EXPECT_NE(text.find(" Name = \"it's \\\"x\\\"\";\n Info = \"\";\n Reference = \"R\";\n Author"),
              std::string::npos)
        << text;
    // Unlike Info, an empty client gets no line at all.
    EXPECT_EQ(text.find("Client"), std::string::npos);
    EXPECT_NE(text.find(" Erection_Factor = 0.50;\n"), std::string::npos);
    EXPECT_NE(text.find("; // YMD HMS\n ModularFrameOptimization ON;\n};\n\nStripes("),
              std::string::npos)
        << "no walls: one blank line before the stripes";
    EXPECT_NE(text.find(" [0] // Stripes\n\n} // Stripes\n"), std::string::npos);
}

TEST_F(ProjectFileTest, VariantsWriteTheirBlocks) {
    Project p;
    FillProject(p);
    struct Case {
        ProjectFileKind kind;
        bool scaffoldKept;
        bool emptyCatalogues;
        const char* present;  // block names, in file order
    };
    // The scaffolding block of a project file depends on scaffoldKept, but a viewer file has it
    // either way. Articles and constructions appear only in viewer files, and only when their
    // lists are not empty. A presettings file is just the head comment and the stripes.
    const Case cases[] = {
        {ProjectFileKind::Project, true, false, "VPwSEDG"},
        {ProjectFileKind::Project, false, false, "VPwSED"},
        {ProjectFileKind::Viewer, false, false, "VPwSEDGAC"},
        {ProjectFileKind::Viewer, true, true, "VPwSEDG"},
        {ProjectFileKind::Presettings, true, false, "hS"},
    };
    // Listed in the order the blocks must have in the file. The leading line breaks tie most
    // markers to the start of a line, so that a closing comment such as "} // Stripes" is not
    // taken for a block.
    const std::pair<char, const char*> names[] = {
        {'h', " Global Scaffold Settings "},
        {'V', "Version { 1;01 };"},
        {'P', "\nProject {\n"},
        {'w', "\nwall ("},
        {'S', "\nStripes("},
        {'E', "\nErections("},
        {'D', "\nDismantlements("},
        {'G', "\nScaffolding("},
        {'A', "\nArticles("},
        {'C', "\nConstructions("},
    };
    for (const Case& c : cases) {
        // Must be set before Source(), which copies the flag into the view.
        p.scaffoldKept = c.scaffoldKept;
        TArticleList noArticles;
        TConstructionList noConstructions;
        ProjectFileSource source = p.Source();
        if (c.emptyCatalogues) {
            // The source keeps plain pointers, so the two empty lists have to live until
            // WriteProjectFile returns.
            source.articles = &noArticles;
            source.constructions = &noConstructions;
        }
        std::string text;
        WriteProjectFile(text, source, c.kind);
        std::string found;
        std::size_t last = 0;
        for (const auto& [letter, marker] : names) {
            const std::size_t at = text.find(marker);
            if (at == std::string::npos) continue;
            // The found letters follow the table whatever the file looks like; only this check of
            // rising positions proves the order in the file.
            EXPECT_GE(at, last) << letter;
            last = at;
            found += letter;
        }
        EXPECT_EQ(found, c.present);
    }
}

TEST_F(ProjectFileTest, PresettingsFileHoldsSettingsZeroOnly) {
    Project p;
    FillProject(p);
    const std::string text = p.Write(ProjectFileKind::Presettings);
    // With position 0, rfind can match at the very start only, so this tests the beginning of the
    // text.
    EXPECT_EQ(text.rfind("//-------------- Global Scaffold Settings --------------\n//\n//\n"
                         "//          Manufacturer 1, System 2\n//\n//\nStripes(",
                         0),
              0u)
        << text;
    // The count is 1 although the project holds two settings objects, since it counts what is
    // written.
    EXPECT_NE(text.find(" [1] // Stripes\n { // Stripe (0)\n"), std::string::npos);
    EXPECT_EQ(text.find("Stripe (2)"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 16), " }\n} // Stripes\n");

    // Without settings the head shows zeros and the block is empty.
    Project none;
    EXPECT_EQ(none.Write(ProjectFileKind::Presettings),
              "//-------------- Global Scaffold Settings --------------\n//\n//\n"
              "//          Manufacturer 0, System 0\n//\n//\n" +
                  std::string(kStripesHeader) + " [0] // Stripes\n\n} // Stripes\n");
}

TEST_F(ProjectFileTest, EveryVariantReadsBackExactly) {
    Project p;
    FillProject(p);
    for (const ProjectFileKind kind : {ProjectFileKind::Project, ProjectFileKind::Viewer}) {
        const std::string first = p.Write(kind);
        Project back;
        back.walls.walls.resize(9);  // emptied by the reader
        const auto errors = ReadInto(back, first);
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        // The writer asks the stripes for ends and scaffolds, while the reader leaves them in the
        // settings. Without this step the second write would lack them.
        back.BuildStripesFromSettings();
        EXPECT_EQ(back.header.Info, "two lines\nof info");
        EXPECT_EQ(back.languageName, "\xE2\x82\xAC") << "the currency of the country";
        EXPECT_TRUE(back.modular);
        EXPECT_EQ(back.walls.InOrder().size(), 2u);
        // Checked before the index below, because operator[] on the map would create a missing
        // stripe.
        ASSERT_TRUE(back.stripes.count(2));
        ASSERT_NE(back.stripes[2].scaffold, nullptr);
        EXPECT_EQ(back.Write(kind), first);
    }
}

TEST_F(ProjectFileTest, ReaderWalk) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> errors;
        int walls;
        int settings;
        int articles;
    };
    // The shortest settings element the reader takes: number 0, zeros, and three empty lists.
    const std::string stripes = "Stripes(A) { [1] {0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;;[0];[0];[0];} }";
    const std::string articles = "Articles(A) { [1] {1;\"X\";\"x\";0,;0;0;0;0} }";
    const std::string wall = "wall (1) { normal(0,-1,0); v(0,0,3); v(4,0,3); v(4,0,0); };";
    const Case cases[] = {
        {"empty file", "", {}, 0, 0, 0},
        {"presettings-like", stripes, {}, 0, 1, 0},
        {"every block optional", "Version {1;01}; " + wall + stripes + articles, {}, 1, 1, 1},
        // Out of order: the articles are read, then "Stripes" ends the walk.
        {"articles before stripes", articles + stripes, {"999@1"}, 0, 0, 1},
        {"unknown block", wall + "Gerüst { }", {"999@1"}, 1, 0, 0},
        {"garbage after the last block", stripes + " 17", {"999@1"}, 0, 1, 0},
        // An integer is no erection factor: the block ends with an error at
        // the closing brace, and nothing after it is read.
        {"integer erection factor",
         "Project { Name=\"a\"; Erection_Factor = 1; };\n" + wall + stripes,
         {"10008@1", "999@1"},
         0,
         0,
         0},
        // A damaged wall is kept; no further block is read.
        {"damaged wall", wall + "wall (2) { v(1,2 ; }; wall (3) { };" + stripes, {}, 2, 0, 0},
    };
    for (const Case& c : cases) {
        Project p;
        // Slots left from an earlier project must not be counted; even the empty file has to end
        // with no walls.
        p.walls.walls.resize(4);
        std::unique_ptr<TStripeSettings> presettings;
        const auto errors = ReadInto(p, c.text, false, &presettings);
        // For the damaged wall only the presence of errors is checked, not their codes or number.
        if (std::string(c.name) == "damaged wall") {
            EXPECT_FALSE(errors.empty()) << c.name;
        } else {
            EXPECT_EQ(errors, c.errors) << c.name;
        }
        // In project mode settings go into the project's own list, and nothing is handed back to
        // the caller.
        EXPECT_EQ(presettings, nullptr) << c.name;
        EXPECT_EQ(int(p.walls.InOrder().size()), c.walls) << c.name;
        EXPECT_EQ(p.settings.GetCount(), c.settings) << c.name;
        EXPECT_EQ(p.articles.GetSize(), c.articles) << c.name;
    }
}

TEST_F(ProjectFileTest, ProjectBlockDefaultsAndCountry) {
    Project p;
    p.header.Reference = "old";
    p.weeks = 9;
    p.country = "XX";
    // The header, weeks and country were given other values beforehand, to tell a field that is
    // reset from one that is left alone.
    const auto errors =
        ReadInto(p,
                 "Project { Name = \"n\"; Info = \"i\"; Author = \"a\";"
                 " Project_Country_KZ = \"us\"; Modified = 2021-01-02 03:04:05; };");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(p.header.Reference, "") << "a missing line empties the text";
    EXPECT_EQ(p.header.Client, "");
    EXPECT_EQ(p.weeks, 9) << "a missing number keeps its value";
    // The code is stored as the file spells it, although it matched "US" in the language table.
    EXPECT_EQ(p.country, "us");
    EXPECT_EQ(p.languageName, "$") << "the code is compared without regard to case";
    EXPECT_GT(p.header.Created, k5July2022) << "a missing time is the present";
    EXPECT_EQ(DateTimeText(p.header.Modified), "2021-01- 2 03:04:05");

    Project q;
    EXPECT_TRUE(ReadInto(q, "Project { Project_Country_KZ = \"FR\"; };").empty());
    // FR is not among the three codes of the test's language table, which yields a question mark
    // rather than the old "$".
    EXPECT_EQ(q.languageName, "?");
}

TEST_F(ProjectFileTest, PresettingsModeChangesNothing) {
    Project source;
    FillProject(source);
    // A viewer file has a project block and walls ahead of the stripes, so the reader must get
    // past both without storing them.
    const std::string text = source.Write(ProjectFileKind::Viewer);

    Project p;
    p.header.Name = "mine";
    p.country = "UK";
    AddSettings(p, std::make_unique<TStripeSettings>(4, 0));
    p.walls.walls.resize(2);
    std::unique_ptr<TStripeSettings> first;
    EXPECT_TRUE(ReadInto(p, text, true, &first).empty());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Stripe_No, 0);
    // The settings come back complete, including their last lists, and not just with their number.
    EXPECT_EQ(first->OptimiseArticles.GetSize(), 7);
    EXPECT_EQ(p.header.Name, "mine");
    EXPECT_EQ(p.country, "UK");
    EXPECT_EQ(p.walls.walls.size(), 2u);
    // The project's own settings survive too; those from the file exist only in the returned
    // object.
    EXPECT_NE(p.settings.GetAt(4), nullptr);
    EXPECT_EQ(p.erections.GetSize(), 0);
    EXPECT_EQ(p.articles.GetSize(), 0) << "reading stopped at the first settings";

    // A file without a complete settings element is read to its end; its
    // articles replace the list even in presettings mode.
    const std::string noSettings = "Articles(A) { [1] {1;\"X\";\"x\";0,;0;0;0;0} }";
    EXPECT_TRUE(ReadInto(p, noSettings, true, &first).empty());
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(p.articles.GetSize(), 1);
}

TEST_F(ProjectFileTest, ScaffoldsGoToTheSettingsOfTheirIndex) {
    Project p;
    // Number 2 stands at position 1 of the list, so a match by position would differ from a match
    // by number.
    const std::string settings =
        "Stripes(A) { [2] {0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;;[0];[0];[0];},"
        "{2;2;0;0;0;0;0;0;0;0;0;0;0;0;0;;[0];[0];[0];} }";
    // A bare comma is an empty slot, so the first grid has index 2 and goes to settings 2. The
    // grid at index 3 has no settings to go to, yet it is read without an error.
    const std::string grids =
        "\nScaffolding(A,B(C))) {\n [4] // Stripes\n\n ,\n ,\n { 1;2;3;4; [0] },\n "
        "{ 9;9;9;9; [0] }\n} // Scaffolding\n";
    EXPECT_TRUE(ReadInto(p, settings + grids).empty());
    ASSERT_NE(p.settings.GetAt(2), nullptr);
    ASSERT_NE(p.settings.GetAt(2)->ParkedScaffold, nullptr);
    // The file holds millimetres and the model metres: 1 becomes 0.001.
    EXPECT_FLOAT_EQ(p.settings.GetAt(2)->ParkedScaffold->X_Abs, 0.001f);
    EXPECT_EQ(p.settings.GetAt(0)->ParkedScaffold, nullptr);
}

TEST_F(ProjectFileTest, DamageKeepsWhatWasReadBefore) {
    // A date out of range ends the read with an exception; the walls read
    // before it stay.
    Project p;
    const std::string wall = "wall (1) { normal(0,-1,0); v(0,0,3); v(4,0,3); v(4,0,0); };";
    // The year 1899 is what raises the exception. The stripes have no leading count here, which
    // the reader accepts.
    const std::string text = "Project { Name=\"x\"; };" + wall +
                             "Stripes(A) { {0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;;[0];[0];[0];} }"
                             "Erections(A) { [1] {1;\"e\";05 07 1899;05 07 2022;'A'} }";
    // ReadInto never returns its error list in this case, but the target points into p, so
    // whatever was stored before the throw can still be checked.
    EXPECT_THROW(ReadInto(p, text), ProjectFileError);
    EXPECT_EQ(p.header.Name, "x");
    EXPECT_EQ(p.walls.InOrder().size(), 1u);
    EXPECT_EQ(p.settings.GetCount(), 1);
}

// Walls the document cannot hold are still discarded, but never silently:
// a save would write the project without them.
TEST_F(ProjectFileTest, DroppedWallsAreNamedInALogLineAndAMessage) {
    const fs::path log = fs::current_path() / "dropped-walls.log";
    ASSERT_TRUE(g_Log.Open(log.string(), "a"));
    const auto wall = [](const std::string& number) {
        return "wall (" + number + ") { normal(0,-1,0); v(0,0,3); v(4,0,3); v(4,0,0); };";
    };
    Project p;
    ProjectFileTarget target = p.Target();
    ProjectReadReport report;
    // Number 10001 is above the limit and the second 1 is a duplicate; walls 1 and 7 remain. The
    // dropped numbers are reported in file order.
    ReadProjectText("Project { Name=\"x\"; };" + wall("1") + wall("10001") + wall("1") + wall("7"),
                    "/data/p.tkp", target, false, &report);
    // Closed before the file is read back below, so that the line is on disk.
    g_Log.Close();
    EXPECT_EQ(report.errors, 0) << "the file itself is sound";
    EXPECT_EQ(p.walls.InOrder().size(), 2u);  // walls 1 and 7
    // Two dropped walls share one message box.
    ASSERT_EQ(boxes->Shown().size(), 1u);
    const std::string box = boxes->Shown()[0].text;
    EXPECT_NE(box.find("/data/p.tkp"), std::string::npos) << box;
    EXPECT_NE(box.find("10001, 1 were not read"), std::string::npos) << box;
    const std::string logged = *platform::ReadFile(log);
    EXPECT_NE(logged.find("walls not read (number outside 0 to 10000 or used twice): 10001, 1"),
              std::string::npos)
        << logged;
    // Presettings mode reads walls only to pass them: nothing to report.
    boxes->Clear();
    Project q;
    ProjectFileTarget nothing = q.Target();
    ReadProjectText(wall("10001"), "/data/p.tks", nothing, true);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(ProjectFileTest, HugeCountsAllocateNothing) {
    Project p;
    // Each count claims far more than follows: there is one staircase, one length kind with one
    // length, and no level/field kind. Lists must grow by the elements found, not by the announced
    // count.
    const std::string text =
        "Stripes(A) { [2147483647] {0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;;[2147483647]1500;"
        "[2000000000]{'S';[2000000000]{1;2;3;4}};[2147483647];}}"
        "Articles(A) { [2147483647] {1;\"X\";\"x\";2147483647,00ff;0;0;0;0} }";
    ReadInto(p, text);
    ASSERT_NE(p.settings.GetAt(0), nullptr);
    EXPECT_EQ(p.settings.GetAt(0)->Staircases.GetSize(), 1);
    EXPECT_EQ(p.settings.GetAt(0)->LengthKinds.GetAt(0)->Lengths.GetSize(), 1);
    ASSERT_EQ(p.articles.GetSize(), 1);
    // The buffer announces 2147483647 bytes, but its hex digits 00ff make only two.
    EXPECT_EQ(p.articles.GetAt(0)->BinGlBuf.size(), 2u);
    // Only the count messages: staircases, fewer lengths, fewer length kinds,
    // fewer level/field kinds.
    EXPECT_EQ(boxes->Shown().size(), 4u);
}

TEST_F(ProjectFileTest, FilesInWindowsCodePageAndWithCrLf) {
    Project source;
    FillProject(source);
    source.header.Author = "M\xC3\xBCller";  // UTF-8 inside the program
    const std::string text = source.Write();
    std::string crlf;
    for (const char ch : text) {
        // Only real line ends get the extra character; the line break inside Info is written as an
        // escape and stays as it is.
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    std::string cp1252 = text;
    // The name takes 7 bytes in UTF-8 and 6 in the code page, where the u umlaut is the single
    // byte FC. That byte is not valid UTF-8, so the reader has to convert the text.
    cp1252.replace(cp1252.find("M\xC3\xBCller"), 7, "M\xFCller");
    for (const std::string* bytes : {&crlf, &cp1252}) {
        Project back;
        ProjectFileTarget target = back.Target();
        ReadProjectText(*bytes, "/tmp/x.tkp", target, false);
        EXPECT_TRUE(boxes->Shown().empty());
        back.BuildStripesFromSettings();
        EXPECT_EQ(back.header.Author, "M\xC3\xBCller");
        // Both inputs must come back to the same text, with plain line feeds and UTF-8.
        EXPECT_EQ(back.Write(), text);
    }
}

}  // namespace
