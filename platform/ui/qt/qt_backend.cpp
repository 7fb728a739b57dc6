/*
 * Connects the framework to Qt: it makes a Qt peer for a framework window, copies model changes to
 * the widgets, and drives posted work, timers and idle passes from Qt's event loop. Peers report
 * changes through MarkDirty, and Flush synchronises them either when the outermost model call ends
 * or from a queued call. WakeUp, the one-shot timer and the zero-interval idle timer lead into
 * Pump and IdlePass, while an event filter on the application restarts idling and offers keys to
 * the main frame. Modal work runs nested event loops that AfterModelCall ends once their condition
 * holds. The QApplication must exist before a backend is constructed.
 */
#include "platform/ui/qt/qt_backend.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QThread>

#include <algorithm>

#include "platform/base/trace_sink.h"
#include "platform/ui/application.h"
#include "platform/ui/color_dialog.h"
#include "platform/ui/control_bar.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/qt/qt_peers.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view.h"

namespace platform::qt {
namespace qtbackend_detail {

// Picks the events after which idle passes start over. Closing and activating a window count as
// input too, because they can change what the idle passes have to show.
bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Close:
        case QEvent::WindowActivate:
            return true;
        default:
            return false;
    }
}

// Translates the modifiers bit by bit, so Ctrl+Shift gives FCONTROL | FSHIFT. Other modifiers,
// such as the keypad bit or Meta, are dropped and do not hinder a match.
unsigned AcceleratorModifiers(Qt::KeyboardModifiers m) {
    unsigned mods = 0;
    if (m & Qt::ShiftModifier) mods |= FSHIFT;
    if (m & Qt::ControlModifier) mods |= FCONTROL;
    if (m & Qt::AltModifier) mods |= FALT;
    return mods;
}

// Alt and a letter that reached a widget of the main window as a key (no
// shortcut took them: a widget claimed the key first) open the menu bar's
// menu of that letter, as the menu bar's own shortcut does: every menu
// opens by its letter whatever view has the focus.
bool OpenMenuByLetter(const QKeyEvent& key, QWidget* main) {
    // Alt must be the only modifier, so Ctrl+Alt and Shift+Alt combinations pass by. The keypad
    // bit is masked out first because it says where the key sits, not what is held.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
    auto* window = qobject_cast<QMainWindow*>(main);
    QMenuBar* bar = window != nullptr ? window->menuBar() : nullptr;
    // Only printable Latin-1 keys can be a menu's letter. Qt numbers function and cursor keys far
    // above this range, so Alt+F4 ends here.
    if (bar == nullptr || key.key() < Qt::Key_Space || key.key() > Qt::Key_ydiaeresis) return false;
    // This has the form QKeySequence::mnemonic() returns: a title "&Datei" yields Alt+D, which
    // equals the sequence built from Alt and Key_D. A title without a mnemonic yields an empty
    // sequence and never matches.
    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(key.key())));
    for (QAction* action : bar->actions()) {
        if (action->menu() == nullptr || !action->isEnabled() || !action->isVisible()) continue;
        if (QKeySequence::mnemonic(action->text()) != wanted) continue;
        // Making the action active also drops its menu down. The first usable match wins if two
        // titles share a letter.
        bar->setActiveAction(action);
        return true;
    }
    return false;
}

// Watches every event of the application: keys the program asks for,
// accelerators of the main frame (before the focused widget sees the key,
// as the old message loop translated them), and input that starts the
// idle passes again.
class AppFilter final : public QObject {
public:
    // The reference stays valid because the backend owns this filter through keyFilter_ and takes
    // it off the application in its destructor.
    explicit AppFilter(QtBackend& backend) : backend_(backend) {}

    // Returning true uses the event up, which happens only for a key press taken by an accelerator
    // or a menu letter. Every other event is merely observed and goes on to its receiver.
    bool eventFilter(QObject* object, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (IsInput(type)) backend_.RestartIdle();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const unsigned vk = VirtualKeyOf(key->key());
        // Repeats are left out because X11 reports a held key as release and press pairs; noting
        // those releases would make the key look up while it is still down.
        if (vk != 0 && !key->isAutoRepeat()) backend_.NoteKey(vk, type == QEvent::KeyPress);
        if (type != QEvent::KeyPress || vk == 0) return false;
        // A key the frame takes is used up; one it does not take travels on
        // (to the parents too, which ask again and get the same answer).
        auto* widget = qobject_cast<QWidget*>(object);
        // Qt delivers a key to the native window object first and then to the focused widget.
        // Acting only on the widget keeps one key press from running an accelerator at both stops.
        if (widget == nullptr) return false;
        // While a modal window or a popup is open, keys belong to it and must not start commands
        // of the frame behind it.
        if (QApplication::activeModalWidget() != nullptr ||
            QApplication::activePopupWidget() != nullptr)
            return false;
        auto* app = Application::Current();
        auto* main = app != nullptr ? dynamic_cast<MainFrame*>(app->GetMainWnd()) : nullptr;
        QWidget* mainWidget = main != nullptr ? QtBackend::WidgetOf(main) : nullptr;
        // Only keys inside the main frame's own top-level window count; a widget in a separate
        // window keeps its keys.
        if (mainWidget == nullptr || widget->window() != mainWidget) return false;
        bool used = false;
        Guarded("accelerator", [&] {
            used = main->TranslateAccelerator(vk, AcceleratorModifiers(key->modifiers()));
        });
        // The menu letter is tried only when no accelerator took the key, so an accelerator on Alt
        // and a letter wins over the menu.
        return used || OpenMenuByLetter(*key, mainWidget);
    }

private:
    QtBackend& backend_;
};

// Builds the "name (pattern pattern)" form from which QFileDialog reads its patterns. A name
// "Bilder" with the patterns *.png and *.bmp becomes "Bilder (*.png *.bmp)", and the order of the
// request is kept because filterIndex counts in it.
std::vector<QString> NameFilters(const FileDialogRequest& request) {
    std::vector<QString> filters;
    for (const FileFilter& f : request.filters) {
        QString name = ToQ(f.name).trimmed();
        // A name that shows its patterns already ("Projekt (*.tkp)") keeps
        // them once.
        if (name.endsWith(')')) {
            const qsizetype open = name.lastIndexOf('(');
            // A bracket at position 0 would leave an empty name, so a name that is nothing but a
            // bracketed text stays whole.
            if (open > 0) name = name.left(open).trimmed();
        }
        QStringList patterns;
        for (const std::string& p : f.patterns) patterns << ToQ(p);
        filters.push_back(name + " (" + patterns.join(' ') + ")");
    }
    return filters;
}

// Builds the Qt menu recursively from the model. Each submenu is a child of the menu above it, so
// deleting the top menu frees the whole tree; the top one is for the caller to delete.
QMenu* BuildPopup(const Menu& menu, QWidget* parent) {
    auto* qmenu = new QMenu(parent);
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const Menu::Item* item = menu.ItemAt(i);
        if (item == nullptr || (item->state & MF_SYSMENU)) continue;
        if (item->separator) {
            qmenu->addSeparator();
            continue;
        }
        if (item->popup) {
            QMenu* sub = BuildPopup(*item->popup, qmenu);
            sub->setTitle(ToQ(item->text));
            // Qt knows one disabled state, so either flag is enough to disable the entry.
            sub->setEnabled((item->state & (MF_GRAYED | MF_DISABLED)) == 0);
            qmenu->addMenu(sub);
            continue;
        }
        QAction* action = qmenu->addAction(ToQ(item->text));
        // The command id travels in the action's data, where TrackPopupMenu reads it back after
        // the choice.
        action->setData(item->id);
        action->setEnabled((item->state & (MF_GRAYED | MF_DISABLED)) == 0);
        if (item->state & MF_CHECKED) {
            // An action must be checkable before setChecked has an effect. Unchecked entries stay
            // uncheckable and so show no empty box.
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    return qmenu;
}

}  // namespace qtbackend_detail

QtBackend::QtBackend() {
    // Pump sets this timer anew through RearmTimer each time, so one shot per arming is enough.
    timerTimer_.setSingleShot(true);
    timerTimer_.setTimerType(Qt::PreciseTimer);
    // With helper_ as the context object, the connection ends when helper_ is destroyed and the
    // lambda cannot run on a dead backend.
    QObject::connect(&timerTimer_, &QTimer::timeout, &helper_, [this] { Pump(); });
    // A zero interval fires whenever the event loop has handled what was waiting, which is what an
    // idle pass needs. It keeps firing until IdlePass stops it.
    idleTimer_.setInterval(0);
    QObject::connect(&idleTimer_, &QTimer::timeout, &helper_, [this] { IdlePass(); });
    keyFilter_ = std::make_unique<qtbackend_detail::AppFilter>(*this);
    qApp->installEventFilter(keyFilter_.get());
    RestartIdle();
}

QtBackend::~QtBackend() {
    // The application may already be gone at this point, and then there is nothing to take the
    // filter from.
    if (qApp != nullptr && keyFilter_) qApp->removeEventFilter(keyFilter_.get());
    if (waitCursors_ > 0) QGuiApplication::restoreOverrideCursor();
}

// The first cast that succeeds decides the peer, so a class must be tested before any base it
// derives from. A new window type belongs above its bases, and whatever matches nothing gets the
// generic peer.
std::unique_ptr<WindowPeer> QtBackend::CreatePeer(Window& window) {
    if (auto* main = dynamic_cast<MainFrame*>(&window))
        return std::make_unique<QtMainFramePeer>(*this, *main);
    // A frame that is not a child frame is not settled here and goes on through the tests below.
    if (auto* frame = dynamic_cast<Frame*>(&window); frame && frame->IsChildFrame())
        return std::make_unique<QtChildFramePeer>(*this, *frame);
    if (auto* view = dynamic_cast<View*>(&window))
        return std::make_unique<QtViewPeer>(*this, *view);
    if (auto* bar = dynamic_cast<ToolBar*>(&window))
        return std::make_unique<QtToolBarPeer>(*this, *bar);
    if (auto* bar = dynamic_cast<StatusBar*>(&window))
        return std::make_unique<QtStatusBarPeer>(*this, *bar);
    if (auto* bar = dynamic_cast<ControlBar*>(&window))
        return std::make_unique<QtDockBarPeer>(*this, *bar);
    if (auto* sheet = dynamic_cast<PropertySheet*>(&window))
        return std::make_unique<QtSheetPeer>(*this, *sheet);
    if (auto* control = dynamic_cast<Control*>(&window))
        return std::make_unique<QtControlPeer>(*this, *control);
    if (auto* dialog = dynamic_cast<Dialog*>(&window))
        return std::make_unique<QtDialogPeer>(*this, *dialog);
    return std::make_unique<QtGenericPeer>(*this, window);
}

// Gives null for no window, for a window without a peer and for a peer of another backend, so
// callers need a single test.
QtPeer* QtBackend::PeerOf(const Window* window) {
    return window != nullptr ? dynamic_cast<QtPeer*>(window->Peer()) : nullptr;
}

QWidget* QtBackend::WidgetOf(const Window* window) {
    QtPeer* peer = PeerOf(window);
    return peer != nullptr ? peer->Widget() : nullptr;
}

// The host's window of a library's forms (qt_library_host.cpp).
QWidget* LibraryHostWidget();

// An active modal widget comes first, whatever owner was asked for: a dialog parented to a window
// behind it could end up underneath. After that come the owner's top-level window, the main window
// and the library host.
QWidget* QtBackend::ParentFor(WindowHandle owner) {
    if (QWidget* active = QApplication::activeModalWidget()) return active;
    if (QWidget* widget = WidgetOf(Window::FromHandle(owner))) return widget->window();
    auto* app = Application::Current();
    QWidget* main = app != nullptr ? WidgetOf(app->GetMainWnd()) : nullptr;
    return main != nullptr ? main : LibraryHostWidget();
}

// ----------------------------------------------------------------- peers

void QtBackend::MarkDirty(QtPeer& peer) {
    // The set holds plain pointers, so a peer must be taken out with Forget before it is
    // destroyed.
    dirty_.insert(&peer);
    // During a model call nothing is queued because AfterModelCall flushes at its end. Outside
    // one, the first mark queues a flush and later marks share it.
    if (!flushQueued_ && !ModelCall::Active()) {
        flushQueued_ = true;
        QMetaObject::invokeMethod(
            &helper_,
            [this] {
                // Cleared before flushing, so that a mark made while Flush runs can queue another
                // one.
                flushQueued_ = false;
                Flush();
            },
            Qt::QueuedConnection);
    }
}

void QtBackend::Forget(QtPeer& peer) {
    dirty_.erase(&peer);
}

void QtBackend::Flush() {
    // A Sync that leads back here returns at once; what it marked is picked up by the next round
    // of the outer call.
    if (flushing_) return;
    flushing_ = true;
    // A peer's synchronisation may mark others (a frame its bars); a few
    // rounds settle it.
    for (int round = 0; round < 8 && !dirty_.empty(); ++round) {
        // The batch is a copy and the set is emptied first, since Sync may insert into it. A peer
        // marked again during its own Sync thereby gets another round. Peers that keep marking
        // each other stop after eight rounds and stay dirty for a later flush.
        std::vector<QtPeer*> batch(dirty_.begin(), dirty_.end());
        dirty_.clear();
        for (QtPeer* peer : batch) {
            try {
                peer->Sync();
            } catch (const std::exception& e) {
                // A failed peer is only traced, and the rest of the batch still gets its turn. It
                // is not marked again, so it waits for its next change.
                TraceWrite(std::string("window not shown as it is: ") + e.what());
            }
        }
    }
    flushing_ = false;
}

// Runs from the destructor of the outermost ModelCall, which is why nothing may be thrown from
// here.
void QtBackend::AfterModelCall(bool restartIdle) noexcept {
    try {
        Flush();
        // Every loop whose condition holds is told to exit, the innermost first. An outer loop can
        // return only after the loops nested in it have returned.
        for (auto it = modals_.rbegin(); it != modals_.rend(); ++it) {
            if (it->ended()) it->loop->exit(0);
        }
        auto* app = Application::Current();
        if (app != nullptr && app->QuitRequested() && mainLoop_ != nullptr) mainLoop_->exit(0);
        // Windows closed by the code that ran wait for the next pump; the
        // bars show the new state after the next idle pass.
        WakeUp();
        // A model call that ends inside an idle pass must not restart idling: the count would fall
        // back to 0 each time and the passes would never finish.
        if (!inIdle_ && restartIdle) RestartIdle();
    } catch (...) {
        // Showing the model is no reason to end the program.
    }
}

void QtBackend::RunModalLoop(const std::function<bool()>& ended) {
    // Loops are told to exit only after a model call, so one started for something already ended
    // could wait for the next unrelated call.
    if (ended()) return;
    QEventLoop loop;
    modals_.push_back(ModalLoop{ended, &loop});
    // Sets the model call depth to 0 while the loop runs. Handlers in the loop then count as
    // outermost calls and reach AfterModelCall, which ends the loop; without this, a dialog opened
    // from a handler would never close.
    const NestedLoop nested;
    loop.exec(QEventLoop::DialogExec);
    modals_.pop_back();
}

// ------------------------------------------------------------- event loop

int QtBackend::RunLoop(Application& app) {
    QEventLoop loop;
    mainLoop_ = &loop;
    Pump();
    RestartIdle();
    // An exit() requested before exec() is forgotten when the loop starts, so a quit that came up
    // during the first Pump has to be tested here.
    if (!app.QuitRequested()) loop.exec();
    mainLoop_ = nullptr;
    Flush();
    return 0;
}

void QtBackend::WakeUp() {
    // Only the caller that turns the flag from false to true posts a call; further wake-ups join
    // the one already queued.
    if (wakeQueued_.exchange(true)) return;
    QMetaObject::invokeMethod(
        &helper_,
        [this] {
            // Cleared before Pump, because Pump puts back the value it finds: a flag still set
            // would swallow the WakeUp it makes for work left in the queue.
            wakeQueued_ = false;
            Pump();
        },
        Qt::QueuedConnection);
}

void QtBackend::Pump() {
    auto* app = Application::Current();
    if (app == nullptr) return;
    bool ran = false;
    {
        // Work done here wakes nobody again: only what is still queued does.
        const bool wasQueued = wakeQueued_.exchange(true);
        // Idle passes start again only when work ran (below).
        Guarded(
            "posted work", [&] { ran = app->Pump(); }, false);
        // Put back rather than cleared: if a wake-up was already on its way it still is, and a
        // second one would be superfluous.
        wakeQueued_ = wasQueued;
    }
    if (ran) RestartIdle();
    // Work posted while the flag was held posted no wake-up of its own, so what is left is looked
    // for here.
    if (app->Queue().Size() > 0) WakeUp();
    RearmTimer();
    if (app->QuitRequested() && mainLoop_ != nullptr) mainLoop_->exit(0);
}

void QtBackend::RearmTimer() {
    auto* app = Application::Current();
    const auto next = app != nullptr ? app->NextTimerIn() : std::nullopt;
    if (!next) {
        timerTimer_.stop();
        return;
    }
    // An overdue timer counts as 0 and fires at once. The upper bound of 1073741824 ms, about 12
    // days, keeps the value within int; a longer wait fires early and Pump arms the timer for the
    // rest.
    timerTimer_.start(static_cast<int>(std::clamp<long long>(next->count(), 0, 1 << 30)));
}

void QtBackend::RestartIdle() {
    // The count starts at 0 even when the timer is already running, so OnIdle goes through its
    // early passes again.
    idleCount_ = 0;
    if (!idleTimer_.isActive()) idleTimer_.start();
}

void QtBackend::IdlePass() {
    auto* app = Application::Current();
    if (app == nullptr || app->QuitRequested()) {
        idleTimer_.stop();
        return;
    }
    bool more = false;
    // Holds back wake-ups during the pass, as Pump does; the queue is checked at the end instead.
    const bool wasQueued = wakeQueued_.exchange(true);
    inIdle_ = true;
    Guarded("idle", [&] {
        // OnIdle gets 0, 1, 2 and so on until it returns false. If it throws, more stays false and
        // the passes stop.
        more = app->OnIdle(idleCount_++);
        FlushDeleted();
    });
    inIdle_ = false;
    wakeQueued_ = wasQueued;
    if (!more) idleTimer_.stop();
    if (app->Queue().Size() > 0) WakeUp();
}

// ------------------------------------------------------------ modal work

void QtBackend::Beep() {
    QApplication::beep();
}

int QtBackend::RunModalDialog(Dialog& dialog) {
    bool created = false;
    // Set only while the window is being created, and cleared before the dialog is shown or given
    // up.
    creatingModal_ = &dialog;
    Guarded("dialog", [&] { created = dialog.CreateIndirect(dialog.GetOwner()); });
    creatingModal_ = nullptr;
    if (!created) return -1;
    // Brings the widgets up to date before they are first shown.
    Flush();
    QWidget* widget = WidgetOf(&dialog);
    // A dialog may end itself while it is being created; it is then never shown and its result is
    // returned directly.
    if (widget != nullptr && !dialog.IsEnded()) {
        widget->setWindowModality(Qt::ApplicationModal);
        widget->show();
        widget->raise();
        widget->activateWindow();
        // The loop also ends when the window was destroyed without the dialog being ended.
        RunModalLoop([&dialog] { return dialog.IsEnded() || !dialog.IsCreated(); });
    }
    // Reached without an end when there was no widget or the window went away. The dialog's own
    // cancel code runs first, and IDCANCEL is forced only if that did not end it, so there is
    // always a result.
    if (!dialog.IsEnded()) Guarded("dialog", [&] { dialog.OnCancel(); });
    if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
    // Read before the window is destroyed, so that code run by the destruction cannot change the
    // answer.
    const int result = dialog.GetResult();
    Guarded("dialog", [&] {
        if (dialog.IsCreated()) dialog.DestroyWindow();
    });
    return result;
}

int QtBackend::RunPropertySheet(PropertySheet& sheet) {
    bool created = false;
    creatingModal_ = &sheet;
    Guarded("property sheet", [&] { created = sheet.CreateSheet(); });
    creatingModal_ = nullptr;
    if (!created) return -1;
    Flush();
    QWidget* widget = WidgetOf(&sheet);
    if (widget != nullptr && !sheet.IsEnded()) {
        widget->setWindowModality(Qt::ApplicationModal);
        widget->show();
        widget->raise();
        widget->activateWindow();
        RunModalLoop([&sheet] { return sheet.IsEnded() || !sheet.IsCreated(); });
    }
    // The sheet is asked to cancel, but no result is forced afterwards as it is for a dialog.
    if (!sheet.IsEnded()) Guarded("property sheet", [&] { sheet.PressCancel(); });
    const int result = sheet.GetResult();
    Guarded("property sheet", [&] {
        if (sheet.IsCreated()) sheet.DestroyWindow();
    });
    return result;
}

std::optional<std::vector<std::string>> QtBackend::RunFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(ParentFor(request.owner));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The framework asks before it replaces a file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (request.open) {
        // Multiple selection is tested first and wins; ExistingFiles accepts only existing files
        // as well, so OFN_FILEMUSTEXIST adds nothing to it.
        dialog.setFileMode((request.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                           : (request.flags & OFN_FILEMUSTEXIST)  ? QFileDialog::ExistingFile
                                                                  : QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    dialog.setWindowTitle(!request.title.empty() ? ToQ(request.title)
                          : request.open         ? QStringLiteral("Öffnen")
                                                 : QStringLiteral("Speichern unter"));
    QStringList filters;
    for (const QString& f : qtbackend_detail::NameFilters(request)) filters << f;
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1. With three filters, 0 gives the first and 7 the third, at
        // filters[2]. The list must not be empty here, as the bounds would then be reversed.
        const int index = std::clamp(request.filterIndex, 1, static_cast<int>(filters.size()));
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (!request.defaultExt.empty()) dialog.setDefaultSuffix(ToQ(request.defaultExt));
    const QString name = ToQ(request.fileName);
    // A name with a slash brings its own folder, which the initial folder must not override. The
    // folder is set before selectFile so that a bare name is looked up in it.
    if (!request.initialFolder.empty() && !name.contains('/'))
        dialog.setDirectory(ToQ(request.initialFolder));
    if (!name.isEmpty()) dialog.selectFile(name);
    const NestedLoop nested;
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> paths;
    for (const QString& p : dialog.selectedFiles()) paths.push_back(FromQ(p));
    if (paths.empty()) return std::nullopt;
    return paths;
}

std::optional<std::uint32_t> QtBackend::RunColorDialog(const ColorDialogRequest& request) {
    // QColorDialog keeps its custom colours for the whole process, so the caller's 16 are loaded
    // before the dialog is built.
    if (request.customColors != nullptr) {
        for (int i = 0; i < 16; ++i) {
            const ColorRef c = (*request.customColors)[static_cast<std::size_t>(i)];
            QColorDialog::setCustomColor(
                i, QColor(static_cast<int>(GetRValue(c)), static_cast<int>(GetGValue(c)),
                          static_cast<int>(GetBValue(c))));
        }
    }
    const ColorRef initial = request.initial;
    QColorDialog dialog(
        QColor(static_cast<int>(GetRValue(initial)), static_cast<int>(GetGValue(initial)),
               static_cast<int>(GetBValue(initial))),
        ParentFor(request.owner));
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    const int answer = [&] {
        const NestedLoop nested;
        return dialog.exec();
    }();
    // The custom colours go back to the caller even after a cancel, since the user may have
    // changed them before leaving.
    if (request.customColors != nullptr) {
        for (int i = 0; i < 16; ++i) {
            const QColor c = QColorDialog::customColor(i);
            (*request.customColors)[static_cast<std::size_t>(i)] =
                Rgb(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()),
                    static_cast<unsigned>(c.blue()));
        }
    }
    if (answer != QDialog::Accepted) return std::nullopt;
    const QColor c = dialog.selectedColor();
    return Rgb(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()),
               static_cast<unsigned>(c.blue()));
}

unsigned QtBackend::TrackPopupMenu(const Menu& menu, Point screen, Window& owner) {
    std::unique_ptr<QMenu> qmenu(qtbackend_detail::BuildPopup(menu, WidgetOf(&owner)));
    QAction* chosen = nullptr;
    {
        const NestedLoop nested;
        chosen = qmenu->exec(QPoint(screen.x, screen.y));
    }
    // Gives the chosen command id, or 0 when the menu was dismissed. The action belongs to qmenu,
    // so its data is read before the menu is deleted.
    return chosen != nullptr ? chosen->data().toUInt() : 0u;
}

// ------------------------------------------------------------ the desktop

std::vector<Rect> QtBackend::Monitors() const {
    std::vector<Rect> monitors;
    QScreen* primary = QGuiApplication::primaryScreen();
    // The primary screen always comes first, whatever its place in Qt's list, and is skipped below
    // so that it appears once.
    if (primary != nullptr) monitors.push_back(FromQ(primary->geometry()));
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) monitors.push_back(FromQ(screen->geometry()));
    }
    return monitors;
}

void QtBackend::SetClipboardText(std::string_view text) {
    // Qt's clipboard may be used only from the application's thread. A call from another thread
    // leaves the clipboard as it is and is traced.
    if (QThread::currentThread() != qApp->thread()) {
        TraceWrite("clipboard: not the UI thread, text not set");
        return;
    }
    QGuiApplication::clipboard()->setText(ToQ(text));
}

std::optional<std::string> QtBackend::GetClipboardText() const {
    if (QThread::currentThread() != qApp->thread()) return std::nullopt;
    const QString text = QGuiApplication::clipboard()->text();
    // A null string means the clipboard holds no text; an empty but non-null one is returned as an
    // empty text.
    if (text.isNull()) return std::nullopt;
    return FromQ(text);
}

void QtBackend::NoteKey(unsigned virtualKey, bool down) {
    if (down)
        keysDown_.insert(virtualKey);
    else
        keysDown_.erase(virtualKey);
}

bool QtBackend::IsKeyDown(unsigned virtualKey) const {
    // While key event modifiers are recorded, the latest entry answers, so a handler sees the
    // state belonging to its key. Otherwise the window system is asked for the present state.
    const Qt::KeyboardModifiers mods = keyEventModifiers_.empty()
                                           ? QGuiApplication::queryKeyboardModifiers()
                                           : keyEventModifiers_.back();
    switch (virtualKey) {
        case VK_SHIFT:
            return (mods & Qt::ShiftModifier) != 0;
        case VK_CONTROL:
            return (mods & Qt::ControlModifier) != 0;
        case VK_MENU:
            return (mods & Qt::AltModifier) != 0;
        // Mouse buttons are asked from Qt because keysDown_ is fed by key events alone.
        case 0x01:
            return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
        case 0x02:
            return (QGuiApplication::mouseButtons() & Qt::RightButton) != 0;
        case 0x04:
            return (QGuiApplication::mouseButtons() & Qt::MiddleButton) != 0;
        default:
            return keysDown_.count(virtualKey) > 0;
    }
}

Point QtBackend::CursorPos() const {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

void QtBackend::SetCursorPos(Point screen) {
    QCursor::setPos(screen.x, screen.y);
}

void QtBackend::ShowWaitCursor(bool shown) {
    if (shown) {
        ++waitCursors_;
        // Qt stacks override cursors, so calls must pair: after two shows and one hide the wait
        // cursor stays. A hide without a show is ignored and cannot remove a cursor set elsewhere.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (waitCursors_ > 0) {
        --waitCursors_;
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace platform::qt
