// Databases reached through unixODBC (MySQL / MariaDB, SQL Server): one
// connection, statements that are prepared, run and read row by row, and
// scripts of several statements.
//
// Text crosses the ODBC boundary as UTF-16 (the wide calls), so every driver
// hands over the same UTF-8 text whatever its own character set.  Every
// failure throws platform::OdbcError with the driver's messages.  The
// password of a login is never part of a message: should a driver ever
// repeat it, it is blotted out before the error leaves this layer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class OdbcError : public std::runtime_error {
public:
    OdbcError(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}
    // The five-character state of the first diagnostic record; empty for
    // errors found before the driver was asked.
    const std::string& sqlState() const { return sqlState_; }

private:
    std::string sqlState_;
};

// What a connection needs.  Either a driver (as registered with unixODBC,
// for example "MariaDB Unicode") or a data source name.
struct OdbcLogin {
    std::string driver;
    std::string dataSource;
    // Further attributes in order ("SERVER", "PORT", "DATABASE", "UID", ...);
    // empty values are left out.
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string password;  // sent as PWD, never shown
    // Attributes taken as they stand ("Encrypt=no;TrustServerCertificate=yes"),
    // for settings the layer does not name.  Comes from configuration only.
    std::string extra;
    int loginTimeoutSeconds = 0;  // 0: the driver's default
};

// The connection string of a login.  A value holding ';', '{', '}', '=' or
// surrounding blanks is put in braces with inner '}' doubled, so it cannot
// end its attribute early.  Holds the password: never trace it.
std::string OdbcConnectionString(const OdbcLogin& login);

// The coarse type of a result column, from its SQL type.
enum class OdbcType {
    Bit,
    TinyInt,
    SmallInt,
    Integer,
    BigInt,
    Real,     // single precision
    Double,   // SQL_FLOAT and SQL_DOUBLE
    Decimal,  // DECIMAL and NUMERIC (also SQL Server's money)
    Text,     // every character type, narrow or wide, fixed or varying
    Binary,
    Date,
    Time,
    Timestamp,
    Guid,
    Other,
};

struct OdbcColumn {
    std::string name;  // the label, as the result names it
    OdbcType type = OdbcType::Other;
    int sqlType = 0;       // the driver's SQL type code
    std::string typeName;  // the data source's own type name ("money", "int")
    bool isUnsigned = false;
    bool autoIncrement = false;
};

class OdbcConnection;

// One statement of a connection.  Columns of the current row are read once
// each, left to right (what every driver supports): read column 2 before
// column 3.
class OdbcStatement {
public:
    OdbcStatement(OdbcStatement&&) noexcept;
    OdbcStatement& operator=(OdbcStatement&&) noexcept;
    ~OdbcStatement();

    // Columns of the statement's current result (0 for a statement that
    // yields no rows).  Known once prepared, except for procedure calls,
    // whose results are known only after Execute.
    int ColumnCount() const;
    OdbcColumn Column(int column) const;  // 0-based

    void Execute();
    // Moves to the next row; false at the end.
    bool Fetch();

    // Values of the current row; nullopt for NULL.
    std::optional<std::int64_t> Int64(int column);
    std::optional<double> Double(int column);
    std::optional<std::string> Text(int column);  // UTF-8
    std::optional<std::vector<std::uint8_t>> Bytes(int column);

    // Ends reading: discards the rest of this and any further result sets.
    void Close();

private:
    friend class OdbcConnection;
    struct Handles;
    explicit OdbcStatement(std::unique_ptr<Handles> h);
    std::unique_ptr<Handles> h_;
};

class OdbcConnection {
public:
    OdbcConnection();  // not connected
    OdbcConnection(OdbcConnection&&) noexcept;
    OdbcConnection& operator=(OdbcConnection&&) noexcept;
    ~OdbcConnection();

    // Connects without any prompt.  Throws OdbcError with the driver's
    // messages (a driver that is not installed, a server that is not there,
    // a refused login).
    static OdbcConnection Connect(const OdbcLogin& login);

    bool IsOpen() const;
    void Close();

    // One statement, prepared (nothing runs yet).
    OdbcStatement Prepare(std::string_view sql);
    // One statement run at once; its results, if any, are discarded.
    void Exec(std::string_view sql);

private:
    struct Handles;
    std::shared_ptr<Handles> h_;
    friend class OdbcStatement;
};

}  // namespace platform
