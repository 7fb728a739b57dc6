// What the tests of the libraries' forms share besides the host window
// (tools/testhost/host_window.h).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "tools/testhost/host_window.h"

namespace testhost {

// Whether `inner` stands in the middle of `outer`, within what the toolkit's
// guess of window decorations moves it (there is no window manager).
bool CentredOn(const platform::Rect& inner, const platform::Rect& outer);

// Runs `command` (the program first) while this process keeps answering the
// display (a clipboard's owner must serve the other program); its standard
// output, and its exit status in `status` (-1 when it did not exit).
std::string RunServing(const std::vector<std::string>& command, int* status);

}  // namespace testhost
