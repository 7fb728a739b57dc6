// The kind, width, decimals and unit of each edit field of the libraries'
// forms, from the section "Types" of Types.ini in the resource folder:
//   Weight=F, 8, 2, kg      (kind, length, decimals, unit)
//   Name=S, 20              (text of at most 20 characters)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {

enum class TValueArt { vaUnknown, vaString, vaChar, vaInteger, vaFloat, vaComboBox };

struct TValue {
    std::string Name;
    TValueArt Art = TValueArt::vaUnknown;
    int32_t Len = 0;
    int32_t Digits = 0;
    std::string Units;
};

class TValuesChecker {
public:
    // Stores the folder (with its trailing separator) and appends the rules
    // of its Types.ini in file order; false when the file is missing.  Rules
    // read before stay, and the first rule of a name wins every lookup.
    bool SetResourcePath(std::string_view resourcePath);

    // Art := vaString, Len := 0, Digits := 0, then the first rule named
    // exactly (case-sensitive) "ClassName.MemberName" overwrites them and the
    // unit; without a rule the unit keeps its value.
    void GetText(std::string_view className, std::string_view memberName, TValueArt& art,
                 int32_t& len, int32_t& digits, std::string& units) const;
    // The same for a rule named memberName.
    void GetText(std::string_view memberName, TValueArt& art, int32_t& len, int32_t& digits,
                 std::string& units) const;

    const std::vector<TValue>& Values() const { return values_; }

    // One rule from its key and its comma-separated list.
    static TValue ParseRule(std::string_view name, std::string_view list);

private:
    std::string resourcePath_;
    std::vector<TValue> values_;
};

}  // namespace common
