// The colour dialog: the program proposes a colour, the user picks one.
// Colours are 0x00BBGGRR as the program stores them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/ui/message_box.h"

namespace platform {

class Window;

using ColorRef = std::uint32_t;
constexpr ColorRef Rgb(unsigned r, unsigned g, unsigned b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr unsigned GetRValue(ColorRef c) {
    return c & 0xFF;
}
constexpr unsigned GetGValue(ColorRef c) {
    return (c >> 8) & 0xFF;
}
constexpr unsigned GetBValue(ColorRef c) {
    return (c >> 16) & 0xFF;
}

inline constexpr unsigned CC_RGBINIT = 0x01;
inline constexpr unsigned CC_FULLOPEN = 0x02;
inline constexpr unsigned CC_PREVENTFULLOPEN = 0x04;
inline constexpr unsigned CC_ANYCOLOR = 0x100;

struct ColorDialogRequest {
    ColorRef initial = 0;
    unsigned flags = 0;
    // The user's custom colours; a backend may change them.
    std::array<ColorRef, 16>* customColors = nullptr;
    WindowHandle owner = 0;
};

class ColorDialog {
public:
    explicit ColorDialog(ColorRef initial = 0, unsigned flags = 0, Window* parent = nullptr);

    int DoModal();  // IDOK or IDCANCEL
    ColorRef GetColor() const { return color_; }

    ColorDialogRequest request;

    // Shared by all colour dialogs of the process, as the user expects.
    static std::array<ColorRef, 16>& CustomColors();

private:
    ColorRef color_;
};

}  // namespace platform
