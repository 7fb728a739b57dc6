/*
 * Opens the database a connection definition describes and runs queries or scripts on it. Open
 * chooses between a SQLite file and an ODBC connection and stores the result in the session's
 * variant; Query and Script then branch on what the variant holds, and throw when it holds
 * nothing. Both query paths work in the same order: refuse a statement without rows, describe the
 * columns as FieldDefs, hand these to a ResultTextWriter, add the rows and return the finished
 * text. The dialect set by Open matters only to ODBC scripts.
 */
#include "sql/database_session.h"

#include <sqlite3.h>

#include <optional>
#include <vector>

#include "common/connection_helper.h"
#include "common/exception.h"
#include "platform/base/text.h"
#include "sql/field_kinds.h"
#include "sql/result_text.h"

namespace quorsql {

namespace {

using platform::DbValue;

constexpr std::string_view kNoRows =
    "The query returns no result set; run statements that change data as a script";

// Where each result column of a SQLite query comes from: the database, table
// and column it reads, empty for an expression.
struct ColumnOrigin {
    std::string database;
    std::string table;
    std::string column;
};

// Prepares the text a second time, because the origins are asked of a raw sqlite3 handle; this
// statement is never stepped. A failed prepare gives an empty list, so callers must check the
// index before using it.
std::vector<ColumnOrigin> ColumnOrigins(sqlite3* db, std::string_view sql) {
    std::vector<ColumnOrigin> origins;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return origins;
    }
    // SQLite returns null for a column that is an expression, and a std::string must not be built
    // from null.
    const auto text = [](const char* s) { return s ? std::string(s) : std::string(); };
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        origins.push_back({text(sqlite3_column_database_name(stmt, i)),
                           text(sqlite3_column_table_name(stmt, i)),
                           text(sqlite3_column_origin_name(stmt, i))});
    }
    sqlite3_finalize(stmt);
    return origins;
}

// An integer column that SQLite numbers by itself: declared AUTOINCREMENT,
// or the INTEGER PRIMARY KEY that stands for the row id (the one primary
// key column, declared exactly INTEGER, in a table with row ids).
bool IsAutoIncrement(platform::Database& db, const ColumnOrigin& origin) {
    if (origin.table.empty()) return false;
    const char* declType = nullptr;
    int primaryKey = 0;
    int autoIncrement = 0;
    if (sqlite3_table_column_metadata(db.Handle(), origin.database.c_str(), origin.table.c_str(),
                                      origin.column.c_str(), &declType, nullptr, nullptr,
                                      &primaryKey, &autoIncrement) != SQLITE_OK) {
        return false;
    }
    // The AUTOINCREMENT flag settles it; the checks below are for a plain INTEGER PRIMARY KEY.
    if (autoIncrement) return true;
    // The type must be INTEGER itself: a key declared INT is an ordinary column and does not stand
    // for the row id.
    if (!primaryKey || !declType || !platform::EqualsNoCase(declType, "INTEGER")) return false;
    // PRIMARY KEY (a, b) counts 2 here, and then neither column is the row id.
    const auto keyColumns =
        db.QueryValue("SELECT count(*) FROM pragma_table_info(?1, ?2) WHERE pk > 0",
                      {origin.table, origin.database});
    // A row id key needs no index of its own. A table WITHOUT ROWID lists one with origin 'pk', so
    // a count above 0 rules the column out.
    const auto keyIndexes =
        db.QueryValue("SELECT count(*) FROM pragma_index_list(?1, ?2) WHERE origin = 'pk'",
                      {origin.table, origin.database});
    return keyColumns && keyColumns->AsInteger() == 1 && keyIndexes && keyIndexes->AsInteger() == 0;
}

// Takes each column's kind from its declared type and, where that gives none, from the value in
// the current row. The statement must therefore already stand on its first row when hasRow is
// true.
std::vector<FieldDef> SqliteFields(platform::Database& db, platform::Statement& statement,
                                   std::string_view sql, bool hasRow) {
    const std::vector<ColumnOrigin> origins = ColumnOrigins(db.Handle(), sql);
    std::vector<FieldDef> fields;
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        const std::string name = statement.ColumnName(i);
        std::optional<FieldDef> field = FieldOfDeclaredType(name, statement.ColumnDeclType(i));
        if (!field) {
            // Without a row there is no value to judge by, so the expression is described as Null.
            field = FieldOfExpression(name, hasRow ? statement.Kind(i) : DbValue::Kind::Null);
        } else if (field->group == FieldGroup::Integer && size_t(i) < origins.size() &&
                   IsAutoIncrement(db, origins[size_t(i)])) {
            // Integer columns that SQLite numbers itself are reported as text. The group is tested
            // first, so the catalogue queries run for integer columns only.
            field->group = FieldGroup::Text;
        }
        fields.push_back(std::move(*field));
    }
    return fields;
}

std::string SqliteQuery(platform::Database& db, std::string_view sql) {
    platform::Statement statement = db.Prepare(sql);
    // The check comes before the first Step, so a refused INSERT or UPDATE has changed nothing.
    if (statement.ColumnCount() == 0) throw common::Exception(std::string(kNoRows));
    // SQLite would read unbound markers as NULL and quietly return other rows than intended.
    if (statement.ParameterCount() > 0) {
        throw common::Exception("The query has parameter markers, but no values are given");
    }
    // The first row is fetched before the writer exists, because SqliteFields may need its values.
    // The loop then adds that row before it steps again, so it is not lost.
    bool hasRow = statement.Step();
    ResultTextWriter writer(SqliteFields(db, statement, sql, hasRow));
    std::vector<DbValue> values(writer.Fields().size());
    while (hasRow) {
        for (size_t i = 0; i < values.size(); ++i) values[i] = statement.Value(int(i));
        writer.AddRow(values);
        hasRow = statement.Step();
    }
    return writer.Finish();
}

// Picks the read call that suits the field: integers and booleans as Int64, whatever the boolean's
// group, then floats, then binary columns as bytes, and the rest as text. A database NULL arrives
// as an empty optional and becomes an empty DbValue.
DbValue ReadOdbcValue(platform::OdbcStatement& statement, int column, const FieldDef& field,
                      platform::OdbcType type) {
    const auto wrap = [](const auto& value) { return value ? DbValue(*value) : DbValue(); };
    if (field.group == FieldGroup::Integer || field.boolean) return wrap(statement.Int64(column));
    if (field.group == FieldGroup::Float) return wrap(statement.Double(column));
    if (type == platform::OdbcType::Binary) {
        const auto bytes = statement.Bytes(column);
        return bytes ? DbValue(platform::Blob{*bytes}) : DbValue();
    }
    return wrap(statement.Text(column));
}

// A call of a stored procedure ("CALL p()", "EXEC p", "{call p}"), whose
// rows are known only once it runs.
bool IsProcedureCall(std::string_view sql) {
    const size_t start = sql.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    sql.remove_prefix(start);
    if (sql.front() == '{') return true;
    // A lone word such as "CALL" has no delimiter; min turns npos into the text's length. For
    // "EXEC p" the end is 4 and the word is "EXEC". The whole word is compared, so "CALLER" does
    // not match.
    const size_t end = std::min(sql.find_first_of(" \t\r\n("), sql.size());
    const std::string_view word = sql.substr(0, end);
    return platform::EqualsNoCase(word, "CALL") || platform::EqualsNoCase(word, "EXEC") ||
           platform::EqualsNoCase(word, "EXECUTE");
}

std::string OdbcQuery(platform::OdbcConnection& connection, std::string_view sql) {
    platform::OdbcStatement statement = connection.Prepare(sql);
    // Zero columns before execution means no rows, except for a procedure call, which is let
    // through to run.
    if (statement.ColumnCount() == 0 && !IsProcedureCall(sql)) {
        throw common::Exception(std::string(kNoRows));
    }
    statement.Execute();
    std::vector<FieldDef> fields;
    std::vector<platform::OdbcType> types;
    // The columns are read after Execute, since a procedure's columns are not known earlier. Both
    // vectors grow together, so one index serves fields and types.
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        const platform::OdbcColumn column = statement.Column(i);
        fields.push_back(FieldOfOdbcColumn(column));
        types.push_back(column.type);
    }
    ResultTextWriter writer(fields);
    // A procedure that gave no rows answers an empty list.
    if (!fields.empty()) {
        std::vector<DbValue> values(fields.size());
        while (statement.Fetch()) {
            for (size_t i = 0; i < values.size(); ++i) {
                values[i] = ReadOdbcValue(statement, int(i), fields[i], types[i]);
            }
            writer.AddRow(values);
        }
    }
    statement.Close();
    return writer.Finish();
}

// Reads the timeout as plain digits: "30" gives 30, while empty text, "30s" or "-5" gives 0.
int LoginTimeout(const ConnectionDefinition& definition) {
    const std::string text = definition.ParamOrEmpty("LoginTimeout");
    int seconds = 0;
    for (const char c : text) {
        // The limit is tested before the next digit is added, so the largest possible result is
        // 1000009 and the int cannot overflow. One digit more gives 0.
        if (c < '0' || c > '9' || seconds > 100000) return 0;
        seconds = seconds * 10 + (c - '0');
    }
    return seconds;
}

}  // namespace

// Translates the definition into a login and sets dialect to match the driver. An unsupported
// DriverID throws and leaves dialect unchanged. The password goes into its own member, apart from
// the attributes.
platform::OdbcLogin OdbcLoginOf(const ConnectionDefinition& definition,
                                platform::SqlDialect& dialect) {
    const std::string driverId = definition.ParamOrEmpty("DriverID");
    const auto param = [&](std::string_view key) { return definition.ParamOrEmpty(key); };
    platform::OdbcLogin login;
    login.driver = param("ODBCDriver");
    login.extra = param("ODBCAdvanced");
    login.loginTimeoutSeconds = LoginTimeout(definition);
    if (platform::EqualsNoCase(driverId, "MySQL")) {
        dialect = platform::SqlDialect::MySql;
        // The named driver is only a default; an ODBCDriver entry takes precedence.
        if (login.driver.empty()) login.driver = "MariaDB Unicode";
        const std::string charset = param("CharacterSet");
        login.attributes = {{"SERVER", param("Server")},
                            {"PORT", param("Port")},
                            {"DATABASE", param("Database")},
                            {"UID", param("User_Name")},
                            {"CHARSET", charset.empty() ? "utf8mb4" : charset}};
        login.password = param("Password");
    } else if (platform::EqualsNoCase(driverId, "MSSQL")) {
        dialect = platform::SqlDialect::SqlServer;
        if (login.driver.empty()) login.driver = "ODBC Driver 18 for SQL Server";
        std::string server = param("Server");
        // The SQL Server driver takes the port after a comma: Server db1 with Port 1433 becomes
        // "db1,1433".
        if (!param("Port").empty()) server += "," + param("Port");
        login.attributes = {{"SERVER", server}, {"DATABASE", param("Database")}};
        // With operating system login, User_Name and Password are ignored even when the definition
        // has them.
        if (platform::EqualsNoCase(param("OSAuthent"), "Yes")) {
            login.attributes.push_back({"Trusted_Connection", "yes"});
        } else {
            login.attributes.push_back({"UID", param("User_Name")});
            login.password = param("Password");
        }
    } else if (platform::EqualsNoCase(driverId, "ODBC")) {
        dialect = platform::SqlDialect::Generic;
        login.dataSource = param("DataSource");
        login.attributes = {{"DATABASE", param("Database")}, {"UID", param("User_Name")}};
        login.password = param("Password");
    } else {
        throw common::Exception("Connection definition [" + definition.Name() + "]: the driver \"" +
                                driverId + "\" is not supported");
    }
    return login;
}

DatabaseSession DatabaseSession::Open(const ConnectionDefinition& definition, Purpose purpose) {
    DatabaseSession session;
    const platform::OpenMode mode = purpose == Purpose::Script ? platform::OpenMode::ReadWriteCreate
                                                               : platform::OpenMode::ReadWrite;
    const bool sqliteDriver = platform::EqualsNoCase(definition.ParamOrEmpty("DriverID"), "SQLite");
    // The file test comes before the ODBC drivers, so a Database ending in ".sqlite" is opened as
    // a file whatever DriverID says.
    if (definition.IsSqliteFile() || sqliteDriver) {
        const std::filesystem::path file = definition.DatabasePath();
        // Only DriverID SQLite can get here without a path, as IsSqliteFile needs an extension to
        // match.
        if (file.empty()) {
            throw common::Exception("Connection definition [" + definition.Name() +
                                    "] names no Database");
        }
        platform::Database db;
        if (definition.IsSqliteFile()) {
            common::OpenEncrypt(db, file, mode);
        } else {
            db = platform::Database::Open(file, mode);
        }
        session.connection_ = std::move(db);
        return session;
    }
    platform::SqlDialect dialect = platform::SqlDialect::Generic;
    const platform::OdbcLogin login = OdbcLoginOf(definition, dialect);
    session.connection_ = platform::OdbcConnection::Connect(login);
    session.dialect_ = dialect;
    // The mode is added to those already set. NULLIF turns an empty sql_mode into NULL, which
    // CONCAT_WS skips, so no stray comma appears; "ANSI_QUOTES" becomes
    // "ANSI_QUOTES,NO_BACKSLASH_ESCAPES".
    if (dialect == platform::SqlDialect::MySql) {
        // QuoteString doubles the quote; a backslash must not be able to
        // escape it, so the session reads backslashes as plain characters.
        std::get<platform::OdbcConnection>(session.connection_)
            .Exec(
                "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), "
                "'NO_BACKSLASH_ESCAPES')");
    }
    return session;
}

std::string DatabaseSession::Query(std::string_view sql) {
    if (auto* db = std::get_if<platform::Database>(&connection_)) return SqliteQuery(*db, sql);
    if (auto* odbc = std::get_if<platform::OdbcConnection>(&connection_)) {
        return OdbcQuery(*odbc, sql);
    }
    throw common::Exception("no database is open");
}

void DatabaseSession::Script(std::string_view script) {
    if (auto* db = std::get_if<platform::Database>(&connection_)) {
        db->ExecScript(script);
    } else if (auto* odbc = std::get_if<platform::OdbcConnection>(&connection_)) {
        // The script needs the dialect that Open stored with this connection; the SQLite branch
        // does without it.
        platform::ExecOdbcScript(*odbc, script, dialect_);
    } else {
        throw common::Exception("no database is open");
    }
}

void DatabaseSession::Close() {
    // Assigning monostate destroys the held connection. Closing twice does no harm, but a later
    // Query or Script throws.
    connection_ = std::monostate();
}

}  // namespace quorsql
