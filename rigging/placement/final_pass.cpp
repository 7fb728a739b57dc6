/*
 * Runs the final placement: stripe by stripe, in ascending layer order, it gathers settings,
 * neighbours, catalogue data and geometry, reports the first records and levels, and then walks
 * the bays. SetUpStripe drives the preparation, and its steps hand results on through st_ and the
 * members of the pass, so their order is fixed. The neighbours feed the corner flags, the
 * extension lists feed the catalogue choices, and the level grid and corners feed the post
 * placement. A stripe that cannot be laid out is dropped with a message or reduced to a single
 * stripe record. Result files come last.
 */
#include "rigging/placement/final_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>

#include "common/debug_output.h"
#include "rigging/layout/plan_geometry.h"
#include "rigging/model/catalogue_access.h"
#include "rigging/placement/component_emitter.h"
#include "rigging/placement/level_records.h"

namespace bravik {
namespace {

// 18000 / pi: converts between radians and hundredths of a degree.
constexpr double kPassHundredthsPerRadian = 5729.578;
// Sub-bays one split field may make; a split into more is not plausible.
constexpr int32_t kMaxSubBays = 64;

common::TDebugOutput& PassTrace() {
    return common::TheDebugOutput();
}

// Level and column sums are formed in 64 bits and cut to the 32-bit range here, so an extreme
// input saturates instead of wrapping.
int32_t PassClamp(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), kMaxInt));
}

// The model works in millimetres, the reported records in metres: 2570 becomes 2.57.
float PassMetres(double mm) {
    return static_cast<float>(mm / 1000.0);
}

double PassRadians(double hundredths) {
    return hundredths / kPassHundredthsPerRadian;
}

// x div h plus 1 when the remainder is above 0 (truncating division).
int64_t CeilDiv(int64_t x, int64_t h) {
    // Meant for a positive h. 4100 over 2000 gives 3 and 4000 gives 2, while -500 gives 0, because
    // truncation already rounds a negative quotient up.
    return x / h + (x % h > 0 ? 1 : 0);
}

bool PassOneOf(int32_t v, std::initializer_list<int32_t> values) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

// Widened before the sign is dropped, so the smallest 32-bit value does not overflow. 358 gives 8
// and -203 gives 3.
int32_t LastDigit(int32_t v) {
    return static_cast<int32_t>(std::llabs(static_cast<int64_t>(v)) % 10);
}

// Exact comparison without tolerance. SetUpStripe and WallShape use it to tell arcs from straight
// walls and closed arcs from open ones.
bool SamePoint(const TPoint& a, const TPoint& b) {
    return a.X == b.X && a.Y == b.Y;
}

TRecPoint RecOf(const TPoint& p) {
    return TRecPoint{p.X, p.Y};
}

}  // namespace

// The split of a 'U' field into sub-bays, bounded.
BaySplit SplitOfField(const InputModel& model, const TFeld& field, bool system9) {
    BaySplit split = SplitBayLength(model.LengthListU, model.LengthListS, field.Ind, system9, 0);
    // At least one sub-bay is kept, so that every split field counts as a bay in the column
    // numbering.
    if (split.Count < 1) split.Count = 1;
    if (split.Count > kMaxSubBays) {
        PassTrace().SendError("a split bay of %d sub-bays: only %d are laid",
                              {split.Count, kMaxSubBays});
        // Only the count is cut; the other members of the split stay as SplitBayLength returned
        // them.
        split.Count = kMaxSubBays;
    }
    return split;
}

void RunFinalPass(RunContext& ctx) {
    FinalPlanningPass(ctx).Run();
}

FinalPlanningPass::FinalPlanningPass(RunContext& ctx) : ctx_(ctx), model_(ctx.model) {
    // The callbacks hold a pointer to this pass, so the object must stay where it is while st_ is
    // in use. ServiceOfWidth reads st_.Stripe when it is called, which lets one callback serve
    // each stripe in turn.
    st_.PutComp = [this](const TCompRec& r) { ctx_.host.PutComp(r); };
    st_.PutField = [this](const TFieldRec& r) { ctx_.host.PutField(r); };
    st_.ServiceOfWidth = [this](int32_t width, char letter) {
        return ServiceOfWidth(st_.Stripe.Manufact_No, st_.Stripe.System_No, width, letter);
    };
}

void FinalPlanningPass::Run() {
    const common::TraceMethod trace("FinalPass");
    const RunState& run = ctx_.run;
    // Only the layers present are visited, in ascending order.
    std::set<int32_t> layers;
    // Stripes with a negative layer or one above TopLayer are left out; the set removes duplicates
    // and sorts the rest.
    for (const auto& stripe : model_.StripeList) {
        if (stripe->Layer_No >= 0 && stripe->Layer_No <= run.TopLayer)
            layers.insert(stripe->Layer_No);
    }
    for (const int32_t layer : layers) {
        int32_t first = -1;
        const int32_t count = model_.LayerRange(layer, first);
        if (count <= 0 || first < 0) continue;
        // A selection above 0 is compared with the index in StripeList, so a layer whose range
        // does not contain it is passed over as a whole. With 0 or less every stripe of the layer
        // is rigged.
        if (run.Selection > 0 && (run.Selection < first || run.Selection >= first + count))
            continue;
        for (int32_t k = first; k < first + count; ++k) {
            if (run.Selection > 0 && k != run.Selection) continue;
            RigStripe(k);
        }
    }
    // Written once, after the last layer, and also when stripes were skipped.
    WriteResultFiles();
}

void FinalPlanningPass::RigStripe(int32_t index) {
    // A false result means that the stripe has already been dealt with by a trace, a message or
    // its single record, so no bays are walked.
    if (!SetUpStripe(index)) return;
    WalkBays();
}

// ---- steps 2 to 15 ---------------------------------------------------------------

bool FinalPlanningPass::SetUpStripe(int32_t index) {
    // A plain pointer into StripeList, which keeps ownership; it is replaced for each stripe.
    stripe_ = model_.StripeList[static_cast<size_t>(index)].get();
    PassTrace().SendFmtMsg("final pass: stripe %d", {stripe_->Stripe_No});
    // Step 2: the stripe's settings and its wall.
    ctx_.host.GetStripe(stripe_->Stripe_No, st_.Stripe);
    const TStripeRec& t = st_.Stripe;
    // Both shared records get the stripe number before anything is reported, so no record goes out
    // under the number of the stripe before.
    st_.Field.StripeNo = stripe_->Stripe_No;
    st_.Comp.StripeNo = stripe_->Stripe_No;
    if (t.Stripe_No == 0) {
        PassTrace().SendFmtMsg("stripe %d: the program has no record of it; skipped",
                               {stripe_->Stripe_No});
        return false;
    }
    // What would divide by zero or walk nothing is not rigged.
    if (t.Height_ZH <= 0) {
        SkipStripe("Lagenhöhe 0");
        return false;
    }
    if (!stripe_->Riggable) {
        PassTrace().SendFmtMsg("stripe %d: not riggable, skipped", {stripe_->Stripe_No});
        return false;
    }
    // Looked up by the working width with the letter 'S', and copied into st_ for the methods that
    // work on the shared state.
    stripe_->Main_Service_No = ServiceOfWidth(t.Manufact_No, t.System_No, t.Width_ZH, 'S');
    st_.MainServiceNo = stripe_->Main_Service_No;
    wall_ = model_.FindWall(t.Wall_No);
    model_.CurrentWall = wall_;
    // Two points are required in each outline because the later steps read front() and back() as
    // two separate ends.
    if (wall_ == nullptr || wall_->Polyline_1.size() < 2 || wall_->Polyline_2.size() < 2) {
        SkipStripe("keine Wandkontur");
        return false;
    }
    // A wall whose centre equals its begin is straight; any other centre makes it an arc.
    isArc_ = !SamePoint(wall_->Wall_Begin, wall_->Wall_Centre);
    if (isArc_) {
        wallRadius_ = Distance(wall_->Wall_Centre.X, wall_->Wall_Centre.Y, wall_->Wall_Begin.X,
                               wall_->Wall_Begin.Y);
        // GeruestRadius is a divisor in ArcGeometry and in the half turn of FirstPost, so it has
        // to be positive from here on.
        if (wallRadius_ <= 0 || stripe_->GeruestRadius <= 0) {
            SkipStripe("Radius 0");
            return false;
        }
    } else {
        wallRadius_ = 0;
        // A straight wall of no length has no direction. The same test is not made for arcs, where
        // equal ends mean a closed circle.
        if (SamePoint(wall_->Wall_Begin, wall_->Wall_End)) {
            SkipStripe("Wandlänge 0");
            return false;
        }
    }
    // The variant chooses the alternative and decides which ends have a closing bay: 2 the far
    // end, 3 the start, 4 both and 1 neither. Other values stop here with just the stripe record.
    if (stripe_->Ruestplan < 1 || stripe_->Ruestplan > 4) {
        ReportEmptyStripe("no valid end variant");
        return false;
    }
    levelHeight_ = t.Height_ZH;

    FindEndNeighbours();    // step 3
    WallShape();            // step 4
    LettersAndDiagonals();  // step 5

    // Step 6: the chosen alternative.
    const TArt& chosen = stripe_->Art(stripe_->Ruestplan);
    // Bay i lies between frame i - 1 and frame i, so the list must hold one frame more than there
    // are bays: 6 frames allow 5 bays, whatever AnzFeld says. An empty list gives -1 and ends the
    // stripe.
    const int64_t n =
        std::min<int64_t>(chosen.AnzFeld, static_cast<int64_t>(chosen.RahmenColl.size()) - 1);
    if (n <= 0) {
        ReportEmptyStripe("its layout has no bays");
        return false;
    }
    // n + 1 frames are copied, so index n is the last valid one for BayRange.
    fields_.assign(chosen.RahmenColl.begin(),
                   chosen.RahmenColl.begin() + static_cast<std::ptrdiff_t>(n) + 1);

    // Step 7: the system record and the extension lists.
    ReadSystemRecord(model_, t.Manufact_No, t.System_No);
    const TSystemRecord& sys = model_.SystemRecord;
    // Each of these steers a later step: sysWidthKey_ the end bays in BayRange, sysValue4_ the
    // base height in LevelGrid and sysValue6_ the diagonal step in LoadLists.
    sysWidthKey_ = sys.SysValue[0];
    sysValue4_ = sys.SysValue[3];
    sysValue6_ = sys.SysValue[5];
    st_.SysLetter1 = sys.SysLetter[0];
    st_.SysLetter2 = sys.SysLetter[1];
    st_.SysLetter3 = sys.SysLetter[2];
    st_.SysLetter4 = sys.SysLetter[3];
    const int32_t no = stripe_->Stripe_No;
    StripeExtensions& x = st_.Ext;
    // The lists must be filled before ReadCatalogueChoices, which derives its types and flags from
    // their entries.
    ctx_.host.AskExtensions(no, 'A', 'H', x.AH);
    ctx_.host.AskExtensions(no, 'A', 'A', x.AA);
    ctx_.host.AskExtensions(no, 'A', 'I', x.AI);
    ctx_.host.AskExtensions(no, 'Z', 'H', x.ZH);
    ctx_.host.AskExtensions(no, 'Z', 'A', x.ZA);
    ctx_.host.AskExtensions(no, 'Z', 'I', x.ZI);
    ctx_.host.AskExtensions(no, 'G', 'H', x.GH);
    ctx_.host.AskExtensions(no, 'G', 'A', x.GA);

    // The order matters: LoadLists uses DeckOne from the catalogue choices, LevelGrid uses
    // LastHeight from the lists, ArcGeometry stores the grid in place_, and FirstPost needs place_
    // as well as the bay range.
    ReadCatalogueChoices();          // step 8
    LoadLists();                     // step 9
    if (!LevelGrid()) return false;  // step 10
    ArcGeometry();                   // step 11
    if (!BayRange()) return false;   // step 12
    FirstPost();                     // step 13
    StartRecords();                  // step 14
    FirstPostLevels();               // step 15
    return true;
}

void FinalPlanningPass::SkipStripe(const char* why) {
    // Tells both the trace and the user, in contrast to ReportEmptyStripe, which sends a record to
    // the program and shows no message.
    const int32_t no = stripe_->Stripe_No;
    PassTrace().SendError("stripe %d not rigged: %s", {no, std::string(why)});
    ctx_.ShowMessage("Rüstbahn " + std::to_string(no) + ": " + why +
                     ".\r\n\nDie Rüstbahn wird nicht gerüstet.");
}

void FinalPlanningPass::ReportEmptyStripe(const char* why) {
    PassTrace().SendFmtMsg("stripe %d: %s; only its stripe record is reported",
                           {stripe_->Stripe_No, std::string(why)});
    TFieldRec& r = st_.Field;
    // The whole record is reset, so no sizes or kinds from an earlier stripe travel along; the
    // stripe number has to be set again afterwards.
    r = TFieldRec{};
    r.StripeNo = stripe_->Stripe_No;
    r.DepthNo = 1;
    r.ColumnNo = 0;
    r.LevelNo = 0;
    if (wall_ != nullptr) {
        r.X_Pos = PassMetres(wall_->Wall_Begin.X);
        r.Z_Pos = PassMetres(wall_->Wall_Begin.Y);
        // Direction from wall begin to wall end, in degrees. The helper returns hundredths, hence
        // the division.
        r.Y_Turn = static_cast<float>(AngleHundredths(wall_->Wall_Begin.X, wall_->Wall_Begin.Y,
                                                      wall_->Wall_End.X, wall_->Wall_End.Y) /
                                      100.0);
    }
    r.W_Kind = r.L_Kind = r.H_Kind = r.Level_Kind = 'X';
    ReportField();
}

void FinalPlanningPass::ReportField() {
    if (st_.PutField) st_.PutField(st_.Field);
}

void FinalPlanningPass::FindEndNeighbours() {
    FindEndNeighbour(kLeft);
    FindEndNeighbour(kRight);
}

void FinalPlanningPass::FindEndNeighbour(Side side) {
    // The pass object is reused for each stripe, so every value of this end is cleared before the
    // early returns below can leave it behind.
    rel_[side] = nullptr;
    nbStripe_[side] = nullptr;
    nbShort_[side] = false;
    st_.NbRecord[side] = TStripeRec{};  // an end without neighbour reads no widths
    st_.CornerAngle[side] = 0;
    // The far end reads the first point of Polyline_2, not the last point of Polyline_1.
    const std::vector<TWallPoint>& outline = side == kLeft ? wall_->Polyline_1 : wall_->Polyline_2;
    const int32_t adjoining = outline.front().Connect_to_Wall_No;
    if (adjoining <= 0) return;
    TRelation* rel = model_.FindRelation(st_.Stripe.Stripe_No, adjoining);
    if (rel == nullptr) return;
    rel_[side] = rel;
    st_.CornerAngle[side] = rel->CornerAngle;
    // The relation names the stripe to meet as primary for the left end and as secondary for the
    // right end.
    const int32_t neighbourNo = side == kLeft ? rel->Prim_Stripe_No : rel->Sec_Stripe_No;
    TRuestung* neighbour = model_.FindStripe(neighbourNo);
    // The relation stays set although the neighbour is missing, so CalcEndCorner still works out
    // the corner, just without a neighbour offset.
    if (neighbour == nullptr) {
        PassTrace().SendFmtMsg(
            "stripe %d: neighbour stripe %d of the relation is not rigged; its corner angle "
            "stays as given",
            {st_.Stripe.Stripe_No, neighbourNo});
        return;
    }
    nbStripe_[side] = neighbour;
    ctx_.host.GetStripe(neighbourNo, st_.NbRecord[side]);
    nbShort_[side] = neighbour->KurzeBahn;
    const char kind = side == kLeft ? rel->Prim_Connect_Kind : rel->Sec_Connect_Kind;
    if (rel->CornerAngle == 0 || kind == 'I') {
        // Without a given angle, or for kind 'I', the corner is the difference between the
        // directions of the two stripes. Adding 36000 avoids a negative remainder: own 9000 and
        // other 18000 give 27000 at the left end and 9000 at the right. The result is stored in
        // the model's relation, from which CalcEndCorner reads it.
        const int32_t own = AngleHundredths(st_.Stripe.LeftSnapMax, st_.Stripe.RightSnapMax);
        const int32_t other =
            AngleHundredths(st_.NbRecord[side].LeftSnapMax, st_.NbRecord[side].RightSnapMax);
        rel->CornerAngle =
            side == kLeft ? (own - other + 36000) % 36000 : (other - own + 36000) % 36000;
    }
}

bool FinalPlanningPass::WallShape() {
    const TStripeRec& t = st_.Stripe;
    st_.NegativeArc = isArc_ && (t.Manufact_No == 5 || t.Manufact_No == 6) && wall_->RightArc &&
                      t.Circle_Distance < 0;
    closed_ = isArc_ && SamePoint(wall_->Wall_Begin, wall_->Wall_End);
    // Both ends start from cleared flags, because CalcEndCorner leaves OuterCorner untouched when
    // an end has no relation.
    flags_[kLeft] = EndFlags{};
    flags_[kRight] = EndFlags{};
    // The measurement routine's direction: a wall running in -y points at
    // 270 degrees.
    if (closed_) {
        // A closed arc has no line from begin to end, so the direction from its begin to its
        // centre is used. Its two ends meet each other and are flagged as inner corners without
        // calling CalcEndCorner.
        wallAngle_ = AngleHundredths(RecOf(wall_->Wall_Begin), RecOf(wall_->Wall_Centre));
        for (const Side side : {kLeft, kRight}) flags_[side] = EndFlags{false, true, true};
        stripe_->KurzeBahn = false;
    } else {
        wallAngle_ = AngleHundredths(RecOf(wall_->Wall_Begin), RecOf(wall_->Wall_End));
        for (const Side side : {kLeft, kRight}) {
            // This may change the stripe's Local_Int_Offset, which ArcGeometry later reads for the
            // start.
            CalcEndCorner(side, t.Width_ZH, st_.NbRecord[side].Width_ZH, flags_[side],
                          nbStripe_[side], *stripe_, rel_[side], ctx_.run.Selection);
        }
    }
    CopyFlagsToState();
    return true;
}

void FinalPlanningPass::CopyFlagsToState() {
    // flags_ is the working copy of this pass; the arrays in st_ hold the same values for the
    // methods that see only the shared state.
    for (const Side side : {kLeft, kRight}) {
        st_.OuterCorner[side] = flags_[side].OuterCorner;
        st_.CornerFlag[side] = flags_[side].CornerFlag;
        st_.InnerCorner[side] = flags_[side].InnerCorner;
    }
}

void FinalPlanningPass::LettersAndDiagonals() {
    const TStripeRec& t = st_.Stripe;
    if (isArc_) {
        st_.StripeNbKind = ' ';
    } else {
        // Two distances act as codes on straight walls: -9 gives 'P' and -19 gives 'N'. On an arc
        // the letter stays blank, whatever the distance.
        st_.StripeNbKind = t.Circle_Distance == -9 ? 'P' : t.Circle_Distance == -19 ? 'N' : ' ';
    }
    st_.DeckNbKind = ' ';
    st_.DiagonalDir = 0;
    if (Odd(t.System_No) && !isArc_ && t.Circle_Mode != 2250) {
        // Reached only for odd systems on straight walls with a mode other than 2250, so 2251 and
        // above give -1 and 2249 and below give 1. In all other cases the direction stays 0, and
        // HTypes then skips its cross bracings.
        st_.DiagonalDir = t.Circle_Mode > 2249 ? -1 : 1;
    }
}

// ---- step 8: catalogue choices ----------------------------------------------------

void FinalPlanningPass::ReadCatalogueChoices() {
    const TStripeRec& t = st_.Stripe;
    const int32_t m = t.Manufact_No;
    const int32_t sys = t.System_No;
    const StripeExtensions& x = st_.Ext;
    // True when the catalogue has a 'K' measure for this width.
    const auto kEntry = [&](int32_t width) { return MeasureB1(m, sys, width, 'K') > 0; };
    // 1. console flags
    st_.AnchorFlagA1 = MeasureB1(m, sys, t.Width_AH, 'S') > 0;
    st_.AnchorFlagA2 =
        (t.Width_AA > 0 && kEntry(t.Width_AA)) || (t.Width_AI > 0 && kEntry(t.Width_AI));
    // Without a console entry, a 'G' extension of type 351 to 361 on the 'A' level sets the flag
    // as well.
    if (!st_.AnchorFlagA2) {
        const TExtension* g = First(x.AH, 'G');
        st_.AnchorFlagA2 = g != nullptr && g->Ext_Typ >= 351 && g->Ext_Typ <= 361;
    }
    // 2. railing code, end deck, manufacturer groups
    const TExtension* rAH = First(x.AH, 'R');
    // Kept for RailAndFrameTypes, which adds 2 to certain frame types when it is set.
    railCode389_ = Odd(sys) && rAH != nullptr && PassOneOf(LastDigit(rAH->Ext_Typ), {3, 8, 9});
    const TExtension* rZH = First(x.ZH, 'R');
    st_.EndDeck = !Odd(sys) && m == 5 && rZH != nullptr && rZH->Ext_Typ == 201;
    manufacturerGroup5_ = m == 5 || ((m == 6 || m == 8) && sys == 1);
    st_.System9 = m == 9;
    // 3. to 5. access, railing and frame types
    AccessTypes();
    // Runs after AccessTypes because it tests HasAccess and AccessStepType. It also resets
    // AnchorFlagZ1, so the inner console width can be considered only after it.
    RailAndFrameTypes();
    // 6.
    if (!st_.AnchorFlagZ1 && t.Width_ZI > 0) st_.AnchorFlagZ1 = kEntry(t.Width_ZI);
    // 7. the level mode
    st_.LevelMode = (t.W_Kind_GH == 'D' && MeasureB1(m, sys, t.Width_GH, 'D') > 0) ? 2 : 1;
    // Needs DiagonalDir, which LettersAndDiagonals set in step 5.
    HTypes();         // 8. and 10.
    PresenceFlags();  // 9.
}

void FinalPlanningPass::AccessTypes() {
    const TStripeRec& t = st_.Stripe;
    const int32_t m = t.Manufact_No;
    const bool odd = Odd(t.System_No);
    // Cleared for each stripe, as several paths below fill only some of these types or none.
    st_.AccessType = st_.AccessFrameType = st_.AccessRailType = st_.AccessGuardType =
        st_.AccessStepType = 0;
    st_.HasAccess = st_.Access921 = false;
    const TExtension* e = First(st_.Ext.ZH, 'E');
    // Only the listed types count as an access. They set HasAccess, which keeps RailAndFrameTypes
    // from replacing the types chosen here.
    if (e != nullptr && PassOneOf(e->Ext_Typ, {901, 902, 903, 904, 911, 921})) {
        const int32_t type = e->Ext_Typ;
        st_.AccessType = type;
        st_.HasAccess = true;
        st_.Access921 = type == 921;
        int32_t step = 0, rail = 0, guard = 0, frame = 0;
        // Odd systems come first, then manufacturer 5, and only then the single types, so an even
        // system of manufacturer 5 does not reach the branches for 902, 903 and 921.
        if (odd) {
            step = m == 6 ? 217 : 212;
            rail = st_.System9 ? 966 : 916;
            guard = st_.System9 ? 961 : 911;
            frame = type == 901 ? 761 : m == 6 ? 963 : 961;
        } else if (m == 5) {
            const bool low = type == 901 || type == 903;
            step = 266;
            rail = low ? 966 : 976;
            guard = low ? 961 : 971;
            frame = 855;
        } else if (type == 902) {
            step = 267, rail = 976, guard = 971, frame = 856;
        } else if (type == 903) {
            step = 286, rail = 986, guard = 981, frame = 857;
        } else if (type == 921) {
            step = 267, rail = 966, guard = 258, frame = 855;
        } else {
            const TExtension* g = First(st_.Ext.AH, 'G');
            step = 266;
            // Manufacturer 16 with one of three 'G' types gets 986 instead of 966.
            rail =
                966 + (m == 16 && g != nullptr && PassOneOf(g->Ext_Typ, {352, 357, 361}) ? 20 : 0);
            guard = 961;
            frame = 855;
        }
        st_.AccessStepType = step;
        st_.AccessRailType = rail;
        st_.AccessGuardType = guard;
        st_.AccessFrameType = frame;
    } else if (e != nullptr && m == 15 && t.System_No == 2) {
        // Only the type is noted; HasAccess stays false, so RailAndFrameTypes still chooses the
        // railing.
        st_.AccessType = e->Ext_Typ;
    }
}

void FinalPlanningPass::RailAndFrameTypes() {
    const TStripeRec& t = st_.Stripe;
    const int32_t m = t.Manufact_No;
    const int32_t sys = t.System_No;
    const bool odd = Odd(sys);
    const StripeExtensions& x = st_.Ext;
    st_.AnchorFlagZ1 = false;
    st_.DeckOne = false;
    noRailExt_ = false;
    // 4. the railing type without access
    if (t.Width_ZA > 0) {
        // With an outer width the railing type is left alone and just the console flag is looked
        // up.
        st_.AnchorFlagZ1 = MeasureB1(m, sys, t.Width_ZA, 'K') > 0;
    } else if (!st_.HasAccess) {
        const TExtension* g = First(x.ZH, 'G');
        if (g != nullptr && !st_.System9) {
            const int32_t ty = g->Ext_Typ;
            if (odd) {
                // Types with a substitute are exchanged and the others pass unchanged: 216 becomes
                // 206 in odd systems, while in even ones 261 and 262 become 251 or 252 and 266
                // becomes 256.
                st_.AccessRailType = ty == 216 ? 206 : ty;
            } else if (ty == 261 || ty == 262) {
                st_.AccessRailType = (m == 4 && sys == 4) ? 252 : 251;
            } else {
                st_.AccessRailType = ty == 266 ? 256 : ty;
            }
        } else if (g != nullptr) {
            const int32_t ty = g->Ext_Typ;
            if ((ty >= 200 && ty <= 209) || (ty >= 250 && ty <= 259)) {
                // Manufacturer 9 shifts whole groups instead: 205 becomes 225, and the next branch
                // turns 212 into 221. 258 yields 0, no railing type.
                st_.AccessRailType = ty == 258 ? 0 : ty + 20;
            } else if ((ty >= 210 && ty <= 219) || (ty >= 260 && ty <= 269)) {
                st_.AccessRailType = ty + 9;
            } else {
                st_.AccessRailType = ty;
            }
        } else {
            // Neither an access nor a 'G' extension: step and railing fall back to defaults, and
            // the flag records that no extension chose them.
            noRailExt_ = true;
            if (odd) {
                st_.AccessStepType = 212;
                st_.AccessRailType = st_.System9 ? 221 : 201;
            } else {
                st_.AccessStepType = st_.System9 ? 251 : 256;
                st_.AccessRailType = (m == 4 && sys == 4) ? 252 : st_.System9 ? 271 : 251;
            }
        }
    }
    // 5. the frame type of odd systems without access
    if (odd && !st_.HasAccess) {
        if (const TExtension* e = First(x.ZH, 'E')) {
            // Types above 500 are brought down by 200, so that 561 and 361 are compared with 'B'
            // by the same hundreds.
            int32_t frame = e->Ext_Typ > 500 ? e->Ext_Typ - 200 : e->Ext_Typ;
            const TExtension* b = First(x.ZH, 'B');
            if (b == nullptr) {
                frame = 0;
                if (st_.AccessStepType == 0) st_.AccessStepType = 212;
            } else {
                if (b->Ext_Typ / 100 == 1 && st_.AccessStepType == 0) st_.AccessStepType = 212;
                // When 'E' and 'B' share their hundreds, no separate frame is needed and the type
                // is 0.
                if (b->Ext_Typ / 100 == frame / 100) {
                    frame = 0;
                } else if (const TExtension* r = First(x.ZH, 'R')) {
                    // The frame keeps its hundreds and takes the last two digits from the railing.
                    // Frame 361 with railing 206 gives 306, or 308 when railCode389_ is set,
                    // because 206 ends in 6.
                    frame = (frame / 100) * 100 + r->Ext_Typ % 100 +
                            (railCode389_ && PassOneOf(LastDigit(r->Ext_Typ), {1, 6, 7}) ? 2 : 0);
                } else {
                    frame = 0;
                }
            }
            st_.AccessFrameType = frame;
        }
    }
    if (odd && st_.System9) {
        const TExtension* d = First(x.ZH, 'D');
        st_.DeckOne = d != nullptr && d->Ext_Typ != 1;
    }
}

void FinalPlanningPass::HTypes() {
    const StripeExtensions& x = st_.Ext;
    // Ties an extension list to the result it fills. typeH is a reference, so assigning to it
    // writes straight into st_.
    struct Kind {
        const ExtensionList& list;
        int32_t& typeH;
    };
    const Kind kinds[] = {{x.AH, st_.TypeH_A}, {x.ZH, st_.TypeH_Z}, {x.GH, st_.TypeH_G}};
    for (const Kind& k : kinds) {
        k.typeH = 0;
        const TExtension* h = First(k.list, 'H');
        if (h == nullptr) continue;
        // 101 is raised to 103 when the same list has a 'G' of type 254 or 258. An 'H' of any
        // other type than 101 or 103 leaves 0.
        if (h->Ext_Typ == 101) {
            const TExtension* g = First(k.list, 'G');
            k.typeH = g != nullptr && (g->Ext_Typ == 254 || g->Ext_Typ == 258) ? 103 : 101;
        } else if (h->Ext_Typ == 103) {
            k.typeH = 103;
        }
    }
    // 10. cross bracings of the diagonal direction
    if (st_.DiagonalDir == 0) return;
    // The second round fills only the kinds still at 0, so an 'H' extension wins over the bracing.
    // Both 'B' and 'R' must be present: 'B' 305 gives 31 with railing 206 and 33 with railing 203,
    // and 'B' 405 gives 41 or 43.
    for (const Kind& k : kinds) {
        if (k.typeH != 0) continue;
        const TExtension* b = First(k.list, 'B');
        if (b == nullptr) continue;
        const int32_t bt = b->Ext_Typ;
        const TExtension* r = First(k.list, 'R');
        const bool short167 = r != nullptr && PassOneOf(LastDigit(r->Ext_Typ), {1, 6, 7});
        if ((bt >= 301 && bt <= 339) || (bt >= 501 && bt <= 539)) {
            if (r != nullptr) k.typeH = short167 ? 31 : 33;
        } else if ((bt >= 401 && bt <= 419) || (bt >= 601 && bt <= 639)) {
            if (r != nullptr) k.typeH = short167 ? 41 : 43;
        }
    }
}

void FinalPlanningPass::PresenceFlags() {
    const StripeExtensions& x = st_.Ext;
    // A filled outer list decides alone, even when it has no 'A' entry; the main list is consulted
    // only when the outer one is empty. The 'Z' level below works the same way.
    const TExtension* aA = x.AA.empty() ? First(x.AH, 'A') : First(x.AA, 'A');
    st_.AnchorFlagA3 = aA != nullptr && aA->Ext_Typ > 1;
    const TExtension* zA = x.ZA.empty() ? First(x.ZH, 'A') : First(x.ZA, 'A');
    st_.AnchorFlagZ2 = zA != nullptr && zA->Ext_Typ > 1;
    const TExtension* gZ = First(x.ZH, 'G');
    st_.DiagBlockZ = gZ != nullptr && gZ->Ext_Typ == 258;
    const TExtension* gG = First(x.GH, 'G');
    // This flag is tied to manufacturer 9, whereas DiagBlockZ is set for any manufacturer.
    st_.DiagBlock = st_.System9 && gG != nullptr && gG->Ext_Typ == 258;
    const TExtension* rG = First(x.GH, 'R');
    st_.SkipB = rG != nullptr && rG->Ext_Typ == 203;
    st_.DoubleNode = rG != nullptr && rG->Ext_Typ == 261;
}

// ---- step 9: placement lists ------------------------------------------------------

void FinalPlanningPass::LoadLists() {
    const TStripeRec& t = st_.Stripe;
    const int32_t m = t.Manufact_No;
    const int32_t sys = t.System_No;
    PlacementListsInput in;
    in.Model = &model_;
    in.Stripe = stripe_;
    in.Wall = wall_;
    in.WallEnd = wall_->Polyline_1.back().WPoint.X;
    in.WallDistance = t.Wall_Distance;
    in.UpperWidth = t.Width_ZH;
    // Manufacturer and system are captured by value, so the reader needs no access to the stripe
    // record.
    in.ReadMeasures = [m, sys](char kind, char letter, LengthList& list) {
        ReadMeasureList(m, sys, kind, letter, list);
    };
    const int32_t no = stripe_->Stripe_No;
    in.AskLengths = [this, no](char kind, uint8_t flag) { ctx_.host.AskLengths(no, kind, flag); };
    // Reset first, so no heights of the previous stripe remain in the lists.
    lists_ = PlacementLists{};
    LoadPlacementLists(in, lists_);
    const auto werte = [](const LengthList& list) {
        std::vector<int32_t> values;
        values.reserve(list.size());
        for (const TMaszWertung& e : list) values.push_back(e.Wert);
        return values;
    };
    // Only the values are copied, in the order of the lists; StackLevels later works on
    // lists_.HeightsS itself.
    st_.HeightsS = werte(lists_.HeightsS);
    st_.HeightsA = werte(lists_.HeightsA);
    st_.HeightsP = werte(lists_.HeightsP);
    st_.AnchorGrid = lists_.AnchorGrid;
    st_.AnchorGridOn = lists_.AnchorGridOn;
    st_.LastHeight = lists_.LastHeight;
    // Starts with a single blank mark at index 0 and a base of 0.
    st_.LevelMarks.assign(1, TEbene{});
    st_.LevelMarkBase = 0;
    st_.LastLengthIndexR =
        std::max<int32_t>(0, static_cast<int32_t>(model_.LengthListR.size()) - 1);

    int32_t step;
    if (isArc_) {
        // On an arc the size of the step is fixed at 4 or 10 and the system value gives only the
        // sign: -3 leads to -4, or to -10 on a tight negative arc. A straight wall takes the value
        // as it is.
        step = (stripe_->EngerKreis && st_.NegativeArc) ? 10 : 4;
        if (sysValue6_ < 0) step = -step;
    } else {
        step = sysValue6_;
    }
    // The sign is forced after that: DeckOne makes the step positive, while a 'D' of type 16 with
    // manufacturer 5, system 2 makes it negative.
    if (Odd(sys) && st_.System9 && st_.DeckOne) step = std::abs(step);
    if (m == 5 && sys == 2) {
        const TExtension* d = First(st_.Ext.ZH, 'D');
        if (d != nullptr && d->Ext_Typ == 16) step = -std::abs(step);
    }
    st_.DiagStep = step;
    st_.DiagPhase = 0;
    st_.DeckPhase = 0;
    LoadFreeAreas(*wall_, freeAreas_, freeCount_);
}

// ---- step 10: the level grid --------------------------------------------------------

bool FinalPlanningPass::LevelGrid() {
    const TStripeRec& t = st_.Stripe;
    const int64_t h = levelHeight_;
    const TWallPoint& p0 = wall_->Polyline_1.front();
    const TWallPoint& pn = wall_->Polyline_1.back();
    // The reference height of the grid: the first top point of the wall less the eaves distance.
    // LevelOfHeight counts up and down from it.
    wallTop_ = int64_t{p0.WPoint.Y} - t.Eaves_Distance;
    topExtra_ = int64_t{t.Height_GH} - t.Height_ZH;
    baseHeight_ = sysValue4_;
    if (topExtra_ > 0 && t.Manufact_No == 4 && t.System_No == 2) baseHeight_ -= 150;
    const int64_t d = wallTop_ - baseHeight_ - topExtra_;
    // Whole levels below the reference, one more when the remainder reaches the smallest usable
    // height, plus 1. With wallTop_ 10000, base 300, no extra, height 2000 and LastHeight 500, d
    // is 9700, which gives 4 + 1 + 1 = 6.
    lowestLevel_ = d / h + (d % h >= st_.LastHeight ? 1 : 0) + 1;
    // kMaxInt and kMinInt mark limits that are not set. They are replaced by 0 and by the wall
    // top, since they would distort the level counts.
    const int64_t minLevel = stripe_->MinWandNiveau == kMaxInt ? 0 : stripe_->MinWandNiveau;
    const int64_t maxHeight = stripe_->MaxWandHoehe == kMinInt ? wallTop_ : stripe_->MaxWandHoehe;
    levelCount_ = (wallTop_ - minLevel - baseHeight_ - topExtra_) / h + 2;
    const int64_t roofExtra = t.Roof_Distance < 0 ? -int64_t{t.Roof_Distance} : 0;
    // Counts the levels begun above the reference height: with a maximum of 12500 over a wall top
    // of 10000 and a level height of 2000, the remaining 2500 needs 2. A negative roof distance
    // raises the limit and a positive one is ignored.
    upperLevels_ = CeilDiv(maxHeight + roofExtra - wallTop_, h);
    upperAtStart_ = CeilDiv(p0.WPoint.Y + roofExtra - wallTop_, h);
    upperAtEnd_ = CeilDiv(pn.WPoint.Y + roofExtra - wallTop_, h);
    const int64_t levels = levelCount_ + upperLevels_ + 2;
    // Checked in 64 bits before the counts are narrowed or used as loop limits, because
    // DefaultLevels reports a record for each level.
    if (levels < 1 || levels > kMaxStripeLevels || lowestLevel_ > kMaxStripeLevels ||
        lowestLevel_ < -kMaxStripeLevels) {
        SkipStripe("unplausibles Lagenraster");
        return false;
    }
    st_.LevelOffset = PassClamp(levelCount_ - lowestLevel_ + 1);
    st_.StartCover = PassClamp(levelCount_ + upperAtStart_);
    st_.EndCover = PassClamp(levelCount_ + upperAtEnd_);
    return true;
}

int32_t FinalPlanningPass::LevelOfHeight(int64_t h) const {
    const int64_t lh = levelHeight_;
    // Heights below the reference need their own formula, since plain division would truncate
    // towards 0 and put them on the same level as the reference. With wallTop_ 10000, lowestLevel_
    // 6 and height 2000, 10000 gives 6, 12000 gives 7 and 9999 gives 5.
    if (h < wallTop_) return PassClamp(lowestLevel_ - (wallTop_ + lh - h) / lh);
    return PassClamp(lowestLevel_ + (h - wallTop_) / lh);
}

// ---- step 11: arc geometry ----------------------------------------------------------

void FinalPlanningPass::ArcGeometry() {
    const TStripeRec& t = st_.Stripe;
    // Variants 1 and 2 have no closing bay at the start, which decides the snap point and is
    // passed on in place_.
    const bool shortPlan = stripe_->Ruestplan <= 2;
    st_.ArcOutside = false;
    radiusRatio_ = 1.0;
    arcStartAngle_ = 0;
    arcTurnBase_ = 0;
    if (isArc_) {
        // The arc starts at the inner snap point when the corner is closed, else at the outermost
        // one for variants 1 and 2 and at the nearest one for 3 and 4.
        const TRecPoint& from = flags_[kLeft].CornerFlag ? t.LeftSnapInt
                                : shortPlan              ? t.LeftSnapMax
                                                         : t.LeftSnapMin;
        arcStartAngle_ = AngleHundredths(RecOf(wall_->Wall_Centre), from);
        if (wall_->RightArc) {
            // The base turn is the start angle plus 90 degrees for a right arc, or minus 90
            // degrees for a left one, written as plus 27000 to stay positive.
            arcTurnBase_ = (arcStartAngle_ + 9000) % 36000;
            if (!stripe_->EngerKreis || st_.NegativeArc) {
                // Half of the deviation and one more hundredth are added to the start: 40 moves it
                // by 21. arcTurnBase_ was taken before and does not follow.
                if (stripe_->AbweichWinkel > 0) {
                    arcStartAngle_ =
                        PassClamp(int64_t{arcStartAngle_} + stripe_->AbweichWinkel / 2 + 1);
                }
                st_.ArcOutside = true;
            }
        } else {
            arcTurnBase_ = (arcStartAngle_ + 27000) % 36000;
            st_.ArcOutside = true;
        }
        // Both radii were found positive in SetUpStripe.
        radiusRatio_ = static_cast<double>(wallRadius_) / stripe_->GeruestRadius;
    }
    const TArt& chosen = stripe_->Art(stripe_->Ruestplan);
    // Gathers everything CalcColumnPlace needs, so PlacePost can be called with just two
    // positions. It must be filled after WallShape and LevelGrid, whose flags, offset and heights
    // it copies.
    place_ = ColumnPlaceInput{};
    place_.IsArc = isArc_;
    place_.RightArc = wall_->RightArc;
    place_.ArcStartAngle = arcStartAngle_;
    place_.Radius = stripe_->GeruestRadius;
    place_.Centre = wall_->Wall_Centre;
    place_.RadiusRatio = radiusRatio_;
    place_.WallAngle = wallAngle_;
    place_.StartIntOffset = stripe_->Local_Int_Offset[kLeft];
    place_.ShortPlan = shortPlan;
    place_.StartCorner = flags_[kLeft].CornerFlag;
    place_.HasStartNeighbour = HasNeighbourRecord(kLeft);
    place_.ManufactNo = t.Manufact_No;
    place_.SystemNo = t.System_No;
    place_.VariantOffset = chosen.Offset;
    place_.FirstFramePos = fields_.front().Pos;
    place_.LeftSnapMax = t.LeftSnapMax;
    place_.LeftSnapInt = t.LeftSnapInt;
    place_.LeftSnapMin = t.LeftSnapMin;
    // Pointers into the current wall, so place_ is valid only as long as this wall is being worked
    // on.
    place_.Top = &wall_->Polyline_1;
    place_.Ground = &wall_->Polyline_2;
    place_.GroundStart = wall_->Polyline_2.front().Mod_X;
    place_.WallTop = PassClamp(wallTop_);
    place_.BaseHeight = PassClamp(baseHeight_);
    place_.TopExtra = PassClamp(topExtra_);
    place_.LowestLevel = PassClamp(lowestLevel_);
    place_.LastHeight = st_.LastHeight;
    place_.LevelHeight = t.Height_ZH;
    place_.RoofDistance = t.Roof_Distance;
    place_.WallDistance = t.Wall_Distance;
}

// ---- step 12: the bay range ---------------------------------------------------------

EndAllowanceInput FinalPlanningPass::AllowanceInput() const {
    EndAllowanceInput in;
    // Points at the model's list rather than copying it.
    in.LengthsA = &model_.LengthListA;
    in.Flags[kLeft] = flags_[kLeft];
    in.Flags[kRight] = flags_[kRight];
    in.CornerAngle[kLeft] = st_.CornerAngle[kLeft];
    in.CornerAngle[kRight] = st_.CornerAngle[kRight];
    in.Width = st_.Stripe.Width_ZH;
    return in;
}

int32_t FinalPlanningPass::AnchorStepOf(const TFeld& field) const {
    if (field.Art == 'S') {
        const LengthList& s = model_.LengthListS;
        // An index outside the list falls back to 2, the value used for other bays; 'E' bays
        // return 1.
        return field.Ind < s.size() ? s[field.Ind].Ankerraster : 2;
    }
    return field.Art == 'E' ? 1 : 2;
}

bool FinalPlanningPass::BayRange() {
    const TStripeRec& t = st_.Stripe;
    const int32_t plan = stripe_->Ruestplan;
    const bool evenPlan = plan % 2 == 0;
    const int32_t n = static_cast<int32_t>(fields_.size()) - 1;
    const LengthList& a = model_.LengthListA;
    const EndAllowanceInput in = AllowanceInput();
    const bool m81 = t.Manufact_No == 8 && t.System_No == 1;
    const int64_t halfKey = sysWidthKey_ / 2;
    // Starts with every bay in the range. The end bays are then either kept or cut off by moving
    // LastColumn and FirstColumn inwards.
    st_.LastColumn = n;
    st_.FirstColumn = 0;
    endBayKept_[kLeft] = endBayKept_[kRight] = false;
    st_.EndFlag[kLeft] = st_.EndFlag[kRight] = false;
    st_.EndBayStart = st_.EndBayEnd = -1;
    allow_ = EndAllowances{};
    const auto resetEnd = [&](Side side) {
        allow_.EndTurn[side] = allow_.EndDeckShift[side] = 0;
        allow_.EndWidthShift[side] = allow_.EndRailShift[side] = 0;
    };
    int32_t d1 = 0, d2 = 0;
    // 1. the far end's closing 'A' bay
    if (!closed_ && fields_[n].Art == 'A' && evenPlan && n >= 1) {
        // Both lengths start as the bare bay length, and CalcEndAllowances adds the deck and
        // railing compensations to them.
        d1 = d2 = PassClamp(int64_t{fields_[n].Pos} - fields_[n - 1].Pos);
        CalcEndAllowances(kRight, fields_[n].Ind, d1, d2, *stripe_, in, allow_);
        // The bay stays when it is the only one, when the manufacturer is 9, or when half the
        // system width is shorter than one of its lengths. With sysWidthKey_ 2000, lengths of 1000
        // and 900 drop the bay and 1001 keeps it.
        if (st_.System9 || stripe_->Art(plan).AnzFeld < 2 || halfKey < d1 || halfKey < d2) {
            endBayKept_[kRight] = true;
        } else {
            st_.LastColumn = n - 1;
            // The turn and shifts belonged to the dropped bay, so they are cleared.
            resetEnd(kRight);
            if (d1 <= 70 && d2 <= 70 && !(m81 && flags_[kRight].InnerCorner))
                st_.EndFlag[kRight] = true;
        }
    }
    // 2. the end column of the far end
    const TFeld& e = fields_[static_cast<size_t>(st_.LastColumn)];
    const int32_t last = st_.LastColumn;
    if (e.Art == 'A') {
        aExtraEnd_ = 1;
        // An index beyond the list counts as no anchor grid, which can move the node one column
        // inwards below.
        anchorEnd_ = e.Ind < a.size() ? a[e.Ind].Ankerraster : 0;
        st_.NodeEnd = ((anchorEnd_ == 0 && evenPlan) || closed_) ? last - 1 : last;
    } else {
        aExtraEnd_ = 0;
        anchorEnd_ = 0;
        if (e.Art == 'K') {
            st_.NodeEnd = last - 1;
            if (flags_[kRight].OuterCorner) st_.EndBayEnd = last - 1;
        } else if (e.Art == 'R' && closed_) {
            st_.NodeEnd = last - 1;
        } else if (manufacturerGroup5_ && st_.EndFlag[kRight]) {
            st_.NodeEnd = last - 1;
        } else {
            st_.NodeEnd = last;
        }
    }
    // 3.
    const bool noEndNb = !HasNeighbourRecord(kRight) && !closed_;
    // The last column that may carry an anchor, tested in FirstPost. It is the node column when
    // the end bay is an ordinary one reaching no more than sysWidthKey_ past the wall, when
    // nothing adjoins, or when the end bay has its own anchor grid and the corner is open;
    // otherwise it is one column earlier.
    rhythmEnd_ = ((sysWidthKey_ >= int64_t{e.Pos} - wall_->Polyline_1.back().Mod_X &&
                   e.Art != 'A' && e.Art != 'R') ||
                  noEndNb || (anchorEnd_ > 0 && !flags_[kRight].CornerFlag))
                     ? st_.NodeEnd
                     : last - 1;
    // 4.
    if (!closed_ && !evenPlan && flags_[kRight].InnerCorner && !flags_[kRight].CornerFlag &&
        !nbShort_[kRight]) {
        ++aExtraEnd_;
    }
    // 5. the start's 'A' bay
    if (!closed_ && n >= 1 && fields_[1].Art == 'A' && plan > 2) {
        // If the far end has kept the one bay there is, d1 and d2 already hold its compensated
        // lengths and are not reset, so the allowances of both ends add up on that bay.
        if (!(endBayKept_[kRight] && st_.LastColumn <= 1)) {
            d1 = d2 = PassClamp(int64_t{fields_[1].Pos} - fields_[0].Pos);
        }
        CalcEndAllowances(kLeft, fields_[1].Ind, d1, d2, *stripe_, in, allow_);
        if (st_.System9 || stripe_->Art(plan).AnzFeld < 2 || halfKey < d1 || halfKey < d2) {
            endBayKept_[kLeft] = true;
        } else {
            st_.FirstColumn = 1;
            resetEnd(kLeft);
            if (d1 <= 70 && d2 <= 70 && !(m81 && flags_[kLeft].InnerCorner))
                st_.EndFlag[kLeft] = true;
        }
    }
    // The far end's kept bay is taken up again on the last bay.
    endBayKept_[kRight] = false;
    // The start lengths are kept beyond this method, since d1 and d2 are local.
    startD1_ = d1;
    startD2_ = d2;
    // FirstPost reads the frame after FirstColumn, so at least one bay must remain.
    if (st_.FirstColumn + 1 > st_.LastColumn) {
        ReportEmptyStripe("no bays are left between its end bays");
        return false;
    }
    // 6.
    const int32_t firstCol = st_.FirstColumn;
    const TFeld& s = fields_[static_cast<size_t>(firstCol)];
    const TFeld& b = fields_[static_cast<size_t>(firstCol + 1)];
    if (b.Art == 'A') {
        aExtraStart_ = 1;
        anchorStart_ = b.Ind < a.size() ? a[b.Ind].Ankerraster : 0;
        // With an anchor grid, or in variants 1 and 2, the node lies on the first column;
        // otherwise it is one further in. The far end is settled in the same manner.
        st_.NodeStart = (anchorStart_ != 0 || plan < 3) ? firstCol : firstCol + 1;
    } else {
        aExtraStart_ = 0;
        anchorStart_ = 0;
        if (b.Art == 'K') {
            st_.NodeStart = firstCol + 1;
            if (flags_[kLeft].OuterCorner) st_.EndBayStart = firstCol + 1;
        } else if (manufacturerGroup5_ && st_.EndFlag[kLeft]) {
            st_.NodeStart = firstCol + 1;
        } else {
            st_.NodeStart = firstCol;
        }
    }
    // 7.
    const bool noStartNb = !HasNeighbourRecord(kLeft) && !closed_;
    // Mirror of rhythmEnd_: the first column that may carry an anchor, moved one column inwards
    // when none of the three conditions holds.
    rhythmStart_ = ((int64_t{s.Pos} >= -int64_t{sysWidthKey_} && b.Art != 'A' && b.Art != 'R') ||
                    noStartNb || (anchorStart_ > 0 && !flags_[kLeft].CornerFlag))
                       ? st_.NodeStart
                       : firstCol + 1;
    return true;
}

// ---- step 13: the first post line and the first bay ---------------------------------

int32_t FinalPlanningPass::GroundIndexAt(int32_t pos) const {
    if (pos <= 0) return -1;
    const std::vector<TWallPoint>& ground = wall_->Polyline_2;
    // The ground outline is searched from its last point backwards, the top outline in TopIndexAt
    // from its first point forwards. Both return -1 when no point reaches pos, and also for a pos
    // of 0 or less.
    for (size_t i = ground.size(); i > 0; --i) {
        if (ground[i - 1].Mod_X >= pos) return static_cast<int32_t>(i - 1);
    }
    return -1;
}

int32_t FinalPlanningPass::TopIndexAt(int32_t pos) const {
    if (pos <= 0) return -1;
    const std::vector<TWallPoint>& top = wall_->Polyline_1;
    for (size_t i = 0; i < top.size(); ++i) {
        // The first point at or beyond pos: with points at 0, 3000 and 8000, 3000 gives 1, 3001
        // gives 2 and 9000 gives -1.
        if (top[i].Mod_X >= pos) return static_cast<int32_t>(i);
    }
    return -1;
}

PostLine FinalPlanningPass::PlacePost(int32_t prevPos, int32_t pos) const {
    PostLine p;
    p.Pos = pos;
    p.Place = CalcColumnPlace(place_, prevPos, pos);
    // Copied because StackLevels reduces p.Rest, while Place.Rest keeps the full remainder that
    // FirstPost compares with LastHeight.
    p.Rest = p.Place.Rest;
    p.GroundIndex = GroundIndexAt(pos);
    p.TopIndex = TopIndexAt(pos);
    return p;
}

uint8_t FinalPlanningPass::System9ColumnCode(int32_t rest) const {
    // Below the smallest usable height the code depends on the level mode, 1 or 5; from there on
    // it is 5, and 9 once the rest reaches 1000.
    if (rest < st_.LastHeight) return st_.LevelMode == 1 ? 1 : 5;
    return rest >= 1000 ? 9 : 5;
}

void FinalPlanningPass::StackLevels(PostLine& post) {
    // Index 0 holds a blank entry, so the stacked levels are counted from 1, like BestPlan.
    post.Plan.assign(1, TEbene{});
    post.StackHeight = 0;
    post.StackEntries = 0;
    // Must be taken before the stack is subtracted from Rest below, or the code would be chosen
    // from the small leftover.
    post.ColumnCode = st_.System9 ? System9ColumnCode(post.Rest) : 0;
    if (post.Rest >= st_.LastHeight && post.Rest > 0) {
        LevelCombination c;
        CombineLevels(lists_.HeightsS, c, 0, 0, post.Rest, 0);
        post.StackHeight = c.BestSum;
        // Leaves what the stack could not cover: a rest of 1700 with a best sum of 1500 leaves
        // 200, which FirstPostLevels passes on as AdjustHeight.
        post.Rest -= c.BestSum;
        post.StackEntries = c.BestCount;
        for (int32_t i = 1; i <= c.BestCount && static_cast<size_t>(i) < c.BestPlan.size(); ++i)
            post.Plan.push_back(c.BestPlan[static_cast<size_t>(i)]);
    }
}

void FinalPlanningPass::FirstPost() {
    const TStripeRec& t = st_.Stripe;
    const int32_t firstCol = st_.FirstColumn;
    const TFeld& s = fields_[static_cast<size_t>(firstCol)];
    const TFeld& b = fields_[static_cast<size_t>(firstCol + 1)];
    // 1. the far post of the first bay
    next_ = PlacePost(s.Pos, b.Pos);
    // The sign carries a second piece of information: a low level of 2 is stored as -2 when the
    // remaining height is below LastHeight.
    st_.NextLow = next_.Place.LowLevel;
    st_.NextOffset = next_.Place.Rest < st_.LastHeight ? -st_.NextLow : st_.NextLow;
    // 2. the start post
    cur_ = PlacePost(0, s.Pos);
    st_.StartLow = cur_.Place.LowLevel;
    st_.ColOffset = cur_.Place.Rest < st_.LastHeight ? -st_.StartLow : st_.StartLow;
    // There is no column before the first, so the previous offset is set equal to its own.
    st_.PrevOffset = st_.ColOffset;
    // 3. the half turn of the first bay on an arc
    halfTurn_ = 0;
    if (isArc_ && (b.Art == 'S' || b.Art == 'E' || b.Art == 'U')) {
        // Arc length over radius gives the angle of the bay, halved: 2000 on a radius of 10000 is
        // 1146 hundredths, so 573. A left arc turns the other way and gets 35427.
        const int32_t turn = NearestInt((static_cast<double>(b.Pos) - s.Pos) /
                                        stripe_->GeruestRadius * kPassHundredthsPerRadian) /
                             2;
        halfTurn_ = wall_->RightArc ? turn : 36000 - turn;
    }
    bayTurn_ = halfTurn_;
    // 4. the stacked levels of the start post
    StackLevels(cur_);
    startColumnCode_ = cur_.ColumnCode;
    // 5. column letters
    if (b.Art == 'U') {
        // A split field takes its width from the total of its sub-bays and is treated as an 'S'
        // bay.
        const BaySplit split = SplitOfField(model_, b, st_.System9);
        st_.WidthU2 = split.Total;
        st_.EndArtA = 'S';
    } else {
        st_.EndArtA = b.Art;
    }
    st_.BayArt = st_.EndArtA;
    st_.FlagF = b.Art == 'E';
    st_.FlagU = false;
    // At the start there is no bay to the left, so both anchor steps come from the first bay.
    nextAnchorStep_ = AnchorStepOf(b);
    curAnchorStep_ = nextAnchorStep_;
    st_.CurColumn = firstCol;
    st_.EndColumn = 0;
    columnCounter_ = 0;
    anchorStartColumn_ = firstCol;
    cur_.Anchor = false;
    // Outside the rhythm range the first post gets no anchor, and cur_.Anchor keeps the false set
    // above.
    if (rhythmStart_ <= firstCol && firstCol <= rhythmEnd_) {
        AnchorRhythmInput in;
        in.FlagU = st_.FlagU;
        in.FlagF = st_.FlagF;
        in.EndSectionEdge = firstCol == rhythmStart_ || firstCol == rhythmEnd_;
        in.Pitch1 = curAnchorStep_;
        in.Pitch2 = nextAnchorStep_;
        in.MinPitch = 1;
        in.AnchorGrid = st_.AnchorGrid;
        in.ColumnCounter = columnCounter_;
        in.CurColumn = firstCol;
        cur_.Rhythm = CalcAnchorRhythm(in, anchorStartColumn_);
        cur_.Anchor = cur_.Rhythm.Anchor;
    }
    // 6. neighbour letters of the start
    st_.NbKindStart = st_.StripeNbKind;
    beforeNodeStart_ = firstCol < st_.NodeStart;
    // The blank or stripe-wide letter is replaced only when a node starts here, a neighbour record
    // exists and the first bay has room for both stripes.
    if (!beforeNodeStart_ && stripe_->Ruestplan <= 2 && HasNeighbourRecord(kLeft) &&
        EndHasRoom(kLeft, PassClamp(int64_t{b.Pos} - s.Pos), *stripe_, nbStripe_[kLeft]) &&
        !st_.System9) {
        st_.NbKindStart = flags_[kLeft].InnerCorner ? 'N' : 'P';
    }
    st_.EndMark = '*';
    if (t.Manufact_No == 5) {
        if (t.System_No == 1) st_.NbKindStart = st_.StripeNbKind;
        if (st_.StripeNbKind != ' ') st_.EndMark = '*';
    }
    // 7.
    st_.BayFlag1 = false;
    // An open inner corner at the start adds an extra, counted in aExtraStart_ and remembered in
    // BayFlag1. Variant 2 needs a neighbour that is not short for it.
    if (!closed_ && stripe_->Ruestplan <= 2 && flags_[kLeft].InnerCorner &&
        !flags_[kLeft].CornerFlag && (stripe_->Ruestplan == 1 || !nbShort_[kLeft])) {
        st_.BayFlag1 = true;
        ++aExtraStart_;
    }
    // 8. the bays, split fields counted by their sub-bays
    int64_t count = 0;
    // Uses the same bounded split as the rest of the pass, so the number of columns in the stripe
    // record fits the sub-bays.
    for (int32_t v = firstCol + 1; v <= st_.LastColumn; ++v) {
        const TFeld& f = fields_[static_cast<size_t>(v)];
        count += f.Art == 'U' ? SplitOfField(model_, f, st_.System9).Count : 1;
    }
    bayCount_ = PassClamp(count);
    // 9. the inner console width
    innerWidth_ = 0;
    const TExtension* mZI = First(st_.Ext.ZI, 'M');
    // An 'M' extension of a type other than 0 on the inner list suppresses the width.
    if (t.Width_ZI > 0 && (mZI == nullptr || mZI->Ext_Typ == 0)) innerWidth_ = t.Width_ZI;
}

// ---- step 14: the records of the stripe start --------------------------------------

void FinalPlanningPass::DefaultLevels(bool zeroLowLevels) {
    // Reports levels 0 and 1, then every level up to the top. The shared record is changed step by
    // step, so levels 0 and 1 repeat the sizes left by the record before them.
    const TStripeRec& t = st_.Stripe;
    TFieldRec& r = st_.Field;
    r.LevelNo = 0;
    r.Y_Turn = 0;
    if (zeroLowLevels) r.X_Pos = r.Z_Pos = 0;
    ReportField();
    r.LevelNo = 1;
    ReportField();
    const int64_t top = levelCount_ + upperLevels_ + 1;
    for (int64_t level = 2; level <= top; ++level) {
        r.LevelNo = PassClamp(level);
        // Level 2 has the height and width of the 'G' level; from level 3 on the normal 'Z' values
        // apply.
        if (level == 2) {
            r.Y_Pos = r.Height = PassMetres(t.Height_GH);
            r.H_Kind = r.W_Kind = t.W_Kind_GH;
            r.Width = PassMetres(t.Width_GH);
        } else {
            r.Y_Pos = r.Height = PassMetres(t.Height_ZH);
            r.H_Kind = r.W_Kind = 'S';
            r.Width = PassMetres(t.Width_ZH);
        }
        ReportField();
    }
}

void FinalPlanningPass::StartRecords() {
    const TStripeRec& t = st_.Stripe;
    // One record is reused for all reports below. Each step sets only what differs from the one
    // before, so the steps cannot be reordered freely.
    TFieldRec& r = st_.Field;
    st_.AtStart = true;
    const double width = t.Width_ZH;
    const int32_t postTurn = cur_.Place.Angle;
    // 1. the stripe record
    r.StripeNo = stripe_->Stripe_No;
    r.DepthNo = 1;
    // Post lines and bays alternate, so 4 bays give 9 columns.
    r.ColumnNo = PassClamp(2 * int64_t{bayCount_} + 1);
    r.LevelNo = PassClamp(levelCount_ + upperLevels_ + 2);
    r.Level_Kind = 'X';
    r.Y_Turn = isArc_ ? 0.0f : static_cast<float>(wallAngle_ / 100.0);
    {
        // Adding 27000 turns the direction back by a right angle, so the offset runs across the
        // bay.
        const double a = PassRadians(double(postTurn) + bayTurn_ + 27000);
        const double x = cur_.Place.X / 1000.0;
        const double z = cur_.Place.Z / 1000.0;
        // An outside arc moves the origin by the full width, the other cases by the inner console
        // width, with the opposite sign.
        if (st_.ArcOutside) {
            r.X_Pos = static_cast<float>(x - std::cos(a) * width / 1000.0);
            r.Z_Pos = static_cast<float>(z - std::sin(a) * width / 1000.0);
        } else {
            r.X_Pos = static_cast<float>(x + std::cos(a) * innerWidth_ / 1000.0);
            r.Z_Pos = static_cast<float>(z + std::sin(a) * innerWidth_ / 1000.0);
        }
    }
    // Height of the lowest level: with wallTop_ 10000, no extra, 6 levels and a height of 2000, it
    // is 10000 - 5 x 2000 = 0.
    r.Y_Pos =
        PassMetres(static_cast<double>(wallTop_ - topExtra_ + (1 - levelCount_) * levelHeight_));
    r.Width = r.Length = r.Height = 0;
    r.W_Kind = r.L_Kind = r.H_Kind = 'X';
    ReportField();
    // 2. the start record
    r.DepthNo = 0;
    r.ColumnNo = -1;
    r.LevelNo = -1;
    if (isArc_) {
        r.Y_Turn = static_cast<float>(arcTurnBase_ / 100.0);
        turnRef_ = arcTurnBase_;
    } else {
        r.Y_Turn = 0;
        turnRef_ = postTurn;
    }
    {
        const double a = PassRadians(double(r.Y_Turn) * 100.0 + 27000);
        // Only the offset across the width is given here, without the place of the post, which the
        // stripe record already holds.
        r.X_Pos = static_cast<float>(std::cos(a) * width / 1000.0);
        r.Z_Pos = static_cast<float>(std::sin(a) * width / 1000.0);
    }
    r.Y_Pos = 0;
    r.Width = PassMetres(width);
    r.W_Kind = 'S';
    ReportField();
    // Saved because the column record on an arc is given relative to this one, and r is
    // overwritten next.
    const float startX = r.X_Pos;
    const float startZ = r.Z_Pos;
    // 3. the column record of the first post line
    r.ColumnNo = PassClamp(int64_t{st_.CurColumn} - st_.FirstColumn);
    r.LevelNo = -1;
    if (isArc_) {
        const int64_t turn = int64_t{postTurn} + bayTurn_;
        // The turn is made relative to arcTurnBase_ and brought into 0 to 35999 before it is
        // converted to degrees; turnRef_ keeps the absolute turn.
        r.Y_Turn =
            static_cast<float>(((turn - arcTurnBase_ + 36000) % 36000 + 36000) % 36000 / 100.0);
        turnRef_ = static_cast<int32_t>(((turn + 36000) % 36000 + 36000) % 36000);
        const double a = PassRadians(static_cast<double>(turn) + 27000);
        r.X_Pos = static_cast<float>(std::cos(a) * width / 1000.0 - startX);
        r.Z_Pos = static_cast<float>(std::sin(a) * width / 1000.0 - startZ);
    } else {
        r.Y_Turn = r.X_Pos = r.Z_Pos = 0;
    }
    if (endBayKept_[kLeft]) {
        // A kept end bay turns the first column and moves it by the deck shift along the turned
        // direction. The width shift goes into X alone.
        const double turn = PassRadians(allow_.EndTurn[kLeft]);
        r.Y_Turn = static_cast<float>(allow_.EndTurn[kLeft] / 100.0 + r.Y_Turn);
        r.X_Pos = static_cast<float>(std::cos(turn) * allow_.EndDeckShift[kLeft] / 1000.0 +
                                     (allow_.EndWidthShift[kLeft] / 1000.0 + r.X_Pos));
        r.Z_Pos =
            static_cast<float>(std::sin(turn) * allow_.EndDeckShift[kLeft] / 1000.0 + r.Z_Pos);
    }
    r.Y_Pos = 0;
    // Must precede the default levels, which belong to the column number just set.
    ReportField();
    // 4. and 5. its default levels
    DefaultLevels(false);
}

// ---- step 15: the levels of the first post line ---------------------------------------

void FinalPlanningPass::FirstPostLevels() {
    // Uses the stack that StackLevels left in cur_, so FirstPost must have run.
    st_.ZLevelOffset = cur_.StackEntries;
    st_.GapA = cur_.Place.TopOutstand;
    st_.GapFlagA = cur_.Place.HalfLevelUp;
    st_.Node511 = st_.Node10 = false;
    // True when no levels were stacked under the first post.
    st_.GTopPostFlag = st_.ZLevelOffset == 0;
    st_.CurLevel = st_.StartLow;
    st_.Field.DepthNo = 0;
    // Before the node column the post gets neither a left console nor a frame; both follow from
    // beforeNodeStart_.
    consoleNow_ = !beforeNodeStart_;
    consoleNext_ = false;
    ColumnLevelsArgs a;
    a.Nodes = true;
    // StackHeight is the sum of the stacked heights, not their number, which goes into EntryCount.
    // AdjustHeight takes the remainder.
    a.UpperCount = cur_.StackHeight;
    a.AdjustHeight = cur_.Rest;
    a.LevelPlan = cur_.Plan;
    a.ColumnCode = static_cast<uint8_t>(startColumnCode_);
    a.NodeLevel = 32767;
    a.TopLevelNo = cur_.Place.HighLevel;
    a.Column = st_.CurColumn;
    a.AccessL = st_.FlagF;
    a.AccessR = st_.FlagU;
    a.NoFrame = beforeNodeStart_;
    a.ConsoleL = consoleNow_;
    a.ConsoleR = false;
    a.EntryCount = cur_.StackEntries;
    PutColumnLevels(st_, a);
    // Kept with the post line, so later steps can tell that it was placed without a frame.
    cur_.NoFrameEnd = beforeNodeStart_;
}

// ---- step 17: the result files ----------------------------------------------------

void FinalPlanningPass::WriteResultFiles() {
    // The flag is optional: without one the files are written, and a flag that is false turns
    // writing off.
    if (ctx_.ownResultFiles != nullptr && !*ctx_.ownResultFiles) return;
    ctx_.host.Store().WriteRunResults();
}

}  // namespace bravik
