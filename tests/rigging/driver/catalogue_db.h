// A catalogue database for kernel tests, built from SQL text, and the paths of
// the kernel's test fixtures.
#pragma once

#include <filesystem>
#include <string>

namespace rigtest {

// tests/rigging/fixtures/<name> in the source tree.
std::filesystem::path FixturePath(const std::string& name);

// Creates folder (and its parents) and builds folder/catalogue.db from the SQL
// file, replacing an earlier one.  Returns the folder, which is what the
// kernel is given as its catalogue path.  Throws std::runtime_error.
std::filesystem::path MakeCatalogue(const std::filesystem::path& folder,
                                    const std::filesystem::path& sqlFile);

}  // namespace rigtest
