// The program shell's demonstration run: sets up the per-user state (the
// registry store and, on first use, an install tree copied from the bundled
// template), then reports what the program would start with.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tekrin_shell {

// The registry key that the utility library writes and the program reads.
inline constexpr const char* kSettingsKey = "Software\\Fernwald\\corvane\\Settings";

// The settings the program starts with, read the way its start-up reads
// them: under the current user when the key is there (the database name
// and mode only together with the install path), else the install path of
// the local machine.
struct StartSettings {
    std::optional<std::string> install_path;
    std::optional<std::string> sqlite_name;
    std::optional<uint32_t> mode;
    std::string source;  // where the install path came from, for the report
};
StartSettings ReadStartSettings();

// The bundled data folder: $CORVANE_DATA_DIR when set, else the data folder
// of the source tree the program was built from.  The install template is
// its "install" subfolder.
std::filesystem::path DataDir();
// Folder of the databases built with the program (CORVANE_BUILT_DATA_DIR
// overrides it).
std::filesystem::path BuiltDataDir();

// Copies the template into target: folders are created, files copied unless
// a file of that name with content is already there (an empty one, left by
// a copy cut short, is replaced); the ".keep" placeholders that keep empty
// folders in version control are left out.  Each file is copied whole or not
// at all (a temporary renamed over the target).  emptyOnly: only replace
// empty files, create nothing.  Returns the files copied; throws
// platform::IoError.
int CopyTemplate(const std::filesystem::path& from, const std::filesystem::path& target,
                 bool emptyOnly = false);

// Paths below root, relative, sorted, folders with a trailing '/'.
std::vector<std::string> ListTree(const std::filesystem::path& root);

// The whole demonstration run; returns the process exit code (0, or 1 after
// printing an error to err).
int RunDemo(const std::filesystem::path& samples, std::ostream& out, std::ostream& err);

}  // namespace tekrin_shell
