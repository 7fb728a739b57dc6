// The document base: the model of one open file, shown by any number of
// views.  A program's document derives from it, holds its data, and
// overrides Serialize (file format), DeleteContents (emptying) and the
// lifecycle hooks it needs.
//
// Views learn of changes only through UpdateAllViews(sender, hint, object):
// every view of the document but the sender gets OnUpdate with the hint.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/archive.h"
#include "platform/ui/command.h"

namespace platform {

class DocTemplate;
class Frame;
class View;

// Texts of the framework's own boxes and file dialogs.  The program may
// replace them (for example with its translations) before the first
// document opens; "%1" stands for the document title.
struct DocumentTexts {
    std::string failedToOpen = "Failed to open document.";
    std::string failedToSave = "Failed to save document.";
    std::string askToSave = "Save changes to %1?";
    std::string untitled = "Untitled";
    std::string openTitle = "Open";       // title of the file dialog of "open"
    std::string saveAsTitle = "Save As";  // title of the file dialog of a save under a name
    std::string allFiles = "All Files (*.*)";  // the file dialogs' last filter
    // A print job that failed; "%2" is the reason.
    std::string failedToPrint = "Failed to print %1.\n%2";
};
DocumentTexts& GetDocumentTexts();

class Document : public CommandTarget {
public:
    Document();
    ~Document() override;

    // --- views -----------------------------------------------------------
    // In the order they were added.  A view belongs to at most one document.
    void AddView(View& view);
    void RemoveView(View& view);
    const std::vector<View*>& GetViews() const { return views_; }
    // Every view but `sender` gets OnUpdate(sender, hint, hintObject).  Views
    // that are removed while the others update are skipped; views added
    // meanwhile wait for the next update.
    void UpdateAllViews(View* sender, long hint = 0, void* hintObject = nullptr);

    // --- title, path, modified flag ------------------------------------
    const std::string& GetTitle() const { return title_; }
    virtual void SetTitle(std::string_view title);
    // '/' separators; empty for a new, never saved document.
    const std::string& GetPathName() const { return pathName_; }
    // Sets the path and makes its file name the title; with addToMru the
    // path goes to the application's recent-file list.
    virtual void SetPathName(std::string_view path, bool addToMru = true);
    void ClearPathName() { pathName_.clear(); }

    virtual bool IsModified() { return modified_; }
    virtual void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    // --- lifecycle (called by the framework) ----------------------------
    // Empties the document (DeleteContents) and clears the modified flag.
    virtual bool OnNewDocument();
    // Reads the file: DeleteContents, modified := true, Serialize from a
    // loading archive (skipped for an empty file), modified := false.  A file
    // that cannot be read, or a Serialize that throws, shows the
    // failed-to-open box, empties the document again and returns false.
    virtual bool OnOpenDocument(const std::string& path);
    // Serialises into memory and writes the file atomically, then clears
    // the modified flag.  A failure shows the failed-to-save box, leaves any
    // existing file as it was and returns false.
    virtual bool OnSaveDocument(const std::string& path);
    // Closes every frame that shows the document, empties it and hands it
    // back to its template, which frees it once the current event is done.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    virtual void Serialize(Archive& /*archive*/) {}

    // Called before `frame` closes: when it is the document's last frame,
    // the user is asked to save a modified document.
    virtual bool CanCloseFrame(Frame& frame);
    // Asks "Save changes?" for a modified document: Yes saves (false when
    // saving failed or was cancelled), No goes on, Cancel stops.
    virtual bool SaveModified();

    // Save under `path`, or ask for a name (file dialog) when `path` is null.
    // With replace the document takes the new path and title.
    virtual bool DoSave(const std::string* path, bool replace = true);
    // The Save command: asks for a name when the document has no path yet.
    bool DoFileSave();

    DocTemplate* GetDocTemplate() const { return template_; }
    // Whether the document closes itself when its last view goes.
    bool AutoDelete() const { return autoDelete_; }
    void SetAutoDelete(bool on) { autoDelete_ = on; }
    bool IsClosing() const { return closing_; }

protected:
    // Called after a view was added or removed; closes an auto-delete
    // document whose last view went.
    virtual void OnChangedViewList();

private:
    friend class DocTemplate;
    friend class View;
    // Drops a view that is being destroyed without closing the document.
    void ForgetView(View& view);
    void ReportFailure(const std::string& text) const;
    void UpdateFrameTitles();

    std::vector<View*> views_;
    std::string title_;
    std::string pathName_;
    DocTemplate* template_ = nullptr;
    bool modified_ = false;
    bool autoDelete_ = true;
    bool closing_ = false;
};

}  // namespace platform
