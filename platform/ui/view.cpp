/*
 * Ties a window to its document and runs its print jobs. The three print commands differ only in
 * the flags they set on a fresh PrintInfo; PrintSteps::Run then prepares the job, draws the pages
 * into a PrintDC and hands them to the backend. Throughout a job info.error carries the failure:
 * once it is not empty, page drawing stops and the text is reported instead.
 */
#include "platform/ui/view.h"

#include "platform/ui/application.h"
#include "platform/ui/backend.h"
#include "platform/ui/document.h"
#include "platform/ui/frame.h"
#include "platform/ui/message_box.h"

namespace platform {

View::~View() {
    // A document_ still set here means the document may hold a pointer to this view, which would
    // dangle after the destructor.
    if (document_) document_->ForgetView(*this);
}

Frame* View::GetParentFrame() const {
    // Starts at the parent and takes the nearest Frame, so windows in between do not matter; a
    // view without a parent gets null.
    for (Window* w = GetParent(); w; w = w->GetParent()) {
        if (auto* frame = dynamic_cast<Frame*>(w)) return frame;
    }
    return nullptr;
}

void View::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void View::OnUpdate(View* /*sender*/, long /*hint*/, void* /*hintObject*/) {
    Invalidate(true);
}

bool View::OnCmdMsg(CmdMsg& msg) {
    if (HandleOwn(msg)) return true;
    return document_ && document_->OnCmdMsg(msg);
}

namespace {

void ReportPrintFailure(const View& view, const std::string& reason) {
    std::string text = GetDocumentTexts().failedToPrint;
    const Document* doc = view.GetDocument();
    const std::string title = doc != nullptr ? doc->GetTitle() : std::string();
    // Each key is replaced once, where it first occurs, and a text without it stays as it is. "%1:
    // %2" with the title "Plan" and the reason "no page was drawn" becomes "Plan: no page was
    // drawn".
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"%1", title}, {"%2", reason}})
        if (const auto at = text.find(key); at != std::string::npos) text.replace(at, 2, value);
    const auto* app = Application::Current();
    MessageBoxService::Show(text, app ? app->GetAppName() : std::string(), MB_OK | MB_ICONWARNING);
}

}  // namespace

bool View::DoPreparePrinting(PrintInfo& info) {
    auto* app = Application::Current();
    if (app == nullptr) return false;
    // Asking for a printer waits for a user; printing direct does not.
    if (!info.direct && !info.preview && SkipModalWhileUnattended("print dialog")) return false;
    return app->Backend().RunPrintDialog(info);
}

// The print steps of a view, then the finished job to the printer or the
// preview; the reason of a failure is shown, and nothing is printed then.
struct View::PrintSteps {
    static void Run(View& view, PrintInfo& info) {
        auto* app = Application::Current();
        // A false from OnPreparePrinting ends the job without a message, unlike the failures
        // further down.
        if (app == nullptr || !view.OnPreparePrinting(info)) return;
        // Tested after preparing, which fills in the page, and before the device is built from it.
        if (!info.page.IsValid()) {
            ReportPrintFailure(view, "the printer has no page");
            return;
        }
        PrintDC dc(info.page);
        view.OnBeginPrinting(dc, info);
        // The range is read after OnBeginPrinting, so a view can still set it there. With minPage
        // 2 and maxPage 4, pages 2, 3 and 4 are drawn; a minPage above maxPage draws none and ends
        // as an error below.
        for (int page = info.minPage; page <= info.maxPage && info.error.empty(); ++page) {
            info.currentPage = page;
            dc.StartPage();
            view.OnPrint(dc, info);
        }
        // Called even when a page failed, so a view can release here what OnBeginPrinting set up.
        view.OnEndPrinting(dc, info);
        if (info.error.empty() && dc.Pages().empty()) info.error = "no page was drawn";
        if (!info.error.empty()) {
            ReportPrintFailure(view, info.error);
            return;
        }
        PrintJob job;
        const Document* doc = view.GetDocument();
        job.title = doc != nullptr ? doc->GetTitle() : std::string();
        job.info = info;
        job.pages = dc.TakePages();
        if (job.info.preview) {
            app->Backend().RunPrintPreview(job);
            return;
        }
        std::string error;
        if (!app->Backend().PrintPages(job, &error)) ReportPrintFailure(view, error);
    }
};

void View::OnFilePrint() {
    PrintInfo info;
    PrintSteps::Run(*this, info);
}

void View::OnFilePrintDirect() {
    PrintInfo info;
    info.direct = true;
    PrintSteps::Run(*this, info);
}

void View::OnFilePrintPreview() {
    PrintInfo info;
    info.preview = true;
    PrintSteps::Run(*this, info);
}

void View::OnDestroy() {
    // The frame lets go of the view first; leaving the document comes last because that may close
    // the document.
    if (Frame* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, false);
    if (document_) document_->RemoveView(*this);
}

}  // namespace platform
