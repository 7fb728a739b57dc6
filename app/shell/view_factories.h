// The view and the frame the windowed program gives each of the three
// templates; each pair lives in its own file beside its editor.
#pragma once

#include <memory>

#include "platform/ui/frame.h"
#include "platform/ui/view.h"

namespace tekrin_shell {

std::unique_ptr<platform::View> MakePlanView();
std::unique_ptr<platform::Frame> MakePlanFrame();
std::unique_ptr<platform::View> MakeFacadeView();
std::unique_ptr<platform::Frame> MakeFacadeFrame();
std::unique_ptr<platform::View> MakeSceneView();
std::unique_ptr<platform::Frame> MakeSceneFrame();

}  // namespace tekrin_shell
