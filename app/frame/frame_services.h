// What the application object, the main frame and the document commands ask
// of parts of the program that are built elsewhere or later: the rigging
// link's kernel callbacks, the exchange watcher, the presettings, material
// list and costing dialogs, the exports and the settings sheets.  Each is a
// hook; an empty hook means the service is not there and the command does
// its model part only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/frame/frame_gl.h"
#include "app/frame/project_view.h"
#include "platform/ui/frame.h"

class CVELMDoc;

// The two kernel calls made at start-up.  They default to the kernel
// library's exports; tests replace them.
struct KernelPort {
    std::function<int32_t(const char* path, int32_t reserved)> setMainPathScaf;
    std::function<void(int32_t kind, void* proc)> setRuestungCallback;
};
KernelPort DefaultKernelPort();

struct FrameServices {
    // Rigging link callbacks for the kernel, in the kernel's callback kinds
    // 1 PutField, 2 PutComp, 3 GetStripe, 4 AskForData, 5 presettings, 6
    // the kernel's message box, 7 the served project's name.  A null
    // callback is not registered (the kernel keeps its own default).
    void* putField = nullptr;
    void* putComp = nullptr;
    void* getStripe = nullptr;
    void* askForData = nullptr;
    void* presettings = nullptr;
    void* kernelMessage = nullptr;
    void* projectName = nullptr;
    // The variable of the rigging link that the kernel keeps and does not use.
    int32_t kernelReserved = 0;
    // Marks the rigging link's text table of the presettings dialogs as not
    // yet built.
    std::function<void()> resetPresettingsTexts;
    // A rigging run of the document (0: all stripes, or the removal of an
    // existing scaffold; n > 0: stripe n); false when it was refused.  Not
    // installed: the rigging command only logs that no kernel is linked.
    std::function<bool(CVELMDoc& doc, int32_t selection)> runRigging;

    // Starts watching `file` in the exchange folder of the design host.
    // Not installed: no watching (logged).
    std::function<bool(const std::filesystem::path& file)> startExchangeWatcher;
    // Stops that watching (waits for the watcher's thread); called at exit.
    std::function<void()> stopExchangeWatcher;
    // The polling import, command 32873, with the polled file name the
    // command carries (empty when it carries none: the polling file names
    // the project).
    std::function<void(const std::string& polledName)> pollingImport;

    // Presettings dialogs of a stripe (0 = the project): kind 'S' scaffold
    // system and distances, 'M' field lengths, 'E' extensions.
    std::function<void(CVELMDoc& doc, int stripe, char kind)> showPresettingsDialog;
    // The material list dialog (the command rebuilt the scaffold lists).
    std::function<void(CVELMDoc& doc)> showMaterialList;
    // The whole costing command: measuring pass, lists, details, dialog.
    std::function<void(CVELMDoc& doc)> showCosting;
    std::function<void(CVELMDoc& doc)> importPresettings;
    std::function<void(CVELMDoc& doc)> exportPresettings;
    std::function<void(CVELMDoc& doc)> exportViewerFile;
    // The editor-settings and 3-D settings sheets; true for OK.
    std::function<bool()> editorSettingsSheet;
    std::function<bool()> sceneSettingsSheet;

    // The main frame's GL (root context, font, textures, ground list); not
    // installed: the frame has no GL.
    std::function<std::unique_ptr<IFrameGl>()> makeFrameGl;
    // The texture loaders; not installed: the textures stay 0.
    TextureLoader loadTexture;
    // Whether a rendering context is current on the calling thread (boxes
    // shown over one hold the 3-D drawing).
    std::function<bool()> renderingContextCurrent;
    // The views of the three templates; not installed: stand-ins that draw
    // nothing.
    std::function<std::unique_ptr<platform::View>(ProjectViewKind kind)> makeView;
    // The frames of the three templates; not installed: stand-in frames that
    // only keep whether their coordinate bar is shown.
    std::function<std::unique_ptr<platform::Frame>(ProjectViewKind kind)> makeFrame;
};

extern FrameServices g_FrameServices;
