/*
 * Follows the presettings, stored as stripe settings number 0, from the built-in values through a
 * .tks file and into a project's settings array. ReadPresettingsFile returns null when a file
 * yields no usable settings; LoadPresettingsFile then falls back on the built-in values, and the
 * stripe number decides which entries it updates. Failures are reported in message boxes, which
 * the tests record and count. Comparing whole texts holds reader and writer to the same form, for
 * the standard file as well as for the sample projects.
 */
#include "app/doc/projectfile/presettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/base/files.h"
#include "platform/ui/message_box.h"
#include "project_model.h"

namespace {

namespace fs = std::filesystem;
using pftest::Project;
using pftest::ReadInto;
using pftest::ReadSourceFile;
using pftest::SourcePath;

// Writes s as a presettings file would hold it, whatever stripe number s has: the copy is created
// with number 0. A copy is needed because the array takes ownership of what is added.
std::string PresettingsText(const TStripeSettings& s) {
    c_StripeSettingsArray array;
    std::unique_ptr<TStripeSettings> copy = std::make_unique<TStripeSettings>(0, 0);
    copy->CopySystemSettings(s);
    copy->Wall_No = s.Wall_No;
    copy->Layer_No = s.Layer_No;
    // Emptied first, so that articles the new object may start with do not mix with those of s.
    copy->OptimiseArticles.Clear();
    s.CopyOptimiseArticlesTo(copy->OptimiseArticles);
    // Add takes the object over, so copy must not be used after this line.
    array.Add(copy);
    ProjectFileSource source;
    source.stripeSettings = &array;
    std::string out;
    WriteProjectFile(out, source, ProjectFileKind::Presettings);
    return out;
}

TEST(BuiltInPresettings, ValuesAndKinds) {
    const auto s = MakeBuiltInPresettings(10.0f);
    EXPECT_EQ(s->Stripe_No, 0);
    EXPECT_EQ(s->Layer_No, -1);
    EXPECT_EQ(s->Manufact_No, 1);
    EXPECT_EQ(s->System_No, 2);
    EXPECT_EQ(s->Wrench_Size, 19);
    EXPECT_EQ(s->Y_Abs, 8700) << "10 m default wall height less 1300 mm";
    EXPECT_EQ(s->Circle_Mode, 2250);
    ASSERT_EQ(s->LengthKinds.GetSize(), 3);
    // Lookups here go by position: the third kind is 'R', and below, the second length of the
    // first kind is 2572.
    EXPECT_EQ(s->LengthKinds.GetAt(2)->LengthKind, 'R');
    ASSERT_EQ(s->LengthKinds.GetAt(2)->Lengths.GetSize(), 6);
    const TMeasurement& m = *s->LengthKinds.GetAt(0)->Lengths.GetAt(1);
    EXPECT_EQ(m.Measurement, 2572);
    EXPECT_EQ(m.Anchor_Grid, 2);
    EXPECT_EQ(m.Priority, 2);
    EXPECT_EQ(m.Service_No, 0);
    ASSERT_NE(s->FindLFKind('Z', 'H'), nullptr);
    const TExtension* u = s->FindLFKind('G', 'H')->FindExtension('U');
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Service_No, 141);
    EXPECT_EQ(u->Ext_Typ, 6);
    EXPECT_EQ(s->FindLFKind('A', 'H')->FindExtension('R')->Ext_Typ, 516);
    // A missing extension gives null, so callers have to check before reading its fields.
    EXPECT_EQ(s->FindLFKind('A', 'H')->FindExtension('U'), nullptr);
    // A height that is not a number gives 0 instead of an undefined conversion to an integer.
    EXPECT_EQ(MakeBuiltInPresettings(std::nanf(""))->Y_Abs, 0);
}

// The shipped standard file is the built-in presettings, written as the
// program writes a presettings file.
TEST(BuiltInPresettings, StandardFileIsTheBuiltInPresettings) {
    const std::string standard = ReadSourceFile("data/install/standard.tks");
    // This comparison covers the writer alone. The one below sends the file through the reader and
    // the writer, so a value lost by either would show.
    EXPECT_EQ(PresettingsText(*MakeBuiltInPresettings(10.0f)), standard);
    platform::ScopedHeadlessMessageBoxes boxes;
    const auto read = ReadPresettingsFile(SourcePath("data/install/standard.tks"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(PresettingsText(*read), standard);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST(PresettingsNames, DefaultFileNames) {
    const fs::path folder = "/opt/tekrin";
    EXPECT_EQ(SystemPresettingsPath(folder, 1, 2), fs::path("/opt/tekrin/Sys0102.tks"));
    // Both numbers are written as two hexadecimal digits: 10 becomes 0a and 255 becomes ff.
    EXPECT_EQ(SystemPresettingsPath(folder, 10, 255), fs::path("/opt/tekrin/Sys0aff.tks"));
    const auto s = MakeBuiltInPresettings(10.0f);
    EXPECT_EQ(PresettingsExportPath(folder, s.get()), fs::path("/opt/tekrin/m1-s02.tks"));
    // Without settings both numbers count as 0, so there is still a usable file name.
    EXPECT_EQ(PresettingsExportPath(folder, nullptr), fs::path("/opt/tekrin/m0-s00.tks"));
    EXPECT_EQ(ViewerExportPath(folder, "Haus am Hang.tkp"),
              fs::path("/opt/tekrin/Haus am Hang.slv"));
    // The folder is cut off at backslashes on every platform, and only the last extension is
    // replaced, so "Haus.v2" keeps its dot.
    EXPECT_EQ(ViewerExportPath(folder, "C:\\Projekte\\Haus.v2.tkp"),
              fs::path("/opt/tekrin/Haus.v2.slv"));
}

class LoadPresettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder, which keeps tests that run at the same time out
        // of each other's files.
        dir =
            fs::temp_directory_path() /
            ("pf-presettings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A presettings file of manufacturer 3, system 4 with wall distance 500.
    fs::path OtherSystemFile() {
        auto s = MakeBuiltInPresettings(10.0f);
        // These values differ from the built-in ones, so each test can tell what came from the
        // file: manufacturer 3 instead of 1, for example.
        s->Manufact_No = 3;
        s->System_No = 4;
        s->Wall_Distance = 500;
        s->Ladder_Access_Distance = 9000;
        s->LengthKinds.GetAt(0)->Lengths.GetAt(0)->Measurement = 2000;
        const fs::path path = dir / "m3-s04.tks";
        // Not an ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(SaveProjectText(path, PresettingsText(*s)));
        return path;
    }

    void AddStripeSettings(c_StripeSettingsArray& array, int number) {
        auto s = std::make_unique<TStripeSettings>(number, 0);
        s->CopySystemSettings(*MakeBuiltInPresettings(10.0f));
        // Gives each stripe a recognisable distance: 222 for stripe 2 and 333 for stripe 3. An
        // import that overwrites it is then easy to see.
        s->Wall_Distance = 111 * number;
        ASSERT_TRUE(array.Add(s));
    }

    fs::path dir;
    platform::ScopedHeadlessMessageBoxes boxes;
};

TEST_F(LoadPresettingsTest, NewProjectTakesTheFileAsSettingsZero) {
    c_StripeSettingsArray settings;
    const fs::path path = OtherSystemFile();
    // The array is empty, so the loader creates entry 0 itself. The returned pointer refers to
    // that entry, which the array owns.
    TStripeSettings* s = LoadPresettingsFile(settings, &path, 0, 10.0f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(settings.GetAt(0), s);
    EXPECT_EQ(s->Manufact_No, 3);
    EXPECT_EQ(s->Wall_Distance, 500);
    EXPECT_EQ(s->OptimiseArticles.GetSize(), 7) << "the default modular posts";
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(LoadPresettingsTest, MissingFileGivesTheBuiltInAfterOneMessage) {
    c_StripeSettingsArray settings;
    const fs::path path = dir / "missing.tks";
    TStripeSettings* s = LoadPresettingsFile(settings, &path, 0, 6.0f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Manufact_No, 1);
    // The height passed in reaches the fallback: 6 m less 1300 mm.
    EXPECT_EQ(s->Y_Abs, 4700);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find(path.string()), std::string::npos);

    // Without a path: no file, no message.
    c_StripeSettingsArray other;
    ASSERT_NE(LoadPresettingsFile(other, nullptr, 0, 10.0f), nullptr);
    EXPECT_EQ(boxes->Shown().size(), 1u);
}

TEST_F(LoadPresettingsTest, FilesWithoutSettingsOrDamagedCountAsUnreadable) {
    struct Case {
        const char* name;
        const char* text;
    };
    // The first text is a well-formed wall but holds no settings, the second has a date that is
    // not accepted, and the third breaks off in the middle of a record.
    const Case cases[] = {
        {"walls-only.tks", "wall (1) { normal(0,-1,0); v(0,0,3); v(4,0,3); v(4,0,0); };"},
        {"bad-date.tks", "Project { Created = 1800-01-01 00:00:00; };"},
        {"broken.tks", "Stripes(A) { {0;0;x"},
    };
    for (const Case& c : cases) {
        const fs::path path = dir / c.name;
        ASSERT_TRUE(SaveProjectText(path, c.text));
        EXPECT_EQ(ReadPresettingsFile(path), nullptr) << c.name;
    }
}

TEST_F(LoadPresettingsTest, ImportForOneStripeKeepsItsDistances) {
    c_StripeSettingsArray settings;
    AddStripeSettings(settings, 0);
    AddStripeSettings(settings, 2);
    AddStripeSettings(settings, 3);
    const fs::path path = OtherSystemFile();
    TStripeSettings* s = LoadPresettingsFile(settings, &path, 2, 10.0f);
    ASSERT_EQ(s, settings.GetAt(2));
    EXPECT_EQ(s->Manufact_No, 3);
    // This value comes from the file despite its name; Wall_Distance below keeps the stripe's own
    // 2 * 111.
    EXPECT_EQ(s->Ladder_Access_Distance, 9000);
    EXPECT_EQ(s->LengthKinds.GetAt(0)->Lengths.GetAt(0)->Measurement, 2000);
    EXPECT_EQ(s->Wall_Distance, 222) << "distances stay";
    // The other entries, settings zero included, must not change when one stripe is named.
    EXPECT_EQ(settings.GetAt(0)->Manufact_No, 1);
    EXPECT_EQ(settings.GetAt(3)->Manufact_No, 1);
    // A stripe without settings inside the array: nothing to update.
    EXPECT_EQ(LoadPresettingsFile(settings, &path, 1, 10.0f), nullptr);
}

TEST_F(LoadPresettingsTest, ImportForTheProjectReachesEveryStripe) {
    c_StripeSettingsArray settings;
    AddStripeSettings(settings, 0);
    AddStripeSettings(settings, 2);
    const fs::path path = OtherSystemFile();
    // 0, a negative number and a number beyond the array, whose last entry is 2, all mean the
    // whole project. The result is then entry 0.
    for (const int stripe : {0, -1, 7}) {
        TStripeSettings* s = LoadPresettingsFile(settings, &path, stripe, 10.0f);
        ASSERT_EQ(s, settings.GetAt(0)) << stripe;
        EXPECT_EQ(s->Wall_Distance, 500) << "the whole system settings";
        EXPECT_EQ(settings.GetAt(2)->Manufact_No, 3) << "the scaffold part";
        // A stripe's own wall distance survives even an import for the whole project; entry 0 is
        // the one that takes over 500.
        EXPECT_EQ(settings.GetAt(2)->Wall_Distance, 222);
    }
}

TEST_F(LoadPresettingsTest, ProjectFileAsPresettingsGivesItsSettingsZero) {
    c_StripeSettingsArray settings;
    AddStripeSettings(settings, 0);
    // A complete project file is accepted too: its settings zero is taken, and its other contents
    // add nothing here.
    const fs::path path = SourcePath("data/samples/l_building.tkp");
    TStripeSettings* s = LoadPresettingsFile(settings, &path, 0, 10.0f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Y_Abs, 8700);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(LoadPresettingsTest, SaveFailureIsReported) {
    EXPECT_FALSE(SaveProjectText(dir / "no-such-folder" / "x.tks", "text"));
    ASSERT_EQ(boxes->Shown().size(), 1u);
    // Saving does not create a missing folder; it fails and reports once.
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
}

TEST_F(LoadPresettingsTest, ExportsWriteTheirVariant) {
    Project p;
    // ReadInto returns its errors as a list, so an empty one means success.
    ASSERT_TRUE(ReadInto(p, ReadSourceFile("data/samples/house.tkp")).empty());
    // Reading fills the settings; the stripes are made from them in this separate step, which
    // comes before writing.
    p.BuildStripesFromSettings();
    const fs::path tks = PresettingsExportPath(dir, p.settings.GetAt(0));
    ASSERT_TRUE(ExportProjectFile(tks, p.Source(), ProjectFileKind::Presettings));
    EXPECT_EQ(tks.filename(), "m1-s02.tks");
    // The exported file must equal the text written in memory, so the export adds or changes
    // nothing on the way to disk.
    EXPECT_EQ(*platform::ReadFile(tks), p.Write(ProjectFileKind::Presettings));
    const auto settings0 = ReadPresettingsFile(tks);
    ASSERT_NE(settings0, nullptr);
    EXPECT_EQ(settings0->Y_Abs, 8700);

    const fs::path slv = ViewerExportPath(dir, "house.tkp");
    ASSERT_TRUE(ExportProjectFile(slv, p.Source(), ProjectFileKind::Viewer));
    const std::string viewer = *platform::ReadFile(slv);
    // The line break in front makes sure that the section starts a line and is not found inside
    // another word.
    EXPECT_NE(viewer.find("\nScaffolding("), std::string::npos) << "always in the viewer export";
    EXPECT_TRUE(boxes->Shown().empty());

    EXPECT_FALSE(ExportProjectFile(dir / "missing" / "x.slv", p.Source(), ProjectFileKind::Viewer));
    EXPECT_EQ(boxes->Shown().size(), 1u);
}

// The bundled samples read without an error and are written back byte for
// byte.
TEST(SampleProjects, ReadWithoutErrorsAndWriteBackExactly) {
    platform::ScopedHeadlessMessageBoxes boxes;
    struct Sample {
        const char* file;
        int walls;
        int circularWalls;
        int openings;
    };
    for (const Sample& sample : {Sample{"data/samples/house.tkp", 4, 0, 1},
                                 Sample{"data/samples/l_building.tkp", 6, 1, 0}}) {
        const std::string text = ReadSourceFile(sample.file);
        Project p;
        const auto errors = ReadInto(p, text);
        EXPECT_TRUE(errors.empty()) << sample.file << ::testing::PrintToString(errors);
        EXPECT_TRUE(boxes->Shown().empty()) << sample.file;
        const auto walls = p.walls.InOrder();
        EXPECT_EQ(int(walls.size()), sample.walls) << sample.file;
        int circular = 0;
        int openings = 0;
        for (const c_Wall* w : walls) {
            circular += w->m_kind == c_Wall::kCircularKind ? 1 : 0;
            // One contour is the wall itself; those beyond it are openings.
            openings += int(w->ContourCount()) - 1;
        }
        EXPECT_EQ(circular, sample.circularWalls) << sample.file;
        EXPECT_EQ(openings, sample.openings) << sample.file;
        // One entry for each wall, plus settings zero.
        EXPECT_EQ(p.settings.GetCount(), sample.walls + 1) << sample.file;
        EXPECT_EQ(p.erections.GetSize(), 1);
        p.BuildStripesFromSettings();
        EXPECT_EQ(p.Write(), text) << sample.file;
    }
}

}  // namespace
