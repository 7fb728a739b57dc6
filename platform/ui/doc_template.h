// A document template ties a document class to the frame and view classes
// that show it, and holds the documents it created.  Several templates may
// share one document class (one project shown as plan, facade and 3-D
// view); a document belongs to the template that created it, and any
// template can open a further frame on it (CreateNewFrame).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Document;
class Frame;
class View;

class DocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<std::unique_ptr<Frame>()>;
    using ViewFactory = std::function<std::unique_ptr<View>()>;

    // Parts of the document string, which separates them by '\n':
    // window title, document name, name in the "new" list, filter name,
    // filter extension (".tkp"), file type id, file type name.
    enum DocStringIndex {
        windowTitle = 0,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };

    DocTemplate(int resourceId, std::string docString, DocumentFactory makeDocument,
                FrameFactory makeFrame, ViewFactory makeView);
    virtual ~DocTemplate();
    DocTemplate(const DocTemplate&) = delete;
    DocTemplate& operator=(const DocTemplate&) = delete;

    int GetResourceId() const { return resourceId_; }
    std::string GetDocString(DocStringIndex index) const;

    // A new, empty document (path null) or the file at `path`, each in a new
    // frame.  Null when the document could not be made or read, or the
    // frame could not be created; nothing is left behind then.
    Document* OpenDocumentFile(const std::string* path, bool makeVisible = true);
    Document* NewDocument(bool makeVisible = true) {
        return OpenDocumentFile(nullptr, makeVisible);
    }

    // A further frame with this template's view on an existing document
    // (which may belong to another template).  Null when creation failed.
    Frame* CreateNewFrame(Document& document, Frame* other = nullptr);
    // Sends the initial update to the frame's views and shows it.
    void InitialUpdateFrame(Frame& frame, Document* document, bool makeVisible = true);

    std::vector<Document*> GetDocuments() const;
    // The open document with this path (compared as given), or null.
    Document* FindDocument(std::string_view path) const;
    bool SaveAllModified();
    void CloseAllDocuments(bool endSession);

    // Creates only the document object and gives it to this template.
    Document* CreateNewDocument();
    // Called by a document that closes; the object is freed once the
    // current event is done.
    void RemoveDocument(Document& document);
    // "Projekt1", "Projekt2", ... from the document name.
    void SetDefaultTitle(Document& document);

    // The frame style and the parent used for new frames.
    unsigned frameStyle = 0x00CF8000u;

private:
    int resourceId_;
    std::string docString_;
    DocumentFactory makeDocument_;
    FrameFactory makeFrame_;
    ViewFactory makeView_;
    std::vector<std::unique_ptr<Document>> documents_;
    std::vector<std::unique_ptr<Frame>> frames_;  // only while there is no main frame
    int untitledCount_ = 0;
};

}  // namespace platform
