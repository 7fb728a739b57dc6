// The page cipher of enciphered databases, as an SQLite VFS.  Internal to
// platform/db: callers use Database::OpenEnciphered.  The file format is
// described at the top of cipher_vfs.cpp and in docs/database.md.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform::cipher {

// Name under which the VFS is registered with SQLite (never the default).
const char* VfsName();

// Registers the VFS once per process; thread-safe.
void EnsureRegistered();

// bytes random bytes from OpenSSL as lower-case hex (names of sessions and
// temporary files); throws when the generator fails.
std::string RandomHex(size_t bytes);

// The key material of one open enciphered database.  The database file and
// its journal find it through the URI parameter UriParameter() whose value is
// Token(); it stays registered while the Session lives.
class Session {
public:
    explicit Session(std::string_view password);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::string& Token() const { return token_; }
    static const char* UriParameter();

    // Why the VFS last refused a file of this database, empty when it did
    // not; reading it clears it.
    std::string TakeFailure();

    struct State;

private:
    std::string token_;
    std::shared_ptr<State> state_;
};

// PBKDF2 rounds written into new files.
constexpr unsigned kDefaultIterations = 200000;

}  // namespace platform::cipher
