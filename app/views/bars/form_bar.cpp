#include "app/views/bars/form_bar.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/ui/document.h"
#include "platform/ui/frame.h"

c_FormBar::c_FormBar(int dialogId, FormFactory formClass)
    : m_dialogId(dialogId), m_formClass(std::move(formClass)) {}

c_FormBar::~c_FormBar() = default;

int c_FormBar::OnCreate(const platform::CreateStruct& cs) {
    if (platform::SizingControlBar::OnCreate(cs) == -1) return -1;
    if (!m_formClass) return 0;
    try {
        std::unique_ptr<platform::FormView> form = m_formClass();
        if (!form) throw std::bad_alloc();
        platform::CreateStruct fcs;
        fcs.style = platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_BORDER;
        fcs.id = 0;
        fcs.parent = this;
        // The form knows its document already while it is created.
        if (m_document != nullptr) m_document->AddView(*form);
        if (!form->Create(fcs)) {
            if (form->GetDocument() != nullptr) form->GetDocument()->RemoveView(*form);
            return 0;
        }
        platform::FormView* raw = form.get();
        if (platform::Frame* frame = GetOwnerFrame())
            frame->AdoptView(std::move(form));
        else
            return 0;  // nobody would own the form
        m_form = raw;
        m_form->UpdateData(false);
    } catch (const std::bad_alloc&) {
        // A form that cannot be made leaves the bar empty.
    }
    return 0;
}

void c_FormBar::OnDestroy() {
    if (m_form != nullptr && m_form->IsCreated()) m_form->DestroyWindow();
    m_form = nullptr;
    platform::SizingControlBar::OnDestroy();
}

void c_FormBar::OnSize(unsigned type, int cx, int cy) {
    platform::SizingControlBar::OnSize(type, cx, cy);
    if (m_form != nullptr && m_form->IsCreated()) {
        m_form->MoveWindow(GetClientRect(), true);
        m_form->Invalidate();
    }
}

unsigned c_FormBar::OnHelpHitTest(platform::Point p) const {
    if (m_form == nullptr) return 0;
    // The form fills the bar, so the point is in the form's coordinates too.
    platform::Window* child = m_form->GetForm().ChildWindowFromPoint(p);
    if (child == nullptr || !child->IsShown()) return 0;
    const unsigned id = child->GetWindowContextHelpId();
    return id != 0 ? id : m_form->GetWindowContextHelpId();
}

void c_FormBar::OnGetMinMaxInfo(platform::MinMaxInfo& info) {
    const platform::Size min = GetMinSize();
    info.minTrackSize.x = std::max(info.minTrackSize.x, min.cx + 10);
    info.minTrackSize.y = std::max(info.minTrackSize.y, min.cy + 5);
    platform::SizingControlBar::OnGetMinMaxInfo(info);
}

void c_FormBar::PaintCaption(platform::PaintList& dc, const platform::Rect& rect) {
    using platform::SysColor;
    if (IsFloating()) {
        platform::SizingControlBar::PaintCaption(dc, rect);
        return;
    }
    if (!IsCaptionShown()) return;
    dc.FillSolidRect(rect, SysColor::ActiveCaption);
    dc.Draw3dRect(rect, SysColor::ButtonShadow, SysColor::ButtonHighlight);
    platform::Rect text = rect;
    text.left += 4;
    text.right = std::max(text.left, HideButtonRect(rect).left - 2);
    dc.DrawText(text, GetWindowText(), SysColor::CaptionText, m_captionFont);
    DrawHideButton(dc, rect);
}

platform::Size RecordBaseLayout(c_Resizer& resizer, platform::FormView& form) {
    for (const platform::Control* c : form.GetForm().GetControls())
        if (c->GetDlgCtrlID() > 0) resizer.AddControl(c->GetDlgCtrlID());
    resizer.Resize(&form.GetForm(), 0, 0);
    platform::Rect base;
    resizer.GetControlRect(0, base);
    // The layout is in dialog units; bars are sized in pixels.
    form.GetForm().MapDialogRect(base);
    return {base.Width(), base.Height()};
}

void c_Resizer::AddControl(int id) {
    const bool known = std::any_of(m_controls.begin(), m_controls.end(),
                                   [id](const ControlRecord& r) { return r.id == id; });
    if (known) return;
    platform::Rect rect{};
    if (m_parent != nullptr) {
        if (const platform::Control* c = m_parent->GetDlgItem(id)) rect = c->GetWindowRect();
    }
    m_controls.push_back({id, rect});
}

void c_Resizer::Resize(platform::Dialog* parent, int cx, int cy) {
    if (parent != nullptr && m_parent == nullptr) m_parent = parent;
    if (m_parent == nullptr) return;
    if (cx == 0 && cy == 0) {
        const platform::Rect r = m_parent->GetClientRect();
        cx = r.Width();
        cy = r.Height();
    }
    if (m_baseSize.cx == 0 && m_baseSize.cy == 0 && (cx != 0 || cy != 0)) {
        m_baseSize = {cx, cy};
        for (ControlRecord& r : m_controls) {
            if (const platform::Control* c = m_parent->GetDlgItem(r.id))
                r.rect = c->GetWindowRect();
        }
    }
}

void c_Resizer::GetControlRect(int id, platform::Rect& rect) const {
    if (id == 0) {
        rect = {0, 0, m_baseSize.cx, m_baseSize.cy};
        return;
    }
    for (const ControlRecord& r : m_controls) {
        if (r.id == id) {
            rect = r.rect;
            return;
        }
    }
}
