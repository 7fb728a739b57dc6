// The design host's main window: the host's QApplication (on the Qt
// backend of the host's copy of the framework), a main frame with a title,
// and the endpoint of that main window (class "Afx:...") by which a library
// finds it and owns its forms to it.  Made before the library is loaded:
// the library looks for its host's window when it is loaded.  Used by the
// testhost program (--window) and by the tests of the libraries' forms.
#pragma once

#include <memory>
#include <string>

namespace platform {
class Application;
class Endpoint;
class MainFrame;
}  // namespace platform

namespace testhost {

class HostWindow {
public:
    // Makes the QApplication when there is none; null without a display.
    static std::unique_ptr<HostWindow> Open(const std::string& title);
    explicit HostWindow(const std::string& title);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    const std::string& Title() const { return title_; }
    platform::MainFrame& Frame() const { return *frame_; }

private:
    std::string title_;
    std::unique_ptr<platform::Application> app_;
    platform::MainFrame* frame_ = nullptr;
    std::unique_ptr<platform::Endpoint> endpoint_;
};

}  // namespace testhost
