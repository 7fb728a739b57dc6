// The final planning pass: the last step of a rigging run.  When it starts
// every stripe has its measurements, its layout alternatives and its chosen
// alternative.  The pass walks the layers and their stripes, reads each
// stripe's settings, works out its ends, its catalogue types and its level
// grid, reports the stripe, start, column and level records, and walks the
// bays of the chosen alternative from the first post line to the last (the
// bay walk), calling the placement routines for every post line and bay.
// Outside a bracket of runs it ends by writing the kernel's field files.
//
// Every loop is bounded by the counts the run gave it: the bays of a
// stripe by its alternative's bay list, the levels by the stripe's level
// grid (a stripe with more than kMaxStripeLevels levels is not rigged).
// A stripe the pass cannot rig (no level height, no wall, a wall without
// length or an arc without radius) is skipped with a trace and the kernel's
// message; a stripe whose layout has no bays is reported as a stripe record
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "rigging/layout/run_context.h"
#include "rigging/placement/column_place.h"
#include "rigging/placement/end_corner.h"
#include "rigging/placement/pass_state.h"
#include "rigging/placement/placement_lists.h"

namespace bravik {

// Levels one stripe may have (2 km of scaffold at 2 m a level); beyond it
// the level height or the wall is not plausible.
inline constexpr int64_t kMaxStripeLevels = 1000;

// The whole pass over the run's stripes (Ruesten hands over to it).
void RunFinalPass(RunContext& ctx);

// One post line of the bay walk: the bay's left (current) or right (next)
// post.
struct PostLine {
    int32_t Pos = 0;    // position along the stripe, mm
    ColumnPlace Place;  // plan point, turn, level range, contours
    int32_t Rest = 0;   // the rest below the lowest level, after the stack
    int32_t StackHeight = 0, StackEntries = 0;
    uint8_t ColumnCode = 0;
    std::vector<TEbene> Plan{TEbene{}};       // stacked heights; entry 0 unused
    int32_t GroundIndex = -1, TopIndex = -1;  // contour points at or after the post
    bool Anchor = false;
    AnchorRhythm Rhythm;
    bool NoFrameEnd = false;
};

// The working state of one pass; lives for one call of RunFinalPass.
class FinalPlanningPass {
public:
    explicit FinalPlanningPass(RunContext& ctx);
    void Run();

private:
    // ---- per stripe (final_pass.cpp) -------------------------------------
    void RigStripe(int32_t index);
    bool SetUpStripe(int32_t index);
    void FindEndNeighbours();
    void FindEndNeighbour(Side side);
    bool WallShape();
    void LettersAndDiagonals();
    void ReadCatalogueChoices();
    void AccessTypes();
    void RailAndFrameTypes();
    void HTypes();
    void PresenceFlags();
    void LoadLists();
    bool LevelGrid();
    void ArcGeometry();
    bool BayRange();
    void FirstPost();
    void StartRecords();
    void FirstPostLevels();
    void ReportEmptyStripe(const char* why);
    void SkipStripe(const char* why);
    void WriteResultFiles();

    // ---- helpers ----------------------------------------------------------
    PostLine PlacePost(int32_t prevPos, int32_t pos) const;
    void StackLevels(PostLine& post);
    uint8_t System9ColumnCode(int32_t rest) const;
    int32_t GroundIndexAt(int32_t pos) const;
    int32_t TopIndexAt(int32_t pos) const;
    EndAllowanceInput AllowanceInput() const;
    bool HasNeighbourRecord(Side side) const { return st_.NbRecord[side].Stripe_No > 0; }
    const TExtension* First(const ExtensionList& list, char kind) const {
        return InputModel::FindExtension(list, kind);
    }
    int32_t AnchorStepOf(const TFeld& field) const;
    int32_t LevelOfHeight(int64_t h) const;
    void ReportField();
    void DefaultLevels(bool zeroLowLevels);
    void CopyFlagsToState();
    bool Odd(int64_t v) const { return v % 2 != 0; }

    // ---- the bay walk (bay_walk.cpp) -------------------------------------
    void WalkBays();
    void WalkField(int32_t v);
    void SubBay(int32_t v, bool lastSubBay, int32_t rest);
    void BandOf(int32_t fromPos, int32_t toPos, bool split, int32_t& low, int32_t& top) const;
    void BayLowLimit(int32_t k, int32_t l);
    void BayUpperLimit(int32_t k, int32_t l);
    void ClearLevelMarks();
    void BayLetters(int32_t v, bool lastSubBay, int32_t k, int32_t l);
    int32_t BayLengthEntry() const;
    void BayRecords(int32_t lengthEntry);
    void BayLevels(int32_t v, bool lastSubBay);
    void PostComponentS(bool current, int32_t level);
    void CurrentPostNodes();
    void RollOver(int32_t v);
    const TVerbindung* ConnectionOf(const std::vector<TVerbindung>& list, int32_t field) const;
    void ClearMark(int64_t level);
    bool DiagonalAllowed(int32_t e, int32_t lh, int32_t r) const;

    RunContext& ctx_;
    InputModel& model_;
    PlacementState st_;

    // The stripe.
    TRuestung* stripe_ = nullptr;
    TWall* wall_ = nullptr;
    TRelation* rel_[2] = {nullptr, nullptr};
    TRuestung* nbStripe_[2] = {nullptr, nullptr};
    bool nbShort_[2] = {false, false};
    EndFlags flags_[2];
    bool isArc_ = false, closed_ = false;
    int32_t wallRadius_ = 0;
    int32_t wallAngle_ = 0;  // 1/100 degree
    bool manufacturerGroup5_ = false, railCode389_ = false, noRailExt_ = false;
    int32_t sysWidthKey_ = 0, sysValue4_ = 0, sysValue6_ = 0;
    PlacementLists lists_;
    std::vector<TFrei> freeAreas_;
    int32_t freeCount_ = 0;

    // The level grid.
    int64_t wallTop_ = 0, topExtra_ = 0, baseHeight_ = 0, lowestLevel_ = 0, levelCount_ = 0;
    int64_t upperLevels_ = 0, upperAtStart_ = 0, upperAtEnd_ = 0;
    int64_t levelHeight_ = 0;  // H(Z,H)

    // Arc geometry.
    int32_t arcStartAngle_ = 0, arcTurnBase_ = 0;
    double radiusRatio_ = 1.0;
    ColumnPlaceInput place_;

    // The bay range.
    std::vector<TFeld> fields_;  // the chosen alternative's bays, F[0] the start
    bool endBayKept_[2] = {false, false};
    EndAllowances allow_;
    int32_t aExtraStart_ = 0, aExtraEnd_ = 0, anchorStart_ = 0, anchorEnd_ = 0;
    int32_t rhythmStart_ = 0, rhythmEnd_ = 0, bayCount_ = 0, innerWidth_ = 0;
    bool beforeNodeStart_ = false;

    // The walk.
    PostLine cur_, next_;
    int32_t halfTurn_ = 0, bayTurn_ = 0, turnRef_ = 0;
    int32_t startColumnCode_ = 0;
    bool consoleNow_ = false, consoleNext_ = false, prevFlagU_ = false;
    int32_t prevBandLow_ = 32767, prevBandTop_ = -32767;
    int32_t bayLowRest_ = 0, toGradient_ = 0, bayTop_ = 0;
    bool reachesTop_ = false, prevReachesTop_ = false;
    int32_t prevToLevel_ = 0;
    int32_t curAnchorStep_ = 2, nextAnchorStep_ = 2;
    int32_t columnCounter_ = 0, anchorStartColumn_ = 0, diagonalCounter_ = 0;
    int32_t startField_ = 0;  // the field index of the stripe's first bay
    int32_t eIndex_ = 0;      // the access bay's index into LengthListE
    bool fullLevel_ = false;
    const TVerbindung* connA_ = nullptr;
    const TVerbindung* prevConnA_ = nullptr;
    const TVerbindung* connB_ = nullptr;
    int32_t startD1_ = 0, startD2_ = 0;  // the start end bay's lengths (step 12)
    char bayArtCopy_ = ' ';
    bool noFrameEnd_ = false;
    uint8_t lengthIndexFlag_ = 0;
    int32_t bayLh_ = 0, bayR_ = 0;
    int32_t bayIndex_ = 0;  // the bay's index into the length list of its letter  // adjusting
                            // heights of the bay's posts at its low level
};

// The split of a 'U' field into standard sub-bays (at least one, at most a
// bounded number).
BaySplit SplitOfField(const InputModel& model, const TFeld& field, bool system9);

}  // namespace bravik
