/*
 * Copies reported field and component records into the kernel's own types and turns them to and
 * from comma-separated rows. The storage's Add and PutComp fill records through CopyFrom,
 * WriteText asks CSVStr for the rows, and LoadFromText hands "F," rows back to FromCSVStr. The
 * column order is shared by CSVStr, FromCSVStr and CSVHeaderStr, so a new column has to go in at
 * the same place in all three. Component rows are written here but have no reader.
 */
#include "rigging/storage/field_records.h"

#include <algorithm>

#include "common/csv_line.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace bravik {

namespace {

std::string Format(std::string_view format, std::initializer_list<platform::FormatArg> args) {
    return platform::DelphiFormat(format, args);
}

// A kind letter is the one 8-bit character stored; the file is UTF-8, so a
// letter above 127 is written as its Windows-1252 character.
std::string Letter(char c) {
    return platform::Cp1252ToUtf8(std::string_view(&c, 1));
}

int32_t Flag(bool b) {
    return b ? 1 : 0;
}

}  // namespace

// ---- TFieldRecC ---------------------------------------------------------------------

void TFieldRecC::CopyFrom(const TFieldRec& rec) {
    // Count, sums, IsSchutz and the service list stay as they are. TFieldRecStorage::Add relies on
    // this: it sets CompCount to -1 on a repeated stripe before copying, and the value survives.
    StripeNo = rec.StripeNo;
    DepthNo = rec.DepthNo;
    ColumnNo = rec.ColumnNo;
    LevelNo = rec.LevelNo;
    X_Pos = rec.X_Pos;
    Z_Pos = rec.Z_Pos;
    Y_Turn = rec.Y_Turn;
    Y_Pos = rec.Y_Pos;
    Width = rec.Width;
    Length = rec.Length;
    Height = rec.Height;
    W_Kind = rec.W_Kind;
    L_Kind = rec.L_Kind;
    H_Kind = rec.H_Kind;
    Level_Kind = rec.Level_Kind;
}

void TFieldRecC::AddServiceNo(int32_t serviceNo) {
    if (!serviceList_) serviceList_.emplace();
    if (std::find(serviceList_->begin(), serviceList_->end(), serviceNo) == serviceList_->end()) {
        serviceList_->push_back(serviceNo);
    }
}

bool TFieldRecC::HasServiceNo(int32_t serviceNo) const {
    return serviceList_ &&
           std::find(serviceList_->begin(), serviceList_->end(), serviceNo) != serviceList_->end();
}

std::string TFieldRecC::CSVStr(bool useSpace) const {
    // X_Pos, Z_Pos and Y_Turn go out with "%g", the other measures rounded to three decimals, the
    // time to whole seconds. A float 2.57 thus reads 2.5699999332428 as X_Pos but 2.570 as Width,
    // and a record loaded again holds the rounded values.
    if (!useSpace) {
        return Format("%d,%d,%d,%d,%g,%g,%g,%.3f,%.3f,%.3f,%.3f",
                      {StripeNo, DepthNo, ColumnNo, LevelNo, X_Pos, Z_Pos, Y_Turn, Y_Pos, Width,
                       Length, Height}) +
               "," + Letter(W_Kind) + "," + Letter(L_Kind) + "," + Letter(H_Kind) + "," +
               Letter(Level_Kind) + "," + platform::FormatInt(CompCount) +
               Format(",%.3f,%.0f,%.2f,%d", {Weight, Time, Price, Flag(IsSchutz)});
    }
    // The widths are minimums: a longer number is written in full and shifts the rest of its row.
    return Format("%2d,%2d,%2d,%2d,%7.3f,%7.3f,%7.3f,%7.3f,%7.3f,%7.3f,%7.3f",
                  {StripeNo, DepthNo, ColumnNo, LevelNo, X_Pos, Z_Pos, Y_Turn, Y_Pos, Width, Length,
                   Height}) +
           ", " + Letter(W_Kind) + ", " + Letter(L_Kind) + ", " + Letter(H_Kind) + ", " +
           Letter(Level_Kind) + ", " + platform::FormatInt(CompCount) +
           Format(", %7.3f, %7.0f, %7.2f,%d", {Weight, Time, Price, Flag(IsSchutz)});
}

void TFieldRecC::FromCSVStr(std::string_view value,
                            const platform::FormatSettings& formatSettings) {
    // The fields are read by position, so these calls must keep the order in which CSVStr writes
    // them. The service list is not part of the row and stays untouched.
    common::TCSVLine line(value, formatSettings, ',');
    StripeNo = line.GetInt();
    DepthNo = line.GetInt();
    ColumnNo = line.GetInt();
    LevelNo = line.GetInt();
    X_Pos = line.GetFloat();
    Z_Pos = line.GetFloat();
    Y_Turn = line.GetFloat();
    Y_Pos = line.GetFloat();
    Width = line.GetFloat();
    Length = line.GetFloat();
    Height = line.GetFloat();
    W_Kind = line.GetChar();
    L_Kind = line.GetChar();
    H_Kind = line.GetChar();
    Level_Kind = line.GetChar();
    CompCount = line.GetInt();
    Weight = line.GetFloat();
    Time = line.GetFloat();
    Price = line.GetFloat();
    IsSchutz = line.GetBool();
}

std::string TFieldRecC::CSVHeaderStr() {
    // WriteText puts "#," before these names, and LoadFromText skips the line because it does not
    // start with F.
    return "StripeNo,DepthNo,ColumnNo,LevelNo,X_Pos,Z_Pos,Y_Turn,Y_Pos,Width,Length,Height,"
           "W_Kind,L_Kind,H_Kind,Level_Kind,CompCount,Weight,Time,Price,IsSchutz";
}

// ---- TCompRecC -----------------------------------------------------------------------

void TCompRecC::CopyFrom(const TCompRec& rec) {
    // Any nonzero LRMirror becomes true, so the row shows 1 whatever the reported value was.
    StripeNo = rec.StripeNo;
    DepthNo = rec.DepthNo;
    ColumnNo = rec.ColumnNo;
    LevelNo = rec.LevelNo;
    ServiceNo = rec.ServiceNo;
    ExtTyp = rec.FExtTyp;
    ExtNo = rec.ExtNo;
    AI_Width = rec.AI_Width;
    ExtKind = rec.ExtKind;
    W_Kind = rec.W_Kind;
    FieldKind = rec.FieldKind;
    Neighbour_Kind = rec.Neighbour_Kind;
    LRMirror = rec.LRMirror != 0;
}

std::string TCompRecC::CSVStr(bool useSpace) const {
    // Padded, the numbers 1, 0, 2, 3, 17, 0, 0, 109 give " 1, 0, 2, 3, 17,  0,  0,109"; plain,
    // they give "1,0,2,3,17,0,0,109".
    const std::string_view numbers =
        useSpace ? "%2d,%2d,%2d,%2d,%3d,%3d,%3d,%3d" : "%d,%d,%d,%d,%d,%d,%d,%d";
    const std::string_view sep = useSpace ? ", " : ",";
    std::string row =
        Format(numbers, {StripeNo, DepthNo, ColumnNo, LevelNo, ServiceNo, ExtTyp, ExtNo, AI_Width});
    // This order must match the last four names of CSVHeaderStr.
    for (const char c : {ExtKind, W_Kind, FieldKind, Neighbour_Kind}) {
        row.append(sep);
        row.append(Letter(c));
    }
    row.append(sep);
    row.append(LRMirror ? "1" : "0");
    return row;
}

std::string TCompRecC::CSVHeaderStr() {
    return "StripeNo,DepthNo,ColumnNo,LevelNo,ServiceNo,ExtTyp,ExtNo,AI_Width,ExtKind,W_Kind,"
           "FieldKind,Neighbour_Kind";
}

}  // namespace bravik
