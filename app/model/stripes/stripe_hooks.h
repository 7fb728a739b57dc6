// The stripe operations of a wall: the editors work on the stripe that
// belongs to a wall through these functions.  Each first finds the wall's
// stripe (the stripe numbered like the wall in the wall's document) and does
// nothing when there is none.  A straight wall passes them on to its stripe;
// a circular wall keeps its stripe on a circle: an arc between two angles,
// continued straight along the tangent where an end reaches beyond the
// wall's arc.
#pragma once

#include <optional>
#include <vector>

#include "app/model/stripes/stripe_geometry.h"
#include "app/model/vector_math.h"

class c_CircWall;
class c_Wall;
class TStripe;

// The document's stripe numbered like the wall; null when none.
TStripe* StripeOfWall(const c_Wall& wall);

// Begin, step and end of a drag of one stripe end.  The end numbers are the
// drag's: 0 the left end (the start of a circular stripe), any other value
// the right end.  dx, dy: the plan displacement since the begin, metres.
void BeginStripeDrag(c_Wall& wall, int end);
void DragStripe(c_Wall& wall, int end, float dx, float dy);
void EndStripeDrag(c_Wall& wall, int end);
// Recomputes the stripe's rectangle (straight) or arc and length (circular).
void CalcStripeRectangle(c_Wall& wall);

// The same for a stripe already at hand (the stripe uses it on itself).
void CalcStripeRectangleOf(c_Wall& wall, TStripe& stripe);

// The arc of a circular stripe: start and end angle and the two beyond
// flags of the wall, then the stripe's length.  `dragged` names the end
// being dragged, whose beyond flag then follows its position rather than
// its overstand.
void CalcCircularStripeArc(c_CircWall& wall, TStripe& stripe,
                           std::optional<StripeSide> dragged = std::nullopt);
// One drag step of a circular stripe's end: along the stripe circle within
// the wall's arc, and on the tangent at the arc's end beyond it.
void DragCircularStripeEnd(c_CircWall& wall, TStripe& stripe, StripeSide side, double dx,
                           double dy);

// The band of a circular stripe as two point lists (the wall side, radius
// R1, and the far side, R2), from the start to the end, with the straight
// continuations where an end lies beyond the wall's arc.  `length` is the
// length of the R1 side.  Heights are the stripe's top.
struct t_StripeBand {
    std::vector<t_Point> near;
    std::vector<t_Point> far;
    double length = 0.0;
};
t_StripeBand CircularStripeBand(const c_CircWall& wall, const TStripe& stripe);

// Sets a circular stripe's length from its band as it stands (arc and end
// points); nothing for a straight wall or a wall without a stripe.  Call it
// after moving circular stripe ends without a rectangle update.
void UpdateStripeLength(c_Wall& wall);
