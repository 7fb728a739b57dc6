/*
 * Prepares the bay lengths the layout of the current stripe works with. CheckStripeSettings clears
 * BayLengths, then fills it from the staircases, the catalogue, the program's length lists and the
 * neighbours' widths. A straight or a curved branch next writes ratings into the model's lists in
 * place, the curved one lengths too, and FinishLengths derives the remaining values and
 * LayoutStatus from them. The order matters: end bays are matched on the lengths as delivered,
 * before the arc procedure overwrites them. A false result means a message was shown; an unusable
 * set of lengths returns true with a status other than 0.
 */
#include "rigging/layout/settings_check.h"
#include "rigging/model/kernel_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/debug_output.h"
#include "rigging/layout/plan_geometry.h"
#include "rigging/model/catalogue_access.h"

namespace bravik {

namespace {

// Largest difference in total length at which two rows of bays still count as meeting in
// RateLength.
constexpr int32_t kRatingTolerance = 450;
// Stands for "no second access". Twice this value still fits into int32_t.
constexpr int32_t kNoSpacing = 0x3FFFFFFF;
// 16/3: the arc length over a chord c with sagitta s is about sqrt(c² + 16/3 s²).
constexpr double kArcFactor = 5.3333333333333333;

// A bay stores the index of its length in one byte: longer lists are cut.
void CapList(LengthList& list, char kind) {
    if (list.size() <= kMaxLengthEntries) return;
    Trace().SendError("length list %s has %d entries; only the first %d are used",
                      {std::string(1, kind), static_cast<int32_t>(list.size()),
                       static_cast<int32_t>(kMaxLengthEntries)});
    // The tail goes, so the indices of the kept entries do not change.
    list.erase(list.begin() + kMaxLengthEntries, list.end());
}

// Signed, so that Count(list) - 1 is -1 for an empty list instead of wrapping round.
int32_t Count(const LengthList& list) {
    return static_cast<int32_t>(list.size());
}

// Slots 33 and 34 of the stripe record from the stripe's staircases.
void SetStaircases(RunContext& ctx) {
    RunState& run = ctx.run;
    TStripeRec& rec = run.StripeRec;
    // The staircases must be asked for before StaircaseList is read; a null list then counts as no
    // staircases.
    ctx.host.AskStaircases(run.CurrentStripe->Stripe_No);
    const std::vector<TStaircase> none;
    const std::vector<TStaircase>& stairs =
        ctx.model.StaircaseList ? *ctx.model.StaircaseList : none;
    rec.Ladder_Access_Distance = kMaxInt;
    rec.Ladder_Access_Offset = kNoSpacing;
    if (!stairs.empty()) rec.Ladder_Access_Distance = stairs[0].Wall_Offset;
    if (stairs.size() >= 2) {
        // Offsets 2000 and 7000 give distance 2000 and spacing 5000. The difference is taken in 64
        // bits because two int32_t offsets can lie further apart than int32_t holds; a second
        // staircase before the first counts as no spacing.
        const int64_t spacing = int64_t{stairs[1].Wall_Offset} - stairs[0].Wall_Offset;
        rec.Ladder_Access_Offset = spacing < 0 ? kNoSpacing : static_cast<int32_t>(spacing);
    }
    // Closed walls, and curved ones in a model of exactly two stripes, get a first access at 1000
    // when no staircase sets one.
    const bool curvedPair = run.Curved && ctx.model.StripeList.size() == 2;
    if ((run.Closed || curvedPair) && rec.Ladder_Access_Distance == kMaxInt) {
        rec.Ladder_Access_Distance = 1000;
        rec.Ladder_Access_Offset = kNoSpacing;
    }
    run.Layout.Bays.AccessStart = rec.Ladder_Access_Distance;
    run.Layout.Bays.AccessSpacing = rec.Ladder_Access_Offset;
}

// Reads the system record and its catalogue lengths when the stripe's
// system differs from the one read last.  False after the message.
bool ReadSystem(RunContext& ctx) {
    InputModel& model = ctx.model;
    const TStripeRec& rec = ctx.run.StripeRec;
    SystemLengths& sys = ctx.run.Layout.System;
    if (rec.Manufact_No == sys.LastManufact && rec.System_No == sys.LastSystem) return true;

    std::string missing;
    // Cleared first, so that a zero after the read shows that no system record was found.
    model.SystemRecord.SysValue[0] = 0;
    ReadSystemRecord(model, rec.Manufact_No, rec.System_No);
    if (model.SystemRecord.SysValue[0] == 0) missing = "Gerüstsystem";
    model.SysWidthKey = model.SystemRecord.SysValue[0];
    ReadMeasureList(rec.Manufact_No, rec.System_No, 'L', 'G', model.LengthListG);
    ReadMeasureList(rec.Manufact_No, rec.System_No, 'L', 'A', model.LengthListA);
    CapList(model.LengthListG, 'G');
    CapList(model.LengthListA, 'A');
    // One message names one missing item, and the system record goes before the lengths.
    if (model.LengthListA.empty() && missing.empty()) missing = "Wichtige Längen-Einstellungen";
    if (!missing.empty()) {
        Trace().SendError("stripe %d: %s missing for manufacturer %d, system %d",
                          {rec.Stripe_No, missing, rec.Manufact_No, rec.System_No});
        ctx.ShowMessage(NotFoundMessage(missing));
        return false;
    }
    const LengthList& a = model.LengthListA;
    // Shortest and longest are taken from the ends of the list, which counts on A being in
    // ascending order.
    sys.MinALength = a.front().Wert;
    sys.MaxALength = a.back().Wert;
    // Index of the last entry in the unbroken run of anchor rasters at the front, -1 if the first
    // entry has none. Rasters 2, 1, 0, 1 give 1: the entry after the gap is not reached.
    sys.AnchorRunEnd = -1;
    while (sys.AnchorRunEnd + 1 < Count(a) && a[sys.AnchorRunEnd + 1].Ankerraster >= 1) {
        ++sys.AnchorRunEnd;
    }
    sys.LastManufact = rec.Manufact_No;
    sys.LastSystem = rec.System_No;
    return true;
}

// Asked anew for each stripe, since the arc procedure overwrites the S, R and E lengths of the
// stripe before.
void AskHostLengths(RunContext& ctx) {
    const int32_t stripe = ctx.run.CurrentStripe->Stripe_No;
    for (const char kind : {'U', 'S', 'R', 'E', 'K'}) {
        ctx.host.AskLengths(stripe, kind, 0);
        CapList(*ctx.model.LengthListOf(kind), kind);
    }
}

// Exact match only; of duplicates the lowest index wins, and -1 means not found.
int32_t FirstIndexOf(const LengthList& list, int32_t value) {
    for (int32_t i = 0; i < Count(list); ++i) {
        if (list[static_cast<size_t>(i)].Wert == value) return i;
    }
    return -1;
}

// The connection bays of one end from its neighbour's widths.
void SetEndBays(RunContext& ctx, Side side) {
    const RunState& run = ctx.run;
    BayLengths& bays = ctx.run.Layout.Bays;
    // The blank kind marks a missing bay. Index 0 cannot do so, being a valid place in the list.
    bays.KBayIndex[side] = 0;
    bays.KBayKind[side] = ' ';
    bays.KBayLength[side] = 0;
    bays.SBayIndex[side] = 0;
    bays.SBayKind[side] = ' ';
    bays.SBayLength[side] = 0;
    const TStripeRec& nb = run.NbRecord[side];
    if (nb.Stripe_No <= 0) return;
    int32_t width = 0;
    // An inner corner goes before an outer one, and an end with neither keeps width 0 and so gets
    // no K bay. A width that K does not list exactly leaves the end without one too.
    if (run.InnerCorner[side]) {
        width = nb.Width_ZI > 0 ? nb.Width_ZI : nb.Width_AI;
    } else if (run.OuterCorner[side]) {
        width = nb.Width_AA;
    }
    const LengthList& k = ctx.model.LengthListK;
    if (!k.empty() && width > 0) {
        if (const int32_t i = FirstIndexOf(k, width); i >= 0) {
            bays.KBayIndex[side] = i;
            bays.KBayKind[side] = 'K';
            bays.KBayLength[side] = width;
        }
    }
    const LengthList& s = ctx.model.LengthListS;
    // The S bay does not depend on the corner flags; AddEndBay tests those later.
    if (!s.empty()) {
        if (const int32_t i = FirstIndexOf(s, nb.Width_ZH); i >= 0) {
            bays.SBayIndex[side] = i;
            bays.SBayKind[side] = 'S';
            bays.SBayLength[side] = nb.Width_ZH;
        }
    }
}

// Rates the entries in [from, to), cut to the list's bounds; entries outside keep the rating they
// had.
void RateFrom(LengthList& list, int32_t from, int32_t to, int32_t reference) {
    for (int32_t i = std::max(from, 0); i < std::min(to, Count(list)); ++i) {
        TMaszWertung& e = list[static_cast<size_t>(i)];
        e.Bewertung = RateLength(e.Wert, reference);
    }
}

// Needs a non-empty S list, which the caller has tested. The first S entry is the standard bay,
// and lengths stay as delivered.
void StraightLengths(RunContext& ctx) {
    InputModel& model = ctx.model;
    BayLengths& bays = ctx.run.Layout.Bays;
    bays.CurveMode = 1;
    ctx.run.CurrentStripe->RundungAusgl = 0;
    bays.StandardIndex = 0;
    bays.EIndex = 0;
    bays.RoundingIndex = 0;
    bays.StandardLength = model.LengthListS.front().Wert;
    model.LengthListS.front().Bewertung = 1;
    RateFrom(model.LengthListS, 1, Count(model.LengthListS), bays.StandardLength);
    RateFrom(model.LengthListE, 0, Count(model.LengthListE), bays.StandardLength);
}

// The effective lengths of a curved stripe (the arc procedure).  The radius
// the procedure starts from stays the one the driver set, also when it
// starts again with tight bays.
void CurvedLengths(RunContext& ctx) {
    InputModel& model = ctx.model;
    RunState& run = ctx.run;
    TRuestung& stripe = *run.CurrentStripe;
    const TStripeRec& rec = run.StripeRec;
    BayLengths& bays = run.Layout.Bays;
    const bool rightArc = model.CurrentWall != nullptr && model.CurrentWall->RightArc;
    // Kept in a local because step 4 overwrites GeruestRadius while later steps and the second
    // round still need the starting radius.
    const double v = stripe.GeruestRadius;
    // The room between wall and scaffold that the sagitta of a bay may use up.
    const int32_t room = rec.Wall_Distance - std::abs(rec.Circle_Distance);
    LengthList& s = model.LengthListS;
    LengthList& r = model.LengthListR;
    LengthList& e = model.LengthListE;
    int32_t limit = rec.Circle_Mode;
    // Two rounds are enough: the second finds the same standard bay and angle a, and with limit
    // set to a it takes the tight branch, which returns.
    for (int round = 0; round < 2; ++round) {
        // 1. usable standard bays at the scaffold radius
        for (TMaszWertung& entry : s) {
            // Computed from OrgWert, so a second round does not build on lengths already changed
            // by the first.
            entry.Wert = ArcBayLength(entry.OrgWert, v, v, room);
            entry.Bewertung = 0;
        }
        int32_t standard = 0;
        while (standard < Count(s) - 1 && s[static_cast<size_t>(standard)].Wert == 0) ++standard;
        // The search stops at the last entry even if that is unusable, hence this second look. An
        // index equal to the count tells FinishLengths that there is no standard bay.
        if (s[static_cast<size_t>(standard)].Wert == 0) {
            bays.StandardIndex = Count(s);
            return;
        }
        bays.StandardIndex = standard;
        const int32_t chord = s[static_cast<size_t>(standard)].OrgWert;
        // 2. tight or wide bays
        const int32_t a = RoundToInt(chord / v * kHundredthsPerRadian);
        // a is the angle over the standard bay in hundredths of a degree, chord over radius: 2500
        // at radius 10000 gives 0.25 radian, so 1432.
        const bool tight = a >= limit || run.Forced;
        stripe.EngerKreis = tight;
        bays.CurveMode = tight ? 2 : 4;
        // 3. the radius of the scaffold's other line
        const double half = chord / 2.0;
        // d is the distance from the arc's centre to the chord. Moving the chord by the scaffold
        // width and going back over half the chord gives the other radius: for chord 2500, radius
        // 10000 and width 700 on a right arc, d grows from about 9922 to 10622 and otherRadius is
        // about 10695.
        double d = std::sqrt(std::max(0.0, v * v - half * half));
        d = rightArc ? d + rec.Width_ZH : d - rec.Width_ZH;
        const double otherRadius = std::sqrt(half * half + d * d);
        // 4. lengths along the other line
        const bool lengthAtOther = !rightArc || !tight || run.Forced;
        if (lengthAtOther) {
            stripe.GeruestRadius = RoundToInt(otherRadius);
            for (TMaszWertung& entry : s) {
                // Entries that failed in step 1 stay 0; the others passed the room test there and
                // are only measured again.
                if (entry.Wert > 0) {
                    entry.Wert = ArcBayLength(entry.OrgWert, otherRadius, otherRadius, room, false);
                }
            }
        }
        // 5. the angle difference of the two lines and its compensation
        const int32_t b = RoundToInt(chord / otherRadius * kHundredthsPerRadian);
        // With the numbers above, b is 1339, the difference 93 and the compensation 174, a length
        // along the other line.
        stripe.AbweichWinkel = std::abs(a - b);
        stripe.RundungAusgl = RoundToInt(otherRadius * stripe.AbweichWinkel / kHundredthsPerRadian);
        if (!rightArc || run.Forced) stripe.RundungAusgl = -stripe.RundungAusgl;
        // 6. ratings against the standard bay
        bays.StandardLength = s[static_cast<size_t>(standard)].Wert;
        s[static_cast<size_t>(standard)].Bewertung = 1;
        // Entries before the standard bay are unusable and keep rating 0.
        RateFrom(s, standard + 1, Count(s), bays.StandardLength);
        // 7. rounding bays
        if (r.empty()) {
            // In an empty list index 0 equals the count, so step 8 is skipped and FinishLengths
            // reports status 2.
            bays.RoundingIndex = 0;
        } else if (a >= limit || run.Forced) {
            // Tight bays use the last R entry with its length as delivered. The wide search below
            // leaves that entry out for this reason.
            bays.RoundingIndex = Count(r) - 1;
        } else {
            for (int32_t i = 0; i + 1 < Count(r); ++i) {
                TMaszWertung& entry = r[static_cast<size_t>(i)];
                entry.Wert = ArcBayLength(entry.OrgWert, v, otherRadius, room);
                entry.Bewertung = 0;
            }
            int32_t first = 0;
            while (first + 1 < Count(r) && r[static_cast<size_t>(first)].Wert == 0) ++first;
            // Also true for a list of one entry, which holds just the tight bay.
            if (first + 1 >= Count(r)) {
                limit = a;  // no wide rounding bay: start again with tight bays
                continue;
            }
            bays.RoundingIndex = first;
            bays.RoundingLength = r[static_cast<size_t>(first)].Wert;
            r[static_cast<size_t>(first)].Bewertung = 1;
            RateFrom(r, first + 1, Count(r) - 1, bays.RoundingLength);
        }
        // 8. access bays
        if (bays.RoundingIndex < Count(r) && !e.empty()) {
            for (TMaszWertung& entry : e) {
                // The length is taken on the same line as that of the S bays, so that the ratings
                // compare like with like.
                entry.Wert = ArcBayLength(entry.OrgWert, v, lengthAtOther ? otherRadius : v, room);
                entry.Bewertung = 0;
            }
            bays.EIndex = 0;
            // May run to the end of the list; FinishLengths then finds no access bay and sets
            // status 3.
            while (bays.EIndex < Count(e) && e[static_cast<size_t>(bays.EIndex)].Wert == 0) {
                ++bays.EIndex;
            }
            RateFrom(e, bays.EIndex, Count(e), bays.StandardLength);
        }
        return;
    }
}

// The values derived from the usable S, E and R entries, and the status.
void FinishLengths(RunContext& ctx) {
    const InputModel& model = ctx.model;
    RunState& run = ctx.run;
    BayLengths& bays = run.Layout.Bays;
    const LengthList& s = model.LengthListS;
    const LengthList& e = model.LengthListE;
    const LengthList& r = model.LengthListR;
    // A later finding replaces an earlier one: status 2 overwrites 3, while status 1 returns at
    // once and leaves the values below as they were.
    run.LayoutStatus = 0;
    // A standard bay without length would never advance a joint.
    if (bays.StandardIndex >= Count(s) || s[static_cast<size_t>(bays.StandardIndex)].Wert <= 0) {
        run.LayoutStatus = 1;
        return;
    }
    bays.StandardLength = s[static_cast<size_t>(bays.StandardIndex)].Wert;
    bays.MinStandardLength = bays.StandardLength;
    for (int32_t i = bays.StandardIndex; i < Count(s); ++i) {
        const int32_t w = s[static_cast<size_t>(i)].Wert;
        // Zero marks an unusable bay and must not become the minimum.
        if (w > 0) bays.MinStandardLength = std::min(bays.MinStandardLength, w);
    }
    if (bays.EIndex < Count(e) && e[static_cast<size_t>(bays.EIndex)].Wert > 0) {
        bays.FirstELength = e[static_cast<size_t>(bays.EIndex)].Wert;
        bays.BridgeLength = std::max(bays.StandardLength, bays.FirstELength);
        bays.FitSLength = 0;
        bays.FitSIndex = 0;
        // Looks for the longest S bay that fits into the first access bay. With S lengths 3000,
        // 2500, 2000, 1500 and an access bay of 2200, this is 2000 at index 2; 0 means none fits.
        if (bays.FirstELength < bays.StandardLength) {
            for (int32_t i = bays.StandardIndex + 1; i < Count(s); ++i) {
                const int32_t w = s[static_cast<size_t>(i)].Wert;
                if (w > 0 && w <= bays.FirstELength && w > bays.FitSLength) {
                    bays.FitSLength = w;
                    bays.FitSIndex = i;
                }
            }
        }
        bays.MaxELength = 0;
        bays.MaxEIndex = 0;
        // The first access bay is left out, so MaxELength is 0 when no other usable one follows.
        for (int32_t i = bays.EIndex + 1; i < Count(e); ++i) {
            const int32_t w = e[static_cast<size_t>(i)].Wert;
            if (w > bays.MaxELength) {
                bays.MaxELength = w;
                bays.MaxEIndex = i;
            }
        }
    } else {
        bays.FirstELength = 0;
        bays.BridgeLength = bays.StandardLength;
        bays.FitSLength = 0;
        bays.FitSIndex = 0;
        bays.MaxELength = 0;
        bays.MaxEIndex = 0;
        run.LayoutStatus = 3;
    }
    bays.LastRoundingLength = 0;
    if (run.Curved) {
        if (bays.RoundingIndex < Count(r)) {
            bays.RoundingLength = r[static_cast<size_t>(bays.RoundingIndex)].Wert;
            // r.back() is the tight rounding bay, so wide curves keep 0 here.
            bays.LastRoundingLength = run.CurrentStripe->EngerKreis ? r.back().Wert : 0;
        } else {
            run.LayoutStatus = 2;
        }
    }
}

}  // namespace

// Gives the smallest count c at which c longer bays reach c + 1 shorter ones or miss them by at
// most the tolerance. For 2500 against 3000, c = 4 leaves 12000 to 12500, still 500 apart; c = 5
// gives 15000 on both sides, so the rating is 5. An equal length rates 1, an unusable one 0.
uint8_t RateLength(int32_t length, int32_t reference) {
    if (length == reference) return 1;
    if (length == 0) return 0;
    // c reference bays against c + 1 bays of the length (shorter), or c bays
    // of the length against c + 1 reference bays (longer).
    const int64_t shorter = length < reference ? length : reference;
    // 64 bits, since up to 255 times a length can exceed int32_t.
    const int64_t longer = length < reference ? reference : length;
    for (int64_t c = 1; c < 255; ++c) {
        const int64_t many = c * longer;
        const int64_t more = (c + 1) * shorter;
        if (many >= more || std::llabs(many - more) <= kRatingTolerance) {
            return static_cast<uint8_t>(c);
        }
    }
    // The largest value the one-byte rating holds, for lengths too close to the reference to meet
    // it within 254 bays.
    return 255;
}

// Returns the arc length over a straight bay, or 0 if the bay is unusable. Chord 2500 at radius
// 10000 has a sagitta of 78 and gives 2506; with the room test on and a room of 50 it gives 0. The
// two radii differ when a bay must fit on one line but is measured on the other.
int32_t ArcBayLength(int32_t chord, double roomRadius, double lengthRadius, int32_t room,
                     bool roomTest) {
    const double half = chord / 2.0;
    const auto sagitta = [&](double radius) {
        return std::nearbyint(radius - std::sqrt(radius * radius - half * half));
    };
    if (roomTest) {
        if (roomRadius <= chord / 2) return 0;
        if (room < sagitta(roomRadius)) return 0;
    }
    // A radius shorter than half the chord has no arc over it.
    if (lengthRadius <= half) return 0;
    const double s = sagitta(lengthRadius);
    return RoundToInt(std::sqrt(s * s * kArcFactor + double(chord) * chord));
}

bool CheckStripeSettings(RunContext& ctx) {
    const common::TraceMethod trace("CheckSettings");
    RunState& run = ctx.run;
    // Must come before SetStaircases, which already writes the access positions into it.
    run.Layout.Bays = BayLengths{};
    SetStaircases(ctx);
    if (!ReadSystem(ctx)) return false;
    AskHostLengths(ctx);
    SetEndBays(ctx, kLeft);
    SetEndBays(ctx, kRight);
    // Both branches below read the first S entry without a test of their own, so an empty list
    // ends here with status 1.
    if (ctx.model.LengthListS.empty()) {
        run.Layout.Bays.StandardIndex = 0;
        run.LayoutStatus = 1;
        return true;
    }
    if (run.Curved) {
        CurvedLengths(ctx);
    } else {
        StraightLengths(ctx);
    }
    FinishLengths(ctx);
    Trace().SendFmtMsg("stripe %d: layout status %d, standard %d (index %d), access %d/%d",
                       {run.CurrentStripe->Stripe_No, static_cast<int32_t>(run.LayoutStatus),
                        run.Layout.Bays.StandardLength, run.Layout.Bays.StandardIndex,
                        run.Layout.Bays.AccessStart, run.Layout.Bays.AccessSpacing});
    return true;
}

}  // namespace bravik
