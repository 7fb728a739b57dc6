/*
 * Opens a library database in two steps: it traces which stored form is on disk, then leaves the
 * opening to OpenPlainOrEnciphered. The overload returning a connection goes the same way.
 */
#include "common/connection_helper.h"

#include "common/debug_output.h"
#include "platform/db/open_database.h"

namespace common {

void OpenEncrypt(platform::Database& connection, const std::filesystem::path& fileName,
                 platform::OpenMode mode) {
    COMMON_TRACE_METHOD("TFDConnectionHelper.OpenEncrypt");
    connection.Close();
    // Only the trace depends on this switch; a missing file goes on to the opening, where the mode
    // decides.
    switch (platform::FindStoredForm(fileName)) {
        case platform::StoredForm::Plain:
            TheDebugOutput().SendMsg("-- OFFEN --");
            break;
        case platform::StoredForm::Enciphered:
            TheDebugOutput().SendMsg("-- ENCRYPTED --");
            break;
        case platform::StoredForm::Missing:
            break;
    }
    connection = platform::OpenPlainOrEnciphered(fileName, mode);
}

platform::Database OpenEncrypt(const std::filesystem::path& fileName, platform::OpenMode mode) {
    platform::Database connection;
    OpenEncrypt(connection, fileName, mode);
    return connection;
}

}  // namespace common
