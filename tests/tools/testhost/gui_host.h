// A design host with a window for the tests of the libraries' forms: its
// QApplication (on the Qt backend of the test's copy of the framework), a
// main frame with a title, and the endpoint of that main window (class
// "Afx:...") by which a library finds it.  Make it before loading the
// library: the library looks for its host's window when it is loaded.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/geometry.h"

namespace platform {
class Application;
class Endpoint;
class MainFrame;
}  // namespace platform

namespace testhost {

class GuiHost {
public:
    explicit GuiHost(const std::string& title);
    ~GuiHost();
    GuiHost(const GuiHost&) = delete;
    GuiHost& operator=(const GuiHost&) = delete;

    const std::string& Title() const { return title_; }
    platform::MainFrame& Frame() const { return *frame_; }

private:
    std::string title_;
    std::unique_ptr<platform::Application> app_;
    platform::MainFrame* frame_ = nullptr;
    std::unique_ptr<platform::Endpoint> endpoint_;
};

// Whether `inner` stands in the middle of `outer` (a title bar and a
// frame's rounding either way).
bool CentredOn(const platform::Rect& inner, const platform::Rect& outer);

}  // namespace testhost
