/*
 * Asks the application's backend to run the colour picker and keeps its answer; a cancelled,
 * unattended or application-less run leaves color_ as it was.
 */
#include "platform/ui/color_dialog.h"

#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace platform {

std::array<ColorRef, 16>& ColorDialog::CustomColors() {
    static std::array<ColorRef, 16> colors = [] {
        std::array<ColorRef, 16> white{};
        white.fill(Rgb(255, 255, 255));
        return white;
    }();
    return colors;
}

ColorDialog::ColorDialog(ColorRef initial, unsigned flags, Window* parent) : color_(initial) {
    request.initial = initial;
    request.flags = flags | CC_RGBINIT;
    request.customColors = &CustomColors();
    request.owner = parent ? parent->Handle() : 0;
}

int ColorDialog::DoModal() {
    auto* app = Application::Current();
    if (!app || SkipModalWhileUnattended("colour dialog")) return IDCANCEL;
    const auto answer = app->Backend().RunColorDialog(request);
    if (!answer) return IDCANCEL;
    // Keeps the three colour bytes and clears the top one: 0xFF112233 is stored as 0x00112233.
    color_ = *answer & 0x00FFFFFFu;
    return IDOK;
}

}  // namespace platform
