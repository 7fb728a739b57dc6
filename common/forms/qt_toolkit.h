// The Qt window toolkit for the forms of a shared library (linked by the
// shared libraries only; their static parts and tests stay toolkit-free).
#pragma once

#include "common/forms/library_forms.h"

namespace common {

const FormsToolkit* QtFormsToolkit();

}  // namespace common
