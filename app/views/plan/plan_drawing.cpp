/*
 * Connects the plan view to the scaffold drawing helpers by storing two lambdas in the shared
 * PlanHooks object. Neither lambda captures anything, so they keep no state and work on the
 * document or wall handed in at each call.
 */
#include "app/views/plan/plan_drawing.h"

#include "app/doc/document/document.h"
#include "app/model/gl_settings.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/stripes/stripe.h"
#include "app/views/plan/plan_hooks.h"
#include "app/views/scaffold_drawing.h"

void InstallPlanDrawing() {
    PlanHooks& hooks = GetPlanHooks();
    // The view has turned the world into scaffold space (y up) already.
    hooks.drawScaffold = [](CVELMDoc& doc) {
        for (TStripe* stripe : doc.m_Stripes.Elements()) {
            // A stripe can be null or carry no scaffold, so both are tested before the reference
            // below is taken.
            if (stripe == nullptr || stripe->Scaffold == nullptr) continue;
            const TScaffold& scaffold = *stripe->Scaffold;
            if (g_GLSettings.m_common.modeUseDrawLists)
                scaffolddraw::CallScaffoldList(doc, *stripe);
            else
                scaffolddraw::DrawScaffoldComponents(scaffold, doc.m_Constructions,
                                                     doc.m_Articles);
            // Dimensions are drawn separately after either branch, display list or direct.
            if (doc.m_nFieldDimensions > 0)
                scaffolddraw::DrawDimensions(scaffold, true, false, 1, 0.8f);
        }
    };
    hooks.drawWallLabels = [](c_Wall& wall, bool printing, float scale, float fallbackScale) {
        scaffolddraw::DrawLabels(wall, printing, scale, fallbackScale);
    };
}
