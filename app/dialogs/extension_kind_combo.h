// The owner-drawn combo box of the extension kinds ("Ausb.-Art:") on the
// facade editor's extension bar.  Every item carries its extension-kind
// entry (owned by the bar) as item data; a kind that does not apply to the
// selected fields is painted light red instead of being removed.
#pragma once

#include <string>

#include "platform/ui/color_dialog.h"
#include "platform/ui/dialog.h"

class TE_Knd_XX_Entry;

// What the owner-draw record says of one item.
struct ComboDrawItem {
    int itemId = -1;        // -1: no item (the empty selection field)
    bool selected = false;  // the item is highlighted
    // The device context's colours before the item is drawn.
    platform::ColorRef textColor = 0x000000;
    platform::ColorRef backColor = 0xFFFFFF;
};

// How an item comes out: nothing, or its text on a filled rectangle,
// single line, vertically centred, left-aligned.
struct ComboItemPaint {
    bool drawn = false;
    std::string text;
    platform::ColorRef textColor = 0;
    platform::ColorRef fillColor = 0;
};

class CExtensionKindCombo {
public:
    // System colours of highlighted items.
    static constexpr platform::ColorRef kHighlight = 0xD77800;  // RGB(0, 120, 215)
    static constexpr platform::ColorRef kHighlightText = 0xFFFFFF;
    // Kinds that do not apply.
    static constexpr platform::ColorRef kNotApplicable = platform::Rgb(255, 128, 128);

    // The bar's combo control (a drop-down list, sorted, owner-drawn).
    explicit CExtensionKindCombo(platform::Control& combo) : combo_(combo) {}

    platform::Control& Control() const { return combo_; }
    static const TE_Knd_XX_Entry* EntryOf(const platform::Control& combo, int index);

    // Draws one item as the owner-draw message asks.
    ComboItemPaint DrawItem(const ComboDrawItem& item) const;
    // Gives every item of the list the colours DrawItem paints it with when
    // not selected, so a toolkit's list shows them (call it whenever the bar
    // changed which kinds apply).
    void Refresh(platform::ColorRef textColor = 0x000000,
                 platform::ColorRef backColor = 0xFFFFFF) const;

private:
    platform::Control& combo_;
};
