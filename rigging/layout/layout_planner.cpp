#include "rigging/layout/layout_planner.h"
#include "rigging/model/kernel_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "common/debug_output.h"
#include "rigging/layout/bay_sequence.h"
#include "rigging/layout/piece_assembly.h"
#include "rigging/layout/plan_geometry.h"

namespace bravik {

namespace {

TRecPoint RecPoint(const TPoint& p) {
    return TRecPoint{p.X, p.Y};
}

// Degrees folded into (-180, 180].
double Fold(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

TKante Edge(int32_t ekante, int64_t position, int64_t height, int32_t kMinus, int32_t kPlus) {
    return TKante{.ZKante = 0,
                  .EKante = ekante,
                  .KLaenge = ClampInt(position),
                  .KHoehe = ClampInt(height),
                  .KPlus = kPlus,
                  .KMinus = kMinus};
}

// Inserts an inner edge before the first edge further along (never before
// index 2), or appends it.
void InsertEdge(std::vector<TKante>& edges, const TKante& edge) {
    auto at = std::find_if(edges.begin() + 2, edges.end(),
                           [&](const TKante& e) { return e.KLaenge > edge.KLaenge; });
    edges.insert(at, edge);
}

// A place a piece starts or ends at: an edge, or the assembled sequence.
struct Boundary {
    int32_t Pos = 0;
    int32_t KPlus = 0;
    int32_t KMinus = 0;
};

Boundary FromEdge(const TKante& e) {
    return {e.KLaenge, e.KPlus, e.KMinus};
}

class StripePlanner {
public:
    explicit StripePlanner(RunContext& ctx, const LineFrame& frame);
    void Plan();
    bool Cut() const { return search_.cut; }

private:
    void PlanVariant(int32_t v, int32_t mask);
    void SearchInnerStretch(int32_t mask);
    bool OneOpeningInside() const;
    bool InnerJointInOpening() const;
    void KeepZonesOutOfOpenings();
    int32_t OpeningWithJoint() const;
    void SetEndEdges(int32_t v);
    bool LayPiece(int32_t v, const Boundary& from, const Boundary& to, bool beginsAtStart,
                  bool endsAtEnd, bool pieceFirst, int32_t bridge = -1);
    bool LayPieceBeyondOpening(int32_t v, const TKante& last, const TKante& end);
    void Keep(int32_t v, int32_t mask);
    Boundary AssembledFirst() const;
    Boundary AssembledLast() const;
    int32_t InnerEdges() const { return edgeCount_ - 2; }

    RunContext& ctx_;
    TRuestung& stripe_;
    const TStripeRec& rec_;
    LineFrame frame_;
    SearchSetup setup_;
    BaySearch search_;
    EndFacts facts_;
    std::vector<TKante> edges_;
    int32_t edgeCount_ = 1;
    Assembled cand_;
};

SearchSetup MakeSetup(RunContext& ctx, const LineFrame& frame) {
    InputModel& model = ctx.model;
    const RunState& run = ctx.run;
    SearchSetup s;
    s.S = &model.LengthListS;
    s.E = &model.LengthListE;
    s.R = &model.LengthListR;
    s.U = &model.LengthListU;
    s.A = &model.LengthListA;
    s.Bays = run.Layout.Bays;
    s.LayoutStatus = run.LayoutStatus;
    s.MinALength = run.Layout.System.MinALength;
    s.SysWidthKey = model.SysWidthKey;
    s.SysValue2 = model.SystemRecord.SysValue[1];
    s.SysValue3 = model.SystemRecord.SysValue[2];
    s.LineLength = frame.LineLength;
    s.Curved = frame.Curved;
    s.Closed = frame.Closed;
    s.RightArc = frame.RightArc;
    s.EngerKreis = run.CurrentStripe->EngerKreis;
    s.RightComp = frame.Comp[kRight];
    if (!frame.Curved && frame.Wall != nullptr && !frame.Wall->Polyline_1.empty()) {
        s.Upper = &frame.Wall->Polyline_1;
    }
    return s;
}

EndFacts MakeFacts(const RunContext& ctx) {
    const RunState& run = ctx.run;
    EndFacts f;
    f.InnerCorner = run.InnerCorner;
    f.CornerFlag = run.CornerFlag;
    f.OuterCorner = run.OuterCorner;
    f.NbShort = run.NbShort;
    for (const Side side : {kRight, kLeft}) {
        f.HasNeighbour[side] = run.NbStripe[side] != nullptr;
        f.CornerAngle[side] = run.NbRelation[side] ? run.NbRelation[side]->CornerAngle : 0;
    }
    f.KurzeBahn = run.CurrentStripe->KurzeBahn;
    f.Curved = run.Curved;
    f.Closed = run.Closed;
    f.Manufact_No = run.StripeRec.Manufact_No;
    f.System_No = run.StripeRec.System_No;
    return f;
}

StripePlanner::StripePlanner(RunContext& ctx, const LineFrame& frame)
    : ctx_(ctx),
      stripe_(*ctx.run.CurrentStripe),
      rec_(ctx.run.StripeRec),
      frame_(frame),
      setup_(MakeSetup(ctx, frame)),
      search_(setup_),
      facts_(MakeFacts(ctx)) {}

void StripePlanner::Plan() {
    const int32_t connections = stripe_.AnzInternVerb;
    search_.StartPlanning();
    const int64_t combinations = int64_t{1} << connections;
    for (int64_t mask = 1; mask <= combinations; ++mask) {
        EdgeList built = BuildEdges(ctx_, frame_, static_cast<int32_t>(mask));
        if (!built.Possible) continue;
        edges_ = std::move(built.Edges);
        edgeCount_ = built.EdgeCount;
        search_.inner = InnerBest{};
        if (InnerEdges() >= 2) SearchInnerStretch(static_cast<int32_t>(mask));
        for (int32_t v = 1; v <= 4; ++v) {
            const bool admissible = AdmissibleVariant(
                v, stripe_.Local_Int_Offset[kRight], stripe_.Local_Int_Offset[kLeft],
                facts_.HasNeighbour[kRight], facts_.HasNeighbour[kLeft]);
            if (admissible) PlanVariant(v, static_cast<int32_t>(mask));
        }
    }
}

// The stretch between the first and the last inner edge.  When no bay
// sequence fills it, an opening narrower than the shortest bay less its
// clearances lies in it (from its opening edge no bay reaches its closing
// edge's zone).  A stretch holding just that opening is left to the piece
// beyond it, whose end bay spans it.  With more edges beyond the opening,
// or when the sequence found has a joint inside an opening (an edge's zone
// reaches into the next opening across a pier narrower than the zone), the
// search runs again across openings: with every zone kept out of the
// openings, an end bay may cross an opening to its own closing edge and a
// joint may pass a closing edge into the next opening's zone, so the rest
// of the stretch is still laid along its edges (the piece beyond the
// opening would not see the openings that follow).  Where that finds no
// sequence with every joint outside the openings, the first result stays.
void StripePlanner::SearchInnerStretch(int32_t mask) {
    search_.SearchInner(edges_, edgeCount_);
    const bool found = search_.inner.HasBays();
    if (found ? !InnerJointInOpening() : OneOpeningInside()) return;
    const auto opening = [](const TKante& e) { return e.EKante > 0; };
    if (std::none_of(edges_.begin() + 2, edges_.begin() + edgeCount_, opening)) return;
    const std::vector<TKante> firstEdges = edges_;
    const InnerBest first = search_.inner;
    const uint8_t firstStatus = search_.planStatus;
    KeepZonesOutOfOpenings();
    for (TKante& e : edges_) e.ZKante = 0;
    search_.SearchInner(edges_, edgeCount_, true);
    if (search_.inner.HasBays() && !InnerJointInOpening()) return;
    // A joint may still have been left short of an opening edge's zone,
    // inside the opening before it across a narrow pier: once more, with
    // such joints moved into the zone.
    for (TKante& e : edges_) e.ZKante = 0;
    search_.SearchInner(edges_, edgeCount_, true, true);
    if (search_.inner.HasBays() && !InnerJointInOpening()) return;
    edges_ = firstEdges;
    search_.inner = first;
    search_.planStatus = firstStatus;
    Trace().SendError(
        "stripe %d, combination %d: no bay sequence between the first and the last inner "
        "edge keeps its joints out of the openings, also with end bays across them",
        {stripe_.Stripe_No, mask});
}

// Whether a joint of the inner stretch found stands inside a window or
// door, or may move into one within the slack the pieces beside it use.
bool StripePlanner::InnerJointInOpening() const {
    const InnerBest& inner = search_.inner;
    for (const TFeld& f : inner.Entries) {
        const int64_t joint = int64_t{f.Pos} + inner.TotalShift;
        for (const TWallRect& r : frame_.Wall->Rectangles) {
            if (joint + inner.Forward > r.WRect.Left && joint - inner.Back < r.WRect.Right) {
                return true;
            }
        }
    }
    return false;
}

// Narrows the clearances of the inner edges so that no edge's zone reaches
// into a window or door beside it.
void StripePlanner::KeepZonesOutOfOpenings() {
    for (int32_t k = 2; k < edgeCount_; ++k) {
        TKante& e = edges_[static_cast<size_t>(k)];
        for (const TWallRect& r : frame_.Wall->Rectangles) {
            const int64_t left = r.WRect.Left;
            const int64_t right = r.WRect.Right;
            if (e.KLaenge <= left && int64_t{e.KLaenge} + e.KPlus > left) {
                e.KPlus = ClampInt(left - e.KLaenge);
            }
            if (e.KLaenge >= right && int64_t{e.KLaenge} - e.KMinus < right) {
                e.KMinus = ClampInt(int64_t{e.KLaenge} - right);
            }
        }
    }
}

// Whether the inner edges are just the two of one window or door.
bool StripePlanner::OneOpeningInside() const {
    return InnerEdges() == 2 && edges_[2].EKante > 0 && edges_[3].EKante == edges_[2].EKante;
}

// The number (1-based) of the first window or door of the wall with a joint
// of the assembled sequence strictly inside it; 0 when none has.
int32_t StripePlanner::OpeningWithJoint() const {
    int32_t number = 0;
    for (const TWallRect& r : frame_.Wall->Rectangles) {
        ++number;
        for (const TFeld& f : cand_.Entries) {
            if (f.Pos > r.WRect.Left && f.Pos < r.WRect.Right) return number;
        }
    }
    return 0;
}

void StripePlanner::SetEndEdges(int32_t v) {
    const EndClearances& clearances = ctx_.run.Layout.Clearances;
    const TWall& wall = *frame_.Wall;
    for (const Side side : {kLeft, kRight}) {
        const bool positiveSign = side == kLeft ? v <= 2 : v % 2 == 1;
        const int32_t offset = stripe_.Local_Int_Offset[side];
        const bool positive = positiveSign && (facts_.HasNeighbour[side] || offset >= 0);
        const int32_t hostOffset = side == kLeft ? rec_.LeftOverstand : rec_.RightOverstand;
        TRecPoint point;
        int32_t m = 0;
        if ((offset > 0 && hostOffset > 0) || (offset < 0 && hostOffset < 0)) {
            point = side == kLeft ? rec_.LeftCut2 : rec_.RightCut2;
            m = offset > -70 && offset < 0 ? 70 + offset : 0;
        } else if (ctx_.run.CornerFlag[side]) {
            point = side == kLeft ? rec_.LeftSnapInt : rec_.RightSnapInt;
        } else if (positive) {
            point = side == kLeft ? rec_.LeftSnapMax : rec_.RightSnapMax;
        } else {
            point = side == kLeft ? rec_.LeftSnapMin : rec_.RightSnapMin;
            m = 70;
        }
        int64_t pos = 0;
        if (side == kLeft) {
            pos = int64_t{RoundToInt(WallPosition(frame_, point) * frame_.LineScale)} +
                  frame_.Comp[kLeft];
        } else {
            pos = int64_t{frame_.LineLength} +
                  RoundToInt(WallPosition(frame_, point, true) * frame_.LineScale) -
                  frame_.Comp[kRight];
        }
        if (!positive && facts_.HasNeighbour[side] && rec_.Manufact_No != 5 &&
            rec_.System_No % 2 == 0) {
            pos += side == kLeft ? m : -m;
        }
        const std::vector<TWallPoint>& up = wall.Polyline_1;
        const std::vector<TWallPoint>& lo = wall.Polyline_2;
        int64_t height = 1;
        if (side == kLeft && !up.empty() && !lo.empty() && up.front().Angle == 9000) {
            height = int64_t{up.front().WPoint.Y} - lo.back().WPoint.Y;
        }
        if (side == kRight && !up.empty() && !lo.empty() && lo.front().Angle == 27000) {
            height = int64_t{up.back().WPoint.Y} - lo.front().WPoint.Y;
        }
        const Clearance& c = clearances[side][positive ? 1 : 0];
        edges_[static_cast<size_t>(side == kLeft ? 1 : edgeCount_)] =
            Edge(0, pos, height, c.KMinus, c.KPlus);
    }
    cand_ = Assembled{};
}

Boundary StripePlanner::AssembledFirst() const {
    const int32_t pos = cand_.Entries.empty() ? edges_[2].KLaenge : cand_.Entries.front().Pos;
    return {pos, cand_.Forward, cand_.Back};
}

Boundary StripePlanner::AssembledLast() const {
    const int32_t pos = cand_.Entries.empty() ? edges_[static_cast<size_t>(edgeCount_ - 1)].KLaenge
                                              : cand_.Entries.back().Pos;
    return {pos, cand_.Forward, cand_.Back};
}

void StripePlanner::PlanVariant(int32_t v, int32_t mask) {
    SetEndEdges(v);
    const TKante& start = edges_[1];
    const TKante& end = edges_[static_cast<size_t>(edgeCount_)];
    const int32_t s = start.KLaenge;
    const int32_t e = end.KLaenge;
    const int32_t half = ctx_.model.SysWidthKey / 2;
    if (int64_t{s} - half >= e) return;
    const bool front = ShiftToFront(v, facts_);
    if (s >= e) {
        // The two ends overlap by less than half a width: one end bay.
        const int32_t middle = static_cast<int32_t>((int64_t{s} + e) / 2);
        StretchBest two;
        const auto lastA =
            static_cast<uint8_t>(std::max<size_t>(ctx_.model.LengthListA.size(), 1) - 1);
        two.Entries = {TFeld{' ', 0, middle}, TFeld{'A', lastA, middle + 1}};
        two.Last = 1;
        two.Value = 1;
        ApplyEndShift(cand_, two, v, front, true, start.KPlus, start.KMinus, end.KMinus, end.KPlus);
        Keep(v, mask);
        return;
    }
    bool complete = true;
    if (InnerEdges() == 0) {
        complete = LayPiece(v, FromEdge(start), FromEdge(end), true, true, false);
    } else if (InnerEdges() == 1) {
        const TKante& k = edges_[2];
        if (int64_t{k.KLaenge} - s <= int64_t{e} - k.KLaenge) {
            complete = LayPiece(v, FromEdge(start), FromEdge(k), true, false, false) &&
                       LayPiece(v, AssembledLast(), FromEdge(end), false, true, false);
        } else {
            complete = LayPiece(v, FromEdge(k), FromEdge(end), false, true, false) &&
                       LayPiece(v, FromEdge(start), AssembledFirst(), true, false, true);
        }
    } else {
        CopyCandidate(search_.inner, cand_);
        const bool innerBays = search_.inner.HasBays();
        complete = LayPiece(v, FromEdge(start), AssembledFirst(), true, false, true) &&
                   (innerBays ? LayPiece(v, AssembledLast(), FromEdge(end), false, true, false)
                              : LayPieceBeyondOpening(
                                    v, edges_[static_cast<size_t>(edgeCount_ - 1)], end));
    }
    // A piece that no sequence fills would leave a gap in the scaffold (and
    // a value that looks cheaper than a complete layout): no layout then.
    if (!complete) {
        Trace().SendError(
            "stripe %d, end variant %d, combination %d: a piece has no bay sequence",
            {stripe_.Stripe_No, v, mask});
        return;
    }
    if (const int32_t opening = OpeningWithJoint(); opening > 0) {
        Trace().SendError(
            "stripe %d, end variant %d, combination %d: no layout found keeps the joints out "
            "of the openings; a joint stands inside opening %d",
            {stripe_.Stripe_No, v, mask, opening});
    }
    Keep(v, mask);
}

// No bay fits between the first and the last inner edge (an opening
// narrower than the shortest bay with its clearances): the piece after it
// runs from the last inner edge to the end edge, and its first bay, the end
// bay that the piece's finishing puts at its start, spans the opening from
// the last joint laid so far.  That bay takes the end-bay length which
// brings the piece's first joint nearest the last inner edge within the
// edge's clearances, so every joint is the one before it plus a real bay
// length.  Without such a length the piece follows on from the last joint
// with ordinary bays.
bool StripePlanner::LayPieceBeyondOpening(int32_t v, const TKante& last, const TKante& end) {
    const Boundary laid = AssembledLast();
    const LengthList& a = ctx_.model.LengthListA;
    const int64_t zoneStart = int64_t{last.KLaenge} - last.KMinus;
    const int64_t zoneEnd = int64_t{last.KLaenge} + last.KPlus;
    int32_t bridge = -1;
    int64_t bestGap = 0;
    for (size_t i = 0; i < a.size() && i <= 255; ++i) {
        if (a[i].Wert <= 0) continue;
        const int64_t joint = int64_t{laid.Pos} + a[i].Wert;
        if (joint < zoneStart || joint > zoneEnd) continue;
        const int64_t gap = std::llabs(joint - last.KLaenge);
        if (bridge < 0 || gap < bestGap ||
            (gap == bestGap && a[i].Wert < a[static_cast<size_t>(bridge)].Wert)) {
            bridge = static_cast<int32_t>(i);
            bestGap = gap;
        }
    }
    if (bridge < 0) return LayPiece(v, laid, FromEdge(end), false, true, false, -2);
    const int64_t joint = int64_t{laid.Pos} + a[static_cast<size_t>(bridge)].Wert;
    // The piece may still move as far as both the assembled sequence and the
    // last inner edge's zone allow.
    const Boundary from{
        ClampInt(joint),
        ClampInt(std::max<int64_t>(0, std::min<int64_t>(laid.KPlus, zoneEnd - joint))),
        ClampInt(std::max<int64_t>(0, std::min<int64_t>(laid.KMinus, joint - zoneStart)))};
    return LayPiece(v, from, FromEdge(end), false, true, false, bridge);
}

// bridge: -1 an ordinary piece; >= 0 the piece beyond an opening, whose
// first bay is the end bay of that index; -2 the piece beyond an opening
// that follows on from the last joint.
bool StripePlanner::LayPiece(int32_t v, const Boundary& from, const Boundary& to,
                             bool beginsAtStart, bool endsAtEnd, bool pieceFirst, int32_t bridge) {
    StretchTarget target;
    target.End = to.Pos;
    target.Earliest = ClampInt(int64_t{to.Pos} - from.KPlus - to.KMinus);
    target.Latest = ClampInt(int64_t{to.Pos} + from.KMinus + to.KPlus);
    search_.ResetSearch();
    search_.SetBay(0, ' ', 0, from.Pos);
    int32_t depth = 1;
    if (beginsAtStart) {
        if (v < 3) {
            AddEndBay(search_, facts_, kLeft, to.Pos, depth);
        } else {
            search_.noEndBay = true;
        }
    }
    if (endsAtEnd) {
        if (v % 2 == 1) {
            AddEndBay(search_, facts_, kRight, to.Pos, depth);
        } else {
            search_.noEndBay = true;
        }
    }
    const BayLengths& bays = setup_.Bays;
    const int32_t joint = search_.Work()[static_cast<size_t>(depth - 1)].Pos;
    search_.SearchBaysPieces(depth, NextAccessPosition(joint, bays.AccessStart, bays.AccessSpacing),
                             0, target);
    if (!search_.stretch.Found()) return false;
    const bool multiPiece = InnerEdges() > 0;
    if (rec_.Manufact_No == 9 && !frame_.Curved && !frame_.Closed) {
        AlignStandardBays(search_.stretch, ctx_.model.LengthListS, multiPiece);
    }
    const int32_t t = PieceVariant(v, facts_, multiPiece, beginsAtStart, endsAtEnd, InnerEdges(),
                                   search_.inner.HasBays() || bridge == -2);
    FinishEnds(search_, facts_, t);
    if (bridge >= 0) {
        // The end bay the finishing put at the piece's start is the bay
        // across the opening; a piece that begins with an end bay of its
        // own gets the bay across the opening before it.  The piece then
        // starts at the joint that bay leaves from: where nothing was laid
        // before it (the opening close to the stripe's start), that joint
        // is the stripe's first post, not a mark 1 mm before the bay's end.
        std::vector<TFeld>& e = search_.stretch.Entries;
        const auto ind = static_cast<uint8_t>(bridge);
        if (e.size() >= 2 && e[1].Art == 'A' && e[1].Pos == from.Pos) {
            e[1].Ind = ind;
        } else if (!e.empty()) {
            e.insert(e.begin() + 1, TFeld{'A', ind, from.Pos});
            ++search_.stretch.Last;
        }
        if (e.size() >= 2) {
            e[0].Pos = ClampInt(int64_t{from.Pos} -
                                ctx_.model.LengthListA[static_cast<size_t>(bridge)].Wert);
        }
    }
    ApplyEndShift(cand_, search_.stretch, v, ShiftToFront(v, facts_), pieceFirst, from.KPlus,
                  from.KMinus, to.KMinus, to.KPlus);
    return true;
}

void StripePlanner::Keep(int32_t v, int32_t mask) {
    TArt& alt = stripe_.Art(v);
    if (cand_.Value <= 0 || cand_.Value >= alt.Wert || cand_.Entries.empty()) return;
    const std::vector<TFeld>& bays = cand_.Entries;
    const int32_t last = std::min<int32_t>(cand_.Last, static_cast<int32_t>(bays.size()) - 1);
    const int32_t anchorRunEnd = ctx_.run.Layout.System.AnchorRunEnd;
    const int32_t s = edges_[1].KLaenge;
    const int32_t e = edges_[static_cast<size_t>(edgeCount_)].KLaenge;
    const auto unanchoredEndBay = [&](int32_t i) {
        return i >= 1 && bays[static_cast<size_t>(i)].Art == 'A' &&
               bays[static_cast<size_t>(i)].Ind > anchorRunEnd;
    };
    alt.RahmenColl = bays;
    alt.RahmenColl.resize(static_cast<size_t>(last) + 1);
    alt.Wert = ClampInt(cand_.Value);
    alt.AnzFeld = last;
    const int64_t firstPos = bays.front().Pos;
    const int64_t lastPos = bays[static_cast<size_t>(last)].Pos;
    alt.Offset = ClampInt(firstPos - s);
    alt.Ruestkante[kLeft] = s;
    alt.Ausgleich[kLeft] = ClampInt(std::llabs(s - firstPos));
    if (last >= 1 && unanchoredEndBay(1)) {
        alt.Ausgleich[kLeft] = ClampInt(std::llabs(s - int64_t{bays[1].Pos}));
    }
    alt.Abweich = ClampInt(std::llabs(int64_t{alt.Offset}) + std::llabs(lastPos - e));
    alt.Ruestkante[kRight] = e;
    alt.Ausgleich[kRight] = ClampInt(std::llabs(lastPos - e));
    if (last >= 1 && unanchoredEndBay(last)) {
        alt.Ausgleich[kRight] =
            ClampInt(std::llabs(int64_t{bays[static_cast<size_t>(last - 1)].Pos} - e));
    }
    if (stripe_.AnzInternVerb > 0) alt.Verbind = mask;
    alt.Status = search_.planStatus;
}

}  // namespace

LineFrame ScaleToScaffoldLine(const TWall& wall, const TRuestung& stripe, const RunState& run) {
    LineFrame f;
    f.Wall = &wall;
    f.Curved = run.Curved;
    f.Closed = run.Closed;
    f.RightArc = wall.RightArc;
    f.GeruestRadius = stripe.GeruestRadius;
    f.DirFrom = run.WallDirFrom;
    f.DirTo = run.WallDirTo;
    if (!f.Curved) {
        f.LineLength = f.WallLength = Distance(RecPoint(wall.Wall_Begin), RecPoint(wall.Wall_End));
    } else {
        const int32_t radius = Distance(RecPoint(wall.Wall_Centre), RecPoint(wall.Wall_Begin));
        const int32_t compensation = std::abs(stripe.RundungAusgl);
        const bool compensate = wall.RightArc && !stripe.EngerKreis;
        if (f.Closed) {
            f.LineLength = RoundToInt(stripe.GeruestRadius * 2 * std::numbers::pi);
            f.WallLength = RoundToInt(radius * 2 * std::numbers::pi);
            if (compensate) f.Comp[kRight] = compensation;
        } else {
            const TRecPoint centre = RecPoint(wall.Wall_Centre);
            const TRecPoint from = RecPoint(wall.RightArc ? wall.Wall_Begin : wall.Wall_End);
            const TRecPoint to = RecPoint(wall.RightArc ? wall.Wall_End : wall.Wall_Begin);
            const int32_t a = AngleHundredths(centre, from);
            int32_t b = AngleHundredths(centre, to);
            if (b < a) b += 36000;
            const double x = (b - a) / kHundredthsPerRadian;
            f.LineLength = RoundToInt(stripe.GeruestRadius * x);
            f.WallLength = RoundToInt(radius * x);
            if (compensate) f.Comp = {compensation / 2, compensation / 2};
        }
    }
    // A wall without length keeps the scale 1 rather than dividing by 0.
    f.LineScale = f.WallLength > 0 ? double(f.LineLength) / f.WallLength : 1.0;
    return f;
}

int32_t WallPosition(const LineFrame& frame, const TRecPoint& p, bool fromEnd) {
    const TWall& wall = *frame.Wall;
    const TRecPoint base = RecPoint(fromEnd ? wall.Wall_End : wall.Wall_Begin);
    if (!frame.Curved) {
        const int32_t dist = Distance(p, base);
        if (dist == 0) return 0;
        const long double dir = AngleDegrees(p.X, p.Y, base.X, base.Y);
        const long double wallDir =
            AngleDegrees(frame.DirFrom.X, frame.DirFrom.Y, frame.DirTo.X, frame.DirTo.Y);
        return RoundToInt(
            static_cast<double>(-dist * std::cos((dir - wallDir) / kDegreesPerRadian)));
    }
    const TRecPoint centre = RecPoint(wall.Wall_Centre);
    const double atBase = static_cast<double>(AngleDegrees(centre.X, centre.Y, base.X, base.Y));
    const double atPoint = static_cast<double>(AngleDegrees(centre.X, centre.Y, p.X, p.Y));
    const double delta = Fold(wall.RightArc ? atPoint - atBase : atBase - atPoint);
    return RoundToInt(frame.GeruestRadius * delta * 100.0 / kHundredthsPerRadian);
}

bool AdmissibleVariant(int32_t v, int32_t right, int32_t left, bool rightNeighbour,
                       bool leftNeighbour) {
    const bool rightNegative = right < 0 && rightNeighbour;
    const bool leftNegative = left < 0 && leftNeighbour;
    switch (v) {
        case 1:
            return !rightNegative && !leftNegative;
        case 2:
            return right <= 0 && rightNeighbour && (left >= 0 || !leftNeighbour);
        case 3:
            return leftNeighbour && left <= 0 && !rightNegative;
        case 4:
            return right <= 0 && left <= 0 && rightNeighbour && leftNeighbour;
        default:
            return false;
    }
}

void SetEndClearances(RunContext& ctx) {
    RunState& run = ctx.run;
    const int32_t w = ctx.model.SysWidthKey;
    const int32_t h = w / 2;
    const int32_t smin = run.Layout.Bays.MinStandardLength;
    EndClearances& c = run.Layout.Clearances;
    if (run.Closed) {
        c[kLeft][1] = {0, 0};
        c[kLeft][0] = {70, smin};
        c[kRight][1] = {smin, 70};
        c[kRight][0] = {smin, 70};
        return;
    }
    for (const Side side : {kLeft, kRight}) {
        const int32_t offset = run.CurrentStripe->Local_Int_Offset[side];
        const bool soft =
            run.InnerCorner[side] || run.CornerFlag[side] || run.NbShort[side] || offset > 0;
        // The clearance towards the stripe's end and, for a negative end,
        // the one towards its inside.
        const int32_t outer = soft ? h : smin;
        const int32_t inner = offset < 0 ? w - 70 : (run.NbStripe[side] == nullptr ? w + h : smin);
        if (side == kLeft) {
            c[kLeft][1] = {outer, h};
            c[kLeft][0] = {70, inner};
        } else {
            c[kRight][1] = {h, outer};
            c[kRight][0] = {inner, 70};
        }
    }
}

EdgeList BuildEdges(RunContext& ctx, const LineFrame& frame, int32_t mask) {
    InputModel& model = ctx.model;
    const RunState& run = ctx.run;
    const TWall& wall = *frame.Wall;
    const TRuestung& stripe = *run.CurrentStripe;
    const int32_t w = model.SysWidthKey;
    const int32_t h = w / 2;
    const int32_t smin = run.Layout.Bays.MinStandardLength;
    EdgeList out;
    out.Edges.assign(2, TKante{});
    int32_t connection = 0;
    int64_t rest = mask;
    for (const bool upper : {true, false}) {
        const std::vector<TWallPoint>& outline = upper ? wall.Polyline_1 : wall.Polyline_2;
        for (size_t i = 1; i < outline.size(); ++i) {
            const TWallPoint& pt = outline[i];
            if (pt.Angle != 9000 && pt.Angle != 27000) continue;
            const bool right = pt.Angle == 9000;
            const int64_t dY = right ? int64_t{pt.WPoint.Y} - outline[i - 1].WPoint.Y
                                     : int64_t{outline[i - 1].WPoint.Y} - pt.WPoint.Y;
            if (pt.Connect_to_Wall_No < 1) {
                const int64_t pos = right ? int64_t{pt.WPoint.X} + w : int64_t{pt.WPoint.X} - w;
                const bool longBehind = upper == right;  // upper 9000, lower 27000
                InsertEdge(out.Edges,
                           longBehind ? Edge(0, pos, dY, smin, h) : Edge(0, pos, dY, h, smin));
                continue;
            }
            ++connection;
            const TRuestung* other = model.FindStripe(pt.Connect_to_Wall_No);
            if (other != nullptr) {
                TStripeRec otherRec{};
                ctx.host.GetStripe(other->Stripe_No, otherRec);
            }
            const TRelation* rel = model.FindRelation(wall.Wall_No, pt.Connect_to_Wall_No);
            const bool internal =
                rel != nullptr &&
                (right ? rel->Sec_Stripe_No == stripe.Stripe_No && rel->Sec_Connect_Kind == 'I'
                       : rel->Prim_Stripe_No == stripe.Stripe_No && rel->Prim_Connect_Kind == 'I');
            if (!internal) {
                out.Possible = false;
                return out;
            }
            const int64_t weight = ConnectionWeight(stripe.AnzInternVerb, connection);
            const bool taken = weight < rest;
            if (taken) rest -= weight;
            const int32_t otherOffset =
                other != nullptr ? other->Local_Int_Offset[right ? kRight : kLeft] : 0;
            if ((taken && otherOffset < 0) || (!taken && otherOffset > 0)) {
                out.Possible = false;
                return out;
            }
            const bool square = rel->CornerAngle == 9000 || rel->CornerAngle == 27000;
            const TRecPoint inner = RecPoint(rel->Inner_Int);
            const TRecPoint outer = RecPoint(rel->Outer_Int);
            TRecPoint at;
            Clearance c;
            if (upper) {
                at = taken ? inner : outer;
                c = taken ? (right ? Clearance{70, smin} : Clearance{smin, 70})
                          : (right ? Clearance{smin, h} : Clearance{h, smin});
            } else {
                at = taken ? outer : inner;
                if (taken) {
                    c = right ? Clearance{70, smin} : Clearance{smin, 70};
                } else if (square) {
                    c = Clearance{h, h};
                } else {
                    c = right ? Clearance{70, w} : Clearance{w, 70};
                }
            }
            InsertEdge(out.Edges, Edge(0, WallPosition(frame, at), dY, c.KMinus, c.KPlus));
        }
    }
    int32_t number = 0;
    for (const TWallRect& r : wall.Rectangles) {
        ++number;
        const int64_t height = int64_t{r.WRect.Top} - r.WRect.Bottom;
        const int64_t right = int64_t{r.WRect.Right} + h;
        const int64_t left = int64_t{r.WRect.Left} - h;
        if (r.RightRect) {
            InsertEdge(out.Edges, Edge(number, right, height, h, 1000));
            InsertEdge(out.Edges, Edge(number, left, height, 1000, h));
        } else {
            InsertEdge(out.Edges, Edge(number, left, height, h + w, h));
            InsertEdge(out.Edges, Edge(number, right, height, h, h + w));
        }
    }
    out.Edges.push_back(TKante{});
    out.EdgeCount = static_cast<int32_t>(out.Edges.size()) - 1;
    return out;
}

void PlanStripe(RunContext& ctx) {
    RunState& run = ctx.run;
    TRuestung& stripe = *run.CurrentStripe;
    const common::TraceMethod trace("PlanLayout");
    const TWall* wall = ctx.model.CurrentWall;
    if (wall == nullptr) {
        Trace().SendError("stripe %d: no wall %d; no layout",
                                 {stripe.Stripe_No, run.StripeRec.Wall_No});
        return;
    }
    if (stripe.AnzInternVerb > kMaxInternalConnections) {
        Trace().SendError(
            "stripe %d: %d internal connections (at most %d are planned); no layout",
            {stripe.Stripe_No, stripe.AnzInternVerb, kMaxInternalConnections});
        return;
    }
    // A line without length still gets its ends (the one-end-bay layout or
    // none); nothing divides by it.
    const LineFrame frame = ScaleToScaffoldLine(*wall, stripe, run);
    StripePlanner planner(ctx, frame);
    planner.Plan();
    // The stripe's layout record, if its settings were checked.
    const auto record = run.Layout.Stripes.find(ctx.IndexOf(&stripe));
    if (record != run.Layout.Stripes.end() && record->second.Stripe_No == stripe.Stripe_No)
        record->second.SearchCut = planner.Cut();
}

}  // namespace bravik
