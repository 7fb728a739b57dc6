// What the presettings dialogs show and what comes back from them: the
// scaffold record, the kind-code table and the measurement transfer, each
// checked as a whole before it reaches the stripe settings.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/doc/projectfile/presettings.h"
#include "app/model/circular_wall.h"
#include "app/rigging/presettings/presettings_link.h"
#include "app/rigging/presettings/presettings_state.h"
#include "platform/ui/file_dialog.h"

namespace presettings_detail {

// The kernel refuses millimetre values beyond this range; nothing outside
// it is taken from its dialogs either.
constexpr int64_t kMaxMillimetres = 10'000'000;
constexpr int32_t kFullTurn = 36000;  // hundredths of a degree
// More records than any length list holds: a kernel that keeps answering
// is cut off here and its answer refused.
constexpr size_t kMaxTransferRecords = 10'000;
// The length kinds sent to the dialog, in sending order. MeasurementsToSend skips every other
// letter, while TransferFault accepts any ASCII letter on the way back.
constexpr char kTransferLetters[] = "SERKU";

bool IsMillimetres(int64_t v) {
    return v >= -kMaxMillimetres && v <= kMaxMillimetres;
}

// Compares ranges instead of calling isalpha, so the result depends neither on the locale nor on
// the sign of char.
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The two end marks stand for a snapped end, not for a length, so they are accepted by value
// before the range is tried.
bool IsEndOffset(int32_t v) {
    return v == kOverstandAtMax || v == kOverstandAtMin || IsMillimetres(v);
}

// A code of the record: letters, then blank or zero padding only.
bool IsCountryCode(const char (&code)[4]) {
    // Counts the leading letters; from there on only padding may follow. "DE" with two blanks
    // passes, while "D E" fails because a letter comes after the padding has begun. A code of
    // padding alone passes too.
    size_t i = 0;
    while (i < 4 && IsAsciiLetter(code[i])) ++i;
    for (; i < 4; ++i) {
        if (code[i] != ' ' && code[i] != '\0') return false;
    }
    return true;
}

// The currency text beside it: no control characters.
bool IsPlainCode(const char (&code)[4]) {
    for (char c : code) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c != '\0' && (u < 0x20 || u == 0x7F)) return false;
    }
    return true;
}

// Undoes the padding of PutCode, so that a code can be compared with the document's text. All four
// bytes may be in use without a terminator, hence the bounded length.
std::string CodeText(const char (&code)[4]) {
    std::string text(code, strnlen(code, 4));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Writes the code blank-padded and without a terminator; readers must stop after four bytes, as
// CodeText does. The memcpy takes all of the cut text, so the limit given to CutUtf8 is what keeps
// it inside the array.
void PutCode(char (&code)[4], const std::string& text) {
    std::memset(code, ' ', 4);
    const std::string cut = CutUtf8(text, 4);
    std::memcpy(code, cut.data(), cut.size());
}

// Takes a value that is already in millimetres and drops the fraction. The limits are tested first
// because converting a double outside the 32-bit range to an integer is undefined; NaN passes no
// comparison and needs its own test.
int32_t SaturatingMillimetres(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The document's project texts in the record's order.
std::string* ProjectTextOf(CVELMDoc& doc, int k) {
    // The pointer leads into the document itself, so writing through it changes the project. k
    // must be 0 to 4 and is not checked here; the order has to match kProjectTextSizes and
    // ProjectTexts, which are walked with the same index.
    TProject& p = doc.m_Project;
    std::string* texts[5] = {&p.Name, &p.Author, &p.Info, &p.Reference, &p.Client};
    return texts[k];
}

// Why the record cannot be taken; empty when it can.
std::string ScaffoldRecordFault(const ScaffoldDialogRecord& r, int stripe) {
    // Texts and languages are checked for the project presettings alone, because
    // ApplyScaffoldDialogRecord reads them only for stripe 0. The end offsets below are likewise
    // checked only for a real stripe.
    if (stripe == 0) {
        for (int k = 0; k < 5; ++k) {
            const char* value = r.ProjectTexts[k].NewValue;
            const auto size = static_cast<size_t>(kProjectTextSizes[k]);
            // strnlen gives the full size when no terminator lies within it, so the longest text
            // accepted has size - 1 bytes. A null value means the text was not edited and is fine.
            if (value && strnlen(value, size) == size) return "project text too long";
        }
        if (!IsCountryCode(r.Language1) || !IsPlainCode(r.Language2)) return "language code";
    }
    if (r.Manufact_No < 0 || r.System_No < 0 || r.Wrench_Size < 0) return "system number";
    if (stripe > 0 && (!IsEndOffset(r.LeftOverstand) || !IsEndOffset(r.RightOverstand)))
        return "end offset";
    for (int32_t d : {r.Wall_Distance, r.Circle_Distance, r.Eaves_Distance, r.Roof_Distance}) {
        if (!IsMillimetres(d)) return "distance";
    }
    if (r.Angle_Mode < 0 || r.Angle_Mode > kFullTurn || r.Circle_Mode < 0 ||
        r.Circle_Mode > kFullTurn)
        return "angle";
    return {};
}

// Why the table cannot be taken; empty when it can.  Only entries that
// reach the settings are looked at (the others are ignored anyway).
std::string KindCodeTableFault(const KindCodeTable& table, const TStripeSettings& settings) {
    for (int e = 0; e < kKindCodeEntries; ++e) {
        const KindCodeEntry& entry = table.Entries[e];
        // Reverses the numbering of KindCodeEntryOf. Entry 4 gives c = 5, which is level letter 1
        // and field letter 2; c starts at 1, so the pair of the two first letters has no entry.
        const int c = e + 1;
        if (entry.Present > 1) return "entry " + std::to_string(e) + ": present flag";
        const bool exists = settings.FindLFKind(kKindCodeLevels[c / 3], kKindCodeFields[c % 3]);
        // The same condition under which ApplyKindCodeTable leaves an entry alone. If that
        // function begins to use such entries, this skip has to go as well. The present flag is
        // checked before it, for ignored entries too.
        if (entry.Present == 0 && !exists) continue;
        if (!IsAsciiLetter(entry.W_Kind) || !IsAsciiLetter(entry.H_Kind))
            return "entry " + std::to_string(e) + ": kind letter";
        if (!IsMillimetres(entry.Width) || !IsMillimetres(entry.Height))
            return "entry " + std::to_string(e) + ": size";
    }
    return {};
}

std::string TransferFault(const MeasurementTransferRec& r) {
    if (!IsAsciiLetter(r.Kind)) return "kind letter";
    // A record without a positive priority carries no length. TakeMeasurementsBack uses it only to
    // open its kind, so the remaining fields are not looked at.
    if (r.Priority <= 0) return {};
    if (r.Measurement <= 0 || r.Measurement > kMaxMillimetres) return "length";
    if (r.Anchor_Grid < 0 || r.Anchor_Grid > kMaxMillimetres) return "anchor grid";
    return {};
}

// Step 3 of the scaffold record: one end of the stripe.
bool ApplyEndOffset(CVELMDoc& doc, TStripe& stripe, StripeSide side, int32_t value) {
    // An unchanged value returns before anything is touched, so confirming the dialog without
    // edits leaves position and locks as they are. The result tells the caller whether the end
    // changed.
    if (value == stripe.Overstand(side)) return false;
    stripe.SetEndPosition(side, value);
    // Only a real measure fixes an end; 0 and the two end marks leave it free. Going from 0 to 250
    // wants a lock, going from 250 to 300 keeps the one already there.
    const bool fixed = value != 0 && value != kOverstandAtMax && value != kOverstandAtMin;
    // ToggleFixedEnd is not told which state is wanted, so it is called only when the present lock
    // differs from it.
    if (fixed != stripe.Locked(side)) {
        stripe.ToggleFixedEnd(side);
        // The facing end of the neighbouring wall's stripe goes along.
        const bool left = side == StripeSide::Left;
        // The left end meets the previous wall and the right end the next one. The neighbour's
        // wall number also serves as its stripe number below.
        const c_Wall* wall = stripe.Wall;
        const c_Wall* neighbour = wall ? (left ? wall->m_prevWall : wall->m_nextWall) : nullptr;
        if (neighbour && neighbour->m_scaffold != 0) {
            if (TStripe* other = doc.GetStripe(neighbour->m_number))
                other->ToggleFixedEnd(left ? StripeSide::Right : StripeSide::Left);
        }
    }
    return true;
}

// A changed circle distance moves the stripe when the scaffold runs inside
// the circle.
bool CircleDistanceMovesStripe(const CVELMDoc& doc, int stripe) {
    // The cast gives null for a straight or missing wall, and the answer is then false.
    const auto* circ = dynamic_cast<const c_CircWall*>(doc.GetWall(stripe));
    return circ && circ->m_radius < circ->m_surfaceRadius;
}

void FillScaffoldDialogRecord(CVELMDoc& doc, int stripe) {
    LinkStateData& s = LinkState();
    // Stripe and document are remembered here, before the settings are looked up. The answer of
    // the dialog is applied to the stripe noted here, and is refused when it belongs to another
    // document.
    s.dialogStripe = stripe;
    s.dialogDoc = &doc;
    ScaffoldDialogRecord& r = s.record;
    // Cleared before the settings are tested, so that a stripe without settings does not show the
    // values of the dialog opened before it.
    r = ScaffoldDialogRecord{};
    const TStripeSettings* settings = doc.GetStripeSettings(stripe);
    if (!settings) return;
    if (stripe == 0) {
        for (int k = 0; k < 5; ++k) {
            std::vector<char>& buffer = s.textBuffers[k];
            const auto size = static_cast<size_t>(kProjectTextSizes[k]);
            // The buffer is filled with zeros at full size and the text is cut to one byte less,
            // which leaves a terminator in every case. The record only points at these buffers, so
            // they live in the link state and must not be resized while the dialog is open.
            buffer.assign(size, '\0');
            const std::string text = CutUtf8(*ProjectTextOf(doc, k), size - 1);
            std::memcpy(buffer.data(), text.data(), text.size());
            r.ProjectTexts[k] = {buffer.data(), nullptr};
        }
        r.ProjectNumber1 = doc.Erection_Factor;
        r.ProjectNumber2 = doc.BasicAvailabilityWeeks;
    }
    r.Stripe_No = settings->Stripe_No;
    r.Manufact_No = settings->Manufact_No;
    r.System_No = settings->System_No;
    r.Wrench_Size = settings->Wrench_Size;
    PutCode(r.Language1, doc.Project_Country_KZ);
    PutCode(r.Language2, doc.m_LanguageName);
    if (const TStripe* st = stripe >= 1 ? doc.GetStripe(stripe) : nullptr) {
        r.RightOverstand = st->RightOverstand;
        r.LeftOverstand = st->LeftOverstand;
    }
    r.Wall_Distance = settings->Wall_Distance;
    r.Circle_Distance = settings->Circle_Distance;
    r.Eaves_Distance = settings->Eaves_Distance;
    r.Roof_Distance = settings->Roof_Distance;
    r.Angle_Mode = settings->Angle_Mode;
    r.Circle_Mode = settings->Circle_Mode;
}

void BuildKindCodeTable(CVELMDoc& doc, int stripe) {
    LinkStateData& s = LinkState();
    s.dialogStripe = stripe;
    s.dialogDoc = &doc;
    // The table is allocated once and then reused, so its address stays the same from one dialog
    // to the next. It is emptied before filling and stays empty for a stripe without settings.
    if (!s.table) s.table = std::make_unique<KindCodeTable>();
    *s.table = KindCodeTable{};
    if (const TStripeSettings* settings = doc.GetStripeSettings(stripe))
        FillKindCodeTable(*settings, *s.table);
}

void SendMeasurements(CVELMDoc& doc, int stripe) {
    LinkStateData& s = LinkState();
    s.dialogStripe = stripe;
    s.dialogDoc = &doc;
    const TStripeSettings* settings = doc.GetStripeSettings(stripe);
    if (!settings) return;
    // The list is never empty: it opens with a record without a kind letter, so one call reaches
    // the kernel even when the stripe has no lengths at all.
    for (MeasurementTransferRec& rec : MeasurementsToSend(*settings))
        CallKernel(LinkKernel().transferMeasurements, &rec);
}

}  // namespace presettings_detail

namespace pd = presettings_detail;

// Gives the entry number of a level and field letter, or -1 when the pair has none. Level letter 1
// with field letter 0 gives 3 * 1 + 0 - 1 = 2; letter 0 with letter 0 gives -1 and is refused.
int KindCodeEntryOf(char levelKind, char fieldKind) {
    const char* level = std::strrchr(kKindCodeLevels, levelKind);
    const char* field = std::strrchr(kKindCodeFields, fieldKind);
    // A search for the zero character finds the end of the string and not null, so empty letters
    // must be refused by hand.
    if (levelKind == '\0' || fieldKind == '\0' || !level || !field) return -1;
    const int e = 3 * static_cast<int>(level - kKindCodeLevels) +
                  static_cast<int>(field - kKindCodeFields) - 1;
    return e >= 0 && e < kKindCodeEntries ? e : -1;
}

void FillKindCodeTable(const TStripeSettings& settings, KindCodeTable& table) {
    table = KindCodeTable{};
    // Walks forward, so that of two kinds with the same letters the later one sets the sizes. That
    // is also the one FindLFKind returns.
    for (int i = 0; i < settings.LF_Kinds.GetSize(); ++i) {
        const TLF_Kind* lf = settings.LF_Kinds.GetAt(i);
        const int e = lf ? KindCodeEntryOf(lf->LevelKind, lf->FieldKind) : -1;
        if (e < 0) continue;
        KindCodeEntry& entry = table.Entries[e];
        entry.Width = lf->Width;
        entry.Height = lf->Height;
        entry.W_Kind = lf->W_Kind;
        entry.H_Kind = lf->H_Kind;
        for (int x = 0; x < lf->Extensions.GetSize(); ++x) {
            const TExtension* ext = lf->Extensions.GetAt(x);
            const char* letter = ext && ext->Ext_Kind != '\0'
                                     ? std::strchr(kKindCodeExtensionLetters, ext->Ext_Kind)
                                     : nullptr;
            if (!letter) continue;
            // The position of the letter is the slot number, and ApplyKindCodeTable turns it back
            // into the letter. Each letter has a single slot, so the last extension with that
            // letter is the one shown.
            entry.Slots[letter - kKindCodeExtensionLetters] = {ext->Ext_Typ, ext->Ext_No,
                                                               ext->Service_No};
        }
    }
}

std::vector<MeasurementTransferRec> MeasurementsToSend(const TStripeSettings& settings) {
    std::vector<MeasurementTransferRec> records;
    records.push_back(MeasurementTransferRec{'P', 0, {0, 0}, 0, 0, 0, 0});
    // Goes letter by letter, so the lengths of one kind lie next to each other whatever the order
    // of LengthKinds.
    for (const char* k = pd::kTransferLetters; *k != '\0'; ++k) {
        const TLengthKind* kind = settings.FindLengthKind(*k);
        if (!kind) continue;
        for (int i = 0; i < kind->Lengths.GetSize(); ++i) {
            if (const TMeasurement* m = kind->Lengths.GetAt(i))
                records.push_back(MeasurementTransferRec{
                    'P', *k, {0, 0}, m->Measurement, m->Anchor_Grid, m->Service_No, m->Priority});
        }
    }
    return records;
}

// Returns true when the document changed, and false when the answer belongs to another document,
// is refused or brings nothing new. The record is checked whole before the first write, so a
// refused one leaves nothing half applied.
bool ApplyScaffoldDialogRecord(CVELMDoc& target, const ScaffoldDialogRecord& r) {
    CVELMDoc* doc = nullptr;
    TStripeSettings* settings = pd::DialogSettings(doc);
    if (!settings || doc != &target) return false;
    const int stripe = pd::LinkState().dialogStripe;
    if (const std::string fault = pd::ScaffoldRecordFault(r, stripe); !fault.empty()) {
        LogPrintf("Rüstvorgaben von Rüstbahn %d nicht übernommen: %s", stripe, fault);
        return false;
    }
    bool anything = false;

    // 1. Project texts and languages (project presettings only).
    if (stripe == 0) {
        for (int k = 0; k < 5; ++k) {
            const char* value = r.ProjectTexts[k].NewValue;
            if (!value) continue;
            *pd::ProjectTextOf(*doc, k) = value;
            // The first text is the project's name, which is also the document's title.
            if (k == 0) doc->SetTitle(value);
            doc->SetModifiedFlag(true);
            anything = true;
        }
        // The padding is stripped before comparing; otherwise a short code would come back with
        // its blanks and count as a change each time. The language text beside it is taken only
        // together with a changed code.
        const std::string language = pd::CodeText(r.Language1);
        if (language != doc->Project_Country_KZ) {
            doc->Project_Country_KZ = language;
            doc->m_LanguageName = pd::CodeText(r.Language2);
            pd::CallKernel(pd::LinkKernel().setDbLanguage, language.c_str());
            doc->SetModifiedFlag(true);
            anything = true;
        }
    }

    // 2. System.
    bool system = false;
    if (r.Manufact_No != settings->Manufact_No || r.System_No != settings->System_No ||
        r.Wrench_Size != settings->Wrench_Size) {
        // A stripe takes all three numbers, and so does the project while its wrench size stays. A
        // new project wrench size goes the other way: manufacturer and system numbers in the
        // record are then not taken, and if DiscardScaffold returns false the old size stays and
        // system remains false.
        if (stripe >= 1 || r.Wrench_Size == settings->Wrench_Size) {
            settings->Manufact_No = r.Manufact_No;
            settings->System_No = r.System_No;
            settings->Wrench_Size = r.Wrench_Size;
            system = true;
        } else if (const bool rigged = doc->m_bScaffoldExists; !rigged || doc->DiscardScaffold()) {
            // The project's wrench size alone; a rigged scaffold goes first,
            // and with it the constructions of the old size.
            if (rigged) doc->m_Constructions.RemoveAll();
            settings->Wrench_Size = r.Wrench_Size;
            system = true;
        }
    }

    // 3. End offsets.
    bool ends = false;
    TStripe* st = stripe >= 1 ? doc->GetStripe(stripe) : nullptr;
    if (st) {
        // The |= always evaluates its right side. With || the right end would be skipped as soon
        // as the left one had changed.
        ends |= pd::ApplyEndOffset(*doc, *st, StripeSide::Left, r.LeftOverstand);
        ends |= pd::ApplyEndOffset(*doc, *st, StripeSide::Right, r.RightOverstand);
    }

    // 4. Distances.
    bool distances = false;
    bool rebuild = false;
    bool eaves = false;
    if (r.Wall_Distance != settings->Wall_Distance ||
        r.Circle_Distance != settings->Circle_Distance ||
        r.Eaves_Distance != settings->Eaves_Distance ||
        r.Roof_Distance != settings->Roof_Distance || r.Angle_Mode != settings->Angle_Mode ||
        r.Circle_Mode != settings->Circle_Mode) {
        // Both flags compare the record with the old settings, so they must be worked out before
        // the assignments below. Changes of eaves or roof distance or of the two modes do not ask
        // for a rebuild.
        rebuild = r.Wall_Distance != settings->Wall_Distance ||
                  (r.Circle_Distance != settings->Circle_Distance &&
                   pd::CircleDistanceMovesStripe(*doc, stripe));
        eaves = r.Eaves_Distance != settings->Eaves_Distance;
        settings->Wall_Distance = r.Wall_Distance;
        settings->Circle_Distance = r.Circle_Distance;
        settings->Eaves_Distance = r.Eaves_Distance;
        settings->Roof_Distance = r.Roof_Distance;
        settings->Angle_Mode = r.Angle_Mode;
        settings->Circle_Mode = r.Circle_Mode;
        distances = true;
    }

    // 5. What follows from it.
    if (!system && !ends && !distances) return anything;
    doc->SetModifiedFlag(true);
    if (stripe == 0) {
        // Every stripe takes the project's system (the scaffold part: its
        // own distances and heights stay).
        if (system) {
            // Starts at 1 because entry 0 holds the project's own settings, the source of the
            // copy.
            for (int n = 1; n < doc->m_StripeSettings.GetSize(); ++n) {
                if (TStripeSettings* other = doc->GetStripeSettings(n))
                    other->CopyScaffoldPart(*settings);
            }
        }
        return true;
    }
    // After a rebuild st may point to a stripe that is gone and must not be used again. The
    // settings are still read and written below, so this step relies on RebuildStripes leaving
    // them in place.
    if (rebuild) doc->RebuildStripes();
    doc->UpdateAllViews(nullptr, kHintEverything);
    const c_Wall* wall = doc->GetWall(settings->Wall_No);
    if (eaves && wall) {
        // The wall height in metres becomes millimetres, less the new eaves distance, which was
        // stored in step 4. A height of 8.5 with a distance of 200 gives 8500 - 200 = 8300.
        const int32_t top =
            pd::SaturatingMillimetres(wall->m_planStart.z * 1000.0 - settings->Eaves_Distance);
        settings->Y_Abs = top;
        // The rebuild made a new stripe object; take it afresh.
        if (TStripe* now = doc->GetStripe(stripe)) now->TopHeight = top;
        // The views were refreshed before the top height was set, so they need it again.
        doc->UpdateAllViews(nullptr, kHintEverything);
    }
    return true;
}

// An entry whose present flag is 0 can only change the sizes of an existing kind. With the flag
// set, its slots replace the extensions: the kind is added if missing, or removed when no slot is
// used. Returns whether anything was applied; a set flag counts as a change even if the values are
// equal.
bool ApplyKindCodeTable(CVELMDoc& target, const KindCodeTable& table) {
    CVELMDoc* doc = nullptr;
    TStripeSettings* settings = pd::DialogSettings(doc);
    if (!settings || doc != &target) return false;
    const int stripe = pd::LinkState().dialogStripe;
    if (const std::string fault = pd::KindCodeTableFault(table, *settings); !fault.empty()) {
        LogPrintf("Ausbauvorgaben von Rüstbahn %d nicht übernommen: %s", stripe, fault);
        return false;
    }
    bool changed = false;
    bool rebuild = false;
    const auto copySizes = [&](TLF_Kind& lf, const KindCodeEntry& entry) {
        if (lf.Width == entry.Width && lf.Height == entry.Height && lf.W_Kind == entry.W_Kind &&
            lf.H_Kind == entry.H_Kind)
            return;
        // Has to come before the assignment, which would make the widths equal. Only a new width
        // on level 'Z' calls for new stripes; heights, letters and other levels do not.
        if (lf.LevelKind == 'Z' && lf.Width != entry.Width) rebuild = true;
        lf.Width = entry.Width;
        lf.Height = entry.Height;
        lf.W_Kind = entry.W_Kind;
        lf.H_Kind = entry.H_Kind;
        changed = true;
    };
    // The index of the kind FindLFKind finds (the last of its letters).
    const auto indexOf = [&](char level, char field) {
        for (int i = settings->LF_Kinds.GetSize() - 1; i >= 0; --i) {
            const TLF_Kind* lf = settings->LF_Kinds.GetAt(i);
            if (lf && lf->LevelKind == level && lf->FieldKind == field) return i;
        }
        return -1;
    };
    for (int e = 0; e < kKindCodeEntries; ++e) {
        const KindCodeEntry& entry = table.Entries[e];
        const int c = e + 1;
        const char level = kKindCodeLevels[c / 3];
        const char field = kKindCodeFields[c % 3];
        const int at = indexOf(level, field);
        // For a pair without a kind the index is -1, and GetAt must answer that with null:
        // everything below tells an existing kind by this pointer.
        TLF_Kind* lf = settings->LF_Kinds.GetAt(at);
        if (entry.Present == 0) {
            if (lf) copySizes(*lf, entry);
            continue;
        }
        changed = true;
        bool any = false;
        for (const KindCodeSlot& slot : entry.Slots) any |= slot.Ext_Typ != 0;
        if (!any) {
            if (lf) {
                // The kind is destroyed with its place in the list, so lf is dead from here and
                // the entry ends. Later indices shift, which does no harm because indexOf searches
                // anew for each entry.
                settings->LF_Kinds.RemoveAt(at);
                if (level == 'Z') rebuild = true;
            }
            continue;
        }
        if (lf) {
            // The old extensions go first, so that one whose slot came back unused disappears.
            lf->Extensions.Clear();
        } else {
            // The 'S' and the 2000 are only starting values; copySizes below puts the entry's own
            // in. The width is already the entry's, so copySizes sees no difference there and the
            // rebuild flag must be set here.
            lf = settings->LF_Kinds.Add(
                std::make_unique<TLF_Kind>(level, field, entry.W_Kind, 'S', entry.Width, 2000));
            if (level == 'Z') rebuild = true;
        }
        for (int k = 0; k < kKindCodeSlots; ++k) {
            const KindCodeSlot& slot = entry.Slots[k];
            if (slot.Ext_Typ != 0)
                lf->Extensions.Add(std::make_unique<TExtension>(
                    kKindCodeExtensionLetters[k], slot.Ext_Typ, slot.Ext_No, slot.Service_No));
        }
        copySizes(*lf, entry);
    }
    if (changed) {
        doc->SetModifiedFlag(true);
        if (stripe == 0) {
            // The project's kinds replace those of every stripe, whatever the stripe had of its
            // own. This stands before the rebuild, which therefore meets the final kinds.
            for (int n = 1; n < doc->m_StripeSettings.GetSize(); ++n) {
                if (TStripeSettings* other = doc->GetStripeSettings(n))
                    settings->CopyLFKinds(other->LF_Kinds);
            }
        }
    }
    if (rebuild) {
        doc->RebuildStripes();
        doc->UpdateAllViews(nullptr, kHintEverything);
    }
    return changed;
}

// Replaces only the length kinds the dialog names; the others keep their lists. Returns false,
// with nothing changed, when the answer is refused or empty.
bool TakeMeasurementsBack(CVELMDoc& target) {
    CVELMDoc* doc = nullptr;
    TStripeSettings* settings = pd::DialogSettings(doc);
    if (!settings || doc != &target) return false;
    const int stripe = pd::LinkState().dialogStripe;
    // Everything the dialog answers is read and checked before any of it
    // replaces a length list.
    std::vector<MeasurementTransferRec> records;
    for (;;) {
        MeasurementTransferRec rec{};
        rec.Cmd = 'G';
        if (pd::CallKernel(pd::LinkKernel().transferMeasurements, &rec) <= 0) break;
        // Tested before the record is stored, so exactly 10,000 records are still accepted and one
        // more refuses the whole answer.
        if (records.size() == pd::kMaxTransferRecords) {
            LogPrintf("Längenvorgaben von Rüstbahn %d nicht übernommen: mehr als %d Längen", stripe,
                      static_cast<int>(pd::kMaxTransferRecords));
            return false;
        }
        if (const std::string fault = pd::TransferFault(rec); !fault.empty()) {
            LogPrintf("Längenvorgaben von Rüstbahn %d nicht übernommen: %s", stripe, fault);
            return false;
        }
        records.push_back(rec);
    }
    if (records.empty()) return false;

    // TransferFault let only letters through, so the first record always differs from this value
    // and kind is set before it is used.
    char previous = '\0';
    TLengthKind* kind = nullptr;
    for (const MeasurementTransferRec& rec : records) {
        // A change of letter opens the next kind and empties its list. Records of one letter must
        // therefore arrive together: a letter that returns after another one would clear what was
        // just added.
        if (rec.Kind != previous) {
            previous = rec.Kind;
            kind = settings->FindLengthKind(rec.Kind);
            if (kind) {
                kind->Lengths.Clear();
            } else {
                kind = settings->LengthKinds.Add(std::make_unique<TLengthKind>(rec.Kind));
            }
        }
        // Priority 0 is how a kind is emptied. Two 'S' records with priorities 1 and 2 followed by
        // one 'E' record with 0 leave two lengths under 'S' and none under 'E', which the loop
        // below then removes.
        if (rec.Priority > 0)
            kind->Lengths.Add(std::make_unique<TMeasurement>(rec.Measurement, rec.Anchor_Grid,
                                                             rec.Service_No, rec.Priority));
    }
    // Runs backwards because removing an entry moves the later ones down.
    for (int i = settings->LengthKinds.GetSize() - 1; i >= 0; --i) {
        const TLengthKind* k = settings->LengthKinds.GetAt(i);
        if (k && k->Lengths.GetSize() == 0) settings->LengthKinds.RemoveAt(i);
    }
    doc->SetModifiedFlag(true);
    return true;
}

void ImportStripePresettings(CVELMDoc& doc, int stripe) {
    platform::FileDialog dialog(
        true, "tks", g_DocumentServices.standardPresettingsPath.string(),
        platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT | platform::OFN_NOCHANGEDIR |
            platform::OFN_PATHMUSTEXIST | platform::OFN_FILEMUSTEXIST,
        GetTranslatedString(
            61227,
            "Scaffold Files (*.tks)|*.tks|Project Files (*.tkp)|*.tkp|All Files (*.*)|*.*||"));
    if (dialog.DoModal() != platform::IDOK) return;
    const std::string path = dialog.GetPathName();
    if (path.empty()) return;
    // A file that gives no settings changes nothing (no built-in values are
    // merged, no undo state is pushed).
    if (!ReadPresettingsFile(path)) {
        TranslatedMessageBox(208, "Error Opening File  '%s'", path);
        return;
    }
    // The stripes are rebuilt unless the stripe keeps its main field width.
    const auto mainWidth = [&]() -> const int32_t* {
        const TStripeSettings* s = stripe > 0 ? doc.GetStripeSettings(stripe) : nullptr;
        const TLF_Kind* lf = s ? s->FindLFKind('Z', 'H') : nullptr;
        return lf ? &lf->Width : nullptr;
    };
    const int32_t* before = mainWidth();
    // The number is copied because loading may replace the kind that before points into. For the
    // same reason noted is kept as a flag, so the old pointer is not needed afterwards.
    const int32_t width = before ? *before : 0;
    const bool noted = before != nullptr;
    doc.LoadPresettingsFile(&path, stripe);
    const int32_t* after = mainWidth();
    // A width of 700 before and after keeps the stripes. A different width, a main field missing
    // on either side, or an import into the project settings rebuilds them.
    if (!(stripe > 0 && noted && after && *after == width)) {
        doc.RebuildStripes();
        doc.UpdateAllViews(nullptr, kHintEverything);
    }
    // Saved last, so that the undo state holds the imported settings together with the rebuilt
    // stripes.
    doc.SaveUndoState(GetTranslatedString(301, "Import Scaffold Settings"));
}
