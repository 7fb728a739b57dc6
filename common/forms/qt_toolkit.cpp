/*
 * Fills the forms' table of function pointers with the functions of the Qt backend, so code that
 * holds only a FormsToolkit pointer reaches Qt without naming it.
 */
#include "common/forms/qt_toolkit.h"

#include "platform/ui/qt/qt_library_host.h"

namespace common {

// The table is a function-local static built on the first call, so the pointer stays valid for as
// long as SetFormsToolkit needs it.
const FormsToolkit* QtFormsToolkit() {
    static const FormsToolkit toolkit = [] {
        FormsToolkit t;
        t.install = &platform::qt::InstallLibraryBackend;
        t.running = &platform::qt::QtApplicationRunning;
        t.onOtherThread = &platform::qt::QtApplicationOnOtherThread;
        t.endWithThread = &platform::qt::EndWithQtThread;
        t.shutdown = &platform::qt::ShutdownLibraryBackend;
        t.processEvents = &platform::qt::ProcessLibraryEvents;
        t.adoptHostWindow = &platform::qt::AdoptHostWindow;
        t.hostWindowRect = &platform::qt::HostWindowRect;
        t.hostViewWindow = &platform::qt::HostViewWindow;
        t.activateHostWindow = &platform::qt::ActivateHostWindow;
        t.setClipboardPng = &platform::qt::SetClipboardPng;
        t.setClipboardTyped = &platform::qt::SetClipboardTyped;
        t.paintWindowNow = &platform::qt::PaintWindowNow;
        return t;
    }();
    return &toolkit;
}

}  // namespace common
