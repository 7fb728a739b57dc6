// The settings tree of a stripe: the state of the host's settings dialog as
// ITEM elements.  Distances, end offsets, staircases and circle settings
// ("1x"), length kinds ("2Lx"), the anchor value ("*2BS"), the lift of all
// sections ("*4A"), and the level/field kinds with their extensions ("3x").
#include <memory>
#include <string>

#include "app/doc/document/document.h"
#include "app/doc/log_file.h"
#include "app/exchange/xml_import_readers.h"
#include "app/exchange/xml_values.h"
#include "app/model/scaffold/stripe_settings.h"

namespace exchange {

namespace {

using platform::XmlElement;

// The child ITEMs that carry both "text" and "id".
std::vector<XmlElement> NamedItems(const XmlElement& parent) {
    // Looks at direct children only, in document order. An item without either attribute is left
    // out together with everything below it, so the loops of the settings tree never get to see
    // its sub-items.
    std::vector<XmlElement> items;
    for (const XmlElement& item : parent.Children("ITEM")) {
        if (item.Attribute("text") && item.Attribute("id")) items.push_back(item);
    }
    return items;
}

// A missing id reads as an empty string, so callers need only test the length or compare.
std::string IdOf(const XmlElement& item) {
    return item.Attribute("id").value_or("");
}

// The size test comes first because the subtraction would otherwise wrap around for a string
// shorter than the tail.
bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The value of a chosen item of "*2BS" and "*4A": the last chosen item with
// both a "value" that reads and an "anchorGrid".
std::optional<int32_t> ChosenValueWithGrid(const XmlElement& item) {
    std::optional<int32_t> result;
    for (const XmlElement& child : item.Children("ITEM")) {
        if (!IsChosen(child)) continue;
        const ValueAndGrid vg = ReadValueAndGrid(child);
        if (!vg.value || !vg.anchorGrid) continue;
        // Only the value is parsed; the grid merely has to be present. A later chosen item whose
        // value does not read leaves the earlier result standing.
        if (const auto v = ScanInt(*vg.value)) result = v;
    }
    return result;
}

// The kind's list takes ownership of the new extension. The returned pointer lets the caller
// adjust it afterwards, as is done for the copy made for the 'A' kind.
TExtension* AppendExtension(TLF_Kind& kind, char letter, int32_t typ, int32_t no, int32_t service) {
    return kind.Extensions.Add(std::make_unique<TExtension>(letter, typ, no, service));
}

}  // namespace

// Walks three levels of items: the group ("1A", "1U", "1R"), the setting within it, and the entry
// whose "text" is the value. Ids not tested here are passed over, and a setting the tree does not
// mention keeps what the project presettings gave it.
void LoadXmlDistances(const XmlElement& item, TStripeSettings& s) {
    for (const XmlElement& l1 : NamedItems(item)) {
        const std::string id1 = IdOf(l1);
        for (const XmlElement& l2 : NamedItems(l1)) {
            const std::string id2 = IdOf(l2);
            for (const XmlElement& l3 : NamedItems(l2)) {
                const std::string value = l3.Attribute("text").value_or("");
                if (id1 == "1A") {
                    if (id2 == "!1A1") {
                        MetresTextToMm(value, s.Wall_Distance);
                    } else if (id2 == "!1A2") {
                        MetresTextToMm(value, s.Eaves_Distance);
                        // Y_Abs must already hold the height of the wall's start, which
                        // load_xml_STRIPE sets before it reads the tree. With a start at 6000 and
                        // the text "0,5", the eaves distance becomes 500 and Y_Abs 5500. A text
                        // that does not read subtracts the distance copied from the presettings.
                        s.Y_Abs -= s.Eaves_Distance;
                    } else if (id2 == "!1A3") {
                        MetresTextToMm(value, s.Roof_Distance);
                    } else if (id2 == "!1A4") {
                        ReadStaircaseList(value, s);
                    }
                } else if (id1 == "1U") {
                    // The end offsets are the settings' overstands, which the
                    // document places the stripe ends from after the import.
                    if (id2 == "!1U1") {
                        // Unlike the distances above, an end offset whose text does not read
                        // becomes 0 instead of keeping the preset.
                        EndOffsetTextToMm(value, s.LeftOverstand);
                    } else if (id2 == "!1U2") {
                        EndOffsetTextToMm(value, s.RightOverstand);
                    }
                } else if (id1 == "1R") {
                    if (id2 == "!1R1") {
                        MetresTextToMm(value, s.Circle_Distance);
                    } else if (id2 == "*1R2" && IsChosen(l3)) {
                        // Here the choice lies in the id of the checked entry, not in its text. An
                        // unknown id leaves the mode as it was.
                        const std::string id3 = IdOf(l3);
                        if (id3 == "1R2#1") s.Circle_Mode = 100;
                        if (id3 == "1R2#2") s.Circle_Mode = 2250;
                        if (id3 == "1R2#3") s.Circle_Mode = 8900;
                    }
                }
            }
        }
    }
}

void LoadXmlLengthKinds(const XmlElement& item, TStripeSettings& s) {
    // The kinds copied from the project presettings are replaced, not merged. Once the host sends
    // this item, only its own kinds remain, even if that is none.
    s.LengthKinds.Clear();
    for (const XmlElement& l1 : NamedItems(item)) {
        const std::string id = IdOf(l1);
        std::unique_ptr<TLengthKind> kind;
        // The kind's letter is the third character of the id, so "2LS" would give 'S'. A shorter
        // id makes no kind, and its lengths are skipped below.
        if (id.size() >= 3) kind = std::make_unique<TLengthKind>(id[2]);
        int32_t priority = 0;
        for (const XmlElement& l2 : NamedItems(l1)) {
            if (!IsChosen(l2) || !kind) continue;
            const ValueAndGrid vg = ReadValueAndGrid(l2);
            const auto value = vg.value ? ScanInt(*vg.value) : std::nullopt;
            // The grid is counted in bays of the anchor spacing, as the
            // built-in presettings and the kernel take it.
            const auto grid = vg.anchorGrid ? ScanInt(*vg.anchorGrid) : std::nullopt;
            if (!value || !grid) continue;
            // The priority rises only for lengths that are accepted. Of three chosen items with an
            // unreadable second one, the first gets 1 and the third gets 2.
            kind->Lengths.Add(std::make_unique<TMeasurement>(*value, *grid, 0, ++priority));
        }
        // A kind is kept even when none of its lengths was usable.
        if (kind) s.LengthKinds.Add(std::move(kind));
    }
}

void LoadXmlAnchorGrid(const XmlElement& item, int32_t& anchor) {
    // The caller hands this value on to the "3x" branch by value, so "*2BS" has to come before
    // "3x" in the tree to have an effect there. Without a usable value the anchor stays as it was,
    // which is 0 at the start of a stripe.
    if (const auto v = ChosenValueWithGrid(item)) anchor = *v;
}

// Works on the whole document, not on the wall of the current stripe: every erection and
// dismantling section gets the same lift. If several stripes send a usable value, the last one
// read holds.
void LoadXmlSectionLift(const XmlElement& item, CVELMDoc& doc) {
    const auto v = ChosenValueWithGrid(item);
    if (!v) return;
    for (SectionsArray* list : {&doc.m_Erections, &doc.m_Dismantlements}) {
        for (int i = 0; i < list->GetSize(); ++i) {
            if (TSection* section = list->GetAt(i)) section->Lift_No = *v;
        }
    }
}

// ------------------------------------------------------------ extensions

void LoadXmlAusbauten(ImportState& state, const XmlElement& item, TStripeSettings& s,
                      int32_t anchor) {
    for (const XmlElement& l1 : NamedItems(item)) {
        const std::string id1 = IdOf(l1);
        for (const XmlElement& l2 : l1.Children()) {
            // This setting sits in a USERDATA directly below the group, so it has to be tested
            // before the filter that lets only ITEMs through. It writes the same field as "!1R1"
            // of the distances; whichever is read last holds.
            if (id1 == "3#11") {
                const auto data = UserData(l2);
                if (data && data->first == "value" && data->second == "1") s.Circle_Distance = -10;
            }
            if (l2.Name() != "ITEM" || !IsChosen(l2) || !l2.Attribute("text")) continue;
            // Both texts start empty for each chosen variant and are filled by its USERDATA
            // children. They reach only the ITEMs that follow them; an ITEM standing earlier
            // leaves the kind's height as it is.
            std::string height;
            std::string heightKind;
            for (const XmlElement& l3 : l2.Children()) {
                if (const auto data = UserData(l3)) {
                    if (data->first == "height") height = data->second;
                    if (data->first == "height_kind") heightKind = data->second;
                    LogPrintf("* SysFreeString(bstrItemL3ChildTagName) *");
                    continue;
                }
                LogPrintf("* SysFreeString(bstrItemL3ChildTagName) *");
                const std::string id3 = IdOf(l3);
                if (l3.Name() != "ITEM" || !l3.Attribute("text") || id3.empty()) continue;
                char level = 0;
                if (id1 == "*3A") level = 'A';
                if (id1 == "*3Z") level = 'Z';
                if (id1 == "*3G") level = 'G';
                // Items of this group fill the same 'Z' kinds as those of "*3Z", so the two groups
                // write to one set of heights and extensions.
                if (id1 == "*3T") {
                    level = 'Z';
                    state.copyE = true;
                }
                const char field = id3.back();
                LogPrintf("bstrAttribVal_ItemL3_ID");
                // Groups without a level letter, "3#11" among them, end here, as do ids whose last
                // character is not one of the three field letters.
                if (level == 0 || (field != 'H' && field != 'A' && field != 'I')) continue;

                // An existing kind is filled further, so values the host leaves out keep their
                // presetting. A new one starts with '?' for both kinds and with zero sizes.
                TLF_Kind* kind = s.FindLFKind(level, field);
                if (kind == nullptr)
                    kind = s.LF_Kinds.Add(std::make_unique<TLF_Kind>(level, field, '?', '?', 0, 0));
                if (const auto h = ScanInt(height)) kind->Height = *h;
                if (heightKind.size() == 1) kind->H_Kind = heightKind[0];
                LogPrintf("CALL load_xml_AUSBAU_Extensions(%c, %c)", level, field);
                LoadXmlAusbauExtensions(state, l3, *kind, anchor);

                // Copies the values into an extension of the 'A' kind's own, so a later change to
                // one kind does not reach the other. The flag is cleared even when there was
                // nothing to copy or no 'A' kind to receive it.
                if (state.copyE) {
                    TLF_Kind* a = s.FindLFKind('A', field);
                    const TExtension* e = kind->FindExtension('E');
                    if (a != nullptr && e != nullptr) {
                        TExtension* target = a->FindExtension('E');
                        if (target == nullptr) target = AppendExtension(*a, 'E', 0, 0, 0);
                        target->Ext_Typ = e->Ext_Typ;
                        target->Ext_No = e->Ext_No;
                        target->Service_No = e->Service_No;
                    }
                    state.copyE = false;
                }
                // Only the 'G' kind of field 'H' goes on. What follows reads the 'Z' kind as
                // filled so far, so "*3Z" must come before "*3G" in the tree.
                if (level != 'G' || field != 'H') continue;
                // The special level kind takes what the host sends only for
                // the intermediate one.
                const TLF_Kind* z = s.FindLFKind('Z', 'H');
                if (z == nullptr) continue;
                for (const char letter : {'A', 'F', 'U', 'V'}) {
                    const TExtension* from = z->FindExtension(letter);
                    // An extension the 'G' kind already has wins. If 'Z' holds 'A' and 'U' and 'G'
                    // was sent its own 'A', then 'G' keeps that and gains only 'U'.
                    if (from && !kind->FindExtension(letter))
                        AppendExtension(*kind, letter, from->Ext_Typ, from->Ext_No,
                                        from->Service_No);
                }
                TLF_Kind* top = s.FindLFKind('A', 'H');
                if (state.ausbauAHValue < 0 || top == nullptr) continue;
                for (const char letter : {'A', 'F'}) {
                    const TExtension* from = z->FindExtension(letter);
                    if (!from || top->FindExtension(letter)) continue;
                    TExtension* copy = AppendExtension(*top, letter, from->Ext_Typ, from->Ext_No,
                                                       from->Service_No);
                    // Changes the copy alone: with type 2 in the 'Z' kind, the 'A' kind gets 7 and
                    // 'Z' keeps 2. Any other value from 0 up copies the type unchanged.
                    if (state.ausbauAHValue == 5) copy->Ext_Typ += 5;
                }
            }
        }
    }
    LogPrintf("ENDE load_xml_AUSBAUTEN");
}

void LoadXmlAusbauExtensions(ImportState& state, const XmlElement& item, TLF_Kind& kind,
                             int32_t anchor) {
    std::optional<std::string> width;
    std::optional<std::string> widthKind;
    for (const XmlElement& c : item.Children()) {
        if (const auto data = UserData(c)) {
            if (data->first == "width") width = data->second;
            if (data->first == "width_kind") widthKind = data->second;
            // Width and kind are applied only once both have arrived, in whichever order. They
            // should stand before the ITEMs, because W_Kind decides below whether a "value" entry
            // may set the width.
            if (width && widthKind) {
                if (const auto w = ScanInt(*width)) kind.Width = *w;
                if (widthKind->size() == 1) {
                    kind.W_Kind = (*widthKind)[0];
                    // For 'S' the anchor value replaces the width sent: width "250" with an anchor
                    // of 300 gives 300.
                    if (kind.W_Kind == 'S') kind.Width = anchor;
                }
            }
            continue;
        }
        if (c.Name() != "ITEM") continue;
        const std::string idC = IdOf(c);
        if (idC.size() < 5) continue;
        const char letter = idC.back();
        // Set once a chosen item has filled the 'A' extension. The "AH" and "AF" items are its
        // unchosen siblings and count only after it, within the same parent.
        TExtension* rememberedA = nullptr;
        for (const XmlElement& d : c.Children("ITEM")) {
            if (IsChosen(d)) {
                std::optional<std::string> type, number, service, value;
                for (const XmlElement& e : d.Children()) {
                    const auto data = UserData(e);
                    if (!data) continue;
                    if (data->first == "Ext_Type") type = data->second;
                    if (data->first == "Ext_No") number = data->second;
                    if (data->first == "Service_No") service = data->second;
                    if (data->first == "value") value = data->second;
                    // The three entries may come in any order; nothing is written before the last
                    // of them is there.
                    if (type && number && service) {
                        TExtension* ext = kind.FindExtension(letter);
                        std::unique_ptr<TExtension> made;
                        if (ext == nullptr) {
                            made = std::make_unique<TExtension>(letter, 0, 0, 0);
                            ext = made.get();
                        }
                        if (const auto v = ScanInt(*type)) ext->Ext_Typ = *v;
                        // An extension that already existed stays in the list with type 0, and its
                        // number and service are left alone.
                        if (ext->Ext_Typ == 0) continue;  // a new one is dropped with `made`
                        // Moving the unique_ptr changes the owner, not the address, so ext can
                        // still be filled below.
                        if (made) kind.Extensions.Add(std::move(made));
                        if (const auto v = ScanInt(*number)) ext->Ext_No = *v;
                        // A service number of 0 does not overwrite the one already there.
                        if (const auto v = ScanInt(*service); v && *v != 0) ext->Service_No = *v;
                        if (letter == 'A') rememberedA = ext;
                    } else if (value && (kind.W_Kind == 'K' || kind.W_Kind == 'D')) {
                        if (const auto v = ScanInt(*value)) kind.Width = *v;
                    }
                }
                continue;
            }
            const std::string idD = IdOf(d);
            if (rememberedA == nullptr || idD.size() < 7) continue;
            if (EndsWith(idD, "AH")) {
                // Without a chosen value the setting stays as it was.
                if (const auto v = ReadItemValue(d)) state.ausbauAHValue = *v;
            } else if (EndsWith(idD, "AF")) {
                const auto v = ReadItemValue(d);
                // Only a value that was read and is 0 adds the 'F' extension, with the type,
                // number and service of 'A'. A missing value must not pass for 0.
                if (v && *v == 0)
                    AppendExtension(kind, 'F', rememberedA->Ext_Typ, rememberedA->Ext_No,
                                    rememberedA->Service_No);
            }
        }
    }
}

}  // namespace exchange
