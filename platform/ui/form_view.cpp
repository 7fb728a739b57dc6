#include "platform/ui/form_view.h"

#include <utility>

#include "platform/ui/frame.h"

namespace platform {

// The inner dialog passes everything that is the view's business on to it.
class FormView::Form : public Dialog {
public:
    Form(FormView& view, DialogTemplate t) : Dialog(std::move(t)), view_(view) {}
    // The view writes its members in OnInitialUpdate, not at creation.
    bool OnInitDialog() override { return true; }
    void DoDataExchange(DataExchange& dx) override { view_.DoDataExchange(dx); }
    void OnControlNotify(int id, unsigned code) override { view_.OnControlNotify(id, code); }
    void OnScroll(Control& control) override { view_.OnScroll(control); }
    // Enter and Esc do not close a form.
    void OnOK() override {}
    void OnCancel() override {}

private:
    FormView& view_;
};

FormView::FormView(int templateId) {
    const DialogTemplate* found = FindDialogTemplate(templateId);
    DialogTemplate t = found ? *found : DialogTemplate{templateId, {}, {}, {}};
    form_ = std::make_unique<Form>(*this, std::move(t));
}

FormView::FormView(DialogTemplate dialogTemplate)
    : form_(std::make_unique<Form>(*this, std::move(dialogTemplate))) {}

FormView::~FormView() = default;

int FormView::OnCreate(const CreateStruct& cs) {
    if (View::OnCreate(cs) == -1) return -1;
    return form_->CreateIndirect(this) ? 0 : -1;
}

void FormView::OnInitialUpdate() {
    UpdateData(false);
    View::OnInitialUpdate();
}

void FormView::MapNotify(int id, unsigned code, std::function<void()> handler) {
    notify_[{id, code}] = std::move(handler);
}

void FormView::OnControlNotify(int id, unsigned code) {
    if (const auto it = notify_.find({id, code}); it != notify_.end()) {
        const auto handler = it->second;
        handler();
        return;
    }
    if (code != BN_CLICKED || id == IDOK || id == IDCANCEL) return;
    const Command command{static_cast<CommandId>(id), {}, CommandSource::Control};
    if (Frame* frame = GetParentFrame()) {
        // The view is not always its frame's active view (a form in a bar):
        // its own chain comes first.
        if (ExecuteCommand(*this, command)) return;
        frame->SendCommand(command);
    } else {
        ExecuteCommand(*this, command);
    }
}

}  // namespace platform
