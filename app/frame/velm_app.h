// The application object: reads the command line and the settings key,
// builds the paths of the program's files, loads the view settings and the
// costing settings, sets up the rigging kernel, registers the three
// document templates, creates the main frame and starts watching the
// exchange folder of the design host.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/doc/log_file.h"
#include "app/frame/frame_services.h"
#include "platform/ui/application.h"
#include "platform/ui/doc_template.h"
#include "platform/ui/window.h"

// Program-wide texts set at start-up (the exchange watcher changes the
// polling name later, on its own thread).
extern std::string g_InstallPath;
extern std::string g_PollingXmlName;

// The registry key the utility library writes and the program reads.
inline constexpr const char* kSettingsKey = "Software\\Fernwald\\corvane\\Settings";
inline constexpr const char* kProfileCompany = "Brannholt Software";
inline constexpr const char* kAppTitle = "TEKRIN";
inline constexpr const char* kDefaultInstallPath = "C:\\Rampel";
inline constexpr platform::CommandId kCmdPollingImport = 32873;
// Resource of the three templates: menu and document string.
inline constexpr int kDocResource = 129;
inline constexpr const char* kDocString =
    "\nProjekt\nProjekt\nTEKRIN Projekt Datei (*.tkp)\n.tkp\nTEKRIN. Dokument\nTEKRIN  Dokument";

class CVELMApp;

// How the program was started.
struct StartOptions {
    // Arguments after the program name.
    std::vector<std::string> args;
    // The program file as started (first argument of the process).
    std::string programFile;
    // Folder of the program's files (INI files, presettings, log).  Empty:
    // the install path when it is a folder, else the program file's folder.
    std::filesystem::path programFolder;
    // No window is shown and no modal box (messages go to the log).
    bool hidden = false;
    // Overrides the kernel exports (tests).
    KernelPort kernel;
    // Called on the UI thread at the end of a successful start-up and at
    // the start of ExitInstance (the program's main endpoint opens and
    // closes there).
    std::function<void(CVELMApp&)> started;
    std::function<void(CVELMApp&)> ending;
};

class CVELMApp : public platform::Application {
public:
    explicit CVELMApp(StartOptions options);
    ~CVELMApp() override;

    bool InitInstance() override;
    int ExitInstance() override;
    bool OnIdle(long count) override;
    void OnFileNew() override;
    void OnAppAbout();
    void StartKernel();

    static CVELMApp* Get();
    // Started hidden: no window is shown.
    bool IsHiddenRun() const { return options_.hidden; }

    // The log switch: every argument "/D" (any case) is removed; returns
    // whether there was one.  Only whole arguments count, since paths here
    // are written with '/' ("/data/x.tkp" holds no switch).
    static bool TakeLogSwitch(std::vector<std::string>& args);
    // What the remaining arguments ask for: nothing when there are none,
    // else the first argument that is no flag ("-x" or a two-character
    // "/x") opens that file, and flags alone make a new document.
    static platform::CommandLineInfo ParseShellCommand(const std::vector<std::string>& args);

    // State after start-up.
    std::string m_DatabasePath;
    std::filesystem::path m_ProgramFolder;
    std::string m_SqliteName;
    uint32_t m_Mode = 0;
    std::filesystem::path m_CalculatIniPath;
    std::filesystem::path m_LiftsIniPath;
    std::filesystem::path m_LanguageIniPath;
    std::filesystem::path m_StandardPresettingsPath;
    platform::DocTemplate* m_PlanTemplate = nullptr;
    platform::DocTemplate* m_FacadeTemplate = nullptr;
    platform::DocTemplate* m_View3DTemplate = nullptr;
    // The application's cursors in the order the views index them: system
    // cursors (IDC_*) and cursor resources; pass them to Window::SetCursor.
    static constexpr std::array<int, 10> m_Cursors{
        platform::IDC_ARROW, 104, 105, 151, 143, 145, 146, 146, platform::IDC_UPARROW, 190};
    bool m_LogSwitch = false;
    bool m_PollingStarted = false;
    CLogFile m_PollingLog;

private:
    void ReadSettingsKey();
    void BuildPaths();
    void RegisterTemplates();
    void StartPolling();

    StartOptions options_;
};
