// The view base: a window that shows (part of) one document.  Commands reach
// the view first and then its document; update hints arrive in OnUpdate.
#pragma once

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
    // Leaves the document (which closes itself when this was its last view).
    void OnDestroy() override;

private:
    friend class Document;
    Document* document_ = nullptr;
};

}  // namespace platform
