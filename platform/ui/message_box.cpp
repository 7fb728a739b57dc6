/*
 * Turns message box requests into answers. MessageBoxService::Show copies the process-wide
 * backend, line sink and unattended flag under one lock, then either logs the text or passes the
 * request to the backend. The headless backend records each request and answers from a queue. The
 * unattended path and an unusable queue entry both end in DefaultAnswerOf, which picks from the
 * buttons ButtonsOf derives from the flags.
 */
#include "platform/ui/message_box.h"

#include <algorithm>

#include "platform/base/trace_sink.h"

namespace platform {

std::vector<MessageBoxAnswer> ButtonsOf(unsigned flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE:
            return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        case MB_RETRYCANCEL:
            return {IDRETRY, IDCANCEL};
        default:
            return {IDOK};
    }
}

MessageBoxAnswer DefaultAnswerOf(unsigned flags) {
    const auto buttons = ButtonsOf(flags);
    // The default-button bits become a zero-based index: MB_YESNO | MB_DEFBUTTON2 is 0x104, so the
    // index is 1 and the answer IDNO. With MB_DEFBUTTON3 the index is 2, past the two buttons, and
    // IDYES is taken.
    const std::size_t index = (flags & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

MessageBoxAnswer HeadlessMessageBoxes::Show(const MessageBoxRequest& request) {
    std::lock_guard lock(mutex_);
    shown_.push_back(request);
    MessageBoxAnswer answer = DefaultAnswerOf(request.flags);
    if (!answers_.empty()) {
        // An entry is used up even when it does not fit the box: IDYES queued for an MB_OKCANCEL
        // box is dropped, IDOK is returned, and the next box gets the next entry.
        const MessageBoxAnswer queued = answers_.front();
        answers_.pop_front();
        const auto buttons = ButtonsOf(request.flags);
        if (std::find(buttons.begin(), buttons.end(), queued) != buttons.end()) answer = queued;
    }
    return answer;
}

void HeadlessMessageBoxes::QueueAnswer(MessageBoxAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

std::vector<MessageBoxRequest> HeadlessMessageBoxes::Shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

std::size_t HeadlessMessageBoxes::PendingAnswers() const {
    std::lock_guard lock(mutex_);
    return answers_.size();
}

void HeadlessMessageBoxes::Clear() {
    std::lock_guard lock(mutex_);
    answers_.clear();
    shown_.clear();
}

namespace {

struct ServiceState {
    std::mutex mutex;
    // Starts with a real backend, and SetBackend replaces nullptr, so Show can call the pointer
    // unchecked.
    std::shared_ptr<MessageBoxBackend> backend = std::make_shared<HeadlessMessageBoxes>();
    bool unattended = false;
    MessageBoxService::LineSink sink;
};

ServiceState& State() {
    // Built on first use, so calls made during static initialisation elsewhere find it ready.
    static ServiceState state;
    return state;
}

}  // namespace

MessageBoxAnswer MessageBoxService::Show(const MessageBoxRequest& request) {
    std::shared_ptr<MessageBoxBackend> backend;
    LineSink sink;
    bool unattended = false;
    {
        std::lock_guard lock(State().mutex);
        // The shared copy keeps the backend alive if another thread swaps it while its box is
        // still up.
        backend = State().backend;
        sink = State().sink;
        unattended = State().unattended;
    }
    // The backend runs outside the lock: a box may be up for a long time and
    // code reacting to it may ask for another one.
    if (unattended) {
        std::string line(kUnattendedPrefix);
        line += request.text;
        if (sink) {
            sink(line);
        } else {
            TraceWrite(line);
        }
        return DefaultAnswerOf(request.flags);
    }
    return backend->Show(request);
}

MessageBoxAnswer MessageBoxService::Show(std::string_view text, std::string_view caption,
                                         unsigned flags, WindowHandle owner) {
    return Show(MessageBoxRequest{std::string(text), std::string(caption), flags, owner});
}

std::shared_ptr<MessageBoxBackend> MessageBoxService::SetBackend(
    std::shared_ptr<MessageBoxBackend> backend) {
    if (!backend) backend = std::make_shared<HeadlessMessageBoxes>();
    std::lock_guard lock(State().mutex);
    // After the swap the parameter holds the previous backend, which is what gets returned.
    std::swap(State().backend, backend);
    return backend;
}

void MessageBoxService::SetUnattended(bool unattended) {
    std::lock_guard lock(State().mutex);
    State().unattended = unattended;
}

bool MessageBoxService::Unattended() {
    std::lock_guard lock(State().mutex);
    return State().unattended;
}

void MessageBoxService::SetLineSink(LineSink sink) {
    std::lock_guard lock(State().mutex);
    State().sink = std::move(sink);
}

ScopedHeadlessMessageBoxes::ScopedHeadlessMessageBoxes()
    : boxes_(std::make_shared<HeadlessMessageBoxes>()),
      previous_(MessageBoxService::SetBackend(boxes_)),
      previousUnattended_(MessageBoxService::Unattended()) {
    // Unattended mode would bypass the backend, and the boxes would be neither recorded nor
    // answered from the queue. The old flag was saved just before.
    MessageBoxService::SetUnattended(false);
}

// Puts back what was installed at construction, so nested scopes must end in reverse order.
ScopedHeadlessMessageBoxes::~ScopedHeadlessMessageBoxes() {
    MessageBoxService::SetBackend(previous_);
    MessageBoxService::SetUnattended(previousUnattended_);
}

}  // namespace platform
