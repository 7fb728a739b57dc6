/*
 * Works out how the entries of a combo box of kinds are coloured, greying those whose entry is not
 * enabled. Refresh runs DrawItem over the list and then over the chosen item, and hands the
 * resulting text colours to the control.
 */
#include "app/dialogs/extension_kind_combo.h"

#include "app/model/scaffold/stripe_settings.h"

// The item data must point to a TE_Knd_XX_Entry, as the cast does not check it.
const TE_Knd_XX_Entry* CExtensionKindCombo::EntryOf(const platform::Control& combo, int index) {
    return static_cast<const TE_Knd_XX_Entry*>(combo.GetItemDataPtr(index));
}

ComboItemPaint CExtensionKindCombo::DrawItem(const ComboDrawItem& item) const {
    ComboItemPaint paint;
    const TE_Knd_XX_Entry* entry = item.itemId < 0 ? nullptr : EntryOf(combo_, item.itemId);
    if (entry == nullptr) return paint;
    paint.drawn = true;
    paint.text = combo_.GetLBText(item.itemId);
    // The highlight wins over the grey of a disabled entry.
    if (item.selected) {
        paint.textColor = kHighlightText;
        paint.fillColor = kHighlight;
        return paint;
    }
    paint.textColor = entry->Enabled ? item.textColor : kNotApplicable;
    paint.fillColor = item.backColor;
    return paint;
}

void CExtensionKindCombo::Refresh(platform::ColorRef textColor,
                                  platform::ColorRef backColor) const {
    for (int i = 0; i < combo_.GetCount(); ++i) {
        const ComboItemPaint paint = DrawItem({i, false, textColor, backColor});
        platform::ControlColors colors;
        // Applicable kinds keep the toolkit's colours.
        if (paint.drawn && paint.textColor != textColor) colors.text = paint.textColor;
        combo_.SetItemColors(i, colors);
    }
    // The selection field shows the chosen kind the same way.
    platform::ControlColors field;
    // With nothing chosen the index is negative, DrawItem reports nothing drawn, and the field
    // keeps its default colours.
    const ComboItemPaint chosen = DrawItem({combo_.GetCurSel(), false, textColor, backColor});
    if (chosen.drawn && chosen.textColor != textColor) field.text = chosen.textColor;
    combo_.SetColors(field);
}
