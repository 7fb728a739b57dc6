/*
 * Turns a stripe's scaffold grid into a display list or into the amounts and material of its
 * sections. The display list comes from the document's drawing hooks. For the amounts,
 * BuildSectionAmounts walks depths, columns and levels, finds or makes the erection and
 * dismantlement section each level names, and adds the same lengths and articles to both. Lengths
 * are counted once per service on a level, while articles are counted for each position and then
 * corrected by the delta articles of the post optimisation.
 */
#include "app/costing/scaffold_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/costing/service_table.h"
#include "app/doc/calc_defaults.h"
#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "platform/ui/application.h"

namespace costing_lists {

// Whole millimetres of a bay length in metres (0 for a frame column).
int32_t LengthMillimetres(float metres) {
    // Rounding is needed because a float seldom holds a length exactly. The float nearest 2.07
    // gives about 2069.99993, which would be cut to 2069; adding 0.5 first gives 2070.
    const double mm = std::floor(static_cast<double>(metres) * 1000.0 + 0.5);
    if (!(mm > -2147483648.0)) return 0;  // also NaN
    // The cast of a value outside the range of int32_t is undefined, so large values stop at the
    // limit.
    if (mm >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(mm);
}

// The standard height (m) of a level kind of the stripe settings; none
// when the settings lack the kind, so that no level counts as standard.
std::optional<float> StandardHeight(const TStripeSettings& settings, char levelKind) {
    const TLF_Kind* kind = settings.FindLFKind(levelKind, 'H');
    if (kind == nullptr) return std::nullopt;
    // The settings hold millimetres, so 2000 becomes 2.0. BuildSectionAmounts compares the result
    // exactly with the level's height, without a tolerance.
    return static_cast<float>(kind->Height / 1000.0);
}

// The section of that number, made with the costing defaults when the
// document has none yet.
TSection& SectionFor(SectionsArray& sections, int32_t number, bool erection) {
    // Searches by number and skips empty places. The sections are held by pointer, so a returned
    // reference stays good when another section is added later.
    for (const auto& section : sections) {
        if (section && section->Section_No == number) return *section;
    }
    // A level that names an erection section the project lacks is a fault
    // of the data: the planner hears it (three warnings) before the section
    // is made.
    if (erection)
        for (int i = 0; i < 3; ++i) platform::MessageBeep();
    auto section = std::make_unique<TSection>(
        erection ? GetTranslatedString(167, "Erection") : GetTranslatedString(168, "Dismantlement"),
        erection);
    // The number must be set here, or the next level with the same number would not find this
    // section and would make another one.
    section->Section_No = number;
    section->Horizontal_time_per_t = g_CalcDefaults.Horizontal_time_per_t;
    section->Assembly_persons = g_CalcDefaults.Assembly_persons;
    section->Carrier_persons = g_CalcDefaults.Carrier_persons;
    section->V_average_capacity_in_t = g_CalcDefaults.V_average_capacity_in_t;
    return *sections.Add(std::move(section));
}

// Whether a service is counted by length on a level of other than standard
// height: the service table must know it, with a unit other than square
// metres.
bool CountedOffStandard(const CVELMDoc& doc, int32_t serviceNo) {
    // The table is shared by the whole program and is loaded on first need, so later calls
    // normally go straight to the search.
    ServiceTable& table = ProgramServiceTable();
    if (table.GetCount() == 0) LoadServiceTable(doc, table);
    // A table with a single entry counts as empty. The section costing likewise starts its loops
    // at entry 1.
    if (table.GetCount() <= 1) return false;
    const int entry = FindServiceEntry(table, serviceNo);
    if (entry < 0) return false;
    return table.GetObject(entry)->CodeText() != "qm";
}

void BuildDisplayList(CVELMDoc& doc, TScaffold& scaffold) {
    const DocumentServices& services = g_DocumentServices;
    // Without drawing code there is nothing to compile; the lists are made
    // when the views exist.
    if (!services.compileScaffoldList) return;
    // The list of an earlier build goes first, or every rebuild would leave
    // one behind.
    if (scaffold.DisplayList != 0 && services.deleteDisplayList)
        services.deleteDisplayList(scaffold.DisplayList);
    // The handle is stored even when it is 0. The old list has been deleted by then, and its
    // handle must not stay behind for the next build to delete again.
    scaffold.DisplayList = services.compileScaffoldList(doc, scaffold);
    if (scaffold.DisplayList == 0)
        TranslatedMessageBox(248, "BuildScffoldList(): can't gen draw list");
}

}  // namespace costing_lists

void BuildScffoldList(CVELMDoc& doc, char kind, int stripe) {
    TStripe* s = doc.GetStripe(stripe);
    if (s == nullptr || !s->Scaffold) return;
    // The scaffold is passed on by reference, so the null test above must come first.
    if (kind == 'D') costing_lists::BuildDisplayList(doc, *s->Scaffold);
    if (kind == 'M') BuildSectionAmounts(doc, stripe);
}

// Adds to whatever the sections already hold, so calling it twice for a stripe doubles its
// amounts. Without settings for the stripe it logs the fact and adds nothing.
void BuildSectionAmounts(CVELMDoc& doc, int index) {
    using costing_lists::LengthMillimetres;
    const TStripe* stripe = doc.GetStripe(index);
    if (stripe == nullptr || !stripe->Scaffold) return;
    // The settings and all amounts go by the stripe's own number, not by its index in the
    // document.
    const int32_t stripeNo = stripe->Wall_No;
    const TStripeSettings* settings = doc.GetStripeSettings(stripeNo);
    if (settings == nullptr) {
        LogPrintf("BuildScffoldList: Rüstbahn %d hat keine Vorgaben, keine Mengen", stripeNo);
        return;
    }
    const int32_t mainService = settings->Main_Service_No;
    const std::optional<float> gH = costing_lists::StandardHeight(*settings, 'G');
    const std::optional<float> zH = costing_lists::StandardHeight(*settings, 'Z');
    // Declared outside the loops so that its storage is reused; each level sets the entries back
    // to 0.
    std::vector<int32_t> counted;  // services counted by length on the level; 0 = free

    for (const auto& depth : stripe->Scaffold->Depths) {
        if (!depth) continue;
        for (const auto& column : depth->Columns) {
            if (!column) continue;
            // A frame column has length 0. Its articles are still listed, but it adds no length to
            // any service.
            const int32_t len = LengthMillimetres(column->Length);
            for (const auto& levelPtr : column->Levels) {
                if (!levelPtr) continue;
                const TLevel& level = *levelPtr;
                const char kind = level.Level_Kind;
                // An 'A' level is standard at any height. 'Z' and 'G' levels are standard only
                // when their height equals the one in the settings.
                const bool standard = kind == 'A' || (kind == 'Z' && zH && level.Height == *zH) ||
                                      (kind == 'G' && gH && level.Height == *gH);
                const bool byLength = len > 0 && standard;
                // A level that would add nothing is left before SectionFor is called, so it
                // neither creates sections nor sounds the warning for a missing erection section.
                if (!byLength && level.Components.GetSize() == 0) continue;

                TSection& erection =
                    costing_lists::SectionFor(doc.m_Erections, level.Erection_No, true);
                TSection& dismantlement =
                    costing_lists::SectionFor(doc.m_Dismantlements, level.Dismantlement_No, false);
                // Erection and dismantlement handle the same material, so both receive identical
                // entries.
                const auto addAmount = [&](int32_t amount, int32_t service) {
                    erection.AddCalcAmount(amount, service, stripeNo, kind);
                    dismantlement.AddCalcAmount(amount, service, stripeNo, kind);
                };
                const auto addArticle = [&](TArticle* article, int32_t count, int32_t service) {
                    erection.MaterialList.AddArticle(article, count, service, stripeNo, kind);
                    dismantlement.MaterialList.AddArticle(article, count, service, stripeNo, kind);
                };

                std::fill(counted.begin(), counted.end(), 0);
                if (byLength) {
                    // The bay's length goes to the main service even when the level has no
                    // components. Noting the service in the list keeps a component of the main
                    // service from adding the length again.
                    addAmount(len, mainService);
                    if (counted.empty())
                        counted.push_back(mainService);
                    else
                        counted[0] = mainService;
                }

                for (const auto& component : level.Components) {
                    if (!component) continue;
                    const TComponent& c = *component;
                    const int index = doc.m_Constructions.FindForComponent(*column, level, c);
                    const TConstruction* construction = doc.m_Constructions.GetAt(index);
                    // Without a construction the component adds neither articles nor a length.
                    if (construction == nullptr) continue;
                    for (const TArticlePosition& position : construction->ArticlePosition) {
                        TArticle* article = doc.m_Articles.Lookup(position.Name);
                        if (article == nullptr) {
                            LogPrintf("BuildScffoldList: Artikel %s fehlt in der Artikelliste",
                                      position.Name);
                            continue;
                        }
                        // Articles whose ID starts with an underscore are left out of the material
                        // lists.
                        if (!article->Article_ID.empty() && article->Article_ID[0] == '_') continue;
                        // Each position is one piece, booked on the service of the component
                        // rather than on the main service.
                        addArticle(article, 1, c.Service_No);
                    }
                    if (len <= 0) continue;

                    // The search goes on past a free entry, because the service may stand further
                    // back in the list. It ends early only when the service is found.
                    int freeEntry = -1;
                    bool alreadyCounted = false;
                    for (std::size_t i = 0; i < counted.size(); ++i) {
                        if (counted[i] == c.Service_No) {
                            alreadyCounted = true;
                            break;
                        }
                        if (counted[i] == 0) freeEntry = static_cast<int>(i);
                    }
                    if (alreadyCounted) continue;

                    // On a standard level each service counts. Elsewhere it must be other than the
                    // main service, on a 'Z' or 'G' level, and pass the test of the service table.
                    const bool counts =
                        standard || (c.Service_No != mainService && (kind == 'Z' || kind == 'G') &&
                                     costing_lists::CountedOffStandard(doc, c.Service_No));
                    if (!counts) continue;
                    // These two kinds bring their own measure in place of the bay length.
                    const bool special = c.Ext_Kind == 'U' || c.Ext_Kind == 'u';
                    addAmount(special ? c.Special_Measure : len, c.Service_No);
                    // From here on the service is closed for this level. Two components of one
                    // service in a bay of 2570 mm add 2570 once, and the first that counts decides
                    // the amount.
                    if (freeEntry >= 0)
                        counted[static_cast<std::size_t>(freeEntry)] = c.Service_No;
                    else
                        counted.push_back(c.Service_No);
                }

                // The grid keeps its original posts, which the component loop has already listed.
                // Negative counts take replaced posts off again and positive ones add the new
                // pieces, all under the main service.
                if (doc.ModularFrameOptimization) {
                    for (const auto& delta : level.DeltaArticles) {
                        if (delta && delta->article != nullptr && delta->count != 0)
                            addArticle(delta->article, delta->count, mainService);
                    }
                }
            }
        }
    }
}
