// STRIPE elements: the presettings of one wall's stripe, made as a copy of
// the project presettings and filled from the element and its settings
// tree, and the host's fixed field layout of that stripe.
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "app/doc/document/document.h"
#include "app/doc/log_file.h"
#include "app/exchange/xml_import_readers.h"
#include "app/exchange/xml_values.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/stripes/stripe.h"

namespace exchange {

namespace {

using platform::XmlElement;

int32_t TruncMillimetres(double metres) {
    const double mm = std::trunc(metres * 1000.0);
    if (std::isnan(mm)) return 0;
    if (mm >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (mm <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(mm);
}

// "%d.%d": both numbers or none.
bool ScanSystemNumbers(std::string_view text, int32_t& manufacturer, int32_t& system) {
    const auto first = ScanInt(text);
    if (!first) return false;
    // The point must follow the first number's digits directly.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i >= text.size() || text[i] != '.') return false;
    const auto second = ScanInt(text.substr(i + 1));
    if (!second) return false;
    manufacturer = *first;
    system = *second;
    return true;
}

std::unique_ptr<TColumn> MakeColumn(float length, char kind) {
    auto column = std::make_unique<TColumn>();
    column->Length = length;
    column->L_Kind = kind;
    return column;
}

// The fixed field layout of a FIELDS element: one depth of alternating
// post and field columns, kept among the document's imported layouts.
void ReadFieldLayout(CVELMDoc& doc, c_Wall& wall, const TStripeSettings& settings,
                     const XmlElement& fields) {
    // Off while the layout's stripe is made, so that it does not switch its
    // own scaffold on; the document's loading switches it on again for the
    // walls whose layout it keeps.
    const uint8_t flagBefore = wall.m_scaffold;
    wall.m_scaffold = 0;
    auto stripe = std::make_unique<TStripe>(&wall, settings);
    stripe->Scaffold = std::make_unique<TScaffold>();
    TDepth* depth = stripe->Scaffold->Depths.Add(std::make_unique<TDepth>());
    LogPrintf("  .. AktDepth");
    int added = 0;
    for (const XmlElement& field : fields.Children("FIELD")) {
        char kind = 'S';
        if (const auto k = field.Attribute("Kind"); k && k->size() == 1) kind = (*k)[0];
        const auto length = field.Attribute("Length");
        const auto value = length ? ScanFloat(*length) : std::nullopt;
        if (!value) continue;
        depth->Columns.Add(MakeColumn(0.0f, 'X'));
        depth->Columns.Add(MakeColumn(*value, kind));
        ++added;
    }
    if (added == 0) {
        LogPrintf("      <Field> ");
        // No layout: the wall keeps the flag it had.
        wall.m_scaffold = flagBefore;
        return;
    }
    depth->Columns.Add(MakeColumn(0.0f, 'X'));
    LogPrintf("  .. AktColumn 'X'");
    if (!doc.m_ImportedStripes.Add(stripe))
        LogPrintf("XML: Feldaufteilung für Wand %d übergangen (Nummer vergeben)", wall.m_number);
}

void ReadSettingsTree(ImportState& state, TStripeSettings& settings, const XmlElement& element,
                      int32_t& anchor) {
    for (const XmlElement& tree : element.Children("TREE")) {
        for (const XmlElement& item : tree.Children("ITEM")) {
            const auto id = item.Attribute("id");
            if (!id) continue;
            if (*id == "1x") {
                LoadXmlDistances(item, settings);
            } else if (*id == "*2BS") {
                LoadXmlAnchorGrid(item, anchor);
            } else if (*id == "2Lx") {
                LoadXmlLengthKinds(item, settings);
            } else if (*id == "3x") {
                LoadXmlAusbauten(state, item, settings, anchor);
            } else if (*id == "*4A") {
                LoadXmlSectionLift(item, state.doc);
            }
        }
    }
}

}  // namespace

void load_xml_STRIPE(ImportState& state, const XmlElement& element) {
    CVELMDoc& doc = state.doc;
    if (element.Children().empty()) return;
    int32_t manufacturer = 0;
    int32_t system = 0;
    if (const auto text = element.Attribute("System_No");
        !text || !ScanSystemNumbers(*text, manufacturer, system)) {
        manufacturer = system = 0;
    }
    const auto related = element.Attribute("Related_Wall");
    const auto wallNo = related ? ScanInt(*related) : std::nullopt;
    c_Wall* wall = wallNo ? doc.GetWall(*wallNo) : nullptr;
    const auto stripeNo = element.Attribute("Stripe_No");
    if (!stripeNo || !ScanInt(*stripeNo)) return;
    if (wall == nullptr) return;

    // A copy of the project presettings, distances included.
    const TStripeSettings* project = doc.GetStripeSettings(0);
    if (project == nullptr || wall->m_scaffold == 0) return;
    std::unique_ptr<TStripeSettings> orphan;
    TStripeSettings* settings = doc.AddStripeSettings(*wall);
    if (settings == nullptr) {
        // The wall has settings already: these are filled and used here
        // (sections, a field layout) and freed at the end of the element.
        orphan = std::make_unique<TStripeSettings>(wall->m_number, wall->m_layer);
        orphan->CopySystemSettings(*project);
        settings = orphan.get();
        LogPrintf("XML: Wand %d hat schon Einstellungen, zweites STRIPE nicht übernommen",
                  wall->m_number);
    }
    settings->Y_Abs = TruncMillimetres(wall->m_planStart.z);
    if (manufacturer != 0 && system != 0) {
        settings->Manufact_No = manufacturer;
        settings->System_No = system;
    }
    for (const char level : {'A', 'Z', 'G'}) {
        if (TLF_Kind* kind = settings->FindLFKind(level, 'H')) kind->Extensions.Clear();
    }
    if (const auto text = element.Attribute("Wrench_Size")) {
        if (const auto v = ScanInt(*text)) settings->Wrench_Size = *v;
    }
    if (const auto text = element.Attribute("System_ui")) {
        settings->System_ui = *text;
        LogPrintf("C System_ui (%s, %s)", settings->System_ui, *text);
    }
    if (wallNo) settings->Wall_No = *wallNo;

    int32_t anchor = 0;
    for (const XmlElement& child : element.Children()) {
        const std::string tag = child.Name();
        if (tag == "SETTINGS") {
            ReadSettingsTree(state, *settings, child, anchor);
        } else if (tag == "FIELDS") {
            LogPrintf("   <Fields> gefunden;  für Wand Nr. %d", wall->m_number);
            ReadFieldLayout(doc, *wall, *settings, child);
        }
    }
}

}  // namespace exchange
