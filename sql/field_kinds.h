// Which group of the result text (sql/result_text.h) a database column
// belongs to.  The table is in docs/sql-library.md; in short:
//
//   Integer  8-, 16- and 32-bit integers, signed or not
//   Float    single and double floats, money and currency
//   Text     64-bit and auto-increment integers, Booleans ("True" /
//            "False"), decimals, texts, dates and times, GUIDs, binary
//            (as hexadecimal digits) and anything unknown
#pragma once

#include <optional>
#include <string_view>

#include "platform/db/odbc.h"
#include "sql/result_text.h"

namespace quorsql {

// A SQLite column by its declared type ("INTEGER", "varchar(20)",
// "DOUBLE PRECISION"), case ignored.  nullopt for an empty declared type
// (an expression), whose group follows its first value.
std::optional<FieldDef> FieldOfDeclaredType(std::string_view name, std::string_view declType);

// A SQLite expression column by the storage class of its first value:
// integers are SQLite's 64-bit integers (Text), reals are Float, the rest
// Text.
FieldDef FieldOfExpression(std::string_view name, platform::DbValue::Kind firstValue);

// An ODBC result column.
FieldDef FieldOfOdbcColumn(const platform::OdbcColumn& column);

}  // namespace quorsql
