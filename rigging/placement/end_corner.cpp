/*
 * Works out how the end of a stripe is adjusted where it meets another stripe at a corner, then
 * turns the result into end-bay lengths and a test for room. CalcEndCorner clears the three
 * compensations of one end, settles the ends that need no geometry and hands the others to an
 * EndCorner object, whose Run picks one of four angle ranges and writes the results into the
 * stripe. CalcEndAllowances and EndHasRoom read those stored values, so they see a corner only
 * after CalcEndCorner has run for that end. Lengths are computed in 64 bits and cut to 32 bits
 * when stored.
 */
#include "rigging/placement/end_corner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace bravik {
namespace {

// 18000 / pi, so dividing hundredths of a degree by it gives radians: 9000 becomes about 1.5708.
constexpr double kEndCornerHundredthsPerRadian = 5729.578;
// Below this |cos e| (about 89 to 91 degrees) a division by cos e is not
// taken: the limit is "no limit".
constexpr double kEndCornerSmallCosine = 0.0175;

// x rounded half to even, saturated to the 32-bit range (NaN gives 0): the
// tangent and cotangent of angles near 0, 90 and 180 degrees grow without
// bound.
int64_t EcNint(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int64_t>(std::nearbyint(x));
}

// The value is saturated before its sign is dropped, and the 64-bit result can hold 2147483648,
// the size of the smallest 32-bit number.
int64_t EcAbsNint(double x) {
    return std::llabs(EcNint(x));
}

int32_t EcClamp(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), kMaxInt));
}

// One call of CalcEndCorner on one end.
class EndCorner {
public:
    EndCorner(Side side, int64_t width, int64_t nbWidth, EndFlags& flags,
              const TRuestung* neighbour, TRuestung& stripe, const TRelation& relation,
              int32_t selection, int64_t d)
        : side_(side),
          W_(width),
          B_(nbWidth),
          flags_(flags),
          stripe_(stripe),
          selection_(selection),
          d_(d),
          M_(relation.Angle_Mode) {
        // The stripes meet with opposite ends, so the left end of this stripe faces the
        // neighbour's right end and reads the offset stored there.
        const Side other = side == kLeft ? kRight : kLeft;
        nofs_ = neighbour != nullptr ? neighbour->Local_Int_Offset[other] : 0;
        // A neighbour on another layer, or one whose facing offset is 0, is treated like no
        // neighbour, and the branch then depends on this stripe's own offset.
        noNb_ = !(neighbour != nullptr && neighbour->Layer_No == stripe.Layer_No && nofs_ != 0);
        L_ = stripe.Local_Int_Offset[side];
        const double e = static_cast<double>(d) / kEndCornerHundredthsPerRadian;
        sn_ = std::sin(e);
        cs_ = std::cos(e);
        // Dividing by the sine is possible because CalcEndCorner has already returned for 0 and
        // 18000. At d = 9000 with both widths 700 this gives u_ = 700, w_ = 0, c_ = 0, T_ = 701,
        // m_ = 350 and o_ = 700.
        u_ = EcAbsNint(B_ / sn_);
        w_ = EcAbsNint(B_ * cs_ / sn_);
        c_ = EcAbsNint(W_ * cs_ / sn_);
        T_ = EcAbsNint(W_ * sn_) + 1;
        m_ = (u_ + 1) / 2;
        o_ = u_ - w_;
    }

    void Run() {
        // 9000 belongs to Obtuse and 27000 to Reflex; 18000 does not get here, so InnerObtuse
        // covers 18001 to 26999.
        if (d_ >= 9000 && d_ <= 18000) {
            Obtuse();
        } else if (d_ < 9000) {
            Acute();
        } else if (d_ <= 26999) {
            InnerObtuse();
        } else {
            Reflex();
        }
        // The offset is written back after every branch, because the branches replace undefined
        // values and may clear offsets of the wrong sign.
        stripe_.Local_Int_Offset[side_] = EcClamp(L_);
    }

private:
    // k(L): 1 for an offset of 0 or more, else its size.  The undefined
    // negative offset becomes -1 here and is written back with the others,
    // so no undefined offset leaves a branch that uses k.
    int64_t K() {
        // An offset of -50 counts as 50, and the undefined negative offset as 1.
        if (L_ >= 0) return 1;
        if (L_ == kMinInt) L_ = -1;
        return -L_;
    }
    void ClearNegatives() {
        // With a stripe selected, the offset survives, so a value that is already set for that
        // stripe still steers the result.
        if (L_ < 0 && selection_ == 0) L_ = 0;
    }
    void ClearPositives() {
        if (L_ > 0 && selection_ == 0) L_ = 0;
    }
    // A negative offset given by the program replaces the computed value;
    // the undefined one takes it (negated).
    void TakeNegativeOffset(int64_t& v) {
        if (L_ >= 0) return;
        if (L_ == kMinInt) {
            L_ = -v;
        } else {
            v = -L_;
        }
    }
    void Set(int64_t angle, int64_t deck, int64_t rail) {
        stripe_.AusglWinkel[side_] = EcClamp(angle);
        stripe_.BelagAusgl[side_] = EcClamp(deck);
        stripe_.GelaenderAusgl[side_] = EcClamp(rail);
    }
    // The full corner: half the corner angle (measured on the side below
    // 180 degrees).
    void FullCorner(int64_t deck, int64_t rail) {
        // A corner of 12000 gives 6000, so each stripe takes half of the turn.
        Set(d_ <= 18000 ? d_ / 2 : (36000 - d_) / 2, deck, rail);
    }
    // |nint(half x (1 - part / whole))|
    static int64_t PartAngle(double half, int64_t part, int64_t whole) {
        // The angle falls in a straight line from half to 0 as part grows to whole. With half
        // 4500, part 350 and whole 701 it is 2253.
        return EcAbsNint(half * (1.0 - static_cast<double>(part) / static_cast<double>(whole)));
    }

    // 90 to 180 degrees: an outer corner.
    void Obtuse() {
        flags_.OuterCorner = true;
        flags_.InnerCorner = false;
        // Angle_Mode sets how close to straight a corner must be for the short limit: with M_ =
        // 4500, angles above 13500 take 1 and the others u_ + 1.
        const int64_t l = 18000 - M_ < d_ ? 1 : u_ + 1;
        if (noNb_) {
            // With a positive offset only the corner flag is decided; the compensations keep the
            // zeros written by CalcEndCorner.
            if (L_ > 0) {
                if (L_ == kMaxInt) L_ = l;
                flags_.CornerFlag = L_ < m_;
            } else {
                flags_.CornerFlag = 18000 - M_ < d_;
                if (flags_.CornerFlag) {
                    FullCorner(K() + 600, K());
                } else {
                    Set(0, c_ + K(), c_ + K());
                }
            }
        } else if (nofs_ < 1) {
            ClearNegatives();
            if (L_ == kMaxInt) L_ = l;
            flags_.CornerFlag = (L_ > 0 ? L_ : l) < m_;
        } else {
            ClearPositives();
            // Up to half of T_ the corner is closed in full. Beyond that the angle shrinks with
            // the neighbour's offset and is 0 once the offset reaches T_: with T_ = 701 an offset
            // of 349 still gives the full corner, 350 a partial angle and 701 none.
            flags_.CornerFlag = nofs_ < T_ / 2;
            if (flags_.CornerFlag) {
                FullCorner(K() + 600, K());
            } else {
                const int64_t angle = nofs_ < T_ ? PartAngle(d_ / 2.0, nofs_, T_) : 0;
                Set(angle, c_ + K(), c_ + K());
            }
        }
    }

    // Below 90 degrees: an outer corner.
    void Acute() {
        flags_.OuterCorner = true;
        flags_.InnerCorner = false;
        if (noNb_) {
            if (L_ > 0) {
                const int64_t l = d_ < M_ ? 1 : u_ + 1;
                if (L_ == kMaxInt) L_ = l;
                flags_.CornerFlag = L_ < u_ / 2;
            } else {
                int64_t v = d_ < M_ ? 1 : c_ + 1;
                TakeNegativeOffset(v);
                AcuteWith(v);
            }
        } else if (nofs_ < 1) {
            ClearNegatives();
            // The neighbour's offset is projected onto this stripe by dividing by the cosine.
            // Close to 90 degrees that quotient explodes, so it is replaced by kMaxInt and the
            // next line cuts it to u_ + 1.
            int64_t l2 = std::abs(cs_) < kEndCornerSmallCosine ? kMaxInt : EcAbsNint(nofs_ / cs_);
            l2 = std::min(l2, u_ + 1);
            if (L_ == kMaxInt) L_ = l2;
            if (L_ > 0) l2 = L_;
            flags_.CornerFlag = l2 < u_ / 2;
        } else {
            ClearPositives();
            // The projection is held between 1 and c_ + 1, so AcuteWith starts with at least 1
            // even where the cosine rounds the product to 0.
            int64_t v = std::min(std::max(EcAbsNint(cs_ * nofs_), int64_t{1}), c_ + 1);
            TakeNegativeOffset(v);
            AcuteWith(v);
        }
    }

    void AcuteWith(int64_t v) {
        const int64_t shift = EcAbsNint((B_ - W_) * cs_ / sn_);
        const int64_t o2 = W_ < B_ ? o_ + shift : o_ - shift;
        // q carries v across the stripe by the tangent and is compared with half the width. For
        // 4500 and widths of 700, c_ is 700 and o2 is 290: v = 200 gives q = 200, below 350, so
        // the corner is closed with angle 1608 and length 557. With v = 400 it stays open, with
        // deck 400 and railing 0.
        const int64_t q = EcNint(static_cast<double>(std::min(v, c_ + 1)) * sn_ / cs_);
        if (std::llabs(q) < (W_ + 1) / 2) {
            flags_.CornerFlag = true;
            if (v < c_ + 1) {
                const int64_t a = PartAngle(d_ / 2.0, v, c_ + 1);
                const int64_t length =
                    EcAbsNint(std::cos(static_cast<double>(a) / kEndCornerHundredthsPerRadian) *
                              2.0 * static_cast<double>(o2));
                Set(a, length, length);
            } else {
                Set(0, v, 0);
            }
        } else {
            flags_.CornerFlag = false;
            Set(0, v, std::max<int64_t>(0, v - c_));
        }
    }

    // 180 to 270 degrees: an inner corner.
    void InnerObtuse() {
        flags_.OuterCorner = false;
        flags_.InnerCorner = true;
        if (noNb_) {
            if (L_ > 0) {
                // The minimum also resolves the undefined offset: kMaxInt becomes u_ + 1, which is
                // not below m_ and so leaves the corner flag off.
                L_ = std::min(L_, u_ + 1);
                flags_.CornerFlag = L_ < m_;
            } else {
                flags_.CornerFlag = false;
                Set(0, c_ + K(), K());
            }
        } else if (nofs_ < 1) {
            ClearNegatives();
            L_ = std::min(L_, u_ + 1);
            flags_.CornerFlag = L_ < m_;
        } else {
            ClearPositives();
            if (nofs_ < T_ / 2) {
                flags_.CornerFlag = true;
                Set(0, K(), K());
            } else {
                flags_.CornerFlag = false;
                const int64_t angle = nofs_ < T_ ? PartAngle((36000 - d_) / 2.0, nofs_, T_) : 0;
                Set(angle, c_ + K(), K());
            }
        }
    }

    // Beyond 270 degrees: a reflex inner corner.
    void Reflex() {
        flags_.OuterCorner = false;
        flags_.InnerCorner = true;
        // The rest of the setup derives oR_ and wR_, the limits that ReflexWith works with. For
        // 31500 and widths of 700, o_ is 290 and t is 495, so oR_ becomes 290 and wR_ 206.
        int64_t t = EcAbsNint(B_ * sn_);
        int64_t ua = EcAbsNint((B_ - W_) * cs_ / sn_);
        int64_t vb = 0;
        if (W_ < B_) {
            if (std::abs(cs_) >= kEndCornerSmallCosine) t = std::min(t, EcAbsNint(W_ * sn_ / cs_));
            vb = t < o_ + ua ? o_ + ua - t : 0;
        } else {
            vb = o_ < ua ? o_ - ua : 0;
            ua = -ua;
        }
        oR_ = o_ + ua - vb;
        wR_ = t - oR_ + 1;
        if (noNb_) {
            if (L_ > 0) {
                L_ = std::min(L_, oR_ + 1);
                flags_.CornerFlag = L_ < m_;
            } else {
                int64_t c = 36000 - M_ < d_ ? 1 : wR_;
                TakeNegativeOffset(c);
                ReflexWith(c);
            }
        } else if (nofs_ < 1) {
            int64_t c = std::abs(cs_) < kEndCornerSmallCosine ? kMaxInt : EcAbsNint(nofs_ / cs_);
            c = std::min(c, oR_ + 1);
            ClearNegatives();
            if (L_ == kMaxInt) L_ = c;
            if (L_ > 0) c = L_;
            flags_.CornerFlag = c < m_;
        } else {
            ClearPositives();
            int64_t v = std::min(std::max(EcAbsNint(cs_ * nofs_), int64_t{1}), wR_);
            TakeNegativeOffset(v);
            ReflexWith(v);
        }
    }

    void ReflexWith(int64_t c) {
        // At exactly 27000 the tangent has no usable value, so the full width stands in, which is
        // not below half of a positive width and leaves the corner open. At 31500 with widths of
        // 700, c = 100 gives wq = 100, below 350, and so angle 1158 and deck 568.
        const int64_t wq =
            d_ == 27000 ? W_ : EcAbsNint(static_cast<double>(std::min(c, wR_)) * sn_ / cs_);
        if (wq < (W_ + 1) / 2) {
            flags_.CornerFlag = true;
            if (c < wR_) {
                const int64_t e = PartAngle((36000 - d_) / 2.0, c, wR_);
                const int64_t deck =
                    EcAbsNint(2.0 * static_cast<double>(oR_) *
                              std::cos(static_cast<double>(e) / kEndCornerHundredthsPerRadian));
                Set(e, deck, 0);
            } else {
                Set(0, oR_ + c, 0);
            }
        } else {
            flags_.CornerFlag = false;
            Set(0, c, c);
        }
    }

    Side side_;
    int64_t W_, B_;
    EndFlags& flags_;
    TRuestung& stripe_;
    int32_t selection_;
    int64_t d_;
    int64_t M_;
    int64_t nofs_ = 0;
    bool noNb_ = true;
    int64_t L_ = 0;
    double sn_ = 0, cs_ = 0;
    // Derived once in the constructor from the two widths and the corner angle; the four range
    // methods only read them.
    int64_t u_ = 0, w_ = 0, c_ = 0, T_ = 0, m_ = 0, o_ = 0;
    int64_t oR_ = 0, wR_ = 0;  // o' and w' of a reflex corner
};

}  // namespace

void CalcEndCorner(Side side, int32_t width, int32_t nbWidth, EndFlags& flags,
                   const TRuestung* neighbour, TRuestung& stripe, const TRelation* relation,
                   int32_t selection) {
    // Cleared first because several branches of EndCorner set just the flags and rely on these
    // zeros.
    stripe.AusglWinkel[side] = 0;
    stripe.BelagAusgl[side] = 0;
    stripe.GelaenderAusgl[side] = 0;
    if (relation == nullptr) {
        flags.InnerCorner = false;
        flags.CornerFlag = false;
        return;
    }
    // A full turn is no corner at all: 36000 counts as 0.
    int64_t d = relation->CornerAngle % 36000;
    // The remainder keeps the sign of the angle, so -9000 is moved up to 27000 before the ranges
    // are tested.
    if (d < 0) d += 36000;
    // A relation without a primary stripe, or a straight continuation, clears all three flags.
    // Returning here also keeps the sine of 180 degrees out of the divisions.
    if (relation->Prim_Stripe_No <= 0 || d == 18000) {
        flags = EndFlags{};
        return;
    }
    // Flagged as an inner corner with no compensation. This must come before EndCorner, which
    // divides by the sine of the angle.
    if (d == 0) {
        flags.InnerCorner = true;
        flags.CornerFlag = true;
        flags.OuterCorner = false;
        return;
    }
    EndCorner(side, width, nbWidth, flags, neighbour, stripe, *relation, selection, d).Run();
}

// Relies on the list running from longest to shortest. With 3000, 2500 and 2000, a length of 2200
// gives index 1; 2500 gives 0, because an entry of equal length does not count as longer.
int32_t EndBayIndexFor(const LengthList& lengthsA, int64_t length) {
    if (lengthsA.empty()) return 0;
    size_t i = 0;
    while (i + 1 < lengthsA.size() && lengthsA[i + 1].Wert > length) ++i;
    return static_cast<int32_t>(i);
}

void CalcEndAllowances(Side side, int32_t endIndex, int32_t& deckLength, int32_t& railLength,
                       const TRuestung& stripe, const EndAllowanceInput& in, EndAllowances& out) {
    const bool start = side == kLeft;
    out.EndTurn[side] = 0;
    out.EndDeckShift[side] = 0;
    out.EndWidthShift[side] = 0;
    out.EndDeckIndex = endIndex;
    static const LengthList kNoLengths;
    const LengthList& lengths = in.LengthsA != nullptr ? *in.LengthsA : kNoLengths;
    const EndFlags& flags = in.Flags[side];
    const int64_t rounding = stripe.RundungAusgl;
    const int64_t deck = stripe.BelagAusgl[side];
    const int64_t rail = stripe.GelaenderAusgl[side];
    const int32_t plan = stripe.Ruestplan;
    const TArt& chosen = stripe.Art(plan >= 1 && plan <= 4 ? plan : 1);
    if (deck > 2 || rounding != 0) {
        // Two millimetres of the compensation are not charged: a deck compensation of 300
        // lengthens the end bay by 298. The arc rounding counts by its size here, whatever its
        // sign.
        const int64_t extra = std::max<int64_t>(0, deck - 2) + std::llabs(rounding);
        deckLength = EcClamp(deckLength + extra);
        out.EndDeckIndex = EndBayIndexFor(lengths, deckLength);
        if (chosen.AnzFeld > 1) {
            const int64_t angle = stripe.AusglWinkel[side];
            const int64_t turned = ((36000 - angle) % 36000 + 36000) % 36000;
            // The width shifts below are limited to closed outer corners of 9000 or more, and to
            // the variants with an end bay at that end: above 2 at the start, even ones at the far
            // end.
            const bool squareOuter =
                flags.CornerFlag && !flags.InnerCorner && in.CornerAngle[side] > 8999;
            if (start) {
                // Turn and shift are mirrored between the two ends: 4500 at the start becomes
                // 31500 for an outer corner and stays 4500 for an inner one, and the far end does
                // the reverse.
                out.EndTurn[side] = EcClamp(flags.InnerCorner ? angle : turned);
                out.EndDeckShift[side] = EcClamp(-extra);
                if (plan > 2 && squareOuter)
                    out.EndWidthShift[side] = EcClamp(int64_t{in.Width} + 7);
            } else {
                out.EndTurn[side] = EcClamp(flags.InnerCorner ? turned : angle);
                out.EndDeckShift[side] = EcClamp(extra);
                if (plan % 2 == 0 && squareOuter)
                    out.EndWidthShift[side] = EcClamp(-int64_t{in.Width} - 7);
            }
        }
    }
    out.EndRailShift[side] = 0;
    out.EndRailIndex = endIndex;
    // Unlike the deck, the railing takes the arc rounding only when it is positive.
    if (rail > 2 || rounding > 0) {
        const int64_t extra = std::max<int64_t>(0, rail - 2) + std::max<int64_t>(0, rounding);
        railLength = EcClamp(railLength + extra);
        out.EndRailIndex = EndBayIndexFor(lengths, railLength);
        if (start) {
            out.EndRailShift[side] = EcClamp(-extra);
        } else {
            const int64_t entry =
                lengths.empty() ? 0 : lengths[static_cast<size_t>(out.EndRailIndex)].Wert;
            // The far railing is moved by the difference to the catalogue length chosen: 2200
            // needed and 2500 chosen gives -300.
            out.EndRailShift[side] = EcClamp(railLength - entry);
        }
    }
}

bool EndHasRoom(Side side, int32_t endBayLength, const TRuestung& stripe,
                const TRuestung* neighbour) {
    const int64_t half = endBayLength / 2;
    const int32_t plan = stripe.Ruestplan >= 1 && stripe.Ruestplan <= 4 ? stripe.Ruestplan : 1;
    // The railing compensation is the one stored by CalcEndCorner, so this answer depends on the
    // corner having been worked out before.
    const int64_t own = int64_t{stripe.Art(plan).Ausgleich[side]} + stripe.GelaenderAusgl[side];
    // An exact fit still counts as room. Halving drops the odd millimetre, so a bay of 2071 offers
    // 1035.
    if (half < own) return false;
    if (neighbour == nullptr) return true;
    const Side other = side == kLeft ? kRight : kLeft;
    const int32_t nbPlan =
        neighbour->Ruestplan >= 1 && neighbour->Ruestplan <= 4 ? neighbour->Ruestplan : 1;
    const int64_t theirs =
        int64_t{neighbour->Art(nbPlan).Ausgleich[other]} + neighbour->GelaenderAusgl[other];
    return half >= theirs;
}

}  // namespace bravik
