/*
 * Follows field records and scaffold parts from their source text into lists, CSV and database
 * tables. Fields come from a JSON object, parts from an XML export whose system name is looked up
 * in the polling paths of the system database. Loading from text or file fills a list,
 * SaveToDatabase writes it to the table made by CreateTable, and LoadFromDatabase reads it back;
 * equal CSV on both sides proves the round trip. Failing input gets as much attention as good
 * input, above all the question of which entries remain in the list or table afterwards.
 */
#include "common/objects/fields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/objects/object_text.h"
#include "common/objects/scaffold.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "test_support.h"

namespace {

using namespace common;
using objects_test::ScratchTest;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// 2022-07-25 has the Julian day number 2459786.
constexpr const char* kFieldFile = R"({
  "a": {"comp": "B", "actiontime": 2459786, "status": 1, "fileid": 4, "ident": [3, 5, 2]},
  "b": {"comp": "R", "actiontime": 2459787, "status": 2, "fileid": 4, "ident": [3, 6, 0]}
})";

TEST(FieldList, ReadsTheHostsFieldFile) {
    TAAFieldList fields;
    fields.LoadFromText(kFieldFile, "P-1", "T-1");
    ASSERT_EQ(fields.Count(), 2);
    const TAAField& a = fields[0];
    EXPECT_EQ(a.ProjectID, "P-1");
    EXPECT_EQ(a.TaskID, "T-1");
    // Both entries get the name "1", as the CSV below shows; the JSON keys "a" and "b" do not
    // become names.
    EXPECT_EQ(a.Name, "1");
    EXPECT_EQ(a.Comp, "B");
    EXPECT_EQ(a.TaskTime, platform::EncodeDate(2022, 7, 25));  // midnight, no time of day
    EXPECT_EQ(a.Status, 1);
    EXPECT_EQ(a.FileID, 4);
    // The three ident numbers are wall, column and row in that order: [3, 5, 2] is wall 3, column
    // 5, row 2.
    EXPECT_EQ(a.WallNo, 3);
    EXPECT_EQ(a.ColumnNo, 5);
    EXPECT_EQ(a.RowNo, 2);

    EXPECT_EQ(fields.GetAsCSV(),
              "ProjectID,TaskID,Name,Comp,TaskTime,Status,FileID,WallNo,ColumnNo,RowNo\n"
              "P-1,T-1,1,B,2022-07-25,1,4,3,5,2\n"
              "P-1,T-1,1,R,2022-07-26,2,4,3,6,0\n");

    // Loading text does not clear the list first, and the new entry carries the ids of its own
    // call while the earlier ones keep theirs.
    fields.LoadFromText(R"({"c": {"comp": "G", "actiontime": 2459786, "status": 0, "fileid": 1,
                                  "ident": [1, 1, 1]}})",
                        "P-2", "T-2");
    EXPECT_EQ(fields.Count(), 3);  // appended
    EXPECT_EQ(fields[2].ProjectID, "P-2");
}

TEST(FieldList, ABadFieldEndsTheLoadAndKeepsTheFieldsBefore) {
    // Each text puts a good entry before a bad one, so a count of 1 shows that the load stopped at
    // the bad entry and kept the good one. This also depends on entries being read in document
    // order: sorted by key, "bad" would come before "ok" and the count would be 0.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"missing comp",
         R"({"ok": {"comp":"B","actiontime":2459786,"status":1,"fileid":1,"ident":[1,1,1]},
                            "bad": {"actiontime":2459786,"status":1,"fileid":1,"ident":[1,1,1]}})"},
        {"not an object",
         R"({"ok": {"comp":"B","actiontime":2459786,"status":1,"fileid":1,"ident":[1,1,1]},
                              "bad": 7})"},
        {"short ident",
         R"({"ok": {"comp":"B","actiontime":2459786,"status":1,"fileid":1,"ident":[1,1,1]},
                            "bad": {"comp":"B","actiontime":2459786,"status":1,"fileid":1,"ident":[1,1]}})"},
        {"status text",
         R"({"ok": {"comp":"B","actiontime":2459786,"status":1,"fileid":1,"ident":[1,1,1]},
                            "bad": {"comp":"B","actiontime":2459786,"status":"x","fileid":1,"ident":[1,1,1]}})"},
    };
    for (const auto& [what, text] : cases) {
        TAAFieldList fields;
        EXPECT_THROW(fields.LoadFromText(text, "P", "T"), Exception) << what;
        EXPECT_EQ(fields.Count(), 1) << what;
    }
    TAAFieldList fields;
    // Well-formed JSON is not enough: the root has to be an object, and an array is refused.
    EXPECT_THROW(fields.LoadFromText("[1, 2]", "P", "T"), Exception);
    // A day the calendar cannot hold is a conversion error.
    EXPECT_THROW(fields.LoadFromText(R"({"x": {"comp":"B","actiontime":99999999999,"status":1,
                                               "fileid":1,"ident":[1,1,1]}})",
                                     "P", "T"),
                 platform::DateTimeError);
}

class FieldStore : public ScratchTest {};

TEST_F(FieldStore, SavingReplacesTheRowsOfItsProjectAndTaskOnly) {
    const fs::path db = Path("dynamic.sqlite");
    TAAFieldList fields;
    ASSERT_TRUE(fields.CreateTable(db));
    fields.LoadFromText(kFieldFile, "P-1", "T-1");
    fields.SaveToDatabase(db, "P-1", "T-1");
    // The arguments choose which rows are deleted, while the inserted rows carry the ids set at
    // loading. The first save leaves 2 rows for T-1. This one finds nothing to delete for T-2 and
    // adds 2 more T-1 rows, making 4. The third deletes those 4 and inserts 2.
    fields.SaveToDatabase(db, "P-1", "T-2");  // rows keep their own ids
    fields.SaveToDatabase(db, "P-1", "T-1");
    EXPECT_EQ(RowCount(db, "Actions"), 2);

    TAAFieldList other;
    other.LoadFromText(
        R"({"z": {"comp":"Z","actiontime":2459786,"status":9,"fileid":9,"ident":[9,9,9]}})", "P-1",
        "T-2");
    other.SaveToDatabase(db, "P-1", "T-2");
    // The save for T-2 leaves the 2 rows of T-1 alone and adds its single row, 2 + 1 = 3.
    EXPECT_EQ(RowCount(db, "Actions"), 3);

    TAAFieldList loaded;
    loaded.LoadFromDatabase(db, "P-1", "T-1");
    EXPECT_EQ(loaded.GetAsCSV(), fields.GetAsCSV());
    // Loading from the database replaces the list's content, unlike loading from text: the 2
    // fields of T-1 are gone and only the one of T-2 is left.
    loaded.LoadFromDatabase(db, "P-1", "T-2");
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded[0].Comp, "Z");

    // Of the 3 rows this removes the 2 of T-1. Deleting the project then takes the last one,
    // whatever its task.
    EXPECT_TRUE(loaded.DeleteTask(db, "P-1", "T-1"));
    EXPECT_EQ(RowCount(db, "Actions"), 1);
    EXPECT_TRUE(loaded.DeleteProject(db, "P-1"));
    EXPECT_EQ(RowCount(db, "Actions"), 0);
    // The deletes report failures in a message box, so an empty record means that each of them
    // went through quietly.
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(FieldStore, ADeleteThatFailsIsShownAndAFailedReplaceKeepsTheOldRows) {
    const fs::path db = Path("dynamic.sqlite");
    TAAFieldList fields;
    // A failing delete returns false and shows a message instead of throwing, and it must not
    // create the missing database on the way.
    EXPECT_FALSE(fields.DeleteTask(Path("missing.sqlite"), "P", "T"));
    EXPECT_FALSE(fs::exists(Path("missing.sqlite")));
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_THAT(BoxTexts()[0], testing::StartsWith("Exception message = "));

    fields.CreateTable(db);
    fields.LoadFromText(kFieldFile, "P-1", "T-1");
    fields.SaveToDatabase(db, "P-1", "T-1");
    // The trigger makes the insert fail after the save has had its chance to delete the old rows.
    // raise(abort) undoes only the failing statement, so the old rows can be there afterwards only
    // if delete and insert form one transaction.
    platform::Database::Open(db, platform::OpenMode::ReadWrite)
        .Exec(
            "create trigger refuse before insert on Actions when new.Comp = 'BAD' "
            "begin select raise(abort, 'refused'); end");
    TAAFieldList changed;
    changed.LoadFromText(
        R"({"x": {"comp":"BAD","actiontime":2459786,"status":1,"fileid":1,"ident":[1,1,1]}})",
        "P-1", "T-1");
    EXPECT_THROW(changed.SaveToDatabase(db, "P-1", "T-1"), platform::DbError);
    TAAFieldList loaded;
    loaded.LoadFromDatabase(db, "P-1", "T-1");
    EXPECT_EQ(loaded.GetAsCSV(), fields.GetAsCSV());
}

TEST_F(FieldStore, TheFieldFileIsReadFromDisk) {
    Write(Path("fields.json"), kFieldFile);
    TAAFieldList fields;
    fields.LoadFromFile(Path("fields.json"), "P", "T");
    EXPECT_EQ(fields.Count(), 2);
    // The ids passed to the load are kept in the list object too, not just in its fields.
    EXPECT_EQ(fields.ProjectID, "P");
    EXPECT_THROW(fields.LoadFromFile(Path("none.json"), "P", "T"), platform::IoError);
}

// ---------------------------------------------------------------------------
// Scaffold parts from the polling export.

constexpr const char* kExport = R"(<?xml version="1.0" ?>
<Tekrin>
<Wall Name="Süd" Thickness="0.3" DormerOffset="0" Layer="0">
<Vertex X="0.000" Y="0.000" Z="0.000"/>
</Wall>
<Stripe Stripe_No="1" Related_Wall="3" Manufact_No="9" System_No="9" Wrench_Size="19" System_ui="Stahl-Rahmengerüst 0,73 / 1,09 m">
<Settings>
<Scaff_Model>Standard.tks</Scaff_Model>
</Settings>
<Scaffold X="0.000" Y="0.300" Z="0.000" ZTurn="0.000">
<Depth index="0" width="0.730" width_kind="S">
<Column index="0" length="3.072" length_kind="S">
<Level index="0" dZ="0.300" Z="0.300" height="2.000" height_kind="S" width="0.730" width_kind="S" width_in="0.000" width_out="0.000" level_kind="X" erection_no="0" dismantle_no="0">
<Component index="0" X="0.000" Y="0.000" Z="0.000" dZTurn="0.000" Ext_Kind="R" Ext_Type="501" LeftRightMirror="0" Service_No="116" width_kind="S" Field_Kind="H" Neighbour_Kind=" " Special_Measur="0.000">
   <Article name="L.RST200073" dX="0.000" dY="0.000" dZ="0.000" dXTurn="0.000" dYTurn="0.000" dZTurn="0.000"/>
   <Article name="X._KUPPL" dX="0.000" dY="0.000" dZ="0.000" dXTurn="0.000" dYTurn="0.000" dZTurn="0.000"/>
</Component>
<Component index="1" X="0.000" Y="0.000" Z="0.000" dZTurn="0.000" Ext_Kind="V" Ext_Type="1" LeftRightMirror="0" Service_No="131" width_kind="S" Field_Kind="H" Neighbour_Kind=" " Special_Measur="0.000">
   <Article name="L.GHA095" dX="0.000" dY="0.000" dZ="0.000" dXTurn="0.000" dYTurn="0.000" dZTurn="0.000"/>
</Component>
</Level>
<Level index="1" dZ="2.000" Z="2.300" height="2.000" height_kind="S" width="0.730" width_kind="S" width_in="0.000" width_out="0.000" level_kind="A" erection_no="0" dismantle_no="0">
<Component index="0" Service_No="116" Ext_Kind="B">
   <Article name="L.BST307"/>
</Component>
</Level>
</Column>
</Depth>
</Scaffold>
</Stripe>
<Stripe Stripe_No="2" Related_Wall="4" Manufact_No="7" System_No="7" System_ui="Unbekanntes System">
<Scaffold><Depth index="0"><Column index="0"><Level index="0" Z="0.300">
<Component Service_No="117"><Article name="L.RST200109"/></Component>
</Level></Column></Depth></Scaffold>
</Stripe>
<Stripe Stripe_No="3" Related_Wall="5" Manufact_No="1" System_No="4">
<Scaffold><Depth index="0"><Column index="2"><Level index="0" Z="0.3">
<Component Service_No="116"><Article name="L.RAL200073"/></Component>
</Level></Column></Depth></Scaffold>
</Stripe>
</Tekrin>
)";

// The export above holds three stripes for the three ways to a system number: a system name with a
// polling path, a name without one, and no name at all. Its articles lie on different levels and
// columns, so that wall, column, row and height can be told apart.
class ScaffoldExport : public ScratchTest {};

TEST_F(ScaffoldExport, ReadsThePartsWithTheirPlaceAndSystem) {
    TAAScaffoldList parts;
    parts.LoadFromText(objects_test::SystemDb(), kExport, "P-1", "S-1");
    ASSERT_EQ(parts.Count(), 5);  // "X._KUPPL" is not a part

    // What one part should hold. Wall is the stripe's Related_Wall and not its Stripe_No; column
    // and row are the index attributes of Column and Level.
    struct Expected {
        std::string indent;
        int manufact, system, service, wall, column, row;
        double height;
    };
    const std::vector<Expected> expected = {
        // The polling path of the system name wins over the stripe's numbers.
        {"L.RST200073", 1, 2, 116, 3, 0, 0, 0.3},
        {"L.GHA095", 1, 2, 131, 3, 0, 0, 0.3},
        {"L.BST307", 1, 2, 116, 3, 0, 1, 2.3},
        // An unknown system name keeps the numbers read before.
        {"L.RST200109", 1, 2, 117, 4, 0, 0, 0.3},
        // Without a system name the stripe's own numbers count.
        {"L.RAL200073", 1, 4, 116, 5, 2, 0, 0.3},
    };
    for (int i = 0; i < parts.Count(); ++i) {
        const TAAScaffold& part = parts[i];
        // Indexing is in range because the count was asserted to be 5 above, the number of rows in
        // this table.
        const Expected& e = expected[size_t(i)];
        EXPECT_EQ(part.Indent, e.indent) << i;
        EXPECT_EQ(part.ManufactNo, e.manufact) << i;
        EXPECT_EQ(part.SystemNo, e.system) << i;
        EXPECT_EQ(part.ServiceNo, e.service) << i;
        EXPECT_EQ(part.WallNo, e.wall) << i;
        EXPECT_EQ(part.ColumnNo, e.column) << i;
        EXPECT_EQ(part.RowNo, e.row) << i;
        // Height is the level's Z attribute: the second level gives 2.3, while its dZ and its own
        // height are both 2.0.
        EXPECT_DOUBLE_EQ(part.Height, e.height) << i;
        EXPECT_EQ(part.ProjectID, "P-1");
        EXPECT_EQ(part.ScaffoldID, "S-1");
    }
    EXPECT_EQ(parts[0].SystemUI, "Stahl-Rahmengerüst 0,73 / 1,09 m");
    EXPECT_EQ(parts[3].SystemUI, "Unbekanntes System");
    EXPECT_EQ(parts[0].GetAsCSV(), "P-1,S-1,L.RST200073,1,2,116,3,0,0,0.30");
    EXPECT_EQ(
        parts[0].GetCSVHeader(),
        "ProjectID,ScaffoldID,Indent,ManufactNo,SystemNo,ServiceNo,WallNo,ColumnNo,RowNo,Height");
}

TEST_F(ScaffoldExport, FindWalksThroughThePartsOfOneField) {
    TAAScaffoldList parts;
    parts.LoadFromText(objects_test::SystemDb(), kExport);
    // The first argument is the index after which the search begins, so -1 starts at the front and
    // the last result continues the walk: -1 gives 0, 0 gives 1, and 1 gives -1 as the end.
    EXPECT_EQ(parts.Find(-1, 3, 0, 0), 0);
    EXPECT_EQ(parts.Find(0, 3, 0, 0), 1);
    EXPECT_EQ(parts.Find(1, 3, 0, 0), -1);
    EXPECT_EQ(parts.Find(-1, 3, 0, 1), 2);
    EXPECT_EQ(parts.Find(-1, 9, 9, 9), -1);
    // Part 4 itself matches this place, but the search starts behind it and the list ends there.
    EXPECT_EQ(parts.Find(4, 5, 2, 0), -1);
}

TEST_F(ScaffoldExport, ThePollingPathLookupKeepsTheNumbersWithoutAMatch) {
    TAAScaffoldList parts;
    int32_t manufact = 5;
    int32_t system = 6;
    // Both numbers go in and come out. Without a matching path they keep the values the caller
    // set, which is how a stripe with an unknown system name retains its own numbers.
    parts.LookupPollingPath(objects_test::SystemDb(), "nicht da", manufact, system);
    EXPECT_EQ(manufact, 5);
    EXPECT_EQ(system, 6);
    parts.LookupPollingPath(objects_test::SystemDb(), "Alu-Rahmengerüst 0,73 / 1,09 m", manufact,
                            system);
    EXPECT_EQ(manufact, 1);
    EXPECT_EQ(system, 4);
    // The name that was looked up stays in the list's SystemUI.
    EXPECT_EQ(parts.SystemUI, "Alu-Rahmengerüst 0,73 / 1,09 m");
    // A polling path that is only read never makes a database.
    EXPECT_THROW(parts.LookupPollingPath(Path("none.sqlite"), "x", manufact, system),
                 platform::DbError);
    EXPECT_FALSE(fs::exists(Path("none.sqlite")));
}

TEST_F(ScaffoldExport, MalformedExportsFail) {
    const std::string stripe = R"(<Stripe Related_Wall="1" Manufact_No="1" System_No="2">)";
    // Builds the smallest export with one article and takes each opening tag as an argument, so
    // that a case can spoil a single tag and leave the others good.
    const auto exportWith = [&](const std::string& stripeTag, const std::string& column,
                                const std::string& level, const std::string& component) {
        return "<Tekrin>" + stripeTag + "<Scaffold><Depth>" + column + level + component +
               "<Article "
               "name=\"L.X\"/></Component></Level></Column></Depth></Scaffold></Stripe></Tekrin>";
    };
    const std::string column = R"(<Column index="0">)";
    const std::string level = R"(<Level index="0" Z="0.3">)";
    const std::string component = R"(<Component Service_No="116">)";
    // Several cases hold values that a lenient conversion would accept with a wrong result: "0,3"
    // read up to the comma is 0, "1.5" cut to a whole number is 1, and 4294967296, which is 2 to
    // the power of 32, becomes 0 when cut to 32 bits. All of them have to throw instead of placing
    // a part wrongly.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"wall not a number",
         exportWith(R"(<Stripe Related_Wall="x" Manufact_No="1" System_No="2">)", column, level,
                    component)},
        {"wall missing",
         exportWith(R"(<Stripe Manufact_No="1" System_No="2">)", column, level, component)},
        {"system missing",
         exportWith(R"(<Stripe Related_Wall="1" Manufact_No="1">)", column, level, component)},
        {"column index missing", exportWith(stripe, "<Column>", level, component)},
        {"decimal comma", exportWith(stripe, column, R"(<Level index="0" Z="0,3">)", component)},
        {"index with decimals",
         exportWith(stripe, column, R"(<Level index="1.5" Z="0.3">)", component)},
        {"empty service", exportWith(stripe, column, level, R"(<Component Service_No="">)")},
        {"index beyond 32 bits",
         exportWith(stripe, R"(<Column index="4294967296">)", level, component)},
        {"other root", "<Export><Stripe/></Export>"},
        {"not well-formed", "<Tekrin><Stripe Related_Wall=\"1\"></Tekrin>"},
        {"empty", ""},
    };
    for (const auto& [what, text] : cases) {
        TAAScaffoldList parts;
        EXPECT_THROW(parts.LoadFromText(objects_test::SystemDb(), text), Exception) << what;
    }
    // The good form of the same export reads.
    TAAScaffoldList parts;
    // Without this check, a mistake in the template itself would make the cases above throw for
    // the wrong reason.
    parts.LoadFromText(objects_test::SystemDb(), exportWith(stripe, column, level, component));
    EXPECT_EQ(parts.Count(), 1);
}

TEST_F(ScaffoldExport, EntitiesAndDocumentTypesAreNeverResolved) {
    // The text is a marker: if an entity pointing at this file were resolved, it would turn up in
    // a part or in an error message.
    const fs::path secret = Path("secret.txt");
    Write(secret, "TOPSECRET-4711");
    const std::string uri = "file://" + secret.string();
    // The article name is the entity "&e;". The cases below declare it in different ways or leave
    // it undeclared, so this one body serves several of them.
    const std::string body =
        R"(<Stripe Related_Wall="1" Manufact_No="1" System_No="2"><Scaffold><Depth><Column index="0">)"
        R"(<Level index="0" Z="0.3"><Component Service_No="116"><Article name="&e;"/>)"
        R"(</Component></Level></Column></Depth></Scaffold></Stripe>)";
    // In the expansion case each step multiplies the one before: a has 10 characters, b 10 * 10 =
    // 100, c 1000, and e 8 * 1000 = 8000. The two external document types have an empty root, so
    // nothing but the declaration itself can cause the refusal.
    const std::vector<std::pair<std::string, std::string>> hostile = {
        {"external entity",
         "<!DOCTYPE Tekrin [<!ENTITY e SYSTEM \"" + uri + "\">]><Tekrin>" + body + "</Tekrin>"},
        {"external entity in content",
         "<!DOCTYPE Tekrin [<!ENTITY e SYSTEM \"" + uri + "\">]><Tekrin><Wall>&e;</Wall></Tekrin>"},
        {"external document type", "<!DOCTYPE Tekrin SYSTEM \"" + uri + "\"><Tekrin/>"},
        {"network document type",
         "<!DOCTYPE Tekrin SYSTEM \"http://192.0.2.1/tekrin.dtd\"><Tekrin/>"},
        {"entity expansion",
         "<!DOCTYPE Tekrin [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY e \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
         "<Tekrin>" +
             body + "</Tekrin>"},
        {"undeclared entity", "<Tekrin>" + body + "</Tekrin>"},
    };
    for (const auto& [what, text] : hostile) {
        TAAScaffoldList parts;
        // Written as try and catch, not with EXPECT_THROW, because the text of the exception is
        // examined as well.
        try {
            parts.LoadFromText(objects_test::SystemDb(), text);
            ADD_FAILURE() << what << ": accepted";
        } catch (const Exception& e) {
            EXPECT_THAT(e.what(), Not(HasSubstr("TOPSECRET"))) << what;
        }
        EXPECT_EQ(parts.Count(), 0) << what;
    }
    // Entities of the XML syntax itself are plain text.
    TAAScaffoldList parts;
    std::string plain = body;
    // The 3 is the length of "&e;". quot and amp are predefined in XML and need no declaration, so
    // refusing every entity reference alike would break ordinary names.
    plain.replace(plain.find("&e;"), 3, "L.&quot;A&amp;B&quot;");
    parts.LoadFromText(objects_test::SystemDb(), "<Tekrin>" + plain + "</Tekrin>");
    ASSERT_EQ(parts.Count(), 1);
    EXPECT_EQ(parts[0].Indent, "L.\"A&B\"");
}

TEST_F(ScaffoldExport, OnlyTheNamedElementsBelowEachOtherAreWalked) {
    // Elements of other names are passed over with everything inside them,
    // and a named element counts only below the one before it in the walk.
    const std::string text = R"(<Tekrin>
<Stripe Related_Wall="1" Manufact_No="1" System_No="2"><Scaffold><Depth>
  <Extra><Column index="7"><Level index="7" Z="7"><Component Service_No="7">
    <Article name="L.HIDDEN"/></Component></Level></Column></Extra>
  <Column index="1"><Level index="2" Z="0.5">
    <Article name="L.TOOHIGH"/>
    <Component Service_No="116"><Article name="L.A"/><Note><Article name="L.NOTE"/></Note></Component>
  </Level></Column>
  <Level index="9" Z="9"><Component Service_No="9"><Article name="L.NOCOLUMN"/></Component></Level>
</Depth></Scaffold></Stripe>
<Scaffold><Depth><Column index="5"><Level index="5" Z="5"><Component Service_No="5">
  <Article name="L.NOSTRIPE"/></Component></Level></Column></Depth></Scaffold>
<Stripe Related_Wall="2" Manufact_No="1" System_No="4"><Scaffold><Depth><Column index="0">
  <Level index="0" Z="0.3"><Component Service_No="117"><Article name="L.B"/></Component></Level>
</Column></Depth></Scaffold></Stripe>
</Tekrin>)";
    TAAScaffoldList parts;
    parts.LoadFromText(objects_test::SystemDb(), text);
    // Only L.A and L.B have the full chain of elements above them. L.HIDDEN and L.NOTE lie inside
    // elements of other names, L.TOOHIGH has no component, L.NOCOLUMN's level is outside a column,
    // and L.NOSTRIPE is outside a stripe.
    ASSERT_EQ(parts.Count(), 2);
    // The two leading empty values are the project and scaffold ids, which this load was not
    // given. Column 1 and row 2 show that neither the 7s of the skipped element nor the 9s of the
    // stray level got into the part.
    EXPECT_EQ(parts[0].GetAsCSV(), ",,L.A,1,2,116,1,1,2,0.50");
    EXPECT_EQ(parts[1].GetAsCSV(), ",,L.B,1,4,117,2,0,0,0.30");
}

TEST_F(ScaffoldExport, AnExportBrokenAfterItsPartsLeavesNoPart) {
    std::string broken = kExport;
    // The 9 is the length of "</Tekrin>". Replacing the end tag puts the error behind all five
    // parts, so they have been passed by the time it is met and still must not remain in the list.
    broken.replace(broken.rfind("</Tekrin>"), 9, "<Stripe>");
    TAAScaffoldList parts;
    EXPECT_THROW(parts.LoadFromText(objects_test::SystemDb(), broken), Exception);
    EXPECT_EQ(parts.Count(), 0);
    // A part's own fault keeps the parts before it.
    std::string badNumber = kExport;
    // Only the fourth part's number is spoiled and the XML stays well-formed. The three parts
    // before it are therefore kept, in contrast to the broken document above.
    badNumber.replace(badNumber.find("Service_No=\"117\""), 16, "Service_No=\"x\"");
    EXPECT_THROW(parts.LoadFromText(objects_test::SystemDb(), badNumber), Exception);
    EXPECT_EQ(parts.Count(), 3);
}

// The export file is read as its text whatever the encoding (the text
// ReadTextFile gives): UTF-8 as it is read, anything else found on the way
// (also after every part was read) from the start again as the whole
// decoded text, with no part twice.
TEST_F(ScaffoldExport, TheExportFileGivesThePartsOfItsTextInEveryEncoding) {
    // The comment's 200000 characters put a long distance between the last part and whatever
    // follows, so that a reader taking the file in pieces has handled the parts before it meets
    // the odd bytes.
    const std::string padding = "<!--" + std::string(200000, '.') + "-->";
    std::string late = kExport;
    // FC and DF are "ü" and "ß" in Windows-1252, but FC never occurs in UTF-8. The literal is
    // split before the "e" because that letter would otherwise count as another hexadecimal digit.
    late.insert(late.rfind("</Tekrin>"), padding + "<!-- Gr\xFC\xDF" "e -->");
    std::string cp1252 = kExport;
    // Turns each two-byte UTF-8 "ü" into the single byte FC. The loop ends because the replacement
    // never contains the pair it searches for.
    for (std::size_t at; (at = cp1252.find("\xC3\xBC")) != std::string::npos;)
        cp1252.replace(at, 2, "\xFC");
    // FF FE is the byte-order mark of little-endian UTF-16, so the loop below writes the low byte
    // of each unit first.
    std::string utf16 = "\xFF\xFE";
    for (const char16_t c : platform::Utf8ToUtf16(kExport)) {
        utf16 += char(c & 0xFF);
        utf16 += char(c >> 8);
    }
    const std::vector<std::pair<std::string, std::string>> files = {
        {"UTF-8", kExport},
        {"UTF-8, long", std::string(kExport).insert(std::string(kExport).rfind("</Tekrin>"), padding)},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + std::string(kExport)},
        {"not UTF-8 only at the end", late},
        {"Windows-1252", cp1252},
        {"UTF-16", utf16},
    };
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        Write(Path("Polling.xml"), bytes);
        // The reference list gets the decoded text in one go, and reading the file directly has to
        // give the same parts and names.
        TAAScaffoldList expected;
        ASSERT_NO_THROW(expected.LoadFromText(objects_test::SystemDb(),
                                              ReadTextFile(Path("Polling.xml")), "P", "S"));
        TAAScaffoldList parts;
        ASSERT_NO_THROW(parts.LoadFromFile(objects_test::SystemDb(), Path("Polling.xml"), "P", "S"));
        // Five and not ten: starting again after a late encoding change must drop the parts read
        // in the first pass.
        ASSERT_EQ(parts.Count(), 5) << what;
        EXPECT_EQ(parts.GetAsCSV(), expected.GetAsCSV()) << what;
        EXPECT_EQ(parts[0].SystemUI, expected[0].SystemUI) << what;
        // In the excepted file the bytes at the end make the whole text count as Windows-1252. The
        // two UTF-8 bytes of each "ü" then become two characters, so the name differs from the one
        // below but still agrees with the reference list.
        if (what != "not UTF-8 only at the end") {
            EXPECT_EQ(parts[0].SystemUI, "Stahl-Rahmengerüst 0,73 / 1,09 m") << what;
        }
    }
    // A broken file leaves no part; a missing one says which.
    std::string broken = late;
    // Combines both troubles: the encoding changes late, and the text is also not well-formed at
    // its end.
    broken.replace(broken.rfind("</Tekrin>"), 9, "<Stripe>");
    Write(Path("Polling.xml"), broken);
    TAAScaffoldList parts;
    EXPECT_THROW(parts.LoadFromFile(objects_test::SystemDb(), Path("Polling.xml")), Exception);
    EXPECT_EQ(parts.Count(), 0);
    // Caught by hand because the message has to name the missing file.
    try {
        parts.LoadFromFile(objects_test::SystemDb(), Path("none.xml"));
        ADD_FAILURE() << "a missing file was read";
    } catch (const platform::IoError& e) {
        EXPECT_NE(std::string(e.what()).find("none.xml"), std::string::npos) << e.what();
    }
}

TEST_F(ScaffoldExport, PartsAreStoredPerProjectAndScaffold) {
    const fs::path db = Path("dynamic.sqlite");
    Write(Path("Polling.xml"), kExport);
    TAAScaffoldList parts;
    parts.LoadFromFile(objects_test::SystemDb(), Path("Polling.xml"), "P-1", "S-1");
    ASSERT_TRUE(parts.CreateTable(db));
    parts.SaveToDatabase(db, "P-1", "S-1");
    // Saving again replaces the rows of this project and scaffold, so the table holds 5 rows and
    // not 10.
    parts.SaveToDatabase(db, "P-1", "S-1");
    EXPECT_EQ(RowCount(db, "Scaffold"), 5);

    TAAScaffoldList loaded;
    loaded.LoadFromDatabase(db, "P-1", "S-1");
    EXPECT_EQ(loaded.GetAsCSV(), parts.GetAsCSV());
    EXPECT_EQ(loaded[0].SystemUI, "");  // not stored
    loaded.LoadFromDatabase(db, "P-1", "S-2");
    EXPECT_EQ(loaded.Count(), 0);

    // Deleting where nothing matches still counts as success and leaves the table alone. The
    // second id is the scaffold's here.
    EXPECT_TRUE(loaded.DeleteTask(db, "P-1", "S-2"));
    EXPECT_EQ(RowCount(db, "Scaffold"), 5);
    EXPECT_TRUE(loaded.DeleteProject(db, "P-1"));
    EXPECT_EQ(RowCount(db, "Scaffold"), 0);
}

TEST_F(ScaffoldExport, AnExportWrittenInTheWindowsCodePageIsRead) {
    std::string text = kExport;
    // "Süd" in Windows-1252, as older exports write it.
    text.replace(text.find("Süd"), std::string("Süd").size(),
                 "S\xFC"
                 "d");
    // E9 is "é" in Windows-1252, and 18 is the length of "Unbekanntes System". No split is needed
    // here because "m" is not a hexadecimal digit, unlike the "d" above.
    text.replace(text.find("Unbekanntes System"), 18, "Unbekanntes Syst\xE9m");
    Write(Path("Polling.xml"), text);
    TAAScaffoldList parts;
    parts.LoadFromFile(objects_test::SystemDb(), Path("Polling.xml"));
    ASSERT_EQ(parts.Count(), 5);
    // The fourth part belongs to the stripe whose name was changed, so the decoded "é" is visible
    // here.
    EXPECT_EQ(parts[3].SystemUI, "Unbekanntes Systém");
}

}  // namespace
