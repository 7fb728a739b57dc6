/*
 * Talks to database servers through the ODBC driver manager: builds a connection string, connects,
 * runs SQL and reads rows, with text as UTF-8 outside and UTF-16 at the API. A connection's
 * environment and connection handles sit in one shared block, which every prepared statement also
 * holds. A prepared statement is executed, then fetched row by row, its columns being read from
 * the current row; closing it ends the results. A failed call that is checked turns the diagnostic
 * records of its handle into an OdbcError, with the login password blotted out of the message.
 */
#include "platform/db/odbc.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstring>

#include "platform/base/text.h"

// The pointer casts in W and Narrow rest on this: with a four-byte SQLWCHAR they would read and
// write the wrong units.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC passes wide text as UTF-16");

namespace platform {

namespace {

std::u16string Wide(std::string_view utf8) {
    return Utf8ToUtf16(utf8);
}

// The pointer leads into the string's own buffer, so it must be taken anew after anything that
// reallocates the string; the retries below call W again after assign for that reason.
SQLWCHAR* W(std::u16string& text) {
    return reinterpret_cast<SQLWCHAR*>(text.data());
}

std::string Narrow(const SQLWCHAR* text, size_t length) {
    return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

// Replaces every occurrence of secret, so a password can never reach a
// message, whatever a driver puts in its texts.
std::string Blot(std::string text, const std::string& secret) {
    // An empty secret would be found at every position and the text would grow by three stars per
    // round without end.
    if (secret.empty()) return text;
    // The search resumes behind the three stars just written, so a secret that is itself made of
    // stars is not found again in its own replacement.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
        text.replace(at, secret.size(), "***");
    }
    return text;
}

// The diagnostic records of a handle: "message (SQLSTATE xxxxx)", several
// joined by "; ".  The first state is handed back.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle, std::string& firstState) {
    std::string out;
    // Records are numbered from 1 and read until the driver has no more; the bound of 20 keeps a
    // message finite whatever the driver returns.
    for (SQLSMALLINT record = 1; record <= 20; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::u16string message(1024, u'\0');
        SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, W(message),
                                      SQLSMALLINT(message.size()), &length);
        // The length is in characters without the terminator, so a length equal to the buffer size
        // is already cut. A message of 1500 characters does not fit the 1024 units; the buffer
        // becomes 1501 and the same record is read again, which ODBC allows since reading does not
        // consume it.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(message.size())) {
            message.assign(size_t(length) + 1, u'\0');
            rc = SQLGetDiagRecW(type, handle, record, state, &native, W(message),
                                SQLSMALLINT(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc)) break;
        // A SQLSTATE has five characters; the sixth unit of the array holds the terminator.
        const std::string stateText = Narrow(state, 5);
        if (firstState.empty()) firstState = stateText;
        if (!out.empty()) out += "; ";
        out +=
            Narrow(reinterpret_cast<const SQLWCHAR*>(message.data()),
                   std::min<size_t>(size_t(std::max<SQLSMALLINT>(length, 0)), message.size() - 1));
        out += " (SQLSTATE " + stateText + ")";
    }
    return out;
}

// Must run before any other call on the same handle, because the next ODBC call discards the
// diagnostics of the previous one. A null handle has no records and gets the fallback text and an
// empty state.
[[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE handle, std::string_view context,
                       const std::string& secret) {
    std::string state;
    std::string message = handle ? Diagnostics(type, handle, state) : std::string();
    if (message.empty()) message = "the ODBC driver gave no message";
    if (!context.empty()) message = std::string(context) + ": " + message;
    throw OdbcError(Blot(std::move(message), secret), state);
}

bool NeedsBraces(std::string_view value) {
    if (value.empty()) return false;
    // Blanks at either end need braces because they would otherwise be lost when the connection
    // string is parsed.
    if (value.front() == ' ' || value.back() == ' ' || value.front() == '\t' ||
        value.back() == '\t') {
        return true;
    }
    return value.find_first_of(";{}=") != std::string_view::npos;
}

// Writes one "key=value;" pair. Inside braces a closing brace is doubled so that it does not end
// the value: key PWD with value a}b;c becomes PWD={a}}b;c};
void AppendAttribute(std::string& out, std::string_view key, std::string_view value) {
    out.append(key);
    out += '=';
    if (NeedsBraces(value)) {
        out += '{';
        for (char c : value) {
            out += c;
            if (c == '}') out += '}';
        }
        out += '}';
    } else {
        out.append(value);
    }
    out += ';';
}

OdbcType TypeOf(SQLSMALLINT sqlType) {
    switch (sqlType) {
        case SQL_BIT:
            return OdbcType::Bit;
        case SQL_TINYINT:
            return OdbcType::TinyInt;
        case SQL_SMALLINT:
            return OdbcType::SmallInt;
        case SQL_INTEGER:
            return OdbcType::Integer;
        case SQL_BIGINT:
            return OdbcType::BigInt;
        case SQL_REAL:
            return OdbcType::Real;
        // ODBC's FLOAT is a double-precision type like DOUBLE; only REAL is single precision.
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return OdbcType::Double;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return OdbcType::Decimal;
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
            return OdbcType::Text;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return OdbcType::Binary;
        // Dates, times and timestamps each have an ODBC 3 code and an older ODBC 2 code; both are
        // accepted, as drivers may report either.
        case SQL_TYPE_DATE:
        case SQL_DATE:
            return OdbcType::Date;
        case SQL_TYPE_TIME:
        case SQL_TIME:
            return OdbcType::Time;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            return OdbcType::Timestamp;
        case SQL_GUID:
            return OdbcType::Guid;
        default:
            return OdbcType::Other;
    }
}

}  // namespace

// A driver name takes precedence: when one is given, the data source is not written at all. Empty
// attributes and an empty password are left out rather than sent as empty values, and the extra
// text is appended unquoted, so its writer must do any bracing.
std::string OdbcConnectionString(const OdbcLogin& login) {
    std::string out;
    if (!login.driver.empty()) {
        // Drivers are named in braces whatever they hold.
        out += "DRIVER={";
        for (char c : login.driver) {
            out += c;
            if (c == '}') out += '}';
        }
        out += "};";
    } else if (!login.dataSource.empty()) {
        AppendAttribute(out, "DSN", login.dataSource);
    }
    for (const auto& [key, value] : login.attributes) {
        if (!value.empty()) AppendAttribute(out, key, value);
    }
    if (!login.password.empty()) AppendAttribute(out, "PWD", login.password);
    if (!login.extra.empty()) {
        out += login.extra;
        if (out.back() != ';') out += ';';
    }
    return out;
}

// ---------------------------------------------------------------------------
// Connection

struct OdbcConnection::Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    // Kept as long as the handles so that errors from later statements can be blotted too.
    std::string secret;

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() {
        // ODBC demands this order: disconnect, then free the connection, then its environment. The
        // flag and the null checks let a block that Connect abandoned halfway be released by the
        // same code.
        if (connected) SQLDisconnect(dbc);
        if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

OdbcConnection::OdbcConnection() = default;
OdbcConnection::OdbcConnection(OdbcConnection&&) noexcept = default;
OdbcConnection& OdbcConnection::operator=(OdbcConnection&&) noexcept = default;
OdbcConnection::~OdbcConnection() = default;

OdbcConnection OdbcConnection::Connect(const OdbcLogin& login) {
    if (login.driver.empty() && login.dataSource.empty()) {
        throw OdbcError("no ODBC driver or data source is named");
    }
    auto h = std::make_shared<Handles>();
    h->secret = login.password;
    // When an allocation fails the diagnostics lie on the parent handle. The environment has no
    // parent, hence the fixed text here, while a failed connection handle is asked about through
    // the environment.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h->env))) {
        throw OdbcError("the ODBC environment cannot be made");
    }
    // The version must be set before a connection handle is allocated; the driver manager refuses
    // the allocation otherwise.
    SQLRETURN rc =
        SQLSetEnvAttr(h->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(rc)) Fail(SQL_HANDLE_ENV, h->env, "ODBC version", h->secret);
    rc = SQLAllocHandle(SQL_HANDLE_DBC, h->env, &h->dbc);
    if (!SQL_SUCCEEDED(rc)) Fail(SQL_HANDLE_ENV, h->env, "ODBC connection", h->secret);
    if (login.loginTimeoutSeconds > 0) {
        // The result is not checked, so a driver without a login timeout can still connect. Zero
        // or a negative setting leaves the driver's own default.
        SQLSetConnectAttrW(h->dbc, SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(SQLULEN(login.loginTimeoutSeconds)), 0);
    }
    std::u16string text = Wide(OdbcConnectionString(login));
    SQLSMALLINT outLength = 0;
    rc = SQLDriverConnectW(h->dbc, nullptr, W(text), SQLSMALLINT(text.size()), nullptr, 0,
                           &outLength, SQL_DRIVER_NOPROMPT);
    // The connection text held the password; clear our copy at once.
    std::fill(text.begin(), text.end(), u'\0');
    if (!SQL_SUCCEEDED(rc)) Fail(SQL_HANDLE_DBC, h->dbc, "", h->secret);
    h->connected = true;
    OdbcConnection connection;
    connection.h_ = std::move(h);
    return connection;
}

bool OdbcConnection::IsOpen() const {
    return h_ && h_->connected;
}

void OdbcConnection::Close() {
    // Gives up only this object's share: statements still alive keep the block, and the disconnect
    // happens when the last of them is gone.
    h_.reset();
}

// ---------------------------------------------------------------------------
// Statement

struct OdbcStatement::Handles {
    // The destructor body frees the statement before this member is released, so the connection
    // always outlives its statements.
    std::shared_ptr<OdbcConnection::Handles> connection;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLSMALLINT columns = 0;

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() {
        if (stmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    [[noreturn]] void Fail(std::string_view context) const {
        platform::Fail(SQL_HANDLE_STMT, stmt, context, connection->secret);
    }
    // SQL_NO_DATA passes as success because ODBC 3 returns it for an UPDATE or DELETE that touched
    // no row. Callers that need to tell it apart must test for it first.
    void Check(SQLRETURN rc, std::string_view context) const {
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) Fail(context);
    }
    // SQLGetData in pieces until the whole value is read; false for NULL.
    bool ReadLong(int column, SQLSMALLINT cType, size_t unit, std::string& out) const;
};

OdbcStatement::OdbcStatement(std::unique_ptr<Handles> h) : h_(std::move(h)) {}
OdbcStatement::OdbcStatement(OdbcStatement&&) noexcept = default;
OdbcStatement& OdbcStatement::operator=(OdbcStatement&&) noexcept = default;
OdbcStatement::~OdbcStatement() = default;

OdbcStatement OdbcConnection::Prepare(std::string_view sql) {
    if (!IsOpen()) throw OdbcError("the ODBC connection is not open");
    auto s = std::make_unique<OdbcStatement::Handles>();
    s->connection = h_;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, h_->dbc, &s->stmt))) {
        Fail(SQL_HANDLE_DBC, h_->dbc, "ODBC statement", h_->secret);
    }
    std::u16string text = Wide(sql);
    s->Check(SQLPrepareW(s->stmt, W(text), SQLINTEGER(text.size())), "");
    s->Check(SQLNumResultCols(s->stmt, &s->columns), "");
    return OdbcStatement(std::move(s));
}

void OdbcConnection::Exec(std::string_view sql) {
    if (!IsOpen()) throw OdbcError("the ODBC connection is not open");
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, h_->dbc, &stmt))) {
        Fail(SQL_HANDLE_DBC, h_->dbc, "ODBC statement", h_->secret);
    }
    // Frees the statement on every way out, including the throws below; Fail reads the diagnostics
    // before the unwinding gets here.
    struct Free {
        SQLHSTMT s;
        ~Free() { SQLFreeHandle(SQL_HANDLE_STMT, s); }
    } freeLater{stmt};
    std::u16string text = Wide(sql);
    SQLRETURN rc = SQLExecDirectW(stmt, W(text), SQLINTEGER(text.size()));
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) Fail(SQL_HANDLE_STMT, stmt, "", h_->secret);
    // A batch may report its errors in a later result; read them all.
    while (true) {
        rc = SQLMoreResults(stmt);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) Fail(SQL_HANDLE_STMT, stmt, "", h_->secret);
    }
}

int OdbcStatement::ColumnCount() const {
    // Asked anew: a procedure call knows its columns only once it has run.
    h_->Check(SQLNumResultCols(h_->stmt, &h_->columns), "");
    return h_->columns;
}

OdbcColumn OdbcStatement::Column(int column) const {
    // Checked against the count stored by Prepare or by the latest ColumnCount, so after running a
    // procedure call ColumnCount must be asked before its columns are described.
    if (column < 0 || column >= h_->columns) {
        throw OdbcError("column " + std::to_string(column) + " is out of range");
    }
    const SQLUSMALLINT number = SQLUSMALLINT(column + 1);
    OdbcColumn out;
    std::u16string name(256, u'\0');
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    SQLRETURN rc = SQLDescribeColW(h_->stmt, number, W(name), SQLSMALLINT(name.size()), &nameLength,
                                   &sqlType, &size, &digits, &nullable);
    // As with messages, the length is in characters: a name of 300 characters is read again with
    // room for 301 units.
    if (rc == SQL_SUCCESS_WITH_INFO && nameLength >= SQLSMALLINT(name.size())) {
        name.assign(size_t(nameLength) + 1, u'\0');
        rc = SQLDescribeColW(h_->stmt, number, W(name), SQLSMALLINT(name.size()), &nameLength,
                             &sqlType, &size, &digits, &nullable);
    }
    h_->Check(rc, "column description");
    out.name = Narrow(
        W(name), std::min<size_t>(size_t(std::max<SQLSMALLINT>(nameLength, 0)), name.size() - 1));
    out.sqlType = sqlType;
    out.type = TypeOf(sqlType);

    // The remaining attributes are optional extras: a driver that cannot supply one leaves that
    // field unset instead of failing the description.
    SQLLEN flag = 0;
    if (SQL_SUCCEEDED(
            SQLColAttributeW(h_->stmt, number, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &flag))) {
        out.isUnsigned = flag == SQL_TRUE;
    }
    flag = 0;
    if (SQL_SUCCEEDED(SQLColAttributeW(h_->stmt, number, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0,
                                       nullptr, &flag))) {
        out.autoIncrement = flag == SQL_TRUE;
    }
    std::u16string typeName(128, u'\0');
    SQLSMALLINT typeBytes = 0;
    if (SQL_SUCCEEDED(SQLColAttributeW(h_->stmt, number, SQL_DESC_TYPE_NAME, W(typeName),
                                       SQLSMALLINT(typeName.size() * sizeof(SQLWCHAR)), &typeBytes,
                                       nullptr))) {
        // Unlike SQLDescribeColW, this call counts in bytes: "varchar" is reported as 14, which
        // gives 7 characters.
        const size_t chars = std::min(
            size_t(std::max<SQLSMALLINT>(typeBytes, 0)) / sizeof(SQLWCHAR), typeName.size() - 1);
        out.typeName = Narrow(W(typeName), chars);
    }
    return out;
}

void OdbcStatement::Execute() {
    // Running the statement again while a result set is open is a cursor state error in ODBC;
    // Close comes first.
    const SQLRETURN rc = SQLExecute(h_->stmt);
    h_->Check(rc, "");
}

bool OdbcStatement::Fetch() {
    const SQLRETURN rc = SQLFetch(h_->stmt);
    // Has to precede Check, which would let the end of the rows through as a success.
    if (rc == SQL_NO_DATA) return false;
    h_->Check(rc, "");
    return true;
}

std::optional<std::int64_t> OdbcStatement::Int64(int column) {
    SQLBIGINT value = 0;
    SQLLEN indicator = 0;
    // Columns count from 0 here and from 1 in ODBC. The buffer length is 0 because the C type has
    // a fixed size.
    h_->Check(SQLGetData(h_->stmt, SQLUSMALLINT(column + 1), SQL_C_SBIGINT, &value, 0, &indicator),
              "reading column " + std::to_string(column + 1));
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    return std::int64_t(value);
}

std::optional<double> OdbcStatement::Double(int column) {
    SQLDOUBLE value = 0;
    SQLLEN indicator = 0;
    h_->Check(SQLGetData(h_->stmt, SQLUSMALLINT(column + 1), SQL_C_DOUBLE, &value, 0, &indicator),
              "reading column " + std::to_string(column + 1));
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    return double(value);
}

bool OdbcStatement::Handles::ReadLong(int column, SQLSMALLINT cType, size_t unit,
                                      std::string& out) const {
    // Room for 4096 units plus the terminator that text pieces carry.
    const size_t terminator = cType == SQL_C_BINARY ? 0 : unit;
    std::string piece(4096 * unit + terminator, '\0');
    const std::string context = "reading column " + std::to_string(column + 1);
    while (true) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, SQLUSMALLINT(column + 1), cType, piece.data(),
                                        SQLLEN(piece.size()), &indicator);
        if (rc == SQL_NO_DATA) return true;  // everything was read before
        if (!SQL_SUCCEEDED(rc)) Fail(context);
        if (indicator == SQL_NULL_DATA) return false;
        const size_t room = piece.size() - terminator;
        size_t got = room;
        // The indicator tells the bytes left before this call, or SQL_NO_TOTAL when the driver
        // does not know. For 10000 UTF-16 units, 20000 bytes, the room is 8192: the calls report
        // 20000, 11808 and 3616, and take 8192, 8192 and 3616.
        if (indicator != SQL_NO_TOTAL && size_t(indicator) < room) got = size_t(indicator);
        out.append(piece.data(), got - got % unit);
        // SQL_SUCCESS: this was the last piece; SUCCESS_WITH_INFO (01004):
        // the value was cut and more follows.
        if (rc == SQL_SUCCESS) return true;
        // Success with info can also be a warning unrelated to cutting; if what was left fitted,
        // the value is complete.
        if (indicator != SQL_NO_TOTAL && size_t(indicator) <= room) return true;
    }
}

std::optional<std::string> OdbcStatement::Text(int column) {
    std::string raw;
    if (!h_->ReadLong(column, SQL_C_WCHAR, sizeof(SQLWCHAR), raw)) return std::nullopt;
    // Converted only once all pieces are joined, since a surrogate pair may be split between two
    // of them.
    std::u16string wide(raw.size() / sizeof(char16_t), u'\0');
    std::memcpy(wide.data(), raw.data(), wide.size() * sizeof(char16_t));
    return Utf16ToUtf8(wide);
}

std::optional<std::vector<std::uint8_t>> OdbcStatement::Bytes(int column) {
    std::string raw;
    if (!h_->ReadLong(column, SQL_C_BINARY, 1, raw)) return std::nullopt;
    return std::vector<std::uint8_t>(raw.begin(), raw.end());
}

void OdbcStatement::Close() {
    SQLRETURN rc = SQL_SUCCESS;
    while (SQL_SUCCEEDED(rc)) rc = SQLMoreResults(h_->stmt);
    SQLFreeStmt(h_->stmt, SQL_CLOSE);
}

}  // namespace platform
