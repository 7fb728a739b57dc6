// The text a query answers with: its rows as a JSON array of objects, laid
// out on CR LF lines with fixed indents, one field a line.  Each field
// belongs to one of three groups, which decides how its values are written:
//
//   Integer  whole numbers without quotes ("%d"); NULL gives 0
//   Float    numbers without quotes ("%g", '.' always, at most 15 digits);
//            NULL gives 0
//   Text     the value's text in quotes, escaped for JSON; NULL gives ""
//
// Which database types fall into which group is decided where the columns
// are described (sqlite_query.cpp, odbc_query.cpp; see docs/sql-library.md).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/database.h"

namespace quorsql {

enum class FieldGroup { Integer, Float, Text };

struct FieldDef {
    std::string name;
    FieldGroup group = FieldGroup::Text;
    // A Boolean field: its text is "True" or "False".
    bool boolean = false;
};

// The text between the quotes of a JSON string: '"', '\' and the control
// characters are escaped; everything else (UTF-8 included) stays.
std::string JsonEscape(std::string_view text);

// One field's value as it appears after "name": .  Throws common::Exception
// for a value that its group cannot show (text that is no number in a
// numeric field), naming the field.
std::string FieldValueText(const FieldDef& field, const platform::DbValue& value);

// Builds the result text row by row.
class ResultTextWriter {
public:
    explicit ResultTextWriter(std::vector<FieldDef> fields);

    const std::vector<FieldDef>& Fields() const { return fields_; }
    // One row, a value per field in field order.
    void AddRow(std::span<const platform::DbValue> values);
    // The finished text; the writer is spent afterwards.
    std::string Finish();

private:
    std::vector<FieldDef> fields_;
    std::string text_;
    size_t rows_ = 0;
};

}  // namespace quorsql
