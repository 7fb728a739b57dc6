#include "app/shell/view_links.h"

#include "app/views/facade/side_view.h"
#include "app/views/scene/presentation_view.h"

namespace tekrin_shell {

void LinkProjectViews() {
    CPresentationView::IsManualScaffoldFacade() = [](platform::View* view) {
        const auto* facade = dynamic_cast<const c_SideView*>(view);
        return facade != nullptr && (facade->m_editMode == c_SideView::kManual ||
                                     facade->m_editMode == c_SideView::kManualBand);
    };
}

}  // namespace tekrin_shell
