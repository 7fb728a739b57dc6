/*
 * Finds a numbered text by binary search in the generated table. This relies on the entries being
 * sorted by number; a number without an entry gives null.
 */
#include "app/doc/string_table.h"

#include <algorithm>

std::span<const StringTableEntry> StringTable() {
    return {g_StringTableEntries, g_StringTableSize};
}

const StringTableEntry* FindStringTableEntry(std::uint32_t number) {
    const auto table = StringTable();
    const auto it =
        std::lower_bound(table.begin(), table.end(), number,
                         [](const StringTableEntry& e, std::uint32_t n) { return e.number < n; });
    return it != table.end() && it->number == number ? &*it : nullptr;
}
