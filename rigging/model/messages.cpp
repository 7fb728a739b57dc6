/*
 * Composes the text that announces an aborted run and reports messages as single lines, to the
 * trace and, through the default hook, also to stderr.
 */
#include "rigging/model/messages.h"

#include <cstdio>

#include "common/debug_output.h"
#include "platform/base/text.h"

namespace bravik {

std::string NotFoundMessage(std::string_view what) {
    std::string text(what);
    text +=
        " nicht gefunden.\r\n\nDie Rüstung wird abgebrochen. (Bitte prüfen Sie die "
        "Einstellungen)";
    return text;
}

void TraceMessage(std::string_view caption, std::string_view text) {
    // The message is passed as an argument, so percent signs in it are not read as a format.
    common::TheDebugOutput().SendError("%s", {std::string(caption) + ": " + platform::OneLine(text)});
}

void DefaultMessageHook(std::string_view caption, std::string_view text) {
    TraceMessage(caption, text);
    const std::string line = std::string(caption) + ": " + platform::OneLine(text);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace bravik
