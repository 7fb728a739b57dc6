// The C exports of liboskelkernel.so, and the library's start and end.
// Every export converts its UTF-8 arguments inside the export guard (or its
// own catch-all where the export answers with plain codes), so no exception
// reaches the host.  GetData, GetError and GetEnvironment come from
// common_exports, GenerateProjectID and GetProjectID from
// common_objects_exports.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/debug_output.h"
#include "common/export_guard.h"
#include "common/forms/library_forms.h"
#include "common/forms/qt_toolkit.h"
#include "common/process/tekrin_tool.h"
#include "common/result_exchange.h"
#include "kernel/anker.h"
#include "kernel/aufmass_dialog.h"
#include "kernel/command_queue.h"
#include "kernel/communication.h"
#include "kernel/dialogs.h"
#include "kernel/din_frame.h"
#include "kernel/field_transfer.h"
#include "kernel/gaeb.h"
#include "kernel/library.h"
#include "kernel/material_dialog.h"
#include "kernel/print_form.h"
#include "kernel/yaml_dialogs.h"

namespace {

// Exports with answers of their own (codes, not result texts): a failure
// that is not theirs to report becomes failCode and is traced.
template <class Work>
int32_t GuardCode(int32_t failCode, Work&& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        try {
            common::TheDebugOutput().SendError("%s", {std::string(e.what())});
        } catch (...) {
        }
        return failCode;
    } catch (...) {
        return failCode;
    }
}

// The library's end runs once: at unload, or at the process's exit when the
// host ends without unloading (whichever comes first).  At exit it is an
// exit handler registered at the end of the start, so it runs before the
// objects the start made are destroyed; the library's destructor function
// would come after them.
bool g_stopped = false;

void StopOnce() {
    if (g_stopped) return;
    g_stopped = true;
    try {
        oskel::StopLibrary();
    } catch (...) {
    }
}

__attribute__((constructor)) void StartKernelLibrary() {
    try {
        common::SetFormsToolkit(oskel::kLibraryName, common::QtFormsToolkit());
        oskel::StartLibrary();
    } catch (...) {  // the library loads even when its start is incomplete
    }
    std::atexit(StopOnce);
}

__attribute__((destructor)) void StopKernelLibrary() {
    StopOnce();
}

// Around an export that shows, changes or ends the library's windows.  After
// a window was made or went, the end at exit is renewed, so it runs before
// whatever the window toolkit made for it on first need (one entry per
// window: a picture drawn anew in a form already shown renews nothing).  The
// modeless forms' exports also run the windows' pending events (a host need
// not run a loop of the toolkit to see them drawn); a form just shown is
// waited for until it is on the screen.
enum class Windows {
    Modal,    // a modal form or box came and went
    Shown,    // a modeless form was shown
    Ended,    // a modeless form was closed
    Changed,  // a modeless form shows something else
};

class AfterWindows {
public:
    explicit AfterWindows(Windows what = Windows::Modal) : what_(what) {}
    AfterWindows(const AfterWindows&) = delete;
    AfterWindows& operator=(const AfterWindows&) = delete;
    ~AfterWindows() {
        try {
            if (what_ != Windows::Modal) common::ProcessFormsEvents(what_ == Windows::Shown);
            if (what_ != Windows::Changed) common::RenewFormsEndAtExit();
        } catch (...) {
        }
    }

private:
    Windows what_;
};

// A form export: without a display the reason goes to GetError and the
// export answers minus its length (never an answer nobody gave).
template <class Work>
int32_t GuardForm(std::string_view what, int32_t failCode, Work&& work,
                  Windows windows = Windows::Modal) {
    const AfterWindows after(windows);
    try {
        if (!common::ShowForms()) {
            const std::string reason = common::NoDisplayText(what);
            common::TheDebugOutput().SendMsg(reason);
            return common::SetError(reason);
        }
    } catch (...) {
        return failCode;
    }
    return GuardCode(failCode, std::forward<Work>(work));
}

}  // namespace

extern "C" {

// --- library start, progress, boxes, resources ------------------------------

COMMON_EXPORT int32_t SetResourceFilePath(const char* folder) {
    return common::GuardExport("SetResourceFilePath",
                               [&] { return oskel::SetResourceFilePath(common::ArgText(folder)); });
}

COMMON_EXPORT int32_t SetResourceRegistryPath(const char* keyPath) {
    return common::GuardExport("SetResourceRegistryPath", [&] {
        return oskel::SetResourceRegistryPath(common::ArgText(keyPath));
    });
}

COMMON_EXPORT int32_t StartProgress() {
    return GuardCode(0, [] { return oskel::StartProgress(); });
}

COMMON_EXPORT int32_t CallProgress() {
    return GuardCode(0, [] { return oskel::CallProgress(); });
}

COMMON_EXPORT int32_t StopProgress() {
    return GuardCode(0, [] { return oskel::StopProgress(); });
}

// The owner argument is ignored: boxes belong to the host main window.
COMMON_EXPORT int32_t MyBox(int32_t /*owner*/, const char* text, const char* caption,
                            int32_t boxType) {
    return common::GuardExport(
        [&] { return oskel::MyBox(common::ArgText(text), common::ArgText(caption), boxType); });
}

// --- transfers into the dynamic database ------------------------------------

COMMON_EXPORT int32_t ScaffoldText2Database(const char* text, const char* dynamicDb,
                                            const char* staticDb, const char* projectId,
                                            const char* scaffoldId) {
    return common::GuardExport("ScaffoldText2Database", [&] {
        return oskel::ScaffoldText2Database(common::ArgText(text), common::ArgText(dynamicDb),
                                            common::ArgText(staticDb), common::ArgText(projectId),
                                            common::ArgText(scaffoldId));
    });
}

COMMON_EXPORT int32_t ScaffoldFile2Database(const char* file, const char* dynamicDb,
                                            const char* staticDb, const char* projectId,
                                            const char* scaffoldId) {
    return common::GuardExport("ScaffoldFile2Database", [&] {
        return oskel::ScaffoldFile2Database(common::ArgText(file), common::ArgText(dynamicDb),
                                            common::ArgText(staticDb), common::ArgText(projectId),
                                            common::ArgText(scaffoldId));
    });
}

// The third argument is ignored entirely.
COMMON_EXPORT int32_t FieldText2Database(const char* text, const char* dynamicDb,
                                         const char* /*ignored*/, const char* projectId,
                                         const char* taskId) {
    return common::GuardExport("FieldText2Database", [&] {
        return oskel::FieldText2Database(common::ArgText(text), common::ArgText(dynamicDb),
                                         common::ArgText(projectId), common::ArgText(taskId));
    });
}

COMMON_EXPORT int32_t FieldFile2Database(const char* file, const char* dynamicDb,
                                         const char* /*ignored*/, const char* projectId,
                                         const char* taskId) {
    return common::GuardExport("FieldFile2Database", [&] {
        return oskel::FieldFile2Database(common::ArgText(file), common::ArgText(dynamicDb),
                                         common::ArgText(projectId), common::ArgText(taskId));
    });
}

// --- control of the main program --------------------------------------------

COMMON_EXPORT int32_t ExecuteTekrin(const char* path, int32_t mode) {
    return common::GuardExport("ExecuteTekrin",
                               [&] { return common::ExecuteTekrin(common::ArgText(path), mode); });
}

COMMON_EXPORT int32_t KillTekrin() {
    return common::GuardExport("KillTekrin", [] { return common::KillTekrin(); });
}

COMMON_EXPORT int32_t SetLanguage(const char* language) {
    return common::GuardExport("SetLanguage",
                               [&] { return common::SetLanguage(common::ArgText(language)); });
}

// --- message channel and command queue --------------------------------------

COMMON_EXPORT int32_t DBSend(const char* text) {
    return GuardCode(1, [&] { return oskel::DBSend(common::ArgText(text)); });
}

COMMON_EXPORT int32_t DBSendCSV(const char* articleCsv, const char* projectId,
                                const char* fileName) {
    return GuardCode(1, [&] {
        return oskel::DBSendCSV(common::ArgText(articleCsv), common::ArgText(projectId),
                                common::ArgText(fileName));
    });
}

// The call a host polls the queue with: the library's windows handle what
// the user did meanwhile first (the print form queues its commands).
COMMON_EXPORT int32_t MsgGetDataLen() {
    return GuardCode(0, [] {
        common::ProcessFormsEvents(false);
        return oskel::MsgGetDataLen();
    });
}

COMMON_EXPORT int32_t MsgGetData(char* dest, int32_t size) {
    return GuardCode(0, [&] { return oskel::MsgGetData(dest, size); });
}

// --- anchors and DIN frame areas --------------------------------------------

COMMON_EXPORT int32_t AnkerSetPath(const char* folder) {
    return GuardCode(-1, [&] { return oskel::AnkerSetPath(common::ArgText(folder)); });
}

COMMON_EXPORT int32_t AnkerLoad(const char* queryJson) {
    return GuardCode(-1, [&] { return oskel::AnkerLoad(common::ArgText(queryJson)); });
}

COMMON_EXPORT int32_t AnkerSave(const char* listJson) {
    return GuardCode(-1, [&] { return oskel::AnkerSave(common::ArgText(listJson)); });
}

// Copies the whole anchor result: dest must hold the length AnkerLoad
// returned (the export takes no size; AnkerGetResultSized does).
COMMON_EXPORT int32_t AnkerGetResult(char* dest) {
    return GuardCode(-1, [&] { return oskel::AnkerGetResult(dest); });
}

COMMON_EXPORT int32_t AnkerGetResultSized(char* dest, int32_t size) {
    return GuardCode(-1, [&] { return oskel::AnkerGetResultSized(dest, size); });
}

COMMON_EXPORT int32_t DINCalcWorkingFrame(const char* outlineJson) {
    return GuardCode(0, [&] { return oskel::DINCalcWorkingFrame(common::ArgText(outlineJson)); });
}

COMMON_EXPORT int32_t DINCalcSecurityFrame(const char* outlineJson) {
    return GuardCode(0, [&] { return oskel::DINCalcSecurityFrame(common::ArgText(outlineJson)); });
}

COMMON_EXPORT int32_t DINGetResult(char* dest, int32_t size) {
    return GuardCode(0, [&] { return oskel::DINGetResult(dest, size); });
}

// --- forms ----------------------------------------------------------------------

COMMON_EXPORT int32_t ModelessDialogShow(const char* captionToken) {
    return GuardForm(
        "ModelessDialogShow", -1,
        [&] { return oskel::ModelessDialogShow(common::ArgText(captionToken)); }, Windows::Shown);
}

COMMON_EXPORT int32_t ModelessDialogHide() {
    const AfterWindows after(Windows::Ended);
    return GuardCode(-1, [] {
        common::RequireFormsThread("ModelessDialogHide");
        return oskel::ModelessDialogHide();
    });
}

COMMON_EXPORT int32_t PrintFormShow(const char* captionToken) {
    return GuardForm(
        "PrintFormShow", -1, [&] { return oskel::PrintFormShow(common::ArgText(captionToken)); },
        Windows::Shown);
}

COMMON_EXPORT int32_t PrintFormHide() {
    const AfterWindows after(Windows::Ended);
    return GuardCode(-1, [] {
        common::RequireFormsThread("PrintFormHide");
        return oskel::PrintFormHide();
    });
}

COMMON_EXPORT int32_t DPLOpen(int32_t count) {
    return GuardCode(-1, [&] { return oskel::DPLOpen(count); });
}

COMMON_EXPORT int32_t DPLAddLine(int32_t i, int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t x1,
                                 int32_t y1) {
    return GuardCode(-1, [&] { return oskel::DPLAddLine(i, lineTypeNo, x0, y0, x1, y1); });
}

COMMON_EXPORT int32_t DPLAddCircle(int32_t i, int32_t lineTypeNo, int32_t x, int32_t y, int32_t r) {
    return GuardCode(-1, [&] { return oskel::DPLAddCircle(i, lineTypeNo, x, y, r); });
}

COMMON_EXPORT int32_t DPLShow(int32_t i) {
    const AfterWindows after(Windows::Changed);
    return GuardCode(-1, [&] {
        common::RequireFormsThread("DPLShow");
        return oskel::DPLShow(i);
    });
}

// --- measurement, material calculation, GAEB ---------------------------------

COMMON_EXPORT int32_t AufmassLoadFormText(const char* yaml) {
    const AfterWindows after;
    return common::GuardExport("AufmassLoadFormText", [&] {
        return oskel::AufmassLoadFormText(common::ArgText(yaml));
    });
}

COMMON_EXPORT int32_t AufmassLoadFormFile(const char* file) {
    const AfterWindows after;
    return common::GuardExport("AufmassLoadFormFile", [&] {
        return oskel::AufmassLoadFormFile(common::ArgText(file));
    });
}

COMMON_EXPORT int32_t CalcMaterialList(const char* staticDb, const char* pollingXml,
                                       const char* pollingFrs, const char* fieldsJson) {
    return common::GuardExport("CalcMaterialList", [&] {
        return oskel::CalcMaterialList(common::ArgText(staticDb), common::ArgText(pollingXml),
                                       common::ArgText(pollingFrs), common::ArgText(fieldsJson));
    });
}

COMMON_EXPORT int32_t CalcMaterialListCSV(const char* staticDb, const char* pollingXml,
                                          const char* pollingFrs, const char* fieldsJson,
                                          const char* csvFile) {
    return common::GuardExport("CalcMaterialListCSV", [&] {
        return oskel::CalcMaterialListCSV(common::ArgText(staticDb), common::ArgText(pollingXml),
                                          common::ArgText(pollingFrs), common::ArgText(fieldsJson),
                                          common::ArgText(csvFile));
    });
}

COMMON_EXPORT int32_t OpenMaterialCalculation(const char* dynamicDb, const char* staticDb,
                                              const char* projectId, const char* taskId,
                                              const char* scaffoldId) {
    const AfterWindows after;
    return common::GuardExport([&] {
        return oskel::OpenMaterialCalculation(common::ArgText(dynamicDb), common::ArgText(staticDb),
                                              common::ArgText(projectId), common::ArgText(taskId),
                                              common::ArgText(scaffoldId));
    });
}

COMMON_EXPORT int32_t ConvertXML2GAEB(const char* toolFolder, const char* scaffCalcFile,
                                      const char* outputFile) {
    return common::GuardExport("ConvertXML2GAEB", [&] {
        return oskel::ConvertXML2GAEB(common::ArgText(toolFolder), common::ArgText(scaffCalcFile),
                                      common::ArgText(outputFile));
    });
}

// --- YAML dialogs ---------------------------------------------------------------

COMMON_EXPORT int32_t YamlDialogShow(const char* captionToken, const char* infoToken,
                                     const char* yaml, int32_t debugFlag) {
    return GuardForm("YamlDialogShow", -1, [&] {
        return oskel::YamlDialogShow(common::ArgText(captionToken), common::ArgText(infoToken),
                                     common::ArgText(yaml), debugFlag);
    });
}

// The fourth argument is ignored.
COMMON_EXPORT int32_t SystemDialogShow(const char* captionToken, const char* infoToken,
                                       const char* yaml, int32_t /*ignored*/) {
    return GuardForm("SystemDialogShow", -1, [&] {
        return oskel::SystemDialogShow(common::ArgText(captionToken), common::ArgText(infoToken),
                                       common::ArgText(yaml));
    });
}

COMMON_EXPORT int32_t YamlDialogGetDataLen() {
    return GuardCode(0, [] { return oskel::YamlDialogGetDataLen(); });
}

COMMON_EXPORT int32_t YamlDialogGetData(char* dest, int32_t size) {
    return GuardCode(0, [&] { return oskel::YamlDialogGetData(dest, size); });
}

}  // extern "C"
