// A fresh install tree for the program in a test's scratch folder: the
// bundled template with the databases built beside the program, its path
// stored as the settings key's install path in the registry of
// CORVANE_HOME.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/shell/demo.h"
#include "platform/base/files.h"
#include "platform/registry/registry.h"

inline std::filesystem::path MakeInstallTree(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    const fs::path install = fs::absolute(root) / "install";
    tekrin_shell::CopyTemplate(fs::path(CORVANE_SOURCE_DIR) / "data/install", install);
    const fs::path built = fs::path(CORVANE_BINARY_DIR) / "data";
    fs::copy_file(built / "catalogue.db", install / "Corvane.sqlite",
                  fs::copy_options::overwrite_existing);
    fs::create_directories(install / "control");
    fs::copy_file(built / "system.db", install / "control/CorVaneData_system.sqlite",
                  fs::copy_options::overwrite_existing);
    platform::Registry::EnsureStore();
    platform::Registry::WriteString(tekrin_shell::kSettingsKey, "InstallPath2020",
                                    install.string());
    return install;
}

// Writes a file as the host does: whole, under another name, then renamed in.
inline void WriteRenamedIn(const std::filesystem::path& target, const std::string& text) {
    const std::filesystem::path temp = target.parent_path() / ("~" + target.filename().string());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::filesystem::rename(temp, target);
}
