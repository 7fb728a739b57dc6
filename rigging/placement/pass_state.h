// The state of the final planning pass that the placement routines read and
// write.  The pass owns one PlacementState per run, fills the stripe part at
// the start of every stripe and the column part while it walks the posts and
// bays, and hands it to the routines; the routines keep no state of their
// own.  A value the pass does not set is false, 0 or ' '.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "rigging/bravik.h"
#include "rigging/model/input_model.h"

namespace bravik {

// Receives every component in report order (the kernel wires it to
// HostLink::PutComp, which stores the record before calling the program).
using ComponentSink = std::function<void(const TCompRec&)>;
// Receives every level record in report order (HostLink::PutField).
using FieldSink = std::function<void(const TFieldRec&)>;
// The catalogue's service number of a width record (kind 'B', letter,
// width) for the stripe's system; -1 when absent.
using ServiceLookup = std::function<int32_t(int32_t width, char letter)>;

// The eight extension lists of a stripe, by (level kind, field kind).
struct StripeExtensions {
    ExtensionList AH, AA, AI, ZH, ZA, ZI, GH, GA;
};

struct PlacementState {
    // ---- stripe part (set at the start of every stripe) --------------------
    TStripeRec Stripe{};
    int32_t MainServiceNo = 0;
    StripeExtensions Ext;
    ComponentSink PutComp;
    FieldSink PutField;
    ServiceLookup ServiceOfWidth;
    TCompRec Comp{};    // shared component record; unset fields carry over
    TFieldRec Field{};  // shared field record

    std::vector<int32_t> HeightsS, HeightsA, HeightsP;  // level heights (Wert)
    int32_t LastHeight = 0;
    int32_t AnchorGrid = 0;
    bool AnchorGridOn = false;

    // Level marks: the column of the last diagonal pair per level, indexed
    // by level + LevelMarkBase.
    std::vector<TEbene> LevelMarks;
    int32_t LevelMarkBase = 0;

    bool HasAccess = false, Access921 = false;
    int32_t AccessType = 0, AccessFrameType = 0, AccessRailType = 0, AccessGuardType = 0,
            AccessStepType = 0;
    int32_t TypeH_A = 0, TypeH_Z = 0, TypeH_G = 0;
    bool System9 = false;
    bool SkipB = false, DoubleNode = false, EndDeck = false;
    bool DiagBlock = false, DiagBlockZ = false, ArcOutside = false;
    bool NegativeArc = false;
    char StripeNbKind = ' ', DeckNbKind = ' ', NbKindStart = ' ', NbKindEnd = ' ';
    char EndMark = ' ';
    char SysLetter3 = ' ', SysLetter4 = ' ';
    bool InnerCorner[2]{};  // [1] start, [0] far end
    bool OuterCorner[2]{};
    bool EndFlag[2]{};
    TStripeRec NbRecord[2]{};  // neighbour stripe records, [1] start
    int32_t EndBayStart = -1, EndBayEnd = -1;
    int32_t DiagStep = 1, NodeStart = 0, NodeEnd = 0;
    int32_t LastLengthIndexR = 0;  // last index of LengthListR

    // ---- column part (set while walking) --------------------------------------
    int32_t FirstColumn = 0, LastColumn = 0, CurColumn = 0;
    uint8_t LevelMode = 1;
    bool UpperZ = false;
    uint8_t ColumnCode = 0;
    int32_t DiagonalDir = 0;
    bool AtStart = true;
    char EndCode = 'X';
    char EndArtA = ' ', BayArt = ' ';
    bool FlagU = false, FlagF = false;
    bool BayFlag1 = false, BayFlag2 = false, BayFlag3 = false, BayFlag4 = false;
    bool BayMirror1 = false, BayMirror2 = false;
    bool NodeA = false, ShortEnd = false, NodeB = false, SkipA = false;
    bool TopNodeFlag = false, GTopPostFlag = false;
    bool Node511 = false, Node10 = false, Node70 = false;
    bool GRailFlag = false;
    int32_t StartLow = 0, NextLow = 0;
    int32_t ColOffset = 0, PrevOffset = 0, NextOffset = 0;
    int32_t GapA = 0, RailGapA = 0;
    bool GapFlagA = false, RailGapFlagA = false;
    int32_t LevelBound = 0, TopLevel = 0, TopLevelStep = 0, ZLevelOffset = 0;
    int32_t WidthU1 = 0, WidthU2 = 0;

    int32_t CurLevel = 0, ToLevel = 0, LevelOffset = 0;
    int32_t AdjustHeight = 0;
    int32_t BandLow = 32767, FirstLevel = -32767, BayLowLevel = 0;
    int32_t ColumnSpan = 1, EndColumn = 0;
    int32_t BayLengthIndex = 0;  // Ind of the bay's field
    bool DiagPlaced = false, DiagMirror = false, DeckMirror = false;
    int32_t DiagPhase = 0, DeckPhase = 0;

    // Level walk of a column (level records and node components).
    int32_t FieldIndex = 0, FieldCount = 0;
    int32_t Ruestplan = 1;
    bool CornerFlag[2]{};
    int32_t CornerAngle[2]{};  // 1/100 degree
    char SysLetter1 = ' ', SysLetter2 = ' ';
    bool DeckOne = false;
    int32_t MeasureGrid = 0;  // Ankerraster of the current catalogue measure
    int32_t StartCover = 0, EndCover = 0;  // level limits of the end pairs
    int32_t FarHigh = 0;                   // HighLevel of the post beyond the next bay
    int32_t NextBandLow = 32767, NextBandTop = -32767;
    int32_t NodeTop = 0, PrevBayTop = 0;
    char PrevBayArt = ' ';  // Art of the previous bay's field
    bool AnchorFlagA1 = false, AnchorFlagA2 = false, AnchorFlagA3 = false;
    bool AnchorFlagZ1 = false, AnchorFlagZ2 = false;

    bool FlagsS() const { return (BayFlag1 && BayFlag2) || BayFlag3 || BayFlag4; }
};

}  // namespace bravik
