// A small text format that describes a project as the program would hand it
// to the rigging kernel: walls with both outlines and their rectangles, the
// settings of every stripe, relations, lengths per length kind, extensions
// per level and field kind, staircases and fixed bays.
//
// One statement per line; '#' starts a comment; values are integers (mm,
// hundredths of a degree) unless said otherwise.  A header line opens a block
// that the following lines belong to:
//
//   placeholder layer=-1          the entry sent first for "S" (stripe 0)
//   defaults KEY=V ...            settings every stripe starts from
//   stripe N KEY=V ...            settings of stripe N (defaults, then these)
//   wall N KEY=V ...              a wall; keys: layer, begin=X,Y, end=X,Y,
//                                 centre=X,Y (straight when left out),
//                                 thickness, dormer, right_arc, scaffold (0/1,
//                                 default 1: the wall has stripe N), next=M
//                                 (the wall joined at this wall's end)
//
// Inside a wall block:
//   upper X,Y[,ANGLE[,CONNECT[,OUTSTAND[,GRADIENT]]]] ...
//                                     upper outline, left to right, with
//                                     the roof's outstand and gradient
//   lower X,Y[,ANGLE[,CONNECT]] ...   lower outline, right to left
//   rect L,T,R,B [depth=D] [right=0/1] [consider=0/1]
// The first point of each outline names the neighbour at that end (upper:
// the wall whose next is this one; lower: next) unless CONNECT is given.
//
// Inside a defaults or stripe block (a later line of the same key replaces):
//   lf LEVEL FIELD height=H width=W [wkind=C] | lf LEVEL FIELD none
//   lengths KIND V[:ANCHOR] ...
//   ext LEVEL FIELD KIND,TYP,NO,SERVICE ...
//   staircases P ...
//   fields ART,LENGTH,POS ...          (ART '_' stands for a blank)
//
// Settings keys: layer, manufact, system, wrench, y_abs, wall_distance,
// circle_distance, eaves, roof, ladder_access_distance, ladder_access_offset,
// angle_mode, circle_mode, right_overstand, left_overstand (max / min for
// the two end markers).
//
// Relations: one per wall and its next wall when both have stripes (kinds
// E and B, relation kind D) unless "relations none" is given; further lines
//   relation PRIM SEC [prim_kind=C] [sec_kind=C] [rel_kind=C] [angle=A]
// add a relation or change the one of that pair (angle in hundredths).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rigging/bravik.h"

namespace rigtest {

// A fixture that does not follow the format; what() names the line.
class FixtureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LfKind {
    int32_t height = 0;
    int32_t width = 0;
    char wKind = ' ';
};

struct Extension {
    char kind = ' ';
    int32_t typ = 0;
    int32_t no = 0;
    int32_t service = 0;
};

struct FixedField {
    char art = ' ';
    int32_t length = 0;
    int32_t pos = 0;
};

struct StripeSettings {
    int32_t layer = 0;
    int32_t manufact = 0;
    int32_t system = 0;
    int32_t wrench = 0;
    int32_t y_abs = 0;
    int32_t wall_distance = 0;
    int32_t circle_distance = 0;
    int32_t eaves = 0;
    int32_t roof = 0;
    int32_t ladder_access_distance = 0;
    int32_t ladder_access_offset = 0;
    int32_t angle_mode = 4500;
    int32_t circle_mode = 0;
    int32_t right_overstand = 0;
    int32_t left_overstand = 0;
    std::map<std::pair<char, char>, LfKind> lf;                        // (level kind, field kind)
    std::map<char, std::vector<std::pair<int32_t, int32_t>>> lengths;  // value, anchor grid
    std::map<std::pair<char, char>, std::vector<Extension>> extensions;
    std::vector<int32_t> staircases;
    std::vector<FixedField> fields;

    const LfKind* FindLf(char level, char field) const;
};

struct WallEntry {
    TWallRec rec{};
    int32_t next = 0;
    std::vector<TWallPointRec> upper;
    std::vector<TWallPointRec> lower;
    std::vector<TWallRectRec> rects;
    bool upperConnectGiven = false;
    bool lowerConnectGiven = false;
};

struct RelationEntry {
    int32_t prim = 0;
    int32_t sec = 0;
    std::optional<char> primKind, secKind, relKind;
    std::optional<int32_t> angle;
};

struct Fixture {
    std::optional<int32_t> placeholderLayer;
    StripeSettings defaults;
    std::map<int32_t, StripeSettings> stripes;  // stripe blocks as written
    std::vector<WallEntry> walls;
    std::vector<RelationEntry> relations;
    bool autoRelations = true;

    static Fixture Parse(std::string_view text);
    static Fixture Load(const std::filesystem::path& file);

    const WallEntry* FindWall(int32_t no) const;
    // The wall whose next is `no` (0 when none).
    int32_t PreviousWall(int32_t no) const;
    // The settings of stripe `no`: its block, else the defaults.
    const StripeSettings& SettingsOf(int32_t no) const;
    // The numbers of the walls with a stripe, in wall order.
    std::vector<int32_t> StripeNumbers() const;
};

}  // namespace rigtest
