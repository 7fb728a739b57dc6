// The C exports of libfw_utility.so: host utilities, downloads, wall-data
// variables, CSV, PNG drawing and rotation, translation, scaffold paths, the
// article update check, load classes, the administration dialog, the cloud
// platform, the measurement server, enciphered registry values, and (from
// common_exports) GetData, GetError and GetEnvironment.  Every export
// converts its UTF-8 arguments inside the export guard, so nothing escapes
// to the host; paths arriving with '\' are read with '/'.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/debug_output.h"
#include "common/exception.h"
#include "common/export_guard.h"
#include "common/forms/library_forms.h"
#include "common/forms/qt_toolkit.h"
#include "common/host_window.h"
#include "common/process/endpoint_windows.h"
#include "common/process/tekrin_tool.h"
#include "common/tools.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "utility/cloud/talvik_rest.h"
#include "utility/crypt_chao.h"
#include "utility/csv_tool.h"
#include "utility/delimited_text.h"
#include "utility/file_download.h"
#include "utility/gpath.h"
#include "utility/host_tools.h"
#include "utility/json_update.h"
#include "utility/last_klasse.h"
#include "utility/measurement_server.h"
#include "utility/png_paint.h"
#include "utility/progress_simple.h"
#include "utility/system_admin.h"
#include "utility/translate.h"
#include "utility/ui_host.h"
#include "utility/wall_data.h"

namespace {

common::TDebugOutput& Trace() {
    return common::TheDebugOutput();
}

// A path argument: '\' read as '/'.
std::string PathArg(const char* utf8) {
    return platform::NormalizeSeparators(common::ArgText(utf8));
}

// A folder argument as the download takes it: '\' read as '/', with a
// trailing '/'.  An empty folder is refused (it would name the root).
std::string FolderArg(const char* utf8, const char* what) {
    std::string folder = PathArg(utf8);
    if (folder.empty()) throw common::Exception(std::string("no ") + what + " is given");
    if (!folder.ends_with('/')) folder += '/';
    return folder;
}

// A coordinate of a scaffold path, a number text of the host in the fixed
// format ('.' decimal separator).  Up to this size single precision still
// holds every whole unit; beyond it the fields of a segment can no longer be
// laid (a rest of 1e10 does not shrink by a field of 300), and a text such
// as 1e39 would become infinity.
constexpr double kMaxPathCoordinate = 1e7;

float CoordinateArg(const char* utf8) {
    const std::string text = common::ArgText(utf8);
    const auto value = platform::ParseDouble(text, '.');
    if (!value) throw common::Exception("'" + text + "' is not a valid floating point value");
    if (!std::isfinite(*value) || std::fabs(*value) > kMaxPathCoordinate) {
        throw common::Exception("'" + text +
                                "' is out of range for a coordinate (-10000000 to 10000000)");
    }
    return static_cast<float>(*value);
}

// The frame of the cloud, measurement-server and registry exports: entered
// under the trace name and left with "(%d)" and the value returned.
template <class Work>
int32_t TracedExport(std::string_view traceName, Work&& work) {
    try {
        Trace().EnterMethod(traceName);
    } catch (...) {  // tracing never fails its caller
    }
    const int32_t result = common::GuardExport(work);
    try {
        Trace().ExitMethod(traceName, "(%d)", {result});
    } catch (...) {
    }
    return result;
}

// A cloud call that returned an error number ends the export with the
// client's error information (number, token and description as JSON).
void CheckCloud(int32_t number) {
    if (number != 0) throw common::Exception(fwutil::TalvikConnection().ErrorInformation());
}

fwutil::TGPaths& PathList() {
    static fwutil::TGPaths paths;
    return paths;
}

fwutil::TPngCanvas& DrawingBitmap() {
    auto& bitmap = fwutil::TheDrawingBitmap();
    if (!bitmap) throw common::Exception("No bitmap: call PNGcreate first");
    return *bitmap;
}

// The library's end: the forms, a main program started or found by the
// library (it does not outlive it), the drawing, the wall data, the paths,
// the openers and the cloud connection.
void EndLibrary() {
    try {
        fwutil::ProgressSimpleStop();
        fwutil::ReleaseUiApplication();
        common::EndKeptTekrin();
        fwutil::TheDrawingBitmap().reset();
        fwutil::TheWallData().Disconnect();
        PathList().Clear();
        fwutil::ReapOpeners();
        fwutil::FreeTalvikConnection();
        common::SetHostWindowProvider(nullptr);
    } catch (...) {
    }
}

// The end runs once: at unload, or at the process's exit when the host ends
// without unloading.  At exit it is an exit handler registered at the end of
// the start, after everything it touches was made there, so it runs before
// those are destroyed (the destructor function would come after them).
bool g_stopped = false;

void StopOnce() {
    if (g_stopped) return;
    g_stopped = true;
    EndLibrary();
}

__attribute__((constructor)) void StartLibrary() {
    try {
        common::InitLibraryTrace("FW", "fw_utility");
        common::TraceMethod method("DLL Initialization");
        Trace().SendFmtMsg("Instance: %s", {common::GetOwnModuleFileName()});
        const int32_t pid = static_cast<int32_t>(::getpid());
        Trace().SendFmtMsg("PID=%d", {pid});
        // The host's windows are the endpoints of its process.
        common::SetHostWindowProvider(common::MakeEndpointWindowProvider());
        const common::WindowHandle main = common::WindowFromProcessID(pid);
        Trace().SendFmtMsg("MainWindowHandle=%d %x", {main, main});
        common::SetFormsToolkit("fw_utility", common::QtFormsToolkit());
        common::SetFormsHostWindow(main);
        common::SetFormsCloser([] { fwutil::ProgressSimpleStop(); });
        // The view window is a child of the main window, found through the
        // window toolkit when the host runs it already (else 0 until
        // SetFocusMainWindow looks again).
        fwutil::ViewWindowHandle() = 0;
        if (main != 0 && common::ShowFormsWithHostToolkit())
            fwutil::ViewWindowHandle() = common::FormsHostViewWindow(fwutil::kViewWindowClass);
        Trace().SendFmtMsg("ViewWindowHandle=%d %x",
                           {fwutil::ViewWindowHandle(), fwutil::ViewWindowHandle()});
        if (main) (void)common::GetWindowIcon(main);
        // What the end touches is made now (see StopOnce).
        common::FormsApplication();
        common::PrepareTekrinControl();
        fwutil::TheProgressSimple();
        fwutil::TheDrawingBitmap();
        fwutil::TheWallData();
        PathList();
        fwutil::ReapOpeners();
        fwutil::FreeTalvikConnection();
    } catch (...) {  // the library loads even when its start-up is incomplete
    }
    std::atexit(StopOnce);
}

__attribute__((destructor)) void StopLibrary() {
    StopOnce();
}

}  // namespace

namespace {

// After an export that showed or ended a window, the library's end at exit
// is put after whatever the window toolkit made meanwhile (exit handlers
// run newest first), so a host that exits with the library loaded after
// any number of windows ends cleanly.
struct AfterWindows {
    ~AfterWindows() {
        try {
            common::RenewFormsEndAtExit();
        } catch (...) {
        }
    }
};

}  // namespace

extern "C" {

// ------------------------------------------------------------ host utilities

COMMON_EXPORT int32_t SetFileDateTime(const char* FileName) {
    return common::GuardExport("SetFileDateTime", [&] {
        fwutil::SetFileDateTimeNow(PathArg(FileName));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t ShellExecuteSimple(const char* FileName) {
    return common::GuardExport("ShellExecuteSimple", [&] {
        fwutil::ShellExecuteSimple(PathArg(FileName));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t FileExistsAndNotInUse(const char* FileName) {
    return common::GuardExport("FileExistsAndNotInUse", [&] {
        return std::string(fwutil::FileExistsAndNotInUse(PathArg(FileName)) ? "1" : "0");
    });
}

COMMON_EXPORT int32_t SetFocusMainWindow() {
    return common::GuardExport("SetFocusMainWindow", [&] {
        fwutil::SetFocusViewWindow();
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t GetTextFromClipBord() {
    return common::GuardExport([&] { return fwutil::GetClipboardText(); });
}

COMMON_EXPORT int32_t SetTextToClipBord(const char* Text) {
    return common::GuardExport([&] {
        fwutil::SetClipboardText(common::ArgText(Text));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t ProgressSimpleStart(const char* Caption, int32_t Size, int32_t Threshold) {
    const AfterWindows after;
    return common::GuardExport([&] {
        common::RequireFormsThread("ProgressSimpleStart");
        fwutil::ProgressSimpleStart(common::ArgText(Caption), Size, Threshold);
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t ProgressSimpleStep(int32_t Pos) {
    return common::GuardExport([&] {
        common::RequireFormsThread("ProgressSimpleStep");
        fwutil::ProgressSimpleStep(Pos);
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t ProgressSimpleStop() {
    const AfterWindows after;
    return common::GuardExport([&] {
        common::RequireFormsThread("ProgressSimpleStop");
        fwutil::ProgressSimpleStop();
        return std::string("OK");
    });
}

// ------------------------------------------------ control of the main program

COMMON_EXPORT int32_t ExecuteTekrin(const char* DataBaseFile, int32_t Mode) {
    return common::GuardExport("ExecuteTekrin", [&] {
        return common::ExecuteTekrin(common::ArgText(DataBaseFile), Mode);
    });
}

COMMON_EXPORT int32_t KillTekrin() {
    return common::GuardExport("KillTekrin", [] { return common::KillTekrin(); });
}

COMMON_EXPORT int32_t SendTekrinCommand(int32_t Value) {
    return common::GuardExport("SendTekrinCommand",
                               [&] { return common::SendTekrinCommand(Value); });
}

COMMON_EXPORT int32_t SetInstallPath(const char* Folder) {
    return common::GuardExport("SetInstallpath",
                               [&] { return common::SetInstallPath(common::ArgText(Folder)); });
}

COMMON_EXPORT int32_t SetLanguage(const char* Language) {
    return common::GuardExport("SetLanguage",
                               [&] { return common::SetLanguage(common::ArgText(Language)); });
}

// ------------------------------------------------------------------ downloads

COMMON_EXPORT int32_t DownloadFiles(const char* Url, const char* FileNames, const char* Infos,
                                    const char* TempPath, const char* TargetPath, int32_t Kind,
                                    int32_t ShowDialog) {
    const AfterWindows after;
    return common::GuardExport("DownloadFiles", [&] {
        const std::string url = common::ArgText(Url);
        const auto names = fwutil::SplitTildeList(common::ArgText(FileNames));
        const auto infos = fwutil::SplitTildeList(common::ArgText(Infos));
        const std::string temp = FolderArg(TempPath, "temporary folder");
        const std::string target = FolderArg(TargetPath, "target folder");
        fwutil::TFileDownload download;
        download.Execute(url, names, infos, temp, target, Kind == 1, ShowDialog == 1, Kind == 2);
        return std::string("OK");
    });
}

// ------------------------------------------------------- wall-data variables

COMMON_EXPORT int32_t WallDataConnect(const char* IniFileName, const char* SectionName) {
    return common::GuardExport("WallDataConnect", [&] {
        fwutil::TheWallData().Connect(PathArg(IniFileName), common::ArgText(SectionName));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t SetWallDataVariable(const char* WallData, const char* Variable,
                                          const char* Value) {
    return common::GuardExport("WallDataSetVariable", [&] {
        return fwutil::TheWallData().SetVariable(common::ArgText(WallData),
                                                 common::ArgText(Variable), common::ArgText(Value));
    });
}

COMMON_EXPORT int32_t GetWallDataVariable(const char* WallData, const char* Variable) {
    return common::GuardExport("WallDataGetVariable", [&] {
        return fwutil::TheWallData().GetVariable(common::ArgText(WallData),
                                                 common::ArgText(Variable));
    });
}

COMMON_EXPORT int32_t GetWallDataChecked(const char* WallData, const char* Variable) {
    return common::GuardExport("WallDataGetChecked", [&] {
        return fwutil::TheWallData().GetChecked(common::ArgText(WallData),
                                                common::ArgText(Variable));
    });
}

COMMON_EXPORT int32_t GetWallDataUserData(const char* WallData, const char* Variable) {
    return common::GuardExport("GetWallDataUserData", [&] {
        return fwutil::TheWallData().GetUserData(common::ArgText(WallData),
                                                 common::ArgText(Variable));
    });
}

COMMON_EXPORT int32_t GetWallGrundlageBreite(const char* WallData) {
    return common::GuardExport("GetWallGrundlageBreite", [&] {
        return fwutil::TheWallData().GetGrundlageBreite(common::ArgText(WallData));
    });
}

// ------------------------------------------------------------------------ CSV

COMMON_EXPORT int32_t SaveGridToCsv(const char* Grid, const char* FileName, const char* Separator,
                                    const char* Header, const char* Kinds) {
    return common::GuardExport("SaveGridToCsv", [&] {
        fwutil::SaveGridToCsv(common::ArgText(Grid), PathArg(FileName), common::ArgText(Separator),
                              common::ArgText(Header), common::ArgText(Kinds));
        return std::string("OK");
    });
}

// ------------------------------------------------------------------------ PNG

COMMON_EXPORT int32_t RotatePNG90(const char* FileName) {
    return common::GuardExport("RotatePNG90", [&] {
        fwutil::RotatePngFile90(PathArg(FileName));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t PNGcreate(int32_t Width, int32_t Height, int32_t TransparentColor) {
    return common::GuardExport([&] {
        // The size is checked before the old bitmap goes or anything is
        // allocated.
        auto bitmap = std::make_unique<fwutil::TPngCanvas>(
            Width, Height, static_cast<fwutil::TColorRef>(TransparentColor));
        fwutil::TheDrawingBitmap() = std::move(bitmap);
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t PNGrect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom,
                              int32_t PenColor, int32_t BrushColor) {
    return common::GuardExport([&] {
        DrawingBitmap().Rectangle(Left, Top, Right, Bottom,
                                  static_cast<fwutil::TColorRef>(PenColor),
                                  static_cast<fwutil::TColorRef>(BrushColor));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t PNGtext(int32_t X, int32_t Y, const char* Text, const char* FontName,
                              int32_t FontSize, int32_t FontColor, int32_t BrushColor) {
    return common::GuardExport([&] {
        DrawingBitmap().TextOut(X, Y, common::ArgText(Text), common::ArgText(FontName), FontSize,
                                static_cast<fwutil::TColorRef>(FontColor),
                                static_cast<fwutil::TColorRef>(BrushColor));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t PNGsave(const char* FileName) {
    return common::GuardExport([&] {
        const std::string file = PathArg(FileName);
        platform::WriteFileAtomic(file, DrawingBitmap().EncodePng());
        return std::string("OK");
    });
}

// ---------------------------------------------------------------- translation

COMMON_EXPORT int32_t TranslateWithGoogle(const char* ApiKey, const char* Text, const char* LangIn,
                                          const char* LangOut) {
    return common::GuardExport("TranslateWithGoogle", [&] {
        return fwutil::TBabelGoogleRest::Translate(common::ArgText(ApiKey), common::ArgText(Text),
                                                   common::ArgText(LangIn),
                                                   common::ArgText(LangOut));
    });
}

// ------------------------------------------------------------- scaffold paths

COMMON_EXPORT int32_t GP_Clear() {
    return common::GuardExport([&] {
        PathList().Clear();
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t GP_AddPath() {
    return common::GuardExport([&] { return std::to_string(PathList().AddPath()); });
}

COMMON_EXPORT int32_t GP_AddPoint(int32_t Index, const char* X, const char* Y,
                                  int32_t NextDominates) {
    return common::GuardExport([&] {
        const float x = CoordinateArg(X);
        const float y = CoordinateArg(Y);
        return std::to_string(PathList().AddPoint(Index, x, y, NextDominates != 0));
    });
}

COMMON_EXPORT int32_t GP_SetLastPoint(int32_t Index, const char* X, const char* Y) {
    return common::GuardExport([&] {
        const float x = CoordinateArg(X);
        const float y = CoordinateArg(Y);
        // Closing the path is told as an error, though the point moved.
        if (!PathList().SetLastPoint(Index, x, y)) throw common::Exception("ERROR");
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t GP_GetAreas(int32_t Index) {
    return common::GuardExport([&] { return PathList().GetAreas(Index); });
}

COMMON_EXPORT int32_t GP_GetFields(int32_t Index) {
    return common::GuardExport([&] { return PathList().GetFields(Index); });
}

// ----------------------------------------------------- article update check

COMMON_EXPORT int32_t JsonUpdate(const char* FileName, const char* DataBaseName,
                                 const char* ResponceFileName, int32_t FuncNo) {
    try {
        Trace().EnterMethod("JsonUpdate");
    } catch (...) {
    }
    const int32_t result = common::GuardExport([&] {
        fwutil::RunJsonUpdate(PathArg(FileName), PathArg(DataBaseName), PathArg(ResponceFileName),
                              FuncNo);
        return std::string("OK");
    });
    try {
        Trace().ExitMethod("JsonUpdate", "(%d)", {result});
    } catch (...) {
    }
    return result;
}

// ---------------------------------------------------------------- load classes

COMMON_EXPORT int32_t GetLastKlasse(const char* DataBaseName, const char* MaterialList) {
    return common::GuardExport([&] {
        fwutil::LookUpLastKlassen(PathArg(DataBaseName), common::ArgText(MaterialList));
        return std::string();
    });
}

// ------------------------------------------------------ administration dialog

COMMON_EXPORT int32_t OpenSystemAdmin(fwutil::TPutDataFunction PutData,
                                      fwutil::TGetDataFunction GetDataFunction,
                                      const char* Values) {
    const AfterWindows after;
    return common::GuardExport(
        [&] { return fwutil::OpenSystemAdmin(PutData, GetDataFunction, common::ArgText(Values)); });
}

// ------------------------------------------------------------ cloud platform

// The login of the cloud client: the tenant of the customer id, then the
// login that every later cloud export uses.
COMMON_EXPORT int32_t TalvikLogin(const char* BaseUrl, const char* CustomerId,
                                  const char* UserNameOrEmailAddress, const char* Password,
                                  const char* ClientId) {
    return TracedExport("TalvikLogin", [&] {
        const std::string baseUrl = common::ArgText(BaseUrl);
        const std::string customerId = common::ArgText(CustomerId);
        const std::string user = common::ArgText(UserNameOrEmailAddress);
        const std::string password = common::ArgText(Password);
        const std::string clientId = common::ArgText(ClientId);
        auto& cloud = fwutil::TalvikConnection();
        int32_t tenantId = 0;
        CheckCloud(cloud.GetTenantId(baseUrl, customerId, tenantId));
        CheckCloud(cloud.Authentication(baseUrl, user, password, clientId, tenantId));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t SetErrorNoTest(int32_t ErrorNo) {
    return common::GuardExport([&] {
        fwutil::TalvikConnection().SetErrorNoTest(ErrorNo);
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t GetUsers() {
    return TracedExport("GetUsers", [&] {
        std::string users;
        CheckCloud(fwutil::TalvikConnection().GetUsers(users));
        return users;
    });
}

COMMON_EXPORT int32_t GetCompanies() {
    return TracedExport("GetCompanies", [&] {
        std::string companies;
        CheckCloud(fwutil::TalvikConnection().GetCompanies(companies));
        return companies;
    });
}

COMMON_EXPORT int32_t ProjectCreate(const char* ProjectName, const char* ExternalProjectNo,
                                    const char* ShortDescription) {
    return TracedExport("TalvikProjectCreate", [&] {
        const std::string name = common::ArgText(ProjectName);
        const std::string number = common::ArgText(ExternalProjectNo);
        const std::string description = common::ArgText(ShortDescription);
        auto& cloud = fwutil::TalvikConnection();
        std::string created;
        CheckCloud(cloud.ProjectCreate(name, number, description, created));
        std::string project;
        CheckCloud(cloud.ProjectGet(fwutil::CreatedProjectId(created), project));
        return project;
    });
}

COMMON_EXPORT int32_t ProjectGet(const char* ID) {
    return TracedExport("TalvikProjectGet", [&] {
        const std::string id = common::ArgText(ID);
        Trace().SendFmtMsg("ID=\"%s\"", {id});
        std::string project;
        CheckCloud(fwutil::TalvikConnection().ProjectGet(id, project));
        return project;
    });
}

COMMON_EXPORT int32_t ProjectGetAll(const char* Filter) {
    return TracedExport("TalvikProjectGetAll", [&] {
        const std::string filter = common::ArgText(Filter);
        std::string projects;
        CheckCloud(fwutil::TalvikConnection().ProjectGetAll(filter, projects));
        return projects;
    });
}

COMMON_EXPORT int32_t ProjectCall(const char* ID) {
    return TracedExport("TalvikProjectCall", [&] {
        fwutil::TalvikConnection().ProjectCall(common::ArgText(ID));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t AddBillsOfMaterial(const char* ProjectNo, const char* Json) {
    return TracedExport("AddBillsOfMaterial", [&] {
        const std::string projectNo = common::ArgText(ProjectNo);
        const std::string json = common::ArgText(Json);
        auto& cloud = fwutil::TalvikConnection();
        std::string projectId;
        CheckCloud(cloud.GetProjectID(projectNo, projectId));
        std::string info;
        CheckCloud(cloud.AddBillsOfMaterial(projectId, json, info));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t SyncCorvane(const char* ProjectNo, const char* Json) {
    return TracedExport("SyncCorvane", [&] {
        const std::string projectNo = common::ArgText(ProjectNo);
        const std::string json = common::ArgText(Json);
        auto& cloud = fwutil::TalvikConnection();
        std::string projectId;
        CheckCloud(cloud.GetProjectID(projectNo, projectId));
        std::string info;
        CheckCloud(cloud.SyncCorvane(projectId, json, info));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t GetProjectID(const char* ProjectNo) {
    return TracedExport("GetProjectID", [&] {
        std::string projectId;
        CheckCloud(fwutil::TalvikConnection().GetProjectID(common::ArgText(ProjectNo), projectId));
        return projectId;
    });
}

COMMON_EXPORT int32_t AddOrUpdateProjectDocument(const char* ProjectId, const char* FileName) {
    return TracedExport("AddOrUpdateProjectDocument", [&] {
        const std::string projectId = common::ArgText(ProjectId);
        const std::string file = PathArg(FileName);
        std::string info;
        CheckCloud(fwutil::TalvikConnection().AddOrUpdateProjectDocument(projectId, file, info));
        return std::string("OK");
    });
}

// --------------------------------------------------------- measurement server

COMMON_EXPORT int32_t CT_PutMaterialList(void* /*unused*/, int32_t AccessType,
                                         const char* Description, const char* MaterialFileName,
                                         const char* ServerURL) {
    return TracedExport("CT_PutMaterialList", [&] {
        const std::string description = common::ArgText(Description);
        const std::string file = PathArg(MaterialFileName);
        const std::string server = common::ArgText(ServerURL);
        return fwutil::CTPutMaterialList(AccessType, description, file, server);
    });
}

COMMON_EXPORT int32_t CT_UpdateMaterialTime(void* /*unused*/, int32_t /*unused*/,
                                            const char* SQLiteFileName, const char* ServerURL) {
    return TracedExport("CT_UpdateMaterialTime", [&] {
        const std::string file = PathArg(SQLiteFileName);
        const std::string server = common::ArgText(ServerURL);
        return fwutil::CTUpdateMaterialTime(file, server);
    });
}

// ------------------------------------------------- enciphered registry values

COMMON_EXPORT int32_t WriteRegistryCrypt(const char* Key, const char* Name, const char* Value) {
    return TracedExport("WriteRegistryCrypt", [&] {
        fwutil::WriteRegistryCrypt(common::ArgText(Key), common::ArgText(Name),
                                   common::ArgText(Value));
        return std::string("OK");
    });
}

COMMON_EXPORT int32_t ReadRegistryCrypt(const char* Key, const char* Name) {
    return TracedExport("ReadRegistryCrypt", [&] {
        return fwutil::ReadRegistryCrypt(common::ArgText(Key), common::ArgText(Name));
    });
}

}  // extern "C"
