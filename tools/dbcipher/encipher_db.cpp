// encipher-db: writes the enciphered twin of a plain database with the
// installation's database password, the one every library and the program
// open twins with (see docs/database.md).
//
//   encipher-db [--install DIR] [--remove-plain] DATABASE...
//
// Each DATABASE (a plain SQLite file) gets its twin DATABASE + "x" beside
// it, written under a temporary name and renamed into place, then opened
// again with the password to prove it.  The plain file stays unless
// --remove-plain is given: as long as it is there, every reader takes it and
// not the twin.  --install DIR takes the password from DIR/control/db_password
// instead of the install tree the settings name.  The password itself is
// never printed.  Exit status: 0 when every twin was written, 2 when one
// failed (the message names the file), 1 for a wrong command line.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/db_password.h"
#include "platform/db/open_database.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: encipher-db [--install DIR] [--remove-plain] DATABASE...\n"
    "  writes DATABASE + \"x\", enciphered with the installation's database password\n"
    "  --install DIR    the install tree whose control/db_password holds the password\n"
    "                   (default: the one the settings name, see docs/database.md)\n"
    "  --remove-plain   removes the plain file once its twin opens (readers take\n"
    "                   the plain file while it is there)\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

// The twin of one plain file, proved by opening it again.
void Encipher(const fs::path& plain, const std::string& password, bool removePlain) {
    const fs::path twin = platform::EncipheredTwinPath(plain);
    platform::EncipherDatabase(plain, twin, password);
    {
        platform::Database check =
            platform::Database::OpenEnciphered(twin, platform::OpenMode::ReadOnly, password);
        check.QueryValue("SELECT count(*) FROM sqlite_master");
    }
    std::printf("%s -> %s\n", plain.string().c_str(), twin.string().c_str());
    if (removePlain) {
        std::error_code ec;
        fs::remove(plain, ec);
        if (ec) throw std::runtime_error("cannot remove " + plain.string() + ": " + ec.message());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    bool removePlain = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--install") {
            if (++i >= argc || argv[i][0] == '\0') return Usage();
            platform::SetDatabaseInstallDir(argv[i]);
        } else if (word == "--remove-plain") {
            removePlain = true;
        } else if (word == "--help" || word == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (word.starts_with("--")) {
            return Usage();
        } else {
            files.emplace_back(word);
        }
    }
    if (files.empty()) return Usage();
    try {
        const std::string password = platform::DatabasePassword();
        for (const fs::path& file : files) {
            std::error_code ec;
            if (!fs::is_regular_file(file, ec)) {
                std::fprintf(stderr, "encipher-db: %s: no such plain database\n",
                             file.string().c_str());
                return 2;
            }
            Encipher(file, password, removePlain);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "encipher-db: %s\n", e.what());
        return 2;
    }
    return 0;
}
