// The in-memory form of one hive and its text file format.  Internal to the
// registry; the program uses registry.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace platform::registry_detail {

// Case-insensitive form of a name: ASCII and Latin-1 letters folded to lower
// case, every other byte kept.
std::string FoldName(std::string_view name);

struct RegValue {
    std::string name;
    ValueKind kind = ValueKind::String;
    std::string text;
    uint32_t number = 0;
};

struct RegKey {
    std::string name;
    std::vector<RegValue> values;  // in the order first written
    std::vector<RegKey> subkeys;   // sorted by folded name

    const RegKey* Child(std::string_view part) const;
    RegKey& ChildOrCreate(std::string_view part);
    const RegValue* Find(std::string_view value_name) const;
    RegValue* Find(std::string_view value_name);
    RegValue& FindOrCreate(std::string_view value_name);
    bool RemoveValue(std::string_view value_name);
    bool RemoveChild(std::string_view part);
};

// Splits "A\B\C" into its parts; one leading and one trailing '\' are
// dropped; nullopt when a part is empty ("A\\B").
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path);

const RegKey* Walk(const RegKey& root, const std::vector<std::string>& parts);
RegKey* Walk(RegKey& root, const std::vector<std::string>& parts);
RegKey& WalkOrCreate(RegKey& root, const std::vector<std::string>& parts);

// The file text of a hive, and back.  Parse throws RegistryError naming the
// line; origin names the file in the message.
std::string Serialize(const RegKey& root);
RegKey Parse(std::string_view text, std::string_view origin);

}  // namespace platform::registry_detail
