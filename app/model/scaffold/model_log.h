#pragma once

// Where the scaffold model sends its log lines.  The application points this
// at its program log at start-up; until then the lines are dropped, so that
// the model runs quietly in tests and tools.

#include <functional>
#include <string_view>

using ModelLogSink = std::function<void(std::string_view line)>;

// Installs the sink (an empty function drops the lines) and returns the previous one.
ModelLogSink SetModelLogSink(ModelLogSink sink);
void ModelLog(std::string_view line);
