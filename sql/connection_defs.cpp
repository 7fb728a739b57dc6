/*
 * Finds one named section of an INI file and answers questions about its parameters. Load is the
 * way in: it checks that the file exists, that its permissions suit any password inside, and that
 * the section exists, and only then builds the object. The parsed file and the section name stay
 * in the object, so the later lookups do not open the file again. DatabasePath and IsSqliteFile
 * both start from the Database parameter with its separators normalized.
 */
#include "sql/connection_defs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/exception.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace quorsql {

namespace fs = std::filesystem;

namespace {

// A definition file that holds a password must be readable by its owner
// only, like the database password file: whoever may read it may log in.
void RefuseReadablePasswords(const fs::path& file, const platform::IniFile& ini) {
    bool holdsPassword = false;
    for (const std::string& section : ini.Sections())
        if (!ini.Read(section, "Password").value_or("").empty()) holdsPassword = true;
    if (!holdsPassword) return;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        throw common::Exception("Connection definition file " + file.string() +
                                " cannot be checked: " + std::strerror(errno));
    }
    // One bit for group or others is enough: mode 0640 leaves 040 and is refused, 0600 leaves 0
    // and passes.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        throw common::Exception("Connection definition file " + file.string() +
                                " holds a password but group or others may access it; "
                                "allow only its owner (chmod 600)");
    }
}

}  // namespace

ConnectionDefinition ConnectionDefinition::Load(const fs::path& file, std::string_view name) {
    // With the error code, exists does not throw; a path that cannot be examined is reported as
    // not found.
    std::error_code ec;
    if (file.empty() || !fs::exists(file, ec)) {
        throw common::Exception(platform::DelphiFormat("File %s not found", {file.string()}));
    }
    platform::IniFile ini(file);
    // This runs before the section lookup, so a password open to others is reported even when the
    // name is unknown.
    RefuseReadablePasswords(file, ini);
    // The section's own spelling is kept; the lookup ignores case.
    if (name.empty() || !ini.SectionExists(name)) {
        throw common::Exception(platform::DelphiFormat(
            "Connection definition [%s] is not found in %s", {std::string(name), file.string()}));
    }
    return ConnectionDefinition(std::move(ini), std::string(name));
}

std::optional<std::string> ConnectionDefinition::Param(std::string_view key) const {
    return ini_.Read(name_, key);
}

std::string ConnectionDefinition::ParamOrEmpty(std::string_view key) const {
    // A missing parameter and an empty one look the same here; use Param to tell them apart.
    return Param(key).value_or(std::string());
}

fs::path ConnectionDefinition::DatabasePath() const {
    const std::string database = platform::NormalizeSeparators(ParamOrEmpty("Database"));
    if (database.empty()) return {};
    const fs::path path(database);
    if (path.is_absolute()) return path;
    // With the definitions in /srv/app/defs.ini, "data\main.db" becomes /srv/app/data/main.db,
    // whatever the working directory is.
    return File().parent_path() / path;
}

bool ConnectionDefinition::IsSqliteFile() const {
    const std::string database = platform::NormalizeSeparators(ParamOrEmpty("Database"));
    // The extension includes its dot, so "plant.sqlite" gives ".SQLITE" and an empty Database
    // gives no match.
    return platform::ToUpperAscii(fs::path(database).extension().string()) == ".SQLITE";
}

}  // namespace quorsql
