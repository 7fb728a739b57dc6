/*
 * Changes the grid of a rigged scaffold, depths holding columns and columns holding levels, and
 * then brings the drawing and the views up to date. Within a depth, bay columns have a length
 * above zero and stand between frame columns, so fields are added or removed as pairs of two
 * columns. InsertFields hands its new bays to ChangeFieldLength, which collects the components of
 * resized bays as records and clears them; FinishComponentEdit stores them again through PutComp.
 * Layer edits skip the records and go straight to FinishGridEdit. Both finishing functions end in
 * a new display list and an update of all views.
 */
#include "app/views/facade/scaffold_grid_edits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/stripes/stripe.h"
#include "app/rigging/link/rigging_link.h"
#include "platform/ui/application.h"

namespace facade_edits {

namespace {

// The two extreme values of LeftOverstand are markers, not millimetres. MoveLeftEnd has to replace
// them by a measured distance before it subtracts a shift, or the result would be meaningless or
// overflow.
constexpr int32_t kOffsetLeftMarker = static_cast<int32_t>(0x80000000u);
constexpr int32_t kOffsetRightMarker = 0x7FFFFFFF;

// A deep copy of a column: scalars, levels with their components.
std::unique_ptr<TColumn> CopyColumn(const TColumn& source) {
    // Null levels are copied as null, so that a level keeps its index in the copy and layers still
    // line up across columns.
    auto copy = std::make_unique<TColumn>();
    copy->X_Rel = source.X_Rel;
    copy->Z_Rel = source.Z_Rel;
    copy->Y_Turn_Rel = source.Y_Turn_Rel;
    copy->Length = source.Length;
    copy->L_Kind = source.L_Kind;
    for (const auto& level : source.Levels)
        copy->Levels.Add(level ? std::make_unique<TLevel>(*level) : nullptr);
    return copy;
}

void MarkManualChange(CVELMDoc& doc) {
    doc.SetModifiedFlag(true);
    doc.m_bScaffoldKept = true;
}

int32_t GHeightMm(const CVELMDoc& doc, int stripe) {
    const TStripeSettings* settings = doc.GetStripeSettings(stripe);
    const TLF_Kind* g = settings ? settings->FindLFKind('G', 'H') : nullptr;
    return g ? g->Height : 0;
}

// Deletes the scaffold's display list and builds it again, with the first
// drawing context of the document current.
void RenewScaffoldList(CVELMDoc& doc, int stripe) {
    // The old list is deleted and its id reset before the build, and deletion needs a current
    // drawing context. The context is released at the end if it was made current here. Each
    // service is optional and is skipped when it is not set.
    TScaffold* scaffold = StripeScaffold(doc, stripe);
    const auto& services = g_DocumentServices;
    const bool current = services.makeContextCurrent && services.makeContextCurrent(doc);
    if (scaffold && scaffold->DisplayList != 0) {
        if (current && services.deleteDisplayList)
            services.deleteDisplayList(scaffold->DisplayList);
        scaffold->DisplayList = 0;
    }
    if (services.buildScaffoldList) services.buildScaffoldList(doc, 'D', stripe);
    if (current && services.releaseContext) services.releaseContext(doc);
}

// Shows the wait cursor for the lifetime of the object, so that an early return also switches it
// off. Copying is forbidden because each copy would switch it off once more.
struct WaitCursor {
    WaitCursor() {
        if (g_DocumentServices.waitCursor) g_DocumentServices.waitCursor(true);
    }
    ~WaitCursor() {
        if (g_DocumentServices.waitCursor) g_DocumentServices.waitCursor(false);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The stripe's left end follows a shift of the scaffold's first depth
// (metres; positive moves the scaffold's start to the right).
void MoveLeftEnd(CVELMDoc& doc, int stripeNo, const TScaffold& scaffold, float shift) {
    // Works in whole millimetres: an overstand of 300 and a shift of 2.5 m give 300 - 2500 =
    // -2200. A start further to the right therefore lowers the left overstand.
    TStripe* stripe = doc.GetStripe(stripeNo);
    if (!stripe) return;
    int32_t start = stripe->LeftOverstand;
    // With a marker there is no number to shift, so the distance from the left base point to the
    // scaffold's origin, both in plan, is used. It is negative for the left marker: an origin 400
    // mm away gives -400, and +400 for the right one.
    if (start == kOffsetLeftMarker || start == kOffsetRightMarker) {
        const double ox = static_cast<double>(static_cast<int32_t>(scaffold.X_Abs * 1000.0f));
        const double oy = static_cast<double>(static_cast<int32_t>(scaffold.Z_Abs * 1000.0f));
        const double dx = ox - stripe->LeftBasePoint.x;
        const double dy = oy - stripe->LeftBasePoint.y;
        int32_t distance = static_cast<int32_t>(std::hypot(dx, dy));
        if (start == kOffsetLeftMarker) distance = -distance;
        start = distance;
    }
    const int32_t value = start - static_cast<int32_t>(shift * 1000.0f);
    stripe->SetEndPosition(StripeSide::Left, value);
    // The value is read back after SetEndPosition, and the lock is judged by what the stripe now
    // holds. A nonzero number means a locked end; zero or a marker means an unlocked one.
    const int32_t now = stripe->LeftOverstand;
    const bool explicitOffset = now != kOffsetLeftMarker && now != kOffsetRightMarker && now != 0;
    // ToggleFixedEnd flips the state, so it may be called just when lock and offset disagree. The
    // right end of the previous wall's stripe is flipped along with it if that wall has a
    // scaffold.
    if (stripe->LeftLocked != explicitOffset) {
        stripe->ToggleFixedEnd(StripeSide::Left);
        const c_Wall* wall = doc.GetWall(stripeNo);
        const c_Wall* previous = wall ? wall->m_prevWall : nullptr;
        if (previous && previous->m_scaffold) {
            if (TStripe* prevStripe = doc.GetStripe(previous->m_number))
                prevStripe->ToggleFixedEnd(StripeSide::Right);
        }
    }
}

}  // namespace

namespace {
int g_beeps = 0;
}
void Beep() {
    ++g_beeps;
    platform::MessageBeep();
}
int BeepCount() {
    return g_beeps;
}

// Stripe numbers start at 1; zero and below give null. The stripe keeps ownership of the scaffold.
TScaffold* StripeScaffold(const CVELMDoc& doc, int stripe) {
    if (stripe <= 0) return nullptr;
    const TStripe* s = doc.GetStripe(stripe);
    return s ? s->Scaffold.get() : nullptr;
}

// For widths of zero or more this rounds to the nearest millimetre: 0.7326 m becomes 733.1 and is
// cut to 733.
int32_t WidthToMm(float metres) {
    return static_cast<int32_t>(metres * 1000.0f + 0.5f);
}

// Level 3 selected in two columns gives 3; level 4 selected as well gives kNotLayerEditable. The
// search stops at the first conflict, so gSelected then reflects just the levels seen up to that
// point and should not be relied on.
int CheckLayerSelection(const TScaffold& scaffold, bool& gSelected) {
    gSelected = false;
    int result = kNoSelection;
    for (auto d = scaffold.Depths.rbegin(); d != scaffold.Depths.rend(); ++d) {
        if (!*d) continue;
        for (auto c = (*d)->Columns.rbegin(); c != (*d)->Columns.rend(); ++c) {
            if (!*c) continue;
            const LevelsArray& levels = (*c)->Levels;
            for (int i = levels.GetSize() - 1; i >= 0; --i) {
                const TLevel* level = levels[i];
                if (!level || !level->sel) continue;
                if (level->Level_Kind != 'Z' && level->Level_Kind != 'G') return kNotLayerEditable;
                if (level->Level_Kind == 'G') {
                    gSelected = true;
                    const TLevel* above = levels[i + 1];
                    if (above && above->Level_Kind == 'G') return kNotLayerEditable;
                }
                if (result == kNoSelection)
                    result = i;
                else if (result != i)
                    return kNotLayerEditable;
            }
        }
    }
    return result;
}

void AppendLevelRecords(std::vector<TCompRec>& records, int stripe, int depth, int column,
                        int levelIndex, const TLevel& level) {
    // The indices come from the caller, since the record must name the place where the component
    // will stand after the edit. Everything needed is copied by value, which lets the caller clear
    // the level's components afterwards.
    for (const auto& p : level.Components) {
        if (!p) continue;
        TCompRec r{};
        r.StripeNo = stripe;
        r.DepthNo = depth;
        r.ColumnNo = column;
        r.LevelNo = levelIndex;
        r.ServiceNo = p->Service_No;
        r.FExtTyp = p->Ext_Typ;
        r.ExtNo = p->Ext_No;
        r.AI_Width = 0;
        r.ExtKind = p->Ext_Kind;
        r.W_Kind = p->W_Kind;
        r.FieldKind = p->Field_Kind;
        r.Neighbour_Kind = p->Neighbour_Kind;
        r.LRMirror = p->LeftRightMirror ? 1 : 0;
        // The order of these three tests matters: the inner or outer width of the level replaces a
        // special measure set just before. An 'I' component on a level with Width_I 0.3 gets 300
        // even if its kind is 'U'.
        if (p->Ext_Kind == 'U' || p->Ext_Kind == 'u') r.AI_Width = p->Special_Measure;
        if (p->Field_Kind == 'I') r.AI_Width = WidthToMm(level.Width_I);
        if (p->Field_Kind == 'A') r.AI_Width = WidthToMm(level.Width_A);
        records.push_back(r);
    }
}

bool ChangeFieldLength(CVELMDoc& doc, int stripe, const std::vector<int>& columns, float length,
                       char anchor) {
    // When deleting, each index counts in the grid as the earlier deletions left it: after bay 3
    // goes with frame 4, index 5 means the former column 7. To delete by the original indices,
    // list them from high to low. Columns without a length, the frames, are passed over without an
    // error.
    TScaffold* scaffold = StripeScaffold(doc, stripe);
    if (!scaffold || scaffold->Depths.IsEmpty() || columns.empty()) return false;
    if (anchor != 'L' && anchor != 'R' && anchor != 'r') return false;
    const bool change = length > 0.0f;
    // Every index is checked in every depth as the depth will stand at that
    // point of the operation, before anything is touched.
    for (const auto& depth : scaffold->Depths) {
        if (!depth) return false;
        std::vector<float> lengths;
        for (const auto& c : depth->Columns) {
            if (!c) return false;
            lengths.push_back(c->Length);
        }
        // Replays the deletions on a plain list of lengths, so that an index that becomes invalid
        // halfway is found while the grid is still whole.
        for (const int i : columns) {
            if (i < 0 || i >= static_cast<int>(lengths.size())) return false;
            if (lengths[static_cast<size_t>(i)] <= 0.0f || change) continue;
            // A deleted bay takes its frame column with it.
            if (i + 1 >= static_cast<int>(lengths.size())) return false;
            lengths.erase(lengths.begin() + i, lengths.begin() + i + 2);
        }
    }

    std::vector<TCompRec> records;
    float firstShift = 0.0f;
    // Runs from the last depth to the first, so firstShift ends up holding the shift of depth 0,
    // the one the stripe's left end follows.
    for (int d = scaffold->Depths.GetSize() - 1; d >= 0; --d) {
        TDepth& depth = *scaffold->Depths[d];
        float shift = 0.0f;
        for (const int i : columns) {
            TColumn* c = depth.Columns[i];
            if (!c || c->Length <= 0.0f) continue;
            if (change) {
                // 'R' counts the whole new length, which suits a bay InsertFields has just added:
                // the start moves left by all of it. 'r' counts the difference alone: from 2.5 to
                // 3.0 m the start moves by -0.5, and the right end stays in place.
                if (anchor == 'R') shift -= length;
                if (anchor == 'r') shift -= length - c->Length;
                c->Length = length;
                // X_Rel is the column's step along the depth, and the drawing sums these steps. It
                // must equal the length, or the following columns would be drawn in the wrong
                // place.
                c->X_Rel = length;
                for (int l = c->Levels.GetSize() - 1; l >= 0; --l) {
                    TLevel* level = c->Levels[l];
                    if (!level) continue;
                    // The records have to be taken before the components are cleared;
                    // FinishComponentEdit puts them back from these records.
                    AppendLevelRecords(records, stripe, d, i, l, *level);
                    level->Components.Clear();
                }
            } else {
                if (anchor == 'R') shift += c->Length;
                // The frame behind the bay goes first, so that index i still points at the bay for
                // the second removal.
                depth.Columns.RemoveAt(i + 1);
                depth.Columns.RemoveAt(i);
            }
            MarkManualChange(doc);
        }
        if (anchor != 'L') depth.X_Rel += shift;
        firstShift = shift;
    }
    if (firstShift != 0.0f) MoveLeftEnd(doc, stripe, *scaffold, firstShift);
    // After a deletion the records are empty, and this call just renews level kinds, display list
    // and views.
    FinishComponentEdit(doc, stripe, records);
    return true;
}

bool InsertFields(CVELMDoc& doc, int stripe, int column, int count, float length, char anchor) {
    TScaffold* scaffold = StripeScaffold(doc, stripe);
    if (!scaffold || scaffold->Depths.IsEmpty() || count < 1) return false;
    if (anchor != 'L' && anchor != 'R' && anchor != 'r') return false;
    // The bay needs a neighbour on both sides, because 'L' copies the frame after it and the other
    // anchors copy the frame before it.
    if (column < 1 || column >= scaffold->Depths[0]->Columns.GetSize() - 1) return false;
    for (const auto& depth : scaffold->Depths) {
        if (!depth || column + 1 >= depth->Columns.GetSize()) return false;
        for (const auto& c : depth->Columns)
            if (!c) return false;
    }
    // The new bays stand at the same places in every depth: each is listed
    // once, so a shift of the depths counts each new bay once.
    std::vector<int> indices;
    for (int d = scaffold->Depths.GetSize() - 1; d >= 0; --d) {
        ColumnsArray& columns = scaffold->Depths[d]->Columns;
        int col = column;
        for (int k = 0; k < count; ++k) {
            int added;
            if (anchor == 'L') {
                // With 'L' the new pairs go behind the bay and its frame, and col stays put. For
                // column 3 and count 2 the new bays stand at 5 and 7.
                auto bay = CopyColumn(*columns[col]);
                auto frame = CopyColumn(*columns[col + 1]);
                columns.InsertAt(col + 2 * k + 2, std::move(bay));
                columns.InsertAt(col + 2 * k + 3, std::move(frame));
                added = col + 2 * k + 2;
            } else {
                // The pair goes in front of the bay's left frame. Inserting the bay first and the
                // frame at the same index gives the order frame, bay. For column 3 the new bay
                // lands at 3 and the source moves to 5, hence the step of two; a second one lands
                // at 5.
                auto bay = CopyColumn(*columns[col]);
                auto frame = CopyColumn(*columns[col - 1]);
                columns.InsertAt(col - 1, std::move(bay));
                columns.InsertAt(col - 1, std::move(frame));
                added = col;
                col += 2;
            }
            if (std::find(indices.begin(), indices.end(), added) == indices.end())
                indices.push_back(added);
        }
        // col points at the source bay again, wherever the inserts moved it. Its levels lose their
        // selection here; those of the copies are left as they are.
        if (TColumn* c = columns[col])
            for (const auto& level : c->Levels)
                if (level) level->sel = false;
    }
    MarkManualChange(doc);
    // The columns are already in the grid at this point, so the drawing and views must be renewed
    // even if the length change is refused.
    if (!ChangeFieldLength(doc, stripe, indices, length, anchor)) FinishGridEdit(doc, stripe);
    return true;
}

bool InsertDeleteLayers(CVELMDoc& doc, int stripe, int level, int count, bool remove) {
    TScaffold* scaffold = StripeScaffold(doc, stripe);
    if (!scaffold || count < 1 || level < 0) return false;
    for (const auto& depth : scaffold->Depths) {
        if (!depth) return false;
        for (const auto& c : depth->Columns) {
            if (!c || level >= c->Levels.GetSize()) return false;
            for (const auto& l : c->Levels)
                if (!l) return false;
        }
    }
    // An empty top layer in every depth that has a used top level.
    for (const auto& depth : scaffold->Depths) {
        // One used top level is enough to give every column of the depth a further layer, which
        // keeps the columns equally high. The new layer is a copy of the top one, emptied and set
        // to 'X' if it was in use.
        bool used = false;
        for (const auto& c : depth->Columns) {
            const TLevel* top = c->Levels[c->Levels.GetSize() - 1];
            if (top && top->Level_Kind != 'X') used = true;
        }
        if (!used) continue;
        for (const auto& c : depth->Columns) {
            const TLevel* top = c->Levels[c->Levels.GetSize() - 1];
            if (!top) continue;
            auto copy = std::make_unique<TLevel>(*top);
            if (copy->Level_Kind != 'X') {
                copy->Level_Kind = 'X';
                copy->Components.Clear();
            }
            c->Levels.Add(std::move(copy));
        }
    }
    // Free levels above the highest used one, for selected and unselected columns.
    const auto freeOf = [](const TColumn& c) {
        // Counts the levels that can be dropped from the top while one empty level stays above the
        // highest used one. With 8 levels and the highest used at index 5 that is 8 - 2 - 5 = 1. A
        // column with no used level gives -1 and does not limit the result.
        int top = -1;
        for (int i = c.Levels.GetSize() - 1; i >= 0; --i)
            if (c.Levels[i]->Level_Kind != 'X') {
                top = i;
                break;
            }
        return top < 0 ? -1 : std::max(0, c.Levels.GetSize() - 2 - top);
    };
    // m is how many empty top levels each selected column gives up for an insertion, k how many
    // levels come off every column after a deletion. Both are the smallest number the columns
    // concerned can spare, at most count.
    int m = count;
    int k = count;
    for (const auto& depth : scaffold->Depths)
        for (const auto& c : depth->Columns) {
            const int free = freeOf(*c);
            if (free < 0) continue;
            const bool selected = c->Levels[level]->sel;
            if (!remove && selected) m = std::min(m, free);
            if (remove && !selected) k = std::min(k, free);
        }
    // Keeps the columns equally high: with count 3 and m 1 a selected column loses 1 and gains 3,
    // so an unselected one must grow by 2.
    const int shortage = count - m;

    for (const auto& depth : scaffold->Depths) {
        depth->Marker = kUndefinedDepthMarker;
        for (const auto& cp : depth->Columns) {
            TColumn& c = *cp;
            LevelsArray& levels = c.Levels;
            const bool selected = levels[level]->sel;
            if (!remove) {
                if (selected) {
                    for (int j = 0; j < m; ++j) levels.RemoveAt(levels.GetSize() - 1);
                    // The new layers are modelled on the selected level, but for a 'G' level on
                    // the topmost 'A' level if there is one.
                    const TLevel* templ = levels[level];
                    if (templ->Level_Kind == 'G') {
                        for (int j = levels.GetSize() - 1; j >= 0; --j)
                            if (levels[j]->Level_Kind == 'A') {
                                templ = levels[j];
                                break;
                            }
                    }
                    std::vector<std::unique_ptr<TLevel>> copies;
                    for (int j = 0; j < count; ++j) {
                        auto copy = std::make_unique<TLevel>(*templ);
                        copy->sel = false;
                        // Copies of a 'Z' level keep its components; a copy of another kind
                        // becomes a bare 'Z' level.
                        if (copy->Level_Kind != 'Z') {
                            copy->Level_Kind = 'Z';
                            copy->Components.Clear();
                        }
                        copies.push_back(std::move(copy));
                    }
                    for (int j = 0; j < count; ++j)
                        levels.InsertAt(level + 1 + j, std::move(copies[static_cast<size_t>(j)]));
                } else {
                    const TLevel& top = *levels[levels.GetSize() - 1];
                    std::vector<std::unique_ptr<TLevel>> copies;
                    for (int j = 0; j < shortage; ++j)
                        copies.push_back(std::make_unique<TLevel>(top));
                    for (auto& copy : copies) levels.Add(std::move(copy));
                }
                continue;
            }
            if (selected) {
                // Removes upward from the selected level first, where the next level drops into
                // the same index, then downward below it. With 'Z' at 2 to 4, level 3 and count 3,
                // the former 3 and 4 go, then 2. A level of another kind ends each run, so fewer
                // than count may go.
                int removed = 0;
                while (removed < count && level < levels.GetSize() &&
                       levels[level]->Level_Kind == 'Z') {
                    levels.RemoveAt(level);
                    ++removed;
                }
                for (int j = level - 1; j >= 0 && removed < count && levels[j]->Level_Kind == 'Z';
                     --j) {
                    levels.RemoveAt(j);
                    ++removed;
                }
                if (removed > 0) {
                    // The gap closes upward; copies of the first empty level
                    // above it fill the top.
                    const TLevel* empty = nullptr;
                    for (int j = 0; j < levels.GetSize(); ++j)
                        if (levels[j]->Level_Kind == 'X') {
                            empty = levels[j];
                            break;
                        }
                    // Without an empty level the top one serves as the pattern; the column still
                    // returns to its former height.
                    if (!empty) empty = levels[levels.GetSize() - 1];
                    std::vector<std::unique_ptr<TLevel>> copies;
                    for (int j = 0; j < removed; ++j)
                        copies.push_back(std::make_unique<TLevel>(*empty));
                    for (auto& copy : copies) levels.Add(std::move(copy));
                }
                // The selection stays at the same index, now on the level that has moved into it.
                if (TLevel* l = levels[level]) l->sel = true;
            }
            // Taking the same number off each column, selected or not, keeps them equally high.
            // The refill above has to come first.
            for (int j = 0; j < k && levels.GetSize() > 0; ++j)
                levels.RemoveAt(levels.GetSize() - 1);
        }
    }
    MarkManualChange(doc);
    WaitCursor wait;
    g_CurrentDoc = &doc;
    FinishGridEdit(doc, stripe);
    return true;
}

void FinishComponentEdit(CVELMDoc& doc, int stripe, const std::vector<TCompRec>& records) {
    WaitCursor wait;
    // PutComp gets no document and works on g_CurrentDoc, which therefore must be set before the
    // loop. The count taken here shows afterwards whether the records brought in new constructions
    // that need loading.
    const int constructions = doc.m_Constructions.GetSize();
    g_CurrentDoc = &doc;
    for (const TCompRec& r : records) PutComp(&r);
    if (doc.m_Constructions.GetSize() > constructions && g_DocumentServices.loadConstructions) {
        // A failed load is reported by a beep; the edit stands and the remaining steps still run.
        if (!g_DocumentServices.loadConstructions(doc)) Beep();
    }
    // The level kinds are renewed after the components are back and before the display list is
    // built from the grid.
    if (TScaffold* scaffold = StripeScaffold(doc, stripe))
        scaffold->UpdateLevelKinds(GHeightMm(doc, stripe));
    FinishGridEdit(doc, stripe);
}

void FinishGridEdit(CVELMDoc& doc, int stripe) {
    // The list is rebuilt before the views are told, so that they redraw from the new one.
    RenewScaffoldList(doc, stripe);
    doc.UpdateAllViews(nullptr, 0, nullptr);
}

}  // namespace facade_edits
