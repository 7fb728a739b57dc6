/*
 * Finds out on each call which form of a database is on disk and opens that one, and builds the
 * enciphered form from a plain file. The copy runs through SQLite's backup interface between two
 * open connections, so pages are read from the plain file and written through the enciphered
 * target. Only a finished and closed copy takes the target's name.
 */
#include "platform/db/open_database.h"

#include <openssl/rand.h>
#include <sqlite3.h>

#include <system_error>

#include "platform/db/cipher_vfs.h"
#include "platform/db/db_password.h"

namespace platform {

namespace {

// An error while asking, such as an unreadable folder, counts as "no file" instead of throwing.
bool IsFile(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

// Called while another exception is being handled, so a failed removal must not replace the error
// that matters.
void RemoveQuietly(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
}


}  // namespace

fs::path EncipheredTwinPath(const fs::path& plainFile) {
    fs::path twin = plainFile;
    twin += "x";
    return twin;
}

StoredForm FindStoredForm(const fs::path& plainFile) {
    if (IsFile(plainFile)) return StoredForm::Plain;
    if (IsFile(EncipheredTwinPath(plainFile))) return StoredForm::Enciphered;
    return StoredForm::Missing;
}

Database OpenPlainOrEnciphered(const fs::path& plainFile, OpenMode mode) {
    // An existing file is opened without the create flag, so a file that
    // vanishes in between is reported instead of silently recreated.
    const OpenMode existing = mode == OpenMode::ReadWriteCreate ? OpenMode::ReadWrite : mode;
    switch (FindStoredForm(plainFile)) {
        case StoredForm::Plain:
            return Database::Open(plainFile, existing);
        case StoredForm::Enciphered:
            return Database::OpenEnciphered(EncipheredTwinPath(plainFile), existing,
                                            DatabasePassword());
        case StoredForm::Missing:
            break;
    }
    if (mode != OpenMode::ReadWriteCreate) throw DbError("file not found", plainFile.string());
    return Database::Open(plainFile, OpenMode::ReadWriteCreate);
}

void EncipherDatabase(const fs::path& plainSource, const fs::path& twinFile,
                      std::string_view password) {
    Database source = Database::Open(plainSource, OpenMode::ReadOnly);
    fs::path temp = twinFile;
    // Extending the target's own path keeps the copy in the same folder, so the rename does not
    // cross file systems.
    temp += ".tmp-" + cipher::RandomHex(6);
    const fs::path tempJournal = fs::path(temp.string() + "-journal");
    try {
        Database target = Database::OpenEnciphered(temp, OpenMode::ReadWriteCreate, password);
        sqlite3_backup* backup =
            sqlite3_backup_init(target.Handle(), "main", source.Handle(), "main");
        if (!backup) {
            throw DbError(std::string("cannot copy: ") + sqlite3_errmsg(target.Handle()),
                          twinFile.string());
        }
        // -1 copies all remaining pages in one call.
        const int step = sqlite3_backup_step(backup, -1);
        // Runs whatever the step returned, because it also frees the backup. A busy or locked step
        // leaves its result at SQLITE_OK, so both codes are tested and the step's is the one
        // reported then.
        const int finish = sqlite3_backup_finish(backup);
        if (step != SQLITE_DONE || finish != SQLITE_OK) {
            throw DbError(std::string("cannot copy: ") + sqlite3_errmsg(target.Handle()),
                          twinFile.string(), finish != SQLITE_OK ? finish : step);
        }
        target.Close();
        std::error_code ec;
        fs::rename(temp, twinFile, ec);
        if (ec)
            throw DbError("cannot rename the copy into place: " + ec.message(), twinFile.string());
    } catch (...) {
        // The target connection is local to the try block and already destroyed here, before its
        // files are removed.
        RemoveQuietly(temp);
        RemoveQuietly(tempJournal);
        throw;
    }
}

}  // namespace platform
