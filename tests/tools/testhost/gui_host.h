// What the tests of the libraries' forms share besides the host window
// (tools/testhost/host_window.h).
#pragma once

#include <sys/types.h>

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

// Starts a host program (its standard output into `output`, else dropped)
// with leak stacks unwound the slow way (the window system's libraries keep
// no frame pointers); its process id, 0 when it cannot be started.
pid_t SpawnHost(const std::vector<std::string>& command, const std::string& output = "");
// Its exit status once it ended (-1: a signal ended it, or it did not end
// within a minute and was killed).
int WaitForHost(pid_t pid);

// A window of a host program answered by the user with a key.
struct KeyAnswer {
    std::string title;  // the start of the window's title
    unsigned key;
};
// Runs a host program while this test is the user at the display: each
// window titled as an answer names is answered with its key, in turn; what
// happened goes to `trail`.  The exit status as WaitForHost gives it.
int RunAnswering(const std::vector<std::string>& command, const std::vector<KeyAnswer>& answers,
                 std::string* trail, const std::string& output = "");

}  // namespace testhost
