/*
 * Keeps accelerator tables by id in one process-wide map, hands out copies of them, and finds the
 * command for a key press in such a table.
 */
#include "platform/ui/accelerator.h"

#include <map>
#include <utility>

namespace platform {
namespace {

std::map<int, std::vector<Accelerator>>& Tables() {
    static std::map<int, std::vector<Accelerator>> tables;
    return tables;
}

}  // namespace

void RegisterAccelerators(int id, std::vector<Accelerator> table) {
    // Registering an id again replaces its whole table; copies loaded earlier stay as they were.
    Tables()[id] = std::move(table);
}

std::vector<Accelerator> LoadAccelerators(int id) {
    const auto it = Tables().find(id);
    return it == Tables().end() ? std::vector<Accelerator>{} : it->second;
}

CommandId FindAccelerator(const std::vector<Accelerator>& table, unsigned key, unsigned modifiers) {
    const unsigned mask = FSHIFT | FCONTROL | FALT;
    for (const Accelerator& a : table) {
        // Modifier bits outside the mask are ignored on both sides, and the first match wins.
        if (a.key == key && (a.modifiers & mask) == (modifiers & mask)) return a.id;
    }
    return 0;
}

}  // namespace platform
