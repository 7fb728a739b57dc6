/*
 * Checks how SQL text and its bound values are built up side by side. Each added value puts a "?"
 * line into the text and the value itself into the parameter list, so both must stay in the same
 * order. A first-entry flag decides whether a member or value gets a leading comma, and Clear sets
 * it back.
 */
#include "common/sql_string_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "common/exception.h"

namespace {

using common::SqlParam;

TEST(SqlStringList, InsertStatementWithBoundValues) {
    common::TDataBaseSqlStringList ssl;
    ssl.AddFormat("insert into %s values (", {"Scaffold"});
    // The quote and the semicolon reach only the parameter list, never the statement text.
    ssl.AddValue("O'Brien; drop table Scaffold");
    ssl.AddValue(int32_t{42});
    ssl.AddValue(12.3456);
    ssl.Add(");");
    EXPECT_EQ(ssl.Text(), "insert into Scaffold values (\n?\n, ?\n, ?\n);");
    const std::vector<SqlParam> expected = {std::string("O'Brien; drop table Scaffold"), 42, 12.35};
    EXPECT_EQ(ssl.Params(), expected);
}

TEST(SqlStringList, CommaLogic) {
    common::TDataBaseSqlStringList ssl;
    ssl.AddFormat("create table if not exists %s (", {"Lift"});
    ssl.AddMember("ID integer");
    // The formatted line neither takes a comma nor uses up or resets the flag, so "Name text"
    // still gets its comma.
    ssl.AddFormat("-- %d", {1});  // a formatted line between members keeps the commas going
    ssl.AddMember("Name text");
    ssl.Add(")");
    EXPECT_EQ(ssl.Lines(), (std::vector<std::string>{"create table if not exists Lift (",
                                                     "ID integer", "-- 1", ", Name text", ")"}));
    EXPECT_FALSE(ssl.IsFirst());
    ssl.Clear();
    EXPECT_TRUE(ssl.IsFirst());
    EXPECT_TRUE(ssl.Lines().empty());
    EXPECT_TRUE(ssl.Params().empty());
    ssl.AddValue(int32_t{1});
    EXPECT_EQ(ssl.Lines().front(), "?");
}

TEST(SqlStringList, FloatingValuesAreBoundRoundedToTwoDecimals) {
    struct Case {
        double value;
        double bound;
    };
    // 0.125 is exact in binary and therefore a true half: it becomes 0.13, where rounding to even
    // would give 0.12.
    const Case cases[] = {
        {12.3456, 12.35}, {2.5, 2.5},
        {0.125, 0.13},  // the text rounds halves away from zero
        {-0.125, -0.13},  {44000.999, 44001.0},
        {1e-9, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        common::TDataBaseSqlStringList ssl;
        ssl.AddValue(c.value);
        ASSERT_EQ(ssl.Params().size(), 1u);
        EXPECT_EQ(std::get<double>(ssl.Params()[0]), c.bound);
    }
    common::TDataBaseSqlStringList ssl;
    EXPECT_THROW(ssl.AddValue(std::nan("")), common::Exception);
    EXPECT_TRUE(ssl.Lines().empty());  // nothing half-added
}

}  // namespace
