// One open database of a connection definition, for the length of one call.
//
//   Database ending ".SQLITE" (any case)  the plain file or its enciphered
//                                         twin (common::OpenEncrypt)
//   DriverID SQLite, another extension     the plain SQLite file
//   DriverID MySQL                         unixODBC, MariaDB / MySQL driver
//   DriverID MSSQL                         unixODBC, SQL Server driver
//   DriverID ODBC                          unixODBC, data source DataSource
//
// A query never creates a database file; a script may (it is how a new
// SQLite database is set up).
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "platform/db/database.h"
#include "platform/db/odbc.h"
#include "platform/db/odbc_script.h"
#include "sql/connection_defs.h"

namespace quorsql {

enum class Purpose { Query, Script };

class DatabaseSession {
public:
    // Throws the platform's error (platform::DbError, platform::OdbcError)
    // or common::Exception for a definition that names no usable database.
    static DatabaseSession Open(const ConnectionDefinition& definition, Purpose purpose);

    // Runs one statement that yields rows and returns them as the result
    // text.  A statement that yields no rows is refused before it runs.
    std::string Query(std::string_view sql);
    // Runs the statements in order; the first failure throws and the
    // statements before it stay done.
    void Script(std::string_view script);

    void Close();

private:
    DatabaseSession() = default;
    std::variant<std::monostate, platform::Database, platform::OdbcConnection> connection_;
    platform::SqlDialect dialect_ = platform::SqlDialect::Generic;
};

// The ODBC login a server definition describes (exposed for tests; it holds
// the password).
platform::OdbcLogin OdbcLoginOf(const ConnectionDefinition& definition,
                                platform::SqlDialect& dialect);

}  // namespace quorsql
