// Settings of the utility library that are not arguments of its exports,
// read from the settings key HKCU (HKLM as fallback)
// Software\Fernwald\corvane\Settings at each use:
//
//   DownloadMaxMB         DWORD, largest downloaded file (default 2048)
//   UnpackMaxMB           DWORD, largest total an archive may unpack to
//                         (default 8192)
//   TranslationServiceUrl string, scheme and host of the translation
//                         service (default https://translation.googleapis.com)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fwutil {

inline constexpr std::string_view kSettingsKey = "Software\\Fernwald\\corvane\\Settings";

struct DownloadLimits {
    std::uint64_t maxDownloadBytes = std::uint64_t(2048) << 20;
    std::uint64_t maxUnpackBytes = std::uint64_t(8192) << 20;
    std::uint32_t maxEntries = 100000;
};
DownloadLimits ReadDownloadLimits();

// Without a trailing '/'.
std::string TranslationServiceUrl();

}  // namespace fwutil
