// Finding the host's main window and its icon.  The window layer that will
// answer these questions (endpoints of the processes' windows) comes later;
// until a provider is installed there are no windows, so the host window is
// "none" (0) and no icon is found.  The selection rules live here and are
// tested against a provider that lists made-up windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace common {

using WindowHandle = uint64_t;
using IconHandle = uint64_t;

struct HostWindowInfo {
    WindowHandle handle = 0;
    WindowHandle owner = 0;  // 0: no owner
    std::string title;
    int32_t processId = 0;
    std::string className;
};

// The questions GetWindowIcon asks, in the order it asks them.
enum class IconQuery {
    SmallIcon2,      // the window's small icon of the second kind
    SmallIcon,       // the window's small icon
    BigIcon,         // the window's big icon
    ClassSmallIcon,  // the small icon of the window's class
    ClassIcon,       // the icon of the window's class
    DragIcon,        // the answer to the query-drag-icon message
};

class HostWindowProvider {
public:
    virtual ~HostWindowProvider() = default;
    // All top-level windows in the system's order.
    virtual std::vector<HostWindowInfo> TopLevelWindows() = 0;
    // 0 when the window has no such icon or does not answer within
    // timeoutMs (the window questions give up on a hung window).
    virtual IconHandle QueryIcon(WindowHandle window, IconQuery query, int timeoutMs) = 0;
};

// Installs the window layer's provider; null restores "no windows".
void SetHostWindowProvider(std::shared_ptr<HostWindowProvider> provider);

// Class names of the host's proxy windows, never taken as its main window.
// Empty unless configured.
void SetExcludedHostWindowClasses(std::vector<std::string> classNames);

// The first top-level window without owner, with a title, of the process,
// whose class name (up to 255 characters) is not excluded and begins with
// "Afx:"; 0 when none.  Traces the class names it looks at and the handle
// it finds.
WindowHandle WindowFromProcessID(int32_t processId);

// The first non-zero answer of the IconQuery questions, in their order; the
// window questions wait up to 1000 ms each.  0 when none answers.
IconHandle GetWindowIcon(WindowHandle window);

}  // namespace common
