// The extension-kind combo box draws kinds that do not apply in light red,
// the selected item in the highlight colours, and nothing for no item.
#include "app/dialogs/extension_kind_combo.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/model/scaffold/stripe_settings.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"

namespace {

using platform::ControlKind;

// Checks how the combo derives colours from the entry attached to an item and from whether that
// item is selected. SetUp fills one drop-down with B, G and V at indexes 0 to 2, gives each an
// entry, and switches G off. The tests then either ask DrawItem for the paint of a single item, or
// call Refresh and read the colours it left on the control.
class KindCombo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bar.CreateIndirect(nullptr));
        control = bar.GetDlgItem(1482);
        ASSERT_NE(control, nullptr);
        for (const char kind : {'B', 'G', 'V'}) {
            entries.push_back(std::make_unique<TE_Knd_XX_Entry>(kind, '0', '0'));
            const int i = control->AddString(std::string("Art ") + kind);
            // The control gets a raw pointer while entries keeps ownership; each entry stays at
            // its address when the vector grows, because only the unique_ptr moves.
            control->SetItemDataPtr(i, entries.back().get());
        }
        entries[1]->Enabled = false;  // 'G' does not apply to the selection
    }
    void TearDown() override { bar.DestroyWindow(); }

    platform::Application app{"TEKRIN"};
    platform::Dialog bar{platform::DialogTemplate{
        192, "", {0, 0, 200, 40}, {{ControlKind::DropDownList, 1482, "", {4, 4, 120, 80}}}}};
    platform::Control* control = nullptr;
    std::vector<std::unique_ptr<TE_Knd_XX_Entry>> entries;
};

// Item 1 (G) comes twice: unselected it takes kNotApplicable on the caller's background, selected
// it takes the highlight pair, so selection outranks applicability. Indexes -1 and 7 lie outside 0
// to 2 and must come back as not drawn.
TEST_F(KindCombo, KindsThatDoNotApplyAreRedUnlessSelected) {
    const CExtensionKindCombo combo(*control);
    const platform::ColorRef text = platform::Rgb(10, 20, 30);
    const platform::ColorRef back = platform::Rgb(250, 250, 240);
    const struct {
        int item;
        bool selected;
        bool drawn;
        platform::ColorRef text, fill;
    } cases[] = {
        {0, false, true, text, back},
        {1, false, true, CExtensionKindCombo::kNotApplicable, back},
        {1, true, true, CExtensionKindCombo::kHighlightText, CExtensionKindCombo::kHighlight},
        {0, true, true, CExtensionKindCombo::kHighlightText, CExtensionKindCombo::kHighlight},
        {-1, false, false, 0, 0},  // the empty selection field
        {7, false, false, 0, 0},   // no such item
    };
    for (const auto& c : cases) {
        const ComboItemPaint paint = combo.DrawItem({c.item, c.selected, text, back});
        EXPECT_EQ(paint.drawn, c.drawn) << c.item;
        // The zero colours in the undrawn rows are fillers and are not compared.
        if (!c.drawn) continue;
        EXPECT_EQ(paint.text, control->GetLBText(c.item));
        EXPECT_EQ(paint.textColor, c.text) << c.item << c.selected;
        EXPECT_EQ(paint.fillColor, c.fill) << c.item << c.selected;
    }
    EXPECT_EQ(CExtensionKindCombo::kNotApplicable, platform::Rgb(255, 128, 128));
}

TEST_F(KindCombo, TheListAndTheSelectionFieldShowWhichKindsApply) {
    const CExtensionKindCombo combo(*control);
    control->SetCurSel(1);
    combo.Refresh();
    EXPECT_FALSE(control->GetItemColors(0).text.has_value());
    EXPECT_EQ(control->GetItemColors(1).text,
              std::optional<uint32_t>(CExtensionKindCombo::kNotApplicable));
    EXPECT_EQ(control->GetColors().text,
              std::optional<uint32_t>(CExtensionKindCombo::kNotApplicable));
    // The bar finds the kind applies again.
    entries[1]->Enabled = true;
    // Refresh must also take back the red it set earlier, on the item and on the selection field.
    combo.Refresh();
    EXPECT_FALSE(control->GetItemColors(1).text.has_value());
    EXPECT_FALSE(control->GetColors().text.has_value());
    // An emptied list draws nothing.
    control->ResetContent();
    // Index 0 was valid until ResetContent, so the answer has to come from the current content.
    EXPECT_FALSE(combo.DrawItem({0, false, 0, 0xFFFFFF}).drawn);
}

}  // namespace
