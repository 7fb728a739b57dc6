// The C entry points that hand the host a new project id: GenerateProjectID
// reserves the next id of the current month in the named dynamic database
// and keeps its text in a buffer of its own (not the result buffer of
// GetData); GetProjectID copies that text.  Compiled into the library that
// offers them (object library common_objects_exports); its version script
// exports them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "common/export_guard.h"
#include "common/objects/project.h"

namespace {

struct ProjectIdBuffer {
    std::mutex lock;
    std::string text;
};

ProjectIdBuffer& TheProjectIdBuffer() {
    static ProjectIdBuffer buffer;
    return buffer;
}

void KeepProjectId(std::string text) {
    ProjectIdBuffer& buffer = TheProjectIdBuffer();
    const std::lock_guard guard(buffer.lock);
    buffer.text = std::move(text);
}

}  // namespace

extern "C" {

// The byte length of the new id (12 for "2022-07-0003").  A failure empties
// the id buffer, so GetProjectID can never hand out an earlier id, and
// returns minus the length of its error text (GetError), never 0.
COMMON_EXPORT int32_t GenerateProjectID(const char* dataBaseName) {
    return common::GuardExport("GenerateProjectID", [&]() -> int32_t {
        KeepProjectId({});
        const std::string name = common::ArgText(dataBaseName);
        common::TAAProjectList projects;
        std::string id = projects.GetNewProjectID(name, platform::Clock::Now()).AsString();
        const auto length = static_cast<int32_t>(id.size());
        KeepProjectId(std::move(id));
        return length;
    });
}

// Copies at most size bytes of the last generated id to dest, without a
// terminating zero, and returns its full length.
COMMON_EXPORT int32_t GetProjectID(char* dest, int32_t size) {
    ProjectIdBuffer& buffer = TheProjectIdBuffer();
    const std::lock_guard guard(buffer.lock);
    if (dest != nullptr && size > 0 && !buffer.text.empty()) {
        std::memcpy(dest, buffer.text.data(), std::min<size_t>(size_t(size), buffer.text.size()));
    }
    return static_cast<int32_t>(buffer.text.size());
}

}  // extern "C"
