// The watcher of the design host's polling file (Designer/Polling_export.txt)
// and the checks of the name the host writes into it.
//
// The host asks for a rigged project by writing the file name of an XML
// project (which it placed in Export) as the first line of the polling
// file.  The watcher's thread reads that line when the write is complete,
// checks it and hands it to the UI thread with the polling command; the name
// travels with the command, no variable is shared between the threads.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/watch/file_watcher.h"

namespace exchange {

// The longest polled name accepted; a longer first line is refused whole.
inline constexpr std::size_t kMaxPolledName = 99;
// The name a polling command without one works with.
inline constexpr const char* kDefaultPolledName = "polling.xml";

// Why a polled name is refused, or none when it is a plain file name
// ending in ".xml" (any letter case) of at most 99 bytes: not empty, no
// '/' or '\', not "." or "..", no control character.
std::optional<std::string> RefusePolledName(std::string_view name);

// The project file a polled name stands for: the entry of that name in
// folder (found without regard to letter case when the exact name is
// missing).  None, with the reason in `reason`, when the name is refused or
// the entry (through a symlink) lies outside the folder.
std::optional<std::filesystem::path> ResolvePolledFile(const std::filesystem::path& folder,
                                                       std::string_view name, std::string& reason);

// The first line of the polling file (up to the first line feed, a carriage
// return before it dropped).  None, with the reason, when the file cannot
// be read, the line is empty or longer than kMaxPolledName.
std::optional<std::string> ReadPolledName(const std::filesystem::path& file, std::string& reason);

class CRampelFileChangedEvent : public platform::FileWatcher {
public:
    // post: hands a checked name to the UI thread (the polling command);
    // false when the program no longer takes commands.
    using Post = std::function<bool(const std::string& name)>;

    explicit CRampelFileChangedEvent(Post post) : post_(std::move(post)) {}
    ~CRampelFileChangedEvent() override { StopWatch(); }

protected:
    void OnChange(int kind, const std::string& path) override;

private:
    Post post_;
};

}  // namespace exchange
