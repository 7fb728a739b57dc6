/*
 * Runs a set of dialog pages as one sheet. Activate creates pages on demand and is the one place
 * that shows a page and makes it active; SetActivePage and ApplyAll validate the current page
 * first. Pages report changes through SetModified, which calls back into PageModified to update
 * the Apply button. The sheet keeps plain pointers, so a page must outlive it or be removed first.
 */
#include "platform/ui/property_sheet.h"

#include <algorithm>
#include <utility>

#include "platform/ui/application.h"

namespace platform {

PropertyPage::PropertyPage(int templateId, std::string caption)
    : Dialog(templateId), caption_(std::move(caption)) {
    if (caption_.empty()) caption_ = GetTemplate().caption;
}

PropertyPage::PropertyPage(DialogTemplate dialogTemplate, std::string caption)
    : Dialog(std::move(dialogTemplate)), caption_(std::move(caption)) {
    // Read back from the base class, because the parameter has already been moved from.
    if (caption_.empty()) caption_ = GetTemplate().caption;
}

// Clearing the mark calls back into the sheet. An override that leaves the mark set keeps Apply
// enabled after ApplyAll.
bool PropertyPage::OnApply() {
    OnOK();
    SetModified(false);
    return true;
}

void PropertyPage::SetModified(bool modified) {
    modified_ = modified;
    if (sheet_) sheet_->PageModified(*this, modified);
}

PropertySheet::PropertySheet(std::string caption, Window* parent, int startPage)
    : caption_(std::move(caption)), owner_(parent), startPage_(startPage) {}

void PropertySheet::AddPage(PropertyPage& page) {
    page.sheet_ = this;
    pages_.push_back(&page);
    // A sheet created without pages has nothing active, so a page added later is shown at once.
    if (IsCreated() && active_ < 0) Activate(0);
    NotifyPeer();
}

void PropertySheet::RemovePage(int index) {
    if (index < 0 || index >= GetPageCount()) return;
    PropertyPage* page = pages_[index];
    if (page->IsCreated()) page->DestroyWindow();
    page->sheet_ = nullptr;
    pages_.erase(pages_.begin() + index);
    if (active_ == index) {
        // Reset before Activate, which would otherwise take the page that slid into this index for
        // the old active one. Removing active page 2 of 0 to 2 activates page 1; removing active
        // page 1 activates the former page 2. The removed page is not validated.
        active_ = -1;
        if (!pages_.empty()) Activate(std::min(index, GetPageCount() - 1));
    } else if (active_ > index) {
        --active_;
    }
    NotifyPeer();
}

PropertyPage* PropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[index] : nullptr;
}

PropertyPage* PropertySheet::GetActivePage() const {
    return GetPage(active_);
}

// Does not validate the page being left; callers do that where it is needed. The old page is
// hidden and active_ changed only after creation and OnSetActive succeed, so a refusal leaves the
// current page in place.
bool PropertySheet::Activate(int index) {
    PropertyPage* page = GetPage(index);
    if (!page) return false;
    if (!page->IsCreated() && !page->CreateIndirect(this)) return false;
    if (!page->OnSetActive()) return false;
    if (PropertyPage* old = GetActivePage(); old && old != page) old->ShowWindow(false);
    page->ShowWindow(true);
    active_ = index;
    NotifyPeer();
    return true;
}

bool PropertySheet::SetActivePage(int index) {
    if (index == active_) return true;
    if (!GetPage(index)) return false;
    if (PropertyPage* current = GetActivePage(); current && !current->OnKillActive()) return false;
    return Activate(index);
}

int PropertySheet::DoModal() {
    auto* app = Application::Current();
    if (!app || SkipModalWhileUnattended(caption_)) return IDCANCEL;
    return app->Backend().RunPropertySheet(*this);
}

bool PropertySheet::CreateSheet() {
    // Clears what an earlier run left behind, so the same sheet object can be created again.
    ended_ = false;
    result_ = 0;
    applyEnabled_ = false;
    active_ = -1;
    CreateStruct cs;
    cs.title = caption_;
    cs.style = WS_VISIBLE;
    cs.parent = owner_;
    if (!Create(cs)) return false;
    const int start = startPage_ >= 0 && startPage_ < GetPageCount() ? startPage_ : 0;
    if (!pages_.empty()) Activate(start);
    // Called after the start page is activated, so an override can reach that page's controls. Its
    // result is not used.
    OnInitDialog();
    return true;
}

// Only records the result and raises the flag behind IsEnded; no window is destroyed here.
void PropertySheet::EndDialog(int result) {
    result_ = result;
    ended_ = true;
}

bool PropertySheet::ApplyAll() {
    if (PropertyPage* current = GetActivePage(); current && !current->OnKillActive()) return false;
    for (int i = 0; i < GetPageCount(); ++i) {
        PropertyPage* page = pages_[i];
        if (!page->IsCreated()) continue;
        if (!page->OnApply()) {
            // Brings the refusing page to the front. Pages before it have already applied and are
            // not rolled back.
            Activate(i);
            return false;
        }
    }
    // Recomputed from the marks, since a page may still be modified after its OnApply.
    applyEnabled_ = std::any_of(pages_.begin(), pages_.end(),
                                [](const PropertyPage* p) { return p->IsModified(); });
    NotifyPeer();
    return true;
}

bool PropertySheet::PressApply() {
    if (!applyEnabled_) return false;
    if (!ApplyAll()) return false;
    OnApplied(false);
    return true;
}

void PropertySheet::PressOK() {
    // Unlike PressApply, this does not look at applyEnabled_: created pages get OnApply even when
    // nothing is marked as changed.
    if (!ApplyAll()) return;
    OnApplied(true);
    EndDialog(IDOK);
}

void PropertySheet::PressCancel() {
    for (PropertyPage* page : pages_) {
        if (page->IsCreated()) page->OnCancel();
    }
    EndDialog(IDCANCEL);
}

void PropertySheet::OnDestroy() {
    for (PropertyPage* page : pages_) {
        // Only the windows go; the pages stay listed and can be created again with the next
        // CreateSheet.
        if (page->IsCreated()) page->DestroyWindow();
    }
    active_ = -1;
}

void PropertySheet::PageModified(PropertyPage& /*page*/, bool modified) {
    // When one page clears its mark, another page that is still modified keeps Apply enabled.
    applyEnabled_ = modified || std::any_of(pages_.begin(), pages_.end(),
                                            [](const PropertyPage* p) { return p->IsModified(); });
    NotifyPeer();
}

}  // namespace platform
