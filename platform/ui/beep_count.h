// How many warning sounds (MessageBeep) the program has asked for, with or
// without an application; tests compare it before and after what they drive.
#pragma once

namespace platform {

int MessageBeepCount();

}  // namespace platform
