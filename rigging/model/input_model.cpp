/*
 * Keeps the input of a run and takes it in through the put functions, which check their values,
 * convert the records and append to lists. Wall points and rectangles go to the wall put last,
 * relations straight to their list, and the other answers to the list a target pointer opens for
 * the length of a question. A refused call appends nothing and gives its reason as a PutResult;
 * calls that return an index give -1 then. The lookups below find walls, stripes and relations by
 * number and length lists by letter.
 */
#include "rigging/model/input_model.h"

#include <algorithm>

namespace bravik {

namespace {

TPoint ToPoint(const TRecPoint& p) {
    return {p.X, p.Y};
}

bool PointInRange(const TRecPoint& p) {
    return InRange(p.X) && InRange(p.Y);
}

// The index returned is the item's place in the list, which holds as long as nothing before it is
// removed.
template <class List>
int32_t Append(List& list, typename List::value_type item) {
    list.push_back(std::move(item));
    return static_cast<int32_t>(list.size() - 1);
}

}  // namespace

TRuestung::TRuestung(int32_t pStripe_No, int32_t pLayer_No, int32_t pRight_Offset,
                     int32_t pLeft_Offset)
    : Stripe_No(pStripe_No), Layer_No(pLayer_No) {
    Local_Int_Offset[kRight] = pRight_Offset;
    Local_Int_Offset[kLeft] = pLeft_Offset;
}

// ---- put exports -------------------------------------------------------------

PutResult InputModel::PutWall(const TWallRec& rec) {
    if (!PointInRange(rec.Wall_Begin) || !PointInRange(rec.Wall_End) ||
        !PointInRange(rec.Wall_Centre) || !InRange(rec.Thickness) || !InRange(rec.Dormer_Offset)) {
        // Without this, the points and rectangles sent after a refused wall would be added to the
        // wall before it.
        CurrentWall = nullptr;
        return PutResult::OutOfRange;
    }
    TWall* wall = FindWall(rec.Wall_No);
    if (wall != nullptr) {
        // A wall sent again is refilled in place: its old outline must go, or the new points would
        // be appended to it. Pointers to the wall stay valid.
        wall->Polyline_1.clear();
        wall->Polyline_2.clear();
        wall->Rectangles.clear();
    } else {
        // Each wall is an object of its own on the heap, so CurrentWall keeps pointing to it when
        // the list grows and moves its entries.
        WallList.push_back(std::make_unique<TWall>());
        wall = WallList.back().get();
    }
    wall->Wall_No = rec.Wall_No;
    wall->Layer_No = rec.Layer_No;
    wall->Wall_Begin = ToPoint(rec.Wall_Begin);
    wall->Wall_End = ToPoint(rec.Wall_End);
    wall->Wall_Centre = ToPoint(rec.Wall_Centre);
    wall->Thickness = rec.Thickness;
    wall->Dormer_Offset = rec.Dormer_Offset;
    wall->RightArc = rec.RightArc != 0;
    wall->Surround_by_Scaff = rec.Surround_by_Scaff != 0;
    CurrentWall = wall;
    return PutResult::Done;
}

void InputModel::ClearWalls() {
    // Reset along with the list, as it points to one of the walls freed here; points sent
    // afterwards are refused until a new wall is put.
    CurrentWall = nullptr;
    WallList.clear();
}

// Needs an accepted PutWall before it. Points keep the order of the calls, and a Poly value other
// than 1 selects the second polyline.
PutResult InputModel::PutWallPoint(const TWallPointRec& rec) {
    if (CurrentWall == nullptr) return PutResult::NoCurrentWall;
    if (!InRange(rec.X) || !InRange(rec.Y)) return PutResult::OutOfRange;
    TWallPoint point;
    point.WPoint = {rec.X, rec.Y};
    point.Angle = rec.Angle;
    point.Connect_to_Wall_No = rec.Connect_to_Wall_No;
    point.Mod_X = rec.Mod_X;
    point.Outstand = rec.Outstand;
    point.Left_Outstand = rec.Left_Outstand;
    point.Right_Outstand = rec.Right_Outstand;
    point.Gradient = rec.Gradient;
    (rec.Poly == 1 ? CurrentWall->Polyline_1 : CurrentWall->Polyline_2).push_back(point);
    return PutResult::Done;
}

PutResult InputModel::PutWallRect(const TWallRectRec& rec) {
    if (CurrentWall == nullptr) return PutResult::NoCurrentWall;
    if (!InRange(rec.Left) || !InRange(rec.Top) || !InRange(rec.Right) || !InRange(rec.Bottom) ||
        !InRange(rec.Depth)) {
        return PutResult::OutOfRange;
    }
    TWallRect rect;
    rect.WRect = {rec.Left, rec.Top, rec.Right, rec.Bottom};
    rect.Depth = rec.Depth;
    rect.RightRect = rec.RightRect != 0;
    rect.Consider_for_Scaffold = rec.Consider_for_Scaffold != 0;
    CurrentWall->Rectangles.push_back(rect);
    return PutResult::Done;
}

int32_t InputModel::PutScaffolds(int32_t stripeNo, int32_t layerNo, int32_t rightOffset,
                                 int32_t leftOffset, PutResult& why) {
    // An answer outside the stripe question would change the list a run
    // walks; a negative stripe number names no stripe.
    if (StripeTarget == nullptr) {
        why = PutResult::NoTarget;
        return -1;
    }
    if (stripeNo < 0) {
        why = PutResult::OutOfRange;
        return -1;
    }
    // The two extreme integers are taken as no offset. This comes before the range test, so a
    // right offset of kMinInt with a left one of 250 gives 0 and 250.
    if (rightOffset == kMaxInt || rightOffset == kMinInt) rightOffset = 0;
    if (leftOffset == kMaxInt || leftOffset == kMinInt) leftOffset = 0;
    if (!InRange(rightOffset) || !InRange(leftOffset)) {
        why = PutResult::OutOfRange;
        return -1;
    }
    why = PutResult::Done;
    StripeTarget->push_back(
        std::make_unique<TRuestung>(stripeNo, layerNo, rightOffset, leftOffset));
    return static_cast<int32_t>(StripeTarget->size() - 1);
}

// Works without an open question. The index over stripe pairs is not touched here; the next
// FindRelation adds the new entries to it.
int32_t InputModel::PutRelations(const TRelationRec& rec, PutResult& why) {
    if (!PointInRange(rec.Inner_Int) || !PointInRange(rec.Outer_Int)) {
        why = PutResult::OutOfRange;
        return -1;
    }
    why = PutResult::Done;
    auto relation = std::make_unique<TRelation>();
    relation->Prim_Stripe_No = rec.Prim_Stripe_No;
    relation->Sec_Stripe_No = rec.Sec_Stripe_No;
    relation->Prim_Connect_Kind = rec.Prim_Connect_Kind;
    relation->Sec_Connect_Kind = rec.Sec_Connect_Kind;
    relation->Rel_Kind = rec.Rel_Kind;
    relation->Inner_Int = ToPoint(rec.Inner_Int);
    relation->Outer_Int = ToPoint(rec.Outer_Int);
    relation->CornerAngle = rec.CornerAngle;
    relation->Angle_Mode = rec.Angle_Mode;
    RelationList.push_back(std::move(relation));
    return static_cast<int32_t>(RelationList.size() - 1);
}

int32_t InputModel::PutLengths(int32_t wert, int32_t ankerraster, PutResult& why) {
    if (LengthTarget == nullptr) {
        why = PutResult::NoTarget;
        return -1;
    }
    if (!InRange(wert) || !InRange(ankerraster)) {
        why = PutResult::OutOfRange;
        return -1;
    }
    why = PutResult::Done;
    // The rating starts at 0. Equal lengths are kept as separate entries, since the position in
    // the list is what a prescribed bay refers to.
    return Append(*LengthTarget, TMaszWertung(wert, ankerraster, 0));
}

int32_t InputModel::PutExtensions(char extKind, int32_t extTyp, int32_t extNo, int32_t serviceNo,
                                  PutResult& why) {
    if (ExtensionTarget == nullptr) {
        why = PutResult::NoTarget;
        return -1;
    }
    why = PutResult::Done;
    return Append(*ExtensionTarget, TExtension{serviceNo, extTyp, extNo, extKind});
}

int32_t InputModel::PutStaircases(int32_t wallOffset, PutResult& why) {
    if (StaircaseTarget == nullptr) {
        why = PutResult::NoTarget;
        return -1;
    }
    if (!InRange(wallOffset)) {
        why = PutResult::OutOfRange;
        return -1;
    }
    why = PutResult::Done;
    return Append(*StaircaseTarget, TStaircase{wallOffset});
}

// Stores a prescribed bay as the index of an allowed length instead of the length itself, so the
// length list of that kind must not be reordered while the bay is in use.
int32_t InputModel::PutFields(char art, int32_t length, int32_t pos, PutResult& why) {
    if (FieldTarget == nullptr) {
        why = PutResult::NoTarget;
        return -1;
    }
    if (!InRange(length) || !InRange(pos)) {
        why = PutResult::OutOfRange;
        return -1;
    }
    // The shortest allowed length that is at least `length`, first of equals.
    size_t index = 0;
    if (const LengthList* list = FieldLengthListOf(art)) {
        const TMaszWertung* best = nullptr;
        for (size_t i = 0; i < list->size(); ++i) {
            const TMaszWertung& entry = (*list)[i];
            // The strict comparison keeps the first of equal lengths: for 2400 in the list 3000,
            // 2500, 2500 the index goes from 0 to 1 and stays there.
            if (entry.Wert >= length && (best == nullptr || entry.Wert < best->Wert)) {
                best = &entry;
                index = i;
            }
        }
    }
    // The index is kept in a byte: a longer list cannot be addressed.
    if (index > 255) {
        why = PutResult::OutOfRange;
        return -1;
    }
    why = PutResult::Done;
    return Append(*FieldTarget, TFeld{art, static_cast<uint8_t>(index), pos});
}

// ---- lookups -------------------------------------------------------------------

namespace {

// The smaller number goes into the upper half, so both directions of a pair share one key: (7, 3)
// and (3, 7) both give 3 above and 7 below. The casts to unsigned stop a negative number from
// spreading its sign bits into the other half.
uint64_t RelationPairKey(int32_t a, int32_t b) {
    const uint32_t lo = static_cast<uint32_t>(std::min(a, b));
    const uint32_t hi = static_cast<uint32_t>(std::max(a, b));
    return (uint64_t{lo} << 32) | hi;
}

bool Links(const TRelation& r, int32_t a, int32_t b) {
    return (r.Prim_Stripe_No == a && r.Sec_Stripe_No == b) ||
           (r.Prim_Stripe_No == b && r.Sec_Stripe_No == a);
}

}  // namespace

void InputModel::InvalidateRelationIndex() {
    relationIndex_.clear();
    relationsIndexed_ = 0;
    lastIndexed_ = nullptr;
}

// Brings the index up to date by adding just the relations appended since the last call, so
// looking up after each put does not read the whole list again.
void InputModel::SyncRelationIndex() {
    const size_t n = RelationList.size();
    // A list that shrank, or whose last indexed entry is another object, was
    // replaced: index it anew.
    if (relationsIndexed_ > n ||
        (relationsIndexed_ > 0 && RelationList[relationsIndexed_ - 1].get() != lastIndexed_)) {
        InvalidateRelationIndex();
    }
    for (size_t i = relationsIndexed_; i < n; ++i) {
        const TRelation& r = *RelationList[i];
        // A relation of a stripe with itself is left out, in line with FindRelation, which answers
        // null for two equal numbers.
        if (r.Prim_Stripe_No == r.Sec_Stripe_No) continue;
        relationIndex_.emplace(RelationPairKey(r.Prim_Stripe_No, r.Sec_Stripe_No), i);
    }
    relationsIndexed_ = n;
    // The address of the last entry serves as a mark: if another object is found at that place
    // next time, the list was replaced even though its size may fit.
    lastIndexed_ = n > 0 ? RelationList[n - 1].get() : nullptr;
}

TRelation* InputModel::FindRelation(int32_t a, int32_t b) {
    if (a == b) return nullptr;
    SyncRelationIndex();
    const auto hit = relationIndex_.find(RelationPairKey(a, b));
    if (hit == relationIndex_.end()) return nullptr;
    TRelation* relation = RelationList[hit->second].get();
    // The mark covers the last indexed entry only, so a hit is checked against the relation itself
    // before it is returned.
    if (Links(*relation, a, b)) return relation;
    // A relation changed in place: look the slow way and index anew.
    InvalidateRelationIndex();
    for (const auto& r : RelationList) {
        if (Links(*r, a, b)) return r.get();
    }
    return nullptr;
}

int32_t InputModel::CountInternalConnections(int32_t stripeNo) const {
    return static_cast<int32_t>(
        std::count_if(RelationList.begin(), RelationList.end(), [&](const auto& r) {
            // The two ends are joined by "or", so a relation with an 'I' end on both sides of the
            // same stripe counts once.
            return (r->Prim_Stripe_No == stripeNo && r->Prim_Connect_Kind == 'I') ||
                   (r->Sec_Stripe_No == stripeNo && r->Sec_Connect_Kind == 'I');
        }));
}

TWall* InputModel::FindWall(int32_t wallNo) {
    return wallIndex_.Find(WallList, wallNo);
}

TRuestung* InputModel::FindStripe(int32_t stripeNo) {
    return stripeIndex_.Find(StripeList, stripeNo);
}

// Relies on StripeList being in ascending order of layer, with the stripes of one layer next to
// each other. For the layers 1, 2, 2, 5, asking for 2 gives first = 1 and the count 2; asking for
// 3 stops at the 5 with first = -1 and the count 0.
int32_t InputModel::LayerRange(int32_t layer, int32_t& first) const {
    first = -1;
    int32_t count = 0;
    for (size_t i = 0; i < StripeList.size(); ++i) {
        const int32_t stripeLayer = StripeList[i]->Layer_No;
        if (stripeLayer > layer) break;
        if (stripeLayer == layer) {
            if (count == 0) first = static_cast<int32_t>(i);
            ++count;
        }
    }
    return count;
}

// The first extension of the kind wins. The pointer leads into the caller's list and must not be
// used after that list is changed or gone.
const TExtension* InputModel::FindExtension(const ExtensionList& list, char kind) {
    for (const TExtension& extension : list) {
        if (extension.Ext_Kind == kind) return &extension;
    }
    return nullptr;
}

// The letters are those a length question sends as its sub-kind, so the question and the
// prescribed bays reach the same list. The pointer leads to a member of the model and lives as
// long as the model does.
LengthList* InputModel::LengthListOf(char kind) {
    switch (kind) {
        case 'A':
            return &LengthListA;
        case 'U':
            return &LengthListU;
        case 'G':
            return &LengthListG;
        case 'S':
            return &LengthListS;
        case 'R':
            return &LengthListR;
        case 'E':
            return &LengthListE;
        case 'K':
            return &LengthListK;
        default:
            return nullptr;
    }
}

LengthList* InputModel::FieldLengthListOf(char kind) {
    // Kind 'G' has a length list, but it is held back from prescribed bays, so PutFields stores
    // index 0 for them without a search.
    return kind == 'G' ? nullptr : LengthListOf(kind);
}

}  // namespace bravik
