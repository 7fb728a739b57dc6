// The about box: a dialog on template 100 with no handlers of its own.
#pragma once

#include "app/frame/frame_resources.h"
#include "platform/ui/dialog.h"

class CAboutDlg : public platform::Dialog {
public:
    explicit CAboutDlg(platform::Window* parent = nullptr) : Dialog(kAboutDialog, parent) {}
};
