// Records that cross the boundary between the program and the rigging kernel.
// The kernel's public header owns them, so both sides share one definition of
// each byte layout.
#pragma once

#include "rigging/bravik.h"
