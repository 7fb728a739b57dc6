// The view base: a window that shows (part of) one document.  Commands reach
// the view first and then its document; update hints arrive in OnUpdate.
#pragma once

#include "platform/ui/print.h"
#include "platform/ui/window.h"

namespace platform {

class Document;
class Frame;

class View : public Window {
public:
    View() = default;
    ~View() override;

    Document* GetDocument() const { return document_; }
    // The frame the view sits in (a bar's form view: the bar's frame).
    Frame* GetParentFrame() const;

    // Once, after the frame and the view exist and before the frame shows.
    // The default runs OnUpdate(nullptr, 0, nullptr).
    virtual void OnInitialUpdate();
    // A change of the document; the default asks for a repaint.
    virtual void OnUpdate(View* sender, long hint, void* hintObject);
    // The frame made this view active or inactive.
    virtual void OnActivateView(bool /*activate*/, View* /*activated*/, View* /*deactivated*/) {}

    // Own table, then the document's.
    bool OnCmdMsg(CmdMsg& msg) override;

    // --- printing --------------------------------------------------------
    // The framework's print commands; a view that prints maps
    // ID_FILE_PRINT, ID_FILE_PRINT_DIRECT and ID_FILE_PRINT_PREVIEW to them.
    // Each page is drawn by OnPrint; the job reaches the printer (or the
    // preview) only when every page was drawn, else the user is told why.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

protected:
    // Asks for the printer: the default shows the print dialog
    // (DoPreparePrinting); false cancels the job.
    virtual bool OnPreparePrinting(PrintInfo& info) { return DoPreparePrinting(info); }
    // The print dialog (none when printing direct or for the preview: the
    // current printer then); fills the printer and the page into `info`.
    bool DoPreparePrinting(PrintInfo& info);
    virtual void OnBeginPrinting(PrintDC& /*dc*/, PrintInfo& /*info*/) {}
    // Draws page info.currentPage onto the device; sets info.error when it
    // cannot.
    virtual void OnPrint(PrintDC& /*dc*/, PrintInfo& /*info*/) {}
    virtual void OnEndPrinting(PrintDC& /*dc*/, PrintInfo& /*info*/) {}

public:
    // Leaves the document (which closes itself when this was its last view).
    void OnDestroy() override;

private:
    struct PrintSteps;
    friend class Document;
    Document* document_ = nullptr;
};

}  // namespace platform
