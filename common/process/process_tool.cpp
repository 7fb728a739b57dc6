/*
 * Finds, starts, hides, commands and ends one main program, and keeps its window, process handle
 * and process id between calls. ExecuteTekrin with a path and mode is the widest route: when
 * either changed, it ends the held process, writes the settings and then runs the other overload,
 * which adopts a running program or starts one. A process is held only after a check that it runs
 * the expected program file. The setters write registry values that the program reads at start, so
 * they must run before it is started.
 */
#include "common/process/process_tool.h"

#include <algorithm>
#include <vector>

#include "common/debug_output.h"
#include "common/exception.h"
#include "common/tools.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/ipc/endpoint.h"
#include "platform/registry/registry.h"

namespace common {

namespace fs = std::filesystem;

namespace {

TDebugOutput& ToolTrace() {
    return TheDebugOutput();
}

// Case-sensitive, unlike FindWindowByTitle: a title with "Tekrin" does not match here. It also
// serves as the filter while waiting for a started program's window, so both lookups agree on what
// counts as its window.
bool HasTekrinTitle(const platform::EndpointInfo& info) {
    return info.title.find(kTekrinTitle) != std::string::npos;
}

// Swallows what derives from std::exception, so the setters return normally even when nothing was
// stored; other exceptions pass through.
template <class Write>
void WriteSettingQuietly(Write&& write) {
    try {
        write();
    } catch (const std::exception&) {  // a key that cannot be written is skipped
    }
}

// Rounds up to whole seconds, so a short timeout is not reported as 0: 1 ms gives "1", 1500 ms
// gives "2" and 30000 ms gives "30".
std::string Seconds(std::chrono::milliseconds time) {
    return std::to_string((time.count() + 999) / 1000);
}

}  // namespace

// Looks at the process id and title only. That the process runs the right program file is for the
// caller to establish, as FindProcessWindow does.
platform::EndpointHandle TProcessTool::GetWindowHandle(int32_t processId) {
    ToolTrace().EnterMethod("ProcessTool.GetWindowHandle");
    platform::EndpointHandle found = 0;
    for (const platform::EndpointInfo& info : platform::ListEndpoints()) {
        if (info.pid == processId && HasTekrinTitle(info)) {
            found = info.handle;
            break;
        }
    }
    ToolTrace().ExitMethod("ProcessTool.GetWindowHandle", "$%x", {static_cast<int64_t>(found)});
    return found;
}

void TProcessTool::HideWindow(platform::EndpointHandle window) {
    if (window == 0) return;
    platform::IpcMessage message;
    message.name = "WM_SHOWWINDOW";
    message.wParam = 0;
    platform::PostIpcMessage(0, window, message);
}

// Both sides are upper-cased for ASCII letters only, and an empty text matches any title. The
// program test comes second, so it runs only for endpoints whose title already fits.
platform::EndpointHandle TProcessTool::FindWindowByTitle(std::string_view text,
                                                         const fs::path& program) {
    const std::string wanted = platform::ToUpperAscii(text);
    for (const platform::EndpointInfo& info : platform::ListEndpoints()) {
        if (platform::ToUpperAscii(info.title).find(wanted) != std::string::npos &&
            platform::ProcessRuns(info.pid, program))
            return info.handle;
    }
    return 0;
}

platform::EndpointHandle TProcessTool::FindProcessWindow(const fs::path& program) {
    // Only the programs of this session count: those with an endpoint in the
    // runtime folder (a program of another CORVANE_HOME is not ours to hide,
    // command or end).
    std::vector<int32_t> session;
    for (const platform::EndpointInfo& info : platform::ListEndpoints())
        session.push_back(info.pid);
    platform::EndpointHandle result = 0;
    for (const platform::ProcessEntry& process : platform::FindProcessesRunning(program)) {
        if (std::find(session.begin(), session.end(), process.pid) == session.end()) continue;
        // Set before the window is looked up, so the id changes even when the process has no
        // matching title. With processes 40 and 70 both in the session, 70 is kept and its window,
        // or 0, is the result. When no process qualifies, the id keeps its earlier value.
        keptProcessId_ = process.pid;
        result = GetWindowHandle(process.pid);
    }
    return result;
}

fs::path TProcessTool::ProgramPath() const {
    const fs::path install = platform::NormalizeSeparators(GetInstallPath());
    std::error_code ec;
    if (!install.empty()) {
        // With an install path of /opt/app/lib this tests /opt/app/Tekrin/tekrin, then
        // /opt/app/lib/tekrin. The error code overload makes an unreadable folder count as "not
        // there" instead of throwing.
        const fs::path first = install.parent_path() / "Tekrin" / kTekrinProgram;
        if (fs::is_regular_file(first, ec)) return first;
        const fs::path second = install / kTekrinProgram;
        if (fs::is_regular_file(second, ec)) return second;
    }
    const fs::path library = GetOwnModuleFileName();
    // Two steps up from the library file: /opt/app/lib/x.so leads to /opt/app/bin/tekrin. A wrong
    // result shows up only when the start fails.
    return library.parent_path().parent_path() / "bin" / kTekrinProgram;
}

// The kept handle and id change together and only after all checks pass; on false the earlier ones
// remain.
bool TProcessTool::HoldProcess(int32_t pid, const fs::path& program) {
    auto held = platform::ProcessHandle::Attach(pid);
    // Checked after the pidfd holds it, and still running afterwards: the
    // id cannot have gone to another process in between.
    if (!held || !platform::ProcessRuns(pid, program) || !held->IsRunning()) return false;
    keptProcess_ = std::move(*held);
    keptProcessId_ = pid;
    return true;
}

void TProcessTool::StartTekrin(const fs::path& program) {
    // Stays local until the window is open, so a failed start leaves the kept process and id
    // untouched.
    platform::ProcessHandle started;
    try {
        platform::SpawnOptions options;
        options.program = program;
        options.arguments = {"--hidden"};
        options.workingFolder = program.parent_path();
        started = platform::ProcessHandle::Spawn(options);
    } catch (const std::exception& e) {
        throw Exception(std::string("TEKRIN cannot be started: ") + e.what());
    }
    const int32_t pid = started.Pid();
    // What "idle for input" is here: the program has opened its window.
    const auto window = platform::WaitForEndpointOfProcess(pid, StartTimeout, HasTekrinTitle);
    if (!window) {
        std::string reason;
        if (!started.IsRunning()) {
            // The process has already ended, so a zero wait only collects its status. A negative
            // status is left out of the message, as it is not reported as an exit code.
            const auto status = started.Wait(std::chrono::milliseconds(0));
            reason = "TEKRIN ended during its start";
            if (status && *status >= 0) reason += " (exit code " + std::to_string(*status) + ")";
        } else {
            started.Terminate(EndGrace);
            reason = "TEKRIN did not open its window within " + Seconds(StartTimeout) + " s";
        }
        ToolTrace().SendError("%s", {reason});
        throw Exception(reason);
    }
    keptProcess_ = std::move(started);
    keptProcessId_ = pid;
    HideWindow(window->handle);
}

void TProcessTool::ExecuteTekrin(bool hide) {
    ToolTrace().EnterMethod("ProcessTool.ExecuteTekrin");
    // Shared by the normal and the throwing path, so the trace gets its exit entry with the kept
    // values either way.
    const auto leave = [this] {
        ToolTrace().ExitMethod("ProcessTool.ExecuteTekrin", "PID: %x PHND: %x WHND: %x",
                               {keptProcessId_, keptProcess_.Valid() ? keptProcess_.Pid() : 0,
                                static_cast<int64_t>(keptWindow_)});
    };
    try {
        const fs::path program = ProgramPath();
        keptWindow_ = FindProcessWindow(program);
        // The window test must come first: FindProcessWindow sets the id that HoldProcess then
        // attaches to, and after an empty search that id may be an old one. If the process ends
        // between the search and the hold, a new one is started.
        if (keptWindow_ != 0 && HoldProcess(keptProcessId_, program)) {
            if (hide) HideWindow(keptWindow_);
        } else {
            StartTekrin(program);
            // Searches again because StartTekrin keeps the process but does not store its window.
            keptWindow_ = FindProcessWindow(program);
        }
    } catch (...) {
        leave();
        throw;
    }
    leave();
}

void TProcessTool::KillTekrin() {
    // A process that has already ended is not an error; its handle is just closed. When
    // termination fails, the throw comes before Close, so the handle stays held and a later call
    // can try again.
    if (keptProcess_.Valid() && keptProcess_.IsRunning() && !keptProcess_.Terminate(EndGrace))
        throw Exception("TEKRIN could not be ended");
    keptProcess_.Close();
}

void TProcessTool::SendTekrinCommand(int32_t value) {
    const fs::path program = ProgramPath();
    if (keptWindow_ == 0) {
        const platform::EndpointHandle window = FindWindowByTitle(kTekrinTitle, program);
        if (window == 0) throw Exception("TEKRIN is not running");
        keptWindow_ = window;
        // The result is ignored on purpose of the command: sending needs only the window, while
        // holding the process lets a later KillTekrin end it.
        if (const auto info = platform::FindEndpoint(window)) HoldProcess(info->pid, program);
    }
    // A kept window may have outlived its program: it is commanded only while
    // it is still a window of the installed program.
    const auto info = platform::FindEndpoint(keptWindow_);
    if (!info || !platform::ProcessRuns(info->pid, program))
        throw Exception("TEKRIN is not answer");
    platform::IpcMessage message;
    message.name = "WM_COMMAND";
    message.wParam = kTekrinPollingCommand;
    message.lParam = value;
    const platform::SendOutcome outcome =
        platform::SendIpcMessage(0, keptWindow_, message, CommandTimeout);
    // The program answers 0 when it does not take the command (it is ending).
    if (outcome.status != platform::SendStatus::Answered || outcome.result == 0)
        throw Exception("TEKRIN is not answer");
}

void TProcessTool::EndKept() {
    KillTekrin();
    // With the path forgotten, the next ExecuteTekrin with a non-empty path counts as changed and
    // writes the settings again.
    rememberedPath_.clear();
}

void TProcessTool::ExecuteTekrin(std::string_view path, int32_t mode) {
    std::string windowsPath(path);
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    // Compared after the slashes are converted, so "a/b" and "a\b" are the same path and do not
    // cause a restart.
    if (mode != rememberedMode_ || windowsPath != rememberedPath_) {
        // Ending comes first: if it throws, the remembered values and the settings stay as they
        // were, and the next call sees the change again.
        KillTekrin();
        rememberedMode_ = mode;
        rememberedPath_ = windowsPath;
        SetMode(mode);
        SetCorVaneSqliteName(windowsPath);
    }
    ExecuteTekrin(true);
}

// A missing value and a failed read both give an empty string, which sends ProgramPath straight to
// the folder beside the library.
std::string TProcessTool::GetInstallPath() const {
    ToolTrace().SendMsg("GetInstallPath");
    try {
        return platform::Registry::ReadString(platform::Hive::CurrentUser, kTekrinSettingsKey,
                                              "InstallPath2020")
            .value_or("");
    } catch (const std::exception&) {  // no readable settings: no install path
        return {};
    }
}

void TProcessTool::SetInstallPath(std::string_view value) {
    const TraceMethod trace("SetInstallPath");
    ToolTrace().SendFmtMsg("InstallPath=\"%s\"", {std::string(value)});
    WriteSettingQuietly(
        [&] { platform::Registry::WriteString(kTekrinSettingsKey, "InstallPath2020", value); });
}

void TProcessTool::SetLanguage(std::string_view value) {
    const TraceMethod trace("SetLanguage");
    ToolTrace().SendFmtMsg("Language=\"%s\"", {std::string(value)});
    WriteSettingQuietly(
        [&] { platform::Registry::WriteString(kTekrinSettingsKey, "Language", value); });
}

void TProcessTool::SetMode(int32_t value) {
    const TraceMethod trace("SetMode");
    ToolTrace().SendFmtMsg("CorVaneMode=\"%d\"", {value});
    WriteSettingQuietly([&] {
        // The registry value is unsigned, so a negative mode wraps: -1 is stored as 4294967295,
        // while the trace above shows -1.
        platform::Registry::WriteDword(kTekrinSettingsKey, "CorVaneMode",
                                       static_cast<uint32_t>(value));
    });
}

void TProcessTool::SetCorVaneSqliteName(std::string_view value) {
    const TraceMethod trace("SetCorVaneSqliteName");
    ToolTrace().SendFmtMsg("CorVaneSqliteName=\"%s\"", {std::string(value)});
    WriteSettingQuietly(
        [&] { platform::Registry::WriteString(kTekrinSettingsKey, "CorVaneSqliteName", value); });
}

TProcessTool& TheProcessTool() {
    // Built on the first call and destroyed at exit in reverse order of construction, so the time
    // of that first call matters.
    static TProcessTool tool;
    return tool;
}

}  // namespace common
