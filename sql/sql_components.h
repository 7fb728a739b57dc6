// The library's database container: runs a query or a script against the
// database that a connection definition names, and answers through the
// result callbacks of the call (SetData for the result, SetError for a
// failure).  Made once when the library loads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorsql {

// SetData or SetError of the result exchange: stores the text, returns its
// signed byte length.
using TSetValue = int32_t (*)(std::string_view);

class TDlgSQLComponents {
public:
    // The rows of query as the result text (sql/result_text.h), or SetError
    // of the message.  The definition file is read anew each time; the
    // connection is open only during the call.
    int32_t ExecuteQuery(TSetValue SetError, TSetValue SetData,
                         const std::string& ConnectionDefFileName,
                         const std::string& ConnectionDefName, const std::string& Query);
    // Runs the statements of script in order, "OK" when all ran.  The first
    // failing statement ends the script with its message; the statements
    // before it stay done.
    int32_t ExecuteScript(TSetValue SetError, TSetValue SetData,
                          const std::string& ConnectionDefFileName,
                          const std::string& ConnectionDefName, const std::string& Script);
};

// The container of this library, made on first use (the library's start).
TDlgSQLComponents& TheSQLComponents();

}  // namespace quorsql
