/*
 * Turns a text number and its English default into a formatted text and shows it in a box, or logs
 * it when an error box meets a minimised main frame. Lookup picks the table text or the default
 * before FormatCText fills in the arguments, so the placeholder check comes before any argument is
 * used. WarningBoxV does no lookup, which lets Lookup report a bad translation through it without
 * calling itself again. The installed hooks are shared state behind g_hooksMutex.
 */
#include "app/doc/messages.h"

#include <mutex>

#include "app/doc/log_file.h"

using platform::FormatArg;
using platform::MessageBoxService;

std::atomic<bool> g_b3DDrawingAllowed{true};

namespace {

constexpr std::string_view kStringWarning =
    "Language translation Error in String #%d: \r\nFormat parameters differ, either by order "
    "or type:\r\nOriginal string = '%s'\r\nTranslated string = '%s'";
// The message box has a wording of its own.
constexpr std::string_view kBoxWarning =
    "Language translation Error in String #%d: \r\nFormat parameters differ, either by order "
    "or type:\r\nOriginal string = '%s'\r\nTranslared string = '%s'";

std::mutex g_hooksMutex;
MessageHooks g_hooks;

// Returns a copy, so the callbacks run after the mutex is released; a hook that itself calls
// SetMessageHooks does not deadlock.
MessageHooks Hooks() {
    std::lock_guard lock(g_hooksMutex);
    return g_hooks;
}

std::string Lookup(std::uint32_t number, std::string_view english, std::string_view warning) {
    if (number == NO_TEXT_NUMBER) return std::string(english);
    const StringTableEntry* entry = FindStringTableEntry(number);
    if (!entry) return std::string(english);
    // The English default sets the rule, since callers choose their arguments to fit it: "%s"
    // against a table text with "%d" gives the warning and then the default.
    if (!CheckFormatParameters(english, entry->german)) {
        WarningBox(warning, static_cast<std::int64_t>(number), english, entry->german);
        return std::string(english);
    }
    return entry->german;
}

// Drawing stays off while a box is up over a current rendering context, so
// the 3-D view does not repaint behind it.
class DrawingPause {
public:
    explicit DrawingPause(const MessageHooks& hooks)
        : active_(hooks.renderingContextCurrent && hooks.renderingContextCurrent()) {
        if (active_) g_b3DDrawingAllowed = false;
    }
    ~DrawingPause() {
        if (active_) g_b3DDrawingAllowed = true;
    }

private:
    bool active_;
};

}  // namespace

void SetMessageHooks(MessageHooks hooks) {
    std::lock_guard lock(g_hooksMutex);
    g_hooks = std::move(hooks);
}

std::string TranslatedFormat(std::uint32_t number, std::string_view english) {
    return Lookup(number, english, kStringWarning);
}

std::string GetTranslatedStringV(std::uint32_t number, std::string_view english,
                                 std::span<const FormatArg> args) {
    return FormatCText(Lookup(number, english, kStringWarning), args, kMaxMessageText);
}

void TranslatedMessageBoxV(std::uint32_t number, std::string_view english,
                           std::span<const FormatArg> args) {
    const MessageHooks hooks = Hooks();
    const std::string caption = GetTranslatedString(156, "Warning!");
    // Made before the lookup below, so a mismatch warning raised there also appears with drawing
    // paused. The early return for a minimised frame ends the pause too.
    DrawingPause pause(hooks);
    const std::string text =
        FormatCText(Lookup(number, english, kBoxWarning), args, kMaxMessageText);
    if (hooks.mainFrameMinimised && hooks.mainFrameMinimised()) {
        g_Log.Printf("statt MessageBox: %s", text);
        return;
    }
    MessageBoxService::Show(text, caption, platform::MB_ICONERROR | platform::MB_OK);
}

bool ConfirmBoxV(std::uint32_t number, std::string_view english, std::span<const FormatArg> args) {
    const MessageHooks hooks = Hooks();
    const std::string caption = GetTranslatedString(157, "Please Confirm");
    // The "?" joins the format after the placeholder check and before the cut, so it counts
    // towards kMaxMessageText.
    const std::string text =
        FormatCText(Lookup(number, english, kStringWarning) + "?", args, kMaxMessageText);
    const platform::WindowHandle owner = hooks.mainFrameWindow ? hooks.mainFrameWindow() : 0;
    return MessageBoxService::Show(text, caption, platform::MB_YESNO | platform::MB_ICONQUESTION,
                                   owner) == platform::IDYES;
}

void WarningBoxV(std::string_view format, std::span<const FormatArg> args) {
    MessageBoxService::Show(FormatCText(format, args, kMaxWarningText), "Warning",
                            platform::MB_ICONERROR | platform::MB_OK);
}
