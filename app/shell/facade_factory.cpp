/*
 * Creates the facade editor's view and frame behind base-class pointers, so callers need not
 * include the concrete classes.
 */
#include "app/shell/view_factories.h"
#include "app/views/facade/side_frame.h"
#include "app/views/facade/side_view.h"

namespace tekrin_shell {

std::unique_ptr<platform::View> MakeFacadeView() {
    return std::make_unique<c_SideView>();
}

std::unique_ptr<platform::Frame> MakeFacadeFrame() {
    return std::make_unique<c_SideFrm>();
}

}  // namespace tekrin_shell
