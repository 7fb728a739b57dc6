// The catalogue database file, opened read-only through SQLite's C API, and a
// small pool that keeps a file open between table openings: callers open and
// close tables many times per operation.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform::catalogue {

class Statement;

class Database {
public:
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Opens `path` read-only; nullptr when it is no readable SQLite database.
    static std::unique_ptr<Database> Open(const std::string& path);

    bool HasTable(std::string_view name);
    // Prepares `sql`; an empty statement (Valid() false) when it does not
    // compile, for example because a column is missing.
    Statement Prepare(const std::string& sql);
    // As Prepare, but the compiled statement is kept with the database and
    // handed out again, reset and with its values cleared, once the previous
    // user is done with it: a rigging run reads the same few queries
    // thousands of times.  While one is in use, the same text is prepared
    // anew.  A text that does not compile is not kept.
    Statement PrepareKept(const std::string& sql);

    // One kept statement; shared with the Statement using it, so that the
    // database may go first.
    struct Kept {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
        bool orphaned = false;  // the database is gone: the user finalizes
    };

private:
    explicit Database(sqlite3* handle) : handle_(handle) {}
    static constexpr std::size_t kMaxKept = 64;
    sqlite3* handle_;
    std::map<std::string, std::shared_ptr<Kept>, std::less<>> kept_;
};

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    // Uses a kept statement (see Database::PrepareKept).
    Statement(sqlite3* db, std::shared_ptr<Database::Kept> kept);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    bool Valid() const { return stmt_ != nullptr; }
    void Bind(int index, std::int64_t value);
    void Bind(int index, std::string_view text);
    // Steps to the next row: true when there is one.  Throws on errors.
    bool Step();

    std::int32_t Int(int column) const;
    double Real(int column) const;
    std::string_view Text(int column) const;
    // The first byte of a text column, ' ' when it is empty or NULL.
    char Letter(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::shared_ptr<Database::Kept> kept_;
};

// The open files by path.  A file is reused as long as it is still the same
// file (device, inode, size, modification time); a replaced or changed file
// is opened anew.
class DatabasePool {
public:
    // The database of `path`; a directory stands for its "catalogue.db".
    std::shared_ptr<Database> Acquire(const std::string& path);

private:
    struct Identity {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modified_ns = 0;
        bool operator==(const Identity&) const = default;
    };
    struct Entry {
        Identity identity;
        std::shared_ptr<Database> db;
        std::uint64_t last_use = 0;
    };
    static constexpr std::size_t kMaxEntries = 8;

    std::map<std::string, Entry> entries_;
    std::uint64_t clock_ = 0;
};

}  // namespace platform::catalogue
