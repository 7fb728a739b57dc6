// The C exports of libquorsql.so: queries and scripts over connection
// definitions, the quoting helper, and (from common_exports) GetData and
// GetError.  Every export converts its UTF-8 arguments inside the export
// guard, so nothing escapes to the host.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "common/debug_output.h"
#include "common/export_guard.h"
#include "common/host_window.h"
#include "common/process/endpoint_windows.h"
#include "sql/quote.h"
#include "sql/sql_components.h"

namespace {

common::TDebugOutput& SqlExportTrace() {
    return common::TheDebugOutput();
}

// The host's main window and its icon; the library's forms would use them
// as owner and icon.
struct HostWindow {
    common::WindowHandle window = 0;
    common::IconHandle icon = 0;
};
HostWindow& TheHostWindow() {
    static HostWindow host;
    return host;
}

__attribute__((constructor)) void StartLibrary() {
    try {
        common::InitLibraryTrace("SQ", "Quorsql");
        SqlExportTrace().SendMsg("DLL Initialization");
        // The host's windows are the endpoints of its process.
        common::SetHostWindowProvider(common::MakeEndpointWindowProvider());
        HostWindow& host = TheHostWindow();
        host.window = common::WindowFromProcessID(static_cast<int32_t>(::getpid()));
        host.icon = host.window ? common::GetWindowIcon(host.window) : 0;
        quorsql::TheSQLComponents();
    } catch (...) {  // the library loads even when its start-up is incomplete
    }
}

int32_t SetErrorCallback(std::string_view text) {
    return common::SetError(text);
}
int32_t SetDataCallback(std::string_view text) {
    return common::SetData(text);
}

}  // namespace

extern "C" {

COMMON_EXPORT int32_t ExecuteQuery(const char* ConnectionDefFileName, const char* ConnectionDefName,
                                   const char* Query) {
    return common::GuardExport("ExecuteQuery", [&]() -> int32_t {
        const std::string file = common::ArgText(ConnectionDefFileName);
        const std::string name = common::ArgText(ConnectionDefName);
        const std::string query = common::ArgText(Query);
        SqlExportTrace().SendFmtMsg("ConnectionDefinition = %s", {file});
        SqlExportTrace().SendFmtMsg("ConnectionDefName = %s", {name});
        SqlExportTrace().SendFmtMsg("Query = %s", {query});
        const int32_t result = quorsql::TheSQLComponents().ExecuteQuery(
            SetErrorCallback, SetDataCallback, file, name, query);
        SqlExportTrace().SendFmtMsg("Result = %d", {result});
        return result;
    });
}

COMMON_EXPORT int32_t ExecuteScript(const char* ConnectionDefFileName,
                                    const char* ConnectionDefName, const char* Script) {
    return common::GuardExport("ExecuteScript", [&]() -> int32_t {
        const std::string file = common::ArgText(ConnectionDefFileName);
        const std::string name = common::ArgText(ConnectionDefName);
        const std::string script = common::ArgText(Script);
        SqlExportTrace().SendFmtMsg("ConnectionDefinition = %s", {file});
        SqlExportTrace().SendFmtMsg("ConnectionDefName = %s", {name});
        SqlExportTrace().SendFmtMsg("Script = %s", {script});
        const int32_t result = quorsql::TheSQLComponents().ExecuteScript(
            SetErrorCallback, SetDataCallback, file, name, script);
        SqlExportTrace().SendFmtMsg("Result = %d", {result});
        return result;
    });
}

COMMON_EXPORT int32_t QuoteString(const char* Text) {
    return common::GuardExport([&] { return quorsql::QuoteString(common::ArgText(Text)); });
}

}  // extern "C"
