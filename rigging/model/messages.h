// The kernel's one kind of message: a German box captioned
// "Fehler bei Rüstung".  The kernel has no window of its own: the program
// that loaded it receives the message through its message callback (kind 6
// of setRuestungCallback) and shows it.  Without one, or when the program
// does not take it, the text goes to a hook: by default one error line in
// the trace and one on stderr; tests install their own hook on the kernel.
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

// Traces the message as one error line, line ends folded into blanks.
void TraceMessage(std::string_view caption, std::string_view text);

// TraceMessage, and the same line on stderr.
void DefaultMessageHook(std::string_view caption, std::string_view text);

}  // namespace bravik
