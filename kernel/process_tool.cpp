/*
 * Finds, starts, hides and ends the Tekrin program for the host and leaves settings for it in the
 * registry. One shared tool keeps the process, its id and its window between calls, along with the
 * last path and mode. A call with another path or mode ends the kept process, writes the settings
 * and then looks for or starts the program; with the same values it skips straight to that last
 * step. Failures to start the program or to write a setting are traced or skipped and do not reach
 * the host.
 */
#include "kernel/process_tool.h"

#include <algorithm>

#include "common/debug_output.h"
#include "common/tools.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/ipc/endpoint.h"
#include "platform/registry/registry.h"

namespace oskel {

namespace fs = std::filesystem;

namespace {

common::TDebugOutput& ToolTrace() {
    return common::TheDebugOutput();
}

void WriteSetting(std::string_view name, std::string_view value) {
    try {
        platform::Registry::WriteString(kTekrinSettingsKey, name, value);
    } catch (const std::exception&) {  // a key that cannot be written is skipped
    }
}

}  // namespace

// Gives the first endpoint of the process whose title contains "TEKRIN" in capitals, or 0 when it
// has none. Other endpoints of the same process are passed over.
platform::EndpointHandle TProcessTool::GetWindowHandle(int32_t processId) {
    const common::TraceMethod trace("ProcessTool.GetWindowHandle");
    for (const platform::EndpointInfo& info : platform::ListEndpoints()) {
        if (info.pid == processId && info.title.find("TEKRIN") != std::string::npos) {
            ToolTrace().SendFmtMsg("$%x", {static_cast<int64_t>(info.handle)});
            return info.handle;
        }
    }
    ToolTrace().SendFmtMsg("$%x", {int64_t{0}});
    return 0;
}

// A wParam of 0 in WM_SHOWWINDOW stands for hiding. A handle of 0 is ignored, so callers can pass
// the result of a search without checking it.
void TProcessTool::HideWindow(platform::EndpointHandle window) {
    if (window == 0) return;
    platform::IpcMessage message;
    message.name = "WM_SHOWWINDOW";
    message.wParam = 0;
    platform::PostIpcMessage(0, window, message);
}

// Both sides are put in upper case, so case does not matter, unlike in GetWindowHandle. An empty
// text matches the first endpoint, and 0 means no match.
platform::EndpointHandle TProcessTool::FindWindowByTitle(std::string_view text) {
    const std::string wanted = platform::ToUpperAscii(text);
    for (const platform::EndpointInfo& info : platform::ListEndpoints()) {
        if (platform::ToUpperAscii(info.title).find(wanted) != std::string::npos)
            return info.handle;
    }
    return 0;
}

platform::EndpointHandle TProcessTool::FindProcessWindow(std::string_view programName) {
    // Only the programs of this session count: those with an endpoint in the
    // runtime folder (a program of another CORVANE_HOME is not ours to hide,
    // command or end).
    std::vector<int32_t> session;
    for (const platform::EndpointInfo& info : platform::ListEndpoints())
        session.push_back(info.pid);
    platform::EndpointHandle result = 0;
    for (const platform::ProcessEntry& process : platform::FindProcessesByProgram(programName)) {
        if (std::find(session.begin(), session.end(), process.pid) == session.end()) continue;
        // A side effect that ExecuteTekrin relies on: the id is kept for the later Attach. With
        // several matching processes the last one sets both id and window; with none the id keeps
        // its old value.
        keptProcessId_ = process.pid;
        result = GetWindowHandle(process.pid);
    }
    return result;
}

std::string TProcessTool::GetInstallPath() const {
    ToolTrace().SendMsg("GetInstallPath");
    return platform::Registry::ReadString(platform::Hive::CurrentUser, kTekrinSettingsKey,
                                          "InstallPath2020")
        .value_or("");
}

// Tries three places in turn. With an install path of /opt/App these are the folders /opt/Tekrin
// and /opt/App, then the bin folder beside the one that holds this library. The last is returned
// without a look whether the program is there; a failing start shows that.
fs::path TProcessTool::ProgramPath() const {
    const fs::path install = platform::NormalizeSeparators(GetInstallPath());
    std::error_code ec;
    const fs::path first = install.parent_path() / "Tekrin" / kTekrinProgram;
    // An empty install path would give a relative path, looked up in the current folder, so it is
    // ruled out. The error code keeps is_regular_file from throwing.
    if (!install.empty() && fs::is_regular_file(first, ec)) return first;
    const fs::path second = install / kTekrinProgram;
    if (!install.empty() && fs::is_regular_file(second, ec)) return second;
    const fs::path library = common::GetOwnModuleFileName();
    return library.parent_path().parent_path() / "bin" / kTekrinProgram;
}

// Takes over a program of this session that has a window, or else starts one. Afterwards the kept
// fields describe it, as far as it was found.
void TProcessTool::ExecuteTekrin(bool hide) {
    ToolTrace().EnterMethod("ProcessTool.ExecuteTekrin");
    const fs::path program = ProgramPath();
    keptWindow_ = FindProcessWindow(program.filename().string());
    if (keptWindow_ != 0) {
        if (hide) HideWindow(keptWindow_);
        if (auto attached = platform::ProcessHandle::Attach(keptProcessId_)) {
            keptProcess_ = std::move(*attached);
        }
    } else {
        try {
            platform::SpawnOptions options;
            options.program = program;
            options.workingFolder = program.parent_path();
            platform::ProcessHandle started = platform::ProcessHandle::Spawn(options);
            // The id is read before the handle is moved away, as started must not be asked
            // afterwards.
            const int32_t pid = started.Pid();
            keptProcess_ = std::move(started);
            keptProcessId_ = pid;
            // What "idle for input" is here: the program has opened its window.
            platform::WaitForEndpointOfProcess(
                pid, StartTimeout, [](const platform::EndpointInfo& i) {
                    return i.title.find("TEKRIN") != std::string::npos;
                });
            // The window can be hidden only once it exists, hence the wait before it.
            HideWindow(GetWindowHandle(pid));
            keptWindow_ = FindProcessWindow(program.filename().string());
        } catch (const std::exception& e) {  // a Tekrin that cannot be started is no error
            ToolTrace().SendError("%s", {std::string(e.what())});
        }
    }
    ToolTrace().ExitMethod("ProcessTool.ExecuteTekrin", "PID: %x PHND: %x WHND: %x",
                           {keptProcessId_, keptProcess_.Valid() ? keptProcess_.Pid() : 0,
                            static_cast<int64_t>(keptWindow_)});
}

// Ends the kept process, whether it was started here or attached to. Path and mode stay
// remembered, so a following call with the same values starts the program without writing the
// settings again.
void TProcessTool::KillTekrin() {
    if (keptProcess_.Valid() && keptProcess_.IsRunning()) keptProcess_.Terminate();
    keptProcess_.Close();
}

void TProcessTool::EndKept() {
    KillTekrin();
    // With the path forgotten, the next call that names one counts as a change and writes the
    // settings anew.
    rememberedPath_.clear();
}

void TProcessTool::ExecuteTekrin(std::string_view path, int32_t mode) {
    std::string windowsPath(path);
    // Done before the comparison, so a/b and a\b count as the same path and do not cause a
    // restart.
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    if (mode != rememberedMode_ || windowsPath != rememberedPath_) {
        // The old process goes before the settings are written, so the call at the end starts a
        // new one with the new values in place.
        KillTekrin();
        rememberedMode_ = mode;
        rememberedPath_ = windowsPath;
        ToolTrace().SendFmtMsg("CorVaneMode=\"%d\"", {mode});
        try {
            platform::Registry::WriteDword(kTekrinSettingsKey, "CorVaneMode",
                                           static_cast<uint32_t>(mode));
        } catch (const std::exception&) {
        }
        ToolTrace().SendFmtMsg("CorVaneSqliteName=\"%s\"", {windowsPath});
        WriteSetting("CorVaneSqliteName", windowsPath);
    }
    ExecuteTekrin(true);
}

// Only writes the setting; a running program is neither told nor restarted.
void TProcessTool::SetLanguage(std::string_view language) {
    ToolTrace().SendFmtMsg("Language: %s", {std::string(language)});
    WriteSetting("Language", language);
}

TProcessTool& TheProcessTool() {
    static TProcessTool tool;
    return tool;
}

void EndKeptTekrin() {
    TheProcessTool().EndKept();
}

// "OK" means that the call came back; a program that could not be started shows only in the trace.
std::string ExecuteTekrin(std::string_view path, int32_t mode) {
    TheProcessTool().ExecuteTekrin(path, mode);
    return "OK";
}

std::string KillTekrin() {
    TheProcessTool().KillTekrin();
    return "OK";
}

std::string SetLanguage(std::string_view language) {
    TheProcessTool().SetLanguage(language);
    return "OK";
}

}  // namespace oskel
