// A dockable, sizable bar that hosts one form view, so that a form built on
// a dialog template lives in a docking bar of an editor frame and still
// receives the document's update hints; and the layout recorder each such
// form keeps of its template (client size and control rectangles), taken
// once at creation.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/form_view.h"
#include "platform/ui/sizing_bar.h"

namespace platform {
class Document;
}

class c_FormBar : public platform::SizingControlBar {
public:
    // Makes the hosted form (the form's class).  Without one the bar stays
    // empty and its frame may place a form in it.
    using FormFactory = std::function<std::unique_ptr<platform::FormView>()>;

    c_FormBar(int dialogId, FormFactory formClass);
    ~c_FormBar() override;

    int m_dialogId;
    FormFactory m_formClass;
    // The hosted form; null before creation or when it could not be made.
    // The bar's frame owns it.
    platform::FormView* m_form = nullptr;
    // The document the form joins as a view; the owning frame sets it before
    // creating the bar (null: the form gets no hints).
    platform::Document* m_document = nullptr;
    // The font of the docked caption: the system's small caption font.
    platform::SysFont m_captionFont = platform::SysFont::SmallCaption;

    int OnCreate(const platform::CreateStruct& cs) override;
    void OnDestroy() override;
    void OnSize(unsigned type, int cx, int cy) override;
    // The help context id of the visible control under a client point (the
    // form's own when the control has none); 0 without form or control.
    unsigned OnHelpHitTest(platform::Point p) const;
    // Raises the minimum tracking size to the bar's minimum size plus 10 by 5.
    void OnGetMinMaxInfo(platform::MinMaxInfo& info) override;
    // The docked caption in the colours of an active window's caption: the
    // band filled with the active caption colour and framed in 3-D (shadow
    // top and left, highlight bottom and right), the bar's title in the
    // caption text colour and font, and the hide button.  A floating bar's
    // caption is the toolkit's.
    bool PaintsCaption() const override { return true; }
    void PaintCaption(platform::PaintList& dc, const platform::Rect& rect) override;
};

class c_Resizer {
public:
    struct ControlRecord {
        int id;
        platform::Rect rect;  // in the parent's client coordinates
    };

    platform::Size m_baseSize{0, 0};
    platform::Dialog* m_parent = nullptr;
    std::vector<ControlRecord> m_controls;

    // Registers a control once; its rectangle is taken now when the parent
    // is known.
    void AddControl(int id);
    // Remembers the parent; the first call with a size (0, 0 takes the
    // parent's client size) records the base layout.  Controls never move.
    void Resize(platform::Dialog* parent, int cx, int cy);
    // Id 0: (0, 0, base width, base height); a registered control: its base
    // rectangle; any other id leaves `rect` as it is.
    void GetControlRect(int id, platform::Rect& rect) const;
};

// What each form in a bar does once at its creation: registers every
// control of the form with `resizer` and lets it record the base layout.
// The answer is the base client size in pixels ((0, 0) while the form has
// no size).
platform::Size RecordBaseLayout(c_Resizer& resizer, platform::FormView& form);
