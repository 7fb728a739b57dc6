// The sample house with a stripe the kernel cannot rig: stripe 2's main
// field (level kind Z, field kind H) has no height.  Written into folder;
// the project file's path.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/files.h"

inline std::filesystem::path WriteUnriggableHouse(const std::filesystem::path& folder) {
    std::string text =
        platform::ReadFile(std::filesystem::path(CORVANE_SOURCE_DIR) / "data/samples/house.tkp")
            .value_or("");
    const std::size_t stripe = text.find("{ // Stripe (2)");
    const std::string main = "732;2000;'Z';'H'";
    const std::size_t at = stripe == std::string::npos ? stripe : text.find(main, stripe);
    if (at != std::string::npos) text.replace(at, main.size(), "732;0;'Z';'H'");
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "unriggable.tkp";
    platform::WriteFileAtomic(file, text);
    return file;
}
