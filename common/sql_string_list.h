// Assembles one SQL statement at a time from lines: a head, then column
// definitions or values, then a closing line.  Values never enter the text:
// each becomes the marker "?" and is bound, in order, when the statement
// runs, so quotes or semicolons in a value cannot change the statement.
//
//   ssl.Clear();
//   ssl.AddFormat("insert into %s values (", {table});   // a checked identifier
//   ssl.AddValue(id); ssl.AddValue(name); ssl.AddValue(weight);
//   ssl.Add(");");
//   run(ssl.Text(), ssl.Params());
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/numbers.h"

namespace common {

// A bound value: text, integer or floating point.
using SqlParam = std::variant<std::string, int32_t, double>;

class TDataBaseSqlStringList {
public:
    // Removes all lines and bound values; the next member or value comes
    // without a leading comma.
    void Clear();
    // One line formatted with the en-US settings, for statement heads that
    // carry a table name.  Never for values.  Leaves the comma logic alone.
    void AddFormat(std::string_view format, std::initializer_list<platform::FormatArg> args);
    // A column definition line, preceded by ", " unless it is the first.
    void AddMember(std::string_view value);
    // A marker line, preceded by ", " unless it is the first, with the value
    // bound as text, as an integer, or as a floating-point number rounded to
    // two decimals (what "%f" writes: 12.3456 is bound as 12.35, and a
    // date-time keeps its day and hundredths of a day).
    void AddValue(std::string_view value);
    void AddValue(const char* value) { AddValue(std::string_view(value)); }
    void AddValue(int32_t value);
    void AddValue(double value);
    // Any other line, as it is (")", ");").
    void Add(std::string_view line);

    const std::vector<std::string>& Lines() const { return lines_; }
    // The lines joined with line breaks, as the script runner gets them.
    std::string Text() const;
    const std::vector<SqlParam>& Params() const { return params_; }
    bool IsFirst() const { return isFirst_; }

    static constexpr std::string_view kMarker = "?";

private:
    void AddMarker();

    std::vector<std::string> lines_;
    std::vector<SqlParam> params_;
    bool isFirst_ = true;
};

}  // namespace common
