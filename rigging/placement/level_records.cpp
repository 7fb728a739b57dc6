/*
 * Reports the level records of a bay or a post line and, for post lines, also puts the frames and
 * post parts that belong to them. PutBayLevels and PutColumnLevels work downwards from the current
 * level: standard or platform height, adjusting height, then fillers for the height that remains.
 * Each record is written into the one shared s.Field and handed to the PutField callback, so a
 * record is valid only until the next report. PutFillers takes the bay or post choice from the
 * column number left in that record, which therefore has to be set before it is called.
 */
#include "rigging/placement/level_records.h"
#include "rigging/model/kernel_numbers.h"

#include <algorithm>
#include <limits>

#include "rigging/placement/component_emitter.h"

namespace bravik {
namespace {

float Metres(int64_t mm) {
    return static_cast<float>(static_cast<double>(mm) / 1000.0);
}

// Fills and reports one level record.  bay: the record of the bay left of
// CurColumn.
void Report(PlacementState& s, bool bay, int64_t level, int64_t yPos, int64_t height, char hKind,
            int64_t width, char wKind, char levelKind) {
    TFieldRec& r = s.Field;
    // Posts get even numbers and the bay to their left the odd one below: with FirstColumn 3 and
    // CurColumn 5 the post is 4 and the bay 3.
    const int64_t col = 2 * (static_cast<int64_t>(s.CurColumn) - s.FirstColumn) - (bay ? 1 : 0);
    r.ColumnNo = ClampInt(col);
    r.LevelNo = ClampInt(level);
    // The record is reused, so members that level records do not need are reset here instead of
    // keeping older values.
    r.X_Pos = r.Z_Pos = r.Y_Turn = r.Length = 0;
    r.L_Kind = 'X';
    r.Y_Pos = Metres(yPos);
    r.Height = Metres(height);
    r.H_Kind = hKind;
    r.Width = Metres(width);
    r.W_Kind = wKind;
    r.Level_Kind = levelKind;
    // Without a callback the record is still filled, and PutFillers can still read its column
    // number.
    if (s.PutField) s.PutField(r);
}

struct Recorder {
    PlacementState& s;
    bool bay;
    const TStripeRec& t() const { return s.Stripe; }
    void Base() { Report(s, bay, 2, t().Height_ZH, t().Height_ZH, 'S', t().Width_ZH, 'S', 'X'); }
    void Standard(int64_t level, int64_t h) {
        if (s.LevelMode == 1)
            Report(s, bay, level, h, h, 'S', t().Width_GH, t().W_Kind_GH, 'G');
        else
            Report(s, bay, level, h, h, 'S', t().Width_ZH, 'S', 'Z');
    }
    void Platform(int64_t level, int64_t h) {
        if (s.LevelMode == 1)
            Report(s, bay, level, h, h, 'P', t().Width_GH, t().W_Kind_GH, 'G');
        else
            Report(s, bay, level, h, h, 'P', t().Width_ZH, 'S', 'Z');
    }
    void Adjusting(int64_t level, int64_t adjust, int64_t catalogue) {
        // The position carries the real adjusting height, the height member the catalogue height
        // chosen for it.
        Report(s, bay, level, adjust, catalogue, 'A', t().Width_GH, t().W_Kind_GH, 'G');
    }
    void Top(int64_t level) {
        Report(s, bay, level, t().Height_GH, t().Height_GH, t().W_Kind_GH, t().Width_GH,
               t().W_Kind_GH, 'G');
    }
};

// The adjusting level below the stacked levels: the first catalogue height
// from the second entry on that is not above the adjusting height.
int32_t AdjustingHeight(const PlacementState& s, int32_t adjust) {
    // The first match wins, not the largest, so the order of HeightsA matters: entries 600, 400,
    // 200 after the skipped one give 400 for an adjusting height of 450.
    for (size_t i = 1; i < s.HeightsA.size(); ++i)
        if (s.HeightsA[i] <= adjust) return s.HeightsA[i];
    // Nothing fits: the adjusting record is still reported, with height 0.
    return 0;
}

bool StartToeBoard(const PlacementState& s, int32_t column) {
    const bool openStart = !s.InnerCorner[1];
    // Plans up to 2 start at column 0, where a missing corner flag is enough; higher plans start
    // at column 1 and need a flagged corner.
    return (column == 0 && s.Ruestplan <= 2 && openStart &&
            (!s.CornerFlag[1] || s.CornerAngle[1] >= 9000)) ||
           (column == 1 && s.Ruestplan > 2 && s.CornerFlag[1] && openStart &&
            s.CornerAngle[1] >= 9000);
}

bool EndToeBoard(const PlacementState& s, int32_t column) {
    if (!(column == s.CurColumn &&
          static_cast<int64_t>(s.CurColumn) == static_cast<int64_t>(s.EndColumn) - 1))
        return false;
    const bool open = !s.InnerCorner[0];
    // Odd plans end at the last field, even ones at the field before it, and the even ones need a
    // flagged corner.
    const bool oddPlan = s.Ruestplan % 2 != 0;
    return (s.FieldIndex == s.FieldCount && oddPlan && open &&
            (!s.CornerFlag[0] || s.CornerAngle[0] >= 9000)) ||
           (static_cast<int64_t>(s.FieldIndex) == static_cast<int64_t>(s.FieldCount) - 1 &&
            !oddPlan && s.CornerFlag[0] && open && s.CornerAngle[0] >= 9000);
}

void ToeBoards(PlacementState& s, char levelKind, int32_t level, int32_t column) {
    if (!InputModel::FindExtension(s.Ext.GH, 'F')) return;
    // Both tests run, so a column that is start and end at once gets two boards, the second one
    // mirrored.
    if (StartToeBoard(s, column)) PutComponent(s, false, levelKind, 'F', level, column, ' ');
    if (EndToeBoard(s, column)) PutComponent(s, true, levelKind, 'F', level, column, ' ');
}

// The inner post part after the 'M': 'I' or 'J' by the system's letters.
void InnerPost(PlacementState& s, const ColumnLevelsArgs& a, int32_t level, bool anyManufacturer) {
    const bool access = a.AccessL || a.AccessR;
    const int32_t m = s.Stripe.Manufact_No;
    // At most one of the two parts is put, and 'I' goes first. A letter 'B' makes the part
    // conditional: 'I' then needs an access, 'J' a console.
    const bool iPart = (anyManufacturer || (m == 20 && s.Stripe.System_No == 2)) &&
                       (s.SysLetter1 == 'I' || (s.SysLetter1 == 'B' && access));
    if (iPart) {
        PutComponent(s, false, 'G', 'I', level, a.Column, ' ');
    } else if (s.SysLetter2 == 'I' || (s.SysLetter2 == 'B' && (a.ConsoleL || a.ConsoleR))) {
        // Manufacturer 9 gets the 'J' part only with a right console, and in odd systems only with
        // DeckOne as well.
        if (m == 9 && (!a.ConsoleR || (s.Stripe.System_No % 2 != 0 && !s.DeckOne))) return;
        PutComponent(s, false, 'G', 'J', level, a.Column, ' ');
    }
}

}  // namespace

bool GroundKindIsUpperKind(const TStripeRec& t) {
    return t.W_Kind_GH == 'S' && t.Height_GH == t.Height_ZH && t.Width_GH == t.Width_ZH;
}

void PutFillers(PlacementState& s, int32_t n, int64_t rest) {
    const int64_t h = s.Stripe.Height_ZH;
    // No level height: nothing to fill with.  Fillers end at level 1.
    if (h <= 0 || n < 1) return;
    const bool bay = s.Field.ColumnNo % 2 != 0;
    // The odd remainder goes into the highest filler and full heights below it. With h 2000, rest
    // 5000 and n 3 this gives 1000 at level 3 and 2000 at levels 2 and 1.
    int64_t r = rest % h;
    // An exact multiple, a zero or a negative rest gives one full filler here instead of an empty
    // one.
    if (r <= 0) r = h;
    int64_t level = n;
    Report(s, bay, level, r, 0, 'X', s.Stripe.Width_ZH, 'S', 'X');
    rest -= r;
    // Caps the output at three fillers, however large the rest is.
    int64_t more = std::min<int64_t>(n, 2);
    while (more > 0 && rest / h > 0 && level > 1) {
        --more;
        --level;
        Report(s, bay, level, h, 0, 'X', s.Stripe.Width_ZH, 'S', 'X');
        rest -= h;
    }
}

void PutBayLevels(PlacementState& s, bool withTop, int32_t height, int32_t step) {
    Recorder rec{s, true};
    const TStripeRec& t = s.Stripe;
    const bool sameKind = GroundKindIsUpperKind(t);
    // The fillers below report on the bay's column.
    s.Field.ColumnNo = ClampInt(2 * (static_cast<int64_t>(s.CurColumn) - s.FirstColumn) - 1);
    if (withTop && !sameKind) rec.Base();
    // The sign of height is a switch: for a standard height, a negative value asks for fillers
    // below the record.
    const int64_t m = height < 0 ? -static_cast<int64_t>(height) : height;
    const int64_t h = t.Height_ZH;
    const bool found = std::find(s.HeightsS.begin(), s.HeightsS.end(), m) != s.HeightsS.end();
    int64_t n = static_cast<int64_t>(s.CurLevel) + s.LevelOffset;
    const int64_t sum = m + step;
    if (found) {
        if (s.LevelMode != 1) ++n;
        const int64_t level = step > 0 ? n - 1 : n;
        rec.Standard(level, m);
        if (height < 0) {
            // Level left for the first filler. In mode 1 with n 3, step 0, height -1500 and h
            // 2000, k is 2 and rest 4000 - 1500 = 2500, so the fillers are 500 at level 2 and 2000
            // at level 1.
            const int64_t k = level - (s.LevelMode == 1 ? 1 : 2);
            int64_t rest;
            if (k == 0)
                rest = h - sum;
            else if (step <= 0)
                rest = (k < 2 ? h : 2 * h) - sum;
            else
                rest = (k < 2 ? 2 * h : 3 * h) - sum;
            PutFillers(s, ClampInt(k), rest);
        }
    } else if (step > 0 && std::find(s.HeightsP.begin(), s.HeightsP.end(), m) != s.HeightsP.end()) {
        if (s.LevelMode == 1)
            --n;
        else
            ++n;
        // A step of a full level height moves the platform record one level down.
        if (step == h && m > 0) --n;
        // A platform that would land below level 1 is dropped together with its fillers.
        if (n > 0) {
            rec.Platform(n, m);
            const int64_t k = n - 1;
            const int64_t rest = (k == 0 ? h : (k > 1 ? 3 : 2) * h) - sum;
            PutFillers(s, ClampInt(k), rest);
        }
    }
    // The top level is the bay's first level of the special height.  Where
    // that height is the standard one its record repeats the default one
    // but for its level kind 'G', and it is still reported, as on the post
    // lines: without it nothing marks the bay's first frame level, and the
    // base level below it (no components, its foot a level height under the
    // first deck, mostly below ground) would be taken for the ground level.
    if (withTop)
        rec.Top(s.LevelMode == 1 ? s.TopLevel : static_cast<int64_t>(s.TopLevel) - s.TopLevelStep);
    // Resets the shared record, so that the level kind of the last report does not carry over.
    s.Field.Level_Kind = 'X';
}

void PutColumnLevels(PlacementState& s, const ColumnLevelsArgs& a) {
    Recorder rec{s, false};
    const TStripeRec& t = s.Stripe;
    const int64_t h = t.Height_ZH;
    s.ColumnCode = a.ColumnCode;
    // PutLevelNodes can leave these two flags set in the shared state, so they are cleared before
    // any component is put.
    s.SkipA = false;
    s.Node70 = false;
    const char variant = (a.AccessL || a.AccessR) ? 'E' : ' ';
    s.Field.ColumnNo = ClampInt(2 * (static_cast<int64_t>(s.CurColumn) - s.FirstColumn));
    if (!GroundKindIsUpperKind(t)) rec.Base();
    char lk = 'G';
    if (s.LevelMode > 1) {
        lk = 'Z';
        // Holds for this call only; the last line of the method takes it back, so an early return
        // added in between would leave it set.
        s.UpperZ = true;
    }
    const int64_t l = static_cast<int64_t>(s.CurLevel) + s.LevelOffset;
    // A node level directly above, with columns still to come before EndColumn, takes the place of
    // the frame at this post.
    const bool nodeGap =
        static_cast<int64_t>(s.CurLevel) == static_cast<int64_t>(a.NodeLevel) - 1 &&
        static_cast<int64_t>(s.CurColumn) < static_cast<int64_t>(s.EndColumn) - 1;
    auto adjustingAndFillers = [&](int64_t level, int64_t first, bool upper) {
        // Shared by both branches. Without stacked levels, level 3, h 2000 and an adjusting height
        // of 600 give n 2 and rest 4000 - 600 = 3400, which becomes fillers of 1400 and 2000.
        const int32_t catalogue = AdjustingHeight(s, a.AdjustHeight);
        if (level >= 1) rec.Adjusting(level, a.AdjustHeight, catalogue);
        const int64_t n = level - 1;
        int64_t rest;
        if (upper)
            rest = (n == 0 ? h : n == 1 ? 2 * h : 3 * h) - (first + a.AdjustHeight);
        else
            rest = (n >= 2 ? 2 * h : h) - a.AdjustHeight;
        PutFillers(s, ClampInt(n), rest);
    };
    if (a.UpperCount >= 1) {
        // Stacked levels raise the bound to two above the current level; the other branch sets it
        // to one above.
        s.LevelBound = ClampInt(l + 2);
        const int64_t firstLevel = s.LevelMode > 1 ? l + 1 : l;
        int64_t firstHeight = 0;
        // Entry 0 of the plan is unused, so the last usable index is size - 1. An empty plan gives
        // -1 and the loop does not run.
        const int32_t entries =
            std::min<int32_t>(a.EntryCount, static_cast<int32_t>(a.LevelPlan.size()) - 1);
        for (int32_t i = 1; i <= entries; ++i) {
            const int32_t e = a.LevelPlan[static_cast<size_t>(i)].Ebene;
            const bool valid = e >= 0 && static_cast<size_t>(e) < s.HeightsS.size();
            // Only the first entry supplies a height. If its index is 0 or outside HeightsS, no
            // standard record appears and firstHeight stays 0 in the filler sum.
            if (i == 1 && e > 0 && valid) {
                firstHeight = s.HeightsS[static_cast<size_t>(e)];
                rec.Standard(firstLevel, firstHeight);
            }
            if (!a.Nodes) continue;
            if (s.LevelMode == 2 && e == 0) {
                if (!a.NoFrame)
                    PutComponent(s, false, 'G', 'R', ClampInt(firstLevel), a.Column, ' ');
            } else if (!a.NoFrame && !nodeGap) {
                PutComponent(s, false, lk, 'R', ClampInt(firstLevel), a.Column, variant);
                ToeBoards(s, lk, ClampInt(firstLevel), a.Column);
            }
        }
        rec.Top(s.LevelMode == 1 ? l + 1 : l);
        adjustingAndFillers(static_cast<int64_t>(s.CurLevel) - 1 + s.LevelOffset, firstHeight,
                            true);
        if (a.Nodes) {
            if (s.LevelMode == 1) {
                if (!a.NoFrame && !nodeGap) {
                    // A double node outranks the access variant for the 'M' part.
                    PutComponent(s, false, 'G', 'M', ClampInt(l), a.Column,
                                 s.DoubleNode ? 'P' : variant);
                    InnerPost(s, a, ClampInt(l), false);
                }
            } else if (!a.NoFrame) {
                PutComponent(s, false, 'G', 'M', ClampInt(l), a.Column, ' ');
            }
        }
    } else {
        // No stacked level stands above, so only the adjusting height is taken from the rest.
        adjustingAndFillers(l - 1, 0, false);
        if (a.Nodes) {
            if (s.LevelMode == 2 || a.NoFrame) {
                if (!a.NoFrame) PutComponent(s, false, 'G', 'M', ClampInt(l), a.Column, ' ');
            } else if (!(a.NodeLevel == static_cast<int64_t>(s.CurLevel) + 1 &&
                         static_cast<int64_t>(s.CurColumn) <
                             static_cast<int64_t>(s.EndColumn) - 1)) {
                PutComponent(s, false, 'G', 'M', ClampInt(l), a.Column, variant);
                InnerPost(s, a, ClampInt(l), true);
            }
        }
        s.LevelBound = ClampInt(l + 1);
        // Below the top level both a record and a frame follow; at the top only an 'A' frame is
        // put, and above it neither.
        if (s.CurLevel < a.TopLevelNo) {
            rec.Top(l);
            // Unlike the 'M' part above, the frame is held back for a node gap only at CurColumn
            // itself; a column further left keeps its frame.
            if (a.Nodes &&
                (a.Column != s.CurColumn ||
                 static_cast<int64_t>(s.CurColumn) >= static_cast<int64_t>(s.EndColumn) - 1 ||
                 a.NodeLevel != static_cast<int64_t>(s.CurLevel) + 1) &&
                !a.NoFrame) {
                PutComponent(s, false, 'G', 'R', ClampInt(l), a.Column,
                             s.LevelMode == 1 ? variant : ' ');
                if (s.LevelMode == 1) ToeBoards(s, 'G', ClampInt(l), a.Column);
            }
        } else if (s.CurLevel == a.TopLevelNo &&
                   (a.Column < s.CurColumn ||
                    (s.FieldIndex == s.LastColumn &&
                     static_cast<int64_t>(s.EndColumn) == static_cast<int64_t>(s.CurColumn) + 1))) {
            if (a.Nodes && !a.NoFrame)
                PutComponent(s, false, 'A', 'R', ClampInt(l), a.Column, variant);
        }
    }
    // In a span of several columns, the posts before the last one get a 'T' part one level down,
    // at the level right above FirstLevel only.
    if (a.Nodes && s.ColumnSpan > 1 &&
        static_cast<int64_t>(a.Column) < static_cast<int64_t>(s.EndColumn) - 1 &&
        static_cast<int64_t>(s.CurLevel) == static_cast<int64_t>(s.FirstLevel) + 1)
        PutComponent(s, false, 'G', 'T', ClampInt(l - 1), a.Column, ' ');
    s.Field.Level_Kind = 'X';
    s.UpperZ = false;
}

}  // namespace bravik
