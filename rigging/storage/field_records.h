// The kernel's own copies of the field and component records it reports to
// the program, and their rows in the field file.
//
// A field record is a stripe record (DepthNo 1: ColumnNo and LevelNo hold the
// stripe's column and level counts), the start record (ColumnNo and LevelNo
// -1), a column record (LevelNo -1) or a level record (one bay).  Measures are
// metres and degrees; the kernel reports them as floats and the copies keep
// them as doubles, so the "%g" columns show the float's value in 15 digits
// (a reported 2.57 is written 2.5699999332428).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/exception.h"
#include "platform/base/format_settings.h"
#include "rigging/bravik.h"

namespace bravik {

// A failure of the result storage or its files that the caller must hear
// about (no install path, no file name for the project, a refused name).
class StorageError : public common::Exception {
public:
    using common::Exception::Exception;
};

// The text of a file the kernel reads: a byte-order mark selects UTF-8 or
// UTF-16; without one the bytes are UTF-8 when valid, else Windows-1252.
std::string DecodeReadText(std::string_view bytes);

class TFieldRecC {
public:
    int32_t StripeNo = 0;
    int32_t DepthNo = 0;
    int32_t ColumnNo = 0;
    int32_t LevelNo = 0;
    double X_Pos = 0;
    double Z_Pos = 0;
    double Y_Turn = 0;
    double Y_Pos = 0;
    double Width = 0;
    double Length = 0;
    double Height = 0;
    char W_Kind = 0;
    char L_Kind = 0;
    char H_Kind = 0;
    char Level_Kind = 0;
    // Components reported on this record; -1 on a stripe record that was
    // reported again.
    int32_t CompCount = 0;
    // Sums over the parts the program's export places on the record.
    double Weight = 0;
    double Time = 0;
    double Price = 0;
    bool IsSchutz = false;  // carries a protective part
    bool DoWrite = false;   // never set, never read; kept for the record shape

    // The keys, the seven measures and the four letters of a reported record.
    void CopyFrom(const TFieldRec& rec);

    // Appends a service number unless the record has it already.
    void AddServiceNo(int32_t serviceNo);
    // False while the record has no service list.
    bool HasServiceNo(int32_t serviceNo) const;
    double Area() const { return Length * Height; }

    // The field row without its "W," / "F," prefix: plain (the exchange
    // layout) or padded (fixed widths, for reading by eye).
    std::string CSVStr(bool useSpace) const;
    // Fills the record from a plain field row without its prefix.  Never
    // fails: a field that is empty or no number reads as 0, a missing field
    // as empty, fields beyond the twentieth are ignored.
    void FromCSVStr(std::string_view value, const platform::FormatSettings& formatSettings =
                                                platform::InvariantFormatSettings());
    static std::string CSVHeaderStr();

private:
    // Absent until the first AddServiceNo.
    std::optional<std::vector<int32_t>> serviceList_;
};

class TCompRecC {
public:
    int32_t StripeNo = 0;
    int32_t DepthNo = 0;
    int32_t ColumnNo = 0;
    int32_t LevelNo = 0;
    int32_t ServiceNo = 0;
    int32_t ExtTyp = 0;  // the FExtTyp of the reported record
    int32_t ExtNo = 0;
    int32_t AI_Width = 0;
    char ExtKind = 0;
    char W_Kind = 0;
    char FieldKind = 0;
    char Neighbour_Kind = 0;
    bool LRMirror = false;

    void CopyFrom(const TCompRec& rec);
    // The component row without its "C," prefix.
    std::string CSVStr(bool useSpace) const;
    // Names twelve columns; the rows carry LRMirror as a thirteenth value.
    static std::string CSVHeaderStr();
};

}  // namespace bravik
