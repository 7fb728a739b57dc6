/*
 * Exercises the base classes for objects and lists that convert themselves to CSV, grid and JSON
 * text and to database rows. A small probe type supplies the text forms, so the list's own framing
 * and separators can be compared exactly. The database tests use the lift list instead, whose
 * table they create, fill, read and drop in scratch files. Forms that a class doesn't support must
 * fail with a text naming them, while failures to create or drop a table are shown in a box and
 * reported as false.
 */
#include "common/objects/aa_classes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "common/objects/object_text.h"
#include "common/objects/rates.h"
#include "test_support.h"

namespace {

using namespace common;
using objects_test::ScratchTest;
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A small object with every form the list uses.
class TProbe : public TAAObject {
public:
    using TAAObject::TAAObject;
    std::string Name;
    int32_t Value = 0;

    std::string GetCSVHeader() const override { return "Name,Value"; }
    std::string GetAsCSV() const override { return Name + "," + std::to_string(Value); }
    std::string GetGridHeader() const override { return "Name~Value"; }
    std::string GetAsGrid() const override { return Name + "~" + std::to_string(Value); }
    std::string GetAsJson() const override {
        return JsonIndented(Json{{"Name", Name}, {"Value", Value}});
    }
    void SetAsJson(std::string_view text) override {
        const Json object = ParseJson(text, "probe");
        Name = OptionalText(object, "Name");
        Value = OptionalInt(object, "Value");
        // Keeps the text exactly as the list passed it on. It is stored last, so text that can't
        // be parsed leaves the old value.
        lastJson = std::string(text);
    }
    std::string lastJson;
};

class TProbeList : public TAAObjectList<TProbe> {
public:
    TProbe& Add2(const std::string& name, int32_t value) {
        // AddNew returns the item already in the list, so filling it through the reference changes
        // the stored one.
        TProbe& probe = AddNew();
        probe.Name = name;
        probe.Value = value;
        return probe;
    }
};

TEST(ObjectBase, EveryUnsupportedFormFailsWithItsOwnText) {
    TAAWriterObject writer;
    TAAObject object(&writer);
    // The calls are wrapped so that each one runs, and fails, inside the try block below. The
    // texts are listed separately because some differ from the method name: GetAsYAML reports
    // "GetYAML".
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"GetCSVHeader not here", [&] { (void)object.GetCSVHeader(); }},
        {"GetAsCSV not here", [&] { (void)object.GetAsCSV(); }},
        {"SetAsCSV not here", [&] { object.SetAsCSV("x"); }},
        {"GetAsGrid not here", [&] { (void)object.GetAsGrid(); }},
        {"GetGridHeader not here", [&] { (void)object.GetGridHeader(); }},
        {"SetAsGrid not here", [&] { object.SetAsGrid("x"); }},
        {"GetAsJson not here", [&] { (void)object.GetAsJson(); }},
        {"SetAsJson not here", [&] { object.SetAsJson("{}"); }},
        {"GetJson not here", [&] { (void)object.GetJson(); }},
        {"SetJson not here", [&] { object.SetJson(Json::object()); }},
        {"GetYAML not here", [&] { (void)object.GetAsYAML(); }},
        {"SetYAML not here", [&] { object.SetAsYAML("a: 1"); }},
    };
    for (const auto& [text, call] : cases) {
        try {
            call();
            ADD_FAILURE() << text << ": no failure";
        } catch (const EAssertionFailed& e) {
            // The line number in the text is left open, so that moving code does not break the
            // test.
            EXPECT_THAT(e.what(), StartsWith(text + " (AAClasses, line ")) << text;
            EXPECT_THAT(e.what(), testing::EndsWith(")"));
        }
    }
}

TEST(ObjectBase, ListFormsAndStepsThatNoListSupportsFail) {
    // The probe's own CSV and JSON forms don't help here: these calls go to the list, which has no
    // support for them.
    TProbeList list;
    EXPECT_THROW(list.SetAsCSV("a,b"), EAssertionFailed);
    EXPECT_THROW((void)list.GetJson(), EAssertionFailed);
    EXPECT_THROW((void)list.GetAsYAML(), EAssertionFailed);
    EXPECT_THROW(list.SetAsYAML("x"), EAssertionFailed);
    EXPECT_THROW(list.SortMe(), EAssertionFailed);
    EXPECT_THROW(list.LoadFromFile("x"), EAssertionFailed);
    try {
        list.SetAsCSV("a");
    } catch (const EAssertionFailed& e) {
        // The list's text says SetCSV, unlike the single object's SetAsCSV. That the call fails at
        // all is already checked above.
        EXPECT_THAT(e.what(), StartsWith("SetCSV not here (AAClasses, line "));
    }
    // TProbeList names no table of its own, so this is the base list's default.
    EXPECT_EQ(list.GetTableName(), "Lift");
}

TEST(WriterObject, DefaultsTitlesAndDelimiter) {
    const TAAWriterObject plain;
    EXPECT_EQ(plain.GridLN(), '\n');
    EXPECT_EQ(plain.GridSplit(), ',');
    EXPECT_TRUE(plain.GridDoHeader());

    TProbeList list;  // the list's own writer
    // A list starts with other separators than a writer made alone, and with the grid header
    // switched off.
    EXPECT_EQ(list.AAWriterObject().GridLN(), '^');
    EXPECT_EQ(list.AAWriterObject().GridSplit(), '~');
    EXPECT_FALSE(list.AAWriterObject().GridDoHeader());

    TAAWriterObject writer;
    // The titles are cut at the split character, so it is set first. With the default comma the
    // text would remain one title.
    writer.SetGridSplit(';');
    writer.SetTitlesDelimitedText("Article_No;Part;u_filter0");
    EXPECT_THAT(writer.Titles, ElementsAre("Article_No", "Part", "u_filter0"));
    EXPECT_EQ(writer.TitlesDelimitedText(), "Article_No;Part;u_filter0");
    EXPECT_TRUE(writer.HasTitle("u_filter0"));
    // Titles match only as a whole and with the same case.
    EXPECT_FALSE(writer.HasTitle("U_filter0"));
    EXPECT_FALSE(writer.HasTitle("u_filter"));
}

TEST(ObjectList, CsvGridAndJsonTexts) {
    TProbeList list;
    // An empty list gives no header either, while its JSON still has the brackets of an array.
    EXPECT_EQ(list.GetAsCSV(), "");
    EXPECT_EQ(list.GetAsGrid(), "");
    EXPECT_EQ(list.GetAsJson(), "[\r\n\r\n]");

    list.Add2("a", 1);
    list.Add2("b", 2);
    // CSV keeps its own comma and newline; the list's '~' and '^' apply to the grid alone.
    EXPECT_EQ(list.GetAsCSV(), "Name,Value\na,1\nb,2\n");
    EXPECT_EQ(list.GetAsGrid(), "a~1^b~2^");
    list.AAWriterObject().SetGridDoHeader(true);
    EXPECT_EQ(list.GetAsGrid(), "Name~Value^a~1^b~2^");

    const std::string json = list.GetAsJson();
    EXPECT_THAT(json, StartsWith("[\r\n{"));
    EXPECT_THAT(json, HasSubstr("},\r\n{"));
    EXPECT_THAT(json, testing::EndsWith("}\r\n]"));

    // A list accepts grid text without an error but ignores it: both items stay.
    list.SetAsGrid("anything");
    EXPECT_EQ(list.Count(), 2);
}

TEST(ObjectList, SetAsJsonMakesOneItemPerElementSharingTheWriter) {
    TProbeList list;
    list.Add2("old", 9);
    list.SetAsJson(
        R"([{"Name":"Straße","Value":1},{"Name":"b","Value":2},{"Name":"c","Value":3}])");
    // The old item is gone: the three elements replace the content and are not appended to it.
    ASSERT_EQ(list.Count(), 3);
    // The addresses are compared, so a change to the list's writer reaches each item.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list[i].AAWriterObject(), &list.AAWriterObject());
    EXPECT_EQ(list[0].Name, "Straße");
    EXPECT_EQ(list[2].Value, 3);
    // Each element arrives as compact text with non-ASCII characters escaped.
    EXPECT_EQ(list[0].lastJson, R"({"Name":"Stra\u00dfe","Value":1})");

    // The list's own JSON reads back to the same items.
    TProbeList copy;
    copy.SetAsJson(list.GetAsJson());
    EXPECT_EQ(copy.GetAsCSV(), list.GetAsCSV());

    // An object in place of an array and a text that breaks off are both refused.
    EXPECT_THROW(list.SetAsJson(R"({"Name":"x"})"), Exception);
    EXPECT_THROW(list.SetAsJson("[1,"), Exception);
}

class ObjectListFiles : public ScratchTest {};

TEST_F(ObjectListFiles, CsvAndJsonFilesHaveCrLfLines) {
    TProbeList list;
    list.Add2("Grüße", 1);
    list.SaveToCSV(Path("list.csv"));
    // The same content has plain newlines in memory; they become CR LF only when the file is
    // written.
    EXPECT_EQ(platform::ReadFile(Path("list.csv")), "Name,Value\r\nGrüße,1\r\n");

    list.SaveToJson(Path("list.json"));
    const std::string json = *platform::ReadFile(Path("list.json"));
    EXPECT_THAT(json, StartsWith("[\r\n{\r\n"));
    // An empty line would show here if line ends had been doubled while converting.
    EXPECT_EQ(json.find("\n\n"), std::string::npos);
    EXPECT_THAT(json, HasSubstr("Grüße"));  // UTF-8, not escaped

    TProbeList empty;
    empty.SaveToCSV(Path("empty.csv"));
    // Saving an empty list still makes a file, with nothing in it.
    EXPECT_EQ(platform::ReadFile(Path("empty.csv")), "");
}

TEST(ObjectText, LineEndsDurationsAndQuotes) {
    // A lone LF, a CR LF pair and a lone CR each become one CR LF, so the pair is not counted as
    // two ends.
    EXPECT_EQ(ToCrLfLines("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\r\nd\r\n");
    // Empty lines are kept, and a last line without an end gets one.
    EXPECT_EQ(ToCrLfLines("a\n\nb"), "a\r\n\r\nb\r\n");
    EXPECT_EQ(ToCrLfLines(""), "");

    // Seconds are rounded before they are split, so 3599.9996 becomes a full hour and not
    // 00:59:60. Hours run past a day: 97380 = 27 x 3600 + 3 x 60 gives 27:03:00. A negative
    // duration has its sign in front.
    const std::vector<std::pair<double, std::string>> durations = {
        {0, "00:00:00"},     {216, "00:03:36"},   {3599.9996, "01:00:00"},
        {86399, "23:59:59"}, {97380, "27:03:00"}, {-60, "-00:01:00"}};
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(FormatDuration(seconds), text) << seconds;
    // 3723 = 3600 + 2 x 60 + 3, here with a point as separator.
    EXPECT_EQ(FormatDuration(3723, '.'), "01.02.03");

    // Quotation marks inside the text are doubled, and the whole is put in quotation marks.
    EXPECT_EQ(CsvQuoted("Rahmen \"S\" 2,00"), "\"Rahmen \"\"S\"\" 2,00\"");
}

// ---------------------------------------------------------------------------
// The database cycle, on the lift list.

class ObjectListDatabase : public ScratchTest {
protected:
    // The first lift keeps its default values. The second differs from it, and its No of 2 is what
    // the trigger in the failed save looks for.
    static void AddTwoLifts(TAALiftList& lifts) {
        lifts.AddNew();
        TAALift& hoist = lifts.AddNew();
        hoist.No = 2;
        hoist.Name = "Bauaufzug 60";
        hoist.Deceleration_per_level = 0;
    }
};

TEST_F(ObjectListDatabase, LoadingWithoutTheTableFailsAndLeavesTheListEmpty) {
    const fs::path db = Path("dynamic.sqlite");
    platform::Database::Open(db, platform::OpenMode::ReadWriteCreate)
        .Exec("create table Other (x)");
    TAALiftList lifts;
    // This item must be gone after the failed load: the list is emptied before the table is read.
    lifts.AddNew();
    EXPECT_THROW(lifts.LoadFromDatabase(db), platform::DbError);
    EXPECT_EQ(lifts.Count(), 0);
}

TEST_F(ObjectListDatabase, ReadingAMissingDatabaseFailsWithoutMakingAFile) {
    const fs::path db = Path("missing.sqlite");
    TAALiftList lifts;
    EXPECT_THROW(lifts.LoadFromDatabase(db), platform::DbError);
    EXPECT_THROW(lifts.CheckLanguage(db), platform::DbError);
    EXPECT_THROW(lifts.DeleteTable(db), platform::DbError);
    // Opening for reading must not leave an empty database behind, which later calls would take
    // for a real one.
    EXPECT_FALSE(fs::exists(db));
}

TEST_F(ObjectListDatabase, SavingTwiceStoresEveryRowTwice) {
    const fs::path db = Path("dynamic.sqlite");
    TAALiftList lifts;
    AddTwoLifts(lifts);
    EXPECT_TRUE(lifts.CreateTable(db));
    lifts.SaveToDatabase(db);
    // Saving appends and does not replace: two lifts saved twice make four rows, in the order
    // first, second, first, second.
    lifts.SaveToDatabase(db);
    // The list remembers the path it worked on last.
    EXPECT_EQ(lifts.DataBaseName(), db);

    TAALiftList loaded;
    loaded.LoadFromDatabase(db);
    ASSERT_EQ(loaded.Count(), 4);
    EXPECT_EQ(loaded[1].Name, "Bauaufzug 60");
    EXPECT_EQ(loaded[3].Name, "Bauaufzug 60");
    // Comparing the CSV text compares all the fields it contains at once, here for a lift with
    // default values.
    EXPECT_EQ(loaded[0].GetAsCSV(), lifts[0].GetAsCSV());
    EXPECT_EQ(loaded[2].GetAsCSV(), lifts[0].GetAsCSV());
}

TEST_F(ObjectListDatabase, AFailedSaveStoresNothingAndFails) {
    const fs::path db = Path("dynamic.sqlite");
    TAALiftList lifts;
    AddTwoLifts(lifts);
    lifts.CreateTable(db);
    // The trigger lets the first lift in and refuses the second, so the save fails halfway. Its
    // connection is a temporary and is closed before the save begins.
    platform::Database::Open(db, platform::OpenMode::ReadWrite)
        .Exec(
            "create trigger refuse before insert on Lift when new.No = 2 "
            "begin select raise(abort, 'refused'); end");
    EXPECT_THROW(lifts.SaveToDatabase(db), platform::DbError);
    EXPECT_EQ(RowCount(db, "Lift"), 0);  // not even the first lift
}

TEST_F(ObjectListDatabase, TableFailuresAreShownAndTheOperationGoesOn) {
    const fs::path db = Path("dynamic.sqlite");
    {
        // The inner block closes this connection before the list opens the same file.
        platform::Database connection =
            platform::Database::Open(db, platform::OpenMode::ReadWriteCreate);
        // An index holds the name the table would get; a view cannot be
        // dropped as a table.
        connection.Exec("create table Other (x)");
        connection.Exec("create index Lift on Other (x)");
    }
    TAALiftList lifts;
    // The failure comes back as false with a message box, not as an exception, so the test simply
    // goes on.
    EXPECT_FALSE(lifts.CreateTable(db));
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_THAT(BoxTexts()[0], StartsWith("Exception message = "));
    EXPECT_THAT(BoxTexts()[0], HasSubstr("Lift"));

    const fs::path other = Path("other.sqlite");
    platform::Database::Open(other, platform::OpenMode::ReadWriteCreate)
        .Exec("create view Lift as select 1 as No");
    EXPECT_FALSE(lifts.DeleteTable(other));
    // The boxes add up over the test: one from CreateTable, one from DeleteTable.
    EXPECT_EQ(BoxTexts().size(), 2u);

    const fs::path fresh = Path("fresh.sqlite");
    EXPECT_TRUE(lifts.CreateTable(fresh));
    EXPECT_TRUE(lifts.DeleteTable(fresh));
    EXPECT_TRUE(lifts.DeleteTable(fresh));  // "if exists"
    // Still two, so the three successful calls showed nothing.
    EXPECT_EQ(BoxTexts().size(), 2u);
}

TEST_F(ObjectListDatabase, TheCycleClosesTheDatabaseWhenTheStepFails) {
    const fs::path db = Path("dynamic.sqlite");
    TAALiftList lifts;
    lifts.CreateTable(db);
    // The step fails after the cycle has opened the database; the exception must reach the caller
    // unchanged in type, with the connection closed on the way.
    EXPECT_THROW(lifts.ExecuteOnDatabase([](TDatabaseCycle&) { throw Exception("step failed"); }),
                 Exception);
    // Nothing stays open or locked: another connection can write at once.
    platform::Database other = platform::Database::Open(db, platform::OpenMode::ReadWrite);
    // A write needs the lock on the file, so a connection or transaction left behind would make
    // the insert or the commit fail.
    platform::Transaction transaction(other);
    other.Exec("insert into Lift (Name) values ('x')");
    transaction.Commit();
}

}  // namespace

namespace {

TEST_F(ObjectListFiles, TextFilesAreReadInTheirEncoding) {
    const std::string word = "Gerüst";
    // The UTF-16 texts contain zero bytes, so their length is given: 2 bytes of mark and 6 letters
    // of 2 bytes make 14. The Windows-1252 text has no mark, but its byte FC can't occur in valid
    // UTF-8, which tells the two apart.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"utf8", word},
        {"utf8 with mark", "\xEF\xBB\xBF" + word},
        {"windows-1252", "Ger\xFCst"},
        {"utf-16le", std::string("\xFF\xFEG\0e\0r\0\xFC\0s\0t\0", 14)},
        {"utf-16be", std::string("\xFE\xFF\0G\0e\0r\0\xFC\0s\0t", 14)},
    };
    for (const auto& [what, bytes] : files) {
        // Each round overwrites the same file, so only its bytes, never its name, can show the
        // encoding.
        Write(Path("text"), bytes);
        EXPECT_EQ(ReadTextFile(Path("text")), word) << what;
    }
    // A missing file is an error and not an empty text.
    EXPECT_THROW(ReadTextFile(Path("none")), platform::IoError);
}

}  // namespace
