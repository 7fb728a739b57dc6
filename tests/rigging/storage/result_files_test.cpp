// The result files: install path and project name from the registry and
// the exchange folder, the files of a run outside a bracket, and the end of
// a bracket.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/registry/registry.h"
#include "rigging/storage/result_files.h"
#include "tests/rigging/storage/storage_fixture.h"

namespace {

namespace fs = std::filesystem;
using bravik::StorageError;
using bravik::TFieldRecStorage;
using platform::Registry;
using storagetest::Field;
using storagetest::ReadText;

// The first test counts on the fixture starting with no InstallPath2020 value in the registry.
class StorageResultFiles : public storagetest::InstallTest {};

TEST_F(StorageResultFiles, InstallPathFromTheRegistry) {
    // This has to run before the first WriteString. A missing value and an empty one are refused
    // alike, so neither can end up as a relative base path.
    EXPECT_THROW(bravik::GetPollingBasePath(), StorageError);  // missing
    Registry::WriteString(bravik::kSettingsKey, "InstallPath2020", "");
    EXPECT_THROW(bravik::GetPollingBasePath(), StorageError);  // empty
    Registry::WriteString(bravik::kSettingsKey, "InstallPath2020", "C:\\corvane\\install\\");
    // fs::path compares element by element, so the trailing slash counts: the same path without it
    // would not be equal.
    EXPECT_EQ(bravik::GetPollingBasePath(), fs::path("C:/corvane/install/"));

    // These two settings are optional. Absent values read as empty strings, where the install path
    // throws.
    EXPECT_EQ(bravik::GetLocalTitle(), "");
    EXPECT_EQ(bravik::GetIsSchutzServiceNo(), "");
    Registry::WriteString("\\SOFTWARE\\Fernwald\\corvane\\Settings", "Language", "de-DE");
    Registry::WriteString(bravik::kSettingsKey, "IsSchutz", "17, 23");
    const bravik::BracketSettings settings = bravik::ReadBracketSettings();
    EXPECT_EQ(settings.LocalTitle, "de-DE");
    EXPECT_EQ(settings.IsSchutz, "17, 23");
}

TEST_F(StorageResultFiles, ProjectFileNameFromThePolledName) {
    struct Case {
        std::string content;
        std::string name;  // empty: refused
    };
    // Only the first line counts, blanks around it are dropped, and just the last extension goes:
    // "Haus.12.xml" gives "Haus.12" plus "_FRS.csv". A byte order mark is skipped, and the lone
    // byte E4, which is not valid UTF-8, comes out as C3 A4. An empty first line is refused even
    // when a name follows on the second, as are names with a path separator and one of 304
    // characters.
    const std::vector<Case> cases = {
        {"Haus12.xml\r\nsecond line\r\n", "Haus12_FRS.csv"},
        {"  Haus12.xml \t\n", "Haus12_FRS.csv"},
        {"Haus12", "Haus12_FRS.csv"},
        {"Haus.12.xml", "Haus.12_FRS.csv"},
        {"\xEF\xBB\xBFHaus\xC3\xA4.xml", "Haus\xC3\xA4_FRS.csv"},
        {"Haus\xE4.xml", "Haus\xC3\xA4_FRS.csv"},  // Windows-1252
        {"", ""},
        {"\r\nHaus12.xml", ""},
        {"..", ""},
        {"..\\Haus12.xml", ""},
        {"sub/Haus12.xml", ""},
        {"/etc/passwd", ""},
        {std::string(300, 'a') + ".xml", ""},
    };
    for (const Case& c : cases) {
        storagetest::WriteText(base_ / "Designer" / "Polling_export.txt", c.content);
        if (c.name.empty()) {
            EXPECT_THROW(bravik::GetFileName(base_), StorageError) << c.content;
        } else {
            EXPECT_EQ(bravik::GetFileName(base_), c.name) << c.content;
        }
    }
    // The old file must go first. On a case-sensitive file system it would otherwise sit beside
    // the upper-case one and could answer in its place.
    fs::remove(base_ / "Designer" / "Polling_export.txt");
    // A missing file is an IoError, while a file with an unusable name is a StorageError.
    EXPECT_THROW(bravik::GetFileName(base_), platform::IoError);
    storagetest::WriteText(base_ / "Designer" / "POLLING_EXPORT.TXT", "Haus7.xml");
    EXPECT_EQ(bravik::GetFileName(base_), "Haus7_FRS.csv");

    // The new ending replaces everything from the last dot and need not begin with a dot itself.
    EXPECT_EQ(bravik::ChangeFileExt("Haus12_FRS.csv", "_Space.csv"), "Haus12_FRS_Space.csv");
    EXPECT_EQ(bravik::ChangeFileExt("Haus12_FRS.csv", "_Space_Analyse.csv"),
              "Haus12_FRS_Space_Analyse.csv");
}

// A stripe along +y with one bay, reported relative to the stripe.
void FillStripe(TFieldRecStorage& store) {
    // Takes the record by value, so the caller gets back a changed copy and can set positions on
    // it before adding it.
    const auto letters = [](TFieldRec r, char kinds, char level) {
        r.W_Kind = r.L_Kind = r.H_Kind = kinds;
        r.Level_Kind = level;
        return r;
    };
    // The stripe record goes in first because protection passes only to a stripe record that
    // stands before its bay.
    TFieldRec stripe = letters(Field(1, 1, 2, 1), 'X', 'X');
    stripe.X_Pos = 5.0f;
    store.Add(stripe);
    store.Add(letters(Field(1, 0, -1, -1), 'S', 'X'));
    store.Add(letters(Field(1, 0, 0, -1), 'S', 'X'));
    TFieldRec column = letters(Field(1, 0, 1, -1), 'S', 'X');
    column.Length = 2.5f;
    store.Add(column);
    TFieldRec bay = letters(Field(1, 0, 1, 0), 'S', 'Z');
    bay.Y_Pos = 2.0f;
    bay.Height = 2.0f;
    bay.Length = 2.5f;
    store.Add(bay);
}

storagetest::Walls AlongY() {
    storagetest::Walls walls;
    walls.Add(1, {0, 0}, {0, 5000});
    return walls;
}

TEST_F(StorageResultFiles, ARunOutsideABracketWritesThreeFiles) {
    PollProject("Haus12.xml");
    TFieldRecStorage store;
    FillStripe(store);
    // Taken before the run, which changes the records in place; afterwards FileText would give the
    // analysed values.
    const std::string reported = store.FileText(true);
    const storagetest::Walls walls = AlongY();

    bravik::WriteRunResultFiles(store, base_, walls.Lookup());

    EXPECT_EQ(ReadText(Import("Haus12_FRS_Space.csv")), reported);
    EXPECT_EQ(ReadText(Import("Haus12_FRS.csv")), store.FileText(false));
    EXPECT_EQ(ReadText(Import("Haus12_FRS_Space_Analyse.csv")), store.FileText(true));
    EXPECT_EQ(ReadText(Import("Haus12_FRS.csv")).substr(0, 12), "W,1,1,2,1,0,");  // analysed
    EXPECT_FALSE(fs::exists(Export("Artcles.csv")));

    // What the material list reads of the field file.
    const auto sizes = bravik::LoadFieldRecordSizes(Import("Haus12_FRS.csv"));
    // One entry per record of FillStripe, in store order, so the bay is at index 4. The leading W
    // line adds none.
    ASSERT_EQ(sizes.size(), 5u);
    EXPECT_EQ(std::make_tuple(sizes[4].StripeNo, sizes[4].ColumnNo, sizes[4].LevelNo),
              std::make_tuple(1, 1, 0));
    EXPECT_DOUBLE_EQ(sizes[4].Area(), 2.5 * 2.0);
    EXPECT_THROW(bravik::LoadFieldRecordSizes(Import("none.csv")), platform::IoError);
}

TEST_F(StorageResultFiles, ARunThatCannotWriteFails) {
    TFieldRecStorage store;
    FillStripe(store);
    const storagetest::Walls walls = AlongY();
    // No polled name: nothing written, nothing analysed.
    EXPECT_THROW(bravik::WriteRunResultFiles(store, base_, walls.Lookup()), platform::IoError);
    // Still the reported 5.0, so the name is read before the analysis starts. A failed run can
    // therefore be repeated on the same store.
    EXPECT_FLOAT_EQ(store.FindFieldRec(1, 1)->X_Pos, 5.0f);
    // No Import folder.
    PollProject("Haus12.xml");
    // The polled name is set first, so the missing folder is the only cause left for the failure.
    // The run must not create the folder itself.
    fs::remove_all(base_ / "Import");
    EXPECT_THROW(bravik::WriteRunResultFiles(store, base_, walls.Lookup()), platform::IoError);
    EXPECT_FALSE(fs::exists(base_ / "Import"));
}

TEST_F(StorageResultFiles, TheEndOfABracketWritesTheFieldFileWithTotals) {
    PollProject("Haus12.xml");
    storagetest::MakeSystemDb(
        SystemDb(), {{"L.BST257", "BST257", "Stahlboden 2,57 m", 2, 2, 0, 19.2, 18, 53.2}});
    // Both entries lie on the bay with stripe 1, column 1, level 0, so its sums double: 2 * 19.2 =
    // 38.4, 2 * 18 = 36 and 2 * 53.2 = 106.4. Their service number 23 is in the list "17, 23",
    // which marks the bay as protected.
    storagetest::WriteText(
        Import("Polling.xml"),
        storagetest::PollingXml({{1, 1, 0, "L.BST257", 23}, {1, 1, 0, "L.BST257", 23}}));
    TFieldRecStorage store;
    FillStripe(store);
    const storagetest::Walls walls = AlongY();

    bravik::WriteBracketResultFiles(store, {base_, "de-DE", "17, 23"}, walls.Lookup());

    // Absolute positions; the bay carries its sums and protection, and passes
    // the protection on to its stripe record.
    EXPECT_EQ(ReadText(Import("Haus12_FRS.csv")),
              "W,1,1,2,1,0,0,90,0.000,0.000,0.000,0.000,X,X,X,X,0,0.000,0,0.00,1\r\n"
              "#," +
                  bravik::TFieldRecC::CSVHeaderStr() +
                  "\r\n"
                  "F,1,1,2,1,0,0,90,0.000,0.000,0.000,0.000,X,X,X,X,0,0.000,0,0.00,1\r\n"
                  "F,1,0,-1,-1,0,0,0,0.000,0.000,0.000,0.000,S,S,S,X,0,0.000,0,0.00,0\r\n"
                  "F,1,0,0,-1,0,0,0,0.000,0.000,0.000,0.000,S,S,S,X,0,0.000,0,0.00,0\r\n"
                  "F,1,0,1,-1,0,0,0,0.000,0.000,2.500,0.000,S,S,S,X,0,0.000,0,0.00,0\r\n"
                  "F,1,0,1,0,5,0,90,0.000,0.000,2.500,2.000,S,S,S,Z,0,38.400,36,106.40,1\r\n"
                  "#," +
                  bravik::TCompRecC::CSVHeaderStr() + "\r\n");
    // The two equal entries end up as a count of 2 on an article row.
    EXPECT_NE(ReadText(Export("Artcles.csv")).find(",2\r\n"), std::string::npos);  // Count
    EXPECT_FALSE(fs::exists(Import("Haus12_FRS_Space.csv")));
}

TEST_F(StorageResultFiles, TheEndOfABracketWithoutAPolledNameWritesNoFieldFile) {
    TFieldRecStorage store;
    FillStripe(store);
    const storagetest::Walls walls = AlongY();
    EXPECT_THROW(bravik::WriteBracketResultFiles(store, {base_, "", ""}, walls.Lookup()),
                 platform::IoError);
    // Checks for files under whatever name, not just the expected one. ADD_FAILURE does not stop
    // the loop, so each stray file is reported.
    for (const auto& entry : fs::directory_iterator(base_ / "Import")) {
        ADD_FAILURE() << "written: " << entry.path();
    }
}

}  // namespace
