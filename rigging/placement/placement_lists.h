// Small questions the final pass asks of the stripe's placement lists:
// which combination of level heights fills a height best, how a long bay
// splits into catalogue lengths, which catalogue length is next for a gap,
// the free areas of a wall, and the per-level column of the last diagonal
// pair.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "rigging/model/input_model.h"

namespace bravik {

// Best combination of standard heights not above a rest.  Plans hold
// indexes into the heights; entry 0 is a dummy.
struct LevelCombination {
    std::vector<TEbene> LevelPlan{TEbene{}};
    std::vector<TEbene> BestPlan{TEbene{}};
    int32_t BestSum = 0;
    int32_t BestCount = 0;
};

// Depth-first search over heights (each may repeat) for the largest sum not
// above rest; a sum replaces the best only when strictly larger.  Heights
// that are not positive are skipped (they would never use up the rest).
void CombineLevels(const std::vector<TMaszWertung>& heights, LevelCombination& c, int32_t start,
                   int32_t count, int32_t rest, int32_t sum);

struct BaySplit {
    int32_t Index = 0;  // index into the standard lengths
    int32_t Count = 0;
    int32_t Rest = 0;
    int32_t Total = 0;
    bool Valid = true;  // false: index outside the bay lengths
};
// Splits entry index of lengthsU into standard lengths of lengthsS.  rest
// is the caller's rest, kept where the rule leaves it.
BaySplit SplitBayLength(const LengthList& lengthsU, const LengthList& lengthsS, int32_t index,
                        bool system9, int32_t rest);

// The index flag of the next catalogue length for a gap: 1 when even the
// shortest one reached is still shorter than the gap, 0 at the last entry,
// else the entry's index + 1.  allowance is the joint allowance of the end
// (0 when the end has no joining stripe); length is reduced by it.
uint8_t FindLengthIndex(const LengthList& lengthsA, int32_t allowance, int32_t& length);

// How far a level mark may lie from the list's ends.
constexpr int64_t kMaxLevelMarks = 65536;

// Records value for level in marks (indexed by level + base), growing the
// list at either end; base grows when the level lies below the front.
void SetLevelEntry(std::vector<TEbene>& marks, int32_t& base, int32_t level, int32_t value);
// The entry of a level, or null outside the list.
TEbene* LevelEntry(std::vector<TEbene>& marks, int32_t base, int32_t level);

// The corner points of the wall's openings, first entry (0, 0); count is
// the number of entries after the first.
void LoadFreeAreas(const TWall& wall, std::vector<TFrei>& areas, int32_t& count);

}  // namespace bravik

namespace bravik {

// The lists loaded at the start of every stripe.
struct PlacementLists {
    LengthList HeightsS, HeightsA, HeightsP;
    std::vector<TVerbindung> ConnListA, ConnListB;
    int32_t AnchorGrid = 0;
    bool AnchorGridOn = false;
    int32_t LastHeight = 0;
};

// Reads a catalogue measure list (manufacturer and system are the
// stripe's): kind, letter, list to fill.
using MeasureReader = std::function<void(char kind, char letter, LengthList& list)>;
// Asks the program for the allowed lengths of one kind (AskForData "L").
using LengthAsker = std::function<void(char kind, uint8_t flag)>;

struct PlacementListsInput {
    InputModel* Model = nullptr;
    const TRuestung* Stripe = nullptr;
    TWall* Wall = nullptr;
    int32_t WallEnd = 0;  // the wall's developed length: bound of the shift
    int32_t WallDistance = 0;
    int32_t UpperWidth = 0;  // W(Z,H)
    MeasureReader ReadMeasures;
    LengthAsker AskLengths;
};

// Loads the height and length lists, asks the program's lengths, sets Mod_X
// of every wall point and fills the connection lists of both wall faces.
void LoadPlacementLists(const PlacementListsInput& in, PlacementLists& out);

}  // namespace bravik
