// Answers to the kernel's questions.  The kernel asks for one list at a
// time and the answer is given by calling its put exports from inside the
// callback, once per entry, in the order the document keeps them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/rigging/link/rigging_link.h"
#include "platform/catalogue/catalogue.h"

namespace {

// In the overstand fields the two extreme values are markers, not distances: the end is then given
// by snap points. RightEnd and LeftEnd turn them into a positive or a negative distance.
constexpr int32_t kSnapToMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kSnapToMin = std::numeric_limits<int32_t>::min();

std::filesystem::path& CatalogueFolderSetting() {
    // A function-local static is built on first use, so the folder can be set whatever the order
    // of static initialisation.
    static std::filesystem::path folder;
    return folder;
}

// One stripe re-rigged on its existing bays: end markers become distances,
// lengths come from the catalogue, and the existing bays are prescribed.
bool SingleStripeMode(const CVELMDoc& doc) {
    return doc.m_nRigSelection > 0 && !g_NewFieldDivision;
}

int32_t TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return kSnapToMax;
    if (v <= -2147483648.0) return kSnapToMin;
    return static_cast<int32_t>(v);
}

// Plane distance of two millimetre points, at least 10 mm (coinciding points
// count as 10).
int32_t EndDistance(const t_IntPoint& a, const t_IntPoint& b) {
    // Converting before subtracting avoids integer overflow. (0, 0) and (3000, 4000) give 5000;
    // points 3 mm apart give 10.
    const float dx = static_cast<float>(a.x) - static_cast<float>(b.x);
    const float dy = static_cast<float>(a.y) - static_cast<float>(b.y);
    const float d = std::sqrt(dx * dx + dy * dy);
    return TruncToInt(std::max(d, 10.0f));
}

int32_t RightEnd(const TStripe& stripe) {
    const int32_t right = stripe.RightOverstand;
    if (right == kSnapToMax) return EndDistance(stripe.RightSnapMax, stripe.RightSnapInt);
    if (right == kSnapToMin) return -EndDistance(stripe.RightSnapMin, stripe.RightSnapInt);
    return right;
}

// The left end is measured from where the scaffold starts now.
int32_t LeftEnd(const TStripe& stripe) {
    const int32_t left = stripe.LeftOverstand;
    // An ordinary overstand passes unchanged, and so does a marker when there is no scaffold to
    // measure from.
    if ((left != kSnapToMax && left != kSnapToMin) || !stripe.Scaffold) return left;
    const t_IntPoint start{MetresToMm(stripe.Scaffold->X_Abs), MetresToMm(stripe.Scaffold->Z_Abs)};
    const int32_t d = EndDistance(start, stripe.LeftSnapInt);
    return left == kSnapToMin ? -d : d;
}

void AnswerScaffolds(const CVELMDoc& doc) {
    // This test is wider than SingleStripeMode: end markers are resolved for a rig selection even
    // with a new field division.
    const bool single = doc.m_nRigSelection > 0;
    for (int i = 0; i < doc.m_StripeSettings.GetSize(); ++i) {
        const TStripeSettings* settings = doc.m_StripeSettings.GetAt(i);
        if (!settings) continue;
        // The first entry is sent with zero ends and without looking up its stripe; later entries
        // are left out if the stripe is not found.
        if (i == 0) {
            putScaffolds(settings->Stripe_No, settings->Layer_No, 0, 0);
            continue;
        }
        const TStripe* stripe = doc.GetStripe(settings->Stripe_No);
        if (!stripe) continue;
        const int32_t right = single ? RightEnd(*stripe) : stripe->RightOverstand;
        const int32_t left = single ? LeftEnd(*stripe) : stripe->LeftOverstand;
        putScaffolds(settings->Stripe_No, settings->Layer_No, right, left);
    }
}

void AnswerRelations(const CVELMDoc& doc) {
    for (int i = 0; i < doc.GetRelationCount(); ++i) {
        const TRelation* relation = doc.GetRelationAt(i);
        if (!relation) continue;
        TRelationRec rec{};
        rec.Prim_Stripe_No = relation->Prim_Stripe_No;
        rec.Sec_Stripe_No = relation->Sec_Stripe_No;
        rec.Prim_Connect_Kind = relation->Prim_Connect_Kind;
        rec.Sec_Connect_Kind = relation->Sec_Connect_Kind;
        rec.Rel_Kind = relation->Rel_Kind;
        rec.Inner_Int = TRecPoint{relation->Inner_Int.x, relation->Inner_Int.y};
        rec.Outer_Int = TRecPoint{relation->Outer_Int.x, relation->Outer_Int.y};
        // Whole degrees in hundredths; an angle that is no number is sent as
        // "not given" so that the kernel computes it.
        const int32_t degrees = TruncToInt(std::trunc(relation->CornerAngle));
        // The bound keeps the product inside 32 bits: 3600000 * 100 is 360000000. An angle of 89.9
        // is cut to 89 and sent as 8900.
        rec.CornerAngle = std::isfinite(relation->CornerAngle) && std::abs(degrees) <= 3600000
                              ? degrees * 100
                              : 0;
        const TStripeSettings* prim = doc.GetStripeSettings(relation->Prim_Stripe_No);
        rec.Angle_Mode = prim ? prim->Angle_Mode : 0;
        putRelations(&rec);
    }
}

void AnswerStaircases(const TStripeSettings& settings) {
    for (int i = 0; i < settings.Staircases.GetSize(); ++i) {
        if (const TStaircase* s = settings.Staircases.GetAt(i)) putStaircases(s->Wall_Offset);
    }
}

// The allowed lengths of a kind from the catalogue's measure table.
void AnswerCatalogueLengths(const TStripeSettings& settings, char lengthKind) {
    const std::string folder = RiggingCatalogueFolder().string();
    const int32_t opened = DBMeasur_Init(folder.c_str(), "Measur");
    // A table that was already open is used but left open; only CAT_OK from DBMeasur_Init leads to
    // DBMeasur_Done at the end. Any other result gives no lengths.
    if (opened != CAT_OK && opened != CAT_ALREADY_OPEN) return;
    int32_t manufact = settings.Manufact_No;
    int32_t system = settings.System_No;
    char kind = 'L';
    char letter = lengthKind;
    int32_t measurement = 0;
    int32_t anchorGrid = 0;
    int32_t priority = 0;
    int32_t serviceNo = 0;
    // The first read passes 4; the later ones, each after a successful DBMeasur_FindNext, pass 0.
    // Any result other than CAT_OK ends the loop, so a failed first read puts nothing.
    int32_t result = DBMeasur_GetRec(4, &manufact, &system, &kind, &letter, &measurement,
                                     &anchorGrid, &priority, &serviceNo);
    while (result == CAT_OK) {
        putLengths(measurement, anchorGrid);
        if (DBMeasur_FindNext() != CAT_OK) break;
        result = DBMeasur_GetRec(0, &manufact, &system, &kind, &letter, &measurement, &anchorGrid,
                                 &priority, &serviceNo);
    }
    if (opened == CAT_OK) DBMeasur_Done();
}

void AnswerLengths(const CVELMDoc& doc, const TStripeSettings& settings, char lengthKind) {
    // When existing bays are kept, the catalogue supplies the lengths; otherwise the stripe's own
    // list for this kind does.
    if (SingleStripeMode(doc)) {
        AnswerCatalogueLengths(settings, lengthKind);
        return;
    }
    const TLengthKind* kind = settings.FindLengthKind(lengthKind);
    if (!kind) return;
    for (int i = 0; i < kind->Lengths.GetSize(); ++i) {
        if (const TMeasurement* m = kind->Lengths.GetAt(i))
            putLengths(m->Measurement, m->Anchor_Grid);
    }
}

void AnswerExtensions(const TStripeSettings& settings, char levelKind, char fieldKind) {
    const TLF_Kind* lf = settings.FindLFKind(levelKind, fieldKind);
    if (!lf) return;
    for (int i = 0; i < lf->Extensions.GetSize(); ++i) {
        if (const TExtension* e = lf->Extensions.GetAt(i)) {
            putExtensions(e->Ext_Kind, e->Ext_Typ, e->Ext_No, e->Service_No);
        }
    }
}

// Where the bays of a depth are measured from, in metres along the wall.
double BayBase(const CVELMDoc& doc, const TStripeSettings& settings, const TStripe& stripe,
               const TScaffold& scaffold) {
    const double ox = scaffold.X_Abs;
    const double oy = scaffold.Z_Abs;
    // Points are in millimetres and the scaffold origin in metres, hence the division. With a wall
    // 10 m long and the right end point 8 m from the origin the base is 2; without a wall, a left
    // end point 0.5 m away gives -0.5.
    const auto planDistance = [&](const t_IntPoint& p) {
        return std::hypot(p.x / 1000.0 - ox, p.y / 1000.0 - oy);
    };
    if (const c_Wall* wall = doc.GetWall(settings.Wall_No)) {
        return wall->GetLength() - planDistance(stripe.RightEndPoint);
    }
    return -planDistance(stripe.LeftEndPoint);
}

void AnswerFields(const CVELMDoc& doc, const TStripeSettings& settings) {
    if (!SingleStripeMode(doc)) return;
    for (const PrescribedBay& bay : PrescribedBays(doc, settings))
        putFields(bay.art, bay.length, bay.end);
}

}  // namespace

std::vector<PrescribedBay> PrescribedBays(const CVELMDoc& doc, const TStripeSettings& settings) {
    // Depths are walked from last to first. Each opens with an entry of art ' ' and length 0 that
    // gives its start, then its bays follow with their running end p in millimetres. Without a
    // stripe or scaffold the list is empty.
    std::vector<PrescribedBay> bays;
    const TStripe* stripe = doc.GetStripe(settings.Stripe_No);
    if (!stripe || !stripe->Scaffold) return bays;
    const TScaffold& scaffold = *stripe->Scaffold;
    const TStaircase* first = settings.Staircases.GetAt(0);
    const TStaircase* second = settings.Staircases.GetAt(1);
    const int32_t s1 = first ? first->Wall_Offset : 0;
    // The distance between the first two staircases serves as the spacing of later ones. Zero in
    // next means that no staircase is awaited, so a first offset of 0 counts as none.
    const int32_t step = first && second ? second->Wall_Offset - first->Wall_Offset : 0;
    int32_t next = s1;
    const double base = BayBase(doc, settings, *stripe, scaffold);
    for (int d = scaffold.Depths.GetSize() - 1; d >= 0; --d) {
        const TDepth* depth = scaffold.Depths.GetAt(d);
        if (!depth) continue;
        int32_t p = MetresToMm(static_cast<double>(depth->X_Rel) + base);
        bays.push_back({' ', 0, p});
        for (int c = 0; c < depth->Columns.GetSize(); ++c) {
            const TColumn* column = depth->Columns.GetAt(c);
            // An 'X' column neither yields an entry nor moves p on.
            if (!column || column->L_Kind == 'X') continue;
            int32_t len = MetresToMm(column->Length);
            // The 10 mm come off before p advances, so they shorten the end position as well as
            // the length.
            if (column->L_Kind == 'A') len -= 10;
            p += len;
            char art = column->L_Kind;
            // A standard bay running past the next staircase becomes the
            // staircase bay.
            if (next != 0 && column->L_Kind == 'S' && p > next) {
                art = 'E';
                next = step != 0 ? next + step : 0;
            }
            bays.push_back({art, len, p});
        }
    }
    return bays;
}

void SetRiggingCatalogueFolder(const std::filesystem::path& folder) {
    CatalogueFolderSetting() = folder;
}

const std::filesystem::path& RiggingCatalogueFolder() {
    return CatalogueFolderSetting();
}

// The return value is 1 in every case; the data travels through the put calls made before
// returning. subKind is the length kind for 'L' and the level kind for 'E', where flag carries the
// field kind as a character.
uint8_t AskForData(int32_t stripe, char kind, char subKind, uint8_t flag) {
    const CVELMDoc* doc = g_CurrentDoc;
    if (!doc) return 1;
    const TStripeSettings* settings = doc->GetStripeSettings(stripe);
    // The message appears whatever the kind, but 'S' and 'R' cover the whole document and are
    // still answered; the other kinds need the settings and put nothing.
    if (!settings) TranslatedMessageBox(214, "AskForData: can't find stripeNo %d", stripe);
    switch (kind) {
        case 'S':
            AnswerScaffolds(*doc);
            break;
        case 'R':
            AnswerRelations(*doc);
            break;
        case 'A':
            if (settings) AnswerStaircases(*settings);
            break;
        case 'L':
            if (settings) AnswerLengths(*doc, *settings, subKind);
            break;
        case 'E':
            if (settings) AnswerExtensions(*settings, subKind, static_cast<char>(flag));
            break;
        case 'F':
            if (settings) AnswerFields(*doc, *settings);
            break;
        default:
            break;
    }
    return 1;
}
