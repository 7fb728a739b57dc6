// Modal message boxes, toolkit-free.  Code that wants to ask or tell the user
// calls MessageBoxService::Show; what actually appears depends on the backend
// that is installed: the headless one (tests, the hidden program, libraries
// without a display) or a window toolkit's.  While the program runs
// unattended no box is shown at all: the text goes to a line sink (the
// program's log) and the box's default button is taken as the answer.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Button sets (low four bits), icons (next four bits) and the default button
// (bits 8-11), with the values the old interfaces used.
enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,

    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,

    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};

// The answer of a box: the id of the button that closed it.
enum MessageBoxAnswer : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// Opaque handle of the window that owns a box; 0 means no owner.  A toolkit
// backend maps it to its own window object.
using WindowHandle = std::uintptr_t;

struct MessageBoxRequest {
    std::string text;     // UTF-8, may hold line breaks
    std::string caption;  // UTF-8
    unsigned flags = MB_OK;
    WindowHandle owner = 0;
};

// The buttons a flag set shows, in their order on screen.  An unknown button
// set counts as MB_OK.
std::vector<MessageBoxAnswer> ButtonsOf(unsigned flags);

// The button that Enter would press: the one MB_DEFBUTTONn names, or the first
// when the named one does not exist.
MessageBoxAnswer DefaultAnswerOf(unsigned flags);

// What shows a box and waits for the answer.  Implementations must return
// one of the ids of ButtonsOf(request.flags).
class MessageBoxBackend {
public:
    virtual ~MessageBoxBackend() = default;
    virtual MessageBoxAnswer Show(const MessageBoxRequest& request) = 0;
};

// Shows nothing.  Tests queue the answers the "user" gives and read the boxes
// that were asked for.  Without a queued answer, or when the queued answer is
// not a button of the box, the box's default button is taken.
class HeadlessMessageBoxes : public MessageBoxBackend {
public:
    MessageBoxAnswer Show(const MessageBoxRequest& request) override;

    void QueueAnswer(MessageBoxAnswer answer);
    std::vector<MessageBoxRequest> Shown() const;
    std::size_t PendingAnswers() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::deque<MessageBoxAnswer> answers_;
    std::vector<MessageBoxRequest> shown_;
};

// The one entry point for boxes.  Its state is process-wide and thread-safe;
// boxes themselves belong to the UI thread (the backend decides what a call
// from elsewhere does).
class MessageBoxService {
public:
    // The prefix of the log line that replaces a box in unattended runs.
    static constexpr std::string_view kUnattendedPrefix = "statt MessageBox: ";

    // Shows the box through the installed backend, or, while unattended,
    // writes kUnattendedPrefix + text to the line sink and returns the default
    // button.
    static MessageBoxAnswer Show(const MessageBoxRequest& request);
    static MessageBoxAnswer Show(std::string_view text, std::string_view caption,
                                 unsigned flags = MB_OK, WindowHandle owner = 0);

    // Installs a backend and returns the previous one.  nullptr restores the
    // built-in headless backend (no queued answers).
    static std::shared_ptr<MessageBoxBackend> SetBackend(
        std::shared_ptr<MessageBoxBackend> backend);

    static void SetUnattended(bool unattended);
    static bool Unattended();

    // Where the lines of unattended boxes go.  Without a sink they go to the
    // trace sink of platform/base.
    using LineSink = std::function<void(std::string_view line)>;
    static void SetLineSink(LineSink sink);
};

// For tests: installs a fresh headless backend for the lifetime of the
// object and restores the previous backend and unattended state afterwards.
class ScopedHeadlessMessageBoxes {
public:
    ScopedHeadlessMessageBoxes();
    ~ScopedHeadlessMessageBoxes();
    ScopedHeadlessMessageBoxes(const ScopedHeadlessMessageBoxes&) = delete;
    ScopedHeadlessMessageBoxes& operator=(const ScopedHeadlessMessageBoxes&) = delete;

    HeadlessMessageBoxes& operator*() const { return *boxes_; }
    HeadlessMessageBoxes* operator->() const { return boxes_.get(); }

private:
    std::shared_ptr<HeadlessMessageBoxes> boxes_;
    std::shared_ptr<MessageBoxBackend> previous_;
    bool previousUnattended_;
};

}  // namespace platform
