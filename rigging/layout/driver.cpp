/*
 * Carries one rigging run from the request to the final pass. Run refuses re-entry, opens the
 * catalogue tables, has the host supply stripes and relations, and walks the layers upwards.
 * PrepareStripe takes each stripe through steps that read what earlier ones left in the shared
 * RunState: record and wall first, then neighbours, curve values, ends, settings and layout. Once
 * a layer is prepared, the end variant search picks a combination, and its sum is the starting sum
 * of the next layer. A failed settings check travels back up as false and ends the run without a
 * final pass.
 */
#include "rigging/layout/driver.h"
#include "rigging/model/kernel_numbers.h"

#include <cstdlib>
#include <set>

#include "common/debug_output.h"
#include "platform/catalogue/catalogue.h"
#include "rigging/layout/plan_geometry.h"
#include "rigging/model/catalogue_access.h"

namespace bravik {

namespace {

// Characters 6 and 7 are the language letters that SystemTableName overwrites, so a prefix of
// another length needs another offset there.
constexpr std::string_view kTableTemplate = "SCAFF_De.db";

// Marks a run as in progress for its whole length.
class InProgressScope {
public:
    explicit InProgressScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~InProgressScope() { flag_ = false; }
    // A copy would clear the flag when it is destroyed, while the run itself is still going on.
    InProgressScope(const InProgressScope&) = delete;
    InProgressScope& operator=(const InProgressScope&) = delete;

private:
    bool& flag_;
};

// The catalogue tables and the staircase list of one run.  Whatever ends the
// run, the destructor closes the tables this run opened (not those that were
// open already) and frees the staircase list.
class RunTables {
public:
    explicit RunTables(InputModel& model) : model_(model) {}
    ~RunTables() {
        if (measures_ == CAT_OK) DBMeasur_Done();
        if (systems_ == CAT_OK) DBScaf_X_Done();
        model_.StaircaseTarget = nullptr;
        model_.StaircaseList.reset();
    }
    RunTables(const RunTables&) = delete;
    RunTables& operator=(const RunTables&) = delete;

    // Both results let the run proceed; the raw result is kept so that the destructor can tell a
    // table opened here from one that was open before.
    bool OpenSystems(const std::string& name) {
        systems_ = DBScaf_X_Init(model_.CatalogueFolder.c_str(), name.c_str());
        Trace().SendFmtMsg("DBScaf_X_Init(%s)=%d", {name, systems_});
        return systems_ == CAT_OK || systems_ == CAT_ALREADY_OPEN;
    }
    // A failure is only traced and the run goes on, whereas a system table that does not open ends
    // it.
    void OpenMeasures() {
        measures_ = DBMeasur_Init(model_.CatalogueFolder.c_str(), "MEASUR");
        Trace().SendFmtMsg("DBMeasur_Init=%d", {measures_});
    }

private:
    InputModel& model_;
    int32_t systems_ = -1;
    int32_t measures_ = -1;
};

bool SamePoint(const TPoint& a, const TPoint& b) {
    return a == b;
}

}  // namespace

// With language "En", mode 0 gives "SCAFF_En" and mode -2 gives "SCAFF_En.db". A language of fewer
// than two letters keeps the template's letters in the places it does not fill.
std::string RiggingDriver::SystemTableName(const std::string& language, int32_t mode) {
    std::string name(kTableTemplate);
    for (size_t i = 0; i < 2 && i < language.size(); ++i) name[6 + i] = language[i];
    if (mode >= -1) name.resize(name.find('.'));
    return name;
}

void RiggingDriver::Run(int32_t mode) {
    Trace().EnterMethod("Ruesten", "Mode=%d", {mode});
    // Traces the exit on whichever return ends the run.
    struct Leave {
        ~Leave() { Trace().ExitMethod("Ruesten"); }
    } leave;
    RunState& run = ctx_.run;
    // Tested before anything is cleared, so a refused call leaves the lists and the state of the
    // running one untouched.
    if (run.InProgress) {
        Trace().SendError("Ruesten(%d) refused: a run is in progress", {mode});
        return;
    }
    // A new run never answers with the stripes of an earlier one, whatever
    // ends it.
    ctx_.model.StripeList.clear();
    ctx_.model.RelationList.clear();
    ctx_.model.InvalidateRelationIndex();
    // The reset has to come before InProgressScope sets its flag, because it replaces the whole
    // state, that flag included.
    run = RunState{};
    if (!ctx_.host.HasRequiredCallbacks()) {
        Trace().SendError("Ruesten(%d): the callbacks 1 to 4 are not all set; no run", {mode});
        return;
    }
    const InProgressScope inProgress(run.InProgress);
    // The name is built from the mode as passed in: a mode below -1 differs from 0 only in the
    // table name and becomes a full run on the next line.
    const std::string tableName = SystemTableName(ctx_.model.CatalogueLanguage, mode);
    if (mode < -1) mode = 0;

    // Declared after the in-progress scope and therefore destroyed before it: the tables are
    // closed while a new run is still refused.
    RunTables tables(ctx_.model);
    if (!tables.OpenSystems(tableName)) {
        ctx_.ShowMessage(NotFoundMessage("Gerüstsystem-Tabelle " + tableName));
        return;
    }
    tables.OpenMeasures();
    ctx_.model.StaircaseList.emplace();
    run.RunBound = 0;
    run.RunBest = 0;
    ctx_.host.AskStripes();
    ctx_.host.AskRelations();
    if (!SelectStripes(mode)) return;

    const auto& stripes = ctx_.model.StripeList;
    // The last stripe's layer is taken as the top one, which relies on the list being in ascending
    // layer order; WalkLayers ignores stripes of a higher layer.
    run.TopLayer = stripes.empty() ? -1 : stripes.back()->Layer_No;
    if (run.TopLayer >= 0 && !WalkLayers()) return;
    // Bound and best grow by the same amount per layer, so best is lower only when a search found
    // a complete combination. A measuring pass leaves them equal and gets no final pass; a
    // single-stripe run does not raise them and qualifies by its selection.
    if (run.RunBest < run.RunBound || run.Selection > 0) steps_.FinalPass(ctx_);
}

// Turns the mode into the run's selection: 0 and -1 are kept as they are, while a positive stripe
// number is replaced by that stripe's index in the list. Later code compares Selection with
// indices, not with stripe numbers.
bool RiggingDriver::SelectStripes(int32_t mode) {
    RunState& run = ctx_.run;
    run.Selection = mode;
    if (mode <= 0) return true;
    int32_t found = -1;
    const auto& stripes = ctx_.model.StripeList;
    for (size_t i = 0; i < stripes.size(); ++i) {
        if (stripes[i]->Stripe_No == mode) found = static_cast<int32_t>(i);  // the last wins
    }
    // Index 0 is the entry the layout search starts from, never a stripe to
    // re-rig.  Rigging every stripe instead would lose the manual changes of
    // all the others: the run stops.
    if (found <= 0) {
        Trace().SendError("Ruesten(%d): no such stripe to re-rig (index %d); no run",
                          {mode, found});
        ctx_.ShowMessage(NotFoundMessage("Rüstbahn " + std::to_string(mode)));
        return false;
    }
    run.Selection = found;
    return true;
}

bool RiggingDriver::WalkLayers() {
    RunState& run = ctx_.run;
    // Layers without stripes are skipped, so only the layers present are
    // visited (in ascending order); a huge layer number costs no time.
    std::set<int32_t> layers;
    for (const auto& stripe : ctx_.model.StripeList) {
        if (stripe->Layer_No >= 0 && stripe->Layer_No <= run.TopLayer) {
            layers.insert(stripe->Layer_No);
        }
    }
    for (const int32_t layer : layers) {
        run.LayerCount = ctx_.model.LayerRange(layer, run.LayerFirst);
        if (run.LayerCount == 0) continue;
        // A single-stripe run visits only the layer whose index range holds the selected stripe,
        // and searches no end variants.
        if (run.Selection > 0) {
            if (run.Selection < run.LayerFirst ||
                run.Selection >= run.LayerFirst + run.LayerCount) {
                continue;
            }
            if (!PrepareLayer()) return false;
            continue;
        }
        // Raised before the layer is prepared, because PrepareStripe copies the new bound into
        // every variant of its stripes. If layer one ended at 500 and layer two has 3 stripes, the
        // best to beat is 500 + 3 * kUnevaluated.
        run.RunBound += kUnevaluated * run.LayerCount;
        run.RunBest += kUnevaluated * run.LayerCount;
        if (!PrepareLayer()) return false;
        if (run.Selection == 0) {
            // The entry before the layer is the last stripe below it. The search writes the sum of
            // its best combination to all four variants of that stripe, so variant 1 yields the
            // total of the layers so far; without such an entry the sum starts at 0.
            const int32_t start = run.LayerFirst - 1;
            const int32_t sum =
                start >= 0 ? ctx_.model.StripeList[static_cast<size_t>(start)]->Art(1).Bisher : 0;
            steps_.SearchEndVariants(ctx_, start, 1, sum);
            if (layer < run.TopLayer) steps_.AdjustBetweenLayers(ctx_, layer);
        }
    }
    return true;
}

// In a single-stripe run the layer's other stripes are passed over and keep their state.
bool RiggingDriver::PrepareLayer() {
    const RunState& run = ctx_.run;
    for (int32_t k = 0; k < run.LayerCount; ++k) {
        const int32_t index = run.LayerFirst + k;
        if (run.Selection > 0 && index != run.Selection) continue;
        if (!PrepareStripe(index)) return false;
    }
    return true;
}

bool RiggingDriver::IsRiggable(const TStripeRec& rec) const {
    return rec.Stripe_No != 0 && rec.Height_ZH > 0 && rec.Width_ZH > 0;
}

// Returns false only to stop the whole run; a stripe that is skipped or needs no layout returns
// true, so the walk continues with the next one.
bool RiggingDriver::PrepareStripe(int32_t index) {
    RunState& run = ctx_.run;
    TRuestung& stripe = *ctx_.model.StripeList[static_cast<size_t>(index)];
    const common::TraceMethod trace("PrepareStripe");
    run.CurrentStripe = &stripe;
    run.CurrentIndex = index;
    // Done before the record is checked, so a stripe skipped below carries the bound as well. The
    // variant search drops a path whose sum does not stay under this value.
    if (run.Selection == 0) {
        for (AIndex a = 1; a <= 4; ++a) stripe.Art(a).Bisher = run.RunBound;
    }
    ctx_.host.GetStripe(stripe.Stripe_No, run.StripeRec);
    if (!IsRiggable(run.StripeRec)) {
        Trace().SendError(
            "stripe %d skipped: the program's record has number %d, main field height %d and "
            "width %d",
            {stripe.Stripe_No, run.StripeRec.Stripe_No, run.StripeRec.Height_ZH,
             run.StripeRec.Width_ZH});
        stripe.Riggable = false;
        return true;
    }
    MeasureCurrentWall();
    const TStripeRec& rec = run.StripeRec;
    stripe.Main_Service_No = ServiceOfWidth(rec.Manufact_No, rec.System_No, rec.Width_ZH, 'S');
    if (run.Selection < 0) return true;  // measuring pass

    // Needs the record and CurrentWall set above, since the neighbours are looked up through the
    // wall's outlines.
    FindNeighbours();
    stripe.AnzInternVerb = ctx_.model.CountInternalConnections(rec.Stripe_No);
    // A connection's weight is 2^(count - j); more than 30 would not fit the
    // 32-bit combination masks.
    if (stripe.AnzInternVerb > kMaxConnectionCount) {
        Trace().SendError("stripe %d: %d internal connections, counted as %d",
                          {rec.Stripe_No, stripe.AnzInternVerb, kMaxConnectionCount});
        stripe.AnzInternVerb = kMaxConnectionCount;
    }
    // Has to precede PrepareEnds, which branches on the Closed flag set here.
    SetCurveValues();
    PrepareEnds();
    if (!steps_.CheckSettings(ctx_)) return false;
    // LayoutStatus is left by CheckSettings; with 1 or 2 this stripe gets neither end clearances
    // nor a layout, but the run goes on.
    if (run.LayoutStatus == 1 || run.LayoutStatus == 2) return true;
    steps_.SetEndClearances(ctx_);
    return PrepareLayout();
}

// The old measurements are reset first, so a stripe whose wall is not found keeps the reset values
// and leaves CurrentWall null, which the following steps test for.
void RiggingDriver::MeasureCurrentWall() {
    TRuestung& stripe = *ctx_.run.CurrentStripe;
    ResetMeasurements(stripe);
    ctx_.model.CurrentWall = ctx_.model.FindWall(ctx_.run.StripeRec.Wall_No);
    if (ctx_.model.CurrentWall != nullptr) {
        MeasureWall(stripe, *ctx_.model.CurrentWall, 0, kMaxInt);
    }
}

void RiggingDriver::FindNeighbours() {
    FindNeighbour(kLeft);
    FindNeighbour(kRight);
}

// The stripe is the second partner of the relation at its left end and the first at its right end,
// so the neighbour is read from the opposite field.
void RiggingDriver::FindNeighbour(Side side) {
    RunState& run = ctx_.run;
    // Cleared first, so that the early returns below mean no neighbour instead of leaving the
    // previous stripe's.
    run.NbRelation[side] = nullptr;
    run.NbStripe[side] = nullptr;
    run.NbRecord[side] = TStripeRec{};
    run.NbShort[side] = false;
    const TWall* wall = ctx_.model.CurrentWall;
    if (wall == nullptr) return;
    // The first point of each outline names the wall adjoining at that end.
    const std::vector<TWallPoint>& outline = side == kLeft ? wall->Polyline_1 : wall->Polyline_2;
    if (outline.empty()) return;
    const int32_t adjoining = outline.front().Connect_to_Wall_No;
    if (adjoining <= 0) return;
    TRelation* relation = ctx_.model.FindRelation(run.StripeRec.Stripe_No, adjoining);
    if (relation == nullptr) return;
    run.NbRelation[side] = relation;
    const int32_t neighbourNo = side == kLeft ? relation->Prim_Stripe_No : relation->Sec_Stripe_No;
    TRuestung* neighbour = ctx_.model.FindStripe(neighbourNo);
    if (neighbour == nullptr) {
        // Without the neighbour's record there is no direction to measure the
        // corner against: the angle stays as the program gave it.
        Trace().SendFmtMsg(
            "stripe %d: neighbour stripe %d of its relation is not in the run; corner angle "
            "left undefined",
            {run.StripeRec.Stripe_No, neighbourNo});
        return;
    }
    run.NbStripe[side] = neighbour;
    ctx_.host.GetStripe(neighbourNo, run.NbRecord[side]);
    run.NbShort[side] = CornerTest(run.NbRecord[side]);
    const char connectKind =
        side == kLeft ? relation->Prim_Connect_Kind : relation->Sec_Connect_Kind;
    // An angle already present is kept unless it is 0 or the connection kind is 'I'.
    if (relation->CornerAngle == 0 || connectKind == 'I') {
        const int32_t own = AngleHundredths(run.StripeRec.LeftSnapMax, run.StripeRec.RightSnapMax);
        const int32_t other =
            AngleHundredths(run.NbRecord[side].LeftSnapMax, run.NbRecord[side].RightSnapMax);
        // Both branches compute the second stripe's direction minus the first's, so a relation
        // gets the same angle from either of its stripes. With first 9000 and second 0 the result
        // is (0 - 9000 + 36000) % 36000 = 27000; adding the full circle keeps the difference from
        // going negative.
        relation->CornerAngle =
            side == kLeft ? (own - other + 36000) % 36000 : (other - own + 36000) % 36000;
    }
}

void RiggingDriver::SetCurveValues() {
    RunState& run = ctx_.run;
    TRuestung& stripe = *run.CurrentStripe;
    const TWall* wall = ctx_.model.CurrentWall;
    const TStripeRec& rec = run.StripeRec;
    // A straight wall is recognised by its centre being equal to its begin.
    run.Curved = wall != nullptr && !SamePoint(wall->Wall_Begin, wall->Wall_Centre);
    run.Closed = false;
    run.Forced = false;
    stripe.GeruestRadius = 0;
    if (!run.Curved) return;
    const int32_t radius =
        Distance(wall->Wall_Centre.X, wall->Wall_Centre.Y, wall->Wall_Begin.X, wall->Wall_Begin.Y);
    run.Closed = SamePoint(wall->Wall_Begin, wall->Wall_End);
    run.Forced =
        (rec.Manufact_No == 5 || rec.Manufact_No == 6) && wall->RightArc && rec.Circle_Distance < 0;
    if (radius == 0) return;
    // With radius 5000, a right arc and a wall distance of 300 give 5300; otherwise a circle
    // distance of -300 gives 4700, and one larger than the radius gives 0.
    stripe.GeruestRadius = wall->RightArc ? radius + rec.Wall_Distance
                                          : MaxOf(radius - std::abs(rec.Circle_Distance), 0);
}

void RiggingDriver::PrepareEnds() {
    RunState& run = ctx_.run;
    TRuestung& stripe = *run.CurrentStripe;
    const TWall* wall = ctx_.model.CurrentWall;
    run.OuterCorner = {false, false};
    run.CornerFlag = {false, false};
    run.InnerCorner = {false, false};
    // Closed implies that a wall exists, so it is used here without a null test.
    if (run.Closed) {
        // A closed wall's two ends are one point.
        run.WallDirFrom = wall->Wall_Begin;
        // Begin and end coincide and would give no direction, so the centre serves as the second
        // point.
        run.WallDirTo = wall->Wall_Centre;
        // The right end takes over the left end's snap points, and the corner flags are set
        // directly instead of by CalcEndCorner.
        run.StripeRec.RightSnapMax = run.StripeRec.LeftSnapMax;
        run.StripeRec.RightSnapInt = run.StripeRec.LeftSnapInt;
        run.StripeRec.RightSnapMin = run.StripeRec.LeftSnapMin;
        run.CornerFlag = {true, true};
        run.InnerCorner = {true, true};
        stripe.KurzeBahn = false;
        return;
    }
    if (wall != nullptr) {
        run.WallDirFrom = wall->Wall_Begin;
        run.WallDirTo = wall->Wall_End;
    } else {
        run.WallDirFrom = {};
        run.WallDirTo = {};
    }
    stripe.KurzeBahn = CornerTest(run.StripeRec);
    steps_.CalcEndCorner(ctx_, kLeft);
    steps_.CalcEndCorner(ctx_, kRight);
}

bool RiggingDriver::PrepareLayout() {
    RunState& run = ctx_.run;
    TRuestung& stripe = *run.CurrentStripe;
    if (run.Selection > 0) {
        // Re-rigging one stripe keeps its bays: the program prescribes them
        // for the end variant its end offsets give.
        stripe.Ruestplan = 1 + (stripe.Local_Int_Offset[kRight] < 0 ? 1 : 0) +
                           (stripe.Local_Int_Offset[kLeft] < 0 ? 2 : 0);
        TArt& variant = stripe.Art(stripe.Ruestplan);
        ctx_.host.AskFields(stripe.Stripe_No, variant.RahmenColl);
        // Entry 0 is the start entry and no bay, so a list of 6 entries holds 5 bays.
        variant.AnzFeld = static_cast<int32_t>(variant.RahmenColl.size()) - 1;
        stripe.TempRuestplan = stripe.Ruestplan;
        // Only the start entry was prescribed: there are no bays to keep, so the planner lays
        // them.
        if (variant.AnzFeld == 0) steps_.PlanLayout(ctx_);
        return true;
    }
    steps_.PlanLayout(ctx_);
    stripe.TempRuestplan = stripe.Ruestplan;
    return true;
}

}  // namespace bravik
