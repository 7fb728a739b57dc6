// What the document asks of the parts of the program that sit above it: the
// application's paths, the rigging kernel and its presettings dialogs, the
// exchange with the design host, the catalogues and the drawing code.  The
// document layer cannot call those layers directly (they depend on it), so
// each service is a hook that its owner installs at start-up.  An empty hook
// means the service is not there (tests, the hidden program, a layer not yet
// linked); the document then goes on without it, as described per hook.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/model/rigging_records.h"

class CVELMDoc;
class c_Wall;
class TConstruction;
class TScaffold;

struct DocumentServices {
    // ------------------------------------------------------------- paths
    // Folder of the program and its files (application start-up).
    std::filesystem::path programFolder;
    std::filesystem::path languageIniPath;
    std::filesystem::path liftsIniPath;
    std::filesystem::path standardPresettingsPath;

    // ------------------------------------- rigging kernel and its dialogs
    // Forget the stripe the presettings dialogs show (remembered := -1).
    std::function<void()> resetPresettingsStripe;
    // Whether any of the three presettings dialogs is open.
    std::function<bool()> presettingsDialogOpen;
    // The presettings callback (mode 0: show that stripe of g_CurrentDoc).
    std::function<void(int mode, int stripe, int& manufacturer, int& system)> presettingsCallback;
    // Refresh the field-length, extension and scaffold dialogs before a
    // document closes; the dialogs forget a stripe of that document.
    std::function<void(CVELMDoc& closing)> refreshPresettingsDialogs;
    // The database language of the kernel (a country code such as "DE").
    std::function<void(const std::string& country)> setDbLanguage;
    // One release rectangle of the wall being sent to the kernel.
    std::function<void(const TWallRectRec& rect)> putWallRect;
    // The measuring pass over all stripes of a document.
    std::function<void(CVELMDoc& doc)> rigAllStripes;

    // -------------------------------------------- exchange with the host
    // The host's export beside a saved project; its failures are its own.
    std::function<void(CVELMDoc& doc, const std::string& fileName)> exportForHost;
    // Imports the XML project at path into the document; false when it
    // could not be read or parsed (the importer has told the user why), and
    // the open then fails.  Not installed: an XML project cannot be opened.
    std::function<bool(CVELMDoc& doc, const std::string& path)> importXml;

    // ------------------------------- catalogues and scaffold-derived lists
    // Collects the constructions of the scaffolds, loads the article
    // positions of those without a display list from the catalogue and
    // compiles the lists of those that have positions (only while a context
    // is current); true unless the catalogue tables could not be opened.
    std::function<bool(CVELMDoc& doc)> loadConstructions;
    std::function<void(CVELMDoc& doc, int stripe)> optimiseModularPosts;
    // The scaffold list of a stripe: kind 'D' display list (the callers make
    // a context current), kind 'M' material lists and costing amounts of the
    // sections (model work, no context needed).
    std::function<void(CVELMDoc& doc, char kind, int stripe)> buildScaffoldList;
    // Names, weights, times and prices of the articles not read yet.
    std::function<void(CVELMDoc& doc)> loadArticles;

    // ------------------------------------------------------------ drawing
    // Makes the rendering context of the document's first OpenGL view
    // current; false when there is none.  Only display-list work needs it.
    std::function<bool(CVELMDoc& doc)> makeContextCurrent;
    std::function<void(CVELMDoc& doc)> releaseContext;
    // Compiles a wall's display lists (a context is current).
    std::function<void(c_Wall& wall)> buildWallDisplayLists;
    // Compiles the drawing of one construction into a new display list and
    // returns its name; 0 when no list could be made or no context is
    // current.  CVELMDoc::CompileConstructionLists decides which
    // constructions need one.
    std::function<uint32_t(CVELMDoc& doc, const TConstruction& construction)>
        compileConstructionList;
    // Compiles the drawing of a stripe's scaffold (its components) into a
    // new display list and returns its name; 0 when none could be made.
    std::function<uint32_t(CVELMDoc& doc, const TScaffold& scaffold)> compileScaffoldList;
    // Frees a display list that a compile hook made (in the current
    // context, else in one made current for the call).
    std::function<void(uint32_t list)> deleteDisplayList;
    // Loads the photographs of walls that have none loaded yet.
    std::function<void(CVELMDoc& doc)> loadWallPhotos;
    // Tells the OpenGL views the photo switch.
    std::function<void(CVELMDoc& doc, bool show)> showWallPhotosInViews;

    // -------------------------------------------------------------- views
    // The document's facade-editor toggle (activate, retarget, close or
    // open one for the wall); true when an editor that showed the wall was
    // activated or closed.  Not installed: facade editors stay as they are.
    std::function<bool(CVELMDoc& doc, int wall, bool activate, bool closeOnly)> openFacadeEditor;
    // The wall shown by the last facade editor of the document; -1 for none.
    std::function<int(const CVELMDoc& doc)> lastFacadeEditorWall;
    // The busy cursor: on shows it until the matching off, or, when no off
    // follows, until the program's loop runs again.
    std::function<void(bool on)> waitCursor;
};

// The services of the running program; empty hooks until start-up fills them.
extern DocumentServices g_DocumentServices;
