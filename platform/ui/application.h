// The application object: one per process, on the UI thread.  It owns the
// main frame, the document templates, the UI queue and the timers, runs the
// event loop of the installed backend, and is the last target of command
// routing.
//
// A program derives its application class, overrides InitInstance (build
// templates and the main frame), OnIdle and its command handlers, and calls
// RunApplication().  Tests build the same object on the headless backend and
// drive it with Pump / RunUntilIdle.
#pragma once

#include <any>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/command.h"
#include "platform/ui/ui_queue.h"

namespace platform {

class DocTemplate;
class Document;
class Frame;
class Profile;
class View;
class Window;

// What the command line asks for at start-up.
struct CommandLineInfo {
    enum ShellCommand { FileNew, FileOpen, FileNothing };
    ShellCommand shellCommand = FileNew;
    std::string fileName;
    // Parses the arguments after the program name: the first one that is
    // not a flag ('/' or '-') is the file to open; flags are ignored.
    static CommandLineInfo Parse(const std::vector<std::string>& args);
};

class Application : public CommandTarget {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit Application(std::string appName);
    ~Application() override;

    // The application object of this process (null when there is none).
    static Application* Current();
    const std::string& GetAppName() const { return appName_; }

    // --- backend -------------------------------------------------------------
    // Installs the backend (null: the headless one).
    void SetBackend(std::shared_ptr<UiBackend> backend);
    UiBackend& Backend() const { return *backend_; }

    // --- overridables -----------------------------------------------------
    virtual bool InitInstance() { return true; }
    virtual int ExitInstance() { return exitCode_; }
    // count counts the idle passes since the last event; true asks for
    // another pass.  The base updates the bars of the main frame and its
    // active child on pass 0 and wants one more pass.
    virtual bool OnIdle(long count);

    // InitInstance, the backend's loop, ExitInstance.
    int RunApplication();
    void Quit(int exitCode = 0);
    bool QuitRequested() const { return quit_; }

    // --- UI thread queue ---------------------------------------------------
    UiQueue& Queue() { return queue_; }
    // Any thread: runs `task` later on the UI thread.
    bool Post(UiQueue::Task task);
    // Any thread: routes the command later from the main frame (or from the
    // application when there is none), with its data.
    bool PostCommand(CommandId id, std::any data = {});
    // UI thread: routes a command now; true when a handler ran.
    bool SendCommand(const Command& command);
    bool SendCommand(CommandId id) { return SendCommand(Command{id, {}, CommandSource::Code}); }
    // The target where commands enter: the main frame, else the application.
    CommandTarget& CommandEntry();

    // One turn of the loop without waiting: posted tasks, due timers,
    // objects waiting for deletion.  True when anything ran.
    bool Pump();
    // OnIdle(0), OnIdle(1), ... while it asks for more and no task waits.
    void RunIdle();
    // Pump until nothing is left, then RunIdle (tests, hidden runs).
    void RunUntilIdle();

    // --- timers ------------------------------------------------------------------
    void SetClock(Clock clock);
    std::chrono::steady_clock::time_point Now() const { return clock_(); }
    bool SetTimer(Window& window, unsigned id, unsigned elapseMs);
    void KillTimer(Window& window, unsigned id);
    void KillTimers(Window& window);
    // Fires every due timer once; returns how many fired.
    std::size_t FireDueTimers();
    // Time until the next timer is due, if any.
    std::optional<std::chrono::milliseconds> NextTimerIn() const;

    // --- main window --------------------------------------------------------
    Frame* GetMainWnd() const { return mainWnd_.get(); }
    void SetMainWnd(std::unique_ptr<Frame> frame);
    // The active child frame's active view and its document (null when
    // there is none).
    View* GetActiveView() const;
    Document* GetActiveDocument() const;
    // Destroys the main frame (the program ends after that).
    void DestroyMainWnd();

    // --- documents -------------------------------------------------------------
    DocTemplate& AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
    std::vector<DocTemplate*> GetDocTemplates() const;
    std::vector<Document*> GetDocuments() const;
    // ID_FILE_NEW: a new document of the first template.
    virtual void OnFileNew();
    // ID_FILE_OPEN: asks for a file (file dialog) and opens it.
    virtual void OnFileOpen();
    // An already open document with this path is activated instead of being
    // read twice; null when the file could not be opened.
    virtual Document* OpenDocumentFile(const std::string& path);
    // The file dialog of Open and Save As, filtered by the templates'
    // extensions; false when cancelled.
    bool DoPromptFileName(std::string& fileName, const std::string& title, bool openDialog,
                          DocTemplate* docTemplate);
    virtual bool SaveAllModified();
    void CloseAllDocuments(bool endSession);
    // ID_APP_EXIT: asks to save the modified documents, then closes the main frame.
    virtual void OnAppExit();
    bool ProcessShellCommand(const CommandLineInfo& info);

    // --- profile ---------------------------------------------------------------
    // The profile lies below HKCU\Software\<company>\<app name>.
    void SetRegistryKey(std::string company);
    bool HasProfile() const { return profile_ != nullptr; }
    const Profile& GetProfile() const;
    int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const;
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view defaultValue = {}) const;
    void WriteProfileInt(std::string_view section, std::string_view entry, int value) const;
    void WriteProfileString(std::string_view section, std::string_view entry,
                            std::string_view value) const;

    // Recent files: read from the profile section "Recent File List"
    // (File1 ... Filen), newest first.
    void LoadStdProfileSettings(unsigned maxRecentFiles = 4);
    void AddToRecentFileList(std::string_view path);
    const std::vector<std::string>& GetRecentFiles() const { return recentFiles_; }

    // The printer set-up dialog (ID_FILE_PRINT_SETUP); nothing while
    // unattended.
    int DoPrintDialog(unsigned flags);

    // --- wait cursor ---------------------------------------------------------
    void BeginWaitCursor();
    void EndWaitCursor();
    bool WaitCursorShown() const { return waitCursor_ > 0; }

private:
    void SaveRecentFiles() const;
    struct TimerKey {
        unsigned long long window;
        unsigned id;
        auto operator<=>(const TimerKey&) const = default;
    };
    struct TimerState {
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
    };

    std::string appName_;
    std::shared_ptr<UiBackend> backend_;
    UiQueue queue_;
    Clock clock_;
    std::map<TimerKey, TimerState> timers_;
    std::unique_ptr<Frame> mainWnd_;
    std::vector<std::unique_ptr<DocTemplate>> templates_;
    std::unique_ptr<Profile> profile_;
    unsigned maxRecentFiles_ = 0;
    std::vector<std::string> recentFiles_;
    int waitCursor_ = 0;
    int exitCode_ = 0;
    bool quit_ = false;
};

// Print dialog flags.
inline constexpr unsigned PD_ALLPAGES = 0x00000000;
inline constexpr unsigned PD_NOSELECTION = 0x00000004;
inline constexpr unsigned PD_NOPAGENUMS = 0x00000008;
inline constexpr unsigned PD_PRINTSETUP = 0x00000040;
inline constexpr unsigned PD_HIDEPRINTTOFILE = 0x00100000;
inline constexpr unsigned PD_USEDEVMODECOPIES = 0x00040000;

// Whether a key (VK_SHIFT, VK_CONTROL, ...) is held now; false without an
// application.
bool IsKeyDown(unsigned virtualKey);
// The mouse pointer's screen position, and moving it; the headless backend
// keeps the position it is given.
Point GetCursorPos();
void SetCursorPos(Point screen);
// The warning sound through the backend (the type, MB_OK or an MB_ICON*
// value, is kept for the callers' sake: every type sounds alike); nothing
// without an application.
void MessageBeep(unsigned type = 0);

}  // namespace platform
