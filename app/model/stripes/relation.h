// How two stripes meet at a corner.  The primary stripe meets with its right
// end (connection kind 'E'), the secondary stripe with its left end ('B');
// either side may instead be 'I', the other stripe's end meeting a point
// inside that wall's contour.  The relation holds the corner angle, the
// intersections of the two stripes' edges and, for each meeting end, the
// three snap points between which the planner may move that end.  Edge
// lines that cross far from the joint (nearly parallel ones) give way to
// each stripe's own corner there, as a bevel.
#pragma once

#include <cstdint>

#include "app/model/stripes/stripe_geometry.h"

class CVELMDoc;
class c_StripeHost;
class c_Wall;
class TStripe;

class TRelation {
public:
    // Computes the whole relation from the two walls' stripes, which are
    // looked up in the document of the primary wall.  A missing stripe
    // leaves default widths (0.5 m), inner distances (0.1 m), angles (0) and
    // corners (0) in the computation, so a relation is always complete.
    TRelation(c_Wall* primary, c_Wall* secondary, char primaryKind, char secondaryKind);

    // Whether the two meeting ends overlap (only for kinds 'E' and 'B').
    bool stripesCross() const;
    // Re-evaluates the relation after stripe n was edited: -1 when it does
    // not concern n or is not of kind 'D'; 2 when it pulled the other
    // stripe's meeting end back to its minimum snap point; 1 otherwise.
    int32_t modify(int32_t n);

    // Snap points of the meeting end of one side: the primary's right end or
    // the secondary's left end.
    const t_IntPoint& SnapMin(bool primary) const { return primary ? PrimSnapMin : SecSnapMin; }
    const t_IntPoint& SnapInt(bool primary) const { return primary ? PrimSnapInt : SecSnapInt; }
    const t_IntPoint& SnapMax(bool primary) const { return primary ? PrimSnapMax : SecSnapMax; }

    int32_t Prim_Stripe_No = 0;
    int32_t Sec_Stripe_No = 0;
    char Prim_Connect_Kind = 'E';
    char Sec_Connect_Kind = 'B';
    char Rel_Kind = 'D';
    // Where the two inner (outer) edge lines cross, as the primary stripe
    // takes the crossing: a crossing far out along its line slides back to
    // its corner at the joint.  Millimetres.
    t_IntPoint Inner_Int;
    t_IntPoint Outer_Int;
    float CornerAngle =
        0.0f;  // degrees in [0, 360): primary's end angle to secondary's start angle
    t_IntPoint PrimSnapMin, PrimSnapInt, PrimSnapMax;  // primary stripe's right end
    t_IntPoint SecSnapMin, SecSnapInt, SecSnapMax;     // secondary stripe's left end
    CVELMDoc* Document = nullptr;                      // where the stripes are looked up; not owned
    bool Joined = false;                               // set by the document from the corner angle

private:
    c_StripeHost* Host() const;
    TStripe* Stripe(int32_t number) const;
};
