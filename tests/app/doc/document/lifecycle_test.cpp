/*
 * Checks a document from construction through new project, editing, saving and opening to its
 * destruction. Most tests start from the fixture's new project, change it through the document's
 * own operations and open the written file in a second document, so that nothing left in memory
 * can hide a gap in the file. The program around the document is replaced by functions put into
 * g_DocumentServices, which record calls or play the XML importer; the fixture resets them for
 * each test. Later tests open a sample project, whole or damaged, and compare text, flags, path
 * and the reason kept for a failure.
 */
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/doc/calc_defaults.h"
#include "app/doc/messages.h"
#include "document_fixture.h"
#include "platform/base/files.h"

namespace {

namespace fs = std::filesystem;

using Lifecycle = DocumentTest;

// The full text with its modification stamp, as a project file holds it. ProjectText drops the
// stamp for comparisons.
std::string Serialised(CVELMDoc& d) {
    auto ar = platform::Archive::ForStoring();
    d.Serialize(ar);
    return ar.TakeBytes();
}

// Makes the folder on first use; an existing one is no error. Files stay behind after a run, so a
// test writes its file before it opens it.
fs::path Scratch(const std::string& name) {
    const fs::path dir = fs::current_path() / "doc-files";
    fs::create_directories(dir);
    return dir / name;
}

TEST(DocumentConstruction, DefaultsBeforeAnyProject) {
    // Must precede the document: its constructor takes the default wall height from these
    // settings, and this test runs without the fixture that resets them.
    g_GLSettings = GL_Settings{};
    CVELMDoc d;
    EXPECT_EQ(d.Project_Country_KZ, "US");
    EXPECT_EQ(d.m_LanguageName, "$");
    EXPECT_EQ(d.m_nMeasurement, -2);
    EXPECT_EQ(d.m_FacadeSelection[2], -1);
    EXPECT_EQ(d.m_nCurrentStripe, 0);
    EXPECT_TRUE(d.m_bShow3DWalls);
    EXPECT_TRUE(d.m_bEditorSwitchD);
    EXPECT_FALSE(d.m_bShowFacadeWalls);
    // Points 1 and 3 carry the default wall height while point 0 lies on the ground.
    EXPECT_DOUBLE_EQ(d.m_NewWallPoints[1].z, g_GLSettings.m_wall.wallDefHeight);
    EXPECT_DOUBLE_EQ(d.m_NewWallPoints[3].z, g_GLSettings.m_wall.wallDefHeight);
    EXPECT_DOUBLE_EQ(d.m_NewWallPoints[0].z, 0.0);
    EXPECT_EQ(d.GetUndoLevels(), 8);
    // Distinct values that no extent produced, so that any write to them by the failing call would
    // show.
    t_Point min{1, 2, 3}, max{4, 5, 6};
    EXPECT_FALSE(d.GetWallsExtent(min, max));
    EXPECT_EQ(min, (t_Point{1, 2, 3})) << "untouched without walls";
    EXPECT_EQ(max, (t_Point{4, 5, 6}));
}

TEST_F(Lifecycle, NewProjectSetUp) {
    EXPECT_FALSE(doc->IsModified());
    // The new project is itself the first undo state, so a count of one means there is nothing to
    // go back to.
    EXPECT_EQ(doc->GetUndoCount(), 1);
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_EQ(doc->m_Project.Author, GetTranslatedString(166, "Unknown"));
    const TStripeSettings* s0 = doc->GetStripeSettings(0);
    ASSERT_NE(s0, nullptr) << "built-in presettings without a presettings file";
    EXPECT_EQ(s0->Manufact_No, 1);
    EXPECT_EQ(s0->System_No, 2);
    EXPECT_FALSE(doc->m_Lifts.empty());
    EXPECT_FALSE(doc->m_Languages.empty());
    EXPECT_TRUE(boxes->Shown().empty()) << "shipped INI files and no presettings path: no box";

    ASSERT_EQ(doc->m_Erections.GetSize(), 1);
    ASSERT_EQ(doc->m_Dismantlements.GetSize(), 1);
    const TSection* e = doc->m_Erections.GetAt(0);
    const TSection* d = doc->m_Dismantlements.GetAt(0);
    EXPECT_EQ(e->Section_No, 1);
    EXPECT_EQ(d->Section_No, 100);
    EXPECT_TRUE(e->IsErection);
    EXPECT_FALSE(d->IsErection);
    // The erection begins one day on and the dismantlement 25 days on, which leaves 24 days
    // between them. One second of tolerance is allowed.
    EXPECT_NEAR(double(d->Begin_Date - e->Begin_Date), 24 * 86400, 1.0) << "a day and 25 days on";
    EXPECT_EQ(e->Lift_No, 1);
    EXPECT_EQ(d->Lift_dismantlements, 1);
    EXPECT_EQ(e->Assembly_persons, g_CalcDefaults.Assembly_persons);
    EXPECT_TRUE(doc->m_bListsDirty);
}

TEST_F(Lifecycle, ModifiedFlagStampsTheHeaderEitherWay) {
    for (bool flag : {true, false}) {
        // Cleared in each round, so a stamp above 0 can only come from this call and not from the
        // round before.
        doc->m_Project.Modified = 0;
        doc->SetModifiedFlag(flag);
        EXPECT_EQ(doc->IsModified(), flag);
        EXPECT_GT(doc->m_Project.Modified, 0) << flag;
    }
}

TEST_F(Lifecycle, AccessorsAnswerNullOutsideTheArrays) {
    BuildHouse();
    // Wall numbers run from 1 to 4 here: 0 and 5 lie just outside, and the large ones must be
    // refused rather than used as an index.
    for (int n : {-1, 0, 5, 10001, 1 << 30}) {
        EXPECT_EQ(doc->GetWall(n), nullptr) << n;
        EXPECT_EQ(doc->GetStripe(n), nullptr) << n;
    }
    // For the settings 0 is a valid number, that of the project presettings, so the lower limit
    // tested is -1.
    EXPECT_EQ(doc->GetStripeSettings(-1), nullptr);
    EXPECT_EQ(doc->GetStripeSettings(5), nullptr);
    EXPECT_NE(doc->GetRelation(2, 1), nullptr) << "either order";
    t_Point min, max;
    ASSERT_TRUE(doc->GetWallsExtent(min, max));
    EXPECT_NEAR(max.z, 6.0, 1e-9);
}

TEST_F(Lifecycle, StripeSettingsComeAndGo) {
    // Counts how often the presettings dialogs are told to forget a stripe: once for the new wall,
    // and once for each of the two deletes, the second of which finds nothing. That makes 3, so
    // the refused add in between does not count.
    int resets = 0;
    g_DocumentServices.resetPresettingsStripe = [&] { ++resets; };
    c_Wall* w = AddWall(0, 0, 10, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(resets, 1);
    const TStripeSettings* s = doc->GetStripeSettings(1);
    ASSERT_NE(s, nullptr);
    // New wall settings follow the project presettings in slot 0.
    EXPECT_EQ(s->Angle_Mode, doc->GetStripeSettings(0)->Angle_Mode);
    EXPECT_EQ(doc->AddStripeSettings(*w), nullptr) << "slot taken";

    doc->DeleteStripeSettings(1);
    EXPECT_EQ(doc->GetStripeSettings(1), nullptr);
    doc->DeleteStripeSettings(1);  // none left: only the dialogs forget
    EXPECT_EQ(resets, 3);

    w->m_scaffold = 0;
    EXPECT_EQ(doc->AddStripeSettings(*w), nullptr) << "no scaffold flag";
    // Put back to 1, so that the next null can only come from the missing slot 0 and not from the
    // flag.
    w->m_scaffold = 1;
    doc->m_StripeSettings.Delete(0);
    EXPECT_EQ(doc->AddStripeSettings(*w), nullptr) << "no project presettings";
}

TEST_F(Lifecycle, CurrentStripeTellsOpenDialogsAndTheSingleFacadeEditor) {
    bool dialogOpen = false;
    std::vector<int> shown, facade;
    g_DocumentServices.presettingsDialogOpen = [&] { return dialogOpen; };
    // Stands in for the open dialog: it records the stripe number, and mode 0 is what a change of
    // the current stripe passes.
    g_DocumentServices.presettingsCallback = [&](int mode, int n, int&, int&) {
        EXPECT_EQ(mode, 0);
        shown.push_back(n);
    };
    g_DocumentServices.openFacadeEditor = [&](CVELMDoc&, int wall, bool activate, bool closeOnly) {
        EXPECT_TRUE(activate);
        EXPECT_FALSE(closeOnly);
        facade.push_back(wall);
        return false;
    };
    // The pointer is global, so it is cleared to show that a change of stripe without an open
    // dialog leaves it alone.
    g_CurrentDoc = nullptr;
    doc->SetCurrentStripe(2);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(g_CurrentDoc, nullptr);
    dialogOpen = true;
    // The facade editor follows the current stripe when exactly one is open. With two open it
    // would be unclear which one to move, so stripe 4 below reaches neither.
    doc->m_nFacadeEditors = 1;
    doc->SetCurrentStripe(3);
    doc->SetCurrentStripe(3);  // unchanged: nothing
    EXPECT_EQ(shown, std::vector<int>{3});
    EXPECT_EQ(g_CurrentDoc, doc.get());
    EXPECT_EQ(facade, std::vector<int>{3});
    doc->m_nFacadeEditors = 2;
    doc->SetCurrentStripe(4);
    EXPECT_EQ(facade, std::vector<int>{3}) << "two facade editors: neither is retargeted";
    EXPECT_EQ(doc->GetCurrentStripe(), 4);

    // Destroyed here, ahead of TearDown, to look at the global pointer afterwards. The later reset
    // of the empty pointer does nothing.
    doc.reset();
    EXPECT_EQ(g_CurrentDoc, nullptr) << "no pointer to a destroyed document";
}

TEST_F(Lifecycle, DeleteContentsKeepsWhatIsNotTheModel) {
    BuildHouse();
    doc->m_Project.Client = "Client";
    const auto lifts = doc->m_Lifts.size();
    doc->DeleteContents();
    EXPECT_EQ(doc->m_Walls.GetCount(), 0);
    EXPECT_EQ(doc->m_Stripes.GetCount(), 0);
    EXPECT_EQ(doc->m_StripeSettings.GetCount(), 0);
    EXPECT_EQ(doc->m_Erections.GetSize(), 0);
    EXPECT_EQ(doc->m_Dismantlements.GetSize(), 0);
    // Relations are not cleared with the walls and stripes: the four of the house remain, so code
    // after DeleteContents must not expect an empty list.
    EXPECT_EQ(doc->m_Relations.GetSize(), 4);
    EXPECT_EQ(doc->m_Project.Client, "Client");
    EXPECT_EQ(doc->m_Lifts.size(), lifts);
}

TEST_F(Lifecycle, SaveAndOpenRoundTrip) {
    BuildHouse();
    doc->m_Project.Client = "Fernwald";
    std::vector<std::string> exports;
    // Records the path of every export, so the list shows both that it ran and for which file.
    g_DocumentServices.exportForHost = [&](CVELMDoc&, const std::string& p) {
        exports.push_back(p);
    };
    const fs::path file = Scratch("house.tkp");
    // A successful save clears the modified flag and then has exported exactly once, under the
    // path of the file.
    ASSERT_TRUE(doc->OnSaveDocument(file.string()));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(exports, std::vector<std::string>{file.string()});

    // A snapshot into memory has no file name: no export.
    Serialised(*doc);
    EXPECT_EQ(exports.size(), 1u);

    // A save that fails exports nothing.
    EXPECT_FALSE(doc->OnSaveDocument((Scratch("missing-dir") / "x" / "y.tkp").string()));
    EXPECT_EQ(exports.size(), 1u);

    CVELMDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(file.string()));
    EXPECT_FALSE(opened.IsModified());
    // The opened project is the first undo state, so opening itself cannot be undone.
    EXPECT_EQ(opened.GetUndoCount(), 1);
    EXPECT_EQ(opened.m_Project.Client, "Fernwald");
    EXPECT_EQ(opened.m_Walls.GetCount(), 4);
    EXPECT_EQ(opened.m_Stripes.GetCount(), 4);
    EXPECT_EQ(opened.m_Relations.GetSize(), 4);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(opened.GetStripe(n)->RightOverstand, doc->GetStripe(n)->RightOverstand) << n;
        // The walls must point to the document that read them, not to the one that wrote them.
        EXPECT_EQ(opened.GetWall(n)->m_doc, &opened);
    }
    // Compared without the stamp, which opening and saving renew.
    EXPECT_EQ(ProjectText(opened), ProjectText(*doc));
}

TEST_F(Lifecycle, OldFileGainsSettingsPerScaffoldWall) {
    BuildHouse();
    // Removes the settings of all four walls but not slot 0, which gives a file that holds
    // presettings and no wall settings.
    for (int n = 1; n <= 4; ++n) doc->DeleteStripeSettings(n);
    // Wall 3 has no scaffold, so opening must pass it over: settings arise for walls 1, 2 and 4,
    // and three stripes come out.
    doc->GetWall(3)->m_scaffold = 0;
    const fs::path file = Scratch("old.tkp");
    ASSERT_TRUE(doc->OnSaveDocument(file.string()));

    CVELMDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(file.string()));
    EXPECT_FALSE(opened.IsModified()) << "the open clears the flag at its end";
    EXPECT_NE(opened.GetStripeSettings(1), nullptr);
    EXPECT_NE(opened.GetStripeSettings(2), nullptr);
    EXPECT_EQ(opened.GetStripeSettings(3), nullptr);
    EXPECT_NE(opened.GetStripeSettings(4), nullptr);
    EXPECT_EQ(opened.m_Stripes.GetCount(), 3);
}

TEST_F(Lifecycle, EmptyFileOpensAsANewProject) {
    const fs::path file = Scratch("empty.tkp");
    // Opening the stream for writing creates the file, and closing it at once leaves it at zero
    // bytes.
    std::ofstream(file).close();
    CVELMDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(file.string()));
    // Zero bytes are taken as a project not yet begun, so the set-up of a new project runs:
    // presettings, one erection, no modified flag.
    EXPECT_NE(opened.GetStripeSettings(0), nullptr);
    EXPECT_FALSE(opened.IsModified());
    EXPECT_EQ(opened.m_Erections.GetSize(), 1);
}

TEST_F(Lifecycle, XmlProjectsByTheirLastFourCharacters) {
    BuildHouse();
    const std::string text = Serialised(*doc);
    std::vector<std::string> imported;
    // Reports success but adds no walls, so the wall count below tells which way a file was read.
    g_DocumentServices.importXml = [&](CVELMDoc&, const std::string& path) {
        imported.push_back(path);
        return true;
    };
    struct Case {
        const char* name;
        bool xml;
    };
    // The same project text goes under three names. Upper or lower case makes no difference, and
    // an .xml further inside does not count: "c.xml.tkp" goes to the normal reader and yields the
    // four walls.
    for (const Case& c : {Case{"Haus.XML", true}, Case{"b.xml", true}, Case{"c.xml.tkp", false}}) {
        imported.clear();
        const fs::path file = Scratch(c.name);
        platform::WriteFileAtomic(file, text);
        CVELMDoc opened;
        ASSERT_TRUE(opened.OnOpenDocument(file.string())) << c.name;
        EXPECT_EQ(imported.size(), c.xml ? 1u : 0u) << c.name;
        EXPECT_EQ(opened.m_Walls.GetCount(), c.xml ? 0 : 4) << c.name;
    }
    EXPECT_EQ(imported.size(), 0u);
}

TEST_F(Lifecycle, XmlImportDecidesModularOptimisation) {
    // The importer stands in with two walls whose settings name a system.
    int system = 2;
    g_DocumentServices.programFolder = Scratch("program").parent_path() / "program";
    // Captures system by reference, so the loop below changes what the next import brings without
    // setting the service again.
    g_DocumentServices.importXml = [&](CVELMDoc& d, const std::string&) {
        for (int n = 1; n <= 2; ++n) {
            auto w = std::make_unique<c_FlatWall>(n, &d);
            // Two walls end to end in one line, from x = 0 to 10 and from 10 to 20, each 6 m high.
            const double x = n == 1 ? 0.0 : 10.0;
            for (const t_Point& p : {t_Point{x, 0, 6}, t_Point{x + 10, 0, 6}, t_Point{x + 10, 0, 0},
                                     t_Point{x, 0, 0}}) {
                w->AppendPoint(p, 1, -1);
            }
            // The normal needs the points appended above, and the placement needs the normal, so
            // the three steps cannot change places.
            w->NormalFromFirstPoints(false);
            w->CalcPlacementFromNormal();
            w->m_scaffold = 0;  // the import clears the flag of stripes it brings
            // Kept before w is handed to the list, since the stripe further down still needs the
            // wall.
            c_Wall* wall = w.get();
            d.m_Walls.Add(w);
            auto s = std::make_unique<TStripeSettings>(n, 0);
            s->CopySystemSettings(*d.GetStripeSettings(0));
            // Set after the copy, which would otherwise overwrite it with the system of the
            // project presettings.
            s->System_No = system;
            d.m_StripeSettings.Add(s);
            // Takes its settings from the document, so they must have been added under number n
            // before.
            auto stripe = std::make_unique<TStripe>(wall, *d.GetStripeSettings(n));
            d.m_ImportedStripes.Add(stripe);
        }
        return true;
    };
    // The imported system decides: number 2 leaves the optimisation off and number 1 turns it on.
    // The order also shows that the value is not stuck at its first result.
    for (int sys : {2, 1}) {
        system = sys;
        const fs::path file = Scratch("modular.xml");
        // The importer above does not read the file, so its content is of no account.
        platform::WriteFileAtomic(file, "<project/>");
        CVELMDoc opened;
        ASSERT_TRUE(opened.OnOpenDocument(file.string()));
        EXPECT_EQ(opened.ModularFrameOptimization, sys == 1) << "system " << sys;
        // The importer sets no name, so the project takes that of the file without its extension.
        EXPECT_EQ(opened.m_Project.Name, "modular");
        // The importer left the flag at 0, so the 1 comes from the open itself.
        EXPECT_EQ(opened.GetWall(1)->m_scaffold, 1) << "imported stripes carry a scaffold";
        EXPECT_EQ(opened.m_Stripes.GetCount(), 2);
    }
}

}  // namespace

namespace {

// The tests below rely on the exact bytes of this sample: they cut it at fixed lengths, replace
// given lines and expect errors on given line numbers. Whoever edits the sample must adjust those
// as well.
std::string SampleText() {
    return *platform::ReadFile(std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp");
}

std::string WithoutModified(const std::string& text) {
    // Matches up to the next semicolon, so the field goes whatever date it holds. Compiled once
    // and kept, as a regex is costly to build.
    static const std::regex modified(" Modified = [^;]*;");
    return std::regex_replace(text, modified, "");
}

// Opening and saving without an edit keeps the file: the stripe-end
// markers of every stripe ({-2147483648;-2147483648;0;0} and the like)
// among it.  Only a rigging run moves unlocked ends, to where the kernel
// puts them.
TEST_F(Lifecycle, SampleOpensAndSavesUnchanged) {
    const fs::path file = Scratch("sample.tkp");
    platform::WriteFileAtomic(file, SampleText());
    CVELMDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(file.string()));
    // The reason is static and shared by all documents, so a good open has to leave it empty.
    EXPECT_TRUE(CVELMDoc::LastOpenFailure().empty());
    ASSERT_TRUE(opened.OnSaveDocument(file.string()));
    EXPECT_EQ(WithoutModified(*platform::ReadFile(file)), WithoutModified(SampleText()));
}

// A project file with read errors opens with what was read before the
// reading stopped: the reader's boxes show the errors (the first two, each
// once), the reason names the file and the first error, and the document
// is modified and keeps no path, so that a save asks for a name; the file
// is left as it was.
TEST_F(Lifecycle, FilesWithReadErrorsOpenWithWhatWasReadBeforeThem) {
    const std::string sample = SampleText();
    // Changes the first occurrence in a fresh copy of the sample, so the cases do not affect each
    // other. The check reports the searched text if the sample no longer has it.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = sample;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        std::string name;
        std::string text;
        std::string reason;  // part of the reason kept for the caller
        int walls;           // walls read before the error
    };
    // The wall counts show where the reading stopped: the cut after 700 characters falls behind
    // the first wall, the one after 2900 behind the fourth, and the damaged number of wall 2
    // leaves wall 1. Errors in the project block come before any wall and leave 0.
    const Case cases[] = {
        {"cut100", sample.substr(0, 100), "Error 10008 on line 4: Expecting '}'", 0},
        {"cut700", sample.substr(0, 700), "on line 24", 1},
        {"cut2900", sample.substr(0, 2900), "on line 83", 4},
        {"negative_wall", replaced("wall (2)", "wall (-2)"), "Expecting integer constant", 1},
        {"negative_version", replaced("Version { 1;01 }", "Version { -1;01 }"),
         "Expecting integer constant", 0},
        {"unterminated", replaced("Name=\"Ost\";", "Name=\"Ost;"), "string exceeds lines", 2},
        {"nan", replaced("Thickness=0.365;", "Thickness=NaN;"), "Expecting real constant", 1},
        // An integer where a real belongs: the project block ends there.
        {"integer_factor", replaced("Erection_Factor = 60.00;", "Erection_Factor = 60;"),
         "Error 10008 on line 9: Expecting '}'", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->Clear();
        const fs::path file = Scratch(c.name + ".tkp");
        platform::WriteFileAtomic(file, c.text);
        CVELMDoc opened;
        ASSERT_TRUE(opened.OnOpenDocument(file.string()));
        // What the framework's open does next.
        opened.SetPathName(file.string());
        EXPECT_TRUE(opened.ReadWithErrors());
        EXPECT_TRUE(opened.IsModified());
        // Holds although SetPathName has just been given the path. The title still shows the file
        // name, so the planner can tell what was opened.
        EXPECT_TRUE(opened.GetPathName().empty());
        EXPECT_EQ(opened.GetTitle(), c.name + ".tkp");
        const std::string& why = CVELMDoc::LastOpenFailure();
        EXPECT_NE(why.find(file.string()), std::string::npos) << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(opened.m_Walls.GetCount(), c.walls);
        // The project presettings are there as after every open.
        EXPECT_NE(opened.GetStripeSettings(0), nullptr);
        // The reader's boxes: one or two, none twice, each naming the file.
        const auto& shown = boxes->Shown();
        EXPECT_GE(shown.size(), 1u);
        EXPECT_LE(shown.size(), 2u);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_NE(shown[i].text.find(file.string()), std::string::npos) << shown[i].text;
            // Compares each box with those before it, so a repeated message is found at any
            // position.
            for (std::size_t j = 0; j < i; ++j) EXPECT_NE(shown[i].text, shown[j].text);
        }
        EXPECT_EQ(*platform::ReadFile(file), c.text) << "the file is left as it was";
    }
    // The integer factor: the project block up to it is the document's.
    const fs::path file = Scratch("integer_factor.tkp");
    // Opens the file that the last case of the loop has written, so that case must keep its name.
    CVELMDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(file.string()));
    // These fields stand in the project block ahead of the factor and were read before the error,
    // so they stay.
    EXPECT_EQ(opened.m_Project.Name, "Einfamilienhaus");
    EXPECT_EQ(opened.m_Project.Client, "Familie Berger");
    EXPECT_EQ(opened.Project_Country_KZ, "DE");
    EXPECT_EQ(opened.BasicAvailabilityWeeks, 4);
    // A sound file after it opens clean.
    const fs::path sound = Scratch("sound.tkp");
    platform::WriteFileAtomic(sound, sample);
    // A fresh document after the failed reads: neither the error state nor the reason may carry
    // over to it.
    CVELMDoc again;
    ASSERT_TRUE(again.OnOpenDocument(sound.string()));
    again.SetPathName(sound.string());
    EXPECT_FALSE(again.ReadWithErrors());
    EXPECT_FALSE(again.IsModified());
    // SetPathName stores the path with uniform separators, so the expected path gets the same
    // treatment.
    EXPECT_EQ(again.GetPathName(), platform::NormalizeSeparators(sound.string()));
    EXPECT_TRUE(CVELMDoc::LastOpenFailure().empty());
}

// A damaged date and a folder still fail the open: the reason names the
// file, and in an unattended run it reaches standard error even without
// the log.
TEST_F(Lifecycle, DamagedDatesAndFoldersFailTheOpenAndSayWhy) {
    std::string text = SampleText();
    const std::string from = "Created = 2024-03-15";
    // Turns the month into 13, which has the form of a date but is none. Unlike the read errors
    // above, this ends the open with nothing kept.
    text.replace(text.find(from), from.size(), "Created = 2024-13-15");
    // Applies to the whole process, so it is switched back at the end of the test, or later tests
    // would run unattended too.
    platform::MessageBoxService::SetUnattended(true);
    const fs::path file = Scratch("bad_date.tkp");
    platform::WriteFileAtomic(file, text);
    // Capturing must start before the open, and fetching the text ends it. The folder below
    // therefore needs a capture of its own.
    testing::internal::CaptureStderr();
    CVELMDoc opened;
    EXPECT_FALSE(opened.OnOpenDocument(file.string()));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string& why = CVELMDoc::LastOpenFailure();
    EXPECT_NE(why.find(file.string()), std::string::npos) << why;
    EXPECT_NE(why.find("date"), std::string::npos) << why;
    EXPECT_NE(err.find(why), std::string::npos) << err;
    EXPECT_EQ(opened.m_Walls.GetCount(), 0) << "nothing partial stays open";
    EXPECT_EQ(*platform::ReadFile(file), text) << "the file is left as it was";
    // A folder is no file: it does not open as an empty project.
    const fs::path folder = Scratch("folder.tkp");
    // Carries the extension of a project, so the name alone does not give it away and the open has
    // to look at what it is.
    fs::create_directories(folder);
    testing::internal::CaptureStderr();
    CVELMDoc notOpened;
    EXPECT_FALSE(notOpened.OnOpenDocument(folder.string()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("it is a folder"), std::string::npos);
    EXPECT_NE(CVELMDoc::LastOpenFailure().find(folder.string()), std::string::npos);
    platform::MessageBoxService::SetUnattended(false);
}

}  // namespace
