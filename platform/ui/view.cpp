#include "platform/ui/view.h"

#include "platform/ui/document.h"
#include "platform/ui/frame.h"

namespace platform {

View::~View() {
    if (document_) document_->ForgetView(*this);
}

Frame* View::GetParentFrame() const {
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

void View::OnDestroy() {
    if (Frame* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, false);
    if (document_) document_->RemoveView(*this);
}

}  // namespace platform
