// The program's string table: every numbered user text with its English
// default and its German wording.  The entries are generated at build time
// from data/strings/german.tsv; the code passes the English default along
// with each number, so a number without an entry still has its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct StringTableEntry {
    std::uint32_t number;
    const char* english;  // the default the code passes (for checks)
    const char* german;   // what the user sees
};

// The number that means "no lookup": the English text is used as it stands.
inline constexpr std::uint32_t NO_TEXT_NUMBER = 0xFFFFFFFFu;

// Defined by the generated source, sorted by number, numbers unique.
extern const StringTableEntry g_StringTableEntries[];
extern const std::size_t g_StringTableSize;

std::span<const StringTableEntry> StringTable();
// The entry of a number, or null.
const StringTableEntry* FindStringTableEntry(std::uint32_t number);
