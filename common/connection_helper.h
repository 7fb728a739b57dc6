// Every opening of a library database: the caller names the plain file, and
// what is on disk decides: the plain file when it exists (it wins when both
// exist), else its enciphered twin (the name with "x" appended), opened with
// the installation's database password.  When neither exists the mode
// decides: ReadWriteCreate creates an empty plain file (for the callers that
// create tables and save); ReadWrite and ReadOnly fail with "file not found"
// and leave no stray file behind (for the callers that only read or update).
#pragma once

#include <filesystem>

#include "platform/db/database.h"

namespace common {

// Closes connection and opens fileName (or its twin) in it.  Traces
// "TFDConnectionHelper.OpenEncrypt" around the work, with "-- OFFEN --" for
// the plain file and "-- ENCRYPTED --" for the twin.  Database errors (a
// missing file in a read mode, a wrong password, a damaged file) throw
// platform::DbError; the connection is closed then.
void OpenEncrypt(platform::Database& connection, const std::filesystem::path& fileName,
                 platform::OpenMode mode = platform::OpenMode::ReadWriteCreate);

// The same, handing back a new connection.
platform::Database OpenEncrypt(const std::filesystem::path& fileName,
                               platform::OpenMode mode = platform::OpenMode::ReadWriteCreate);

}  // namespace common
