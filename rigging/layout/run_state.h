// The state of one rigging run, reset at the start of every run.
#pragma once

#include <cstdint>

#include "rigging/bravik.h"
#include "rigging/layout/layout_state.h"
#include "rigging/model/input_model.h"

namespace bravik {

struct RunState {
    // -1 measuring pass; 0 all stripes with layout search; a positive value is
    // the index in StripeList of the one stripe to re-rig.
    int32_t Selection = 0;
    int32_t TopLayer = -1;
    int32_t LayerFirst = -1;
    int32_t LayerCount = 0;
    // 32767 per stripe of the layers done so far: the value of a run in
    // which no stripe found a layout.
    int32_t RunBound = 0;
    // The best total the layout search found so far.
    int32_t RunBest = 0;

    // The stripe being prepared, its place in the model's stripe list, its
    // settings from the program and its wall.
    TRuestung* CurrentStripe = nullptr;
    int32_t CurrentIndex = -1;
    TStripeRec StripeRec{};

    // Per end ([kRight], [kLeft]): the relation to the neighbour stripe, the
    // neighbour (none when the end has none), its settings record and its
    // corner test.
    TRelation* NbRelation[2] = {nullptr, nullptr};
    TRuestung* NbStripe[2] = {nullptr, nullptr};
    TStripeRec NbRecord[2]{};
    Bool_Flag_Array NbShort{};

    // The wall's shape: curved (its centre differs from its begin), closed
    // (a curved wall whose end meets its begin) and forced to tight bays.
    bool Curved = false;
    bool Closed = false;
    bool Forced = false;
    // The wall direction: from WallDirFrom towards WallDirTo.
    TPoint WallDirFrom;
    TPoint WallDirTo;

    // End flags of the end-corner calculation, per end.
    Bool_Flag_Array OuterCorner{};
    Bool_Flag_Array CornerFlag{};
    Bool_Flag_Array InnerCorner{};

    // Left by the settings check: 0 ready; 1 no usable standard bay; 2 curved
    // wall without a usable rounding bay; 3 no usable access bay.
    uint8_t LayoutStatus = 0;

    // What the stripe layout keeps between its steps, and its result per
    // stripe (layout_state.h).
    LayoutRunState Layout;

    // Whether a run is in progress (exports that would free the lists it
    // uses are refused meanwhile).
    bool InProgress = false;
};

}  // namespace bravik
