// Control of the main program `tekrin` from the library: find a running one
// (an endpoint of a `tekrin` process whose title contains "TEKRIN"), start
// one hidden, end it, and hand it its settings through the registry values
// it reads at start (HKCU Software\Fernwald\corvane\Settings).  Built on the
// endpoints and processes of platform/ipc; windows become endpoints, hiding
// a window is the message "WM_SHOWWINDOW" with wParam 0 posted to it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ipc/endpoint_directory.h"
#include "platform/ipc/process.h"

namespace oskel {

inline constexpr std::string_view kTekrinSettingsKey = "Software\\Fernwald\\corvane\\Settings";
inline constexpr std::string_view kTekrinProgram = "tekrin";

class TProcessTool {
public:
    // The first endpoint of the process whose title contains "TEKRIN"
    // (case-sensitive); 0 when none.
    platform::EndpointHandle GetWindowHandle(int32_t processId);
    // Hides the window (posts "WM_SHOWWINDOW", wParam 0).
    void HideWindow(platform::EndpointHandle window);
    // The first endpoint whose upper-cased title contains the upper-cased
    // text; 0 when none.
    platform::EndpointHandle FindWindowByTitle(std::string_view text);
    // Every process of the program that has an endpoint in this session's
    // runtime folder; the last one decides the kept process id and the
    // result (its window, or 0).
    platform::EndpointHandle FindProcessWindow(std::string_view programName);
    // The program file: <folder of InstallPath2020>/Tekrin/tekrin, else
    // <InstallPath2020>/tekrin, else tekrin beside the library's folder
    // (../bin/tekrin), the last one without an existence test.
    std::filesystem::path ProgramPath() const;
    // Finds a running Tekrin or starts one; hides its window when hide.
    void ExecuteTekrin(bool hide);
    void KillTekrin();
    // Ends the kept process and forgets the remembered path (unload).
    void EndKept();

    // The export's work: a changed mode or path ends Tekrin first and
    // writes CorVaneMode and CorVaneSqliteName ('/' as '\').
    void ExecuteTekrin(std::string_view path, int32_t mode);
    void SetLanguage(std::string_view language);
    std::string GetInstallPath() const;

    platform::EndpointHandle KeptWindow() const { return keptWindow_; }
    int32_t KeptProcessId() const { return keptProcessId_; }
    bool HasKeptProcess() const { return keptProcess_.Valid(); }
    const std::string& RememberedPath() const { return rememberedPath_; }

    // How long a started Tekrin may take to open its window.
    std::chrono::milliseconds StartTimeout{30000};

private:
    platform::EndpointHandle keptWindow_ = 0;
    platform::ProcessHandle keptProcess_;
    int32_t keptProcessId_ = 0;
    std::string rememberedPath_;
    int32_t rememberedMode_ = 0;
};

TProcessTool& TheProcessTool();
void EndKeptTekrin();

// The exports ("OK").
std::string ExecuteTekrin(std::string_view path, int32_t mode);
std::string KillTekrin();
std::string SetLanguage(std::string_view language);

}  // namespace oskel
