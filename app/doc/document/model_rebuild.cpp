// Bringing the derived model up to date after an edit: walls, stripes,
// relations between stripes and the stripe ends; and the smaller operations
// the editors call around it.  All of it runs without a display; only the
// display-list steps wait for a rendering context.
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <set>
#include <vector>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/model/gl_settings.h"
#include "app/model/stripes/stripe_hooks.h"

namespace {

// A whole number of millimetres, truncated toward zero; beyond the 32-bit
// range it saturates and NaN gives 0, so a degenerate wall never turns into
// an undefined integer.
int32_t RebuildSaturatingTrunc(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

bool NearInPlan(const t_Point& a, const t_Point& b, double snap) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy < snap * snap;
}

double SnapDistance() {
    return g_GLSettings.m_wall.wallSnapDistance;
}

}  // namespace

// ---------------------------------------------------------------- walls

bool CVELMDoc::ModelChanged(platform::View* sender, c_Wall* wall, long hint, void* hintObject) {
    const bool wallsOnly = (hint & kHintWallsOnly) != 0;
    hint &= ~kHintWallsOnly;
    RebuildWalls(false, wall);
    if (!wallsOnly) RebuildStripes();
    SetModifiedFlag(true);
    UpdateAllViews(sender, hint, hintObject);
    return true;
}

bool CVELMDoc::MakeContextCurrent() {
    const auto& make = g_DocumentServices.makeContextCurrent;
    return make && make(*this);
}

void CVELMDoc::ReleaseContext() {
    if (g_DocumentServices.releaseContext) g_DocumentServices.releaseContext(*this);
}

void CVELMDoc::BuildWallLists(c_Wall* wall) {
    // Whatever changed the wall (or its joints), views that keep its drawing
    // between frames see it by the new stamp.
    if (wall != nullptr) wall->TouchDrawing();
    if (wall != nullptr && g_DocumentServices.buildWallDisplayLists) {
        g_DocumentServices.buildWallDisplayLists(*wall);
    }
}

void CVELMDoc::RebuildWalls(bool contextCurrent, c_Wall* wall) {
    // The model is recomputed in every case.  Every rebuilt wall goes to the
    // display-list hook, with or without a context: without one the hook
    // marks its lists pending, so a view opened later compiles them anew
    // instead of drawing the lists of before the edit.
    const bool madeCurrent = !contextCurrent && MakeContextCurrent();

    if (wall != nullptr) {
        // The neighbours before the update lose their joint when it moves
        // away; their lists are rebuilt too.  A neighbour pointer may name a
        // wall that was deleted since the last joint computation: only walls
        // still held by the document are touched.
        const auto held = [this](c_Wall* w) {
            if (w == nullptr) return false;
            for (c_Wall* e : m_Walls.Elements()) {
                if (e == w) return true;
            }
            return false;
        };
        c_Wall* const oldNext = held(wall->m_nextWall) ? wall->m_nextWall : nullptr;
        c_Wall* const oldPrev = held(wall->m_prevWall) ? wall->m_prevWall : nullptr;
        RecomputeWall(*wall);
        ConnectWalls();
        BuildWallLists(wall);
        BuildWallLists(wall->m_nextWall);
        BuildWallLists(wall->m_prevWall);
        BuildWallLists(oldPrev);
        BuildWallLists(oldNext);
    } else {
        for (int i = m_Walls.GetSize() - 1; i >= 0; --i) {
            if (c_Wall* w = m_Walls.GetAt(i)) RecomputeWall(*w);
        }
        ConnectWalls();
        for (int i = m_Walls.GetSize() - 1; i >= 0; --i) BuildWallLists(m_Walls.GetAt(i));
    }
    UpdateSceneCentre();
    if (madeCurrent) ReleaseContext();
}

void CVELMDoc::RecomputeWall(c_Wall& wall) {
    wall.UpdateContour();
    wall.Tessellate();
    wall.CalcBoundingBox();
    wall.CalcCornerPoints();
    if (wall.m_scaffold == 0) return;
    if (TStripeSettings* settings = GetStripeSettings(wall.m_number)) {
        settings->Y_Abs = RebuildSaturatingTrunc(wall.m_planStart.z * 1000.0 - settings->Eaves_Distance);
    }
}

void CVELMDoc::UpdateSceneCentre() {
    t_Point min, max;
    if (!GetWallsExtent(min, max)) return;
    m_SceneCentre = {(min.x + max.x) * 0.5, (min.y + max.y) * 0.5, (min.z + max.z) * 0.5};
}

// -------------------------------------------------------------- stripes

void CVELMDoc::RebuildStripes() {
    const bool discarded = DiscardScaffold();

    // Keep every stripe's ends in its settings across the rebuild, so that
    // locked ends come back where the planner put them.
    if (m_Stripes.GetCount() > 0) {
        for (int i = 1; i < m_StripeSettings.GetSize(); ++i) {
            TStripeSettings* settings = m_StripeSettings.GetAt(i);
            if (settings == nullptr) continue;
            if (const TStripe* stripe = GetStripe(i)) {
                settings->LeftLocked = stripe->LeftLocked;
                settings->LeftOverstand = stripe->LeftOverstand;
                settings->RightLocked = stripe->RightLocked;
                settings->RightOverstand = stripe->RightOverstand;
            } else {
                settings->LeftLocked = false;
                settings->RightLocked = false;
            }
        }
    }
    if (discarded) {
        m_Stripes.DeleteAll();
    } else {
        // The planner keeps a scaffold with manual changes: its stripes
        // stay, only those whose wall is gone are dropped.
        DeleteStaleStripes();
    }
    m_Relations.RemoveAll();

    CreateStripes();
    BuildRelations();
    ResetStripeEnds();
    JoinRelatedStripeEnds();

    for (int i = 1; i < m_StripeSettings.GetSize(); ++i) {
        const TStripeSettings* settings = m_StripeSettings.GetAt(i);
        TStripe* stripe = GetStripe(i);
        if (settings == nullptr || stripe == nullptr) continue;
        if (settings->LeftLocked) {
            stripe->LeftLocked = true;
            stripe->SetEndPosition(StripeSide::Left, settings->LeftOverstand);
        }
        if (settings->RightLocked) {
            stripe->RightLocked = true;
            stripe->SetEndPosition(StripeSide::Right, settings->RightOverstand);
        }
    }
}

void CVELMDoc::DeleteStaleStripes() {
    for (int i = m_Stripes.GetSize() - 1; i >= 0; --i) {
        const TStripe* stripe = m_Stripes.GetAt(i);
        if (stripe == nullptr) continue;
        // Compare pointers only: the stripe's wall may already be freed.
        const c_Wall* wall = GetWall(stripe->Wall_No);
        if (wall == nullptr || wall != stripe->Wall || wall->m_scaffold == 0) m_Stripes.Delete(i);
    }
}

void CVELMDoc::CreateStripes() {
    for (int i = m_Walls.GetSize() - 1; i >= 0; --i) {
        c_Wall* wall = m_Walls.GetAt(i);
        if (wall == nullptr || wall->m_scaffold == 0) continue;
        TStripeSettings* settings = GetStripeSettings(wall->m_number);
        if (settings == nullptr) {
            LogPrintf("CreateStripes(): wall %d carries a scaffold but has no stripe settings",
                      wall->m_number);
            continue;
        }
        settings->Layer_No = wall->m_layer;
        if (TStripe* kept = GetStripe(wall->m_number)) {
            // A kept stripe follows its wall's geometry and keeps its scaffold.
            kept->SetupGeometry(*settings);
            continue;
        }
        auto stripe = std::make_unique<TStripe>(wall, *settings);
        m_Stripes.Add(stripe);  // a stripe that cannot be stored is freed here
    }
}

bool CornerJoined(float cornerAngle, int32_t angleMode) {
    const float m = float(angleMode) / 100.0f;
    const float a = cornerAngle;
    return a < m || (180.0f - m < a && a < 180.0f) || a > 360.0f - m;
}

bool CVELMDoc::IsJoined(const TRelation& relation) const {
    const TStripeSettings* settings = GetStripeSettings(relation.Prim_Stripe_No);
    return CornerJoined(relation.CornerAngle, settings != nullptr ? settings->Angle_Mode : 0);
}

void CVELMDoc::AddRelation(c_Wall* primary, c_Wall* secondary, char primaryKind,
                           char secondaryKind) {
    auto relation = std::make_unique<TRelation>(primary, secondary, primaryKind, secondaryKind);
    relation->Joined = IsJoined(*relation);
    m_Relations.Add(std::move(relation));
}

void CVELMDoc::BuildRelations() {
    const int size = m_Walls.GetSize();
    // Corners of the building's contour.
    for (int i = 1; i < size; ++i) {
        c_Wall* w = m_Walls.GetAt(i);
        if (w == nullptr || w->m_nextWall == nullptr) continue;
        c_Wall* n = w->m_nextWall;
        if (GetStripe(w->m_number) == nullptr || GetStripe(n->m_number) == nullptr) continue;
        AddRelation(w, n, 'E', 'B');
    }

    // Stripe ends that run into a wall on another layer.  Only walls with a
    // stripe that are no full circle take part; each pair of them on two
    // layers is tried in wall order (a building of one layer has none, and
    // a pass over every pair of its walls would grow with their square).
    std::vector<int> candidates;
    std::set<int> layers;
    for (int i = 1; i < size; ++i) {
        c_Wall* w = m_Walls.GetAt(i);
        if (w == nullptr || w->IsFullCircle() || GetStripe(w->m_number) == nullptr) continue;
        candidates.push_back(i);
        layers.insert(w->m_layer);
    }
    if (layers.size() < 2) return;
    const double snap = SnapDistance();
    for (const int i : candidates) {
        for (const int j : candidates) {
            if (i == j) continue;
            c_Wall* a = m_Walls.GetAt(i);
            c_Wall* b = m_Walls.GetAt(j);
            if (a->m_layer == b->m_layer) continue;
            if (m_Relations.Lookup(a->m_number, b->m_number) != nullptr) continue;

            if (NearInPlan(a->m_planEnd, b->m_planStart, snap)) {
                AddRelation(a, b, 'E', 'B');
            } else if (NearInPlan(b->m_planEnd, a->m_planStart, snap)) {
                AddRelation(b, a, 'E', 'B');
            } else {
                for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, a}}) {
                    if (q->FindSnapPoint(p->m_planEnd) != 0) {
                        AddRelation(p, q, 'E', 'I');
                        break;
                    }
                    if (q->FindSnapPoint(p->m_planStart) != 0) {
                        AddRelation(q, p, 'I', 'B');
                        break;
                    }
                }
            }
        }
    }
}

void CVELMDoc::ResetStripeEnds() {
    for (int i = m_Walls.GetSize() - 1; i >= 0; --i) {
        c_Wall* wall = m_Walls.GetAt(i);
        if (wall == nullptr || wall->m_scaffold == 0) continue;
        TStripe* stripe = GetStripe(wall->m_number);
        if (stripe == nullptr) continue;
        stripe->calcSnapPoints();
        stripe->LeftOverstand = stripe->RightOverstand = 0;
        stripe->LeftSavedOverstand = stripe->RightSavedOverstand = 0;
        stripe->LeftBasePoint = stripe->LeftEndPoint = stripe->LeftSnapInt;
        stripe->RightBasePoint = stripe->RightEndPoint = stripe->RightSnapInt;
        CalcStripeRectangle(*wall);
    }
}

void CVELMDoc::JoinRelatedStripeEnds() {
    for (int index = m_Relations.GetSize() - 1; index >= 0; --index) {
        const TRelation* rel = m_Relations.GetAt(index);
        if (rel == nullptr) continue;
        TStripe* p = GetStripe(rel->Prim_Stripe_No);
        TStripe* s = GetStripe(rel->Sec_Stripe_No);
        if (p == nullptr || s == nullptr) continue;
        const bool primaryEnd = rel->Prim_Connect_Kind == 'E';
        const bool secondaryBegin = rel->Sec_Connect_Kind == 'B';

        if (primaryEnd) p->RightJoined = rel->Joined;
        if (secondaryBegin) s->LeftJoined = rel->Joined;

        if (rel->Joined) {
            if (primaryEnd) {
                p->RightOverstand = p->RightSavedOverstand = 0;
                p->RightBasePoint = p->RightEndPoint = p->RightSnapInt;
            }
            if (secondaryBegin) {
                s->LeftOverstand = s->LeftSavedOverstand = 0;
                s->LeftBasePoint = s->LeftEndPoint = s->LeftSnapInt;
            }
            continue;
        }

        if (p->RightOverstand != 0) continue;
        if (primaryEnd) {
            int32_t marker = kOverstandAtMin;
            if (p->GetMinLength() > 0.0f && s->GetMinLength() > 0.0f) {
                // Alternate around the building so that neighbouring open
                // corners do not both reach out.
                marker = index % 2 == 1 ? kOverstandAtMin : kOverstandAtMax;
            }
            p->RightOverstand = p->RightSavedOverstand = marker;
        }

        // The secondary stripe's left end is part of the corner only when it
        // is the meeting end ('B'); an 'I' relation leaves it alone.
        if (p->RightOverstand == kOverstandAtMax) {
            p->RightBasePoint = p->RightEndPoint = p->RightSnapMax;
            if (secondaryBegin) {
                s->LeftOverstand = s->LeftSavedOverstand = kOverstandAtMin;
                s->LeftBasePoint = s->LeftEndPoint = s->LeftSnapMin;
            }
        } else if (p->RightOverstand == kOverstandAtMin) {
            p->RightBasePoint = p->RightEndPoint = p->RightSnapMin;
            if (secondaryBegin) {
                s->LeftOverstand = s->LeftSavedOverstand = kOverstandAtMax;
                s->LeftBasePoint = s->LeftEndPoint = s->LeftSnapMax;
            }
        }
    }
}

// ------------------------------------------------- edits of one stripe

void CVELMDoc::RemoveRelationsOf(TStripe* stripe) {
    std::deque<int> work;
    TStripe* current = stripe;
    while (current != nullptr) {
        const int number = current->Wall_No;
        for (int t = m_Stripes.GetSize() - 1; t >= 0; --t) {
            const TStripe* other = m_Stripes.GetAt(t);
            if (other == nullptr) continue;
            TRelation* rel = m_Relations.Lookup(other->Wall_No, number);
            if (rel == nullptr) continue;
            const int32_t result = rel->modify(number);
            if (result == 1) continue;
            if (result == 2) {
                work.push_back(other->Wall_No);
            } else if (rel->Rel_Kind != 'D') {
                m_Relations.Remove(number, other->Wall_No);
            }
        }
        // Each pull moves an end onto its minimum snap point, from where it
        // never overlaps again, so the list runs dry.
        if (work.empty()) break;
        current = GetStripe(work.front());
        work.pop_front();
    }
}

void CVELMDoc::UpdateRelationOffsets() {
    for (int i = 0; i < m_Relations.GetSize(); ++i) {
        const TRelation* rel = m_Relations.GetAt(i);
        if (rel == nullptr || rel->Rel_Kind != 'D') continue;
        TStripe* p = GetStripe(rel->Prim_Stripe_No);
        TStripe* s = GetStripe(rel->Sec_Stripe_No);
        if (p == nullptr || s == nullptr) continue;
        p->CalcEndOffset(StripeSide::Right);
        s->CalcEndOffset(StripeSide::Left);

        if (p->RightLocked) {
            if (p->RightOverstand == 0) {
                if (s->LeftOverstand > 0) {
                    p->SetEndPosition(StripeSide::Right, -10);
                } else if (s->LeftOverstand < 0) {
                    p->SetEndPosition(StripeSide::Right, 10);
                } else {
                    p->SetEndPosition(StripeSide::Right, 10);
                    s->SetEndPosition(StripeSide::Left, -10);
                }
            }
            if (s->LeftOverstand == 0) {
                if (p->RightOverstand > 0) {
                    s->SetEndPosition(StripeSide::Left, -10);
                } else if (p->RightOverstand < 0) {
                    s->SetEndPosition(StripeSide::Left, 10);
                }
            }
            continue;
        }
        if (p->RightEndPoint == p->RightSnapMax) {
            p->SetEndPosition(StripeSide::Right, kOverstandAtMax);
        } else if (p->RightEndPoint == p->RightSnapMin) {
            p->SetEndPosition(StripeSide::Right, kOverstandAtMin);
        }
        if (s->LeftEndPoint == s->LeftSnapMax) {
            s->SetEndPosition(StripeSide::Left, kOverstandAtMax);
        } else if (s->LeftEndPoint == s->LeftSnapMin) {
            s->SetEndPosition(StripeSide::Left, kOverstandAtMin);
        }
    }
}

void CVELMDoc::SetStripeHeight(int n, int32_t value) {
    TStripeSettings* settings = GetStripeSettings(n);
    TStripe* stripe = GetStripe(n);
    if (settings == nullptr || stripe == nullptr) return;
    // 64-bit sum, saturated: a wild drag cannot overflow the height.
    const int64_t top = int64_t{stripe->TopHeight} + settings->Eaves_Distance - value;
    stripe->TopHeight = static_cast<int32_t>(std::clamp<int64_t>(
        top, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    settings->Eaves_Distance = value;
}

// -------------------------------------------------------------- scaffold

bool CVELMDoc::DiscardScaffold() {
    if (m_bScaffoldKept) {
        if (!IsUndoBusy() &&
            !ConfirmBox(196, "This will delete manual changes in scaffold.\nContinue")) {
            return false;
        }
        m_bScaffoldKept = false;
        SetModifiedFlag(true);
    }
    DeleteScaffolds();
    m_bScaffoldExists = false;
    return true;
}

void CVELMDoc::DeleteScaffolds() {
    // The deleter finds a context for the lists itself.
    m_Stripes.DeleteScaffolds(g_DocumentServices.deleteDisplayList);
}

void CVELMDoc::RebuildScaffoldLists() {
    if (!m_bScaffoldExists) return;
    for (int i = 0; i < m_Erections.GetSize(); ++i) {
        if (TSection* s = m_Erections.GetAt(i)) s->Clear();
    }
    for (int i = 0; i < m_Dismantlements.GetSize(); ++i) {
        if (TSection* s = m_Dismantlements.GetAt(i)) s->Clear();
    }
    if (g_DocumentServices.buildScaffoldList) {
        for (int i = 0; i < m_Stripes.GetSize(); ++i) {
            if (GetStripe(i) != nullptr) g_DocumentServices.buildScaffoldList(*this, 'M', i);
        }
    }
    if (g_DocumentServices.loadArticles) g_DocumentServices.loadArticles(*this);
    m_bListsDirty = false;
}

bool CVELMDoc::CompileConstructionLists(int count) {
    const auto& compile = g_DocumentServices.compileConstructionList;
    if (!compile) return true;
    const int n = std::min(count, m_Constructions.GetSize());
    for (int i = 0; i < n; ++i) {
        TConstruction* construction = m_Constructions.GetAt(i);
        if (construction == nullptr || construction->DisplayList != 0) continue;
        if (construction->ArticlePosition.IsEmpty()) continue;
        construction->DisplayList = compile(*this, *construction);
    }
    return true;
}

void CVELMDoc::UpdateWallHeights() {
    m_nMeasurement = 1;
}

void CVELMDoc::LoadWallPhotos() {
    if (g_DocumentServices.loadWallPhotos) g_DocumentServices.loadWallPhotos(*this);
}

// ------------------------------------------------------- wall transfer

void CVELMDoc::SendWallRects(const c_Wall& wall) {
    if (!g_DocumentServices.putWallRect) return;
    for (const TWallRectRec& rect : wall.m_release.m_openings) {
        if (rect.Consider_for_Scaffold) g_DocumentServices.putWallRect(rect);
    }
}

int CVELMDoc::FindConnectedWall(const c_Wall& wall, int pointIndex, char kind) const {
    if (kind != 'B' && kind != 'E' && kind != 'I') return 0;
    const int number = wall.m_number;
    const bool pointValid = pointIndex >= 0 && uint32_t(pointIndex) < wall.m_worldPoints.Count();
    const double snap = SnapDistance();
    for (int i = 0; i < m_Relations.GetSize(); ++i) {
        const TRelation* rel = m_Relations.GetAt(i);
        if (rel == nullptr) continue;
        if (kind == 'B') {
            if (rel->Sec_Connect_Kind == 'B' && rel->Sec_Stripe_No == number) {
                if (rel->Prim_Stripe_No != 0) return rel->Prim_Stripe_No;
            }
            continue;
        }
        if (kind == 'E') {
            if (rel->Prim_Connect_Kind == 'E' && rel->Prim_Stripe_No == number) {
                if (rel->Sec_Stripe_No != 0) return rel->Sec_Stripe_No;
            }
            continue;
        }
        int partner = 0;
        char partnerKind = 0;
        if (rel->Prim_Connect_Kind == 'I' && rel->Prim_Stripe_No == number) {
            partner = rel->Sec_Stripe_No;
            partnerKind = rel->Sec_Connect_Kind;
        } else if (rel->Sec_Connect_Kind == 'I' && rel->Sec_Stripe_No == number) {
            partner = rel->Prim_Stripe_No;
            partnerKind = rel->Prim_Connect_Kind;
        } else {
            continue;
        }
        if (partnerKind == ' ') {
            if (partner != 0) return partner;
            continue;
        }
        // The partner's meeting end must lie at the given contour point; a
        // point index outside the wall matches nothing.
        const c_Wall* other = GetWall(partner);
        if (other == nullptr || !pointValid) continue;
        const t_Point& end = partnerKind == 'E' ? other->m_planEnd : other->m_planStart;
        if (NearInPlan(end, wall.m_worldPoints[uint32_t(pointIndex)], snap) && partner != 0) {
            return partner;
        }
    }
    return 0;
}
