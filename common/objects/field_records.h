// What the material list needs of the field records of a rigging run (the
// field file "_FRS.csv" that the rigging kernel writes and reads): the bays
// by stripe, column and level with their length and height.  The reading of
// that file belongs to the rigging kernel's field-record storage; the
// library that generates material lists hands its reader in as a
// FieldRecordLoader, so the format has one reader only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace common {

struct TFieldRecordSize {
    int32_t StripeNo = 0;
    int32_t ColumnNo = 0;
    int32_t LevelNo = 0;
    double Length = 0;  // metres
    double Height = 0;  // metres

    double Area() const { return Length * Height; }
};

// Reads the field records of a field file, in file order; throws when the
// file cannot be read.
using FieldRecordLoader =
    std::function<std::vector<TFieldRecordSize>(const std::filesystem::path& fieldFile)>;

}  // namespace common
