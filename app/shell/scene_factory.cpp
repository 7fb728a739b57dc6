#include "app/shell/view_factories.h"
#include "app/views/scene/presentation_view.h"

namespace tekrin_shell {

std::unique_ptr<platform::View> MakeSceneView() {
    return std::make_unique<CPresentationView>();
}

std::unique_ptr<platform::Frame> MakeSceneFrame() {
    return std::make_unique<CPresentationFrame>();
}

}  // namespace tekrin_shell
