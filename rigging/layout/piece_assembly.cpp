/*
 * Finishes the ends of a searched stretch and joins stretches into one layout. AddEndBay notes the
 * index of a right S bay in rightSBay; FinishEnds uses it to move that bay outward, rearranges the
 * closing bay and adds K bays, and ApplyEndShift then joins the piece to the assembly. Entries
 * hold joint positions, so a bay's length is the distance to the joint before it. Finishing comes
 * before joining because it can use up a negative Shift.
 */
#include "rigging/layout/piece_assembly.h"
#include "rigging/model/kernel_numbers.h"

#include <algorithm>

namespace bravik {

namespace {

bool IsEvenSystemOf16Or22(const EndFacts& facts) {
    return (facts.Manufact_No == 16 || facts.Manufact_No == 22) && facts.System_No % 2 == 0;
}

// The K connection bay of one end: at the left end as entry 1 ending at the
// start entry (which moves back by its length), at the right end after the
// last joint.
void AddKBay(BaySearch& search, const EndFacts& facts, Side side, bool outerToo) {
    const BayLengths& bays = search.Setup().Bays;
    const bool corner = (facts.InnerCorner[side] && !facts.CornerFlag[side]) ||
                        (outerToo && IsEvenSystemOf16Or22(facts) && facts.OuterCorner[side] &&
                         !facts.CornerFlag[side]);
    if (!corner || facts.KurzeBahn || facts.Curved || facts.NbShort[side] ||
        bays.KBayLength[side] <= 0) {
        return;
    }
    StretchBest& piece = search.stretch;
    std::vector<TFeld>& e = piece.Entries;
    const TFeld k{'K', static_cast<uint8_t>(bays.KBayIndex[side]), 0};
    if (side == kLeft) {
        e.insert(e.begin() + 1, TFeld{k.Art, k.Ind, e[0].Pos});
        // Only the start moves: start 0 with a K bay of 700 becomes start -700 and a K joint at 0.
        // Later bays gain one in index, so rightSBay must be used before this.
        e[0].Pos = ClampInt(int64_t{e[0].Pos} - bays.KBayLength[side]);
    } else {
        e.push_back(TFeld{k.Art, k.Ind, ClampInt(int64_t{e.back().Pos} + bays.KBayLength[side])});
    }
    piece.Last = static_cast<int32_t>(e.size()) - 1;
}

// Moves the right end's S connection bay from its place to the very end.
void MoveSBayToEnd(BaySearch& search) {
    StretchBest& piece = search.stretch;
    std::vector<TFeld>& e = piece.Entries;
    const int32_t at = search.rightSBay;
    if (at <= 0 || at >= piece.Last) return;
    const int32_t length = search.Setup().Bays.SBayLength[kRight];
    const TFeld bay = e[static_cast<size_t>(at)];
    e.erase(e.begin() + at);
    // The end stays where it was: with an S bay of 700 first, joints 0, 700, 3200, 5700 become 0,
    // 2500, 5000, 5700.
    for (size_t i = static_cast<size_t>(at); i < e.size(); ++i) {
        e[i].Pos = ClampInt(int64_t{e[i].Pos} - length);
    }
    e.push_back(TFeld{bay.Art, bay.Ind, ClampInt(int64_t{e.back().Pos} + length)});
}

// Variant 1: the closing end bay moves forward to index k.
void MoveClosingBayForward(BaySearch& search, const EndFacts& facts) {
    StretchBest& piece = search.stretch;
    std::vector<TFeld>& e = piece.Entries;
    const int32_t last = piece.Last;
    const int32_t k = search.rightSBay > 0             ? search.rightSBay + 2
                      : (last >= 1 && e[1].Art == 'K') ? 3
                                                       : 2;
    if (last <= k || (facts.Curved && last <= 2)) return;
    int64_t l1 = int64_t{e[static_cast<size_t>(last)].Pos} - e[static_cast<size_t>(last - 1)].Pos;
    // A negative Shift lengthens the closing bay and is cleared, so that ApplyEndShift does not
    // spread it again.
    if (piece.Shift < 0) {
        l1 -= piece.Shift;
        piece.Shift = 0;
    }
    const TFeld closing = e[static_cast<size_t>(last)];
    e.pop_back();
    // On a curve no bay is inserted: the bay at k absorbs the length as an A bay with a refitted
    // index, leaving one bay fewer.
    if (facts.Curved) {
        for (size_t i = static_cast<size_t>(k); i < e.size(); ++i) {
            e[i].Pos = ClampInt(e[i].Pos + l1);
        }
        TFeld& bay = e[static_cast<size_t>(k)];
        bay.Art = 'A';
        bay.Ind = static_cast<uint8_t>(
            AFit(*search.Setup().A, int64_t{bay.Pos} - e[static_cast<size_t>(k - 1)].Pos));
        piece.Last = static_cast<int32_t>(e.size()) - 1;
        return;
    }
    // With k = 2, joints 0, 2500, 5000, 7500, 8200 and a closing bay of 700 become 0, 2500, 3200,
    // 5700, 8200.
    for (size_t i = static_cast<size_t>(k); i < e.size(); ++i) e[i].Pos = ClampInt(e[i].Pos + l1);
    e.insert(e.begin() + k,
             TFeld{'A', closing.Ind, ClampInt(e[static_cast<size_t>(k - 1)].Pos + l1)});
    piece.Last = static_cast<int32_t>(e.size()) - 1;
}

// Brings a closing A bay to the front and a recorded S bay to the end. The bay count does not
// change, so Last stays valid.
void FinishVariant3(BaySearch& search) {
    StretchBest& piece = search.stretch;
    std::vector<TFeld>& e = piece.Entries;
    const int32_t last = piece.Last;
    if (last < 1) return;
    const BayLengths& bays = search.Setup().Bays;
    const bool closingA = e[static_cast<size_t>(last)].Art == 'A';
    const int64_t l1 =
        int64_t{e[static_cast<size_t>(last)].Pos} - e[static_cast<size_t>(last - 1)].Pos;
    // With the S bay at entry 1, the two bays trade places: for S 700 and A 1100, joints 0, 700,
    // 3200, 5700, 6800 become 0, 1100, 3600, 6100, 6800.
    if (search.rightSBay > 0 && closingA && last >= 2) {
        const int32_t sLength = bays.SBayLength[kRight];
        const uint8_t closingInd = e[static_cast<size_t>(last)].Ind;
        e[1] = TFeld{'A', closingInd, ClampInt(e[0].Pos + l1)};
        for (int32_t i = 2; i < last; ++i) {
            e[static_cast<size_t>(i)].Pos = ClampInt(e[static_cast<size_t>(i)].Pos + l1 - sLength);
        }
        e[static_cast<size_t>(last)] =
            TFeld{'S', static_cast<uint8_t>(bays.SBayIndex[kRight]),
                  ClampInt(int64_t{e[static_cast<size_t>(last - 1)].Pos} + sLength)};
    } else if (search.rightSBay > 0) {
        MoveSBayToEnd(search);
    } else if (closingA) {
        const TFeld closing = e.back();
        e.pop_back();
        for (size_t i = 1; i < e.size(); ++i) e[i].Pos = ClampInt(e[i].Pos + l1);
        e.insert(e.begin() + 1, TFeld{'A', closing.Ind, ClampInt(e[0].Pos + l1)});
    }
}

}  // namespace

// Places the S connection bay at index depth, measured from the joint before it. depth advances
// only if the bay fits up to endPosition, so otherwise the search continues from the same entry.
void AddEndBay(BaySearch& search, const EndFacts& facts, Side end, int32_t endPosition,
               int32_t& depth) {
    if (facts.Closed) {
        search.noEndBay = true;
        return;
    }
    const BayLengths& bays = search.Setup().Bays;
    const int32_t length = bays.SBayLength[end];
    if (!facts.InnerCorner[end] || facts.CornerFlag[end] || facts.KurzeBahn || facts.Curved ||
        facts.NbShort[end] || length <= 0) {
        return;
    }
    const int64_t far = int64_t{search.Work()[static_cast<size_t>(depth - 1)].Pos} + length;
    if (far > endPosition) return;
    search.SetBay(depth, 'S', static_cast<uint8_t>(bays.SBayIndex[end]), ClampInt(far));
    if (end == kRight) search.rightSBay = depth;
    ++depth;
}

// The clearances are taken even from a candidate without bays. Entries are appended while Last is
// assigned, so the two match only if assembled.Entries was empty before.
void CopyCandidate(const InnerBest& inner, Assembled& assembled) {
    assembled.Back = inner.Back;
    assembled.Forward = inner.Forward;
    if (!inner.HasBays()) return;
    for (const TFeld& f : inner.Entries) {
        assembled.Entries.push_back(
            TFeld{f.Art, f.Ind, ClampInt(int64_t{f.Pos} + inner.TotalShift)});
    }
    assembled.Last = inner.Last;
    assembled.Value = inner.Value;
}

// Exchanges the list indices of an early S bay and the last one when only the early one has index
// 0. With first false, the early bay is the second S bay.
void AlignStandardBays(StretchBest& piece, const LengthList& s, bool first) {
    std::vector<TFeld>& e = piece.Entries;
    int32_t i = -1;
    int32_t seen = 0;
    int32_t j = -1;
    for (int32_t q = 1; q <= piece.Last && q < static_cast<int32_t>(e.size()); ++q) {
        if (e[static_cast<size_t>(q)].Art != 'S') continue;
        ++seen;
        if (i < 0 && seen == (first ? 1 : 2)) i = q;
        j = q;
    }
    if (i < 0 || i >= j) return;
    TFeld& a = e[static_cast<size_t>(i)];
    TFeld& b = e[static_cast<size_t>(j)];
    if (a.Ind != 0 || b.Ind == 0 || b.Ind >= s.size() || s.empty()) return;
    const int64_t delta = int64_t{s[0].Wert} - s[b.Ind].Wert;
    std::swap(a.Ind, b.Ind);
    // Joint j stays, since both lengths still lie before it: with lengths 3000 at index 0 and 2500
    // at index 1, joints 0, 3000, 6000, 8500 become 0, 2500, 5500, 8500.
    for (int32_t q = i; q < j; ++q) {
        e[static_cast<size_t>(q)].Pos = ClampInt(e[static_cast<size_t>(q)].Pos - delta);
    }
}

// Reduces a rounding bay and the closing bay behind it to one. A closing bay with the list's last
// index is simply dropped; otherwise one A bay is fitted to their joint span, so 300 and 700 are
// fitted as 1000.
void MergeRoundingBay(StretchBest& piece, const LengthList& a) {
    std::vector<TFeld>& e = piece.Entries;
    const int32_t last = piece.Last;
    if (last <= 1 || e[static_cast<size_t>(last - 1)].Art != 'R') return;
    const int32_t lastA = static_cast<int32_t>(a.size()) - 1;
    if (e[static_cast<size_t>(last)].Ind < lastA) {
        // From the joint before the rounding bay (the start entry's when the
        // rounding bay is the first bay) to the last joint.
        int64_t m =
            int64_t{e[static_cast<size_t>(last)].Pos} - e[static_cast<size_t>(last - 2)].Pos;
        if (piece.Shift < 0) {
            m -= piece.Shift;
            piece.Shift = 0;
        }
        e[static_cast<size_t>(last - 1)] =
            TFeld{'A', static_cast<uint8_t>(AFit(a, m)), e[static_cast<size_t>(last)].Pos};
    }
    e.pop_back();
    piece.Last = last - 1;
}

// FinishEnds considers K bays at both ends for variant 1, left for 2, right for 3 and neither for
// 4. A piece touching one stripe end keeps that end's treatment and normally takes the opposite at
// its inner end: 1 becomes 2 for the first piece but 3 for the last, and 4 becomes 3 or 2.
int32_t PieceVariant(int32_t variant, const EndFacts& facts, bool multiPiece, bool beginsAtStart,
                     bool endsAtEnd, int32_t innerEdges, bool innerHasBays) {
    int32_t t = variant;
    if (t == 4) {
        const auto obtuse = [&](Side s) {
            return !facts.InnerCorner[s] && facts.CornerFlag[s] && facts.CornerAngle[s] > 9000;
        };
        if (obtuse(kLeft) && obtuse(kRight)) {
            t = 1;
        } else if (obtuse(kLeft)) {
            t = 2;
        } else if (obtuse(kRight)) {
            t = 3;
        }
    }
    if (!multiPiece) return t;
    if (beginsAtStart && !endsAtEnd) {
        if (t == 1) return 2;
        if (t == 4) return 3;
    } else if (endsAtEnd && !beginsAtStart) {
        // This exception comes first, so it overrides whatever the stripe's variant would give the
        // last piece.
        if (innerEdges != 1 && !innerHasBays) return 4;
        if (t == 1) return 3;
        if (t == 4) return 2;
    }
    return t;
}

// Order matters: the S bay is moved while rightSBay is still a valid index, and K bays follow so
// that they lie outermost.
void FinishEnds(BaySearch& search, const EndFacts& facts, int32_t t) {
    StretchBest& piece = search.stretch;
    const LengthList& a = *search.Setup().A;
    if (piece.Entries.empty()) return;
    switch (t) {
        case 1:
            if (piece.Entries.back().Art == 'A') {
                if (facts.Closed) {
                    MergeRoundingBay(piece, a);
                } else {
                    MoveClosingBayForward(search, facts);
                }
            }
            if (search.rightSBay > 0) MoveSBayToEnd(search);
            AddKBay(search, facts, kRight, true);
            AddKBay(search, facts, kLeft, true);
            break;
        case 2:
            if (facts.Curved) MergeRoundingBay(piece, a);
            AddKBay(search, facts, kLeft, false);
            break;
        case 3:
            FinishVariant3(search);
            AddKBay(search, facts, kRight, false);
            break;
        case 4: {
            std::vector<TFeld>& e = piece.Entries;
            // A first bay other than A gets a 1 mm A bay before it: start 0 becomes -1 and the new
            // joint is 0, so the other joints stay. The max keeps the index at 0 for an empty
            // list.
            if (e.size() < 2 || e[1].Art != 'A') {
                e.insert(
                    e.begin() + 1,
                    TFeld{'A', static_cast<uint8_t>(std::max<size_t>(a.size(), 1) - 1), e[0].Pos});
                e[0].Pos = ClampInt(int64_t{e[0].Pos} - 1);
                piece.Last = static_cast<int32_t>(e.size()) - 1;
            }
            if (facts.Curved) MergeRoundingBay(piece, a);
            break;
        }
        default:
            break;
    }
}

// Decides only for variants 1 and 4; ApplyEndShift ignores the result for the others.
bool ShiftToFront(int32_t variant, const EndFacts& facts) {
    if (variant == 1) {
        return facts.InnerCorner[kRight] || facts.NbShort[kRight] || !facts.HasNeighbour[kLeft];
    }
    if (variant == 4) {
        return !facts.InnerCorner[kLeft] && !facts.NbShort[kLeft] && facts.HasNeighbour[kRight];
    }
    return false;
}

// Splits the piece's Shift between two movements, f and g, then joins the entries. The closing
// minima show the roles: a and b are room forward and back that f uses, d and c the same for g.
void ApplyEndShift(Assembled& assembled, const StretchBest& piece, int32_t variant,
                   bool shiftToFront, bool first, int32_t a, int32_t b, int32_t c, int32_t d) {
    const int64_t e = piece.Shift;
    const bool front = (variant == 1 || variant == 4) && shiftToFront;
    int64_t f = 0;
    int64_t g = 0;
    // Each branch limits one movement by the available room and derives the other, so that g = f +
    // e. With front set, e = -50 and a = 30 give f = 30, g = -20; e = 40 and b = 25 give f = -25,
    // g = 15.
    if (e < 0) {
        if (front) {
            f = std::min<int64_t>(a, -e);
            g = f + e;
        } else if (variant == 2) {
            f = std::min<int64_t>(c, -e);
            g = f + e;
        } else {
            g = -std::min<int64_t>(c, -e);
            f = g - e;
        }
    } else if (front || variant == 2) {
        f = -std::min<int64_t>(b, e);
        g = f + e;
    } else {
        g = std::min<int64_t>(d, e);
        f = g - e;
    }
    const auto moved = [](const TFeld& x, int64_t by) {
        return TFeld{x.Art, x.Ind, ClampInt(int64_t{x.Pos} + by)};
    };
    const int32_t pieceLast =
        std::min<int32_t>(piece.Last, static_cast<int32_t>(piece.Entries.size()) - 1);
    std::vector<TFeld>& out = assembled.Entries;
    if (assembled.Last == 0) {
        // Nothing assembled yet: a single leftover entry gives way.
        out.clear();
        for (int32_t i = 0; i <= pieceLast; ++i) {
            out.push_back(moved(piece.Entries[static_cast<size_t>(i)], f));
        }
    } else if (first) {
        std::vector<TFeld> joined;
        for (int32_t i = 0; i <= pieceLast; ++i) {
            joined.push_back(moved(piece.Entries[static_cast<size_t>(i)], f));
        }
        for (size_t i = 1; i < out.size(); ++i) joined.push_back(moved(out[i], g));
        out = std::move(joined);
    } else {
        for (TFeld& x : out) x = moved(x, f);
        for (int32_t i = 1; i <= pieceLast; ++i) {
            out.push_back(moved(piece.Entries[static_cast<size_t>(i)], f));
        }
    }
    assembled.Back = ClampInt(std::min<int64_t>(int64_t{c} + g, int64_t{b} + f));
    assembled.Forward = ClampInt(std::min<int64_t>(int64_t{d} - g, int64_t{a} - f));
    // The shared joint is entered once, so last indices add up: 3 and 4 give 8 entries, the last
    // at 7.
    assembled.Last += pieceLast;
    assembled.Value += piece.Value;
}

}  // namespace bravik
