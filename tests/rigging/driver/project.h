// A fixture turned into what the program would send: the stripe records with
// their plan points and the relation records.  Plan points follow the
// program's stripe and relation geometry for straight walls: each stripe's
// inner and outer edges at the wall distance and width from the wall, snap
// points from the relation where two stripes meet at a corner, else at the
// wall's end moved out by the inner distance.  (Curved walls get the points
// of their chord; the fixtures rig straight walls.)
#pragma once

#include <map>
#include <vector>

#include "rigging/bravik.h"
#include "tests/rigging/driver/fixture.h"

namespace rigtest {

// Plan geometry of one corner, as the program computes it.
struct CornerGeometry {
    double cornerAngle = 0;  // degrees, [0, 360)
    TRecPoint inner{}, outer{};
    TRecPoint primMin{}, primInt{}, primMax{};
    TRecPoint secMin{}, secInt{}, secMax{};
};

struct Project {
    explicit Project(Fixture fixture);

    Fixture fixture;
    // By stripe number.
    std::map<int32_t, TStripeRec> stripes;
    std::vector<TRelationRec> relations;
    // The corner of each wall and its next wall (both with stripes).
    std::map<std::pair<int32_t, int32_t>, CornerGeometry> corners;

    // The record GetStripe hands over (the program leaves the main-field slots
    // of a level kind without field kind H untouched: here they stay 0).
    const TStripeRec* FindStripe(int32_t no) const;
};

}  // namespace rigtest
