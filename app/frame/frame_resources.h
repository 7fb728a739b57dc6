// The program's resources: the menus of the main frame (128, no project
// open) and of the project windows (129), the accelerator tables, the tool
// bar layouts with their bitmaps, the application cursors and the about
// box.  Registered once, before the main frame is made.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/command.h"

void RegisterProgramResources();

// The German tool tip of a tool bar button; empty for none.
std::string ButtonTip(platform::CommandId id);

// Resource ids.
inline constexpr int kAboutDialog = 100;

namespace frame_resources_detail {
struct ButtonArt {
    platform::CommandId id;
    std::vector<std::string_view> rows;
};
// The pixel art of the tool bar buttons (toolbar_art.cpp).
const std::vector<ButtonArt>& ToolBarArt();
}  // namespace frame_resources_detail
