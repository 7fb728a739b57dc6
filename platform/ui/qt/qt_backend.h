// The window backend on Qt 6 Widgets (internal to this folder).
//
// The model stays the master: peers mirror model state into widgets (in
// batches, after each piece of model code) and turn what the user does
// into the model's event hooks and user operations.  Qt owns the layout of
// frames, bars and views and reports the rectangles back.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QPrinter>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/message_box.h"

class QWidget;
class QMainWindow;

namespace platform::qt {

class QtPeer;

class QtBackend final : public UiBackend {
public:
    QtBackend();
    ~QtBackend() override;

    // UiBackend.
    std::unique_ptr<WindowPeer> CreatePeer(Window& window) override;
    int RunModalDialog(Dialog& dialog) override;
    int RunPropertySheet(PropertySheet& sheet) override;
    std::optional<std::vector<std::string>> RunFileDialog(
        const FileDialogRequest& request) override;
    std::optional<std::uint32_t> RunColorDialog(const ColorDialogRequest& request) override;
    unsigned TrackPopupMenu(const Menu& menu, Point screen, Window& owner) override;
    std::vector<Rect> Monitors() const override;
    void SetClipboardText(std::string_view text) override;
    std::optional<std::string> GetClipboardText() const override;
    int RunPrintSetupDialog(unsigned flags) override;
    std::vector<std::string> PrinterNames() const override;
    bool RunPrintDialog(PrintInfo& info) override;
    bool PrintPages(const PrintJob& job, std::string* error) override;
    void RunPrintPreview(const PrintJob& job) override;
    bool IsKeyDown(unsigned virtualKey) const override;
    Point CursorPos() const override;
    void SetCursorPos(Point screen) override;
    void ShowWaitCursor(bool shown) override;
    void Beep() override;
    Rect MapDialogRect(const Dialog& dialog, const Rect& units) const override;
    int RunLoop(Application& app) override;
    void WakeUp() override;

    // --- peers -----------------------------------------------------------
    // A peer's model state changed: it is synchronised after the model
    // code that changed it (or at once with Flush).
    void MarkDirty(QtPeer& peer);
    void Forget(QtPeer& peer);
    // Synchronises every peer that is marked.
    void Flush();
    // The widget that shows a model window (null when it has none).
    static QWidget* WidgetOf(const Window* window);
    static QtPeer* PeerOf(const Window* window);
    // The widget a box or dialog of `owner` belongs to: the owner's window,
    // else the main frame's.
    static QWidget* ParentFor(WindowHandle owner);

    // What the outermost model call leaves behind (see ModelCall); the idle
    // passes start again unless `restartIdle` is false (a paint).
    void AfterModelCall(bool restartIdle = true) noexcept;
    // Runs a nested loop until `ended` says so; checked after each model
    // call.  Returns at once when it already has.
    void RunModalLoop(const std::function<bool()>& ended);

    // Keys the program asks for with IsKeyDown.
    void NoteKey(unsigned virtualKey, bool down);
    // While a key event is handed to the program, IsKeyDown answers Shift,
    // Control and Alt from the modifiers the key came with (as the old
    // message loop answered from the state at the message's time); outside
    // one, from the keyboard's present state.  Nested events stack.
    void BeginKeyEvent(Qt::KeyboardModifiers modifiers) { keyEventModifiers_.push_back(modifiers); }
    void EndKeyEvent() {
        if (!keyEventModifiers_.empty()) keyEventModifiers_.pop_back();
    }
    // Input reached the program: idle passes start again.
    void RestartIdle();

    // Whether `window` is the dialog or sheet a modal loop is creating (its
    // widget is made modal from the start).
    bool IsCreatingModal(const Window& window) const { return creatingModal_ == &window; }

    // The printer the set-up and print dialogs configure and the jobs go
    // to (qt_printing.cpp).  Without a printer of the system it is the
    // file printer (PDF).
    QPrinter& Printer();

private:
    void Pump();
    void RearmTimer();
    void IdlePass();

    QObject helper_;
    QTimer timerTimer_;
    QTimer idleTimer_;
    long idleCount_ = 0;
    bool inIdle_ = false;
    std::atomic<bool> wakeQueued_{false};
    bool flushQueued_ = false;
    bool flushing_ = false;
    std::set<QtPeer*> dirty_;
    struct ModalLoop {
        std::function<bool()> ended;
        QEventLoop* loop;
    };
    std::vector<ModalLoop> modals_;
    QEventLoop* mainLoop_ = nullptr;
    std::set<unsigned> keysDown_;
    std::vector<Qt::KeyboardModifiers> keyEventModifiers_;
    std::unique_ptr<QObject> keyFilter_;
    std::unique_ptr<QPrinter> printer_;
    int waitCursors_ = 0;
    const Window* creatingModal_ = nullptr;
};

// The installed Qt backend, or null.
QtBackend* CurrentQtBackend();

// The message boxes as QMessageBox.  From a thread other than the UI
// thread no box can be shown: the text goes to the trace and the default
// button answers.
class QtMessageBoxes final : public MessageBoxBackend {
public:
    MessageBoxAnswer Show(const MessageBoxRequest& request) override;
};

}  // namespace platform::qt
