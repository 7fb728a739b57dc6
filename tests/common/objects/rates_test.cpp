/*
 * Loads, builds and stores the rate objects for lifts, calculations, cars, crews and depots, and
 * compares most results as CSV lines, so that one string covers a whole object. Values reach the
 * objects by three ways: ini text written to the scratch folder, the constructors' own defaults,
 * and SQLite tables. The typed suite repeats one database round trip for each of the five list
 * types and compares the table a list creates with those in the built databases. The installation
 * defaults are shared by the whole process and read when a crew or depot is built, so the test
 * that changes them must restore them.
 */
#include "common/objects/rates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using namespace common;
using objects_test::ScratchTest;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

class RateFiles : public ScratchTest {
protected:
    // Each call overwrites the same rates.ini, so a returned path holds only the latest text and
    // has to be loaded before the next call.
    fs::path Ini(const std::string& text) {
        const fs::path file = Path("rates.ini");
        Write(file, text);
        return file;
    }
};

TEST_F(RateFiles, LiftSectionsTakeTheFixedDefaultsNotTheConstructors) {
    TAALiftList lifts;
    lifts.LoadFromFile(
        Ini("[Lift1]\nLift_Name=Handtransport\n\n"
            "[Lift2]\nLift_No=2\nLift_Name=Bauaufzug 60\nLift_persons=2\n"
            "Average_capacity_in_kg=30\nCarriage_loading_time=2.5\n"
            "Speed_in_m_per_min=54\nDeceleration_per_level=0\nRail_length=x\n"));
    ASSERT_EQ(lifts.Count(), 2);
    const TAALift& bare = lifts[0];
    EXPECT_EQ(bare.Name, "Handtransport");
    // Missing numeric keys become 0 here, while a lift built directly starts with number 1,
    // capacity 20, speed 15 and deceleration 2.
    EXPECT_EQ(bare.No, 0);
    EXPECT_EQ(bare.Speed_in_m_per_min, 0);
    EXPECT_EQ(bare.Average_capacity_in_kg, 0);
    // The name does not decide this: a constructed lift is also called Handtransport and answers
    // true with its deceleration of 2.
    EXPECT_FALSE(bare.IsHandTransport());  // deceleration 0
    // Rail_length=x is no number and ends as 0.00, and the absent keys print as 0 or 0.00 in their
    // columns.
    EXPECT_EQ(lifts[1].GetAsCSV(), "2,Bauaufzug 60,2,0,30,2.50,0.00,0.00,54,0,0.00");

    lifts.LoadFromFile(Path("missing.ini"));  // nothing, and no failure
    EXPECT_EQ(lifts.Count(), 2);
}

TEST_F(RateFiles, CrewAndDepotKeepTheirDefaultsForMissingKeys) {
    TAAPersonalList crews;
    crews.LoadFromFile(
        Ini("[Gruppe A]\nName=Gruppe A\nCarrierPersons=2\nLiftpersons=1\n"
            "[Gruppe B]\nAssemblyPersons=zwei\n"));
    ASSERT_EQ(crews.Count(), 2);
    EXPECT_EQ(crews[0].AssemblyPersons, 3);
    EXPECT_EQ(crews[0].CarrierPersons, 2);
    EXPECT_EQ(crews[0].LiftPersons, 1);
    EXPECT_EQ(crews[0].GroupLeader, InstallationDefaults().GroupLeader);
    EXPECT_EQ(crews[1].AssemblyPersons, 3);  // not a number
    // The section title is not taken as the name: [Gruppe B] has no Name key, so the crew keeps
    // the constructor's name.
    EXPECT_EQ(crews[1].Name, "Gruppe 1");

    TAAPlaceList places;
    places.LoadFromFile(Ini("[Lager Nord]\nNo=2\nTown=Nordstadt\nDistanceWalk=12.5\n"));
    ASSERT_EQ(places.Count(), 1);
    const TAAPlace& place = places[0];
    EXPECT_EQ(place.Name, InstallationDefaults().PlaceName);
    EXPECT_EQ(place.Town, "Nordstadt");
    EXPECT_EQ(place.GetCSVHeader(),
              "No,Name,Street,Town,Zip,DistanceStreet,AverageSpeed,DistanceWalk");
    // Only No, Town and DistanceWalk come from the file. The other values are spelled out
    // defaults, so this line holds only while the installation defaults are unchanged.
    EXPECT_EQ(place.GetAsCSV(), "2,Lager,Lagerstraße 1,Nordstadt,12345,30.00,60.00,12.50");
}

TEST_F(RateFiles, CalculationCurrencyIsTheFirstCharacter) {
    // A present but empty key and an absent key differ: the first gives an empty currency, the
    // second the default "$". The euro sign takes three bytes in UTF-8 and must come through
    // whole.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Company_currency=EUR\n", "E"},
        {"Company_currency=€\n", "€"},
        {"Company_currency=\n", ""},
        {"", "$"},
    };
    for (const auto& [line, currency] : cases) {
        TAACalculationList calculations;
        calculations.LoadFromFile(Ini("[Calculation]\n" + line));
        ASSERT_EQ(calculations.Count(), 1);
        EXPECT_EQ(calculations[0].Company_currency, currency) << line;
        EXPECT_EQ(calculations[0].Name, "Original");
        EXPECT_EQ(calculations[0].Erection_Factor, 0);  // the fixed default, not 60
    }
    EXPECT_EQ(FirstCharacter("Ärger"), "Ä");
    // E2 opens a three-byte character but only two bytes are there, so just the lead byte comes
    // back.
    EXPECT_EQ(FirstCharacter("\xE2\x82"), "\xE2");  // a cut character
}

TEST(RateObjects, DefaultsAndCsvLines) {
    TAAWriterObject writer;
    const TAACar car(&writer);
    EXPECT_EQ(car.GetAsCSV(), "1,LKW1,0.40,30.00,4.00");
    EXPECT_EQ(car.GetCSVHeader(),
              "No,Name,transport_price_per_t_km,loading_time_per_t,average_capacity_in_t");

    const TAALift lift(&writer);
    EXPECT_TRUE(lift.IsHandTransport());
    EXPECT_EQ(lift.GetAsCSV(), "1,Handtransport,3,10,20,0.00,0.00,0.00,15,2,0.00");

    const TAACalculation calculation(&writer);
    EXPECT_EQ(calculation.GetAsCSV(),
              "1,Original,Name Ihrer Firma,€,4,60.00,0.00,0.45,0.00,27.61,27.61,9.00");

    const TAAPersonal crew(&writer);
    EXPECT_EQ(crew.GetAsCSV(), "1,Gruppe 1,Vorarbeiter,3,0,0");

    // Every CSV line has as many values as its header names.
    const TAAPlace place(&writer);
    // Counting commas is enough here because none of the default values contains one itself.
    for (const TAAObject* object :
         std::vector<const TAAObject*>{&car, &lift, &calculation, &crew, &place}) {
        const auto commas = [](const std::string& s) {
            return std::count(s.begin(), s.end(), ',');
        };
        EXPECT_EQ(commas(object->GetAsCSV()), commas(object->GetCSVHeader())) << object->GetAsCSV();
    }

    TAALift copy(&writer);
    TAALift source(&writer);
    // Both lifts start with equal defaults, so these two changed fields are what shows that Assign
    // copies.
    source.Name = "Bauaufzug";
    source.Rail_length = 4;
    copy.Assign(source);
    EXPECT_EQ(copy.GetAsCSV(), source.GetAsCSV());
}

TEST(RateObjects, InstallationDefaultsGiveNewCrewsAndDepots) {
    const TAAInstallationDefaults before = InstallationDefaults();
    TAAInstallationDefaults ours = before;
    ours.GroupLeader = "Meister Lampe";
    ours.PlaceName = "Bauhof";
    SetInstallationDefaults(ours);
    TAAWriterObject writer;
    EXPECT_EQ(TAAPersonal(&writer).GroupLeader, "Meister Lampe");
    EXPECT_EQ(TAAPlace(&writer).Name, "Bauhof");
    // Later tests in this process compare with the original defaults. The checks above use EXPECT,
    // which does not leave the test on a failure, so this line is still reached.
    SetInstallationDefaults(before);
}

// The five lists through a database, each with its own table.
template <class List>
class RateStore : public ScratchTest {};

using RateLists =
    ::testing::Types<TAALiftList, TAACalculationList, TAACarList, TAAPersonalList, TAAPlaceList>;
TYPED_TEST_SUITE(RateStore, RateLists);

TYPED_TEST(RateStore, RowsGoInAndComeBack) {
    const fs::path db = this->Path("dynamic.sqlite");
    TypeParam list;
    list.AddNew();
    auto& second = list.AddNew();
    second.No = 2;
    // Quotes, a semicolon and SQL words in the name: the comparison below holds only if they are
    // stored as plain text.
    second.Name = "Zweiter \"Satz\"; drop table x";
    ASSERT_TRUE(list.CreateTable(db));
    list.SaveToDatabase(db);

    TypeParam loaded;
    loaded.LoadFromDatabase(db);
    EXPECT_EQ(loaded.GetAsCSV(), list.GetAsCSV());
    EXPECT_EQ(objects_test::ScratchTest::RowCount(db, list.GetTableName()), 2);
}

TYPED_TEST(RateStore, TheShippedSystemDatabaseHasTheListsTable) {
    // The shipped table has exactly the columns the list creates.
    const fs::path db = this->Path("created.sqlite");
    TypeParam list;
    list.CreateTable(db);
    const auto columns = [&](const fs::path& file) {
        platform::Database connection =
            platform::Database::Open(file, platform::OpenMode::ReadOnly);
        platform::Statement info =
            connection.Prepare("select name, type, \"notnull\" from pragma_table_info(?)");
        info.BindAll({list.GetTableName()});
        std::vector<std::string> result;
        while (info.Step())
            result.push_back(info.Text(0) + " " + info.Text(1) + " " + info.Text(2));
        return result;
    };
    EXPECT_EQ(columns(objects_test::SystemDb()), columns(db));
    EXPECT_EQ(columns(objects_test::DynamicDb()), columns(db));

    TypeParam shipped;
    shipped.LoadFromDatabase(objects_test::SystemDb());
    EXPECT_GE(shipped.Count(), 1);
}

TEST(ShippedRates, TheSystemDatabaseRatesRead) {
    TAALiftList lifts;
    lifts.LoadFromDatabase(objects_test::SystemDb());
    ASSERT_EQ(lifts.Count(), 4);
    EXPECT_EQ(lifts[0].Name, "Handtransport");
    // Unlike the bare ini section of the same name, the stored row does count as hand transport.
    EXPECT_TRUE(lifts[0].IsHandTransport());
    EXPECT_EQ(lifts[2].Speed_in_m_per_min, 20);

    TAACalculationList calculations;
    calculations.LoadFromDatabase(objects_test::SystemDb());
    ASSERT_EQ(calculations.Count(), 1);
    EXPECT_EQ(calculations[0].Company_currency, "€");
}

}  // namespace
