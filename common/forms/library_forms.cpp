#include "common/forms/library_forms.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "common/debug_output.h"
#include "common/exception.h"
#include "platform/ipc/endpoint_directory.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

namespace common {

namespace {

// Boxes while nobody can be asked: nothing is shown and nothing is kept;
// the answer is the one that decides nothing.
class UnaskedBoxes final : public platform::MessageBoxBackend {
public:
    platform::MessageBoxAnswer Show(const platform::MessageBoxRequest& request) override {
        const auto buttons = platform::ButtonsOf(request.flags);
        platform::MessageBoxAnswer answer = buttons.front();
        for (const auto preferred : {platform::IDCANCEL, platform::IDNO, platform::IDABORT}) {
            if (std::find(buttons.begin(), buttons.end(), preferred) != buttons.end()) {
                answer = preferred;
                break;
            }
        }
        try {
            TheDebugOutput().SendFmtMsg("no display, nobody was asked (answer %d): %s",
                                        {static_cast<int64_t>(answer), request.text});
        } catch (...) {  // tracing never fails the box
        }
        return answer;
    }
};

struct FormsState {
    std::string libraryName = "library";
    const FormsToolkit* toolkit = nullptr;
    std::unique_ptr<platform::Application> application;
    std::function<void()> closer;
    WindowHandle hostWindow = 0;
    bool shown = false;       // the toolkit is installed
    bool exitHook = false;    // EndForms is registered for the process's exit
};

FormsState& State() {
    static FormsState state;
    return state;
}

void EndFormsAtExit() {
    EndForms();
}

// The thread that installed the toolkit ends: the forms go with it.
void EndFormsAtThreadEnd() {
    EndForms();
}

bool OnOtherThread() {
    const FormsToolkit* toolkit = State().toolkit;
    return toolkit != nullptr && toolkit->onOtherThread != nullptr && toolkit->onOtherThread();
}

// The host window's title as its endpoint says now.
std::string HostWindowTitle() {
    const WindowHandle window = State().hostWindow;
    if (window == 0) return {};
    try {
        if (const auto info = platform::FindEndpoint(window)) return info->title;
    } catch (const std::exception&) {  // no usable runtime folder: no window
    }
    return {};
}

bool AdoptHost() {
    FormsState& state = State();
    if (!state.shown || !state.toolkit->adoptHostWindow) return false;
    const std::string title = HostWindowTitle();
    return !title.empty() && state.toolkit->adoptHostWindow(title);
}

}  // namespace

void SetFormsToolkit(std::string_view libraryName, const FormsToolkit* toolkit) {
    FormsState& state = State();
    state.libraryName = std::string(libraryName);
    state.toolkit = toolkit;
    platform::MessageBoxService::SetBackend(std::make_shared<UnaskedBoxes>());
}

platform::Application& FormsApplication() {
    FormsState& state = State();
    if (platform::Application* current = platform::Application::Current()) return *current;
    if (!state.application) {
        state.application = std::make_unique<platform::Application>(state.libraryName);
    }
    return *state.application;
}

bool ShowForms() {
    FormsState& state = State();
    if (state.shown) return !OnOtherThread();
    if (state.toolkit == nullptr || state.toolkit->install == nullptr) return false;
    platform::Application& app = FormsApplication();
    if (!state.toolkit->install(app)) return false;
    state.shown = true;
    if (state.toolkit->endWithThread) state.toolkit->endWithThread(&EndFormsAtThreadEnd);
    // At exit the toolkit goes before the statics made before it was
    // installed (the process's exit handlers run newest first); the
    // library's end would come too late, after the toolkit's own statics.
    // What the toolkit makes later renews it (RenewFormsEndAtExit).
    if (!state.exitHook) {
        state.exitHook = true;
        std::atexit(EndFormsAtExit);
    }
    AdoptHost();
    return true;
}

bool ShowFormsWithHostToolkit() {
    const FormsToolkit* toolkit = State().toolkit;
    if (toolkit == nullptr || toolkit->running == nullptr || !toolkit->running()) return false;
    return ShowForms();
}

std::string NoDisplayText(std::string_view what) {
    if (OnOtherThread()) {
        return std::string(what) +
               ": called on another thread than the one that shows the library's windows, "
               "nothing is shown";
    }
    return std::string(what) + ": no display is reachable";
}

void RequireForms(std::string_view what) {
    // Without a toolkit at all (the library's parts in tests) the headless
    // backend with its scripted answers serves.
    if (State().toolkit == nullptr) return;
    if (!ShowForms()) throw Exception(NoDisplayText(what));
}

void RequireFormsThread(std::string_view what) {
    if (OnOtherThread()) throw Exception(NoDisplayText(what));
}

void SetFormsCloser(std::function<void()> closer) {
    State().closer = std::move(closer);
}

void EndForms() {
    FormsState& state = State();
    if (!state.shown) return;
    if (OnOtherThread()) {
        // A process that ends while the toolkit's thread still runs: its
        // windows stay as they are rather than being pulled from under it.
        try {
            TheDebugOutput().SendMsg("forms not ended: the window toolkit runs on another thread");
        } catch (...) {  // tracing never fails the end
        }
        return;
    }
    state.shown = false;
    try {
        if (state.closer) state.closer();
    } catch (...) {  // the toolkit still goes
    }
    if (platform::Application* app = platform::Application::Current()) app->SetBackend(nullptr);
    platform::MessageBoxService::SetBackend(std::make_shared<UnaskedBoxes>());
    if (state.toolkit->shutdown) state.toolkit->shutdown();
}

void ProcessFormsEvents(bool untilMapped) {
    const FormsState& state = State();
    if (state.shown && state.toolkit->processEvents) state.toolkit->processEvents(untilMapped);
}

void RenewFormsEndAtExit() {
    // One more entry per form or box the user saw: EndForms runs once, the
    // later entries find nothing shown.
    if (State().shown) std::atexit(EndFormsAtExit);
}

void ReleaseFormsApplication() {
    EndForms();
    State().application.reset();
}

void SetFormsHostWindow(WindowHandle window) {
    State().hostWindow = window;
}

WindowHandle FormsHostWindow() {
    return State().hostWindow;
}

void PaintFormNow(const platform::Window& window) {
    const FormsState& state = State();
    if (state.shown && state.toolkit && state.toolkit->paintWindowNow && window.IsCreated())
        state.toolkit->paintWindowNow(window);
}

std::optional<platform::Rect> FormsHostWindowRect() {
    if (!AdoptHost() || !State().toolkit->hostWindowRect) return std::nullopt;
    return State().toolkit->hostWindowRect();
}

std::uint64_t FormsHostViewWindow(std::string_view viewName) {
    if (!AdoptHost() || !State().toolkit->hostViewWindow) return 0;
    return State().toolkit->hostViewWindow(viewName);
}

void ActivateFormsHostWindow(std::string_view viewName) {
    RequireForms("SetFocusMainWindow");
    if (!AdoptHost() || !State().toolkit->activateHostWindow ||
        !State().toolkit->activateHostWindow(viewName)) {
        throw Exception("The host's main window is not known; the focus stays where it is");
    }
}

std::string ClipboardText() {
    RequireForms("Clipboard");
    return FormsApplication().Backend().GetClipboardText().value_or("");
}

void SetClipboardText(std::string_view text) {
    RequireForms("Clipboard");
    FormsApplication().Backend().SetClipboardText(text);
}

void SetClipboardPng(std::string_view pngBytes) {
    RequireForms("Clipboard");
    if (State().toolkit == nullptr) return;  // headless: nothing to put it on
    if (!State().toolkit->setClipboardPng || !State().toolkit->setClipboardPng(pngBytes))
        throw Exception("Clipboard: the picture cannot be put on the clipboard");
}

void SetClipboardTyped(std::string_view mimeType, std::string_view text) {
    RequireForms("Clipboard");
    if (State().toolkit == nullptr) {
        FormsApplication().Backend().SetClipboardText(text);
        return;
    }
    if (!State().toolkit->setClipboardTyped || !State().toolkit->setClipboardTyped(mimeType, text))
        throw Exception("Clipboard: the text cannot be put on the clipboard");
}

int32_t LibraryMessageBox(std::string_view text, std::string_view caption, unsigned flags,
                          WindowHandle owner) {
    const auto handle = static_cast<platform::WindowHandle>(owner);
    // Without a display the service's unasked boxes answer; on a thread
    // that is not the toolkit's nobody can be asked either.
    if (!ShowForms() && OnOtherThread()) {
        return UnaskedBoxes().Show({std::string(text), std::string(caption), flags, handle});
    }
    const int32_t answer = platform::MessageBoxService::Show(text, caption, flags, handle);
    RenewFormsEndAtExit();
    return answer;
}

}  // namespace common
