#include "sql/connection_defs.h"

#include <system_error>

#include "common/exception.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace quorsql {

namespace fs = std::filesystem;

ConnectionDefinition ConnectionDefinition::Load(const fs::path& file, std::string_view name) {
    std::error_code ec;
    if (file.empty() || !fs::exists(file, ec)) {
        throw common::Exception(platform::DelphiFormat("File %s not found", {file.string()}));
    }
    platform::IniFile ini(file);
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
    return Param(key).value_or(std::string());
}

fs::path ConnectionDefinition::DatabasePath() const {
    const std::string database = platform::NormalizeSeparators(ParamOrEmpty("Database"));
    if (database.empty()) return {};
    const fs::path path(database);
    if (path.is_absolute()) return path;
    return File().parent_path() / path;
}

bool ConnectionDefinition::IsSqliteFile() const {
    const std::string database = platform::NormalizeSeparators(ParamOrEmpty("Database"));
    return platform::ToUpperAscii(fs::path(database).extension().string()) == ".SQLITE";
}

}  // namespace quorsql
