#include "app/frame/velm_app.h"

#include <system_error>

#include "app/doc/calc_defaults.h"
#include "app/doc/document/document_services.h"
#include "app/doc/messages.h"
#include "app/frame/about_dlg.h"
#include "app/frame/doc_commands.h"
#include "app/frame/main_frame.h"
#include "app/frame/stand_in_views.h"
#include "app/model/gl_settings.h"
#include "platform/base/files.h"
#include "platform/base/heap.h"
#include "platform/registry/registry.h"
#include "platform/ui/dialog.h"
#include "platform/ui/document.h"
#include "platform/ui/frame.h"
#include "platform/ui/message_box.h"

std::string g_InstallPath = kDefaultInstallPath;
std::string g_PollingXmlName = "polling.xml";

namespace fs = std::filesystem;
using platform::Hive;
using platform::Registry;

namespace {

CVELMApp* g_App = nullptr;
constexpr int kErrorFileNotFound = 2;  // the error number of a missing value or key

// Kind 99 of the kernel's callbacks: kept by the kernel, never called.
void KernelNoOperation() {}

}  // namespace

CVELMApp::CVELMApp(StartOptions options) : Application(kAppTitle), options_(std::move(options)) {
    g_App = this;
    if (!options_.kernel.setMainPathScaf || !options_.kernel.setRuestungCallback)
        options_.kernel = DefaultKernelPort();
    MapCommand(platform::ID_APP_ABOUT, [this] { OnAppAbout(); });
    // The polled name travels with the command (the watcher's thread posts
    // it); a command without one (the host's library posts it) leaves the
    // name to the polling file.
    MapCommand(kCmdPollingImport, [](const platform::Command& command) {
        if (!g_FrameServices.pollingImport) return;
        const auto* name = std::any_cast<std::string>(&command.data);
        g_FrameServices.pollingImport(name ? *name : std::string());
    });
}

CVELMApp::~CVELMApp() {
    if (m_PollingStarted && g_FrameServices.stopExchangeWatcher)
        g_FrameServices.stopExchangeWatcher();
    m_PollingLog.Close();
    if (g_App == this) g_App = nullptr;
}

CVELMApp* CVELMApp::Get() {
    return g_App;
}

bool CVELMApp::TakeLogSwitch(std::vector<std::string>& args) {
    const auto isSwitch = [](const std::string& a) {
        return a.size() == 2 && a[0] == '/' && (a[1] == 'D' || a[1] == 'd');
    };
    const auto before = args.size();
    std::erase_if(args, isSwitch);
    return args.size() != before;
}

platform::CommandLineInfo CVELMApp::ParseShellCommand(const std::vector<std::string>& args) {
    platform::CommandLineInfo info;
    if (args.empty()) {
        info.shellCommand = platform::CommandLineInfo::FileNothing;
        return info;
    }
    for (const std::string& a : args) {
        const bool flag = a.empty() || a[0] == '-' || (a[0] == '/' && a.size() == 2);
        if (!flag) {
            info.shellCommand = platform::CommandLineInfo::FileOpen;
            info.fileName = a;
            return info;
        }
    }
    info.shellCommand = platform::CommandLineInfo::FileNew;
    return info;
}

void CVELMApp::ReadSettingsKey() {
    g_InstallPath = kDefaultInstallPath;
    m_SqliteName.clear();
    m_Mode = 0;
    g_PollingXmlName = "polling.xml";
    if (Registry::KeyExists(Hive::CurrentUser, kSettingsKey)) {
        const auto install =
            Registry::ReadString(Hive::CurrentUser, kSettingsKey, "InstallPath2020");
        if (!install) {
            LogPrintf("Fehler bei RegQueryValueEx (InstallPath): %d", kErrorFileNotFound);
            return;
        }
        // The libraries write paths with '\' (as the host passes them).
        g_InstallPath = platform::NormalizeSeparators(*install);
        m_SqliteName = platform::NormalizeSeparators(
            Registry::ReadString(Hive::CurrentUser, kSettingsKey, "CorVaneSqliteName")
                .value_or(""));
        // A mode stored as anything but a 32-bit value is not read.
        m_Mode = Registry::ReadDword(Hive::CurrentUser, kSettingsKey, "CorVaneMode").value_or(0);
        LogPrintf("RampelPath       : %s", g_InstallPath);
        LogPrintf("CorVaneSqliteName: %s", m_SqliteName);
        return;
    }
    if (!Registry::KeyExists(Hive::LocalMachine, kSettingsKey)) {
        LogPrintf("Fehler bei RegOpenKeyEx: %d", kErrorFileNotFound);
        return;
    }
    if (const auto install = Registry::ReadString(Hive::LocalMachine, kSettingsKey, "InstallPath"))
        g_InstallPath = platform::NormalizeSeparators(*install);
    else
        LogPrintf("Fehler bei RegQueryValueEx (InstallPath): %d", kErrorFileNotFound);
}

void CVELMApp::BuildPaths() {
    LogPrintf("CorVaneSqliteName: %s", m_SqliteName);
    m_DatabasePath =
        !m_SqliteName.empty() ? m_SqliteName : (m_ProgramFolder / "Corvane.sqlite").string();
    LogPrintf("%s", m_DatabasePath);
    m_CalculatIniPath = m_ProgramFolder / "CALCULAT.INI";
    m_LiftsIniPath = m_ProgramFolder / "LIFTS.INI";
    m_LanguageIniPath = m_ProgramFolder / "LANGUAGE.INI";
    m_StandardPresettingsPath = m_ProgramFolder / "standard.tks";
    g_DocumentServices.programFolder = m_ProgramFolder;
    g_DocumentServices.languageIniPath = m_LanguageIniPath;
    g_DocumentServices.liftsIniPath = m_LiftsIniPath;
    g_DocumentServices.standardPresettingsPath = m_StandardPresettingsPath;
}

void CVELMApp::StartKernel() {
    if (g_FrameServices.resetPresettingsTexts) g_FrameServices.resetPresettingsTexts();
    options_.kernel.setMainPathScaf(m_DatabasePath.c_str(), g_FrameServices.kernelReserved);
    const std::pair<int32_t, void*> callbacks[] = {
        {1, g_FrameServices.putField},
        {2, g_FrameServices.putComp},
        {3, g_FrameServices.getStripe},
        {4, g_FrameServices.askForData},
        {6, g_FrameServices.kernelMessage},
        {7, g_FrameServices.projectName},
        {99, reinterpret_cast<void*>(&KernelNoOperation)},
        {5, g_FrameServices.presettings},
    };
    // A callback the rigging link does not provide is not registered: the
    // kernel keeps none rather than a null it would call.
    for (const auto& [kind, proc] : callbacks)
        if (proc) options_.kernel.setRuestungCallback(kind, proc);
}

void CVELMApp::RegisterTemplates() {
    const auto doc = [] { return std::make_unique<CVELMCmdDoc>(); };
    // The frames the program installs, else the stand-in frame.
    const auto frame = [](ProjectViewKind kind) -> platform::DocTemplate::FrameFactory {
        if (g_FrameServices.makeFrame) return [kind] { return g_FrameServices.makeFrame(kind); };
        return [] { return std::make_unique<CStandInFrame>(); };
    };
    // The views the program installs, else the stand-ins.
    const auto view = [](ProjectViewKind kind) -> platform::DocTemplate::ViewFactory {
        if (g_FrameServices.makeView) return [kind] { return g_FrameServices.makeView(kind); };
        switch (kind) {
            case ProjectViewKind::Plan:
                return [] { return std::make_unique<CStandInPlanView>(); };
            case ProjectViewKind::Facade:
                return [] { return std::make_unique<CStandInFacadeView>(); };
            case ProjectViewKind::Scene3D:
                break;
        }
        return [] { return std::make_unique<CStandInSceneView>(); };
    };
    m_PlanTemplate = &AddDocTemplate(std::make_unique<platform::DocTemplate>(
        kDocResource, kDocString, doc, frame(ProjectViewKind::Plan), view(ProjectViewKind::Plan)));
    m_FacadeTemplate = &AddDocTemplate(std::make_unique<platform::DocTemplate>(
        kDocResource, kDocString, doc, frame(ProjectViewKind::Facade), view(ProjectViewKind::Facade)));
    m_View3DTemplate = &AddDocTemplate(std::make_unique<platform::DocTemplate>(
        kDocResource, kDocString, doc, frame(ProjectViewKind::Scene3D), view(ProjectViewKind::Scene3D)));
}

void CVELMApp::StartPolling() {
    const fs::path dir = fs::path(g_InstallPath) / "Designer";
    std::error_code ec;
    const fs::file_status st = fs::status(dir, ec);
    std::string message;
    if (ec || !fs::exists(st)) {
        message = "Keine Info (_stat()) über Polling-Pfad: ";
    } else if (!fs::is_directory(st)) {
        message = "Polling-Pfad ist kein Verzeichnis: ";
    } else {
        if (g_FrameServices.startExchangeWatcher)
            m_PollingStarted = g_FrameServices.startExchangeWatcher(dir / "Polling_export.txt");
        m_PollingLog.Open((dir / "Polling_import.tmp").string(), "w");
        message = "Starte Polling von ";
    }
    LogPrintf("%s%s", message, dir.string());
    if (message.starts_with("Starte") && !m_PollingStarted)
        LogPrintf("Kein Beobachter des Austauschordners angebunden");
}

// The framework's own boxes speak the program's language, from its string
// table like every other text.
static void TranslateFrameworkTexts() {
    platform::DocumentTexts& doc = platform::GetDocumentTexts();
    doc.failedToOpen = TranslatedFormat(61700, "Failed to open document.");
    doc.failedToSave = TranslatedFormat(61701, "Failed to save document.");
    doc.askToSave = TranslatedFormat(61702, "Save changes to %1?");
    doc.untitled = TranslatedFormat(61703, "Untitled");
    doc.openTitle = TranslatedFormat(61704, "Open");
    doc.saveAsTitle = TranslatedFormat(61705, "Save As");
    doc.allFiles = TranslatedFormat(61706, "All Files (*.*)");
    doc.failedToPrint = TranslatedFormat(61713, "Failed to print %1.\n%2");
    platform::DataExchangeTexts& typed = platform::GetDataExchangeTexts();
    typed.parseInt = TranslatedFormat(61707, "Please enter an integer.");
    typed.parseUInt = TranslatedFormat(61708, "Please enter a positive integer.");
    typed.parseReal = TranslatedFormat(61709, "Please enter a number.");
    typed.intRange = TranslatedFormat(61710, "Please enter an integer between %1 and %2.");
    typed.realRange = TranslatedFormat(61711, "Please enter a number between %1 and %2.");
    typed.maxChars = TranslatedFormat(61712, "Please enter no more than %1 characters.");
}

bool CVELMApp::InitInstance() {
    // Frames and served requests allocate and free megabytes: their cost
    // must not depend on what the process freed before.
    platform::SettleHeap();
    if (options_.hidden) platform::MessageBoxService::SetUnattended(true);
    SetRegistryKey(kProfileCompany);

    m_ProgramFolder = options_.programFolder;
    if (m_ProgramFolder.empty()) m_ProgramFolder = fs::path(options_.programFile).parent_path();

    std::vector<std::string> args = options_.args;
    m_LogSwitch = TakeLogSwitch(args);
    // The log opens before the settings key is read, so that what that
    // step reports is not lost.
    if (m_LogSwitch) g_Log.Open((m_ProgramFolder / "VelmLog.txt").string(), "a+");

    TranslateFrameworkTexts();
    ReadSettingsKey();
    BuildPaths();
    g_GLSettings.Exchange(GetProfile(), GL_Settings::kLoad);
    g_CalcDefaults.ReadCalculationIni(m_CalculatIniPath);
    LoadStdProfileSettings(4);
    // The cursors (and the program's other resources) before the frame.
    RegisterMainFrameResources();
    StartKernel();
    RegisterTemplates();

    auto main = std::make_unique<CMainFrame>();
    CMainFrame* frame = main.get();
    SetMainWnd(std::move(main));
    if (!frame->LoadFrame(kMainFrameResource,
                          platform::WS_OVERLAPPEDWINDOW | platform::FWS_ADDTOTITLE, nullptr,
                          nullptr)) {
        Quit(1);  // the program ends with a failure
        return false;
    }

    // The main frame is shown and laid out before the project opens: the
    // first editors take their sizes from the area they share.
    if (!options_.hidden) {
        if (GetProfileInt("", "maximized", 1) != 0)
            frame->SetShowState(platform::Window::ShowState::Maximized);
        frame->ShowWindow(true);
        frame->UpdateWindow();
    }

    const platform::CommandLineInfo info = ParseShellCommand(args);
    if (!ProcessShellCommand(info)) {
        Quit(1);
        return false;
    }
    // The program can be found (its main endpoint stands) before it says it
    // watches the exchange folder: a host that read that line finds it.
    if (options_.started) options_.started(*this);
    StartPolling();
    return true;
}

int CVELMApp::ExitInstance() {
    if (options_.ending) options_.ending(*this);
    return Application::ExitInstance();
}

void CVELMApp::OnFileNew() {
    if (!m_PlanTemplate) return;
    platform::Document* doc = m_PlanTemplate->OpenDocumentFile(nullptr, true);
    if (auto* d = dynamic_cast<CVELMDoc*>(doc); d && g_FrameServices.showPresettingsDialog)
        g_FrameServices.showPresettingsDialog(*d, 0, 'E');
}

void CVELMApp::OnAppAbout() {
    CAboutDlg about(GetMainWnd());
    about.DoModal();
}

bool CVELMApp::OnIdle(long count) {
    if (g_MainFrame) {
        platform::View* view = GetActiveView();
        if (IProjectView* pv = AsProjectView(view)) {
            if (pv->TurnOnIdle()) {
                view->Invalidate(false);
                Application::OnIdle(count);
                return true;
            }
            // The 3-D view draws on every idle pass.
            if (pv->ProjectKind() == ProjectViewKind::Scene3D) view->Invalidate(false);
        }
    }
    return Application::OnIdle(count);
}
