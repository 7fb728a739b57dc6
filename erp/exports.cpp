// The C exports of libnelobridge.so: the ERP client (connection, login,
// customers, projects, working orders, files, articles, job material lists,
// the job upload, grids), four exports of the cloud client, and the result
// pair GetData / GetError.  Every export converts its UTF-8 arguments inside
// the export guard, so nothing escapes to the host; paths arriving with '\'
// are read with '/'.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/debug_output.h"
#include "common/exception.h"
#include "common/export_guard.h"
#include "common/result_exchange.h"
#include "common/tools.h"
#include "erp/nelo_checks.h"
#include "erp/nelo_rest_connect.h"
#include "platform/base/files.h"
#include "utility/cloud/service_access.h"
#include "utility/cloud/talvik_rest.h"

namespace {

// Shorthand for the one trace object of the process side of this library; CopyTraced and the
// start-up both write through it.
common::TDebugOutput& BridgeTrace() {
    return common::TheDebugOutput();
}

// Only for arguments that name a file or folder. All other texts go through common::ArgText alone,
// because a backslash in a name, a password or a grid cell may be content.
std::string BridgePathArg(const char* utf8) {
    return platform::NormalizeSeparators(common::ArgText(utf8));
}

// The cloud exports of this library answer a failed cloud call with "mist".
void CheckCloudCall(int32_t number) {
    // Zero passes. Any other number throws, so the lines after the check, such as returning the
    // answer, are not reached; the number itself is dropped and does not appear in the message.
    if (number != 0) throw common::Exception("mist");
}

// GetData and GetError: the copy, traced by its length and a short start of
// the text only (results and errors carry customers' data).
int32_t CopyTraced(const char* name, bool error, char* dest, int32_t size) {
    // The trace has a try of its own, so a failure in it falls through to the real copy below. The
    // host's buffer is not touched in this block.
    try {
        common::TraceMethod method(name);
        char head[16];
        // A first, short copy into a local buffer. The return value is taken as the length of the
        // whole text, not of the part that fitted, and the trace reports it as such.
        const int32_t full =
            error ? common::CopyError(head, sizeof head) : common::CopyData(head, sizeof head);
        // Limits the view to what head can hold: a full length of 500 gives 16, a full length of 5
        // gives 5.
        const auto kept = static_cast<std::size_t>(std::min<int32_t>(full, sizeof head));
        BridgeTrace().SendMsg(fwutil::TracePreviewOfStart(std::string_view(head, kept),
                                                          static_cast<std::size_t>(full)));
    } catch (...) {  // tracing never fails the copy
    }
    // The text is fetched a second time here, now with the host's own buffer and size, so the
    // short copy above must leave the stored result in place. This call's return value is what the
    // host gets.
    return error ? common::CopyError(dest, size) : common::CopyData(dest, size);
}

// The library's end runs once: at unload, or at the process's exit when the
// host ends without unloading.  At exit it is an exit handler registered at
// the end of the start, after the connections' slots were made there, so it
// runs before they are destroyed (the destructor function would come after
// them).
bool g_stopped = false;

// Both the exit handler and the destructor function come here; the first one frees the connections
// and the other returns at once. The flag is set before the frees, so a free that throws is not
// tried a second time.
void StopOnce() {
    if (g_stopped) return;
    g_stopped = true;
    // No exception may leave this function: one that escapes an exit handler ends the process
    // through std::terminate.
    try {
        nelo::FreeNeloConnection();
        fwutil::FreeTalvikConnection();
    } catch (...) {
    }
}

// Runs while the loader maps the library, before the host can call an export. There is no caller
// to report a failure to, so exceptions stop here and the exports remain callable.
__attribute__((constructor)) void StartBridgeLibrary() {
    try {
        // Comes first, so that the library's trace is set up before the method trace and the
        // instance message below use it.
        common::InitLibraryTrace("NB", "Nelobridge");
        common::TraceMethod method("DLL Initialization");
        BridgeTrace().SendFmtMsg("Instance: %s", {common::GetOwnModuleFileName()});
        nelo::FreeNeloConnection();  // makes the (empty) slots the end frees
        fwutil::FreeTalvikConnection();
    } catch (...) {  // the library loads even when its start-up is incomplete
    }
    // Stands outside the try, so the end is registered even when the start-up threw halfway. Exit
    // handlers and the destructors of static objects run in reverse order of their registration,
    // which is why this line must stay after the two calls that make the slots.
    std::atexit(StopOnce);
}

// Serves the unload. If StopOnce already ran as an exit handler, the flag turns this call into a
// no-op.
__attribute__((destructor)) void StopBridgeLibrary() {
    StopOnce();
}

// "<ManufactNo>.<SystemNo>~<Part>": the text up to the first "." and the
// rest up to the first "~"; a missing separator leaves the later pieces
// empty.
struct ManSysPart {
    int32_t manufactNo = 0;
    int32_t systemNo = 0;
    std::string part;
};

// Cuts the text from left to right, so separators inside the part survive: "12.34~AB.5~x" gives
// 12, 34 and "AB.5~x". "12" alone fails with "SystemNo not Found", while "12.34" passes with an
// empty part, since only the two numbers are required here.
ManSysPart ParseManSysPart(const std::string& text) {
    auto fetch = [](std::string& rest, char separator) {
        const std::size_t at = rest.find(separator);
        // With no separator, at is npos and substr returns the whole rest as the piece; the next
        // line then empties the rest, so that later fetches yield empty pieces.
        std::string piece = rest.substr(0, at);
        rest = at == std::string::npos ? std::string() : rest.substr(at + 1);
        return piece;
    };
    std::string rest = text;
    const std::string manufact = fetch(rest, '.');
    const std::string system = fetch(rest, '~');
    // Both pieces are tested for emptiness before either is converted, so a missing number gets a
    // different message from one that is not numeric.
    if (manufact.empty()) throw common::Exception("ManufactNo not Found");
    if (system.empty()) throw common::Exception("SystemNo not Found");
    ManSysPart result;
    // The conversion's own message is replaced by one that tells the host which of the two numbers
    // is wrong.
    try {
        result.manufactNo = nelo::StrToInt(manufact);
    } catch (const common::Exception&) {
        throw common::Exception("ManufactNo not integer");
    }
    try {
        result.systemNo = nelo::StrToInt(system);
    } catch (const common::Exception&) {
        throw common::Exception("SystemNo not integer");
    }
    result.part = rest;
    return result;
}

}  // namespace

extern "C" {

// ----------------------------------------------------------- result pair

COMMON_EXPORT int32_t GetData(char* dest, int32_t size) {
    // Works without GuardExport, as GetError does: the two hand out a text that is already stored
    // instead of producing a new one.
    return CopyTraced("GetData", false, dest, size);
}

COMMON_EXPORT int32_t GetError(char* dest, int32_t size) {
    return CopyTraced("GetError", true, dest, size);
}

// ------------------------------------------------------------ ERP client

COMMON_EXPORT int32_t Connect(const char* IniFileName, const char* SectionName) {
    // The pattern of the exports below: the lambda converts the arguments, calls the client and
    // returns the text of the result. Calls that have no data to deliver return "OK".
    return common::GuardExport("Connect", [&] {
        const std::string ini = BridgePathArg(IniFileName);
        const std::string section = common::ArgText(SectionName);
        nelo::NeloConnection().Connect(ini, section);
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t Authentication(const char* Mandant, const char* AuthUsername,
                                     const char* AuthPassword, const char* Username,
                                     const char* Password, const char* KNR) {
    // All six arguments are plain texts, so the compiler would not notice two of them swapped;
    // keep their order in step with the client's method.
    return common::GuardExport("Authentication", [&] {
        nelo::NeloConnection().Authentication(
            common::ArgText(Mandant), common::ArgText(AuthUsername), common::ArgText(AuthPassword),
            common::ArgText(Username), common::ArgText(Password), common::ArgText(KNR));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t GetCustomers() {
    return common::GuardExport("GetCustomers",
                               [&] { return nelo::NeloConnection().GetCustomers(); });
}

COMMON_EXPORT int32_t GetCustomer(const char* ID) {
    return common::GuardExport(
        "GetCustomer", [&] { return nelo::NeloConnection().GetCustomer(common::ArgText(ID)); });
}

COMMON_EXPORT int32_t GetProjects() {
    return common::GuardExport("GetProjects", [&] { return nelo::NeloConnection().GetProjects(); });
}

COMMON_EXPORT int32_t GetProject(const char* ProjectId) {
    return common::GuardExport("GetProject", [&] {
        return nelo::NeloConnection().GetProject(common::ArgText(ProjectId));
    });
}

COMMON_EXPORT int32_t CreateProject(const char* UserID, const char* ProjectName,
                                    const char* StartDate, const char* ExternalCustomerId,
                                    const char* ExternalProjectNo) {
    // The start date is handed on as text, like the other arguments; nothing is parsed or checked
    // at this level.
    return common::GuardExport("CreateProject", [&] {
        return nelo::NeloConnection().CreateProject(
            common::ArgText(UserID), common::ArgText(ProjectName), common::ArgText(StartDate),
            common::ArgText(ExternalCustomerId), common::ArgText(ExternalProjectNo));
    });
}

COMMON_EXPORT int32_t DeleteProject(const char* ktr, const char* year) {
    return common::GuardExport("DeleteProject", [&] {
        return nelo::NeloConnection().DeleteProject(common::ArgText(ktr), common::ArgText(year));
    });
}

COMMON_EXPORT int32_t GetWorkingOrders(const char* ktr) {
    return common::GuardExport("GetWorkingOrders", [&] {
        return nelo::NeloConnection().GetWorkingOrders(common::ArgText(ktr));
    });
}

COMMON_EXPORT int32_t CreateWorkingOrder(const char* description, const char* detailDescription,
                                         const char* StartDateTime, const char* EndDateTime,
                                         const char* projectManager, const char* projectNo,
                                         const char* status, const char* Unused) {
    // Unused is still converted, so a conversion that fails ends the call as it would for any
    // other argument, but its text goes nowhere. The parameter must stay, because C linkage
    // carries no signature and a host passing eight arguments would not notice a change.
    return common::GuardExport("CreateWorkingOrder", [&] {
        (void)common::ArgText(Unused);
        return nelo::NeloConnection().CreateWorkingOrder(
            common::ArgText(description), common::ArgText(detailDescription),
            common::ArgText(StartDateTime), common::ArgText(EndDateTime),
            common::ArgText(projectManager), common::ArgText(projectNo), common::ArgText(status));
    });
}

COMMON_EXPORT int32_t FileUploadProject(const char* Uploader, const char* ktr,
                                        const char* FileName) {
    // Only the file name gets its separators normalized; uploader and ktr are passed on as
    // converted.
    return common::GuardExport("FileUploadProject", [&] {
        return nelo::NeloConnection().FileUploadProject(
            common::ArgText(Uploader), common::ArgText(ktr), BridgePathArg(FileName));
    });
}

COMMON_EXPORT int32_t FileUploadWorkingOrder(const char* Uploader, const char* ktr,
                                             const char* aanr, const char* FileName) {
    return common::GuardExport("FileUploadWorkingOrder", [&] {
        return nelo::NeloConnection().FileUploadWorkingOrder(
            common::ArgText(Uploader), common::ArgText(ktr), common::ArgText(aanr),
            BridgePathArg(FileName));
    });
}

COMMON_EXPORT int32_t PutWorkingorderList(const char* ExternalProjectNo, const char* Path) {
    return common::GuardExport("PutWorkingorderList", [&] {
        // Converted into locals one after the other. Within an argument list the order of
        // evaluation is unspecified, and with two failing arguments so would be the error that is
        // reported.
        const std::string number = common::ArgText(ExternalProjectNo);
        const std::string path = BridgePathArg(Path);
        return nelo::NeloConnection().PutWorkingorderList(number, path);
    });
}

COMMON_EXPORT int32_t CreateMaterialListForJobs(const char* Path) {
    // The answer is a fixed "OK", so the host learns of a failure only through an exception that
    // reaches the guard.
    return common::GuardExport("CreateMaterialListForJobs", [&] {
        nelo::NeloConnection().CreateMaterialListWithFWWOL(BridgePathArg(Path));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t SetLocal(const char* LocalTitle) {
    return common::GuardExport("SetLocal", [&] {
        nelo::NeloConnection().SetLocalTitle(common::ArgText(LocalTitle));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t GetArticleByPart(int32_t ManufactNo, int32_t SystemNo, const char* Part) {
    return common::GuardExport("GetArticleByPart", [&] {
        return nelo::NeloConnection().GetArticleByPart(ManufactNo, SystemNo, common::ArgText(Part));
    });
}

COMMON_EXPORT int32_t GetArticleByManSysPart(const char* ManSysPartText) {
    // The same lookup as GetArticleByPart, with its three keys packed into one text. Parsing comes
    // first, so a malformed text throws before the client is asked for anything.
    return common::GuardExport("GetArticleByManSysPart", [&] {
        const ManSysPart parsed = ParseManSysPart(common::ArgText(ManSysPartText));
        return nelo::NeloConnection().GetArticleByPart(parsed.manufactNo, parsed.systemNo,
                                                       parsed.part);
    });
}

COMMON_EXPORT int32_t SaveGridToCsv(const char* Grid, const char* Filename) {
    return common::GuardExport("SaveGridToCsv", [&] {
        // The grid is not passed through BridgePathArg: its cells are data, and a backslash in one
        // must not become a slash.
        const std::string grid = common::ArgText(Grid);
        nelo::NeloConnection().SaveGridToCsv(grid, BridgePathArg(Filename));
        return std::string("OK");
    });
}

// ---------------------------------------------------------- cloud client

COMMON_EXPORT int32_t TalvikAuthentication(const char* /*unused*/, const char* BaseUrl,
                                           const char* UserNameOrEmailAddress, const char* Password,
                                           const char* ClientId) {
    return common::GuardExport("TalvikAuthentication", [&] {
        const std::string baseUrl = common::ArgText(BaseUrl);
        const std::string user = common::ArgText(UserNameOrEmailAddress);
        const std::string password = common::ArgText(Password);
        const std::string clientId = common::ArgText(ClientId);
        // The client ID is used twice, as text and as the tenant number: "42" is passed on as "42"
        // and 42. A text that StrToInt rejects ends the call before the cloud client is used.
        const int32_t tenantId = nelo::StrToInt(clientId);
        CheckCloudCall(
            fwutil::TalvikConnection().Authentication(baseUrl, user, password, clientId, tenantId));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t TalvikProjectCreate(const char* ProjectName, const char* ExternalProjectNo) {
    return common::GuardExport("TalvikProjectCreate", [&] {
        const std::string name = common::ArgText(ProjectName);
        const std::string number = common::ArgText(ExternalProjectNo);
        // The client fills the answer by reference and reports success through its return value,
        // so the answer is returned only after the check has passed. The third argument is left
        // empty because this export has no parameter for it.
        std::string answer;
        CheckCloudCall(fwutil::TalvikConnection().ProjectCreate(name, number, "", answer));
        return answer;
    });
}

// The unnamed number is ignored, but it belongs to the signature that hosts call and has to stay
// in place.
COMMON_EXPORT int32_t TalvikProjectGetAll(const char* Filter, int32_t /*unused*/) {
    return common::GuardExport("TalvikProjectGetAll", [&] {
        std::string answer;
        CheckCloudCall(fwutil::TalvikConnection().ProjectGetAll(common::ArgText(Filter), answer));
        return answer;
    });
}

COMMON_EXPORT int32_t TalvikProjectCall(const char* ID) {
    return common::GuardExport("TalvikProjectCall", [&] {
        fwutil::TalvikConnection().ProjectCall(common::ArgText(ID));
        return std::string("OK");
    });
}

}  // extern "C"
