#include "rigging/model/messages.h"

#include <cstdio>

#include "common/debug_output.h"

namespace bravik {

namespace {

std::string OneLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            if (!line.empty() && line.back() != ' ') line += ' ';
            continue;
        }
        line += c;
    }
    return line;
}

}  // namespace

std::string NotFoundMessage(std::string_view what) {
    std::string text(what);
    text +=
        " nicht gefunden.\r\n\nDie Rüstung wird abgebrochen. (Bitte prüfen Sie die "
        "Einstellungen)";
    return text;
}

void TraceMessage(std::string_view caption, std::string_view text) {
    common::TheDebugOutput().SendError("%s", {std::string(caption) + ": " + OneLine(text)});
}

void DefaultMessageHook(std::string_view caption, std::string_view text) {
    TraceMessage(caption, text);
    const std::string line = std::string(caption) + ": " + OneLine(text);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace bravik
