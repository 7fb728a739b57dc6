/*
 * Opens SQLite files read-only, runs queries on them, and keeps both open files and compiled
 * queries for reuse. DatabasePool::Acquire turns a path into a shared Database, whose Prepare or
 * PrepareKept gives a Statement; the caller checks Valid(), binds values, steps, and reads the
 * columns of the current row. A kept query is shared through its Kept record: inUse says whether a
 * Statement holds it, orphaned that this Statement must finalize it. Nothing here locks, and
 * connections are opened without SQLite's mutex, so callers must serialize use of a pool and its
 * databases.
 */
#include "platform/catalogue/database.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace platform::catalogue {

Database::~Database() {
    for (auto& [sql, kept] : kept_) {
        if (kept->inUse) {
            // Finalizing here would leave the Statement that is using it with a dangling pointer,
            // so that duty passes to its destructor.
            kept->orphaned = true;
        } else {
            sqlite3_finalize(kept->stmt);
            kept->stmt = nullptr;
        }
    }
    // A statement still in use keeps the connection until it is finalized.
    sqlite3_close_v2(handle_);
}

std::unique_ptr<Database> Database::Open(const std::string& path) {
    sqlite3* handle = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails, and it must be closed all the
        // same.
        sqlite3_close_v2(handle);
        return nullptr;
    }
    sqlite3_busy_timeout(handle, 2000);
    std::unique_ptr<Database> db(new Database(handle));
    // SQLite opens lazily: read the schema once so that a file that is no
    // database is refused here and not at the first record.
    Statement probe(handle, "SELECT count(*) FROM sqlite_master");
    try {
        if (!probe.Valid() || !probe.Step()) return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
    return db;
}

bool Database::HasTable(std::string_view name) {
    Statement stmt(handle_,
                   "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') "
                   "AND name = ?1 COLLATE NOCASE");
    if (!stmt.Valid()) return false;
    stmt.Bind(1, name);
    return stmt.Step();
}

Statement Database::Prepare(const std::string& sql) {
    return Statement(handle_, sql);
}

Statement Database::PrepareKept(const std::string& sql) {
    const auto found = kept_.find(sql);
    if (found != kept_.end()) {
        // Two users of one compiled statement would move each other's cursor, so a nested query
        // with the same text gets its own.
        if (found->second->inUse) return Statement(handle_, sql);
        return Statement(handle_, found->second);
    }
    // Nothing is evicted: once 64 texts are kept, a new one is compiled on each call and finalized
    // by its Statement.
    if (kept_.size() >= kMaxKept) return Statement(handle_, sql);
    auto kept = std::make_shared<Kept>();
    if (sqlite3_prepare_v2(handle_, sql.c_str(), static_cast<int>(sql.size()), &kept->stmt,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(kept->stmt);
        return Statement(handle_, sql);  // not valid either, as Prepare gives it
    }
    kept_.emplace(sql, kept);
    return Statement(handle_, std::move(kept));
}

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::Statement(sqlite3* db, std::shared_ptr<Database::Kept> kept)
    : db_(db), stmt_(kept->stmt), kept_(std::move(kept)) {
    kept_->inUse = true;
}

// The source ends up with neither statement nor kept record, so its destructor finalizes a null
// pointer, which does nothing, and inUse stays set.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), kept_(std::move(other.kept_)) {
    other.stmt_ = nullptr;
}

Statement::~Statement() {
    if (kept_ == nullptr || kept_->orphaned) {
        sqlite3_finalize(stmt_);
        return;
    }
    // Resetting ends the read; clearing the bindings keeps old values from reaching the next user.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    kept_->inUse = false;
}

void Statement::Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
}

void Statement::Bind(int index, std::string_view text) {
    // SQLite copies the text at once, so the caller's buffer may go before Step.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

bool Statement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(sqlite3_errmsg(db_));
}

std::int32_t Statement::Int(int column) const {
    const std::int64_t value = sqlite3_column_int64(stmt_, column);
    // Out-of-range values saturate: 3000000000 becomes 2147483647 instead of wrapping to a
    // negative number.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

double Statement::Real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

// The view points into SQLite's memory and ends with the next Step or the Statement; copy it to
// keep it.
std::string_view Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (text == nullptr) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

char Statement::Letter(int column) const {
    const std::string_view text = Text(column);
    return text.empty() ? ' ' : text.front();
}

std::shared_ptr<Database> DatabasePool::Acquire(const std::string& given) {
    std::string path = given;
    std::replace(path.begin(), path.end(), '\\', '/');
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        // The resolved path is the key: "data\cat", if a directory, shares the entry of
        // "data/cat/catalogue.db".
        if (!path.empty() && path.back() != '/') path += '/';
        path += "catalogue.db";
    }
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        entries_.erase(path);
        return nullptr;
    }
    // Taken before opening: if the file is replaced in between, the next Acquire sees a different
    // identity and reopens it.
    const Identity identity{
        static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::uint64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    ++clock_;
    if (const auto found = entries_.find(path);
        found != entries_.end() && found->second.identity == identity) {
        found->second.last_use = clock_;
        return found->second.db;
    }
    std::shared_ptr<Database> db = Database::Open(path);
    if (!db) {
        entries_.erase(path);
        return nullptr;
    }
    // A ninth path pushes out the least recently used entry; a changed file replaces its own
    // entry, so nothing else has to go.
    if (entries_.size() >= kMaxEntries && !entries_.contains(path)) {
        const auto oldest = std::min_element(
            entries_.begin(), entries_.end(),
            [](const auto& a, const auto& b) { return a.second.last_use < b.second.last_use; });
        entries_.erase(oldest);  // tables still open keep their own reference
    }
    entries_[path] = Entry{identity, db, clock_};
    return db;
}

}  // namespace platform::catalogue
