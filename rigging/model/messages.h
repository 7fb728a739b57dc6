// The kernel's one kind of message: a German box captioned
// "Fehler bei Rüstung".  The kernel has no window of its own, so the text
// goes to a hook: by default one error line in the trace and one on stderr
// (the program's log when it captures stderr); tests and a program with a
// window install their own hook on the kernel.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace bravik {

inline constexpr std::string_view kMessageCaption = "Fehler bei Rüstung";

// The text that ends a run for a missing setting:
// "<what> nicht gefunden.\r\n\nDie Rüstung wird abgebrochen. (Bitte prüfen Sie
// die Einstellungen)".
std::string NotFoundMessage(std::string_view what);

using MessageHook = std::function<void(std::string_view caption, std::string_view text)>;

// Traces the message as an error line and writes it to stderr, line ends
// folded into blanks.
void DefaultMessageHook(std::string_view caption, std::string_view text);

}  // namespace bravik
