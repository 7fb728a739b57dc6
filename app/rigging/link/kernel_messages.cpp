// The kernel's message box and the name of the project whose field file it
// writes: the two callbacks (kinds 6 and 7) through which the kernel reaches
// the planner and learns which polling request is being served.
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/doc/log_file.h"
#include "app/rigging/link/rigging_link.h"
#include "platform/base/text.h"
#include "platform/ui/message_box.h"

namespace {

std::string g_ServedProject;  // UI thread only
// The latest kernel messages, one line each (UI thread only).
std::deque<std::string> g_KernelMessages;
constexpr std::size_t kKeptMessages = 64;

}  // namespace

uint8_t KernelMessage(const char* caption, const char* text) {
    const std::string_view c = caption != nullptr ? caption : "";
    const std::string_view t = text != nullptr ? text : "";
    // With windows the planner sees the box and the log keeps the line; in
    // an unattended run the box itself goes to the log and standard error.
    const std::string line = std::string(c) + ": " + platform::OneLine(t);
    if (g_KernelMessages.size() == kKeptMessages) g_KernelMessages.pop_front();
    g_KernelMessages.push_back(line);
    if (!platform::MessageBoxService::Unattended()) LogPrintf("%s", line);
    platform::MessageBoxService::Show(t, c, platform::MB_OK | platform::MB_ICONINFORMATION);
    return 1;
}

std::vector<std::string> TakeKernelMessages() {
    std::vector<std::string> lines(g_KernelMessages.begin(), g_KernelMessages.end());
    g_KernelMessages.clear();
    return lines;
}

uint8_t ServedProjectName(char* name, int32_t size) {
    if (name == nullptr || size <= 0 || g_ServedProject.empty()) return 0;
    // A name that does not fit is not cut into another project's name.
    if (g_ServedProject.size() >= static_cast<size_t>(size)) return 0;
    std::memcpy(name, g_ServedProject.c_str(), g_ServedProject.size() + 1);
    return 1;
}

ServedProjectScope::ServedProjectScope(std::string polledName)
    : previous_(std::exchange(g_ServedProject, std::move(polledName))) {}

ServedProjectScope::~ServedProjectScope() {
    g_ServedProject = std::move(previous_);
}
