// The program's main endpoint: what its main window is to the libraries in
// the design host that find, command, hide and end the program
// (platform/ipc, docs/ipc.md).  Titled like the main frame ("TEKRIN",
// "TEKRIN - <document>"), class "Afx:CMainFrame", its hidden flag following
// the frame's visibility.  It takes:
//
//   WM_COMMAND     wParam command id, lParam value: the command is routed
//                  later, on the UI thread, from the main frame, with the
//                  value as its data (the dispatch thread never touches the
//                  model); answers 1 when queued, 0 when refused.
//   WM_SHOWWINDOW  wParam 0 hides, 1 shows the main frame; a no-op in the
//                  hidden program (answers 1).
//   WM_CLOSE       ends the program: the hidden one quits, the one with
//                  windows runs its exit command (asking to save).
//
// Names it does not know are answered 0.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/frame/velm_app.h"
#include "platform/ipc/endpoint.h"
#include "platform/ui/command.h"
#include "platform/ui/message_box.h"

namespace tekrin_shell {

inline constexpr const char* kMainEndpointClass = "Afx:CMainFrame";

class MainEndpoint {
public:
    // UI thread, after the main frame exists.  Throws platform::IpcError
    // when the runtime folder cannot be used.
    explicit MainEndpoint(CVELMApp& app);
    // Closes the endpoint (nobody can send any more) and waits for its
    // dispatch thread.
    ~MainEndpoint();
    MainEndpoint(const MainEndpoint&) = delete;
    MainEndpoint& operator=(const MainEndpoint&) = delete;

    platform::EndpointHandle Handle() const;
    platform::EndpointInfo Info() const;
    // UI thread: carries the frame's title and visibility to the endpoint.
    void Sync();

    // The main endpoint of this process (UI thread), null when none is open.
    static MainEndpoint* Current();

private:
    int64_t OnMessage(const platform::IpcMessage& message);

    CVELMApp& app_;
    const bool hiddenRun_;
    platform::WindowHandle frame_ = 0;
    std::string title_;
    bool hidden_ = true;
    std::unique_ptr<platform::Endpoint> endpoint_;
};

// Makes the program open its main endpoint at the end of its start-up and
// close it when it ends (StartOptions::started / ending).  A main endpoint
// that cannot be opened is logged; the program runs on without it.
void AttachMainEndpoint(StartOptions& options);

}  // namespace tekrin_shell
