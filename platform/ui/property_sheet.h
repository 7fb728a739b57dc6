// Property sheets: several dialog pages under tabs, with OK, Cancel and
// Apply.  Pages are created the first time they are shown (so a page the
// user never opened exchanges no data); leaving a page validates it
// (OnKillActive), and a page that fails keeps the focus.
//
// Apply and OK: the active page is validated first; then every page that
// was created gets OnApply, in page order.  Apply leaves the sheet open and
// greys the Apply button until a page calls SetModified again; OK closes
// the sheet with IDOK.  Cancel gives every created page OnCancel and closes
// with IDCANCEL.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace platform {

class PropertySheet;

class PropertyPage : public Dialog {
public:
    explicit PropertyPage(int templateId, std::string caption = {});
    PropertyPage(DialogTemplate dialogTemplate, std::string caption = {});

    PropertySheet* GetSheet() const { return sheet_; }
    const std::string& GetCaption() const { return caption_; }

    // The page became the active one; false refuses.
    virtual bool OnSetActive() { return true; }
    // The page is left (another tab, Apply, OK): validates its controls.
    virtual bool OnKillActive() { return UpdateData(true); }
    // Apply or OK: the page's values take effect.  The default calls OnOK
    // and clears the modified mark; false keeps the sheet open on this page.
    virtual bool OnApply();
    // A page's OK and Cancel never end a loop of their own.
    void OnOK() override {}
    void OnCancel() override { OnReset(); }
    virtual void OnReset() {}

    // Marks the page changed; the sheet enables Apply.
    void SetModified(bool modified = true);
    bool IsModified() const { return modified_; }

private:
    friend class PropertySheet;
    PropertySheet* sheet_ = nullptr;
    std::string caption_;
    bool modified_ = false;
};

class PropertySheet : public Window {
public:
    explicit PropertySheet(std::string caption, Window* parent = nullptr, int startPage = 0);

    // Pages are not owned; they usually are members of the derived sheet.
    void AddPage(PropertyPage& page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* GetPage(int index) const;
    PropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return active_; }
    // Validates the active page first; false when it refused or the new page
    // refused to become active.
    bool SetActivePage(int index);

    const std::string& GetCaption() const { return caption_; }
    Window* GetOwner() const { return owner_; }

    virtual int DoModal();
    // Creates the sheet and shows the start page (modal loops call this).
    bool CreateSheet();
    virtual bool OnInitDialog() { return true; }
    // Every created page has applied its values (Apply, or OK just before
    // the sheet closes with IDOK).
    virtual void OnApplied(bool closing) { (void)closing; }
    void EndDialog(int result);
    bool IsEnded() const { return ended_; }
    int GetResult() const { return result_; }

    // The buttons, as a user presses them.  PressApply returns false when a
    // page refused.
    void PressOK();
    void PressCancel();
    bool PressApply();
    bool ApplyEnabled() const { return applyEnabled_; }

    // Called by pages.
    void PageModified(PropertyPage& page, bool modified);

    // Destroys the created pages with the sheet.
    void OnDestroy() override;

private:
    bool ApplyAll();
    bool Activate(int index);

    std::string caption_;
    Window* owner_;
    std::vector<PropertyPage*> pages_;
    int startPage_;
    int active_ = -1;
    int result_ = 0;
    bool ended_ = false;
    bool applyEnabled_ = false;
};

}  // namespace platform
