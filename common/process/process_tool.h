// Control of the main program `tekrin` from a library inside the design
// host: find a running one, start one hidden, hide it, send it the polling
// command, end it, and hand it its settings through the registry values it
// reads at start (HKCU Software\Fernwald\corvane\Settings).
//
// Windows are endpoints of platform/ipc.  Tekrin is a process of this user
// that runs the installed program file itself (/proc/<pid>/exe is that
// file) and has an endpoint in this session's runtime folder whose title
// contains "TEKRIN".  A process that is only called "tekrin", or a tekrin of
// another CORVANE_HOME, is never hidden, commanded or ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/ipc/endpoint_directory.h"
#include "platform/ipc/process.h"

namespace common {

inline constexpr std::string_view kTekrinSettingsKey = "Software\\Fernwald\\corvane\\Settings";
inline constexpr std::string_view kTekrinProgram = "tekrin";
// The text every title of the main program's window holds.
inline constexpr std::string_view kTekrinTitle = "TEKRIN";
// The polling command the program runs on WM_COMMAND.
inline constexpr uint32_t kTekrinPollingCommand = 32873;

class TProcessTool {
public:
    // The first endpoint of the process whose title contains "TEKRIN"
    // (case-sensitive); 0 when none.
    platform::EndpointHandle GetWindowHandle(int32_t processId);
    // Hides the window (posts "WM_SHOWWINDOW", wParam 0); nothing for 0.
    void HideWindow(platform::EndpointHandle window);
    // The first endpoint of a process running `program` whose upper-cased
    // title contains the upper-cased text; 0 when none.
    platform::EndpointHandle FindWindowByTitle(std::string_view text,
                                               const std::filesystem::path& program);
    // Every process running `program` that has an endpoint in this
    // session's runtime folder, by ascending process id; the last one
    // decides the kept process id and the result (its window, or 0).
    platform::EndpointHandle FindProcessWindow(const std::filesystem::path& program);
    // The program file: <folder of InstallPath2020>/Tekrin/tekrin, else
    // <InstallPath2020>/tekrin, else tekrin beside the library's folder
    // (../bin/tekrin), the last one without an existence test.
    std::filesystem::path ProgramPath() const;

    // Finds a running Tekrin or starts one ("--hidden"); hides its window
    // when hide.  A start that fails, or a program that does not open its
    // window within StartTimeout, throws common::Exception (a program that
    // is still running then is ended first).
    void ExecuteTekrin(bool hide);
    // Ends the kept process: SIGTERM through its pidfd, SIGKILL after
    // EndGrace.  The kept window stays.  Throws when it would not end.
    void KillTekrin();
    // Sends WM_COMMAND with the polling command and value to the kept window
    // (found by title among the installed program's windows when none is
    // kept).  Throws "TEKRIN is not running" or "TEKRIN is not answer".
    void SendTekrinCommand(int32_t value);
    // Ends the kept process and forgets the remembered path (unload).
    void EndKept();

    // A changed mode or path ends Tekrin first and writes CorVaneMode and
    // CorVaneSqliteName ('/' as '\'); then ExecuteTekrin(true).
    void ExecuteTekrin(std::string_view path, int32_t mode);

    // The registry values.  A key that cannot be written is skipped.
    std::string GetInstallPath() const;
    void SetInstallPath(std::string_view value);
    void SetLanguage(std::string_view value);
    void SetMode(int32_t value);
    void SetCorVaneSqliteName(std::string_view value);

    platform::EndpointHandle KeptWindow() const { return keptWindow_; }
    int32_t KeptProcessId() const { return keptProcessId_; }
    bool HasKeptProcess() const { return keptProcess_.Valid(); }
    const std::string& RememberedPath() const { return rememberedPath_; }

    // How long a started Tekrin may take to open its window.
    std::chrono::milliseconds StartTimeout{30000};
    // How long Tekrin may take to end after SIGTERM before it is killed.
    std::chrono::milliseconds EndGrace{5000};
    // How long Tekrin's endpoint may take to take a command.
    std::chrono::milliseconds CommandTimeout{5000};

private:
    void StartTekrin(const std::filesystem::path& program);
    // Holds the process (a pidfd) when it still runs `program`.
    bool HoldProcess(int32_t pid, const std::filesystem::path& program);

    platform::EndpointHandle keptWindow_ = 0;
    platform::ProcessHandle keptProcess_;
    int32_t keptProcessId_ = 0;
    std::string rememberedPath_;
    int32_t rememberedMode_ = 0;
};

// The library's one tool (library state kept between exports).
TProcessTool& TheProcessTool();

}  // namespace common
