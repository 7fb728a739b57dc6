/*
 * Carries a document through loading, saving, the question about unsaved changes and closing, and
 * keeps the list of views attached to it. Open and save both go through Serialize, with the
 * archive deciding the direction. The view list drives the lifetime: when the last view leaves, an
 * auto-deleting document with a template closes itself, and closing_ keeps that from nesting.
 * OnCloseDocument does not ask about changes, so callers run SaveModified first where the user
 * should have a say.
 */
#include "platform/ui/document.h"

#include <algorithm>
#include <utility>

#include "platform/base/files.h"
#include "platform/ui/application.h"
#include "platform/ui/doc_template.h"
#include "platform/ui/frame.h"
#include "platform/ui/message_box.h"
#include "platform/ui/view.h"

namespace platform {
namespace {

// Splits at '/' only, so paths should have normalized separators: "a/plan.txt" gives "plan.txt".
std::string FileNameOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Lists each frame once, even when it holds several views, so that callers do not destroy or
// retitle it twice. Views without a parent frame are left out.
std::vector<Frame*> FramesOf(const std::vector<View*>& views) {
    std::vector<Frame*> frames;
    for (View* view : views) {
        Frame* frame = view->GetParentFrame();
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    return frames;
}

}  // namespace

// Returns the one shared, changeable set of texts; a change shows in every later message.
DocumentTexts& GetDocumentTexts() {
    static DocumentTexts texts;
    return texts;
}

Document::Document() {
    MapCommand(ID_FILE_SAVE, [this] { DoFileSave(); });
    MapCommand(ID_FILE_SAVE_AS, [this] { DoSave(nullptr); });
    MapCommand(ID_FILE_CLOSE, [this] {
        if (SaveModified()) OnCloseDocument();
    });
}

Document::~Document() {
    for (View* view : views_) view->document_ = nullptr;
}

void Document::AddView(View& view) {
    if (view.document_ == this) return;
    // A view has one document at a time. The old one may close itself here if this was its last
    // view.
    if (view.document_) view.document_->RemoveView(view);
    views_.push_back(&view);
    view.document_ = this;
    OnChangedViewList();
}

void Document::RemoveView(View& view) {
    const auto it = std::find(views_.begin(), views_.end(), &view);
    if (it == views_.end()) return;
    views_.erase(it);
    // Cleared before the notification, since that may close the whole document.
    view.document_ = nullptr;
    OnChangedViewList();
}

// Unlike RemoveView, this does not report the change, so losing the last view this way does not
// close the document.
void Document::ForgetView(View& view) {
    views_.erase(std::remove(views_.begin(), views_.end(), &view), views_.end());
    view.document_ = nullptr;
}

void Document::OnChangedViewList() {
    if (views_.empty() && autoDelete_ && !closing_ && template_) OnCloseDocument();
}

void Document::UpdateAllViews(View* sender, long hint, void* hintObject) {
    // Views may open or close other views while they update.
    const std::vector<View*> snapshot = views_;
    for (View* view : snapshot) {
        if (view == sender) continue;
        // A view removed by an earlier OnUpdate may no longer exist, so the pointer is looked up
        // before it is used. Views added meanwhile are not in the snapshot and get no call.
        if (std::find(views_.begin(), views_.end(), view) == views_.end()) continue;
        view->OnUpdate(sender, hint, hintObject);
    }
}

void Document::SetTitle(std::string_view title) {
    title_ = std::string(title);
    UpdateFrameTitles();
}

void Document::UpdateFrameTitles() {
    MainFrame* main = nullptr;
    for (Frame* frame : FramesOf(views_)) {
        frame->OnUpdateFrameTitle(true);
        if (frame->GetMainFrame()) main = frame->GetMainFrame();
    }
    // The main window names the active document too: a new name (a save
    // under another name) reaches its title as well.
    if (main) main->OnUpdateFrameTitle(true);
}

void Document::SetPathName(std::string_view path, bool addToMru) {
    pathName_ = NormalizeSeparators(path);
    SetTitle(FileNameOf(pathName_));
    if (addToMru) {
        if (auto* app = Application::Current()) app->AddToRecentFileList(pathName_);
    }
}

// Leaves the title alone, because OpenDocumentFile has already set the default one.
bool Document::OnNewDocument() {
    DeleteContents();
    pathName_.clear();
    SetModifiedFlag(false);
    return true;
}

void Document::ReportFailure(const std::string& text) const {
    const auto* app = Application::Current();
    MessageBoxService::Show(text, app ? app->GetAppName() : std::string(), MB_OK | MB_ICONWARNING);
}

bool Document::OnOpenDocument(const std::string& path) {
    const std::string normalized = NormalizeSeparators(path);
    std::optional<std::string> bytes;
    try {
        // The file is read completely before the old contents go, so an unreadable file leaves the
        // document as it was.
        bytes = ReadFile(normalized);
    } catch (...) {
        bytes.reset();
    }
    if (!bytes) {
        ReportFailure(GetDocumentTexts().failedToOpen);
        return false;
    }
    DeleteContents();
    SetModifiedFlag(true);
    try {
        // An empty file counts as a valid, empty document and never reaches Serialize.
        if (!bytes->empty()) {
            Archive archive = Archive::ForLoading(std::move(*bytes), normalized);
            Serialize(archive);
        }
    } catch (...) {
        // Whatever was read half way goes again; the user sees one box.
        DeleteContents();
        ReportFailure(GetDocumentTexts().failedToOpen);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool Document::OnSaveDocument(const std::string& path) {
    const std::string normalized = NormalizeSeparators(path);
    try {
        Archive archive = Archive::ForStoring(normalized);
        Serialize(archive);
        // Reached only once Serialize has finished, so an exception there writes nothing. The
        // modified flag stays set on any failure.
        WriteFileAtomic(normalized, archive.Bytes());
    } catch (...) {
        ReportFailure(GetDocumentTexts().failedToSave);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void Document::OnCloseDocument() {
    if (closing_) return;
    // Destroying frames and removing views empties the list, which would otherwise start a second
    // close from OnChangedViewList.
    closing_ = true;
    for (Frame* frame : FramesOf(views_)) frame->DestroyWindow();
    // Views outside frames (forms in bars of other windows) only leave.
    while (!views_.empty()) RemoveView(*views_.back());
    DeleteContents();
    if (autoDelete_ && template_) {
        template_->RemoveDocument(*this);
        return;  // freed once the current event is done; stays "closing" until then
    }
    // A document that is not auto-deleted, or has no template, lives on empty and can be closed
    // again later.
    closing_ = false;
}

// Asks about changes only when no view sits in another frame, that is, when this is the document's
// last frame.
bool Document::CanCloseFrame(Frame& frame) {
    for (View* view : views_) {
        Frame* other = view->GetParentFrame();
        if (other && other != &frame) return true;
    }
    return SaveModified();
}

// True means the caller may go on: nothing was modified, the user declined to save, or the save
// succeeded. Cancel and a failed save both return false.
bool Document::SaveModified() {
    if (!IsModified()) return true;
    std::string name = title_.empty() ? FileNameOf(pathName_) : title_;
    std::string text = GetDocumentTexts().askToSave;
    if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, name);
    const auto* app = Application::Current();
    const MessageBoxAnswer answer = MessageBoxService::Show(
        text, app ? app->GetAppName() : std::string(), MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) return DoFileSave();
    return true;
}

// Without a path the user is prompted, starting from the current path or a name made from the
// title. With `replace` false the document keeps its old path and title.
bool Document::DoSave(const std::string* path, bool replace) {
    std::string newName = path ? NormalizeSeparators(*path) : pathName_;
    if (!path) {
        if (newName.empty()) {
            // Offer the title, without characters a file name cannot hold,
            // with the template's extension.
            for (const char c : title_) {
                if (c != '/' && c != '\\' && c != ':' && c != '*' && c != '?' && c != '"' &&
                    c != '<' && c != '>' && c != '|')
                    newName.push_back(c);
            }
            if (template_) {
                const std::string ext = template_->GetDocString(DocTemplate::filterExt);
                // The title "Plan: A/B" with extension ".tkp" is offered as "Plan AB.tkp"; a name
                // that already contains a dot is left as it is.
                if (!ext.empty() && newName.find('.') == std::string::npos) newName += ext;
            }
        }
        auto* app = Application::Current();
        // Without an application there is nobody to prompt, which counts as a cancel.
        if (!app || !app->DoPromptFileName(newName, GetDocumentTexts().saveAsTitle, false, template_)) return false;
    }
    if (!OnSaveDocument(newName)) return false;
    if (replace) SetPathName(newName);
    return true;
}

bool Document::DoFileSave() {
    if (pathName_.empty()) return DoSave(nullptr);
    const std::string path = pathName_;
    return DoSave(&path);
}

}  // namespace platform
