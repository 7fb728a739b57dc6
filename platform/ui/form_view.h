// Form views: a view whose face is a dialog template (controls plus data
// exchange), shown in a frame or inside a bar.  It gets the document's
// update hints like any view.  The controls are made when the view is
// created; OnInitialUpdate writes the members into them (UpdateData(false))
// before the first OnUpdate.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/ui/dialog.h"
#include "platform/ui/view.h"

namespace platform {

class FormView : public View {
public:
    explicit FormView(int templateId);
    explicit FormView(DialogTemplate dialogTemplate);
    ~FormView() override;

    // The controls live in this inner dialog; DDX calls work on it.
    Dialog& GetForm() const { return *form_; }
    Control* GetDlgItem(int id) const { return form_->GetDlgItem(id); }
    bool UpdateData(bool saveAndValidate = true) { return form_->UpdateData(saveAndValidate); }
    void ClickButton(int id) { form_->ClickButton(id); }

    virtual void DoDataExchange(DataExchange& /*dx*/) {}
    // A control's notification: the handler mapped with MapNotify, else for
    // a button click the command of its id along the view's chain.
    virtual void OnControlNotify(int id, unsigned code);
    virtual void OnScroll(Control& /*control*/) {}

    int OnCreate(const CreateStruct& cs) override;
    void OnInitialUpdate() override;

protected:
    void MapNotify(int id, unsigned code, std::function<void()> handler);

private:
    class Form;
    std::unique_ptr<Dialog> form_;
    std::map<std::pair<int, unsigned>, std::function<void()>> notify_;
};

}  // namespace platform
