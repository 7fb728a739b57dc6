// Opening a database that may be stored plain or enciphered.  The caller
// names the plain file; its enciphered twin is the same name with "x"
// appended (Data.sqlite -> Data.sqlitex), enciphered with the installation's
// database password (platform::DatabasePassword).
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/db/database.h"

namespace platform {

enum class StoredForm {
    Plain,       // the plain file exists (it wins when both exist)
    Enciphered,  // only the enciphered twin exists
    Missing,     // neither exists
};

// The twin's name: the plain name with "x" appended.
fs::path EncipheredTwinPath(const fs::path& plainFile);

// Which form is on disk.  Only regular files (or links to them) count.
StoredForm FindStoredForm(const fs::path& plainFile);

// Opens the plain file when it exists, else its enciphered twin.  When
// neither exists, mode decides:
//   ReadWriteCreate  creates an empty plain file (for callers that create
//                    tables and save);
//   ReadWrite, ReadOnly  throw DbError "file not found" and create nothing
//                    (for callers that only read or only update).
// Database::IsEnciphered tells which one was opened.  The password is read
// only when the twin is opened; when it is not set that open throws.
Database OpenPlainOrEnciphered(const fs::path& plainFile, OpenMode mode);

// Writes an enciphered copy of a plain database to twinFile: the copy is
// built under a temporary name in the same folder and renamed over the
// target, so a failure leaves the old target (or none) in place.
void EncipherDatabase(const fs::path& plainSource, const fs::path& twinFile,
                      std::string_view password);

}  // namespace platform
