#include "app/frame/stand_in_views.h"
#include "app/shell/preview_view.h"
#include "app/shell/view_factories.h"

namespace tekrin_shell {

std::unique_ptr<platform::View> MakePlanView() {
    return std::make_unique<CWallPreviewView>(ProjectViewKind::Plan);
}

std::unique_ptr<platform::Frame> MakePlanFrame() { return std::make_unique<CStandInFrame>(); }

}  // namespace tekrin_shell
