// Everything the program hands the kernel: walls with their outlines and
// rectangles, the stripes to rig with their run state, the relations between
// stripes, the allowed lengths of each length kind, extensions, staircases
// and prescribed bays.  The put exports fill these lists (PutWall ...
// PutFields below); the driver and the placing code read them.
//
// Pairs indexed by a side: kRight (index 0, "False") is the right end of a
// stripe, kLeft (index 1, "True") its left end, where the upper outline
// starts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "rigging/bravik.h"

namespace bravik {

inline constexpr int32_t kMaxInt = 2147483647;
inline constexpr int32_t kMinInt = -2147483647 - 1;  // $80000000
// The value of a layout alternative that has not been evaluated.
inline constexpr int32_t kUnevaluated = 32767;
// Largest coordinate, height or length the put exports accept (mm); larger
// values would overflow the sums and products of the measurements.
inline constexpr int32_t kMaxCoordinate = 10000000;

enum Side : int { kRight = 0, kLeft = 1 };
using Bool_Integer_Array = std::array<int32_t, 2>;  // [kRight], [kLeft]
using Bool_Flag_Array = std::array<bool, 2>;

// The four end variants of a stripe (1..4).
using AIndex = int32_t;

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TVerbindung {
    uint8_t FeldNr = 0;
    int32_t Abstand = 0;
    int32_t yUnten = 0;
    int32_t yOben = 0;
};

// One bay of a layout alternative: its length kind, the index into the
// length list of that kind, and its position.
struct TFeld {
    char Art = 0;
    uint8_t Ind = 0;
    int32_t Pos = 0;
};

// One layout alternative (end variant) of a stripe.
struct TArt {
    explicit TArt(int32_t pGewichtung = 0) : Bisher(pGewichtung) {}
    int32_t AnzFeld = 0;
    int32_t Verbind = 0;
    Bool_Integer_Array Ausgleich{};
    int32_t Bisher = 0;
    int32_t Abweich = kUnevaluated;
    int32_t Wert = kUnevaluated;
    int32_t Offset = 0;
    Bool_Integer_Array Ruestkante{};
    uint8_t Status = 0;
    std::vector<TFeld> RahmenColl;
};

// One stripe to rig with its run state.
struct TRuestung {
    TRuestung(int32_t pStripe_No, int32_t pLayer_No, int32_t pRight_Offset, int32_t pLeft_Offset);

    // The alternative of end variant a (1..4); throws std::out_of_range.
    TArt& Art(AIndex a) { return Ruestarten.at(static_cast<size_t>(a - 1)); }
    const TArt& Art(AIndex a) const { return Ruestarten.at(static_cast<size_t>(a - 1)); }

    int32_t Stripe_No = 0;
    int32_t Layer_No = 0;
    int32_t AnzInternVerb = 0;
    int32_t GeruestRadius = 0;
    int32_t AbweichWinkel = 0;
    int32_t RundungAusgl = 0;
    int32_t Main_Service_No = 0;
    int32_t WandLaenge = 0;
    int32_t DurchWandHoehe = 0;
    int32_t DurchWandNiveau = 0;
    int32_t MaxWandDistanz = 0;
    int32_t MaxWandHoehe = 0;
    int32_t MinWandNiveau = 0;
    bool KurzeBahn = false;
    bool EngerKreis = false;
    Bool_Integer_Array Local_Int_Offset{};
    Bool_Integer_Array AusglWinkel{};
    Bool_Integer_Array BelagAusgl{};
    Bool_Integer_Array GelaenderAusgl{};
    Bool_Integer_Array VerbindFeld{};
    Bool_Integer_Array VerbindAbstand{};
    AIndex Ruestplan = 1;
    AIndex TempRuestplan = 1;
    std::array<TArt, 4> Ruestarten{TArt(0), TArt(0), TArt(0), TArt(0)};
    // False when the program's stripe record was not riggable (no number, no
    // main field height or width); such a stripe is left out of the run and
    // has no measurements.
    bool Riggable = true;
};

struct TEbene {
    int32_t Ebene = 0;
};

struct TKante {
    int32_t ZKante = 0;
    int32_t EKante = 0;
    int32_t KLaenge = 0;
    int32_t KHoehe = 0;
    int32_t KPlus = 0;
    int32_t KMinus = 0;
};

// An allowed length with its anchor grid and its rating.
struct TMaszWertung {
    TMaszWertung(int32_t pWert, int32_t pAR, uint8_t pBW)
        : OrgWert(pWert), Wert(pWert), Ankerraster(pAR), Bewertung(pBW) {}
    int32_t OrgWert = 0;
    int32_t Wert = 0;
    int32_t Ankerraster = 0;
    uint8_t Bewertung = 0;
};

struct TFrei {
    int32_t FLaenge = 0;
    int32_t FHoehe = 0;
};

// A point of a wall outline: X along the wall from its begin, Y a height.
struct TWallPoint {
    TPoint WPoint;
    int32_t Angle = 0;
    int32_t Connect_to_Wall_No = 0;
    int32_t Mod_X = 0;
    int32_t Outstand = 0;
    int32_t Left_Outstand = 0;
    int32_t Right_Outstand = 0;
    int32_t Gradient = 0;
};

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

struct TWallRect {
    TRect WRect;
    int32_t Depth = 0;
    bool RightRect = false;
    bool Consider_for_Scaffold = true;
};

struct TWall {
    int32_t Wall_No = 0;
    int32_t Layer_No = 0;
    TPoint Wall_Begin;
    TPoint Wall_End;
    TPoint Wall_Centre;
    int32_t Thickness = 300;
    int32_t Dormer_Offset = 0;
    bool RightArc = false;
    bool Surround_by_Scaff = true;
    std::vector<TWallPoint> Polyline_1;  // upper outline, left to right
    std::vector<TWallPoint> Polyline_2;  // lower outline, right to left
    std::vector<TWallRect> Rectangles;
};

struct TStaircase {
    int32_t Wall_Offset = 0;
};

struct TExtension {
    int32_t Service_No = 0;
    int32_t Ext_Typ = 0;
    int32_t Ext_No = 0;
    char Ext_Kind = 0;
};

struct TRelation {
    int32_t Prim_Stripe_No = 0;
    int32_t Sec_Stripe_No = 0;
    char Prim_Connect_Kind = 0;
    char Sec_Connect_Kind = 0;
    char Rel_Kind = 0;
    TPoint Inner_Int;
    TPoint Outer_Int;
    int32_t CornerAngle = 0;
    int32_t Angle_Mode = 4500;
    bool InwardCorner = false;
    bool ObtuseCorner = false;
    bool Fixed = false;
};

// The scaffold-system record of the stripe being worked on.
struct TSystemRecord {
    int32_t Manufact_No = 0;
    int32_t System_No = 0;
    std::array<int32_t, 7> SysValue{};  // SysValue1 .. SysValue7
    std::array<char, 4> SysLetter{};    // SysLetter1 .. SysLetter4
};

using LengthList = std::vector<TMaszWertung>;
using ExtensionList = std::vector<TExtension>;
using FieldList = std::vector<TFeld>;

// What a put export did with its input.
enum class PutResult { Done, NoTarget, OutOfRange, NoCurrentWall };

// The first element of each number in a list of owned elements, found
// through a hash index of positions that follows appends and a cleared or
// replaced list.  Elements keep their numbers; every hit is checked, and a
// list reordered in place is searched plainly and indexed anew.
template <class T, int32_t T::*Number>
class FirstByNumber {
public:
    T* Find(const std::vector<std::unique_ptr<T>>& list, int32_t number) {
        const size_t n = list.size();
        if (indexed_ > n || (indexed_ > 0 && list[indexed_ - 1].get() != last_)) Clear();
        for (; indexed_ < n; ++indexed_) first_.emplace((*list[indexed_]).*Number, indexed_);
        last_ = n > 0 ? list[n - 1].get() : nullptr;
        const auto hit = first_.find(number);
        if (hit == first_.end()) return nullptr;
        if ((*list[hit->second]).*Number == number) return list[hit->second].get();
        Clear();
        for (const auto& e : list) {
            if ((*e).*Number == number) return e.get();
        }
        return nullptr;
    }

private:
    void Clear() {
        first_.clear();
        indexed_ = 0;
        last_ = nullptr;
    }

    std::unordered_map<int32_t, size_t> first_;
    size_t indexed_ = 0;  // the elements [0, indexed_) are in first_
    const T* last_ = nullptr;
};

class InputModel {
public:
    InputModel() = default;
    InputModel(const InputModel&) = delete;
    InputModel& operator=(const InputModel&) = delete;

    // ---- put exports (the run-state checks are the kernel's) --------------
    // Wall_No -2 (walls.txt) and -1 (empty the list) are handled by the
    // kernel; every other number adds or replaces a wall.  A record with a
    // coordinate out of range is refused and leaves no current wall, so the
    // points that follow it are dropped rather than given to another wall.
    PutResult PutWall(const TWallRec& rec);
    void ClearWalls();
    PutResult PutWallPoint(const TWallPointRec& rec);
    PutResult PutWallRect(const TWallRectRec& rec);
    // Each returns the index of the new entry, or -1 when refused (out of
    // range, or no question pending for the list it fills); `why` tells.
    int32_t PutScaffolds(int32_t stripeNo, int32_t layerNo, int32_t rightOffset, int32_t leftOffset,
                         PutResult& why);
    int32_t PutRelations(const TRelationRec& rec, PutResult& why);
    int32_t PutLengths(int32_t wert, int32_t ankerraster, PutResult& why);
    int32_t PutExtensions(char extKind, int32_t extTyp, int32_t extNo, int32_t serviceNo,
                          PutResult& why);
    int32_t PutStaircases(int32_t wallOffset, PutResult& why);
    int32_t PutFields(char art, int32_t length, int32_t pos, PutResult& why);

    // ---- lookups ------------------------------------------------------------
    // The first relation of RelationList between stripes a and b (either
    // order); null when a = b or none links them.  Found through an index
    // that follows appends to RelationList and a cleared list; code that
    // changes the stripe numbers of relations in place calls
    // InvalidateRelationIndex.
    TRelation* FindRelation(int32_t a, int32_t b);
    void InvalidateRelationIndex();
    int32_t CountInternalConnections(int32_t stripeNo) const;
    // The first wall of WallList, or stripe of StripeList, with the number;
    // null when none.  Found through indexes that follow appends and a
    // cleared list (walls and stripes keep their numbers): every wall put
    // looks for its number, and a run puts all walls.
    TWall* FindWall(int32_t wallNo);
    TRuestung* FindStripe(int32_t stripeNo);
    // Number of consecutive stripes of `layer`; first gets the index of the
    // first of them (-1 when none).  Stops at the first higher layer.
    int32_t LayerRange(int32_t layer, int32_t& first) const;
    static const TExtension* FindExtension(const ExtensionList& list, char kind);
    // The length list of kind "A", "U", "G", "S", "R", "E" or "K"; null for
    // any other letter.
    LengthList* LengthListOf(char kind);
    // The lists putFields picks from: "A", "E", "K", "R", "S", "U".
    LengthList* FieldLengthListOf(char kind);

    // ---- the lists ------------------------------------------------------
    LengthList LengthListA, LengthListU, LengthListG, LengthListS, LengthListR, LengthListE,
        LengthListK;
    LengthList SortedListS, SortedListE;
    std::vector<std::unique_ptr<TWall>> WallList;
    std::vector<std::unique_ptr<TRelation>> RelationList;
    std::vector<std::unique_ptr<TRuestung>> StripeList;
    // The staircases of the current stripe; exists only during a run.
    std::optional<std::vector<TStaircase>> StaircaseList;
    TWall* CurrentWall = nullptr;

    // The lists the pending question fills; null while no question for them
    // is pending, so a put outside its question is refused.
    std::vector<std::unique_ptr<TRuestung>>* StripeTarget = nullptr;
    LengthList* LengthTarget = nullptr;
    ExtensionList* ExtensionTarget = nullptr;
    FieldList* FieldTarget = nullptr;
    std::vector<TStaircase>* StaircaseTarget = nullptr;

    std::string CatalogueFolder = ".";
    std::string CatalogueLanguage = "DE";
    TSystemRecord SystemRecord;
    int32_t SysWidthKey = 0;

private:
    void SyncRelationIndex();

    // Position of the first relation of each pair of stripe numbers.
    std::unordered_map<uint64_t, size_t> relationIndex_;
    size_t relationsIndexed_ = 0;
    const TRelation* lastIndexed_ = nullptr;
    FirstByNumber<TWall, &TWall::Wall_No> wallIndex_;
    FirstByNumber<TRuestung, &TRuestung::Stripe_No> stripeIndex_;
};

// Whether v is a coordinate, height or length the kernel accepts.
inline bool InRange(int64_t v) {
    return v >= -kMaxCoordinate && v <= kMaxCoordinate;
}

}  // namespace bravik
