// Unpacking downloaded zip archives safely: every entry must name a place
// inside the target folder (no "..", no absolute path, no drive letter, no
// link or device), sizes are bounded, files are streamed to disk without
// execute bits, and an archive that fails leaves nothing of itself behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace fwutil {

struct UnpackLimits {
    std::uint64_t maxBytes = std::uint64_t(8192) << 20;  // all entries together
    std::uint32_t maxEntries = 100000;
};

// The relative path an entry name stands for ('\' read as '/', "." parts
// and doubled separators dropped; a trailing separator marks a folder).
// Throws common::Exception naming the entry for a name that is empty,
// absolute, has a drive letter or ':' anywhere, a ".." part or a control
// character.
std::string SafeEntryPath(std::string_view entryName);

// Called before each entry is written: its position (from 1) and the count.
using UnpackProgress = std::function<void(std::uint64_t entry, std::uint64_t count)>;

// Unpacks every entry of the archive into folder (created when missing).
// Everything is checked before the first byte is written; the files are
// written beside their places and moved in only when the whole archive is
// out, so a failure removes what this archive wrote (and the folders it
// made).  An existing file of the same name is replaced; a link on the way
// into the folder is refused.  Throws common::Exception.
void UnpackZip(const std::filesystem::path& archive, const std::filesystem::path& folder,
               const UnpackLimits& limits, const UnpackProgress& progress = {});

}  // namespace fwutil
