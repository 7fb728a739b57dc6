/*
 * Wraps an SQLite connection, its statements and its transactions so that failures surface as
 * DbError carrying the database file. Opening builds a file URI, sets up a key session first when
 * the file is enciphered, then reads from the file so that a bad one fails early. SQL passes
 * through Prepare, which hands out a Statement that owns its SQLite handle; values are bound, rows
 * are stepped, and columns are copied out with strict conversions. Scripts compile and run one
 * statement at a time over a shared list of values. A Transaction ends exactly once, by commit or
 * rollback, and nests through savepoints.
 */
#include "platform/db/database.h"

#include <sqlite3.h>

#include <atomic>
#include <charconv>
#include <climits>
#include <system_error>

#include "platform/db/cipher_vfs.h"

namespace platform {

namespace {

// Waits this long for another process that holds the file locked.
constexpr int kBusyTimeoutMs = 5000;

// Errors raised without a file, such as those of QuoteIdentifier, keep their plain message.
std::string Describe(const std::string& message, const std::string& file) {
    return file.empty() ? message : message + " (database " + file + ")";
}

// An SQLite URI for a file name, so that names holding '?' or '#' stay file
// names and the cipher session can ride along as a parameter.
std::string FileUri(const fs::path& file) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    const std::string name = file.string();
    if (!name.empty() && name[0] == '/') out += "//";
    // Unsigned, so that bytes above 0x7F index the hex table with 0 to 15 rather than a negative
    // number. '?' is 0x3F and gives hex[3] and hex[15], that is "%3F".
    for (unsigned char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '_' || c == '-' ||
                           c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Prepare uses this to tell a harmless tail from a second statement. A comment that is never
// closed runs to the end of the text and counts as a comment; empty text is blank too.
bool IsBlankOrComment(std::string_view sql) {
    // Whatever SQLite's parser leaves after the last statement: blanks,
    // "-- ..." and "/* ... */".
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == ';') {
            ++i;
        } else if (sql.substr(i, 2) == "--") {
            const size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (sql.substr(i, 2) == "/*") {
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else {
            return false;
        }
    }
    return true;
}

// Accepts the number only if it fills the text apart from outer blanks: " +42 " gives 42, while
// "42x", "4.2" and values beyond 64 bits return false. The plus sign is removed by hand because
// std::from_chars does not take one.
bool ParseWholeInt(std::string_view text, std::int64_t& out) {
    auto b = text.find_first_not_of(" \t\r\n");
    auto e = text.find_last_not_of(" \t\r\n");
    if (b == std::string_view::npos) return false;
    text = text.substr(b, e - b + 1);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// Same rules as ParseWholeInt, with fractions and exponents allowed: "1e3" gives 1000.
// std::from_chars ignores the locale, so the decimal separator is a point on every system.
bool ParseWholeDouble(std::string_view text, double& out) {
    auto b = text.find_first_not_of(" \t\r\n");
    auto e = text.find_last_not_of(" \t\r\n");
    if (b == std::string_view::npos) return false;
    text = text.substr(b, e - b + 1);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// Lets callers name a parameter with or without its marker: ":id", "@id" and "id" all compare as
// "id". Just one leading character goes.
std::string_view StripPrefix(std::string_view name) {
    if (!name.empty() && (name[0] == ':' || name[0] == '@' || name[0] == '$'))
        name.remove_prefix(1);
    return name;
}

// Folds A to Z alone and leaves other bytes as they are, so UTF-8 names pass through intact and
// the locale plays no part.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

}  // namespace

// The bare message is kept beside the full what() text, so that ExecScript can add its own context
// without repeating the file.
DbError::DbError(const std::string& message, const std::string& file, int code)
    : std::runtime_error(Describe(message, file)), message_(message), file_(file), code_(code) {}

// ---------------------------------------------------------------------------
// Statement

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, std::string file)
    : db_(db), stmt_(stmt), file_(std::move(file)) {}

// The source is left with null handles. Its destructor then finalizes nothing, since
// sqlite3_finalize accepts null, and the SQLite statement keeps a single owner.
Statement::Statement(Statement&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)),
      stmt_(std::exchange(o.stmt_, nullptr)),
      file_(std::move(o.file_)),
      names_(std::move(o.names_)) {}

Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        // The statement held so far must be finalized before its handle is overwritten; otherwise
        // it would leak and keep its connection from closing fully.
        sqlite3_finalize(stmt_);
        db_ = std::exchange(o.db_, nullptr);
        stmt_ = std::exchange(o.stmt_, nullptr);
        file_ = std::move(o.file_);
        names_ = std::move(o.names_);
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::Fail(const std::string& what) const {
    throw DbError(what, file_);
}

// Message and code come from the connection, which remembers only its latest error, so nothing
// else may use the connection between the failing call and this one. Without a connection, the
// generic text for rc has to do.
void Statement::FailSqlite(int rc) const {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
    throw DbError(message, file_, code);
}

void Statement::Bind(int index, const DbValue& value) {
    // Parameters count from 1, as in SQLite. Checking here lets the error quote the SQL.
    if (index < 1 || index > sqlite3_bind_parameter_count(stmt_)) {
        Fail("no parameter " + std::to_string(index) + " in: " + Sql());
    }
    int rc = SQLITE_OK;
    switch (value.kind()) {
        case DbValue::Kind::Null:
            rc = sqlite3_bind_null(stmt_, index);
            break;
        case DbValue::Kind::Integer:
            rc = sqlite3_bind_int64(stmt_, index, value.AsInteger());
            break;
        case DbValue::Kind::Real:
            rc = sqlite3_bind_double(stmt_, index, value.AsReal());
            break;
        case DbValue::Kind::Text: {
            const std::string& t = value.AsText();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the value may die before the
            // statement runs. The explicit length keeps NUL bytes inside the text.
            rc = sqlite3_bind_text64(stmt_, index, t.data(), t.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        case DbValue::Kind::Blob: {
            const auto& b = value.AsBlob().bytes;
            // A zero-length blob must still bind as a blob, not as NULL.
            static const std::uint8_t empty = 0;
            rc = sqlite3_bind_blob64(stmt_, index, b.empty() ? &empty : b.data(), b.size(),
                                     SQLITE_TRANSIENT);
            break;
        }
    }
    if (rc != SQLITE_OK) FailSqlite(rc);
}

// A name with its marker is looked up exactly. A bare name tries ":", "@" and "$" in that order
// and stops at the first hit, so with both :id and @id in the SQL, "id" binds :id alone.
void Statement::Bind(std::string_view name, const DbValue& value) {
    int index = 0;
    if (!name.empty() && (name[0] == ':' || name[0] == '@' || name[0] == '$')) {
        index = sqlite3_bind_parameter_index(stmt_, std::string(name).c_str());
    } else {
        for (const char* prefix : {":", "@", "$"}) {
            index = sqlite3_bind_parameter_index(stmt_, (prefix + std::string(name)).c_str());
            if (index > 0) break;
        }
    }
    if (index <= 0) Fail("no parameter named " + std::string(name) + " in: " + Sql());
    Bind(index, value);
}

void Statement::BindAll(const Params& values) {
    // SQLite reports the highest parameter index, not the number of markers: "?1 + ?1" needs one
    // value, and a lone "?3" needs three.
    const int count = sqlite3_bind_parameter_count(stmt_);
    if (int(values.size()) != count) {
        Fail("statement has " + std::to_string(count) + " parameters but " +
             std::to_string(values.size()) + " values were given: " + Sql());
    }
    for (int i = 0; i < count; ++i) Bind(i + 1, values[size_t(i)]);
}

// Strict both ways: BindNamed rejects a marker without a value, and the loop here rejects a value
// without a marker. Of two values with the same name the first is bound, and the second then fails
// as unused.
void Statement::BindAll(const NamedParams& values) {
    std::vector<bool> used(values.size(), false);
    BindNamed(values, used);
    for (size_t i = 0; i < values.size(); ++i) {
        if (!used[i]) Fail("no parameter named " + values[i].first + " in: " + Sql());
    }
}

// Sets flags in used but does not clear them, so ExecScript can pass the same vector for each
// statement and learn at the end which values served none. It must be as long as values.
void Statement::BindNamed(const NamedParams& values, std::vector<bool>& used) {
    // Every marker needs a value: an unbound one would quietly run as NULL.
    for (int i = 1, n = sqlite3_bind_parameter_count(stmt_); i <= n; ++i) {
        const char* marker = sqlite3_bind_parameter_name(stmt_, i);
        // SQLite has no name for a plain "?", nor for an index skipped by numbered markers such as
        // "?1, ?3".
        if (!marker) Fail("positional marker in a statement given named values: " + Sql());
        const std::string_view wanted = StripPrefix(marker);
        // values.size() stands for "not found" and also keeps the search going, so the first match
        // ends it.
        size_t found = values.size();
        for (size_t v = 0; v < values.size() && found == values.size(); ++v) {
            if (StripPrefix(values[v].first) == wanted) found = v;
        }
        if (found == values.size())
            Fail("no value for parameter " + std::string(marker) + " in: " + Sql());
        Bind(i, values[found].second);
        used[found] = true;
    }
}

int Statement::ParameterCount() const {
    return sqlite3_bind_parameter_count(stmt_);
}

// Sets the parameters back to NULL. Reset does not do this: it rewinds the statement and keeps its
// bindings.
void Statement::ClearBindings() {
    sqlite3_clear_bindings(stmt_);
}

// True means a row is ready for the column getters, false that the statement has finished. Any
// other result throws, including a lock that outlasted the busy timeout.
bool Statement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The reset keeps the error of the failed step on the connection, so FailSqlite can still read
    // it.
    sqlite3_reset(stmt_);  // lets the connection release its locks
    FailSqlite(rc);
}

// Steps to the end and drops any rows, because a statement left halfway stays active and may hold
// its locks.
void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() {
    // The result is ignored: it only repeats an error of the last step, which Step has already
    // thrown.
    sqlite3_reset(stmt_);
}

int Statement::ColumnCount() const {
    return sqlite3_column_count(stmt_);
}

// SQLite leaves the result for a column out of range undefined, so the getters check the index
// here first.
void Statement::CheckColumn(int column) const {
    if (column < 0 || column >= sqlite3_column_count(stmt_)) {
        Fail("no column " + std::to_string(column) + " in: " + Sql());
    }
}

std::string Statement::ColumnName(int column) const {
    CheckColumn(column);
    const char* n = sqlite3_column_name(stmt_, column);
    return n ? n : "";
}

// Empty for a column that is an expression, such as a + 1, since only a table column has a
// declared type.
std::string Statement::ColumnDeclType(int column) const {
    CheckColumn(column);
    const char* t = sqlite3_column_decltype(stmt_, column);
    return t ? t : "";
}

// The first call builds a lower-case name map that later calls reuse, so looking up a column by
// name for every row stays cheap. Names match without regard to ASCII case.
int Statement::ColumnIndex(std::string_view name) const {
    if (names_.empty()) {
        for (int i = 0, n = ColumnCount(); i < n; ++i) {
            names_.emplace(LowerAscii(ColumnName(i)), i);  // the first of equal names wins
        }
    }
    auto it = names_.find(LowerAscii(name));
    if (it == names_.end()) Fail("no column named " + std::string(name) + " in: " + Sql());
    return it->second;
}

// Tells how the value is stored. SQLite defines this only before a conversion, so Int64, Double
// and Value ask for the kind before they fetch anything.
DbValue::Kind Statement::Kind(int column) const {
    CheckColumn(column);
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return DbValue::Kind::Integer;
        case SQLITE_FLOAT:
            return DbValue::Kind::Real;
        case SQLITE_TEXT:
            return DbValue::Kind::Text;
        case SQLITE_BLOB:
            return DbValue::Kind::Blob;
        default:
            return DbValue::Kind::Null;
    }
}

bool Statement::IsNull(int column) const {
    return Kind(column) == DbValue::Kind::Null;
}

// NULL reads as 0, so callers who must tell the two apart need IsNull. A real loses its fraction:
// 2.9 gives 2. Text must be a number as a whole: "42" gives 42, but "42x" throws, where SQLite's
// own conversion would return 42.
std::int64_t Statement::Int64(int column) const {
    switch (Kind(column)) {
        case DbValue::Kind::Null:
            return 0;
        case DbValue::Kind::Integer:
        case DbValue::Kind::Real:
            return sqlite3_column_int64(stmt_, column);
        case DbValue::Kind::Text: {
            std::int64_t v = 0;
            const std::string t = Text(column);
            if (ParseWholeInt(t, v)) return v;
            double d = 0;
            if (ParseWholeDouble(t, d)) return sqlite3_column_int64(stmt_, column);
            Fail("column " + ColumnName(column) + " holds no integer: '" + t + "'");
        }
        case DbValue::Kind::Blob:
            break;
    }
    Fail("column " + ColumnName(column) + " holds a blob, not an integer");
}

int Statement::Int(int column) const {
    const std::int64_t v = Int64(column);
    // Throws instead of wrapping: 2147483648 is one too many for 32 bits and would otherwise turn
    // negative.
    if (v < INT32_MIN || v > INT32_MAX) {
        Fail("column " + ColumnName(column) + " value " + std::to_string(v) +
             " does not fit 32 bits");
    }
    return int(v);
}

// Follows Int64 in that NULL reads as 0 and a blob throws. Text is parsed here and not by SQLite,
// which would take "1.5x" as 1.5.
double Statement::Double(int column) const {
    switch (Kind(column)) {
        case DbValue::Kind::Null:
            return 0.0;
        case DbValue::Kind::Integer:
        case DbValue::Kind::Real:
            return sqlite3_column_double(stmt_, column);
        case DbValue::Kind::Text: {
            double d = 0;
            const std::string t = Text(column);
            if (ParseWholeDouble(t, d)) return d;
            Fail("column " + ColumnName(column) + " holds no number: '" + t + "'");
        }
        case DbValue::Kind::Blob:
            break;
    }
    Fail("column " + ColumnName(column) + " holds a blob, not a number");
}

std::string Statement::Text(int column) const {
    CheckColumn(column);
    // SQLite formats numbers with its own printf, which ignores the locale.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // Must come after sqlite3_column_text, which may convert the value: the integer 42 becomes
    // "42" and the length is then 2. A NULL column has no pointer and yields an empty string.
    const int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(p, size_t(n)) : std::string();
}

Blob Statement::Bytes(int column) const {
    CheckColumn(column);
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both give empty
    // bytes here; IsNull tells them apart.
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    const int n = sqlite3_column_bytes(stmt_, column);
    return Blob{p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>()};
}

// Picks the getter by stored kind, so no value changes type on the way out. Text and blobs are
// copied and outlive the next Step.
DbValue Statement::Value(int column) const {
    switch (Kind(column)) {
        case DbValue::Kind::Null:
            return {};
        case DbValue::Kind::Integer:
            return sqlite3_column_int64(stmt_, column);
        case DbValue::Kind::Real:
            return sqlite3_column_double(stmt_, column);
        case DbValue::Kind::Text:
            return Text(column);
        case DbValue::Kind::Blob:
            return Bytes(column);
    }
    return {};
}

// Returns the text as prepared, with its markers and not the bound values, so errors that quote it
// do not disclose the data. A moved-from statement gives an empty string.
std::string Statement::Sql() const {
    const char* s = stmt_ ? sqlite3_sql(stmt_) : nullptr;
    return s ? s : "";
}

// ---------------------------------------------------------------------------
// Database

struct Database::CipherLease {
    // Session can be neither copied nor moved. Holding it behind a pointer lets a Database move
    // while the session and its token stay in place.
    explicit CipherLease(std::string_view password) : session(password) {}
    cipher::Session session;
};

// The source loses its connection and so counts as closed. Statements refer to the SQLite handle
// and not to this object, so they carry on after the move.
Database::Database(Database&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)),
      path_(std::move(o.path_)),
      mode_(o.mode_),
      enciphered_(o.enciphered_),
      cipher_(std::move(o.cipher_)) {}

Database& Database::operator=(Database&& o) noexcept {
    if (this != &o) {
        // Ends the old connection and its key session before their members are overwritten.
        Close();
        db_ = std::exchange(o.db_, nullptr);
        path_ = std::move(o.path_);
        mode_ = o.mode_;
        enciphered_ = o.enciphered_;
        cipher_ = std::move(o.cipher_);
    }
    return *this;
}

Database::Database() = default;
Database::~Database() {
    Close();
}

// Can be called repeatedly: the handle is set to null as it is handed over. The key session goes
// last, because closing may still roll back an open transaction, which works on the files.
void Database::Close() {
    if (db_) {
        // close_v2 finishes the close once the last statement is finalized,
        // so a statement that outlives its database cannot crash.
        sqlite3_close_v2(std::exchange(db_, nullptr));
    }
    cipher_.reset();
}

Database Database::Open(const fs::path& file, OpenMode mode) {
    return OpenWith(file, mode, {}, false);
}

Database Database::OpenEnciphered(const fs::path& file, OpenMode mode, std::string_view password) {
    if (password.empty()) throw DbError("no database password given", file.string());
    return OpenWith(file, mode, password, true);
}

Database Database::OpenWith(const fs::path& file, OpenMode mode, std::string_view password,
                            bool enciphered) {
    const std::string name = file.string();
    if (name.empty()) throw DbError("no database file name given", name);
    // Reports a missing file in plain words, with the code SQLite itself would give. If the check
    // itself fails, for instance on a directory that may not be read, the file also counts as not
    // found.
    if (mode != OpenMode::ReadWriteCreate) {
        std::error_code ec;
        if (!fs::exists(file, ec)) throw DbError("file not found", name, SQLITE_CANTOPEN);
    }
    // Owns the handle and the session from here on, so a throw at any later step closes both.
    Database db;
    db.path_ = file;
    db.mode_ = mode;
    db.enciphered_ = enciphered;
    std::string uri = FileUri(file);
    const char* vfs = nullptr;
    if (enciphered) {
        cipher::EnsureRegistered();
        // The session must exist before sqlite3_open_v2, because the VFS finds the key through the
        // token in the URI.
        db.cipher_ = std::make_unique<CipherLease>(password);
        uri +=
            std::string("?") + cipher::Session::UriParameter() + "=" + db.cipher_->session.Token();
        vfs = cipher::VfsName();
    }
    // Without SQLITE_OPEN_URI, the "file:" text could be taken as a literal file name and the
    // token would not reach the VFS.
    int flags = SQLITE_OPEN_URI | SQLITE_OPEN_EXRESCODE;
    flags |= mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (mode == OpenMode::ReadWriteCreate) flags |= SQLITE_OPEN_CREATE;

    const int rc = sqlite3_open_v2(uri.c_str(), &db.db_, flags, vfs);
    // SQLite usually returns a handle even when opening fails. Fail reads the message from it, and
    // the destructor of db then closes it.
    if (rc != SQLITE_OK) db.Fail(rc);
    sqlite3_extended_result_codes(db.db_, 1);
    sqlite3_busy_timeout(db.db_, kBusyTimeoutMs);
    if (enciphered) {
        // Temporary tables and indices stay in memory; the journal is
        // deleted after each transaction (see cipher_vfs.cpp).
        db.Exec("PRAGMA temp_store = MEMORY");
        if (mode != OpenMode::ReadOnly) db.QueryValue("PRAGMA journal_mode = DELETE");
    }
    // Reads the first page now, so a file that is no database fails here
    // and not at the caller's first statement.
    db.QueryValue("PRAGMA schema_version");
    return db;
}

void Database::CheckOpen() const {
    if (!db_) throw DbError("database is not open", path_.string());
}

// A reason noted by the cipher VFS takes precedence over SQLite's more general message. Taking it
// also clears it, so it cannot show up again under a later error. The code still comes from
// SQLite.
void Database::Fail(int rc, const std::string& context) const {
    std::string message;
    if (cipher_) message = cipher_->session.TakeFailure();
    if (message.empty()) message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    if (!context.empty()) message = context + ": " + message;
    const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
    throw DbError(message, path_.string(), code);
}

Statement Database::Prepare(std::string_view sql) {
    CheckOpen();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // The length is passed because a string_view need not end in a NUL byte.
    const int rc = sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) Fail(rc);
    // Takes ownership at once, so the throws below finalize the statement. SQLite leaves stmt null
    // when the text holds only blanks or comments.
    Statement s(db_, stmt, path_.string());
    if (!stmt) throw DbError("no statement in: " + std::string(sql), path_.string());
    // SQLite compiles only the first statement and would ignore the others. "SELECT 1; -- x"
    // leaves " -- x" and passes; "SELECT 1; SELECT 2" leaves a statement and throws.
    const std::string_view rest = sql.substr(size_t(tail - sql.data()));
    if (!IsBlankOrComment(rest)) {
        throw DbError("more than one statement; run it as a script: " + std::string(sql),
                      path_.string());
    }
    return s;
}

std::int64_t Database::Exec(std::string_view sql, const Params& params) {
    Statement s = Prepare(sql);
    s.BindAll(params);
    s.Run();
    // Counts the rows of the latest INSERT, UPDATE or DELETE. After other SQL, such as CREATE
    // TABLE, it is still the count from before.
    return sqlite3_changes64(db_);
}

std::int64_t Database::Exec(std::string_view sql, const NamedParams& params) {
    Statement s = Prepare(sql);
    s.BindAll(params);
    s.Run();
    return sqlite3_changes64(db_);
}

// Values are dealt out in order: if the first statement has two parameters and the second has one,
// they take params[0], params[1] and params[2]. Each statement is compiled after the one before it
// has run, so it can use a table just created. No transaction is opened here, so after an error
// the earlier statements keep their effect unless the caller has one.
int Database::ExecScript(std::string_view sql, const Params& params) {
    CheckOpen();
    size_t next = 0;
    int count = 0;
    const char* p = sql.data();
    const char* end = sql.data() + sql.size();
    while (p < end) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db_, p, int(end - p), &raw, &tail);
        // The failing statement has not been counted yet, hence the + 1.
        if (rc != SQLITE_OK) Fail(rc, "statement " + std::to_string(count + 1));
        p = tail;
        if (!raw) continue;  // only blanks or comments were left
        Statement s(db_, raw, path_.string());
        ++count;
        const size_t n = size_t(s.ParameterCount());
        if (next + n > params.size()) {
            throw DbError("statement " + std::to_string(count) + " needs more values than given",
                          path_.string());
        }
        for (size_t i = 0; i < n; ++i) s.Bind(int(i + 1), params[next + i]);
        next += n;
        try {
            s.Run();
        } catch (const DbError& e) {
            // Uses the bare message, since DbError appends the file again, and passes the SQLite
            // code on to callers that test it.
            throw DbError("statement " + std::to_string(count) + ": " + e.message(), e.file(),
                          e.code());
        }
    }
    // Surplus values show up only once the whole script has run.
    if (next != params.size()) {
        throw DbError("script used " + std::to_string(next) + " of " +
                          std::to_string(params.size()) + " values",
                      path_.string());
    }
    return count;
}

// Unlike the positional form, one value may serve several statements. The used flags build up over
// the script, and a value that none of them took is an error at the end.
int Database::ExecScript(std::string_view sql, const NamedParams& params) {
    CheckOpen();
    std::vector<bool> used(params.size(), false);
    int count = 0;
    const char* p = sql.data();
    const char* end = sql.data() + sql.size();
    while (p < end) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db_, p, int(end - p), &raw, &tail);
        if (rc != SQLITE_OK) Fail(rc, "statement " + std::to_string(count + 1));
        p = tail;
        if (!raw) continue;
        Statement s(db_, raw, path_.string());
        ++count;
        s.BindNamed(params, used);
        try {
            s.Run();
        } catch (const DbError& e) {
            throw DbError("statement " + std::to_string(count) + ": " + e.message(), e.file(),
                          e.code());
        }
    }
    for (size_t i = 0; i < params.size(); ++i) {
        if (!used[i]) {
            throw DbError("no statement of the script uses " + params[i].first, path_.string());
        }
    }
    return count;
}

// No row gives nullopt, while a row holding NULL gives a value of kind Null. Further rows are not
// read, and the statement is finalized on return.
std::optional<DbValue> Database::QueryValue(std::string_view sql, const Params& params) {
    Statement s = Prepare(sql);
    s.BindAll(params);
    if (!s.Step() || s.ColumnCount() == 0) return std::nullopt;
    return s.Value(0);
}

std::int64_t Database::LastInsertId() const {
    CheckOpen();
    return sqlite3_last_insert_rowid(db_);
}

std::int64_t Database::Changes() const {
    CheckOpen();
    return sqlite3_changes64(db_);
}

bool Database::InTransaction() const {
    CheckOpen();
    // SQLite turns autocommit off inside BEGIN or a savepoint, and back on when it rolls back by
    // itself after certain errors. Transaction relies on this for both its start and its rollback.
    return sqlite3_get_autocommit(db_) == 0;
}

// Views count as well, and case is ignored for ASCII letters. Only the main database is searched,
// not temporary or attached ones.
bool Database::TableExists(std::string_view name) {
    auto v = QueryValue(
        "SELECT count(*) FROM sqlite_schema WHERE type IN ('table','view') AND name = ?1 "
        "COLLATE NOCASE",
        {DbValue(name)});
    return v && v->AsInteger() > 0;
}

// ---------------------------------------------------------------------------
// Transaction

Transaction::Transaction(Database& db) : db_(db) {
    if (db_.InTransaction()) {
        // SQLite cannot nest BEGIN, so an inner transaction becomes a savepoint. The counter is
        // shared by the whole process, which keeps nested names distinct and lets each rollback
        // reach its own savepoint.
        static std::atomic<unsigned> counter{0};
        savepoint_ = "corvane_sp" + std::to_string(++counter);
        db_.Exec("SAVEPOINT " + savepoint_);
    } else {
        // Takes the write lock now, so waiting for another writer happens here and not at the
        // first write, after reads have already been made.
        db_.Exec("BEGIN IMMEDIATE");
    }
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        Rollback();
    } catch (...) {
        // Nothing sensible to do in a destructor; SQLite rolls back on close.
    }
}

// done_ is set only after the SQL succeeds. If COMMIT fails, for instance on a lock, the caller
// can try again, or the destructor rolls back.
void Transaction::Commit() {
    if (done_) throw DbError("transaction already ended", db_.Path().string());
    if (savepoint_.empty()) {
        db_.Exec("COMMIT");
    } else {
        // Merges the changes into the enclosing transaction; they become permanent only when the
        // outermost one commits.
        db_.Exec("RELEASE " + savepoint_);
    }
    done_ = true;
}

void Transaction::Rollback() {
    if (done_) return;
    // Set before the SQL runs, so a rollback that throws is not repeated by the destructor.
    done_ = true;
    if (!db_.IsOpen()) return;
    if (savepoint_.empty()) {
        // SQLite may already have rolled back after a severe error such as a full disk, and
        // ROLLBACK outside a transaction would itself fail.
        if (db_.InTransaction()) db_.Exec("ROLLBACK");
    } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must follow to
        // remove it.
        db_.Exec("ROLLBACK TO " + savepoint_);
        db_.Exec("RELEASE " + savepoint_);
    }
}

// ---------------------------------------------------------------------------

std::string QuoteIdentifier(std::string_view name) {
    // Identifiers cannot be bound as parameters, so names placed into SQL text go through this
    // quoting. A NUL byte is refused because SQLite would take it as the end of the SQL.
    if (name.empty()) throw DbError("empty identifier", "");
    if (name.find('\0') != std::string_view::npos) throw DbError("identifier holds a NUL byte", "");
    std::string out = "\"";
    for (char c : name) {
        // A quote inside the name is doubled, so it cannot end the identifier early: a"b becomes
        // "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace platform
