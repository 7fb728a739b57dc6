// What the tests of the libraries' forms share besides the host window
// (tools/testhost/host_window.h).
#pragma once

#include "platform/ui/geometry.h"
#include "tools/testhost/host_window.h"

namespace testhost {

// Whether `inner` stands in the middle of `outer`, within what the toolkit's
// guess of window decorations moves it (there is no window manager).
bool CentredOn(const platform::Rect& inner, const platform::Rect& outer);

}  // namespace testhost
