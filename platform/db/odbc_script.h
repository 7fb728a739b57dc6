// Scripts of several SQL statements for the databases reached through ODBC.
// Unlike SQLite, these servers take one statement at a time, so the script
// is cut into statements here, the way SQL tools cut them: at the statement
// terminator outside quotes, identifiers and comments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/odbc.h"

namespace platform {

// What the cutting knows of the server's syntax:
//   Generic    '...' and "..." with doubled quotes, -- and /* */ comments;
//   MySql      also `...` and # comments; "--" starts a comment only before
//              a blank.  A backslash is a plain character: the sessions that
//              run these scripts set NO_BACKSLASH_ESCAPES, so that quoting by
//              doubling the quote cannot be undone by a backslash;
//   SqlServer  also [...] identifiers, and a line "GO" ends a statement.
// In every dialect a line "DELIMITER <token>" at the start of a statement
// makes <token> the terminator (default ";"), for procedure bodies that hold
// semicolons; the line itself is not sent.
enum class SqlDialect { Generic, MySql, SqlServer };

struct ScriptStatement {
    std::string text;  // without its terminator, trimmed
    int line = 0;      // 1-based line of its first character
};

// The statements of script in order.  Parts that hold only blanks and
// comments are dropped.  An unclosed quote or comment runs to the end of the
// text (the server then reports it).
std::vector<ScriptStatement> SplitSqlScript(std::string_view script, SqlDialect dialect);

// Runs the statements of script one by one.  The first failing statement
// throws OdbcError "statement N (line L): <message>"; the statements before
// it stay done.  Returns the number of statements run.
int ExecOdbcScript(OdbcConnection& connection, std::string_view script, SqlDialect dialect);

}  // namespace platform
