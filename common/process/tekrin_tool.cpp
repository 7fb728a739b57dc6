/*
 * Thin wrappers that pass each request to the one shared process tool and answer "OK" when it
 * returns; its exceptions pass through unchanged.
 */
#include "common/process/tekrin_tool.h"

#include <algorithm>

#include "common/debug_output.h"
#include "common/process/process_tool.h"

namespace common {

std::string ExecuteTekrin(std::string_view path, int32_t mode) {
    TheProcessTool().ExecuteTekrin(path, mode);
    return "OK";
}

std::string KillTekrin() {
    TheProcessTool().KillTekrin();
    return "OK";
}

std::string SendTekrinCommand(int32_t value) {
    TheProcessTool().SendTekrinCommand(value);
    return "OK";
}

std::string SetInstallPath(std::string_view folder) {
    std::string path(folder);
    // ProgramPath takes the parent of this folder, and a trailing separator would make that the
    // folder itself. "C:/App/" becomes "C:\App"; a lone "\" stays.
    std::replace(path.begin(), path.end(), '/', '\\');
    while (path.size() > 1 && path.back() == '\\') path.pop_back();
    TheDebugOutput().SendFmtMsg("Installpath: %s", {path});
    TheProcessTool().SetInstallPath(path);
    return "OK";
}

std::string SetLanguage(std::string_view language) {
    TheDebugOutput().SendFmtMsg("Language: %s", {std::string(language)});
    TheProcessTool().SetLanguage(language);
    return "OK";
}

void EndKeptTekrin() {
    TheProcessTool().EndKept();
}

// The call alone constructs the shared tool; its result is not needed.
void PrepareTekrinControl() {
    TheProcessTool();
}

}  // namespace common
