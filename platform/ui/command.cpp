/*
 * Keeps a table of id ranges per target and runs messages against it. ExecuteCommand sends up to
 * two messages down the chain, first an Update with a probe element to learn whether the command
 * is enabled, then an Execute. UpdateCommandUI sends an Update and, if nobody takes it, a Probe
 * that looks for a command handler. A target's own table is met in HandleOwn, whose result tells
 * the caller whether the message was taken.
 */
#include "platform/ui/command.h"

#include <utility>

namespace platform {

CmdUI::CmdUI(CommandId id, UiElementKind kind, std::string text)
    : id_(id), kind_(kind), text_(std::move(text)) {}

void CmdUI::SetCheck(int check) {
    check_ = check;
    radio_ = false;
    checkSet_ = true;
}

void CmdUI::SetRadio(bool on) {
    check_ = on ? 1 : 0;
    radio_ = on;
    checkSet_ = true;
}

void CmdUI::SetText(std::string_view text) {
    text_ = std::string(text);
    textSet_ = true;
}

void CommandTarget::MapCommand(CommandId id, std::function<void()> handler) {
    MapCommand(id, Handler([h = std::move(handler)](const Command&) { h(); }));
}

void CommandTarget::MapCommand(CommandId id, Handler handler) {
    entries_.push_back({id, id, std::move(handler), nullptr});
}

void CommandTarget::MapCommandRange(CommandId first, CommandId last, Handler handler) {
    entries_.push_back({first, last, std::move(handler), nullptr});
}

void CommandTarget::MapUpdateUI(CommandId id, UpdateHandler handler) {
    entries_.push_back({id, id, nullptr, std::move(handler)});
}

void CommandTarget::MapUpdateUIRange(CommandId first, CommandId last, UpdateHandler handler) {
    entries_.push_back({first, last, nullptr, std::move(handler)});
}

const CommandTarget::Entry* CommandTarget::Find(CommandId id, bool update) const {
    // Newest first: what a derived class maps overrides its base.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (id < it->first || id > it->last) continue;
        // An entry holds one kind of handler and leaves the other empty, so an update entry for an
        // id does not hide the command entry of the same id.
        if (update ? static_cast<bool>(it->update) : static_cast<bool>(it->command)) return &*it;
    }
    return nullptr;
}

bool CommandTarget::HasCommandHandler(CommandId id) const {
    return Find(id, false) != nullptr;
}

bool CommandTarget::HandleOwn(CmdMsg& msg) {
    switch (msg.kind) {
        case CmdMsgKind::Probe:
            return HasCommandHandler(msg.id);
        case CmdMsgKind::Execute: {
            const Entry* entry = Find(msg.id, false);
            if (!entry) return false;
            // Copy: the handler may change this object's table or destroy
            // other handlers while it runs.
            const Handler handler = entry->command;
            if (msg.command) {
                handler(*msg.command);
            } else {
                handler(Command{msg.id, {}, CommandSource::Code});
            }
            return true;
        }
        case CmdMsgKind::Update: {
            const Entry* entry = Find(msg.id, true);
            if (!entry || !msg.ui) return false;
            // Cleared before the handler runs, so that a value left from earlier does not count. A
            // handler that calls ContinueRouting makes this return false: its changes to the
            // element stay, but the next target can be asked too.
            msg.ui->continueRouting_ = false;
            const UpdateHandler handler = entry->update;
            handler(*msg.ui);
            const bool goOn = msg.ui->continueRouting_;
            msg.ui->continueRouting_ = false;
            return !goOn;
        }
    }
    return false;
}

bool ExecuteCommand(CommandTarget& entry, const Command& command) {
    CmdUI probe(command.id, UiElementKind::Probe);
    CmdMsg update{CmdMsgKind::Update, command.id, nullptr, &probe};
    // An Update that comes back false does not block the command; the Execute below then decides.
    if (entry.OnCmdMsg(update) && !probe.Enabled()) return false;
    CmdMsg run{CmdMsgKind::Execute, command.id, &command, nullptr};
    return entry.OnCmdMsg(run);
}

bool ExecuteCommand(CommandTarget& entry, CommandId id) {
    return ExecuteCommand(entry, Command{id, {}, CommandSource::Code});
}

void UpdateCommandUI(CommandTarget& entry, CmdUI& ui, bool disableIfNoHandler) {
    CmdMsg update{CmdMsgKind::Update, ui.Id(), nullptr, &ui};
    if (entry.OnCmdMsg(update)) return;
    if (!disableIfNoHandler) return;
    CmdMsg probe{CmdMsgKind::Probe, ui.Id(), nullptr, nullptr};
    // Reached when no update handler settled the state: a command handler anywhere in the chain is
    // enough to enable the element.
    ui.Enable(entry.OnCmdMsg(probe));
}

}  // namespace platform
