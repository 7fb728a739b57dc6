#include "app/shell/view_factories.h"
#include "app/views/plan/top_frame.h"
#include "app/views/plan/top_view.h"

namespace tekrin_shell {

std::unique_ptr<platform::View> MakePlanView() { return std::make_unique<c_TopView>(); }

std::unique_ptr<platform::Frame> MakePlanFrame() { return std::make_unique<c_TopFrm>(); }

}  // namespace tekrin_shell
