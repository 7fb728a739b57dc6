/*
 * Reads the library's limits and service address from the registry on every call, caching nothing,
 * with built-in defaults for what is missing, zero or empty.
 */
#include "utility/settings.h"

#include "platform/registry/registry.h"

namespace fwutil {

namespace {

std::uint64_t MegabytesSetting(std::string_view name, std::uint64_t fallback) {
    const auto value = platform::Registry::ReadDwordAnyHive(kSettingsKey, name);
    if (!value || *value == 0) return fallback;
    // Widened before the shift: 4096 MB is 4294967296 bytes, one more than 32 bits can hold.
    return std::uint64_t(*value) << 20;
}

}  // namespace

DownloadLimits ReadDownloadLimits() {
    DownloadLimits limits;
    // The struct's own defaults, already in bytes, are the fallbacks; maxEntries is not
    // configurable here.
    limits.maxDownloadBytes = MegabytesSetting("DownloadMaxMB", limits.maxDownloadBytes);
    limits.maxUnpackBytes = MegabytesSetting("UnpackMaxMB", limits.maxUnpackBytes);
    return limits;
}

std::string TranslationServiceUrl() {
    std::string url = platform::Registry::ReadStringAnyHive(kSettingsKey, "TranslationServiceUrl")
                          .value_or("https://translation.googleapis.com");
    if (url.empty()) url = "https://translation.googleapis.com";
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace fwutil
