/*
 * Drives the program's UI thread, with one process-wide object at the centre of tasks, timers,
 * commands and documents. A loop turn in Pump runs the queued tasks and then the due timers, with
 * objects put off for deletion freed before and after; idle passes refresh the bars. Commands
 * enter at the main frame when it is created, otherwise at the application, whose constructor maps
 * the file commands. Opening a file goes from the path to a template, which makes the document.
 * Recent files live in memory and are written back to the profile, so SetRegistryKey must come
 * before LoadStdProfileSettings for a stored list to be found.
 */
#include "platform/ui/application.h"
#include "platform/ui/beep_count.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

#include "platform/base/files.h"
#include "platform/base/trace_sink.h"
#include "platform/registry/profile.h"
#include "platform/ui/doc_template.h"
#include "platform/ui/document.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/view.h"

namespace platform {
namespace {

// Set by the constructor and cleared at the end of the destructor body; the free functions below
// reach the backend through it and must cope with null.
Application* g_current = nullptr;

constexpr std::string_view kRecentSection = "Recent File List";

}  // namespace

CommandLineInfo CommandLineInfo::Parse(const std::vector<std::string>& args) {
    CommandLineInfo info;
    for (const std::string& arg : args) {
        if (arg.empty() || arg.front() == '/' || arg.front() == '-') continue;
        // The first argument that is not a flag wins: {"/q", "a.txt", "b.txt"} gives FileOpen with
        // "a.txt". With no such argument the defaults stay, FileNew and an empty name.
        if (info.fileName.empty()) {
            info.fileName = NormalizeSeparators(arg);
            info.shellCommand = FileOpen;
        }
    }
    return info;
}

Application::Application(std::string appName)
    : appName_(std::move(appName)), clock_([] { return std::chrono::steady_clock::now(); }) {
    // Thrown before g_current is touched. A constructor that throws gets no destructor call, so
    // the first application stays registered.
    if (g_current) throw std::logic_error("a second application object");
    g_current = this;
    // Gives backend_ a headless backend at once; the other methods use the pointer without a null
    // check.
    SetBackend(nullptr);
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommand(ID_APP_EXIT, [this] { OnAppExit(); });
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](const Command& c) {
        const std::size_t index = c.id - ID_FILE_MRU_FILE1;
        if (index >= recentFiles_.size()) return;
        // A copy, because a call to AddToRecentFileList during the open moves the elements of
        // recentFiles_.
        const std::string path = recentFiles_[index];
        if (!OpenDocumentFile(path)) {
            // A file that is gone leaves the list.
            recentFiles_.erase(std::find(recentFiles_.begin(), recentFiles_.end(), path));
            SaveRecentFiles();
        }
    });
}

Application::~Application() {
    queue_.Close();
    // Windows and documents go while the application still answers
    // Current(): their destructors kill timers and leave the queue.
    if (mainWnd_) mainWnd_->DestroyWindow();
    FlushDeleted();
    // Frees a frame that is still held here, before the templates go. The second flush below takes
    // whatever their destruction put off.
    mainWnd_.reset();
    templates_.clear();
    FlushDeleted();
    g_current = nullptr;
}

Application* Application::Current() {
    return g_current;
}

void Application::SetBackend(std::shared_ptr<UiBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_shared<HeadlessBackend>();
    // The queue holds the backend only weakly: a replaced backend can die, and a wake-up meant for
    // it then does nothing.
    std::weak_ptr<UiBackend> weak = backend_;
    queue_.SetWakeUp([weak] {
        if (auto b = weak.lock()) b->WakeUp();
    });
}

// The base returns true for count 0 and false for count 1, so RunIdle makes two passes when
// nothing overrides this.
bool Application::OnIdle(long count) {
    if (count <= 0) {
        if (auto* main = mainWnd_.get()) {
            main->UpdateBarsCommandUI();
            // Without a child frame the active frame can be the main frame itself, which has just
            // been updated.
            if (Frame* active = main->GetActiveFrame(); active && active != main)
                active->UpdateBarsCommandUI();
        }
    }
    return count < 1;
}

// The result comes from ExitInstance, not from the loop. If InitInstance fails the loop is skipped
// but ExitInstance still runs, and the result is exitCode_, 0 unless Quit has set it.
int Application::RunApplication() {
    if (!InitInstance()) {
        ExitInstance();
        return exitCode_;
    }
    backend_->RunLoop(*this);
    return ExitInstance();
}

// Ends nothing by itself: it sets the flag that RunIdle and RunUntilIdle test between passes and
// wakes the backend so that a waiting loop can notice. Nothing sets quit_ back to false.
void Application::Quit(int exitCode) {
    exitCode_ = exitCode;
    quit_ = true;
    backend_->WakeUp();
}

bool Application::Post(UiQueue::Task task) {
    return queue_.Post(std::move(task));
}

bool Application::PostCommand(CommandId id, std::any data) {
    // The lambda is mutable so that the data can be moved on into the command, which makes it good
    // for one run. The entry target is looked up when the task runs, so a main frame closed in the
    // meantime is passed over.
    return queue_.Post([this, id, data = std::move(data)]() mutable {
        SendCommand(Command{id, std::move(data), CommandSource::Posted});
    });
}

CommandTarget& Application::CommandEntry() {
    if (mainWnd_ && mainWnd_->IsCreated()) return *mainWnd_;
    return *this;
}

bool Application::SendCommand(const Command& command) {
    return ExecuteCommand(CommandEntry(), command);
}

// Objects left over from earlier go before new work starts, and those released by this turn's
// handlers go once these have returned. Deletions alone do not make the result true.
bool Application::Pump() {
    FlushDeleted();
    const std::size_t tasks = queue_.RunPending();
    const std::size_t timers = FireDueTimers();
    FlushDeleted();
    return tasks + timers > 0;
}

void Application::RunIdle() {
    // A handler that keeps asking for idle time (a turning view) gets it in
    // a real loop between events; here the passes stop at a bound so that
    // a test or a hidden run always returns.
    constexpr long kMaxPasses = 1000;
    for (long count = 0; count < kMaxPasses && !quit_; ++count) {
        // A waiting task ends the idle passes early; the next call starts again at count 0.
        if (queue_.Size() > 0) break;
        if (!OnIdle(count)) break;
    }
    FlushDeleted();
}

void Application::RunUntilIdle() {
    // Due timers fire once per turn; a timer that is always due must not
    // keep this loop going, so only tasks count as more work.
    for (int turn = 0; turn < 10000 && !quit_; ++turn) {
        FlushDeleted();
        const std::size_t tasks = queue_.RunPending();
        FireDueTimers();
        // The queue size is tested as well because a timer handler may have posted a task after
        // RunPending: tasks is then 0 but the size is 1, and another turn runs it.
        if (tasks == 0 && queue_.Size() == 0) break;
    }
    RunIdle();
}

// An empty clock means the steady clock, as calling an empty function would throw. Timers already
// set keep due times taken from the previous clock.
void Application::SetClock(Clock clock) {
    clock_ = clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); });
}

bool Application::SetTimer(Window& window, unsigned id, unsigned elapseMs) {
    // At least 1 ms, since an interval of 0 would leave the timer due again at the very moment it
    // fired.
    const auto interval = std::chrono::milliseconds(std::max(elapseMs, 1u));
    // Setting the same id on the same window again replaces the entry and starts its period anew
    // from now.
    timers_[TimerKey{window.Handle(), id}] = TimerState{interval, clock_() + interval};
    backend_->WakeUp();
    return true;
}

void Application::KillTimer(Window& window, unsigned id) {
    timers_.erase(TimerKey{window.Handle(), id});
}

void Application::KillTimers(Window& window) {
    std::erase_if(timers_,
                  [&](const auto& entry) { return entry.first.window == window.Handle(); });
}

// Works in two steps, because a handler may set or kill timers and so change the map: the due keys
// are collected first, then each is looked up again before its call.
std::size_t Application::FireDueTimers() {
    const auto now = clock_();
    std::vector<TimerKey> due;
    for (const auto& [key, state] : timers_) {
        if (state.due <= now) due.push_back(key);
    }
    std::size_t fired = 0;
    for (const TimerKey& key : due) {
        auto it = timers_.find(key);
        if (it == timers_.end()) continue;  // killed by an earlier handler
        // Missed periods are not made up: one call per turn, as a message
        // queue coalesces timer messages.
        it->second.due = now + it->second.interval;
        Window* window = Window::FromHandle(key.window);
        // The window is gone but its timer was not killed: the entry is dropped and not counted as
        // fired.
        if (!window) {
            timers_.erase(it);
            continue;
        }
        window->OnTimer(key.id);
        ++fired;
    }
    return fired;
}

std::optional<std::chrono::milliseconds> Application::NextTimerIn() const {
    if (timers_.empty()) return std::nullopt;
    const auto now = clock_();
    auto next = std::chrono::steady_clock::time_point::max();
    for (const auto& entry : timers_) next = std::min(next, entry.second.due);
    // An overdue timer gives 0, never a negative wait. The cast below cuts off fractions, so 1.7
    // ms becomes 1 ms and a waiting loop may wake slightly early.
    if (next <= now) return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(next - now);
}

void Application::SetMainWnd(std::unique_ptr<Frame> frame) {
    if (mainWnd_ && mainWnd_->IsCreated()) mainWnd_->DestroyWindow();
    if (mainWnd_) DeleteLater(std::move(mainWnd_));
    mainWnd_ = std::move(frame);
    if (mainWnd_) {
        mainWnd_->release_ = [this](Frame& gone) {
            // A frame that has since been replaced must neither empty mainWnd_ nor end the
            // program.
            if (mainWnd_.get() != &gone) return;
            // Put off, because this function object is a member of the frame: deleting the frame
            // here would destroy it while it runs.
            DeleteLater(std::move(mainWnd_));
            // The program ends when its main window goes.
            Quit(exitCode_);
        };
    }
}

View* Application::GetActiveView() const {
    if (!mainWnd_ || !mainWnd_->IsCreated()) return nullptr;
    Frame* active = mainWnd_->GetActiveFrame();
    return active ? active->GetActiveView() : nullptr;
}

Document* Application::GetActiveDocument() const {
    View* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void Application::DestroyMainWnd() {
    if (mainWnd_) mainWnd_->DestroyWindow();
}

// The order of the calls matters: the first template serves OnFileNew and is the fallback for
// files whose extension matches none. The returned reference stays valid as the list grows,
// because the vector holds pointers.
DocTemplate& Application::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate) {
    templates_.push_back(std::move(docTemplate));
    return *templates_.back();
}

std::vector<DocTemplate*> Application::GetDocTemplates() const {
    std::vector<DocTemplate*> list;
    for (const auto& t : templates_) list.push_back(t.get());
    return list;
}

std::vector<Document*> Application::GetDocuments() const {
    std::vector<Document*> docs;
    for (const auto& t : templates_) {
        for (Document* d : t->GetDocuments()) docs.push_back(d);
    }
    return docs;
}

void Application::OnFileNew() {
    if (!templates_.empty()) templates_.front()->NewDocument(true);
}

void Application::OnFileOpen() {
    std::string name;
    if (!DoPromptFileName(name, GetDocumentTexts().openTitle, true, nullptr)) return;
    OpenDocumentFile(name);
}

// Looks for an open document in all templates before choosing one by extension, so the file is not
// read twice even if another template would be chosen for it. The search uses the normalized path.
Document* Application::OpenDocumentFile(const std::string& path) {
    if (templates_.empty()) return nullptr;
    const std::string normalized = NormalizeSeparators(path);
    for (const auto& t : templates_) {
        if (Document* doc = t->FindDocument(normalized)) {
            // Already open: bring its first frame to the front.
            for (View* v : doc->GetViews()) {
                if (Frame* f = v->GetParentFrame()) {
                    f->ActivateFrame();
                    break;
                }
            }
            return doc;
        }
    }
    DocTemplate* chosen = templates_.front().get();
    for (const auto& t : templates_) {
        const std::string ext = t->GetDocString(DocTemplate::filterExt);
        // Compares the last ext.size() characters from the back, ignoring case: "maps/PLAN.DAT"
        // matches ".dat". The size test keeps the comparison from running past the start of a
        // short path.
        if (!ext.empty() && normalized.size() >= ext.size() &&
            std::equal(ext.rbegin(), ext.rend(), normalized.rbegin(), [](char a, char b) {
                // tolower is undefined for negative values, which a plain char above 127 can have.
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            chosen = t.get();
            break;
        }
    }
    return chosen->OpenDocumentFile(&normalized, true);
}

// Builds name and pattern pairs divided by bars: a template with "Plans" and ".pln" adds
// "Plans|*.pln|", and the entry for all files closes the string with a double bar. The first
// usable template supplies the default extension. fileName is the dialog's starting value and
// changes only on IDOK.
bool Application::DoPromptFileName(std::string& fileName, const std::string& title, bool openDialog,
                                   DocTemplate* docTemplate) {
    std::string filter;
    std::string defaultExt;
    auto addFilter = [&](DocTemplate& t) {
        const std::string name = t.GetDocString(DocTemplate::filterName);
        const std::string ext = t.GetDocString(DocTemplate::filterExt);
        if (name.empty() || ext.empty()) return;
        // The bars on both sides make this a match of the whole pattern: ".pl" is not taken for
        // present because "|*.pln|" is.
        if (filter.find("|*" + ext + "|") != std::string::npos) return;  // templates sharing a type
        filter += name + "|*" + ext + "|";
        if (defaultExt.empty()) defaultExt = ext;
    };
    if (docTemplate) {
        addFilter(*docTemplate);
    } else {
        for (const auto& t : templates_) addFilter(*t);
    }
    filter += GetDocumentTexts().allFiles + "|*.*||";
    const unsigned flags =
        OFN_HIDEREADONLY |
        (openDialog ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    FileDialog dialog(openDialog, defaultExt, fileName, flags, filter, mainWnd_.get());
    dialog.request.title = title;
    if (dialog.DoModal() != IDOK) return false;
    fileName = dialog.GetPathName();
    return true;
}

// Stops at the first template that returns false, so the later ones are not asked.
bool Application::SaveAllModified() {
    for (const auto& t : templates_) {
        if (!t->SaveAllModified()) return false;
    }
    return true;
}

void Application::CloseAllDocuments(bool endSession) {
    for (const auto& t : templates_) t->CloseAllDocuments(endSession);
}

void Application::OnAppExit() {
    if (mainWnd_ && mainWnd_->IsCreated()) {
        mainWnd_->OnClose();
    } else if (SaveAllModified()) {
        CloseAllDocuments(false);
        Quit(exitCode_);
    }
}

bool Application::ProcessShellCommand(const CommandLineInfo& info) {
    switch (info.shellCommand) {
        case CommandLineInfo::FileNew:
            // Routed as a command first, so that a handler nearer the main frame can take it; the
            // direct call is for when no handler ran.
            if (!SendCommand(ID_FILE_NEW)) OnFileNew();
            return mainWnd_ != nullptr;
        case CommandLineInfo::FileOpen:
            return OpenDocumentFile(info.fileName) != nullptr;
        case CommandLineInfo::FileNothing:
            return true;
    }
    return false;
}

int Application::DoPrintDialog(unsigned flags) {
    if (SkipModalWhileUnattended("printer set-up")) return IDCANCEL;
    return backend_->RunPrintSetupDialog(flags);
}

bool IsKeyDown(unsigned virtualKey) {
    const auto* app = Application::Current();
    return app && app->Backend().IsKeyDown(virtualKey);
}

Point GetCursorPos() {
    const auto* app = Application::Current();
    return app ? app->Backend().CursorPos() : Point{};
}

void SetCursorPos(Point screen) {
    if (auto* app = Application::Current()) app->Backend().SetCursorPos(screen);
}

namespace {
// Counts calls made without an application too, as MessageBeep adds to it before looking for one.
std::atomic<int> g_messageBeeps{0};
}  // namespace

void MessageBeep(unsigned /*type*/) {
    ++g_messageBeeps;
    if (auto* app = Application::Current()) app->Backend().Beep();
}

int MessageBeepCount() {
    return g_messageBeeps.load();
}

// Calls nest: Begin, Begin, End, End takes the count through 1, 2, 1, 0, and the backend hears
// only of the first and the last.
void Application::BeginWaitCursor() {
    if (waitCursor_++ == 0) backend_->ShowWaitCursor(true);
}

void Application::EndWaitCursor() {
    // A surplus End is ignored. If the count fell to -1, the next Begin would not find 0 and would
    // not show the cursor.
    if (waitCursor_ <= 0) return;
    if (--waitCursor_ == 0) backend_->ShowWaitCursor(false);
}

void Application::SetRegistryKey(std::string company) {
    profile_ = std::make_unique<Profile>(std::move(company), appName_);
}

const Profile& Application::GetProfile() const {
    if (!profile_) throw std::logic_error("the application has no registry key");
    return *profile_;
}

// Reading works without a registry key and gives the default; the write functions go through
// GetProfile and throw logic_error instead.
int Application::GetProfileInt(std::string_view section, std::string_view entry,
                               int defaultValue) const {
    return profile_ ? profile_->GetProfileInt(section, entry, defaultValue) : defaultValue;
}

std::string Application::GetProfileString(std::string_view section, std::string_view entry,
                                          std::string_view defaultValue) const {
    return profile_ ? profile_->GetProfileString(section, entry, defaultValue)
                    : std::string(defaultValue);
}

void Application::WriteProfileInt(std::string_view section, std::string_view entry,
                                  int value) const {
    GetProfile().WriteProfileInt(section, entry, value);
}

void Application::WriteProfileString(std::string_view section, std::string_view entry,
                                     std::string_view value) const {
    GetProfile().WriteProfileString(section, entry, value);
}

void Application::LoadStdProfileSettings(unsigned maxRecentFiles) {
    // The menu has one command id per entry, both ends included, so a longer list could not be
    // reached. With 0 the list stays empty and AddToRecentFileList does nothing.
    maxRecentFiles_ = std::min(maxRecentFiles, ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1 + 1);
    recentFiles_.clear();
    for (unsigned i = 1; i <= maxRecentFiles_; ++i) {
        std::string path = GetProfileString(kRecentSection, "File" + std::to_string(i));
        // Empty slots are skipped and the list closes up: File1 and File3 alone give two entries.
        if (!path.empty()) recentFiles_.push_back(std::move(path));
    }
}

void Application::AddToRecentFileList(std::string_view path) {
    if (maxRecentFiles_ == 0 || path.empty()) return;
    // Copied first, because path may point into an element of recentFiles_ that the erase below
    // removes.
    const std::string entry(path);
    std::erase(recentFiles_, entry);
    // With a limit of 4 and the list a, b, c, d, adding c gives c, a, b, d, and adding e to a, b,
    // c, d gives e, a, b, c.
    recentFiles_.insert(recentFiles_.begin(), entry);
    if (recentFiles_.size() > maxRecentFiles_) recentFiles_.resize(maxRecentFiles_);
    SaveRecentFiles();
}

void Application::SaveRecentFiles() const {
    if (!profile_) return;
    try {
        profile_->Update([&](ProfileEditor& p) {
            // Writes all slots up to the limit, not just the used ones: when the list shrinks from
            // three to two, File3 becomes empty and the next load skips it.
            for (unsigned i = 1; i <= maxRecentFiles_; ++i) {
                p.WriteProfileString(
                    kRecentSection, "File" + std::to_string(i),
                    i <= recentFiles_.size() ? recentFiles_[i - 1] : std::string());
            }
        });
    } catch (const std::exception& e) {
        // The list is a convenience; the open itself succeeded.
        TraceWrite(std::string("recent-file list not saved: ") + e.what());
    }
}

}  // namespace platform
