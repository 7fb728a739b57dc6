// A hand-built stripe for the placement routines: manufacturer 3, even
// system 2, level height 2000, widths 700, with every list filled with
// distinct type numbers, and a host that records the components.
#pragma once

#include <string>
#include <vector>

#include "rigging/placement/pass_state.h"

namespace bravik::test {

// Kind and type come first here because most entries need no more; the record itself starts with
// the service number and ends with the kind.
inline TExtension Ext(char kind, int32_t type, int32_t count = 1, int32_t service = 0) {
    return TExtension{service, type, count, kind};
}

struct PlacementFixture {
    PlacementState s;
    std::vector<TCompRec> comps;

    PlacementFixture() {
        TStripeRec& t = s.Stripe;
        t.Stripe_No = 7;
        t.Manufact_No = 3;
        t.System_No = 2;
        t.Wall_Distance = 300;
        t.Height_ZH = 2000;
        t.Height_GH = 2000;
        t.Width_ZH = 700;
        t.Width_GH = 700;
        t.Width_AH = 700;
        t.W_Kind_GH = 'S';
        s.MainServiceNo = 100;
        // Types differ between the lists as well as between kinds, so a summary shows which list
        // was used: 'R' is 201 from ZH, 211 from GH and 221 from AH.
        s.Ext.ZH = {Ext('R', 201), Ext('S', 258),    Ext('G', 301),
                    Ext('g', 302), Ext('B', 401, 2), Ext('D', 501),
                    Ext('d', 502), Ext('U', 601),    Ext('V', 701, 1, 55)};
        s.Ext.GH = {Ext('R', 211), Ext('M', 111), Ext('G', 311), Ext('g', 312),
                    Ext('B', 411), Ext('D', 511), Ext('d', 512)};
        s.Ext.AH = {Ext('R', 221), Ext('G', 321), Ext('g', 322),
                    Ext('B', 421), Ext('H', 105), Ext('V', 721)};
        // The callback captures this fixture, so a copied fixture would still record into the
        // first one. Build a new one for each case instead.
        s.PutComp = [this](const TCompRec& r) { comps.push_back(r); };
        // Width and letter both enter the number, so a wrong letter shows: 700 with 'S' (83) gives
        // 783.
        s.ServiceOfWidth = [](int32_t width, char letter) { return width + letter; };
        s.HeightsS = {2000, 1000, 500};
        s.HeightsP = {1500};
        s.FirstColumn = 0;
        s.LastColumn = 5;
        // Column 1 lies inside 0 to 5, so tests of the stripe's ends must move it.
        s.CurColumn = 1;
        s.EndColumn = 2;
        s.BayArt = 'S';
        s.GRailFlag = true;
    }

    // "G301@2" style summary: kind, type, level.
    std::vector<std::string> Summary() const {
        std::vector<std::string> out;
        for (const TCompRec& r : comps)
            out.push_back(std::string(1, r.ExtKind) + std::to_string(r.FExtTyp) + "@" +
                          std::to_string(r.LevelNo) + (r.LRMirror ? "m" : ""));
        return out;
    }
};

}  // namespace bravik::test
