// The work of the exports that control the main program, shared by the
// kernel service library and the utility library: each answers "OK" or
// throws common::Exception with the text the host gets through GetError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// '/' in the path becomes '\'; other settings than last time end a running
// Tekrin first and are written to the settings key; then Tekrin is found or
// started, hidden.
std::string ExecuteTekrin(std::string_view path, int32_t mode);
std::string KillTekrin();
// Posts the polling command with value to Tekrin's main window.
std::string SendTekrinCommand(int32_t value);
// '/' becomes '\', a trailing '\' goes; written to InstallPath2020.
std::string SetInstallPath(std::string_view folder);
std::string SetLanguage(std::string_view language);

// At unload: a Tekrin the library started or found is ended.
void EndKeptTekrin();
// Makes what EndKeptTekrin works on (the library's start, so that the
// process's exit handlers, newest first, keep it for the library's end).
void PrepareTekrinControl();

}  // namespace common
