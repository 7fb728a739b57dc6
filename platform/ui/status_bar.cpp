/*
 * Holds the panes of a status bar and tells the peer when they change. SetIndicators rebuilds the
 * list from command ids; after that, text and style come from direct setters or from the update
 * pass, which asks the command target about each pane that has a real id. Getters answer an index
 * out of range with a neutral value, and setters ignore it.
 */
#include "platform/ui/status_bar.h"

#include "platform/ui/frame.h"

namespace platform {

bool StatusBar::Create(Frame& frame, unsigned style, int id) {
    // The low 16 bits go on as the bar style and the rest as the window style, with the gripper
    // bit taken out.
    return CreateBar(frame, id, style & 0xFFFF0000u & ~CBRS_GRIPPER, style & 0x0000FFFFu);
}

bool StatusBar::SetIndicators(const std::vector<CommandId>& ids) {
    panes_.clear();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        StatusPane pane;
        pane.id = ids[i];
        // Three ids give widths 0, 60 and 60; the first pane has no fixed width because it
        // stretches.
        pane.style = i == 0 ? (SBPS_NOBORDERS | SBPS_STRETCH) : SBPS_NORMAL;
        pane.width = i == 0 ? 0 : 60;
        panes_.push_back(pane);
    }
    NotifyPeer();
    return true;
}

CommandId StatusBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? panes_[index].id : ID_SEPARATOR;
}

int StatusBar::CommandToIndex(CommandId id) const {
    for (int i = 0; i < GetCount(); ++i) {
        // The first match wins when ids repeat. ID_SEPARATOR is matched too, unlike in ToolBar, so
        // it can find the message pane.
        if (panes_[i].id == id) return i;
    }
    return -1;
}

bool StatusBar::SetPaneText(int index, std::string_view text) {
    if (index < 0 || index >= GetCount()) return false;
    // Unchanged text counts as success but does not bother the peer.
    if (panes_[index].text == text) return true;
    panes_[index].text = std::string(text);
    NotifyPeer();
    return true;
}

std::string StatusBar::GetPaneText(int index) const {
    return index >= 0 && index < GetCount() ? panes_[index].text : std::string();
}

void StatusBar::SetPaneInfo(int index, CommandId id, unsigned style, int width) {
    if (index < 0 || index >= GetCount()) return;
    panes_[index].id = id;
    panes_[index].style = style;
    panes_[index].width = width;
    NotifyPeer();
}

StatusPane StatusBar::GetPaneInfo(int index) const {
    return index >= 0 && index < GetCount() ? panes_[index] : StatusPane{};
}

unsigned StatusBar::GetPaneStyle(int index) const {
    return index >= 0 && index < GetCount() ? panes_[index].style : 0u;
}

void StatusBar::SetPaneStyle(int index, unsigned style) {
    if (index < 0 || index >= GetCount()) return;
    panes_[index].style = style;
    NotifyPeer();
}

void StatusBar::OnUpdateCmdUI(CommandTarget& target, bool disableIfNoHandler) {
    bool changed = false;
    for (int i = 0; i < GetCount(); ++i) {
        const CommandId id = panes_[i].id;
        // Separator panes are passed over, so the pass leaves the message text alone.
        if (id == ID_SEPARATOR) continue;
        CmdUI ui(id, UiElementKind::StatusPane, panes_[i].text);
        ui.index = i;
        UpdateCommandUI(target, ui, disableIfNoHandler);
        // The update may have changed the panes, so the index and id are checked again, and the
        // reference is taken only afterwards.
        if (i >= GetCount() || panes_[i].id != id) continue;
        StatusPane& pane = panes_[i];
        const std::string text = ui.TextSet() ? ui.Text() : pane.text;
        // A disabled indicator shows no text.
        const unsigned style =
            ui.Enabled() ? (pane.style & ~SBPS_DISABLED) : (pane.style | SBPS_DISABLED);
        changed = changed || text != pane.text || style != pane.style;
        pane.text = text;
        pane.style = style;
    }
    // One notice covers the whole pass, and none is sent when nothing changed.
    if (changed) NotifyPeer();
}

}  // namespace platform
