// SQLite databases through the C API: connections, prepared statements with
// bound values, typed fields, scripts and transactions.
//
// Every failure throws platform::DbError naming the database file; no call
// reports a failure as success.  Values always travel as bound parameters;
// the only text that is ever pasted into SQL is an identifier that the caller
// has validated and quoted with QuoteIdentifier.
#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

namespace fs = std::filesystem;

// A database operation that failed.  what() carries SQLite's message (or
// ours) and the file name; code() is SQLite's extended result code, or 0 for
// errors detected before SQLite was asked.
class DbError : public std::runtime_error {
public:
    DbError(const std::string& message, const std::string& file, int code = 0);
    int code() const { return code_; }
    const std::string& file() const { return file_; }
    // The message without the file name.
    const std::string& message() const { return message_; }

private:
    std::string message_;
    std::string file_;
    int code_;
};

// Bytes of a BLOB value, kept apart from text so that binding picks the
// right SQLite type.
struct Blob {
    std::vector<std::uint8_t> bytes;
    bool operator==(const Blob&) const = default;
};

// One value bound to a statement or read from a row.
class DbValue {
public:
    enum class Kind { Null, Integer, Real, Text, Blob };

    DbValue() = default;
    DbValue(std::nullptr_t) {}
    DbValue(bool v) : v_(std::int64_t(v ? 1 : 0)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) DbValue(T v) : v_(CheckedInt(v)) {}
    DbValue(double v) : v_(v) {}
    DbValue(float v) : v_(double(v)) {}
    DbValue(const char* v) : v_(std::string(v)) {}
    DbValue(std::string v) : v_(std::move(v)) {}
    DbValue(std::string_view v) : v_(std::string(v)) {}
    DbValue(platform::Blob v) : v_(std::move(v)) {}
    template <typename T>
    DbValue(const std::optional<T>& v) {
        if (v) *this = DbValue(*v);
    }

    Kind kind() const { return Kind(v_.index()); }
    bool IsNull() const { return kind() == Kind::Null; }
    // The stored alternative; throws std::bad_variant_access on another kind.
    std::int64_t AsInteger() const { return std::get<std::int64_t>(v_); }
    double AsReal() const { return std::get<double>(v_); }
    const std::string& AsText() const { return std::get<std::string>(v_); }
    const platform::Blob& AsBlob() const { return std::get<platform::Blob>(v_); }

    bool operator==(const DbValue&) const = default;

private:
    template <typename T>
    static std::int64_t CheckedInt(T v) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
            if (v > T(INT64_MAX)) throw std::out_of_range("value too large for a database integer");
        }
        return std::int64_t(v);
    }
    std::variant<std::monostate, std::int64_t, double, std::string, platform::Blob> v_;
};

// Positional values for '?' and '?NNN' markers, in marker order.
using Params = std::vector<DbValue>;
// Named values for ':name', '@name' and '$name' markers; the name may be
// given with or without its prefix.
using NamedParams = std::vector<std::pair<std::string, DbValue>>;

enum class OpenMode {
    ReadWriteCreate,  // creates an empty file when none exists
    ReadWrite,        // the file must exist
    ReadOnly,         // the file must exist; nothing is ever written
};

class Database;

// One prepared statement.  It should not outlive its Database; if it does,
// the connection closes only once the statement is gone, so nothing dangles.
class Statement {
public:
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    ~Statement();

    // Binding; indices are 1-based as in SQL.  A name or index the statement
    // does not have throws.
    void Bind(int index, const DbValue& value);
    void Bind(std::string_view name, const DbValue& value);
    // Binds all markers at once: every marker needs a value and every value
    // a marker.
    void BindAll(const Params& values);
    void BindAll(const NamedParams& values);
    int ParameterCount() const;
    void ClearBindings();

    // Runs one step: true when a row is ready, false when done.
    bool Step();
    // Steps to the end, ignoring rows.
    void Run();
    // Makes the statement runnable again; the bound values stay.
    void Reset();

    // Columns of the current row (0-based), or by name (ignoring ASCII case).
    int ColumnCount() const;
    std::string ColumnName(int column) const;
    // The declared type of the column in its table ("INTEGER", "varchar(20)"),
    // empty for expressions.
    std::string ColumnDeclType(int column) const;
    int ColumnIndex(std::string_view name) const;  // throws when unknown

    DbValue::Kind Kind(int column) const;
    bool IsNull(int column) const;
    // Typed reads.  NULL reads as 0, 0.0, "" or an empty blob.  A number
    // reads as text without any locale ('.' always); text reads as a number
    // only when the whole text is one, else DbError.  A real read as an
    // integer is truncated toward zero, as SQLite's CAST does.
    std::int64_t Int64(int column) const;
    int Int(int column) const;  // throws when out of the 32-bit range
    double Double(int column) const;
    std::string Text(int column) const;
    Blob Bytes(int column) const;
    DbValue Value(int column) const;

    bool IsNull(std::string_view name) const { return IsNull(ColumnIndex(name)); }
    std::int64_t Int64(std::string_view name) const { return Int64(ColumnIndex(name)); }
    int Int(std::string_view name) const { return Int(ColumnIndex(name)); }
    double Double(std::string_view name) const { return Double(ColumnIndex(name)); }
    std::string Text(std::string_view name) const { return Text(ColumnIndex(name)); }
    Blob Bytes(std::string_view name) const { return Bytes(ColumnIndex(name)); }
    DbValue Value(std::string_view name) const { return Value(ColumnIndex(name)); }

    std::string Sql() const;

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* stmt, std::string file);
    [[noreturn]] void Fail(const std::string& what) const;
    [[noreturn]] void FailSqlite(int rc) const;
    void CheckColumn(int column) const;
    void BindNamed(const NamedParams& values, std::vector<bool>& used);
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::string file_;
    mutable std::unordered_map<std::string, int> names_;
};

// An open SQLite connection; closing is automatic.
class Database {
public:
    Database();  // closed
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // A plain SQLite file.
    static Database Open(const fs::path& file, OpenMode mode);
    // An enciphered file (see docs/database.md); a new file is enciphered
    // with a fresh salt.  A wrong password throws "wrong password or not an
    // enciphered database".
    static Database OpenEnciphered(const fs::path& file, OpenMode mode, std::string_view password);

    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    bool IsEnciphered() const { return enciphered_; }
    bool IsReadOnly() const { return mode_ == OpenMode::ReadOnly; }
    const fs::path& Path() const { return path_; }

    // One statement (text after it, other than blanks and comments, throws).
    // Returns the number of rows it changed.
    std::int64_t Exec(std::string_view sql, const Params& params = {});
    std::int64_t Exec(std::string_view sql, const NamedParams& params);
    std::int64_t Exec(std::string_view sql, std::initializer_list<DbValue> params) {
        return Exec(sql, Params(params));
    }

    // Several statements, split where SQLite's parser ends each one (so
    // semicolons inside strings, comments and trigger bodies are safe), run
    // in order.  Positional values are handed out to the statements in
    // order; named values go to every statement that names them.  The first
    // failing statement throws (naming its number); the ones before it stay
    // done.  Returns the number of statements run.
    int ExecScript(std::string_view sql, const Params& params = {});
    int ExecScript(std::string_view sql, const NamedParams& params);

    // One statement, prepared for stepping through its rows.
    Statement Prepare(std::string_view sql);
    // First column of the first row, nullopt when there is no row.
    std::optional<DbValue> QueryValue(std::string_view sql, const Params& params = {});

    std::int64_t LastInsertId() const;
    std::int64_t Changes() const;  // rows changed by the last statement
    bool InTransaction() const;
    // A table or view of that name in the main schema (ASCII case ignored).
    bool TableExists(std::string_view name);

    // For code that must call the C API directly (backup, functions).
    sqlite3* Handle() const { return db_; }

private:
    struct CipherLease;
    static Database OpenWith(const fs::path& file, OpenMode mode, std::string_view password,
                             bool enciphered);
    void CheckOpen() const;
    [[noreturn]] void Fail(int rc, const std::string& context = {}) const;
    sqlite3* db_ = nullptr;
    fs::path path_;
    OpenMode mode_ = OpenMode::ReadOnly;
    bool enciphered_ = false;
    std::unique_ptr<CipherLease> cipher_;
};

// Rolls back on destruction unless Commit was called.  Nested transactions
// become savepoints of the outer one.
class Transaction {
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void Commit();
    void Rollback();

private:
    Database& db_;
    std::string savepoint_;  // empty for the outermost transaction
    bool done_ = false;
};

// An identifier in double quotes with inner quotes doubled, for table names
// that come from data after the caller has checked them.  Throws DbError for
// an empty name or one holding a NUL byte.
std::string QuoteIdentifier(std::string_view name);

}  // namespace platform
