/*
 * Turns one placement request, given as level kind, part kind, level, column and variant, into
 * component records and hands them to the PutComp callback. PutComponent builds a short-lived
 * Emitter that runs the steps of level kind 'Z', 'G' or 'A'. In a typical step Start and Lookup
 * fill the record, rules adjust its type, Emit reports it and companion parts follow. There is one
 * shared record, s.Comp, and a field keeps its value until something overwrites it, so the order
 * of steps and rules matters. PutExtensionV is a separate path for kind 'V'.
 */
#include "rigging/placement/component_emitter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "common/debug_output.h"
#include "rigging/model/catalogue_access.h"

namespace bravik {
namespace {

// Tells parts that stand on a post line from parts that fill a bay; ComponentColumnNo and GA
// depend on the answer. The test for 0 is needed because strchr finds the terminating zero of the
// string and would report a match.
bool IsPostKind(char kind) {
    return kind != 0 && std::strchr("RMNSVIJTQF", kind) != nullptr;
}

bool OneOf(int32_t v, std::initializer_list<int32_t> values) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

// As in IsPostKind, 0 is excluded because strchr would match it with the end of the string.
bool OneOfC(char v, const char* letters) {
    return v != 0 && std::strchr(letters, v) != nullptr;
}

const TExtension* First(const ExtensionList& list, char kind) {
    return InputModel::FindExtension(list, kind);
}

// The second letter is the field that Info writes to FieldKind: 'H', 'A' or 'I'. The first is
// normally the level kind that runs the step, though RunZ also uses AA for node parts.
enum class Step { ZH, GH, AH, ZA, AA, GA, ZI, GI, AI };

bool IsHStep(Step st) {
    return st == Step::ZH || st == Step::GH || st == Step::AH;
}

// One PutComponent call.
class Emitter {
public:
    // Keeps a reference to s, so the state must outlive the object. One object serves one request,
    // since the flags set here depend on the kind and variant.
    Emitter(PlacementState& s, bool mirror, char levelKind, char kind, int32_t level,
            int32_t column, char variant)
        : s_(s),
          levelKind_(levelKind),
          kind_(kind),
          level_(level),
          column_(column),
          variant_(variant) {
        const TStripeRec& st = s.Stripe;
        manufact_ = st.Manufact_No;
        system_ = st.System_No;
        oddSystem_ = (system_ % 2) != 0;
        access_ = std::toupper(static_cast<unsigned char>(variant)) == 'E';
        // Prefill reads manufact_ and oddSystem_, so it has to come after the assignments above.
        Prefill(mirror);
    }

    void Run() {
        switch (levelKind_) {
            case 'Z':
                RunZ();
                break;
            case 'G':
                RunG();
                break;
            case 'A':
                RunA();
                break;
            default:
                break;
        }
    }

private:
    PlacementState& s_;
    TCompRec& rec() { return s_.Comp; }
    const TCompRec& rec() const { return s_.Comp; }
    char levelKind_, kind_;
    int32_t level_, column_;
    char variant_;
    int32_t manufact_ = 0, system_ = 0;
    bool oddSystem_ = false, access_ = false;
    // At most one of the mirror flags is set per request. Each says that mirroring is expressed
    // through another article type instead of LRMirror, and the rules of the steps apply it later.
    bool mirrorNode_ = false, mirrorRail_ = false, mirrorDiag_ = false, mirrorLadder_ = false,
         mirrorDeckK_ = false, bumpS_ = false;
    // What is left of the mirror request after Prefill; Start copies it to LRMirror.
    bool origMirror_ = false;
    // Set when Lookup replaced the article through AdaptType. ZH, GH and AH then skip their access
    // overrides, which would undo the adaptation.
    bool adapted_ = false;
    const TStripeRec& st() const { return s_.Stripe; }
    bool Is52() const { return manufact_ == 5 && system_ == 2; }

    void Prefill(bool mirror) {
        TCompRec& r = rec();
        r.StripeNo = st().Stripe_No;
        r.DepthNo = 0;
        r.LevelNo = level_;
        r.Neighbour_Kind = s_.StripeNbKind;
        // Taken before the branch below clears mirror for kind 'S'. Read afterwards, a mirrored
        // 'S' would look unmirrored and be raised as well.
        bumpS_ = kind_ == 'S' && !mirror;
        if (mirror) {
            if (OneOfC(kind_, "RNSF")) {
                mirrorNode_ = true;
                mirror = false;
            } else if (kind_ == 'g' || kind_ == 'G') {
                // A mirrored 'G' is reported with LRMirror 0 and, in the steps that apply the rail
                // rule, with its type raised by 50.
                mirrorRail_ = true;
                mirror = false;
            } else if (kind_ == 'd' || kind_ == 'D') {
                // Outside these combinations a diagonal keeps its mirror request and is reported
                // with LRMirror 1.
                if ((oddSystem_ && (manufact_ == 8 || manufact_ == 22)) ||
                    (manufact_ == 5 && s_.EndCode != 'X')) {
                    mirrorDiag_ = true;
                    mirror = false;
                }
            } else if (kind_ == 'E') {
                const TExtension* e = First(s_.Ext.ZH, 'E');
                // These types drop the mirror request with no flag set, so they are reported the
                // same way for both directions.
                if (e && e->Ext_Typ > 500 && !s_.Access921) {
                    mirror = false;
                } else if (e && (manufact_ == 5 || manufact_ == 12 || manufact_ == 17)) {
                    mirrorLadder_ = true;
                    mirror = false;
                }
            } else if (kind_ == 'B' && variant_ == 'K') {
                mirrorDeckK_ = true;
                mirror = false;
            }
        }
        origMirror_ = mirror;
    }

    void Start(char reportedKind) {
        // Column number, level and mirror are set anew for a step because earlier parts change
        // them: GA shifts LevelNo and AccessPart clears LRMirror. The column follows the kind that
        // will be reported, not the one looked up.
        TCompRec& r = rec();
        r.ColumnNo = ComponentColumnNo(reportedKind, column_, s_.FirstColumn);
        r.LevelNo = level_;
        r.LRMirror = origMirror_ ? 1 : 0;
    }

    void Emit(char kind) {
        // The same record is refilled for the next part, so the receiver has to take what it needs
        // during the call.
        rec().ExtKind = kind;
        if (s_.PutComp) s_.PutComp(rec());
    }

    int32_t ServiceOf(int32_t width, char letter) const {
        // Without a callback the service number is -1.
        return s_.ServiceOfWidth ? s_.ServiceOfWidth(width, letter) : -1;
    }

    // Step widths, letters and service fallbacks.
    struct StepInfo {
        // Points into s_.Ext and is not owned.
        const ExtensionList* list;
        int32_t width;
        char wKind;
        char fieldKind;
    };

    StepInfo Info(Step step) const {
        const TStripeRec& t = st();
        switch (step) {
            case Step::ZH:
                return {&s_.Ext.ZH, t.Width_ZH, 'S', 'H'};
            case Step::GH:
                return {&s_.Ext.GH, t.Width_GH, t.W_Kind_GH, 'H'};
            case Step::AH:
                return {&s_.Ext.AH, t.Width_AH, 'S', 'H'};
            case Step::ZA:
                return {&s_.Ext.ZA, t.Width_ZA, 'K', 'A'};
            case Step::AA:
                return {&s_.Ext.AA, t.Width_AA, 'K', 'A'};
            case Step::GA:
                return {&s_.Ext.GA, t.Width_GA, 'T', 'A'};
            // G-I has no list of its own and shares the list and width of Z-I.
            case Step::ZI:
            case Step::GI:
                return {&s_.Ext.ZI, t.Width_ZI, 'K', 'I'};
            case Step::AI:
                return {&s_.Ext.AI, t.Width_AI, 'K', 'I'};
        }
        return {&s_.Ext.ZH, 0, 'S', 'H'};
    }

    // Width kind 'S' uses the main service; other kinds ask for the service by the G-H width and
    // letter.
    int32_t GhFallback() const {
        return st().W_Kind_GH == 'S' ? s_.MainServiceNo : ServiceOf(st().Width_GH, st().W_Kind_GH);
    }

    int32_t Fallback(Step step, char kind) const {
        // Used when the catalogue entry names no service of its own. On the side steps a 'B', 'S'
        // or 'R' takes the service of the step's width, while other kinds fall back further: a 'G'
        // on Z-A gets MainServiceNo and a 'B' there gets ServiceOf(Width_ZA, 'K').
        const StepInfo in = Info(step);
        const bool widthKind = OneOfC(kind, "BSR");
        switch (step) {
            case Step::ZH:
            case Step::AH:
                return s_.MainServiceNo;
            case Step::GH:
                return GhFallback();
            case Step::GA:
                return widthKind ? ServiceOf(in.width, 'T') : GhFallback();
            default:
                return widthKind ? ServiceOf(in.width, 'K') : s_.MainServiceNo;
        }
    }

    // Looks the kind up in the step's list and fills the record.  The kind
    // to report is returned in reported; null when nothing is found.
    const TExtension* Lookup(Step step, char kind, char& reported,
                             const ExtensionList* list = nullptr) {
        const StepInfo in = Info(step);
        // A list passed in replaces the search list alone. Width, letters and service fallback
        // still come from the step, as when GH takes its 'T' article from the Z-H list.
        if (!list) list = in.list;
        char look = kind;
        reported = kind;
        // 'E' has its own article on Z-H and A-H as long as there is no separate access part;
        // elsewhere the 'B' entry stands in. The reported kind remains 'E', and callers that want
        // 'B' set it themselves.
        if (kind == 'E' && (step == Step::GH || !IsHStep(step) || s_.HasAccess)) look = 'B';
        const TExtension* e = First(*list, look);
        if (kind == 'N') {
            // An 'N' is reported as 'R' and also falls back to the 'R' entry when the list has no
            // 'N'.
            reported = 'R';
            if (!e) e = First(*list, 'R');
        }
        // Leaves before the record is touched, so a failed lookup keeps the article of the part
        // before.
        if (!e) return nullptr;
        TCompRec& r = rec();
        r.ExtKind = reported;
        r.FExtTyp = e->Ext_Typ;
        r.ExtNo = e->Ext_No;
        r.ServiceNo = e->Service_No >= 1 ? e->Service_No : Fallback(step, kind);
        r.AI_Width = in.width;
        r.W_Kind = in.wKind;
        r.FieldKind = in.fieldKind;
        // These parts are measured by the U width instead of the width of the step, so both fields
        // set above are replaced.
        if (reported == 'U' || kind == 'T') {
            r.AI_Width = s_.System9 ? s_.WidthU1 : s_.WidthU2;
            r.W_Kind = 'U';
        }
        adapted_ = false;
        // Decides which railing letter may be adapted: the inner steps take 'g', the outer steps
        // 'G' and the H steps both. 'B' qualifies on all of them.
        const bool iStep = step == Step::ZI || step == Step::GI || step == Step::AI;
        const bool adaptKind =
            kind == 'B' || (iStep ? kind == 'g' : kind == 'G' || (IsHStep(step) && kind == 'g'));
        char v = variant_;
        if (adaptKind && (v == 'A' || v == 'R')) {
            const bool noFlag4 = step == Step::ZA || step == Step::AA || step == Step::GA;
            const bool flagsS =
                noFlag4 ? ((s_.BayFlag1 && s_.BayFlag2) || s_.BayFlag3) : s_.FlagsS();
            // For railings, variant 'A' turns into 'S' when the bay flags are set. The outer steps
            // combine BayFlag1 to BayFlag3 directly, the others ask FlagsS().
            if (v == 'A' && kind != 'B' && flagsS) v = 'S';
            const AdaptedType a =
                AdaptType(st(), system_, r.FExtTyp, r.ExtNo, kind == 'E' ? 'B' : kind, v);
            r.FExtTyp = a.Type;
            r.ExtNo = a.Count;
            adapted_ = true;
        }
        // This is the catalogue entry as found. After an adaptation its type and count can differ
        // from those in the record, so the rules go on from the record.
        return e;
    }

    // R1: the neighbour letter of a stripe end.
    void NeighbourRule(bool ghType601) {
        // Each early return keeps the letter that Prefill took from StripeNbKind.
        if (st().Width_ZI != 0 || s_.NegativeArc || manufact_ == 6) return;
        const bool end = s_.AtStart;
        // Index 1 of the end arrays is the start of the stripe and index 0 the far end. System 8/1
        // takes the end letter only at an inner corner or for type 601 on G-H.
        if (manufact_ == 8 && system_ == 1 && !(s_.InnerCorner[end ? 1 : 0] || ghType601)) return;
        rec().Neighbour_Kind = end ? s_.NbKindStart : s_.NbKindEnd;
    }

    void Raise(bool aaColumn) {
        // For an unmirrored 'S', a type listed for the manufacturer becomes the next higher one.
        // With manufacturer 16, 256 becomes 257 on the H steps and 486 becomes 487 on A-A. The
        // comparison is exact, so changes to the type made before this call can prevent a match.
        if (!bumpS_ || kind_ != 'S') return;
        static const struct {
            int32_t m;
            std::initializer_list<int32_t> h, a;
        } table[] = {
            {5, {258, 268}, {}},
            {6, {201, 206}, {}},
            {8, {207}, {}},
            {12, {256}, {}},
            {15, {256}, {}},
            {16, {256}, {486}},
            {17, {271, 256, 486}, {256, 486, 521}},
            {19, {271, 256, 281, 296}, {281}},
            {20, {271, 256, 266, 258, 281, 296}, {281, 256, 266, 258}},
            {21, {271, 256, 266, 258, 281, 296}, {281, 256, 266, 258}},
            {22, {271, 256, 266, 258, 281, 296}, {281, 256, 266, 258, 486}},
        };
        for (const auto& row : table) {
            if (row.m != manufact_) continue;
            for (const int32_t t : aaColumn ? row.a : row.h) {
                if (rec().FExtTyp == t) {
                    rec().FExtTyp = t + 1;
                    break;
                }
            }
        }
    }

    // R1 - R8 of the H steps.
    void CommonRules(Step step, char kind) {
        // ZH, GH and AH call this after their own type choices and before their final overrides.
        // The rules add to the type already in the record, so moving one of those choices behind
        // this call would lose the offsets.
        TCompRec& r = rec();
        if (kind == 'R' || (step == Step::GH && kind == 'M'))
            NeighbourRule(step == Step::GH && r.FExtTyp == 601);
        if (kind == 'G' || kind == 'g') {
            if (mirrorRail_) {
                // Type 364 becomes 414 here, a value Companions checks to decide whether a 'g'
                // follows the 'G'. The corner rule for 5/2 does not apply to a mirrored railing.
                r.FExtTyp += 50;
            } else if (kind == 'G' && Is52()) {
                if (column_ == 2 && s_.InnerCorner[1] && s_.EndFlag[1]) {
                    r.FExtTyp += 5;
                    r.Neighbour_Kind = 'P';
                } else if (column_ == s_.LastColumn && s_.InnerCorner[0] && s_.EndFlag[0]) {
                    r.FExtTyp += 5;
                    r.Neighbour_Kind = 'N';
                }
            }
        }
        // For manufacturer 5 this follows the replacement of type 6 in ZH and GH, so a mirrored
        // diagonal with end code 'P' ends at 19, that is 18 + 1.
        if ((kind == 'D' || kind == 'd') && mirrorDiag_) r.FExtTyp += 1;
        if (kind == 'E' && step == Step::ZH && oddSystem_ && !s_.HasAccess) {
            const TExtension* b = First(s_.Ext.ZH, 'B');
            if (b && b->Ext_Typ == 1 && r.FExtTyp > 500) r.FExtTyp += 2;
        }
        if (kind == 'B' || kind == 'E') {
            // The offsets exclude one another in this order: diagonal, negative arc, variant 'K'.
            // Within 'K' they add up: a mirrored part on Z-H with EndBayStart above 0 gets 2 + 4 =
            // 6.
            if (s_.DiagonalDir == -1) {
                r.FExtTyp += 40;
            } else if (s_.NegativeArc && (s_.EndArtA == 'R' || s_.EndArtA == 'A')) {
                r.FExtTyp += 1;
            } else if (variant_ == 'K' && (step == Step::ZH || step == Step::AH)) {
                if (mirrorDeckK_) {
                    r.FExtTyp += 2;
                    if (step == Step::ZH && s_.EndBayStart > 0) r.FExtTyp += 4;
                } else if (step == Step::ZH && s_.EndBayEnd > 0) {
                    r.FExtTyp += 4;
                }
            }
            // Comes last of the deck offsets because it discards them and leaves type 0.
            if (s_.NegativeArc && s_.BayArt == 'R') r.FExtTyp = 0;
        }
        if (kind == 'E') {
            // The 20 is added before the range test below, so a type of 440 counts there as 460.
            if (mirrorLadder_) r.FExtTyp += 20;
            // Within this range the column decides: the first bay keeps its type, the last one
            // adds 20, and the bays between get type 401 with count 2. The two end bays are
            // reported unmirrored.
            if (system_ == 2 && r.FExtTyp > 450 && r.FExtTyp < 900) {
                if (column_ == s_.FirstColumn + 1) {
                    r.LRMirror = 0;
                } else if (column_ == s_.LastColumn) {
                    r.FExtTyp += 20;
                    r.LRMirror = 0;
                } else {
                    r.FExtTyp = 401;
                    r.ExtNo = 2;
                }
            }
        }
        if (kind == 'B') r.Neighbour_Kind = s_.DeckNbKind;
        Raise(false);
    }

    // The letter that applies at the end being placed; together with NegativeArc it selects the
    // special frame types in ZH, GH and AH.
    char EndLetter() const { return s_.AtStart ? s_.BayArt : s_.EndArtA; }

    // Companions of an H step, after the main report.
    void Companions(Step step, char kind, bool fromT) {
        const ExtensionList& list = *Info(step).list;
        TCompRec& r = rec();
        // Saved because put overwrites type and count in the shared record, while later choices
        // still need the main part's type.
        const int32_t mainType = r.FExtTyp;
        // Changes type and count and nothing else; service, width, column and neighbour letter
        // carry over from the main part.
        auto put = [&](char k, int32_t type, int32_t count) {
            r.FExtTyp = type;
            r.ExtNo = count;
            Emit(k);
        };
        switch (kind) {
            case 'U':
                // A 'U' is followed by a 'u' with the same article, except where the request was
                // for 'T' and for the manufacturers named here.
                if (!fromT && manufact_ != 15 &&
                    !(step == Step::ZH && (manufact_ == 20 || manufact_ == 22)))
                    Emit('u');
                break;
            case 'M':
                if (step == Step::GH) {
                    // The type of the 'Y' follows the column. In odd systems a main type of 103,
                    // which GH sets on a negative arc, leads to 113 instead of 111 unless
                    // DoubleNode is set.
                    int32_t t;
                    if (oddSystem_)
                        t = s_.DoubleNode ? (variant_ == 'P' ? 116 : 0)
                                          : (mainType == 103 ? 113 : 111);
                    else if (s_.ColumnCode > 1 || (s_.ColumnCode == 1 && access_ && s_.HasAccess) ||
                             (Is52() && r.W_Kind == 'D'))
                        t = 111;
                    else if (manufact_ == 16 && system_ == 2)
                        t = s_.MeasureGrid + 100;
                    else
                        t = 101;
                    put('Y', t, 1);
                    // The type is put back because AccessPart, run next by RunG, adds 100 to it
                    // for 'M' in even systems: 103 becomes 203.
                    r.FExtTyp = mainType;
                }
                break;
            case 'R': {
                // An 'A' entry beside a frame is reported as 'C' for type 71, and on A-H also for
                // 76. On G-H it takes type 73 instead.
                if (const TExtension* a = First(list, 'A')) {
                    const bool ok = a->Ext_Typ == 71 || (step == Step::AH && a->Ext_Typ == 76);
                    if (ok) put('C', step == Step::GH ? 73 : a->Ext_Typ, 1);
                }
                if (const TExtension* q = First(list, 'Q')) put('Q', q->Ext_Typ, q->Ext_No);
                // Adds the access step where the variant is 'E' but no separate access part
                // exists; with HasAccess set, AccessPart reports its own 'S'. Z-H also needs FlagF
                // or a DiagonalDir that is not negative, and G-H an even system.
                bool step_ = access_ && s_.AccessStepType > 0 && !s_.HasAccess;
                if (step == Step::ZH) step_ = step_ && (s_.FlagF || s_.DiagonalDir >= 0);
                if (step == Step::GH) step_ = step_ && !oddSystem_;
                if (step_) {
                    r.ServiceNo = s_.MainServiceNo;
                    put('S', s_.AccessStepType, 1);
                }
                break;
            }
            case 'G': {
                if (step == Step::GH && ((!oddSystem_ && OneOf(mainType, {364, 366, 368})) ||
                                         OneOf(mainType, {414, 416, 418})))
                    Emit('g');
                if (const TExtension* a = First(list, 'A'))
                    put('A', step == Step::GH && a->Ext_Typ == 71 ? 73 : a->Ext_Typ, a->Ext_No);
                break;
            }
            case 'S':
                if (const TExtension* f = First(list, 'F')) {
                    // The two offsets build on each other, so the mirror step comes first: a
                    // mirrored 71 on G-H becomes 72 and then 74.
                    int32_t t = f->Ext_Typ;
                    if (mirrorNode_ && (t == 71 || t == 76)) t += 1;
                    if (step == Step::GH && (t == 71 || t == 72)) t += 2;
                    put('F', t, f->Ext_No);
                }
                break;
            case 'D':
                if (const TExtension* h = First(list, 'H')) put('H', h->Ext_Typ, h->Ext_No);
                break;
            case 'B':
            case 'E':
                DeckCompanions(step, kind, list);
                break;
            default:
                break;
        }
    }

    // Reports the parts that go with a 'B' or 'E'. The first block reads the type of the main part
    // from the record, so it must stay ahead of the blocks that overwrite it. GH passes 'E' as
    // 'B', so the 'E' blocks run for Z-H and A-H.
    void DeckCompanions(Step step, char kind, const ExtensionList& list) {
        TCompRec& r = rec();
        const int32_t typeH = step == Step::AH   ? s_.TypeH_A
                              : step == Step::ZH ? s_.TypeH_Z
                                                 : s_.TypeH_G;
        if (kind == 'E' && step == Step::ZH) {
            const TExtension* b = First(s_.Ext.ZH, 'B');
            if (b && b->Ext_Typ < 2) {
                // The main type chooses the series: 401 leads to 312 and 520 to 512. With
                // DiagonalDir -1 these become 352 and 552, reported as 's' one column number
                // lower.
                int32_t t = r.FExtTyp < 501 ? 312 : 512;
                r.ServiceNo = s_.MainServiceNo;
                r.ExtNo = 1;
                if (s_.DiagonalDir == -1) {
                    r.FExtTyp = t + 40;
                    r.ColumnNo -= 1;
                    Emit('s');
                    // Restores the column number for the parts that follow.
                    r.ColumnNo += 1;
                } else {
                    r.FExtTyp = t;
                    Emit('e');
                }
            }
        }
        if (kind == 'E') {
            // Reports the first 'B' entry of type 2 or more beside the 'E' and then stops. It
            // repeats the diagonal and arc offsets because this entry has not passed through
            // CommonRules.
            for (const TExtension& b : list) {
                if (b.Ext_Kind != 'B' || b.Ext_Typ < 2) continue;
                int32_t t = b.Ext_Typ;
                if (s_.DiagonalDir == -1)
                    t += 40;
                else if (s_.NegativeArc && (s_.EndArtA == 'R' || s_.EndArtA == 'A'))
                    t += 1;
                const char keep = r.Neighbour_Kind;
                r.FExtTyp = t;
                r.ExtNo = b.Ext_No;
                r.ServiceNo = s_.MainServiceNo;
                r.Neighbour_Kind = 'B';
                Emit('B');
                // The letter 'B' is meant for this part alone; later parts get the previous letter
                // back.
                r.Neighbour_Kind = keep;
                break;
            }
            if (step == Step::ZH && !First(s_.Ext.ZH, 'G') && !s_.HasAccess &&
                s_.AccessRailType > 0) {
                // Supplies a railing from the access type when the Z-H list has no 'G' and no
                // separate access part exists. With DiagonalDir -1 a 'g' of the same type follows.
                r.FExtTyp = s_.AccessRailType;
                r.ExtNo = 1;
                Emit('G');
                if (s_.DiagonalDir == -1) Emit('g');
            }
        }
        if (step != Step::ZH || oddSystem_) {
            // The 'h' part has three sources in order of preference: the type given for the level
            // kind, the A type for a Z-H 'E' with DiagonalDir -1, and the 'h' entry of the list.
            // At most one of them is reported.
            if (typeH >= 1) {
                r.FExtTyp = typeH;
                r.ExtNo = (step == Step::AH && manufact_ == 6) ? 2 : 1;
                Emit('h');
            } else if (step == Step::ZH && kind == 'E' && s_.DiagonalDir == -1 && s_.TypeH_A > 0) {
                r.FExtTyp = s_.TypeH_A;
                r.ExtNo = 1;
                r.Neighbour_Kind = ' ';
                Emit('h');
            } else if (const TExtension* h = First(list, 'h')) {
                r.FExtTyp = s_.NegativeArc ? 18 : h->Ext_Typ;
                r.ExtNo = h->Ext_No;
                if (manufact_ == 8 && system_ == 1) {
                    const bool atStart = column_ == s_.FirstColumn + 1;
                    const bool atEnd = column_ == s_.LastColumn;
                    const int end = atStart ? 1 : 0;
                    if ((atStart || atEnd) && s_.EndFlag[end] && !s_.InnerCorner[end])
                        r.Neighbour_Kind = 'P';
                }
                Emit('h');
            }
        }
        // An end mark of '*' stands for no mark, so no part of type 11 is added then.
        if (manufact_ == 5 && s_.EndMark != '*' && st().Width_ZI == 0 &&
            (step != Step::ZH || !oddSystem_)) {
            r.FExtTyp = 11;
            r.ExtNo = 1;
            r.ServiceNo = s_.MainServiceNo;
            r.Neighbour_Kind = s_.EndMark;
            Emit('h');
        }
    }

    // The width of the access parts by manufacturer.
    int32_t AccessWidth() const {
        // Takes precedence over the widths by manufacturer.
        if (s_.System9) return 800;
        switch (manufact_) {
            case 1:
                return 732;
            case 2:
                return oddSystem_ ? 667 : 650;
            case 3:
                return 739;
            case 4:
                return oddSystem_ ? 820 : 740;
            case 5:
                return (oddSystem_ || s_.AccessType <= 902) ? 750 : 670;
            case 6:
                return system_ == 2 ? 732 : 770;
            case 8:
                return 700;
            case 10:
                // Manufacturer 10 covers several ranges of systems: 20 to 29 use the widths of
                // manufacturer 2, 30 to 39 that of manufacturer 3, and the rest 732 as for
                // manufacturer 1.
                if (system_ >= 20 && system_ <= 29) return oddSystem_ ? 667 : 650;
                if (system_ >= 30 && system_ <= 39) return 739;
                return 732;
            case 13:
                return 650;
            case 19:
                return 738;
            case 20:
                return levelKind_ == 'Z' ? 700 : rec().AI_Width;
            case 22:
                return levelKind_ == 'Z' ? 653 : rec().AI_Width;
            default:
                // Keeps the width already in the record, so here the result depends on the lookup
                // that ran before.
                return rec().AI_Width;
        }
    }

    // Reports the separate access part of a bay in the 'E' variant, after the H step of the same
    // level kind. Type and count start from what that step left in the record, and some kinds
    // build on them. LRMirror is cleared for the main part, and companions inherit the fields set
    // for it.
    void AccessPart(Step step, char kind) {
        TCompRec& r = rec();
        Start(kind);
        char k = kind;
        int32_t type = r.FExtTyp;
        int32_t count = r.ExtNo;
        switch (kind) {
            case 'R':
                if (step == Step::ZH) {
                    type = s_.AccessFrameType;
                } else if (step == Step::GH) {
                    if (s_.ColumnCode != 0 && s_.LevelMode == 1) {
                        // In this mode the column code alone picks the frame. In odd systems code
                        // 5 gives 763, code 1 gives 764 and other codes 761.
                        if (oddSystem_)
                            type = s_.ColumnCode == 5 ? 763 : s_.ColumnCode == 1 ? 764 : 761;
                        else
                            type = (s_.ColumnCode == 3 || s_.ColumnCode == 9) ? 855
                                   : s_.ColumnCode == 5                       ? 853
                                                                              : 856;
                    } else {
                        type = s_.AccessFrameType + (Is52() ? 1 : 0);
                    }
                } else {
                    // The A-H frame number lies 20 below the access frame type, or 22 below for
                    // manufacturer 10; with System9 the type is used unchanged.
                    type = s_.System9 ? s_.AccessFrameType
                                      : s_.AccessFrameType - (manufact_ == 10 ? 22 : 20);
                }
                break;
            case 'G':
                if (step == Step::ZH) common::TheDebugOutput().SendMsg("########## Geländer");
                type = s_.AccessGuardType;
                if (step == Step::GH && Is52()) type += 2;
                if (step == Step::AH && !s_.Access921) type += 1;
                count = 1;
                break;
            case 'B':
                // Leaves the switch with k still 'B' and the type and count of the record, so this
                // part is reported as a 'B' and not as an 'E'.
                if (step == Step::GH && s_.Access921) break;
                k = 'E';
                if (step == Step::ZH) common::TheDebugOutput().SendMsg("########## Leiter");
                type = s_.AccessType + (mirrorLadder_ ? 20 : 0);
                count = 1;
                break;
            case 'M':
                type = oddSystem_ ? 201 : type + 100;
                break;
            case 'x':
                k = 'B';
                type = 101;
                FixedDeckNeighbour();
                break;
            default:
                return;
        }
        r.FExtTyp = type;
        r.ExtNo = count;
        r.LRMirror = 0;
        // Service, letter and field are fixed for access parts and replace whatever the lookup
        // stored.
        r.ServiceNo = 151;
        r.W_Kind = 'K';
        r.FieldKind = 'A';
        r.AI_Width = AccessWidth();
        r.ColumnNo = ComponentColumnNo(k, column_, s_.FirstColumn);
        Emit(k);
        if (kind == 'R') {
            // On A-H odd systems get an 'S' in each case, with type 217 and count 2 for
            // manufacturer 6. Even systems get one just for manufacturers 12 and 5 under the flags
            // tested below.
            if (step == Step::AH) {
                if (oddSystem_) {
                    r.FExtTyp = manufact_ == 6 ? 217 : 212;
                    r.ExtNo = manufact_ == 6 ? 2 : 1;
                    Emit('S');
                } else if ((manufact_ == 12 && (s_.FlagU || s_.Access921)) ||
                           (manufact_ == 5 && s_.FlagU)) {
                    r.FExtTyp = 212;
                    r.ExtNo = 1;
                    Emit('S');
                }
            } else {
                r.FExtTyp = s_.AccessStepType;
                r.ExtNo = 1;
                Emit('S');
            }
        } else if (kind == 'G' && Is52()) {
            r.FExtTyp = 6;
            r.ExtNo = 1;
            // Alternates by level, so diagonals on neighbouring levels lean in opposite
            // directions: level 3 is mirrored, level 4 is not.
            r.LRMirror = (level_ % 2) != 0;
            r.ColumnNo = ComponentColumnNo('D', column_, s_.FirstColumn);
            Emit('D');
        } else if (kind == 'M' && step == Step::GH) {
            int32_t t;
            if (oddSystem_) {
                t = 211;
                if (manufact_ == 10)
                    t = (system_ >= 20 && system_ <= 29)   ? 211
                        : (system_ >= 30 && system_ <= 39) ? 221
                                                           : 231;
            } else {
                // Mirrors the choice made for the 'Y' in Companions, 100 higher: 111 corresponds
                // to 211 and 101 to 201.
                t = s_.ColumnCode != 0                  ? 211
                    : (manufact_ == 16 && system_ == 2) ? s_.MeasureGrid + 200
                                                        : 201;
            }
            r.FExtTyp = t;
            r.ExtNo = 1;
            Emit('Y');
            if (((s_.FlagF && manufact_ == 22) || s_.FlagU) && s_.ColOffset < 0) {
                r.FExtTyp = 6;
                r.ExtNo = 1;
                Emit('I');
            }
        }
    }

    // ---- level kind 'Z' ----------------------------------------------------
    void RunZ() {
        // Runs the Z steps in fixed order. A 'G' is left to Z-A when that list has entries, so it
        // is not reported on both sides.
        const StripeExtensions& x = s_.Ext;
        // 1. Z-H
        if (!x.ZH.empty() && (kind_ != 'G' || x.ZA.empty())) ZH();
        // 2. access part
        if (s_.HasAccess && access_ && OneOfC(kind_, "RBG")) AccessPart(Step::ZH, kind_);
        // 3. Z-A, or the node parts of (A,A)
        if (x.ZA.empty() || s_.UpperZ) {
            // Without a Z-A step the node takes its parts from the A-A list, one report for each
            // of 'N', 'Q' and 'S' that has an entry.
            if (kind_ == 'R' && s_.NodeA) {
                for (const char k : {'N', 'Q', 'S'}) {
                    const TExtension* e = First(x.AA, k);
                    if (!e) continue;
                    Start(k == 'N' ? 'R' : k);
                    // Overrides the mirror value that Start has just set; node parts are reported
                    // unmirrored.
                    rec().LRMirror = 0;
                    char rep;
                    Lookup(Step::AA, k, rep);
                    rec().ExtKind = k == 'N' ? 'R' : k;
                    Emit(k == 'N' ? 'R' : k);
                }
            }
        } else {
            ASide(Step::ZA);
        }
        // 4. Z-I
        if (st().Width_ZI > 0 && !s_.UpperZ) ISide(Step::ZI);
    }

    // Works in layers: the catalogue article, replacements by column code and node, access
    // overrides, CommonRules, and last the overrides that discard earlier results. A later layer
    // wins, so moving a block changes which type is reported.
    void ZH() {
        TCompRec& r = rec();
        Start(kind_);
        char rep;
        const TExtension* e = Lookup(Step::ZH, kind_, rep);
        // On an upper Z level, 5/2 takes a missing 'd' from the G-H list but keeps the Z-H width
        // and letters.
        if (!e && s_.UpperZ && kind_ == 'd' && Is52()) e = Lookup(Step::ZH, kind_, rep, &s_.Ext.GH);
        if (!e) return;
        const char kind = kind_;
        if (kind == 'R' && s_.ColumnCode != 0) {
            if (oddSystem_) {
                // The catalogue type selects the series: up to 300 it leads to 161 or 163, above
                // that to 361 or 363.
                if (r.FExtTyp <= 300)
                    r.FExtTyp = s_.ColumnCode == 5 ? 163 : 161;
                else
                    r.FExtTyp = s_.ColumnCode == 5 ? 363 : 361;
            } else {
                r.FExtTyp = s_.ColumnCode == 5 ? 503 : 501;
            }
        }
        if (kind == 'R' && s_.NodeA && manufact_ != 5) r.FExtTyp = 579;
        // Works on the result of the column code rule: an even system's 501 set there becomes 506
        // here.
        if (kind == 'R' && Is52() && ((s_.LevelMode > 1 && s_.LevelBound >= level_) || s_.NodeB)) {
            if (r.FExtTyp == 501)
                r.FExtTyp = 506;
            else if (r.FExtTyp == 201)
                r.FExtTyp = 206;
        }
        // Here the level has to lie below LevelBound, while the 5/2 rule above also accepts the
        // bound itself.
        if (kind == 'R' && manufact_ == 8 && system_ == 1 && s_.LevelMode > 1 &&
            level_ < s_.LevelBound) {
            if (r.FExtTyp == 361)
                r.FExtTyp = 363;
            else if (r.FExtTyp == 161)
                r.FExtTyp = 163;
        }
        if ((kind == 'D' || kind == 'd') && Is52() && s_.EndCode != 'X' && r.FExtTyp == 6)
            r.FExtTyp = s_.EndCode == 'P' ? 18 : 16;
        const bool fromT = kind == 'T';
        // A 'T' is reported as 'U', and fromT keeps Companions from adding the 'u'.
        if (fromT) rep = 'U';
        if (!adapted_ && access_) {
            if (kind == 'G' && s_.AccessRailType > 0) r.FExtTyp = s_.AccessRailType;
            if (kind == 'R' && s_.AccessFrameType > 0 && !s_.HasAccess && s_.DiagonalDir >= 0)
                r.FExtTyp = s_.AccessFrameType;
        }
        CommonRules(Step::ZH, kind);
        // Runs after CommonRules so that Raise there compares the unreduced type with its table.
        if (kind == 'S' && s_.ShortEnd && manufact_ == 22) r.FExtTyp -= 5;
        if (kind == 'S' && system_ == 2 && s_.AccessType > 450 && s_.AccessType < 900 &&
            (column_ == s_.FirstColumn || column_ == s_.LastColumn) && s_.FlagU)
            r.FExtTyp = 0;
        // Stands after CommonRules because it replaces the type outright; manufacturer 5 in odd
        // systems instead adds 1 to the result so far.
        if (kind == 'R' && s_.NegativeArc && (EndLetter() == 'R' || EndLetter() == 'A')) {
            if (manufact_ == 5)
                r.FExtTyp = oddSystem_ ? r.FExtTyp + 1 : 202;
            else
                r.FExtTyp = 364;
        }
        // Both skip flags suppress the frame alone. Its companions below are still reported,
        // whereas GH stops altogether in that case.
        if (!(kind == 'R' && s_.SkipA && s_.SkipB)) Emit(rep);
        // Takes back the letter set by NeighbourRule or the corner rule, so companions start from
        // the letter of the stripe.
        r.Neighbour_Kind = s_.StripeNbKind;
        Companions(Step::ZH, fromT ? 'U' : (kind == 'N' ? 'R' : kind), fromT);
    }

    // Z-A, A-A and G-A share the rail rule: a mirrored railing takes + 50.
    void RailRule(char kind) {
        if ((kind == 'G' || kind == 'g') && mirrorRail_) rec().FExtTyp += 50;
    }

    // Reports the outer side of a Z level and one companion: 'Q' with 'R', 'A' with 'G', and 'H'
    // with 'B' or 'E' if no Z type is given. An 'E' is reported as 'B', because Lookup uses the
    // 'B' entry on side steps.
    void ASide(Step step) {
        const char kind = kind_;
        if (OneOfC(kind, "Ddg")) return;
        TCompRec& r = rec();
        Start(kind == 'E' ? 'B' : kind);
        char rep;
        if (!Lookup(step, kind, rep)) return;
        if (kind == 'E') rep = 'B';
        RailRule(kind);
        Emit(rep);
        const ExtensionList& list = *Info(step).list;
        if (kind == 'R') {
            if (const TExtension* q = First(list, 'Q')) {
                r.FExtTyp = q->Ext_Typ;
                r.ExtNo = q->Ext_No;
                // Lookup is bypassed for the companion, so the service fallback is applied here by
                // hand.
                r.ServiceNo = q->Service_No >= 1 ? q->Service_No : ServiceOf(Info(step).width, 'K');
                Emit('Q');
            }
        } else if (kind == 'G') {
            if (const TExtension* a = First(list, 'A')) {
                r.FExtTyp = a->Ext_Typ;
                r.ExtNo = a->Ext_No;
                r.ServiceNo = a->Service_No >= 1 ? a->Service_No : s_.MainServiceNo;
                Emit('A');
            }
        } else if ((kind == 'B' || kind == 'E') && s_.TypeH_Z == 0) {
            r.FExtTyp = 201;
            r.ExtNo = 1;
            r.ServiceNo = ServiceOf(st().Width_AI, 'K');
            Emit('H');
        }
    }

    // Serves the inner side of the three level kinds. Inner railings come as 'g', so 'G' is turned
    // away together with the diagonals.
    void ISide(Step step) {
        const char kind = kind_;
        if (OneOfC(kind, "DdG")) return;
        if (step == Step::AI && kind == 'T') return;
        TCompRec& r = rec();
        if (step != Step::AI)
            Start(kind == 'E' ? 'B' : kind);
        else
            r.ColumnNo = ComponentColumnNo(kind == 'E' ? 'B' : kind, column_, s_.FirstColumn);
        // On A-I Start is not called, so LRMirror keeps the value left by the A-H or A-A step;
        // column and level are set directly instead.
        r.LevelNo = level_;
        char rep;
        if (!Lookup(step, kind, rep)) return;
        if (kind == 'E') rep = 'B';
        if (rep == 'B' && mirrorDeckK_) r.FExtTyp += 2;
        Emit(rep);
        const ExtensionList& list = *Info(step).list;
        if (kind == 'R') {
            if (const TExtension* q = First(list, 'Q')) {
                r.FExtTyp = q->Ext_Typ;
                r.ExtNo = q->Ext_No;
                Emit('Q');
            }
        } else if (rep == 'B') {
            const int32_t typeH = step == Step::AI ? s_.TypeH_A : s_.TypeH_Z;
            // A type of 0 means no H type was given for the level kind, and the standard part 202
            // is added.
            if (typeH == 0) {
                r.FExtTyp = 202;
                r.ExtNo = 1;
                r.ServiceNo = ServiceOf(st().Width_AI, 'K');
                Emit('H');
            }
            if (manufact_ == 5 && s_.EndMark != '*') {
                r.FExtTyp = 11;
                r.ExtNo = 1;
                r.ServiceNo = s_.MainServiceNo;
                r.Neighbour_Kind = s_.EndMark;
                Emit('h');
            }
        }
    }

    // ---- level kind 'G' ----------------------------------------------------
    void RunG() {
        // Runs the G steps in order. The access part must follow GH, whose type and count it may
        // reuse. Inner parts are reported in LevelMode 1 alone, without 'M' and without a frame at
        // a negative column offset.
        const StripeExtensions& x = s_.Ext;
        if (!x.GH.empty()) GH();
        if (s_.HasAccess && access_ && OneOfC(kind_, "RBGMx")) AccessPart(Step::GH, kind_);
        if (!x.GA.empty() && !OneOfC(kind_, "DdgEB")) GA();
        if (st().Width_ZI > 0 && s_.LevelMode == 1 && kind_ != 'M' &&
            !(kind_ == 'R' && s_.ColOffset < 0))
            ISide(Step::GI);
    }

    // Stands in when the G-H list has no 'x' entry. No lookup has filled the record, so type,
    // count, service, width and letters are all set here.
    void FixedDeck() {
        TCompRec& r = rec();
        Start('B');
        char k = 'B';
        int32_t t;
        if (oddSystem_ || (manufact_ != 2 && manufact_ != 13)) {
            t = manufact_ == 6 ? (s_.NegativeArc ? 107 : 106) : 101;
        } else {
            k = 'H';
            t = 6;
        }
        r.FExtTyp = t;
        r.ExtNo = (manufact_ == 6 || (manufact_ == 14 && system_ == 1)) ? 2
                  : (manufact_ == 1 && system_ == 3)                    ? 5
                                                                        : 1;
        r.ServiceNo = s_.MainServiceNo;
        r.AI_Width = st().Width_GH;
        r.W_Kind = st().W_Kind_GH;
        r.FieldKind = 'H';
        if (Is52()) {
            // 5/2 has this part just near the ends, one bay further at an inner corner. With
            // columns 1 to 10 and no corner, columns up to 3 and from 9 on are reported and 4 to 8
            // are not.
            const int shiftS = s_.InnerCorner[1] ? 1 : 0;
            const int shiftE = s_.InnerCorner[0] ? 1 : 0;
            const bool nearStart = column_ <= s_.FirstColumn + 2 + shiftS;
            const bool nearEnd = column_ >= s_.LastColumn - 1 - shiftE;
            if (!nearStart && !nearEnd) return;
        }
        FixedDeckNeighbour();
        r.ColumnNo = ComponentColumnNo(k, column_, s_.FirstColumn);
        Emit(k);
    }

    // The neighbour letter of the fixed deck part near the stripe's ends.
    // 5/2: from the end mark, in the bays near an end ('*' gives 'P' at an
    // end closed by its end flag without an inner corner).  8/1: in the
    // first and the last bay, 'P' at an end closed by its end flag without
    // an inner corner, 'N' at an inner corner where the end variant starts
    // (start: variants 1 and 2) or ends (far end: odd variants) the stripe.
    void FixedDeckNeighbour() {
        TCompRec& r = rec();
        if (Is52()) {
            const int shiftS = s_.InnerCorner[1] ? 1 : 0;
            const bool nearStart = column_ <= s_.FirstColumn + 2 + shiftS;
            // When a short stripe makes a column count as near both ends, the start decides.
            const int end = nearStart ? 1 : 0;
            r.Neighbour_Kind =
                (s_.EndMark == '*' && s_.EndFlag[end] && !s_.InnerCorner[end]) ? 'P' : ' ';
            return;
        }
        if (manufact_ != 8 || system_ != 1) return;
        const bool closedEnd[2] = {s_.EndFlag[0] && !s_.InnerCorner[0],
                                   s_.EndFlag[1] && !s_.InnerCorner[1]};
        if (column_ == s_.FirstColumn + 1) {
            if (closedEnd[1]) {
                r.Neighbour_Kind = 'P';
            } else if (s_.InnerCorner[1] && s_.Ruestplan < 3) {
                r.Neighbour_Kind = 'N';
            }
        }
        // Not an else branch: in a stripe with a single bay both tests apply, and a letter found
        // for the far end replaces the one from the start.
        if (column_ == s_.LastColumn) {
            if (closedEnd[0]) {
                r.Neighbour_Kind = 'P';
            } else if (s_.InnerCorner[0] && s_.Ruestplan % 2 != 0) {
                r.Neighbour_Kind = 'N';
            }
        }
    }

    // Built like ZH, with differences to watch: 'T' is looked up as 'U' in the Z-H list, a missing
    // 'x' goes to FixedDeck, and GRailFlag or the two skip flags end the step before anything is
    // reported, companions included.
    void GH() {
        TCompRec& r = rec();
        Start(kind_);
        char rep;
        const TExtension* e =
            kind_ == 'T' ? Lookup(Step::GH, 'U', rep, &s_.Ext.ZH) : Lookup(Step::GH, kind_, rep);
        if (!e) {
            if (kind_ == 'x') FixedDeck();
            return;
        }
        const char kind = kind_;
        if (kind == 'R' && s_.ColumnCode != 0 && s_.LevelMode == 1) {
            // In odd systems the catalogue type picks the series as in ZH, but code 1 has its own
            // types: above 300 it gives 364 if a flag is set or the low levels differ, otherwise
            // 164.
            const uint8_t c = s_.ColumnCode;
            if (oddSystem_) {
                if (r.FExtTyp <= 300)
                    r.FExtTyp = c == 5 ? 163 : c == 1 ? 164 : 161;
                else
                    r.FExtTyp =
                        c == 5   ? 363
                        : c == 1 ? ((s_.FlagU || s_.FlagF || s_.StartLow != s_.NextLow) ? 364 : 164)
                                 : 361;
            } else {
                r.FExtTyp = c == 3   ? 501
                            : c == 9 ? 505
                            : c == 5 ? 503
                                     : (access_ && s_.HasAccess ? 506 : 504);
            }
        }
        if (kind == 'R' && s_.ColOffset < 0 && oddSystem_ && s_.LevelMode == 1 && manufact_ != 5 &&
            manufact_ != 6 && !s_.FlagU && !s_.FlagF) {
            // Compares a set-back column with its neighbours. It gets the plain type when its
            // offset equals the previous one, when the next is smaller in magnitude, or when the
            // previous is smaller and the next equal: c = -300, p = 0, n = -300 meets the last of
            // these.
            const int64_t c = s_.ColOffset, p = s_.PrevOffset, n = s_.NextOffset;
            const auto mag = [](int64_t v) { return v < 0 ? -v : v; };
            if (c == p || (mag(p) < mag(c) && c == n) || mag(n) < mag(c))
                r.FExtTyp = s_.DoubleNode ? 261 : 161;
        }
        if (kind == 'A' && r.FExtTyp == 71) r.FExtTyp = 73;
        if (kind == 'F') {
            // Same order as in Companions: mirroring turns 71 into 72 first, then the G-H offset
            // gives 74.
            if (mirrorNode_ && r.FExtTyp == 71) r.FExtTyp = 72;
            if (r.FExtTyp == 71 || r.FExtTyp == 72) r.FExtTyp += 2;
        }
        if ((kind == 'D' || kind == 'd') && Is52()) {
            if (s_.EndCode != 'X' && r.FExtTyp == 6) r.FExtTyp = s_.EndCode == 'P' ? 18 : 16;
            if (!s_.EndDeck) r.Neighbour_Kind = 'B';
        }
        const bool fromT = kind == 'T';
        if (fromT) rep = 'U';
        if (kind == 'E') rep = 'B';
        if (!adapted_) {
            // With a separate access part the railing gets type 0 here, and AccessPart supplies
            // the access railing afterwards.
            if (access_ && kind == 'G' && s_.AccessRailType > 0 && manufact_ != 15)
                r.FExtTyp = s_.HasAccess ? 0 : s_.AccessRailType;
            if (s_.System9 && (variant_ == 'e' || variant_ == 's') && kind == 'G' &&
                r.FExtTyp == 258)
                r.FExtTyp = oddSystem_ ? 201 : 251;
        }
        // Ends the step for railings, companions included; RunG still goes on to the access part.
        if ((kind == 'G' || kind == 'g') && !s_.GRailFlag) return;
        CommonRules(Step::GH, kind);
        if (manufact_ == 20 && st().Width_ZH == 1000) {
            if (kind == 'R' && r.FExtTyp == 651) r.FExtTyp = 652;
            if (kind == 'B' && st().Width_GH == 1800) r.FExtTyp += 30;
        }
        if (s_.NegativeArc && (EndLetter() == 'R' || EndLetter() == 'A')) {
            if (kind == 'R') {
                if (manufact_ == 5)
                    r.FExtTyp = (oddSystem_ || s_.EndDeck) ? r.FExtTyp + 1 : 207;
                else
                    r.FExtTyp = 364;
            } else if (kind == 'M') {
                // Companions reads this 103 as the main type when it chooses the 'Y'.
                r.FExtTyp = 103;
            }
        }
        if (kind == 'S' && s_.ShortEnd && manufact_ == 22) r.FExtTyp -= 5;
        if (kind == 'R' && s_.SkipA && s_.SkipB) return;
        Emit(rep);
        // An 'E' is passed on as 'B', which leaves out the extra parts that DeckCompanions adds
        // for 'E'.
        Companions(Step::GH, fromT ? 'U' : (kind == 'N' ? 'R' : kind == 'E' ? 'B' : kind), fromT);
    }

    // Reports the outer parts of a G level. Post kinds depend on GTopPostFlag, while bay kinds
    // appear on the top level alone, which in LevelMode above 1 is one TopLevelStep lower.
    void GA() {
        const char kind = kind_;
        const bool post = IsPostKind(kind);
        if (post) {
            if (!s_.GTopPostFlag) return;
        } else {
            const bool top = (s_.LevelMode == 1 && level_ == s_.TopLevel) ||
                             (s_.LevelMode > 1 && level_ == s_.TopLevel - s_.TopLevelStep);
            if (!top) return;
        }
        TCompRec& r = rec();
        Start(kind);
        char rep;
        // A 'G' is looked up through the 'B' entry and then reported under its own kind, so the
        // kind returned by Lookup is replaced.
        if (!Lookup(Step::GA, kind == 'G' ? 'B' : kind, rep)) return;
        rep = kind;
        int64_t lv = static_cast<int64_t>(level_) + 2;
        // The part is reported on a higher level than the request: level 3 in LevelMode 2 with
        // TopLevelStep 2 gives 3 + 2 + 2 = 7 for a bay part. Start resets the level for the step
        // after it.
        if (s_.LevelMode > 1) lv += post ? s_.ZLevelOffset : s_.TopLevelStep;
        r.LevelNo = static_cast<int32_t>(std::clamp<int64_t>(lv, INT32_MIN, INT32_MAX));
        RailRule(kind);
        Emit(rep);
    }

    // ---- level kind 'A' ----------------------------------------------------
    void RunA() {
        // Runs the A steps in order. As on Z levels, a 'G' belongs to the outer side when the A-A
        // list has entries.
        const StripeExtensions& x = s_.Ext;
        if (!x.AH.empty() && (kind_ != 'G' || x.AA.empty())) AH();
        if (s_.HasAccess && access_) {
            bool go = false;
            // On A levels the access part has narrower conditions than on Z and G: 'B' needs
            // Access921, and 'R' and 'G' need it or manufacturer 5, with FlagU before the last
            // column as a further case for 'R'.
            if (kind_ == 'R')
                go = (s_.FlagU && column_ < s_.LastColumn) || manufact_ == 5 || s_.Access921;
            else if (kind_ == 'G')
                go = manufact_ == 5 || s_.Access921;
            else if (kind_ == 'B')
                go = s_.Access921;
            if (go) AccessPart(Step::AH, kind_);
        }
        if (!x.AA.empty() && !OneOfC(kind_, "DdgT")) AA();
        if (st().Width_AI > 0 && !OneOfC(kind_, "DdGT")) ISide(Step::AI);
    }

    // Reports the top end on the H side, if the gap to the roof allows it. The gap tests come
    // right after the lookup, so a dropped part leaves no companions either.
    void AH() {
        TCompRec& r = rec();
        // wd and wdz are the distances from the wall to the inner and outer edge of the scaffold,
        // summed in 64 bits so that the addition cannot overflow.
        const int64_t wd = st().Wall_Distance;
        const int64_t wdz = wd + st().Width_ZH;
        char kind = kind_;
        Start(kind == 'N' ? 'R' : kind);
        char rep;
        const TExtension* e;
        if (kind == 'B' && variant_ == 'K' && !s_.Ext.AA.empty()) {
            // Variant 'K' takes its article from the A-A list if that has entries, with the A-H
            // width and letters.
            e = Lookup(Step::AH, 'B', rep, &s_.Ext.AA);
        } else if (kind == 'N') {
            // The top end node: its own article ('R' when the list has
            // none), reported as a frame.  Below a roof that reaches no
            // further than the scaffold's outer edge (no half level up) the
            // plain frame stands there instead.
            kind = 'R';
            e = Lookup(Step::AH, !s_.GapFlagA && s_.GapA < wdz ? 'R' : 'N', rep);
        } else {
            e = Lookup(Step::AH, kind, rep);
        }
        if (!e) return;
        if (!s_.GapFlagA) {
            // With wd = 300 and a Z-H width of 700, a GapA of 1000 drops the frame, and from 300
            // on the 'S' is dropped. 5/2 keeps its frame, which gets another type further down.
            if (kind == 'R' && s_.GapA >= wdz && !Is52()) return;
            if (kind == 'S' && s_.GapA >= wd) return;
        }
        if (!s_.RailGapFlagA) {
            if (kind == 'G' && s_.RailGapA >= wdz) return;
        }
        if (kind == 'g' && !s_.RailGapFlagA) return;
        if (!adapted_ && access_ && s_.HasAccess && kind == 'G' && s_.AccessRailType > 0) {
            // With Access921 the article stays but its count becomes 0; otherwise the access
            // railing takes the type one above the usual one.
            if (s_.Access921)
                r.ExtNo = 0;
            else
                r.FExtTyp = s_.AccessRailType + 1;
        }
        if (kind == 'R') {
            // Only the types named are exchanged for the column code, for example 171 for 173 or
            // 116 for 177; others stay as they are.
            if (oddSystem_ && s_.ColumnCode == 5) {
                const int32_t t = r.FExtTyp;
                if (t <= 300)
                    r.FExtTyp = t == 171 ? 173 : t == 116 ? 177 : t;
                else
                    r.FExtTyp = t == 371 ? 373 : t == 316 ? 377 : t;
            } else if (!oddSystem_ && s_.ColumnCode == 9) {
                r.FExtTyp = r.FExtTyp == 491 ? 495 : r.FExtTyp == 516 ? 496 : r.FExtTyp;
            } else if (!oddSystem_ && s_.ColumnCode == 5) {
                r.FExtTyp = r.FExtTyp == 491 ? 493 : r.FExtTyp == 516 ? 497 : r.FExtTyp;
            }
        }
        CommonRules(Step::AH, kind);
        if (kind == 'R') {
            // This is the 5/2 frame that the gap test above let through.
            if (Is52() && !s_.GapFlagA && s_.GapA >= wdz) {
                r.FExtTyp = s_.EndDeck ? 211 : 511;
            } else if (s_.Node511) {
                if (!oddSystem_ && manufact_ != 5) r.FExtTyp = 511;
            } else if (s_.NegativeArc && (EndLetter() == 'R' || EndLetter() == 'A')) {
                r.FExtTyp = manufact_ == 5 ? (oddSystem_ ? 412 : 212) : 314;
            }
            // Added after the replacements, so it counts on top of them: 511 becomes 581.
            if (s_.Node70) r.FExtTyp += 70;
        }
        Emit(rep);
        Companions(Step::AH, kind, false);
    }

    // Reports the outer side of the top end. The listed mirror types and Raise compare exact
    // numbers, so they come before the offsets of 10, 50 and 40.
    void AA() {
        TCompRec& r = rec();
        const char kind = kind_;
        Start(kind == 'E' ? 'B' : kind);
        char rep;
        if (!Lookup(Step::AA, kind, rep)) return;
        if (kind == 'E') rep = 'B';
        if (rep == 'B' && variant_ == 'K' && mirrorDeckK_) r.FExtTyp += 2;
        if (mirrorNode_) {
            if (kind == 'R' && OneOf(r.FExtTyp, {872, 882, 887, 897})) r.FExtTyp += 1;
            if (kind == 'S' && OneOf(r.FExtTyp, {291, 296, 491, 496})) r.FExtTyp += 1;
        }
        Raise(true);
        if (s_.Node10 && manufact_ == 22) r.FExtTyp += 10;
        // Replaces whatever the earlier rules produced for the frame; the 'Q' companion is left
        // out as well.
        if (kind == 'R' && s_.TopNodeFlag) r.FExtTyp = 856;
        RailRule(kind);
        // Here the offset belongs to DiagonalDir 1, while on the H steps it belongs to -1.
        if (rep == 'B' && s_.DiagonalDir == 1) r.FExtTyp += 40;
        Emit(rep);
        if (kind == 'R' && !s_.TopNodeFlag) {
            if (const TExtension* q = First(s_.Ext.AA, 'Q')) {
                r.FExtTyp = q->Ext_Typ;
                r.ExtNo = q->Ext_No;
                Emit('Q');
            }
        } else if (kind == 'G') {
            const int32_t t = r.FExtTyp;
            if ((!oddSystem_ && OneOf(t, {364, 366, 368})) || OneOf(t, {414, 416, 418})) Emit('g');
            // The 'A' companion needs an entry in both lists, though its article comes from A-A.
            if (First(s_.Ext.AH, 'A')) {
                if (const TExtension* a = First(s_.Ext.AA, 'A')) {
                    r.FExtTyp = a->Ext_Typ;
                    r.ExtNo = a->Ext_No;
                    Emit('A');
                }
            }
        } else if (rep == 'B' && s_.TypeH_A == 0) {
            r.FExtTyp = 201;
            r.ExtNo = 1;
            r.ServiceNo = ServiceOf(st().Width_AI, 'K');
            Emit('H');
        }
    }
};

}  // namespace

// Post parts get even numbers and bay parts the odd number just before their column. With
// firstColumn 1, column 3 gives 4 for a post kind and 3 for a bay kind.
int32_t ComponentColumnNo(char kind, int32_t column, int32_t firstColumn) {
    int64_t c = 2 * (static_cast<int64_t>(column) - firstColumn);
    if (!IsPostKind(kind)) c -= 1;
    return static_cast<int32_t>(std::clamp<int64_t>(c, INT32_MIN, INT32_MAX));
}

void PutComponent(PlacementState& s, bool lrMirror, char levelKind, char kind, int32_t levelNo,
                  int32_t column, char variant) {
    // Returns before an Emitter exists, so s.Comp stays unchanged. For the three valid kinds
    // Prefill writes to it even if no part is found.
    if (levelKind != 'Z' && levelKind != 'G' && levelKind != 'A') return;
    Emitter(s, lrMirror, levelKind, kind, levelNo, column, variant).Run();
}

// Reports the 'V' entry of the A-H or Z-H list and does nothing for other level kinds or without
// an entry. It fills the record itself, and a service number in the entry takes precedence over
// the choice by variant.
void PutExtensionV(PlacementState& s, char levelKind, char subKind, char variant, int32_t levelNo,
                   int32_t column) {
    const TExtension* v = nullptr;
    int32_t width = 0;
    if (levelKind == 'A') {
        v = InputModel::FindExtension(s.Ext.AH, 'V');
        width = s.Stripe.Width_AH;
    } else if (levelKind == 'Z') {
        v = InputModel::FindExtension(s.Ext.ZH, 'V');
        width = s.Stripe.Width_ZH;
    }
    if (!v) return;
    TCompRec& r = s.Comp;
    r.StripeNo = s.Stripe.Stripe_No;
    r.DepthNo = 0;
    r.ColumnNo = ComponentColumnNo('V', column, s.FirstColumn);
    r.LevelNo = levelNo;
    r.LRMirror = 0;
    r.AI_Width = width;
    r.ExtKind = 'V';
    r.W_Kind = 'S';
    r.FieldKind = 'H';
    r.FExtTyp = v->Ext_Typ;
    r.ExtNo = v->Ext_No;
    if (v->Service_No >= 1) {
        r.ServiceNo = v->Service_No;
    } else if (variant == ' ') {
        r.ServiceNo = s.MainServiceNo;
    } else if (variant == 'P') {
        // For variant 'P' the service comes from the 'A' entry of the outer list, or of the H list
        // when the outer one is empty.
        const ExtensionList* list;
        if (levelKind == 'Z' && subKind != 'A')
            list = s.Ext.ZA.empty() ? &s.Ext.ZH : &s.Ext.ZA;
        else
            list = s.Ext.AA.empty() ? &s.Ext.AH : &s.Ext.AA;
        if (const TExtension* a = InputModel::FindExtension(*list, 'A'))
            r.ServiceNo = a->Service_No >= 1 ? a->Service_No : s.MainServiceNo;
    } else if (variant == 'K') {
        const TStripeRec& t = s.Stripe;
        // The outer width is preferred and the inner one used if it is not positive. With neither,
        // the main service applies.
        const int32_t w1 = subKind == 'A' ? t.Width_AA : t.Width_ZA;
        const int32_t w2 = subKind == 'A' ? t.Width_AI : t.Width_ZI;
        const int32_t w = w1 > 0 ? w1 : w2;
        r.ServiceNo = w > 0 ? (s.ServiceOfWidth ? s.ServiceOfWidth(w, 'K') : -1) : s.MainServiceNo;
    }
    if (s.PutComp) s.PutComp(r);
}

}  // namespace bravik
