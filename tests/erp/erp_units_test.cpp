// The parts of the bridge library that need no server: the wrapper and the
// parameter checks, dates and time stamps, addresses and working orders,
// the job file and the file of free-defined parts, name formats and grids.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/exception.h"
#include "erp/job_files.h"
#include "erp/nelo_checks.h"
#include "erp/nelo_records.h"
#include "erp/nelo_rest_connect.h"
#include "platform/base/datetime.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Turns a thrown error into text that can be compared. If nothing is thrown, the fixed text "(no
// error)" makes the comparison fail. An exception not derived from std::exception passes through.
template <class Work>
std::string Message(Work&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(NeloChecks, WrapperAndChecks) {
    // A Windows path with quotes and backslashes still gives valid JSON.
    const std::string wrapped = nelo::ErrorJson("INI: File \"C:\\jobs\\a.ini\" not found\n");
    EXPECT_EQ(wrapped,
              "{\"error\":{\"message\":\"INI: File \\\"C:\\\\jobs\\\\a.ini\\\" not found\\n\"}}");
    // Parsing the text again gives back the original message, including the line break at its end.
    EXPECT_EQ(nlohmann::json::parse(wrapped)["error"]["message"],
              "INI: File \"C:\\jobs\\a.ini\" not found\n");

    std::string target = "old";
    // The first value wins if it isn't empty, otherwise the second one is taken. The old content
    // of the target doesn't count: "old" is replaced by "42", and then "42" by "7".
    nelo::RequireParam("KNR", target, "", "42");
    EXPECT_EQ(target, "42");
    nelo::RequireParam("KNR", target, "7", "42");
    EXPECT_EQ(target, "7");
    EXPECT_EQ(Message([&] { nelo::RequireParam("KNR", target, "", ""); }),
              "{\"error\":{\"message\":\"KNR is missing\"}}");
    std::string kept = "host";
    // Here the target's own value has priority, the opposite of RequireParam: "host" stays
    // although "other" is offered. It fails only when both are empty.
    nelo::RequireParam2("AuthorizationHost", kept, "other");
    EXPECT_EQ(kept, "host");
    std::string empty;
    EXPECT_EQ(Message([&] { nelo::RequireParam2("AuthorizationHost", empty, ""); }),
              "{\"error\":{\"message\":\"AuthorizationHost is missing\"}}");
    EXPECT_EQ(Message([] { nelo::RequireFile("NeloConectIni", "/no/such.ini"); }),
              "{\"error\":{\"message\":\"NeloConectIni: File \\\"/no/such.ini\\\" not found\"}}");
    // Blanks around the number are accepted, but trailing letters aren't.
    EXPECT_EQ(nelo::StrToInt(" 12 "), 12);
    EXPECT_EQ(Message([] { nelo::StrToInt("12a"); }), "'12a' is not a valid integer value");
    // The digits are valid, but the value exceeds 2147483647, the largest 32-bit integer. It gets
    // the same message instead of being cut off.
    EXPECT_EQ(Message([] { nelo::StrToInt("9999999999"); }),
              "'9999999999' is not a valid integer value");
}

TEST(NeloDates, JulianDaysAndUtcTimestamps) {
    // The day number changes at midnight, not at noon as with astronomical Julian dates, so
    // 23:59:59 still belongs to 2459786.
    EXPECT_EQ(nelo::JulianDayText(platform::EncodeDateTime(2022, 7, 25, 0, 0, 0)), "2459786");
    EXPECT_EQ(nelo::JulianDayText(platform::EncodeDateTime(2022, 7, 25, 23, 59, 59)), "2459786");
    EXPECT_EQ(nelo::JulianDayText(platform::EncodeDateTime(2022, 7, 26, 0, 0, 0)), "2459787");
    EXPECT_EQ(nelo::JulianDayDateText("2459786"), "2022-07-25");
    EXPECT_EQ(Message([] { nelo::JulianDayDateText("x"); }), "'x' is not a valid integer value");
    // This is a valid integer but lies far beyond the year 9999, so the range check has to catch
    // it.
    EXPECT_THAT(Message([] { nelo::JulianDayDateText("99999999"); }),
                HasSubstr("Julian cannot be represented as a DateTime"));

    // Local clock times go out unchanged, followed by "Z" (not converted).
    const char* saved = std::getenv("TZ");
    // Copied before TZ is changed, because setenv may invalidate the pointer from getenv.
    const std::string before = saved ? saved : "";
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    // In July this zone is two hours ahead of UTC, so a conversion would give 06:00. The December
    // case below would give 16:00 instead of 17:00.
    EXPECT_EQ(nelo::TimestampText(nelo::JulianDayTextToDateTime("2459786", 8)),
              "2022-07-25T08:00:00Z");
    EXPECT_EQ(nelo::TimestampText(platform::EncodeDateTime(2022, 12, 1, 17, 0, 0)),
              "2022-12-01T17:00:00Z");
    // A variable that wasn't set has to be removed again; setting it to an empty text would not be
    // the same state.
    if (saved) {
        setenv("TZ", before.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(NeloRecords, AddressesAndWorkingOrders) {
    nelo::TNeloAddressList list;
    // An empty list still gives valid JSON: the brackets with a blank line between them.
    list.ReadJson("[]");
    EXPECT_EQ(list.AsJsonSmall(), "[\r\n\r\n]");
    list.ReadJson(R"([{"id":1,"title":"Firma","name":"Bau & Söhne","postcode":10115,
                      "faxNumber":null,"extra":true},{"id":2,"name":"Gerüst \"Nord\""}])");
    // The postcode is a number in the input but is kept as text. The null fax number and the
    // unknown member "extra" don't stop the reading.
    EXPECT_EQ(list.Items()[0].postcode, "10115");
    EXPECT_EQ(
        list.AsJsonSmall(),
        "[\r\n{\n    \"id\": 1,\n    \"title\": \"Firma\",\n    \"name\": \"Bau & Söhne\"\n}"
        "\r\n,\r\n{\n    \"id\": 2,\n    \"title\": \"\",\n    \"name\": \"Gerüst \\\"Nord\\\"\"\n}"
        "\r\n]");
    const nlohmann::json whole = nlohmann::json::parse(list.Items()[0].AsJson());
    // The full form writes its 34 members even though the input named only a few; numbers that
    // were not given become 0.
    EXPECT_EQ(whole.size(), 34u);
    EXPECT_EQ(whole["debitorNumber"], 0);
    // The list has to be an array and a single address an object; the wrong kind throws, as does
    // an id that is text.
    EXPECT_THROW(list.ReadJson(R"({"id":1})"), common::Exception);
    EXPECT_THROW(nelo::TNeloAddress::FromJson("[]"), common::Exception);
    EXPECT_THROW(nelo::TNeloAddress::FromJson(R"({"id":"x"})"), common::Exception);

    nelo::TWorkingOrders order;
    order.description = "Job 1";
    order.projectNo = 25001;
    const nlohmann::json written = nlohmann::json::parse(order.AsJson());
    // Only two fields were set, yet the other members have to be present too, so the service
    // receives a complete order.
    for (const char* member :
         {"description", "detailDescription", "executionEndDate", "executionStartDate", "planData",
          "projectManager", "projectNo", "status", "taskSelection"}) {
        EXPECT_TRUE(written.contains(member)) << member;
    }
    EXPECT_EQ(written["planData"].size(), 3u);
}

// ------------------------------------------------------------ job files

class JobFiles : public ::testing::Test {
protected:
    // The stream is closed at the end of its statement, so the file is complete when its path is
    // returned. A second call with the same name replaces the content.
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path file = fs::current_path() / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
};

TEST_F(JobFiles, JobsInFileOrderWithCells) {
    const fs::path file = Write("jobs.json", R"({
        "7": {"jobname": "Nord", "date_start": 2459786, "date_end": 2459790, "weight": 1.5,
              "descrip": "Gerüst Nordseite", "type": "A", "image": "nord.png",
              "cells": [[1, 0, 0], [1, 1, 0]]},
        "3": {"jobname": "Süd", "date_start": 2459791, "date_end": 2459795, "cells": []}})");
    nelo::TFWWorkingOrderList jobs;
    jobs.ReadFromFile(file);
    ASSERT_EQ(jobs.Count(), 2);
    // The number comes from the key in the file, and the jobs keep the file's order: 7 stays
    // before 3 instead of being sorted.
    EXPECT_EQ(jobs.Items(0).JobNo, 7);
    EXPECT_EQ(jobs.Items(1).JobNo, 3);
    EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", jobs.Items(0).date_start),
              "2022-07-25 00:00");
    EXPECT_EQ(jobs.Items(0).image, "nord.png");
    // The first argument is the position in the list, not the job number. Position 0 is job 7,
    // which has the cell 1, 1, 0. A job without cells and a position past the end both answer
    // false.
    EXPECT_TRUE(jobs.FieldFilter(0, 1, 1, 0));
    EXPECT_FALSE(jobs.FieldFilter(0, 1, 2, 0));
    EXPECT_FALSE(jobs.FieldFilter(1, 1, 1, 0));
    EXPECT_FALSE(jobs.FieldFilter(5, 1, 1, 0));

    const std::string name = "\\\"" + (fs::current_path() / "missing.json").string() + "\\\"";
    EXPECT_EQ(Message([&] { jobs.ReadFromFile(fs::current_path() / "missing.json"); }),
              "{\"error\":{\"message\":\"File " + name + " not found\"}}");
    // In turn: no JSON at all, an array instead of an object, a key that isn't a number, a missing
    // start date, a date given as text, and a cell with two coordinates instead of three.
    for (const char* bad :
         {"not json", "[]", R"({"x1": {"date_start": 1, "date_end": 1}})",
          R"({"1": {"date_end": 2459786}})",
          R"({"1": {"date_start": "heute", "date_end": 2459786}})",
          R"({"1": {"date_start": 1, "date_end": 2459786, "cells": [[1, 2]]}})"}) {
        const fs::path broken = Write("broken.json", bad);
        EXPECT_THAT(Message([&] { jobs.ReadFromFile(broken); }), HasSubstr("Parser Error in"))
            << bad;
    }
    EXPECT_EQ(jobs.Count(), 2);  // a file that fails leaves the list as it was
}

TEST_F(JobFiles, FreeDefinedParts) {
    nelo::TFWFWFreeDefPartList parts;
    // Unlike the job file, a missing parts file is no error and leaves the list empty.
    parts.ReadFromFile(fs::current_path() / "none.json");
    EXPECT_EQ(parts.Count(), 0);
    parts.ReadFromFile(Write("parts.json", R"({
        "a": {"manu": 1, "sysno": 2, "articleno": "abc~X1~Y", "fw_cell": [3, 0, 1], "zbase": 2.5},
        "b": {"manu": 1, "sysno": 2, "articleno": "L.GHA095", "fw_cell": [1, 0, 0]}})"));
    ASSERT_EQ(parts.Count(), 2);
    // The text up to the first "~" is dropped and later ones stay, so "abc~X1~Y" becomes "X1~Y".
    EXPECT_EQ(parts.Items(0).ArticleNo, "X1~Y");
    // The outer parentheses keep the macro from taking the commas in the braces as separators
    // between its arguments.
    EXPECT_EQ(parts.Items(0).Cell, (nelo::TCells{3, 0, 1}));
    EXPECT_EQ(parts.Items(0).zbase, 2.5);
    EXPECT_FALSE(parts.Items(0).IsCounted);
    EXPECT_THAT(Message([&] { parts.ReadFromFile(Write("p.json", R"({"a": {"manu": 1}})")); }),
                HasSubstr("Parser Error in"));
}

TEST(NeloNames, FormatsHoldExactlyOneNumber) {
    EXPECT_EQ(nelo::FormatJobName("Job_%d.csv", 7), "Job_7.csv");
    // A doubled percent sign stands for one literal percent and doesn't count as the number's
    // place.
    EXPECT_EQ(nelo::FormatJobName("100%%_%d.txt", 0), "100%_0.txt");
    nelo::CheckNameFormat("JobNameFormat", "Job_%d.csv");
    // This is a literal percent followed by %d, so it still holds exactly one number. An error
    // would be thrown and fail the test.
    nelo::CheckNameFormat("JobNameFormat", "%%%d");
    // Refused are no number, two numbers, another conversion, %n even beside a good %d, a lone
    // percent sign, and a %d with a width.
    for (const char* bad : {"Job.csv", "Job_%d_%d.csv", "Job_%s.csv", "Job_%n%d", "%", "%5d"}) {
        EXPECT_THAT(Message([&] { nelo::CheckNameFormat("JobNameFormat", bad); }),
                    HasSubstr("JobNameFormat must hold exactly one %d"))
            << bad;
    }
}

TEST(NeloGrid, CellsRowsAndQuotes) {
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(nelo::ParseGridText(""), Rows{});
    // "~" separates cells and "^" separates rows, while ";" is ordinary text within a cell.
    EXPECT_EQ(nelo::ParseGridText("a~b;c^d~e"), (Rows{{"a", "b;c"}, {"d", "e"}}));
    // A "^" at the end closes the row and doesn't start another, empty one.
    EXPECT_EQ(nelo::ParseGridText("a~b^"), (Rows{{"a", "b"}}));
    // Inside quotes the separators are plain text and a doubled quote stands for one. The last row
    // is only "~", which gives two empty cells.
    EXPECT_EQ(nelo::ParseGridText("\"x~y^z\"~\"say \"\"hi\"\"\"^~"),
              (Rows{{"x~y^z", "say \"hi\""}, {"", ""}}));
}

}  // namespace
