/*
 * Builds documents and their frames from three factories and owns each document until it closes.
 * OpenDocumentFile is the main path: it creates the document, gives it a frame, fills it from a
 * file or as new, then runs the initial update; a failure on the way undoes the earlier steps.
 * Documents hold a back pointer to their template and leave through RemoveDocument, which defers
 * the deletion. Frames normally go to the main frame and stay in frames_ only when there is none.
 */
#include "platform/ui/doc_template.h"

#include <algorithm>
#include <utility>

#include "platform/ui/application.h"
#include "platform/ui/document.h"
#include "platform/ui/frame.h"
#include "platform/ui/view.h"

namespace platform {

DocTemplate::DocTemplate(int resourceId, std::string docString, DocumentFactory makeDocument,
                         FrameFactory makeFrame, ViewFactory makeView)
    : resourceId_(resourceId),
      docString_(std::move(docString)),
      makeDocument_(std::move(makeDocument)),
      makeFrame_(std::move(makeFrame)),
      makeView_(std::move(makeView)) {}

// Clearing template_ first keeps a document that loses its last view during teardown from closing
// itself and calling back into this template.
DocTemplate::~DocTemplate() {
    for (auto& doc : documents_) doc->template_ = nullptr;
}

// Skips `index` line breaks, then takes the text up to the next one or the end. With "A\nB\nC" and
// index 1, start is 2 and end is 3, giving "B". A missing part yields an empty string.
std::string DocTemplate::GetDocString(DocStringIndex index) const {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const auto nl = docString_.find('\n', start);
        if (nl == std::string::npos) return {};
        start = nl + 1;
    }
    const auto end = docString_.find('\n', start);
    return docString_.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

Document* DocTemplate::CreateNewDocument() {
    if (!makeDocument_) return nullptr;
    std::unique_ptr<Document> doc = makeDocument_();
    if (!doc) return nullptr;
    doc->template_ = this;
    documents_.push_back(std::move(doc));
    return documents_.back().get();
}

void DocTemplate::RemoveDocument(Document& document) {
    const auto it = std::find_if(documents_.begin(), documents_.end(),
                                 [&](const auto& d) { return d.get() == &document; });
    if (it == documents_.end()) return;
    // Moved out before the erase, because the caller may be a method of this very document
    // (OnCloseDocument) that is still running.
    std::unique_ptr<Document> doc = std::move(*it);
    documents_.erase(it);
    doc->template_ = nullptr;
    DeleteLater(std::move(doc));
}

void DocTemplate::SetDefaultTitle(Document& document) {
    std::string name = GetDocString(docName);
    if (name.empty()) name = GetDocumentTexts().untitled;
    document.SetTitle(name + std::to_string(++untitledCount_));
}

Frame* DocTemplate::CreateNewFrame(Document& document, Frame* other) {
    if (!makeFrame_) return nullptr;
    std::unique_ptr<Frame> frame = makeFrame_();
    if (!frame) return nullptr;
    CreateContext context;
    context.document = &document;
    context.docTemplate = this;
    context.makeView = makeView_;
    context.lastFrame = other;

    auto* app = Application::Current();
    auto* main = app ? dynamic_cast<MainFrame*>(app->GetMainWnd()) : nullptr;
    Frame* raw = frame.get();
    if (main) {
        main->AddChild(std::move(frame));
    } else {
        // No main frame (a library or a test without one): the template
        // keeps the frame until it is destroyed.
        raw->release_ = [this](Frame& gone) {
            const auto it = std::find_if(frames_.begin(), frames_.end(),
                                         [&](const auto& f) { return f.get() == &gone; });
            if (it == frames_.end()) return;
            std::unique_ptr<Frame> owned = std::move(*it);
            frames_.erase(it);
            DeleteLater(std::move(owned));
        };
        frames_.push_back(std::move(frame));
    }
    // The frame already has its owner here, so a failed load gives it up through release_ and raw
    // must not be used afterwards.
    if (!raw->LoadFrame(resourceId_, frameStyle, main, &context)) {
        if (raw->release_) raw->release_(*raw);
        return nullptr;
    }
    return raw;
}

void DocTemplate::InitialUpdateFrame(Frame& frame, Document* document, bool makeVisible) {
    frame.InitialUpdateFrame(document, makeVisible);
}

Document* DocTemplate::OpenDocumentFile(const std::string* path, bool makeVisible) {
    Document* doc = CreateNewDocument();
    if (!doc) return nullptr;
    // While the frame is built the document must not close itself.
    const bool autoDelete = doc->AutoDelete();
    doc->SetAutoDelete(false);
    Frame* frame = CreateNewFrame(*doc, nullptr);
    doc->SetAutoDelete(autoDelete);
    auto discard = [&] {
        // Destroying the frame can take the last view away, which would make the document close
        // itself; the removal is left to the call below.
        doc->SetAutoDelete(false);
        if (frame) frame->DestroyWindow();
        RemoveDocument(*doc);
        return nullptr;
    };
    if (!frame) return discard();
    if (!path) {
        SetDefaultTitle(*doc);
        if (!doc->OnNewDocument()) {
            // Gives the number back: if the third title fails here, the next new document is
            // number 3 again.
            --untitledCount_;
            return discard();
        }
    } else {
        if (!doc->OnOpenDocument(*path)) return discard();
        doc->SetPathName(*path);
    }
    InitialUpdateFrame(*frame, doc, makeVisible);
    return doc;
}

std::vector<Document*> DocTemplate::GetDocuments() const {
    std::vector<Document*> docs;
    for (const auto& d : documents_) docs.push_back(d.get());
    return docs;
}

// Untitled documents are skipped, so an empty path finds nothing.
Document* DocTemplate::FindDocument(std::string_view path) const {
    for (const auto& d : documents_) {
        if (!d->GetPathName().empty() && d->GetPathName() == path) return d.get();
    }
    return nullptr;
}

// Stops at the first document whose prompt is cancelled or whose save fails; those saved before it
// stay saved.
bool DocTemplate::SaveAllModified() {
    for (Document* doc : GetDocuments()) {
        if (!doc->SaveModified()) return false;
    }
    return true;
}

void DocTemplate::CloseAllDocuments(bool /*endSession*/) {
    // Closing can remove a document from documents_, so the loop runs over a copy of the list.
    // Nothing is asked here; SaveAllModified does that.
    for (Document* doc : GetDocuments()) doc->OnCloseDocument();
}

}  // namespace platform
