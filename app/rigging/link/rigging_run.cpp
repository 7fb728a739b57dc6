// The document's side of a rigging run: the wall transfer in the kernel's
// integer records, the kernel runs (measuring pass, all stripes, one
// stripe) and the work on the stripes after the kernel returned.
//
// Model work never waits for a rendering context: only the display lists of
// the scaffolds need one and are left for later when none is current.
#include <cmath>
#include <limits>
#include <memory>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/model/circular_wall.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/rigging/link/rigging_link.h"

namespace {

constexpr int32_t kRunSnapToMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kRunSnapToMin = std::numeric_limits<int32_t>::min();

TRecPoint PlanMm(const t_Point& p) {
    return TRecPoint{MetresToMm(p.x), MetresToMm(p.y)};
}

TWallRec MakeWallRec(const c_Wall& wall) {
    TWallRec rec{};
    rec.Wall_No = wall.m_number;
    rec.Layer_No = wall.m_layer;
    rec.Wall_Begin = PlanMm(wall.m_planStart);
    rec.Wall_End = PlanMm(wall.m_planEnd);
    rec.Wall_Centre = rec.Wall_Begin;
    rec.Thickness = MetresToMm(wall.m_thickness);
    rec.Dormer_Offset = MetresToMm(wall.m_dormerOffset);
    rec.Surround_by_Scaff = wall.m_scaffold;
    if (wall.m_kind == c_Wall::kCircularKind) {
        const auto& circle = static_cast<const c_CircWall&>(wall);
        rec.Wall_Centre = TRecPoint{MetresToMm(circle.m_centreX), MetresToMm(circle.m_centreY)};
        rec.RightArc = circle.m_surfaceRadius < circle.m_radius ? 1 : 0;
        // A closed circle starts where it ends, to the millimetre.
        if (wall.IsFullCircle()) rec.Wall_Begin = rec.Wall_End;
    }
    return rec;
}

// Sets MeasuringPass for the life of the object, also when the kernel call
// is left early.
class MeasuringPassScope {
public:
    MeasuringPassScope() { MeasuringPass = true; }
    ~MeasuringPassScope() { MeasuringPass = false; }
    MeasuringPassScope(const MeasuringPassScope&) = delete;
    MeasuringPassScope& operator=(const MeasuringPassScope&) = delete;
};

// Marks the document as being rigged while the kernel runs.
class RigPassScope {
public:
    explicit RigPassScope(CVELMDoc& doc) : doc_(doc) { doc_.m_bRigPass = true; }
    ~RigPassScope() { doc_.m_bRigPass = false; }
    RigPassScope(const RigPassScope&) = delete;
    RigPassScope& operator=(const RigPassScope&) = delete;

private:
    CVELMDoc& doc_;
};

void CopyMeasurements(const TStripeMeasureRec& rec, TStripeSettings& settings) {
    settings.Main_Service_No = rec.Main_Service_No;
    settings.WandLaenge = rec.WandLaenge;
    settings.DurchWandHoehe = rec.DurchWandHoehe;
    settings.DurchWandNiveau = rec.DurchWandNiveau;
    settings.MaxWandDistanz = rec.MaxWandDistanz;
    settings.MaxWandHoehe = rec.MaxWandHoehe;
    settings.MinWandNiveau = rec.MinWandNiveau;
}

// The measurements of the stripe with these settings; Stripe_No comes back
// 0 when the kernel does not know the stripe.
TStripeMeasureRec Measure(const TStripeSettings& settings) {
    TStripeMeasureRec rec{};
    rec.Stripe_No = settings.Stripe_No;
    GetStripeWallMeasurements(&rec);
    return rec;
}

// A joined end without offset meets its neighbour: it is pulled to 10 mm
// off the intersection instead of snapping to the far point.
int32_t JoinedEnd(int32_t v, bool joined) {
    if (!joined) return v;
    if (v == kRunSnapToMax) return 10;
    if (v == kRunSnapToMin) return -10;
    return v;
}

void EmptyScaffoldOf(TStripe* stripe) {
    if (!stripe || !stripe->Scaffold) return;
    TScaffold& scaffold = *stripe->Scaffold;
    for (int d = scaffold.Depths.GetSize() - 1; d >= 0; --d) {
        TDepth* depth = scaffold.Depths.GetAt(d);
        if (!depth) continue;
        depth->Marker = kUndefinedDepthMarker;
        for (int c = depth->Columns.GetSize() - 1; c >= 0; --c) {
            TColumn* column = depth->Columns.GetAt(c);
            if (!column) continue;
            for (int l = column->Levels.GetSize() - 1; l >= 0; --l) {
                if (TLevel* level = column->Levels.GetAt(l)) level->Components.Clear();
            }
        }
    }
}

void FinishStripe(CVELMDoc& doc, int i, int32_t selection, bool contextCurrent) {
    TStripe* stripe = doc.GetStripe(i);
    if (!stripe) return;
    TStripeSettings* settings = doc.GetStripeSettings(stripe->Wall_No);
    const TLF_Kind* special = settings ? settings->FindLFKind('G', 'H') : nullptr;
    // A stripe without settings or without its special level kind cannot be
    // finished; it is skipped.
    if (!settings || !special) return;
    if (stripe->Scaffold) stripe->Scaffold->UpdateLevelKinds(special->Height);
    const DocumentServices& services = g_DocumentServices;
    if (services.optimiseModularPosts) services.optimiseModularPosts(doc, i);
    if (contextCurrent && services.buildScaffoldList) services.buildScaffoldList(doc, 'D', i);

    const TStripeMeasureRec rec = Measure(*settings);
    if (rec.Stripe_No <= 0) {
        settings->WandLaenge = 0;
        return;
    }
    CopyMeasurements(rec, *settings);
    if (selection != 0) return;
    if (!stripe->LeftLocked) {
        stripe->SetEndPosition(1, JoinedEnd(rec.Left_Offset, stripe->LeftJoined));
    }
    if (!stripe->RightLocked) {
        stripe->SetEndPosition(0, JoinedEnd(rec.Right_Offset, stripe->RightJoined));
    }
}

}  // namespace

int32_t MetresToMm(double metres) {
    const double mm = metres * 1000.0;
    if (std::isnan(mm)) return 0;
    if (mm >= 2147483647.0) return kRunSnapToMax;
    if (mm <= -2147483648.0) return kRunSnapToMin;
    return static_cast<int32_t>(mm);
}

void SendWallPoints(CVELMDoc& doc, const c_Wall& wall) {
    const auto& top = wall.m_release.m_topChain;
    const auto& base = wall.m_release.m_baseChain;
    const auto send = [&](int poly, size_t i, const t_WallPoint& p) {
        TWallPointRec rec{};
        rec.Poly = poly;
        rec.X = p.x;
        rec.Y = p.y;
        rec.Angle = p.angle;
        const c_Wall* neighbour = poly == 1 ? wall.m_prevWall : wall.m_nextWall;
        rec.Connect_to_Wall_No = i == 0 && neighbour ? neighbour->m_number : 0;
        if (rec.Connect_to_Wall_No == 0 && (p.angle == 9000 || p.angle == 27000)) {
            const char kind = i == 0 ? (poly == 1 ? 'B' : 'E') : 'I';
            const size_t index = poly == 1 ? i : top.size() + i;
            rec.Connect_to_Wall_No = doc.FindConnectedWall(wall, static_cast<int>(index), kind);
        }
        // The roof overstands belong to the top edges between the two upper
        // corners; an edge without its entry carries none.
        if (poly == 1 && i > 0 && i < wall.m_bottomRightIndex &&
            i - 1 < wall.m_roofOutstanding.Count()) {
            const RoofOutstanding& o = wall.m_roofOutstanding[static_cast<uint32_t>(i - 1)];
            rec.Outstand = MetresToMm(o.db);
            rec.Gradient = MetresToMm(o.dh);
            rec.Left_Outstand = MetresToMm(o.l);
            rec.Right_Outstand = MetresToMm(o.r);
        }
        putWallPoint(&rec);
    };
    for (size_t i = 0; i < top.size(); ++i) send(1, i, top[i]);
    for (size_t i = 0; i < base.size(); ++i) send(2, i, base[i]);
}

bool SendWallsToKernel(CVELMDoc& doc) {
    g_CurrentDoc = &doc;
    TWallRec reset{};
    reset.Wall_No = -1;
    putWall(&reset);
    for (int n = 0; n < doc.m_Walls.GetSize(); ++n) {
        const c_Wall* wall = doc.m_Walls.GetAt(n);
        if (!wall) continue;
        const TWallRec rec = MakeWallRec(*wall);
        putWall(&rec);
        SendWallPoints(doc, *wall);
        doc.SendWallRects(*wall);
    }
    return true;
}

void RigAllStripes(CVELMDoc& doc) {
    if (!doc.m_bScaffoldKept || doc.m_bRigPass) return;
    SendWallsToKernel(doc);
    {
        const MeasuringPassScope measuring;
        const RigPassScope rigging(doc);
        doc.m_nRigSelection = -1;
        Ruesten(-1);
    }
    for (const TStripe* stripe : doc.m_Stripes.Elements()) {
        TStripeSettings* settings = doc.GetStripeSettings(stripe->Wall_No);
        if (!settings) continue;
        const TStripeMeasureRec rec = Measure(*settings);
        if (rec.Stripe_No > 0) CopyMeasurements(rec, *settings);
    }
}

bool RunRigging(CVELMDoc& doc, int32_t selection) {
    // A negative selection would start the measuring pass without its flag,
    // and a run from inside a run would free what the kernel is using.
    if (selection < 0 || doc.m_bRigPass) return false;
    g_CurrentDoc = &doc;
    const int constructionsBefore = doc.m_Constructions.GetSize();
    doc.m_nRigSelection = selection;
    const DocumentServices& services = g_DocumentServices;
    if (services.waitCursor) services.waitCursor(true);

    bool rig = true;
    if (doc.m_bScaffoldExists && selection == 0) {
        // The command's second press removes the scaffold instead.
        if (!doc.DiscardScaffold()) return false;
        rig = false;
    } else if (selection == 0) {
        doc.DeleteScaffolds();
        doc.m_Stripes.CreateScaffolds();
    } else {
        EmptyScaffoldOf(doc.GetStripe(selection));
    }

    if (rig) {
        doc.m_bListsDirty = true;
        SendWallsToKernel(doc);
        {
            const RigPassScope rigging(doc);
            Ruesten(selection);
        }
        doc.m_bScaffoldExists = true;
        if (selection == 0) doc.m_bScaffoldKept = false;
        // The facade editors show their own wall with its scaffold, and
        // the stripe bands give way to the scaffold, in every view at once
        // (whichever window was active when the run started).
        doc.m_bShowFacadeWalls = true;
        doc.m_bShowStripes = false;
        doc.PushSwitchesToViews();
    }

    const bool contextCurrent = services.makeContextCurrent && services.makeContextCurrent(doc);
    const auto release = [&] {
        if (contextCurrent && services.releaseContext) services.releaseContext(doc);
    };
    if (doc.m_Constructions.GetSize() > constructionsBefore && services.loadConstructions) {
        if (services.waitCursor) services.waitCursor(true);
        if (!services.loadConstructions(doc)) {
            release();
            return false;
        }
    }
    if (doc.m_bScaffoldExists) {
        if (selection == 0) {
            for (int i = 0; i < doc.m_Stripes.GetSize(); ++i)
                FinishStripe(doc, i, selection, contextCurrent);
        } else {
            FinishStripe(doc, selection, selection, contextCurrent);
        }
    }
    release();
    return true;
}

void RegisterRiggingCallbacks() {
    setRuestungCallback(BRAVIK_CALLBACK_PUT_FIELD, reinterpret_cast<void*>(&PutField));
    setRuestungCallback(BRAVIK_CALLBACK_PUT_COMP, reinterpret_cast<void*>(&PutComp));
    setRuestungCallback(BRAVIK_CALLBACK_GET_STRIPE, reinterpret_cast<void*>(&GetStripe));
    setRuestungCallback(BRAVIK_CALLBACK_ASK_FOR_DATA, reinterpret_cast<void*>(&AskForData));
    setRuestungCallback(BRAVIK_CALLBACK_MESSAGE, reinterpret_cast<void*>(&KernelMessage));
    setRuestungCallback(BRAVIK_CALLBACK_PROJECT_NAME, reinterpret_cast<void*>(&ServedProjectName));
}

void InstallRiggingLink() {
    g_DocumentServices.putWallRect = [](const TWallRectRec& rect) { putWallRect(&rect); };
    g_DocumentServices.rigAllStripes = [](CVELMDoc& doc) { RigAllStripes(doc); };
}
