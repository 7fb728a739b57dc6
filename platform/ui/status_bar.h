// The status bar: panes of text along the bottom of a frame.  Pane 0 is the
// message pane (ID_SEPARATOR); the others are indicators whose text and
// state come from update-UI of their ids.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control_bar.h"

namespace platform {

inline constexpr unsigned SBPS_NORMAL = 0x0000;
inline constexpr unsigned SBPS_NOBORDERS = 0x0100;
inline constexpr unsigned SBPS_POPOUT = 0x0200;
inline constexpr unsigned SBPS_DISABLED = 0x04000000;
inline constexpr unsigned SBPS_STRETCH = 0x08000000;

struct StatusPane {
    CommandId id = 0;
    unsigned style = SBPS_NORMAL;
    int width = 0;
    std::string text;
};

class StatusBar : public ControlBar {
public:
    bool Create(Frame& frame, unsigned style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                int id = 0xE801);
    // One pane per id; the first pane stretches.
    bool SetIndicators(const std::vector<CommandId>& ids);

    int GetCount() const { return static_cast<int>(panes_.size()); }
    CommandId GetItemID(int index) const;
    int CommandToIndex(CommandId id) const;
    // False for an index out of range.
    bool SetPaneText(int index, std::string_view text);
    std::string GetPaneText(int index) const;
    void SetPaneInfo(int index, CommandId id, unsigned style, int width);
    StatusPane GetPaneInfo(int index) const;
    unsigned GetPaneStyle(int index) const;
    void SetPaneStyle(int index, unsigned style);

    void OnUpdateCmdUI(CommandTarget& target, bool disableIfNoHandler) override;

private:
    std::vector<StatusPane> panes_;
};

}  // namespace platform
