// Talking to the user: message boxes whose texts are looked up by number in
// the program's string table (German), with the English default from the
// code as fallback, a yes/no confirmation and a plain warning box.  All
// texts are formatted printf-style with checked arguments (message_format.h):
// a translation whose placeholders differ from the default is reported and
// the default is used, so no table text can misuse an argument.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/doc/message_format.h"
#include "app/doc/string_table.h"
#include "platform/ui/message_box.h"

// The longest text a box or a translated string holds; longer texts are cut.
inline constexpr std::size_t kMaxMessageText = 4095;
// The longest text of the warning box (the log's line limit, too).
inline constexpr std::size_t kMaxWarningText = 2047;

// What the boxes need to know of the main frame and the 3-D views; the
// frame and the view code install these.  Unset hooks answer "no frame", "no
// window" and "no rendering context".
struct MessageHooks {
    std::function<bool()> mainFrameMinimised;  // the main frame exists and is minimised
    std::function<platform::WindowHandle()> mainFrameWindow;  // 0 without a main frame
    std::function<bool()> renderingContextCurrent;            // on the calling thread
};
void SetMessageHooks(MessageHooks hooks);

// Whether the 3-D view may draw; cleared while TranslatedMessageBox has a box
// up over a current rendering context.
extern std::atomic<bool> g_b3DDrawingAllowed;

// The string-table text of `number` when its placeholders match the English
// default; the default itself for NO_TEXT_NUMBER or a number without entry.
// A mismatch shows a warning box with both texts and gives the default.  Not
// formatted.
std::string TranslatedFormat(std::uint32_t number, std::string_view english);

std::string GetTranslatedStringV(std::uint32_t number, std::string_view english,
                                 std::span<const platform::FormatArg> args);
void TranslatedMessageBoxV(std::uint32_t number, std::string_view english,
                           std::span<const platform::FormatArg> args);
bool ConfirmBoxV(std::uint32_t number, std::string_view english,
                 std::span<const platform::FormatArg> args);
void WarningBoxV(std::string_view format, std::span<const platform::FormatArg> args);

#define CORVANE_FORMAT_ARGS(args) \
    const platform::FormatArg list[] = {platform::FormatArg(args)..., platform::FormatArg(0)}

// The translated text of `number`, formatted with the arguments.
template <class... A>
std::string GetTranslatedString(std::uint32_t number, std::string_view english, const A&... args) {
    CORVANE_FORMAT_ARGS(args);
    return GetTranslatedStringV(number, english, {list, sizeof...(A)});
}

// An error box with the translated text and the caption text 156
// ("Warning!").  While the main frame is minimised (or the program runs
// unattended) the text goes to g_Log with the prefix "statt MessageBox: ".
template <class... A>
void TranslatedMessageBox(std::uint32_t number, std::string_view english, const A&... args) {
    CORVANE_FORMAT_ARGS(args);
    TranslatedMessageBoxV(number, english, {list, sizeof...(A)});
}

// A Yes/No question: the translated text with "?" appended, caption text 157
// ("Please Confirm"), owned by the main frame.  True for Yes.
template <class... A>
bool ConfirmBox(std::uint32_t number, std::string_view english, const A&... args) {
    CORVANE_FORMAT_ARGS(args);
    return ConfirmBoxV(number, english, {list, sizeof...(A)});
}

// An error box captioned "Warning" with the formatted text; no lookup.
template <class... A>
void WarningBox(std::string_view format, const A&... args) {
    CORVANE_FORMAT_ARGS(args);
    WarningBoxV(format, {list, sizeof...(A)});
}

#undef CORVANE_FORMAT_ARGS
