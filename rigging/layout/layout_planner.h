// The layout planner of one stripe: it lays the stripe's bays along its wall
// once for every admissible end variant and every combination of its
// internal connections, and keeps per end variant the best layout in the
// stripe's alternatives (TRuestung::Ruestarten).  The obstacles the bays must
// respect are edges (TKante): corners of the outlines, the wall's rectangles
// and connections, plus a start and an end edge per end variant.  Positions
// are millimetres along the scaffold line, counted from the wall's begin.
#pragma once

#include <cstdint>
#include <vector>

#include "rigging/layout/run_context.h"

namespace bravik {

// The stripe's scaffold line against its wall.
struct LineFrame {
    const TWall* Wall = nullptr;
    bool Curved = false;
    bool Closed = false;
    bool RightArc = false;
    int32_t GeruestRadius = 0;
    TPoint DirFrom, DirTo;  // the wall direction
    int32_t LineLength = 0;
    int32_t WallLength = 0;
    double LineScale = 1.0;     // scaffold-line length / wall length
    Bool_Integer_Array Comp{};  // arc compensation per end ([kRight], [kLeft])
};

LineFrame ScaleToScaffoldLine(const TWall& wall, const TRuestung& stripe, const RunState& run);

// The position of a plan point along the wall from its begin (fromEnd: from
// its end, negative before it): the projection on a straight wall, the arc
// length at the scaffold radius on a curved one (the shorter way round).
int32_t WallPosition(const LineFrame& frame, const TRecPoint& p, bool fromEnd = false);

// Whether end variant v (1..4) is admissible for the end offsets right and
// left and the neighbours at the two ends.
bool AdmissibleVariant(int32_t v, int32_t right, int32_t left, bool rightNeighbour,
                       bool leftNeighbour);

// The clearances of the current stripe's end edges (run.Layout.Clearances).
void SetEndClearances(RunContext& ctx);

// The edges of one connection combination: entry 0 empty, entry 1 the start
// edge, the inner edges sorted by position, the end edge last
// (index EdgeCount).  Possible is false when the combination cannot be laid.
struct EdgeList {
    std::vector<TKante> Edges;
    int32_t EdgeCount = 1;
    bool Possible = true;
};
EdgeList BuildEdges(RunContext& ctx, const LineFrame& frame, int32_t mask);

// Plans the current stripe (run.CurrentStripe along model.CurrentWall): fills
// its admissible alternatives.  Needs the settings check and the end
// clearances of the stripe first.
void PlanStripe(RunContext& ctx);

}  // namespace bravik
