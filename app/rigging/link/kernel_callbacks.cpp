// The kernel's stripe supply and result storage callbacks.  The records the
// kernel hands over live only during the call: everything kept is copied into
// the document's own objects.  Indices in the records are checked against
// the grid before anything is touched.
#include <cmath>
#include <memory>

#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/model/scaffold/construction.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/rigging/link/rigging_link.h"

bool MeasuringPass = false;
bool g_NewFieldDivision = false;

namespace {

TRecPoint ToRec(const t_IntPoint& p) {
    return TRecPoint{p.x, p.y};
}

// Console widths arrive in millimetres; the grid keeps metres.
float WidthFromMm(int32_t mm) {
    return static_cast<float>(mm / 1000.0);
}

// The record is packed: its fields are written by name, never through an
// int32_t pointer (which may be misaligned).
void FillLevelFieldSlots(const TStripeSettings& settings, TStripeRec& rec) {
    // A missing main-field kind leaves the kernel's values in place; the
    // console widths are 0 when their kind is missing.
    const auto width = [&](char level, char field) {
        const TLF_Kind* kind = settings.FindLFKind(level, field);
        return kind ? kind->Width : 0;
    };
    if (const TLF_Kind* main = settings.FindLFKind('A', 'H')) {
        rec.Height_AH = main->Height;
        rec.Width_AH = main->Width;
    }
    rec.Width_AA = width('A', 'A');
    rec.Width_AI = width('A', 'I');
    if (const TLF_Kind* main = settings.FindLFKind('Z', 'H')) {
        rec.Height_ZH = main->Height;
        rec.Width_ZH = main->Width;
    }
    rec.Width_ZA = width('Z', 'A');
    rec.Width_ZI = width('Z', 'I');
    if (const TLF_Kind* main = settings.FindLFKind('G', 'H')) {
        rec.Height_GH = main->Height;
        rec.Width_GH = main->Width;
        rec.W_Kind_GH = main->W_Kind;
    }
    rec.Width_GA = width('G', 'A');
    rec.Width_GI = width('G', 'I');
}

// The level at the record's indices, or null when any index lies outside the
// grid (a negative column or level included).
TLevel* LevelAt(TScaffold& scaffold, int32_t depthNo, int32_t columnNo, int32_t levelNo,
                TColumn** column) {
    TDepth* depth = scaffold.Depths.GetAt(depthNo);
    if (!depth) return nullptr;
    *column = depth->Columns.GetAt(columnNo);
    if (!*column) return nullptr;
    return (*column)->Levels.GetAt(levelNo);
}

bool StoreStripeRecord(const TFieldRec& rec, const TStripeSettings& settings, TScaffold& scaffold) {
    // A negative count is never sent; it must not be read as "keep all".
    if (rec.DepthNo < 0 || rec.ColumnNo < 0 || rec.LevelNo < 0) return false;
    scaffold.Resize(rec.DepthNo, rec.ColumnNo, rec.LevelNo);
    scaffold.SetLevelSystems(settings.Manufact_No, settings.System_No);
    scaffold.X_Abs = rec.X_Pos;
    scaffold.Y_Abs = rec.Y_Pos;
    scaffold.Z_Abs = rec.Z_Pos;
    scaffold.Y_Turn_Abs = rec.Y_Turn;
    return true;
}

bool StoreElementRecord(const TFieldRec& rec, TScaffold& scaffold) {
    TDepth* depth = scaffold.Depths.GetAt(rec.DepthNo);
    if (!depth) return false;
    if (rec.ColumnNo < 0) {
        depth->X_Rel = rec.X_Pos;
        depth->Z_Rel = rec.Z_Pos;
        depth->Y_Turn_Rel = rec.Y_Turn;
        depth->Width = rec.Width;
        depth->W_Kind = rec.W_Kind;
        return true;
    }
    TColumn* column = depth->Columns.GetAt(rec.ColumnNo);
    if (!column) return false;
    if (rec.LevelNo < 0) {
        column->X_Rel = rec.X_Pos;
        column->Z_Rel = rec.Z_Pos;
        column->Y_Turn_Rel = rec.Y_Turn;
        column->Length = rec.Length;
        column->L_Kind = rec.L_Kind;
        return true;
    }
    TLevel* level = column->Levels.GetAt(rec.LevelNo);
    if (!level) return false;
    level->Y_Rel = rec.Y_Pos;
    level->Height = rec.Height;
    level->Width = rec.Width;
    level->H_Kind = rec.H_Kind;
    level->W_Kind = rec.W_Kind;
    level->Level_Kind = rec.Level_Kind;
    return true;
}

// Message 212 when the column does not exist (a missing depth has no
// columns), else 211 for the level.
void ReportOutOfGrid(int32_t stripeNo, int32_t depthNo, int32_t columnNo, int32_t levelNo,
                     const TScaffold* scaffold) {
    const TDepth* depth = scaffold ? scaffold->Depths.GetAt(depthNo) : nullptr;
    const TColumn* column = depth ? depth->Columns.GetAt(columnNo) : nullptr;
    if (!column) {
        const int count = depth ? depth->Columns.GetSize() : 0;
        TranslatedMessageBox(212, "Out of field-grid! StripeNo: %d, ColumnNo: %d >= FieldCount: %d",
                             stripeNo, columnNo, count);
        return;
    }
    TranslatedMessageBox(
        211, "Out of layer-grid! StripeNo: %d, ColumnNo: %d, LevelNo: %d >= LevelCount: %d",
        stripeNo, columnNo, levelNo, column->Levels.GetSize());
}

}  // namespace

uint8_t GetStripe(int32_t no, TStripeRec* rec) {
    CVELMDoc* doc = g_CurrentDoc;
    const TStripeSettings* settings = doc ? doc->GetStripeSettings(no) : nullptr;
    if (!settings || !rec) {
        TranslatedMessageBox(213, "GetStripe: can't find stripeNo %d", no);
        return 0;
    }
    rec->Stripe_No = settings->Stripe_No;
    rec->Wall_No = settings->Stripe_No;
    rec->Layer_No = settings->Layer_No;
    rec->Manufact_No = settings->Manufact_No;
    rec->System_No = settings->System_No;
    rec->Wrench_Size = settings->Wrench_Size;
    // The stripe keeps (left, right) pairs; the record lists the right end
    // first.  The cut points are the base point (what the end's overstand is
    // measured from) and the end point of each end.
    if (const TStripe* stripe = doc->GetStripe(no)) {
        rec->RightSnapMax = ToRec(stripe->RightSnapMax);
        rec->LeftSnapMax = ToRec(stripe->LeftSnapMax);
        rec->RightSnapInt = ToRec(stripe->RightSnapInt);
        rec->LeftSnapInt = ToRec(stripe->LeftSnapInt);
        rec->RightSnapMin = ToRec(stripe->RightSnapMin);
        rec->LeftSnapMin = ToRec(stripe->LeftSnapMin);
        rec->RightCut1 = ToRec(stripe->RightBasePoint);
        rec->LeftCut1 = ToRec(stripe->LeftBasePoint);
        rec->RightCut2 = ToRec(stripe->RightEndPoint);
        rec->LeftCut2 = ToRec(stripe->LeftEndPoint);
        rec->RightOverstand = stripe->RightOverstand;
        rec->LeftOverstand = stripe->LeftOverstand;
    }
    rec->Y_Abs = settings->Y_Abs;
    rec->Wall_Distance = settings->Wall_Distance;
    rec->Circle_Distance = settings->Circle_Distance;
    rec->Eaves_Distance = settings->Eaves_Distance;
    rec->Roof_Distance = settings->Roof_Distance;
    rec->Ladder_Access_Distance = settings->Ladder_Access_Distance;
    rec->Ladder_Access_Offset = settings->Ladder_Access_Offset;
    rec->Angle_Mode = settings->Angle_Mode;
    rec->Circle_Mode = settings->Circle_Mode;
    FillLevelFieldSlots(*settings, *rec);
    return 1;
}

uint8_t PutField(const TFieldRec* rec) {
    if (MeasuringPass) return 1;
    CVELMDoc* doc = g_CurrentDoc;
    TStripe* stripe = doc && rec ? doc->GetStripe(rec->StripeNo) : nullptr;
    const TStripeSettings* settings = doc && rec ? doc->GetStripeSettings(rec->StripeNo) : nullptr;
    if (!stripe || !settings) {
        TranslatedMessageBox(209, "PutField() ask for stripe %d. not found",
                             rec ? rec->StripeNo : 0);
        return 0;
    }
    // Every stripe has a scaffold during a run; one made here keeps a record
    // sent outside a run from being lost.
    if (!stripe->Scaffold) stripe->Scaffold = std::make_unique<TScaffold>();
    TScaffold& scaffold = *stripe->Scaffold;
    const bool stored = rec->W_Kind == 'X' ? StoreStripeRecord(*rec, *settings, scaffold)
                                           : StoreElementRecord(*rec, scaffold);
    if (!stored)
        ReportOutOfGrid(rec->StripeNo, rec->DepthNo, rec->ColumnNo, rec->LevelNo, &scaffold);
    return stored ? 1 : 0;
}

uint8_t PutComp(const TCompRec* rec) {
    if (MeasuringPass) return 1;
    CVELMDoc* doc = g_CurrentDoc;
    TStripe* stripe = doc && rec ? doc->GetStripe(rec->StripeNo) : nullptr;
    const TStripeSettings* settings = doc && rec ? doc->GetStripeSettings(rec->StripeNo) : nullptr;
    if (!stripe || !settings) {
        TranslatedMessageBox(210, "PutComp() ask for stripe %d. not found",
                             rec ? rec->StripeNo : 0);
        return 0;
    }
    TColumn* column = nullptr;
    TLevel* level = stripe->Scaffold ? LevelAt(*stripe->Scaffold, rec->DepthNo, rec->ColumnNo,
                                               rec->LevelNo, &column)
                                     : nullptr;
    if (!level) {
        ReportOutOfGrid(rec->StripeNo, rec->DepthNo, rec->ColumnNo, rec->LevelNo,
                        stripe->Scaffold.get());
        return 0;
    }
    TComponent* component = level->Components.Add(
        std::make_unique<TComponent>(rec->FieldKind, rec->W_Kind, rec->ExtKind, rec->Neighbour_Kind,
                                     rec->FExtTyp, rec->ExtNo, rec->ServiceNo, rec->LRMirror != 0));
    if (rec->ExtKind == 'U' || rec->ExtKind == 'u') component->Special_Measure = rec->AI_Width;
    if (rec->FieldKind != 'H') {
        const float w = WidthFromMm(rec->AI_Width);
        if (rec->FieldKind == 'A') {
            level->Width_A = w;
        } else {
            level->Width_I = w;
        }
    }
    // The same key the drawing and the export look the component up by, now
    // that the level carries the console width.
    doc->m_Constructions.FindOrInsert(MakeConstructionKey(*column, *level, *component));
    return 1;
}
