// Keyboard accelerators: a key with modifiers that stands for a command
// (F3 for "previous wall", Ctrl+Z for undo).  Tables are resources by id; a
// frame loads the table of its resource id.  The main frame tries the active
// child frame's table first, then its own; a key that matches is used up
// even when its command is disabled (which then does not run).
#pragma once

#include <vector>

#include "platform/ui/command.h"

namespace platform {

inline constexpr unsigned FSHIFT = 0x04;
inline constexpr unsigned FCONTROL = 0x08;
inline constexpr unsigned FALT = 0x10;

struct Accelerator {
    unsigned key = 0;        // virtual key (VK_F3, 'Z', ...)
    unsigned modifiers = 0;  // FSHIFT | FCONTROL | FALT, all must match exactly
    CommandId id = 0;
};

void RegisterAccelerators(int id, std::vector<Accelerator> table);
// Empty when there is no table of that id.
std::vector<Accelerator> LoadAccelerators(int id);
// The command of a key in a table, 0 for none.
CommandId FindAccelerator(const std::vector<Accelerator>& table, unsigned key, unsigned modifiers);

}  // namespace platform
