/*
 * Chooses an end variant for each stripe of a layer so that the total cost is lowest.
 * SearchEndVariants starts a depth-first search that assigns variants in list order, lets stripes
 * already assigned fix the ends they share with later ones, and cuts off paths that reach a right
 * end no more cheaply than before. The neighbours are worked out once per search from the
 * relations. The result is left in each stripe's Ruestplan and in the run's RunBest.
 * AdjustBetweenLayers reads the chosen variants afterwards, so it has to follow the search, and
 * writes connection data into the stripes that adjoin the walls.
 */
#include "rigging/layout/end_variants.h"
#include "rigging/model/kernel_numbers.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "common/debug_output.h"

namespace bravik {

namespace {

// The variant that shares its right end with v.
int32_t Partner(int32_t v) {
    // Pairs 1 with 3 and 2 with 4. Odd variants have a positive right end, even ones a negative
    // one; 3 and 4 have a negative left end.
    return v <= 2 ? v + 2 : v - 2;
}

// The state of one search. The path itself is kept in the stripes' TempRuestplan, not here, and
// the recursion goes one level deeper per stripe.
class VariantSearch {
public:
    explicit VariantSearch(RunContext& ctx)
        : ctx_(ctx),
          first_(ctx.run.LayerFirst),
          last_(ctx.run.LayerFirst + ctx.run.LayerCount - 1),
          neighbours_(FindLayerNeighbours(ctx.model, first_, last_)) {}

    void Visit(int32_t i, int32_t v, int64_t sum);
    bool Stopped() const { return visits_ > kVariantVisitBudget; }

private:
    TRuestung& At(int32_t i) { return *ctx_.model.StripeList[static_cast<size_t>(i)]; }

    RunContext& ctx_;
    int32_t first_;
    int32_t last_;
    // Has to stay declared after first_ and last_, because its initialiser reads both and members
    // are initialised in the order of their declaration.
    LayerNeighbours neighbours_;
    int64_t visits_ = 0;
};

// Takes stripe i with variant v, where sum is the cost before it. The first call passes the index
// before the layer (possibly -1), which is why the steps that touch stripe i test i >= first_.
// Once the budget is exceeded, each further call returns at once and the recursion unwinds.
void VariantSearch::Visit(int32_t i, int32_t v, int64_t sum) {
    if (++visits_ > kVariantVisitBudget) return;
    RunState& run = ctx_.run;
    // 1. the variant of stripe i on the path
    if (i >= first_) {
        TRuestung& s = At(i);
        s.TempRuestplan = v;
        sum += s.Art(v).Wert;
    }
    // 2. a complete assignment
    if (i == last_) {
        // Only a strictly lower sum replaces the best, so of equal combinations the first one
        // found stays.
        if (sum >= run.RunBest) return;
        // All four variants get the sum because the driver reads variant 1 of this stripe as the
        // starting sum of the next layer.
        for (AIndex a = 1; a <= 4; ++a) At(i).Art(a).Bisher = ClampInt(sum);
        for (int32_t k = first_; k <= last_; ++k) At(k).Ruestplan = At(k).TempRuestplan;
        run.RunBest = ClampInt(sum);
        return;
    }
    // 3. pruned when this right end was reached more cheaply before
    if (i >= first_) {
        TRuestung& s = At(i);
        // The value is shared by both variants with this right end: if variant 1 arrived with 400,
        // variant 3 arriving with 450, or with 400 again, is dropped. The driver seeds it with the
        // run's bound.
        if (s.Art(v).Bisher <= sum) return;
        s.Art(v).Bisher = ClampInt(sum);
        s.Art(Partner(v)).Bisher = ClampInt(sum);
    }
    // 4./5. the next stripe and the ends its neighbours fix
    const int32_t n = i + 1;
    const int32_t left = neighbours_.Left[static_cast<size_t>(n - first_)];
    const int32_t right = neighbours_.Right[static_cast<size_t>(n - first_)];
    // Only a neighbour already on the path fixes an end; one with a higher index is assigned later
    // and then has to follow this stripe.
    const bool leftFixed = i >= first_ && left >= 0 && left <= i;
    const bool rightFixed = right >= 0 && right <= i;
    const int32_t p = leftFixed ? (left == i ? v : At(left).TempRuestplan) : 0;
    const int32_t q = rightFixed ? At(right).TempRuestplan : 0;
    const bool pOdd = p == 1 || p == 3;  // the neighbour's right end is positive
    const bool qLow = q == 1 || q == 2;  // the neighbour's left end is positive
    // The variants of the next stripe to try, in order (no heap per visit:
    // the search goes as deep as the layer has stripes).
    std::array<int32_t, 4> order{};
    size_t count = 0;
    TRuestung& next = At(n);
    if (leftFixed && rightFixed) {
        // Ends that meet get opposite signs. A left neighbour with variant 1 ends positive, so
        // this stripe's left end must be negative (3 or 4); a right neighbour with variant 2
        // begins positive, so its right end must be negative too, which leaves 4.
        order[0] = pOdd ? (qLow ? 4 : 3) : (qLow ? 2 : 1);
        count = 1;
    } else if (leftFixed) {
        // The left sign is fixed, so the two candidates differ in the right end; the one with the
        // smaller Abweich goes first, and a when they are equal.
        const int32_t a = pOdd ? 3 : 1;
        const int32_t b = pOdd ? 4 : 2;
        order = next.Art(a).Abweich <= next.Art(b).Abweich ? std::array{a, b, 0, 0}
                                                            : std::array{b, a, 0, 0};
        count = 2;
    } else if (rightFixed) {
        const int32_t a = qLow ? 2 : 1;
        const int32_t b = qLow ? 4 : 3;
        order = next.Art(a).Wert > next.Art(b).Wert ? std::array{a, b, 0, 0}
                                                    : std::array{b, a, 0, 0};
        count = 2;
    } else {
        std::array<int32_t, 4> values{};
        for (AIndex a = 1; a <= 4; ++a) values[static_cast<size_t>(a - 1)] = next.Art(a).Wert;
        order = FreeEndOrder(values);
        // FreeEndOrder may have changed a value by 1 to break a tie. It is written back so that
        // Visit adds the same cost that the order was based on; as the values then differ, a later
        // visit does not shift them again.
        for (AIndex a = 1; a <= 4; ++a) next.Art(a).Wert = values[static_cast<size_t>(a - 1)];
        count = 4;
    }
    for (size_t k = 0; k < count; ++k) Visit(n, order[k], sum);
}

}  // namespace

// Left and Right are indexed from the layer's first stripe and hold StripeList indices, with -1
// for no neighbour. An invalid range gives empty lists.
LayerNeighbours FindLayerNeighbours(const InputModel& model, int32_t first, int32_t last) {
    LayerNeighbours result;
    if (first < 0 || last < first) return result;
    const size_t count = static_cast<size_t>(last - first) + 1;
    result.Left.assign(count, -1);
    result.Right.assign(count, -1);
    const auto numberAt = [&](int32_t i) {
        return model.StripeList[static_cast<size_t>(i)]->Stripe_No;
    };
    // The first index in the layer of every stripe number.
    std::unordered_map<int32_t, int32_t> firstIndex;
    // emplace keeps the existing entry, so a repeated stripe number stands for its first index.
    for (int32_t j = first; j <= last; ++j) firstIndex.emplace(numberAt(j), j);
    // The first relation of every pair of the layer's stripes, and each
    // stripe's partners in the order of those relations.
    std::unordered_map<uint64_t, const TRelation*> firstRelation;
    std::unordered_map<int32_t, std::vector<int32_t>> partners;
    const auto pairKey = [](int32_t a, int32_t b) {
        // The smaller number goes into the upper half, so (7, 3) and (3, 7) give the same key and
        // a pair is found whichever stripe is named first.
        return (uint64_t{static_cast<uint32_t>(std::min(a, b))} << 32) |
               static_cast<uint32_t>(std::max(a, b));
    };
    for (const auto& relation : model.RelationList) {
        const int32_t a = relation->Prim_Stripe_No;
        const int32_t b = relation->Sec_Stripe_No;
        if (a == b || !firstIndex.contains(a) || !firstIndex.contains(b)) continue;
        // A second relation of the same pair is ignored, so it neither adds a partner twice nor
        // changes which side the partner is on.
        if (firstRelation.emplace(pairKey(a, b), relation.get()).second) {
            partners[a].push_back(b);
            partners[b].push_back(a);
        }
    }
    // A stripe's left neighbour is the first stripe of the layer whose
    // relation with it names that stripe first; its right neighbour the
    // first named second.
    for (int32_t i = first; i <= last; ++i) {
        const int32_t own = numberAt(i);
        const auto found = partners.find(own);
        if (found == partners.end()) continue;
        int32_t& left = result.Left[static_cast<size_t>(i - first)];
        int32_t& right = result.Right[static_cast<size_t>(i - first)];
        // Partners come in the order of the relations, not of the list, so the lowest index is
        // found by comparison.
        for (const int32_t partner : found->second) {
            const TRelation* rel = firstRelation.at(pairKey(own, partner));
            const int32_t j = firstIndex.at(partner);
            if (rel->Prim_Stripe_No == partner && (left < 0 || j < left)) left = j;
            if (rel->Sec_Stripe_No == partner && (right < 0 || j < right)) right = j;
        }
    }
    return result;
}

// Keeps variants with the same right end together, the dearer before the cheaper, and starts with
// the pair whose dearer one costs less. Values 500, 700, 500, 700 become 500, 700, 499, 699
// through the tie rule and give 1, 3, 2, 4: variant 3 follows 1 with a lower sum and so still
// passes the Bisher test in Visit.
std::array<int32_t, 4> FreeEndOrder(std::array<int32_t, 4>& values) {
    int32_t& w1 = values[0];
    int32_t& w2 = values[1];
    int32_t& w3 = values[2];
    int32_t& w4 = values[3];
    // Ties are broken in favour of variants 3 and 4.  Alternatives that were
    // never evaluated keep their value, so a layer without any layout never
    // looks better than one.
    const auto breakTie = [](int32_t& low, int32_t& high) {
        if (low != high || low >= kUnevaluated) return;
        // Lowering a value of 0 would make it negative, so the other one is raised instead: 0 and
        // 0 become 1 and 0.
        if (high > 0) {
            --high;
        } else {
            ++low;
        }
    };
    breakTie(w1, w3);
    breakTie(w2, w4);
    if (w3 < w1) {
        if (w4 < w2) return w2 > w1 ? std::array{1, 3, 2, 4} : std::array{2, 4, 1, 3};
        return w4 > w1 ? std::array{1, 3, 4, 2} : std::array{4, 2, 1, 3};
    }
    if (w4 < w2) return w2 > w3 ? std::array{3, 1, 2, 4} : std::array{2, 4, 3, 1};
    return w4 > w3 ? std::array{3, 1, 4, 2} : std::array{4, 2, 3, 1};
}

void SearchEndVariants(RunContext& ctx, int32_t start, int32_t variant, int32_t sum) {
    const common::TraceMethod trace("SearchEndVariants");
    const RunState& run = ctx.run;
    if (run.LayerCount <= 0) return;
    // The recursion is as deep as the layer has stripes, so this limit also bounds the stack it
    // uses.
    if (run.LayerCount > kMaxLayerStripes) {
        Trace().SendError("layer with %d stripes: at most %d are searched; no layout chosen",
                                 {run.LayerCount, kMaxLayerStripes});
        return;
    }
    VariantSearch search(ctx);
    search.Visit(start, variant, sum);
    if (search.Stopped()) {
        Trace().SendError(
            "end variant search stopped after %d visits; the best found is kept",
            {ClampInt(kVariantVisitBudget)});
    }
}

void AdjustBetweenLayers(RunContext& ctx, int32_t /*layer*/) {
    const common::TraceMethod trace("AdjustBetweenLayers");
    InputModel& model = ctx.model;
    const RunState& run = ctx.run;
    for (int32_t index = run.LayerFirst; index < run.LayerFirst + run.LayerCount; ++index) {
        TRuestung& stripe = *model.StripeList[static_cast<size_t>(index)];
        TStripeRec rec{};
        ctx.host.GetStripe(stripe.Stripe_No, rec);
        const TWall* wall = model.FindWall(rec.Wall_No);
        const TArt& chosen = stripe.Art(stripe.Ruestplan);
        // Verbind is one more than the sum of the weights of the connections in use, so 1 means
        // none. With 3 connections (weights 4, 2, 1) and 6, the test w < m takes the first (6 - 4
        // = 2), passes over the second (2 < 2 fails) and takes the third.
        int64_t m = chosen.Verbind;
        if (m <= 0 || wall == nullptr) continue;
        const std::vector<TFeld>& bays = chosen.RahmenColl;
        const int32_t last =
            std::min<int32_t>(chosen.AnzFeld, static_cast<int32_t>(bays.size()) - 1);
        // Numbers the connections through both outlines, upper one first; the weight depends on
        // this order.
        int32_t j = 0;
        for (const bool upper : {true, false}) {
            const std::vector<TWallPoint>& outline = upper ? wall->Polyline_1 : wall->Polyline_2;
            // Starts at 1 because point 0 names the wall adjoining at the stripe's end, which
            // FindNeighbour deals with.
            for (size_t i = 1; i < outline.size(); ++i) {
                const TWallPoint& pt = outline[i];
                if ((pt.Angle != 9000 && pt.Angle != 27000) || pt.Connect_to_Wall_No <= 0) continue;
                ++j;
                TRuestung* other = model.FindStripe(pt.Connect_to_Wall_No);
                if (other == nullptr || last < 0) continue;
                TStripeRec o{};
                ctx.host.GetStripe(other->Stripe_No, o);
                const bool lookBack = (upper && pt.Angle == 9000) || (!upper && pt.Angle == 27000);
                const int64_t d = int64_t{o.Wall_Distance} + o.Width_ZI + o.Width_ZH / 2;
                // The centre line of the other stripe's main field, along this wall. With wall
                // distance 300, Width_ZI 0 and Width_ZH 700, d is 650, so a point at 5000 gives
                // 4350 looking back and 5650 otherwise.
                const int64_t e = lookBack ? pt.WPoint.X - d : pt.WPoint.X + d;
                int32_t k = 0;
                while (k < last && bays[static_cast<size_t>(k)].Pos < e) ++k;
                int64_t value = 0;
                // Measures from the other stripe's outer edge to the nearest joint beyond it, on
                // the side it faces. The sign gives the direction, positive looking back and
                // negative otherwise; when there is no room left, 10 stands in for the distance.
                if (lookBack) {
                    const int64_t p = bays[static_cast<size_t>(k > 0 ? k - 1 : 0)].Pos;
                    const int64_t distance = e - o.Width_ZA - o.Width_ZH / 2 - p;
                    value = distance > 0 ? distance : 10;
                } else {
                    const int64_t distance =
                        bays[static_cast<size_t>(k)].Pos - e - o.Width_ZA - o.Width_ZH / 2;
                    value = distance > 0 ? -distance : -10;
                }
                const Side end = pt.Angle == 9000 ? kRight : kLeft;
                other->VerbindAbstand[end] = ClampInt(value);
                const int64_t w = ConnectionWeight(stripe.AnzInternVerb, j);
                // A connection in use marks the end with a positive offset and bay index, an
                // unused one with negative values. An offset that is already set is kept;
                // PrepareLayout reads the sign of these offsets to choose the variant of a
                // single-stripe run.
                if (w < m) {
                    m -= w;
                    if (other->Local_Int_Offset[end] == 0) other->Local_Int_Offset[end] = kMaxInt;
                    other->VerbindFeld[end] = k;
                } else {
                    if (other->Local_Int_Offset[end] == 0) other->Local_Int_Offset[end] = kMinInt;
                    other->VerbindFeld[end] = -k;
                }
            }
        }
    }
}

}  // namespace bravik
