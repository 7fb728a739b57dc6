// The diagnosis file walls.txt: the kernel's wall list as text, one line
// per wall followed by its upper points, lower points and rectangles.
#pragma once

#include <filesystem>
#include <string>

#include "rigging/model/input_model.h"

namespace bravik {

// The text of walls.txt (lines end in CR LF).
std::string WallsText(const InputModel& model);

// Where putWall(-2) writes: $CORVANE_HOME/log/walls.txt, beside the program's
// other logs (a program folder is not writable, the working folder is
// arbitrary).
std::filesystem::path WallsFilePath();

// Writes WallsText atomically to WallsFilePath(), making the folder when
// needed.  Throws platform::IoError when that fails.
void WriteWallsFile(const InputModel& model);

}  // namespace bravik
